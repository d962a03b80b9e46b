#pragma once

#include "gui/dialogs/MsgBox.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QWidget;

namespace notavo {

class IGlobalHotKeys;
class IShell;
class TAppConfigMgr;
class TMessagerForm;
class TMessengerSession;

// How the notes window makes the messenger: the session (the program passes one with the UDP
// socket, this computer's identity and the shared-folder server) and the hotkey service the
// messenger window registers Ctrl+Alt+D with (not the notes window's own).
struct TMessengerWiring
{
    std::function<std::unique_ptr<TMessengerSession>()> makeSession;
    IGlobalHotKeys *hotKeys = nullptr;
};

// The messenger as the notes window sees it: the Messenger menu's commands, and the session
// with its window, made when the messenger starts and freed when it stops. The switches
// (MessagerAction, HideOnStartAction) take effect at the next start; a running messenger
// stays.
class TMessengerLauncher : public QObject
{
    Q_OBJECT

public:
    TMessengerLauncher(QWidget *owner, TAppConfigMgr &config, IShell &shell,
                       TMessengerWiring wiring, QObject *parent = nullptr);
    ~TMessengerLauncher() override;

    QAction *ShowMessagerAction() const { return m_showAction; }
    QAction *MessagerAction() const { return m_enabledAction; }
    QAction *HideOnStartAction() const { return m_hideOnStartAction; }
    QList<QAction *> Actions() const
    {
        return {m_showAction, m_enabledAction, m_hideOnStartAction};
    }

    // The program's start: the messenger starts with it when the settings say so.
    void ApplySettings();
    // Starts the messenger if it does not run and shows its window unless asked not to;
    // false, with the reason in a box, when it cannot run.
    bool Start(bool show = true);
    // Stops the messenger and frees it; false (and a box) when its log or settings could not
    // be written.
    bool Stop();
    bool IsRunning() const;
    TMessagerForm *Window() const;
    TMessengerSession *Session() const { return m_session.get(); }
    // Writes the conversation log and the window's place (before a backup).
    void SaveState();

private:
    // Tells the user of something that went wrong, after whatever is under way has finished
    // (never from inside the reading of a datagram), one box at a time and never twice the
    // same one at once; at the end of a session it goes to standard error.
    void tell(const QString &text, MsgKind kind);
    void tellNext();

    QWidget *m_owner;
    TAppConfigMgr &m_config;
    IShell &m_shell;
    TMessengerWiring m_wiring;
    std::unique_ptr<TMessengerSession> m_session;
    QPointer<TMessagerForm> m_window;
    QAction *m_showAction = nullptr;
    QAction *m_enabledAction = nullptr;
    QAction *m_hideOnStartAction = nullptr;
    QList<QPair<QString, MsgKind>> m_toTell;
    QString m_telling;
};

} // namespace notavo
