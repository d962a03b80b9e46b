#include "gui/shell/Application.h"

#include "core/Errors.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/GuiFonts.h"
#include "gui/shell/Translations.h"
#include "gui/widgets/AccessibleRole.h"
#include "gui/widgets/PadTabSetAccessible.h"

#include <QAccessible>
#include <QIcon>

namespace notavo {

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const ECoreError &e) {
        message = e.message();
    } catch (const std::exception &e) {
        message = QString::fromUtf8(e.what());
    }
    MsgBox(activeWindow(), message, MsgKind::Error, MsgButton::Ok);
    return false;
}

void PrepareDesktopProgram()
{
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
}

void SetUpDesktopProgram(QApplication &app)
{
    installFontSubstitutes();
    installQtTranslations(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/notavo.png")));
    InstallAccessibility();
}

void InstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(CreatePadTabSetAccessible);
        QAccessible::installFactory(CreateRoleAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace notavo
