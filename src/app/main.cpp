// The notes program: program-wide objects, the concrete backends, and the notes window.
#include "app/DesktopMessenger.h"
#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/Errors.h"
#include "core/NotesFolder.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/MainFrm.h"
#include "gui/shell/Application.h"
#include "gui/shell/DesktopSession.h"
#include "gui/shell/SessionEnd.h"
#include "gui/widgets/PadMemo.h"
#include "net/MessengerSession.h"
#include "platform/PlatformServices.h"
#include "platform/linux/AlsaTonePlayer.h"
#include "platform/linux/DeskHookLoader.h"
#include "platform/linux/DesktopShell.h"
#include "platform/linux/LocalSingleInstance.h"
#include "platform/linux/LogindShutdown.h"
#include "platform/linux/PortalGlobalHotKeys.h"
#include "platform/linux/SignalSessionEvents.h"
#include "platform/linux/X11GlobalHotKeys.h"

#include <QApplication>
#include <QDir>
#include <QLockFile>

#include <cstdio>
#include <memory>

using namespace notavo;

namespace {

// X11 grabs the keys itself. A desktop session elsewhere (Wayland) gets them through the
// desktop portal's global shortcuts: the service asks the session bus in the background and
// refuses every key when the portal is missing. Without a desktop (offscreen) there are none;
// the X11 service refuses every key there.
std::unique_ptr<IGlobalHotKeys> makeGlobalHotKeys(const QString &shortcutId,
                                                  const QString &description)
{
    const QString platform = desktopsession::platformName();
    if (desktopsession::isX11() || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal"))
        return std::make_unique<TX11GlobalHotKeys>();
    auto portal = std::make_unique<TPortalGlobalHotKeys>(shortcutId, description);
    QObject::connect(portal.get(), &TPortalGlobalHotKeys::availabilityKnown,
                     &desktopsession::setPortalHotKeysAvailable);
    QObject::connect(portal.get(), &TPortalGlobalHotKeys::failed, [](const QString &reason) {
        qWarning("Notavo: global shortcuts: %s", qUtf8Printable(reason));
    });
    return portal;
}

} // namespace

int main(int argc, char **argv)
{
    PrepareDesktopProgram();
    TApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Notavo"));
    // The notes window hides into the tray; only the Exit command ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("Notavo"));
    SetUpDesktopProgram(app);

    // A second start brings the running copy to the front and ends before it touches any of
    // the running copy's files.
    TLocalSingleInstance instance;
    if (!instance.claim())
        return 0;

    // Copies on other displays may share the program folder; two copies writing the same
    // pages would overwrite each other's typing. The folder belongs to one copy at a time.
    QDir().mkpath(GetAppPath());
    QLockFile folderLock(GetAppPath() + QStringLiteral("Notavo.lock"));
    folderLock.setStaleLockTime(0); // only a lock whose process is gone is stale
    if (!folderLock.tryLock(0) && folderLock.error() == QLockFile::LockFailedError) {
        const QString message =
                QStringLiteral("另一个 Notavo 正在使用程序文件夹“%1”（可能在另一个显示器上）。"
                               "为免两个程序互相覆盖页面，本次启动已取消。")
                        .arg(QDir::toNativeSeparators(GetAppPath()));
        std::fprintf(stderr, "Notavo: %s\n", message.toUtf8().constData());
        MsgBox(nullptr, message, MsgKind::Warning, MsgButton::Ok);
        return 1;
    }

    // A folder that holds no notes yet takes over those of another installation of this
    // user (made with Setup, or by the package), so that changing the way Notavo is installed
    // never shows an empty notebook. A folder chosen with NOTAVO_HOME is used as it is.
    NotesTakeOver takeOver;
    if (textcodec::trimBlanks(qEnvironmentVariable("NOTAVO_HOME")).isEmpty()) {
        takeOver = TakeOverNotes(GetAppPath(), OtherNotesFolders(GetAppPath(), GetProgramDir()));
        if (takeOver.result == NotesTakeOver::Result::InUse) {
            std::fprintf(stderr, "Notavo: %s\n", takeOver.message().toUtf8().constData());
            std::fflush(stderr);
            MsgBox(nullptr, takeOver.message(), MsgKind::Warning, MsgButton::Ok);
            return 1;
        }
    }

    // The program-wide objects, in this order; they are destroyed in reverse.
    auto pageStore = std::make_unique<TDataManager>();
    auto appConfig = std::make_unique<TAppConfigMgr>();
    auto globalExprParser = std::make_unique<TExprParser>();
    SetGlobalExprParser(globalExprParser.get());

    TDesktopShell shell;
    const std::unique_ptr<IGlobalHotKeys> globalHotKeys = makeGlobalHotKeys(
            QStringLiteral("notavo-show-notes"), QStringLiteral("显示或隐藏 Notavo 便笺窗口"));
    // The messenger window's own combinations.
    const std::unique_ptr<IGlobalHotKeys> messengerHotKeys = makeGlobalHotKeys(
            QStringLiteral("notavo-messenger"), QStringLiteral("显示或隐藏 Notavo 信使"));
    TAlsaTonePlayer tones;
    TLogindShutdown shutdown;
    TDeskHookLoader deskHook;
    TSignalSessionEvents session;
    int status = 0;
    bool pagesSaved = true;
    // The end of the session, a log-out or a termination signal ends the program the same
    // way Exit does: pages and settings are written on the way out. Nothing waits for a
    // click then: open boxes close (also those of the window's start, such as a desktop
    // display that cannot be shown) and what fails is written to standard error.
    QObject::connect(&session, &ISessionEvents::sessionEnding, &app, [] {
        beginSessionEnd();
        QCoreApplication::exit(0);
    });
    {
        TMainForm mainForm(*pageStore, *appConfig,
                           TPlatformServices{shell, *globalHotKeys, tones, shutdown, deskHook},
                           TClock::system(),
                           TMessengerWiring{&makeDesktopMessengerSession, messengerHotKeys.get()});
        QObject::connect(&instance, &ISingleInstance::activateRequested, &mainForm,
                         &TMainForm::ActivateWindow);
        // exit(), not quit(): quit() first asks every window to close, and the notes window
        // only hides when asked.
        QObject::connect(&mainForm, &TMainForm::exitRequested, &app,
                         [] { QCoreApplication::exit(0); });

        if (!TMainForm::startsHidden(QApplication::arguments()))
            mainForm.show();
        if (takeOver.result != NotesTakeOver::Result::None) {
            std::fprintf(stderr, "Notavo: %s\n", takeOver.message().toUtf8().constData());
            std::fflush(stderr);
            reportToUser(&mainForm, takeOver.message(),
                         takeOver.result == NotesTakeOver::Result::Copied ? MsgKind::Information
                                                                          : MsgKind::Warning);
        }
        QStringList startReport;
        if (!appConfig->loadError().isEmpty())
            startReport << appConfig->loadError();
        if (!pageStore->ScanError().isEmpty())
            startReport << pageStore->ScanError();
        if (!pageStore->UnreadableFiles().isEmpty())
            startReport << QStringLiteral("以下页面文件无法读取，未被载入：\n%1")
                                   .arg(pageStore->UnreadableFiles().join(QLatin1Char('\n')));
        if (!startReport.isEmpty())
            reportToUser(&mainForm, startReport.join(QStringLiteral("\n\n")), MsgKind::Warning);

        // A termination signal that came while a start-up box was open has ended it already.
        if (!sessionEnding())
            status = QApplication::exec();
        pagesSaved = mainForm.Shutdown();
    }

    SetGlobalExprParser(nullptr);
    globalExprParser.reset();
    appConfig->setSaveOnDestroy(false);
    bool settingsSaved = true;
    try {
        appConfig->Save();
    } catch (const ECoreError &e) {
        settingsSaved = false;
        reportToUser(nullptr, e.message(), MsgKind::Error);
    }
    appConfig.reset();
    pageStore.reset();
    // Whatever could not be written was reported; the status says so to whoever ended us.
    return status != 0 ? status : (pagesSaved && settingsSaved ? 0 : 1);
}
