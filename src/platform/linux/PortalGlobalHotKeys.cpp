#include "PortalGlobalHotKeys.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QMetaObject>

namespace {

// One shortcut as BindShortcuts takes it: (sa{sv}).
struct TShortcutSpec
{
    QString id;
    QVariantMap properties;
};

QDBusArgument &operator<<(QDBusArgument &argument, const TShortcutSpec &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, TShortcutSpec &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(TShortcutSpec)

namespace notavo {

namespace {

const QString kPortal = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kDesktopPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kShortcuts = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");

// How long the first question may take; a portal that is started on demand needs a moment.
constexpr int kProbeTimeoutMs = 10000;

// Bits of the program's modifier mask.
constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4, kWinBit = 8;

// Request tokens are unique in the process: two service objects may share a bus.
int nextToken()
{
    static int serial = 0;
    return ++serial;
}

// The name of the key in the desktop's key format (the X keysym names); empty when none.
QString keyNameOf(int keyCode)
{
    if (keyCode >= '0' && keyCode <= '9')
        return QString(QChar(keyCode));
    if (keyCode >= 'A' && keyCode <= 'Z')
        return QString(QChar(keyCode - 'A' + 'a'));
    if (keyCode >= 96 && keyCode <= 105)
        return QStringLiteral("KP_%1").arg(keyCode - 96);
    if (keyCode >= 112 && keyCode <= 135)
        return QStringLiteral("F%1").arg(keyCode - 111);
    switch (keyCode) {
    case 3:
        return QStringLiteral("Cancel");
    case 8:
        return QStringLiteral("BackSpace");
    case 9:
        return QStringLiteral("Tab");
    case 12:
        return QStringLiteral("Clear");
    case 13:
        return QStringLiteral("Return");
    case 19:
        return QStringLiteral("Pause");
    case 20:
        return QStringLiteral("Caps_Lock");
    case 27:
        return QStringLiteral("Escape");
    case 32:
        return QStringLiteral("space");
    case 33:
        return QStringLiteral("Prior");
    case 34:
        return QStringLiteral("Next");
    case 35:
        return QStringLiteral("End");
    case 36:
        return QStringLiteral("Home");
    case 37:
        return QStringLiteral("Left");
    case 38:
        return QStringLiteral("Up");
    case 39:
        return QStringLiteral("Right");
    case 40:
        return QStringLiteral("Down");
    case 41:
        return QStringLiteral("Select");
    case 43:
        return QStringLiteral("Execute");
    case 44:
        return QStringLiteral("Print");
    case 45:
        return QStringLiteral("Insert");
    case 46:
        return QStringLiteral("Delete");
    case 47:
        return QStringLiteral("Help");
    case 93:
        return QStringLiteral("Menu");
    case 106:
        return QStringLiteral("KP_Multiply");
    case 107:
        return QStringLiteral("KP_Add");
    case 108:
        return QStringLiteral("KP_Separator");
    case 109:
        return QStringLiteral("KP_Subtract");
    case 110:
        return QStringLiteral("KP_Decimal");
    case 111:
        return QStringLiteral("KP_Divide");
    case 144:
        return QStringLiteral("Num_Lock");
    case 145:
        return QStringLiteral("Scroll_Lock");
    default:
        return QString();
    }
}

// An object path or a string holding one, as portals send either.
QString pathOf(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

TPortalGlobalHotKeys::TPortalGlobalHotKeys(const QString &shortcutId, const QString &description,
                                           const QDBusConnection &bus, QObject *parent)
    : IGlobalHotKeys(parent)
    , m_bus(bus)
    , m_shortcutId(shortcutId)
    , m_description(description)
{
    qDBusRegisterMetaType<TShortcutSpec>();
    qDBusRegisterMetaType<QList<TShortcutSpec>>();
    if (!m_bus.isConnected()) {
        m_state = State::NoPortal;
        QMetaObject::invokeMethod(
                this, [this] { Q_EMIT availabilityKnown(false); }, Qt::QueuedConnection);
        return;
    }
    QDBusMessage probe = QDBusMessage::createMethodCall(
            kPortal, kDesktopPath, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
    probe << kShortcuts << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(probe, kProbeTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &TPortalGlobalHotKeys::probed);
}

TPortalGlobalHotKeys::~TPortalGlobalHotKeys()
{
    if (!m_bus.isConnected())
        return;
    unwatchRequest();
    if (!m_portalOwner.isEmpty())
        m_bus.disconnect(m_portalOwner, kDesktopPath, kShortcuts, QStringLiteral("Activated"), this,
                         SLOT(shortcutActivated(QDBusMessage)));
    // The desktop forgets the session's shortcuts with it; nobody waits for the answer.
    if (!m_session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(kPortal, m_session, kSession,
                                                  QStringLiteral("Close")));
}

QString TPortalGlobalHotKeys::shortcutIdOf(int id) const
{
    return id == 0 ? m_shortcutId : m_shortcutId + QStringLiteral("-%1").arg(id);
}

QString TPortalGlobalHotKeys::triggerOf(int modifiers, int keyCode)
{
    const QString key = keyNameOf(keyCode);
    if (key.isEmpty())
        return QString();
    QStringList parts;
    if (modifiers & kCtrlBit)
        parts << QStringLiteral("CTRL");
    if (modifiers & kAltBit)
        parts << QStringLiteral("ALT");
    if (modifiers & kShiftBit)
        parts << QStringLiteral("SHIFT");
    if (modifiers & kWinBit)
        parts << QStringLiteral("LOGO");
    parts << key;
    return parts.join(QLatin1Char('+'));
}

bool TPortalGlobalHotKeys::registerHotKey(int id, int modifiers, int keyCode)
{
    unregisterHotKey(id);
    const QString trigger = triggerOf(modifiers, keyCode);
    if (trigger.isEmpty() || m_state == State::NoPortal)
        return false;
    if (m_state == State::Failed)
        m_state = State::Available; // a new registration asks the portal again
    m_keys.insert(id, Key{modifiers, keyCode, trigger});
    scheduleBind();
    return true;
}

void TPortalGlobalHotKeys::unregisterHotKey(int id)
{
    // The portal keeps the shortcut (binding again may ask the user again); its presses are
    // no longer reported. Registering the same combination again needs no new binding.
    m_keys.remove(id);
}

void TPortalGlobalHotKeys::probed(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    if (reply.isError()) {
        m_state = State::NoPortal;
        Q_EMIT availabilityKnown(false);
        if (!m_keys.isEmpty())
            Q_EMIT failed(reply.error().message());
        m_keys.clear();
        return;
    }
    // Signals are taken from the portal's own connection only. Its unique name also spares
    // the program the bus round trip that a watched well-known name costs on every connect.
    m_portalOwner = reply.reply().service();
    if (m_portalOwner.isEmpty())
        m_portalOwner = kPortal;
    m_bus.connect(m_portalOwner, kDesktopPath, kShortcuts, QStringLiteral("Activated"), this,
                  SLOT(shortcutActivated(QDBusMessage)));
    m_state = State::Available;
    Q_EMIT availabilityKnown(true);
    if (!m_keys.isEmpty())
        scheduleBind();
}

void TPortalGlobalHotKeys::scheduleBind()
{
    // Registrations made together (at start: every hotkey of the window) go out as one
    // binding, from the event loop.
    if (m_bindScheduled)
        return;
    m_bindScheduled = true;
    QMetaObject::invokeMethod(this, &TPortalGlobalHotKeys::bindShortcuts, Qt::QueuedConnection);
}

void TPortalGlobalHotKeys::openSession()
{
    m_state = State::Opening;
    // The same session name at every start: desktops that remember a session's shortcuts
    // find them again under it.
    QString name = m_shortcutId;
    for (QChar &c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80))
            c = QLatin1Char('_');
    QVariantMap options;
    options.insert(QStringLiteral("session_handle_token"), name);
    sendRequest(QStringLiteral("CreateSession"), {}, options, Pending::Session);
}

void TPortalGlobalHotKeys::bindShortcuts()
{
    m_bindScheduled = false;
    switch (m_state) {
    case State::Probing: // bound once the portal answers
    case State::NoPortal:
    case State::Failed:
    case State::Opening: // bound once the session stands
        return;
    case State::Available:
        if (!m_keys.isEmpty())
            openSession();
        return;
    case State::Ready:
        break;
    }
    if (m_pending != Pending::None) {
        m_bindAgain = true;
        return;
    }
    QMap<QString, QString> wanted;
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
        wanted.insert(shortcutIdOf(it.key()), it->trigger);
    bool known = true;
    for (auto it = wanted.cbegin(); it != wanted.cend() && known; ++it)
        known = m_sent.value(it.key()) == it.value();
    if (known)
        return;
    QList<TShortcutSpec> shortcuts;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        QVariantMap properties;
        properties.insert(QStringLiteral("description"), m_description);
        properties.insert(QStringLiteral("preferred_trigger"), it.value());
        shortcuts.append(TShortcutSpec{it.key(), properties});
    }
    m_sent = wanted;
    sendRequest(QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
                 QString()},
                {}, Pending::Bind);
}

void TPortalGlobalHotKeys::sendRequest(const QString &method, QList<QVariant> arguments,
                                       QVariantMap options, Pending what)
{
    // The answer comes as a signal on the request's object, whose path follows from our bus
    // name and the token; it is watched before the call, so that no answer can come first.
    const QString token = QStringLiteral("notavo%1").arg(nextToken());
    QString sender = m_bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    const QString path =
            kDesktopPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);
    m_pending = what;
    watchRequest(path);
    QDBusMessage call = QDBusMessage::createMethodCall(kPortal, kDesktopPath, kShortcuts, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, path](QDBusPendingCallWatcher *w) { requestStarted(w, path); });
}

void TPortalGlobalHotKeys::requestStarted(QDBusPendingCallWatcher *watcher,
                                          const QString &expectedPath)
{
    watcher->deleteLater();
    if (m_requestPath != expectedPath)
        return; // given up meanwhile
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (reply.isError()) {
        fail(reply.error().message());
        return;
    }
    // Old portals ignore the token and name the request themselves.
    const QString path = reply.value().path();
    if (path != expectedPath)
        watchRequest(path);
}

void TPortalGlobalHotKeys::watchRequest(const QString &path)
{
    unwatchRequest();
    m_requestPath = path;
    m_bus.connect(m_portalOwner, path, kRequest, QStringLiteral("Response"), this,
                  SLOT(requestAnswered(QDBusMessage)));
}

void TPortalGlobalHotKeys::unwatchRequest()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus.disconnect(m_portalOwner, m_requestPath, kRequest, QStringLiteral("Response"), this,
                     SLOT(requestAnswered(QDBusMessage)));
    m_requestPath.clear();
}

