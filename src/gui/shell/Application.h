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

// Before the application object exists: plain text needs no OpenGL; keeping the GL
// integration out saves memory and start time.
void PrepareDesktopProgram();
// After: the fonts the program asks for by name, Qt's own dialogs and menus in the desktop's
// language, and the program's icon on every window (boxes and dialogs included).
void SetUpDesktopProgram(QApplication &app);

} // namespace notavo
