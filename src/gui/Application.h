#pragma once

#include <QApplication>

namespace notavo {

// The program's application object. An error that escapes a command handler is shown in the
// program's message box with its message, and the program goes on; nothing is lost by an
// unexpected error in one command.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace notavo
