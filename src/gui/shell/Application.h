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
// language, the program's icon on every window (boxes and dialogs included), and what screen
// readers see of the widgets that paint themselves (InstallAccessibility).
void SetUpDesktopProgram(QApplication &app);
// The accessible interfaces of the program's own widgets, for Qt to hand to screen readers.
// Installed once however often it is called.
void InstallAccessibility();

} // namespace notavo
