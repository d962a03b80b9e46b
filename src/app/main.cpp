// The notes program: program-wide objects, the concrete backends, and the notes window.
#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/Errors.h"
#include "gui/Application.h"
#include "gui/GuiFonts.h"
#include "gui/MainFrm.h"
#include "gui/MsgBox.h"
#include "gui/PadMemo.h"
#include "platform/linux/DesktopShell.h"
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/SignalSessionEvents.h"

#include <QApplication>

#include <memory>

using namespace notavo;

int main(int argc, char **argv)
{
    // Plain text needs no OpenGL; keeping the GL integration out saves memory and start time.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");

    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Notavo"));
    // The notes window hides into the tray; only the Exit command ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("Notavo"));
    installFontSubstitutes();

    // A second start brings the running copy to the front and ends before it touches any of
    // the running copy's files.
    LocalSingleInstance instance;
    if (!instance.claim())
        return 0;

    // The program-wide objects, in this order; they are destroyed in reverse.
    auto pageStore = std::make_unique<TDataManager>();
    auto appConfig = std::make_unique<TAppConfigMgr>();
    auto globalExprParser = std::make_unique<TExprParser>();
    SetGlobalExprParser(globalExprParser.get());

    DesktopShell shell;
    SignalSessionEvents session;
    int status = 0;
    {
        TMainForm mainForm(*pageStore, *appConfig, shell);
        QObject::connect(&instance, &ISingleInstance::activateRequested, &mainForm,
                         &TMainForm::ActivateWindow);
        // exit(), not quit(): quit() first asks every window to close, and the notes window
        // only hides when asked.
        const auto endProgram = [] { QCoreApplication::exit(0); };
        QObject::connect(&mainForm, &TMainForm::exitRequested, &app, endProgram);
        // The end of the session, a log-out or a termination signal ends the program the
        // same way Exit does: pages and settings are written on the way out.
        QObject::connect(&session, &ISessionEvents::sessionEnding, &app, endProgram);

        if (!TMainForm::startsHidden(QApplication::arguments()))
            mainForm.show();
        if (!appConfig->loadError().isEmpty())
            MsgBox(&mainForm, appConfig->loadError(), MsgKind::Warning, MsgButton::Ok);
        if (!pageStore->UnreadableFiles().isEmpty())
            MsgBox(&mainForm,
                   QStringLiteral("以下页面文件无法读取，未被载入：\n%1")
                           .arg(pageStore->UnreadableFiles().join(QLatin1Char('\n'))),
                   MsgKind::Warning, MsgButton::Ok);

        status = QApplication::exec();
        mainForm.Shutdown();
    }

    SetGlobalExprParser(nullptr);
    globalExprParser.reset();
    appConfig->setSaveOnDestroy(false);
    try {
        appConfig->Save();
    } catch (const ECoreError &e) {
        MsgBox(nullptr, e.message(), MsgKind::Error, MsgButton::Ok);
    }
    appConfig.reset();
    pageStore.reset();
    return status;
}
