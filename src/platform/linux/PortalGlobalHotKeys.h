#pragma once

#include "platform/GlobalHotKeys.h"

#include <QDBusConnection>
#include <QMap>
#include <QString>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace notavo {

// Global hotkeys through the desktop portal's global shortcuts (Wayland desktops, where no
// program may grab keys itself). The program names its shortcuts and suggests a key for
// each; the desktop decides which key triggers it, may ask the user first, and reports the
// presses. Everything goes over the session bus without waiting for an answer: a
// registration is taken at once when the combination can be written down and the portal is
// not known to be missing, and is then sent to the portal in the background. What the
// portal refuses afterwards is reported through failed().
//
// The object first asks whether the bus has the portal (availabilityKnown()); until the
// answer comes registrations are kept and sent once the session stands.
class TPortalGlobalHotKeys final : public IGlobalHotKeys
{
    Q_OBJECT

public:
    // Probing: the bus has not answered yet; Available: the portal is there, no session yet;
    // Opening: the session is asked for; Ready: it stands; Failed: refused (a registration
    // tries again).
    enum class State { Probing, NoPortal, Available, Opening, Ready, Failed };

    // shortcutId names the shortcut of hotkey id 0 to the desktop (other ids get "-N"
    // after it); description is what the desktop shows the user for it.
    TPortalGlobalHotKeys(const QString &shortcutId, const QString &description,
                         const QDBusConnection &bus = QDBusConnection::sessionBus(),
                         QObject *parent = nullptr);
    ~TPortalGlobalHotKeys() override;

    bool registerHotKey(int id, int modifiers, int keyCode) override;
    void unregisterHotKey(int id) override;

    State state() const { return m_state; }
    // The shortcut id the desktop knows hotkey id by.
    QString shortcutIdOf(int id) const;
    // A combination in the key format of the desktop's shortcut settings ("CTRL+ALT+d");
    // empty when the key has no name there.
    static QString triggerOf(int modifiers, int keyCode);

Q_SIGNALS:
    // The portal answered whether it offers global shortcuts.
    void availabilityKnown(bool available);
    // The shortcuts sent last are bound (the desktop may still have given them other keys).
    void bound();
    // The portal refused the session or the shortcuts, or could not be reached; the
    // hotkeys do not work until they are registered again.
    void failed(const QString &reason);

private:
    struct Key
    {
        int modifiers = 0;
        int keyCode = 0;
        QString trigger;
    };
    enum class Pending { None, Session, Bind };

    void probed(QDBusPendingCallWatcher *watcher);
    void openSession();
    void scheduleBind();
    void bindShortcuts();
    // Sends a portal method whose answer comes as the Response of a request object.
    void sendRequest(const QString &method, QList<QVariant> arguments, QVariantMap options,
                     Pending what);
    void requestStarted(QDBusPendingCallWatcher *watcher, const QString &expectedPath);
    void watchRequest(const QString &path);
    void unwatchRequest();
    void fail(const QString &reason);

private Q_SLOTS:
    void requestAnswered(const QDBusMessage &message);
    void shortcutActivated(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    QString m_portalOwner; // the portal's unique bus name, once it answered
    QString m_shortcutId;
    QString m_description;
    State m_state = State::Probing;
    QMap<int, Key> m_keys;         // registered
    QMap<QString, QString> m_sent; // shortcut id -> trigger, as last sent to the portal
    QString m_session;             // the session's object path
    QString m_requestPath;         // the request whose answer is awaited
    Pending m_pending = Pending::None;
    bool m_bindScheduled = false;
    bool m_bindAgain = false;
    int m_serial = 0;
};

} // namespace notavo
