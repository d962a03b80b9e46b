#include "gui/notes/MessengerLauncher.h"

#include "core/AppConfigMgr.h"
#include "core/Errors.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/MessagerFrm.h"
#include "gui/shell/Command.h"
#include "gui/shell/SessionEnd.h"
#include "net/MessengerEngine.h"
#include "net/MessengerSession.h"

#include <QAction>
#include <QTimer>
#include <QWidget>

namespace notavo {

TMessengerLauncher::TMessengerLauncher(QWidget *owner, TAppConfigMgr &config, IShell &shell,
                                       TMessengerWiring wiring, QObject *parent)
    : QObject(parent)
    , m_owner(owner)
    , m_config(config)
    , m_shell(shell)
    , m_wiring(std::move(wiring))
{
    static const TCommandSpec commands[] = {
            {"ShowMessagerAction", u"激活信使(&A)"},
            {"MessagerAction", u"启用信使(&M)", {}, {}, true},
            {"HideOnStartAction", u"启动就隐藏(&H)", {}, {}, true},
    };
    const QList<QAction *> actions = makeCommands(this, commands);
    m_showAction = actions[0];
    m_enabledAction = actions[1];
    m_hideOnStartAction = actions[2];
    connect(m_showAction, &QAction::triggered, this, [this] {
        if (m_window) {
            m_window->ShowMessenger();
            return;
        }
        m_config.Messager = Start();
        m_enabledAction->setChecked(m_config.Messager);
    });
    connect(m_enabledAction, &QAction::triggered, this,
            [this](bool on) { m_config.Messager = on; });
    connect(m_hideOnStartAction, &QAction::triggered, this,
            [this](bool on) { m_config.HideOnStart = on; });
}

TMessengerLauncher::~TMessengerLauncher()
{
    Stop();
}

void TMessengerLauncher::ApplySettings()
{
    if (m_config.Messager)
        m_config.Messager = Start(!m_config.HideOnStart);
    m_enabledAction->setChecked(m_config.Messager);
    m_hideOnStartAction->setChecked(m_config.HideOnStart);
}

bool TMessengerLauncher::Start(bool show)
{
    if (!m_window) {
        QString error;
        if (!m_wiring.makeSession || !m_wiring.hotKeys) {
            error = QStringLiteral("这个程序没有信使。");
        } else {
            m_session = m_wiring.makeSession();
            connect(m_session.get(), &TMessengerSession::problem, this,
                    [this](const QString &text) { tell(text, MsgKind::Error); });
            connect(m_session.get(), &TMessengerSession::registrationRefused, this, [this] {
                tell(TMessengerEngine::RegistrationRefusedText(), MsgKind::Information);
            });
            m_session->Start();
            error = m_session->StartupError();
            // Damaged or unreadable files: the messenger runs, and the user hears of them
            // once the notes window is up.
            for (const QString &problem : m_session->StartupProblems())
                tell(problem, MsgKind::Warning);
            if (error.isEmpty()) {
                m_window = new TMessagerForm(*m_session, m_shell, *m_wiring.hotKeys);
                // The messenger ends with the program, not by its own Exit command.
                if (QAction *exit = m_window->Command(QStringLiteral("ActionExit")))
                    exit->setVisible(false);
                connect(m_window, &TMessagerForm::exitRequested, this, &TMessengerLauncher::Stop);
            }
        }
        if (!error.isEmpty()) {
            Stop();
            reportToUser(m_owner, QStringLiteral("信使启用失败！原因是：") + error, MsgKind::Error);
            return false;
        }
    }
    if (show)
        m_window->ShowMessenger();
    return true;
}

bool TMessengerLauncher::Stop()
{
    if (!m_session)
        return true;
    if (m_window) {
        m_window->Detach();
        delete m_window.data();
    }
    const QString error = m_session->Shutdown();
    m_session.reset();
    if (error.isEmpty())
        return true;
    reportToUser(m_owner, QStringLiteral("信使关闭失败！原因是：") + error, MsgKind::Error);
    return false;
}

bool TMessengerLauncher::IsRunning() const
{
    return m_window != nullptr;
}

TMessagerForm *TMessengerLauncher::Window() const
{
    return m_window;
}

void TMessengerLauncher::tell(const QString &text, MsgKind kind)
{
    if (text == m_telling)
        return;
    for (const auto &waiting : std::as_const(m_toTell))
        if (waiting.first == text)
            return;
    m_toTell.append({text, kind});
    if (m_telling.isEmpty() && m_toTell.size() == 1)
        QTimer::singleShot(0, this, &TMessengerLauncher::tellNext);
}

void TMessengerLauncher::tellNext()
{
    if (m_toTell.isEmpty() || !m_telling.isEmpty())
        return;
    const auto [text, kind] = m_toTell.takeFirst();
    m_telling = text;
    QWidget *owner = m_window && m_window->isVisible() ? m_window.data() : m_owner;
    reportToUser(owner, text, kind);
    m_telling.clear();
    if (!m_toTell.isEmpty())
        QTimer::singleShot(0, this, &TMessengerLauncher::tellNext);
}

void TMessengerLauncher::SaveState()
{
    if (!m_window)
        return;
    try {
        m_window->SaveState();
    } catch (const ECoreError &e) {
        reportToUser(m_owner, e.message(), MsgKind::Error);
    }
}

} // namespace notavo
