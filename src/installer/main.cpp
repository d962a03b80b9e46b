// The installer: copies the distribution folder it runs from, makes the shortcuts and offers
// to start the notes program.
#include "gui/shell/Application.h"
#include "installer/CFormSetup.h"
#include "platform/linux/DesktopShell.h"

#include <QApplication>

using namespace notavo;

int main(int argc, char **argv)
{
    PrepareDesktopProgram();
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Notavo安装"));
    SetUpDesktopProgram(app);

    TDesktopShell shell;
    TFormSetup form(shell, TFormSetup::desktopOptions());
    form.show();
    return QApplication::exec();
}