void TPortalGlobalHotKeys::requestAnswered(const QDBusMessage &message)
{
    if (message.path() != m_requestPath || message.arguments().size() < 2)
        return;
    unwatchRequest();
    const Pending what = m_pending;
    m_pending = Pending::None;
    const uint response = message.arguments().at(0).toUInt();
    const QVariantMap results = qdbus_cast<QVariantMap>(message.arguments().at(1));
    // 1: the user said no; 2: ended otherwise (for instance the dialog was closed).
    if (response != 0) {
        fail(what == Pending::Session
                     ? QStringLiteral("the portal refused the shortcut session (%1)").arg(response)
                     : QStringLiteral("the portal refused the shortcuts (%1)").arg(response));
        return;
    }
    if (what == Pending::Session) {
        m_session = pathOf(results.value(QStringLiteral("session_handle")));
        if (m_session.isEmpty()) {
            fail(QStringLiteral("the portal gave no shortcut session"));
            return;
        }
        m_state = State::Ready;
        bindShortcuts();
        return;
    }
    Q_EMIT bound();
    if (m_bindAgain) {
        m_bindAgain = false;
        bindShortcuts();
    }
}

void TPortalGlobalHotKeys::fail(const QString &reason)
{
    unwatchRequest();
    m_pending = Pending::None;
    m_bindAgain = false;
    m_sent.clear();
    if (!m_session.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(kPortal, m_session, kSession,
                                                  QStringLiteral("Close")));
    m_session.clear();
    m_state = State::Failed;
    Q_EMIT failed(reason);
}

void TPortalGlobalHotKeys::shortcutActivated(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (m_session.isEmpty() || arguments.size() < 2 || pathOf(arguments.at(0)) != m_session)
        return;
    const QString shortcut = arguments.at(1).toString();
    for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it) {
        if (shortcutIdOf(it.key()) == shortcut) {
            Q_EMIT activated(it.key());
            return;
        }
    }
}

} // namespace notavo
