// The installer: copies the distribution folder it runs from, makes the shortcuts and offers
// to start the notes program.
#include "gui/GuiFonts.h"
#include "gui/Translations.h"
#include "installer/CFormSetup.h"
#include "platform/linux/DesktopShell.h"

#include <QApplication>
#include <QIcon>

using namespace notavo;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Notavo安装"));
    installFontSubstitutes();
    installQtTranslations(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/notavo.png")));

    DesktopShell shell;
    TFormSetup form(shell, TFormSetup::desktopOptions());
    form.show();
    return QApplication::exec();
}
