#include "net/MessengerEngine.h"

#include "core/AttachmentItem.h"
#include "core/Clock.h"
#include "core/TextCodec.h"
#include "net/DatagramSocket.h"
#include "net/NetworkIdentity.h"

#include <QHostInfo>
#include <QPointer>

namespace notavo {

namespace {

constexpr int kKeepAliveMilliseconds = 60 * 1000;
// Names looked up between two keep-alives; more than this starts the cache afresh.
constexpr qsizetype kMaxResolved = 64;

const QString kBusy = QStringLiteral("我正在处理附件，请稍后重发您的附件！");

// Dotted text of an IPv4 source, also when it came as an IPv4-mapped IPv6 address.
QString dotted(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : address.toString();
}

QHostAddress firstIPv4(const QList<QHostAddress> &addresses)
{
    for (const QHostAddress &a : addresses) {
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            return a;
    }
    return QHostAddress();
}

// Notices of one colleague at most this often.
constexpr qint64 kNoticeSeconds = 60;
// A datagram's text field holds at most this many units; a piece this long (or one shorter,
// not to split a surrogate pair) is followed by more of its line.
bool fillsField(const QString &text)
{
    return text.size() >= datagram::MaxTextLength - 1 && !text.endsWith(QLatin1String("\r\n"));
}

} // namespace

QString TMessengerEngine::EveryoneLabel()
{
    return QStringLiteral("大家");
}

QString TMessengerEngine::RegistrationRefusedText()
{
    return QStringLiteral("网卡重复！");
}

TMessengerEngine::TMessengerEngine(std::unique_ptr<IDatagramSocket> socket,
                                   std::unique_ptr<INetworkIdentity> identity, const TClock &clock,
                                   const TMessengerSettings &settings, QObject *parent)
    : QObject(parent)
    , m_socket(std::move(socket))
    , m_identity(std::move(identity))
    , m_clock(clock)
    , m_settings(settings)
{
    m_keepAlive.setInterval(kKeepAliveMilliseconds);
    connect(&m_keepAlive, &QTimer::timeout, this, &TMessengerEngine::KeepAlive);
    connect(m_socket.get(), &IDatagramSocket::readyRead, this, [this] {
        // A turn already waits for the rest: it takes these too.
        if (!m_readScheduled)
            readPending();
    });
    connect(&m_peers, &TPeerTable::checkChanged, this, &TMessengerEngine::RowStateChanged);
}

TMessengerEngine::~TMessengerEngine()
{
    Shutdown();
    for (const int id : std::as_const(m_lookups))
        QHostInfo::abortHostLookup(id);
}

bool TMessengerEngine::Start()
{
    if (m_running || m_shutDown)
        return m_running;
    m_localAddress = m_identity->LocalAddress();
    m_keepAlive.start();
    if (!m_socket->Open(MessengerPort)) {
        m_error = m_socket->ErrorString();
        return false;
    }
    m_running = true;
    SendPresence(BroadcastAddress(), MessengerPort, true);
    m_registered = false;
    RegisterWithServer(m_settings.ServerAddress);
    return true;
}

QString TMessengerEngine::ErrorString() const
{
    return m_error;
}

void TMessengerEngine::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    m_keepAlive.stop();
    if (!m_running)
        return;
    SendOffline(BroadcastAddress(), MessengerPort, true);
    // The server hears the goodbye before the socket closes, from the port it knows.
    if (m_registered)
        LeaveServer(m_settings.ServerAddress);
    m_socket->Close();
    m_running = false;
}

bool TMessengerEngine::IsRunning() const
{
    return m_running;
}

void TMessengerEngine::SetSettings(const TMessengerSettings &settings)
{
    if (settings.ServerAddress != m_settings.ServerAddress)
        m_resolved.clear();
    m_settings = settings;
}

void TMessengerEngine::SetAttachmentsPending(std::function<bool()> pending)
{
    m_attachmentsPending = std::move(pending);
}

void TMessengerEngine::SetHostResolver(HostResolver resolver)
{
    m_resolver = std::move(resolver);
    m_resolved.clear();
}

QHostAddress TMessengerEngine::resolve(const QString &host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address;
    if (host.trimmed().isEmpty() || !m_resolver)
        return QHostAddress();
    // A lookup may wait for the network, so each name is looked up once per keep-alive
    // round, failures included.
    if (const auto it = m_resolved.constFind(host); it != m_resolved.cend())
        return *it;
    if (m_resolved.size() >= kMaxResolved)
        m_resolved.clear();
    if (!m_resolver) {
        // Asked again once the answer is in: nothing waits for the network meanwhile.
        lookUpLater(host);
        return QHostAddress();
    }
    address = m_resolver(host);
    m_resolved.insert(host, address);
    return address;
}

void TMessengerEngine::lookUpLater(const QString &host)
{
    if (m_lookups.contains(host))
        return;
    const int id = QHostInfo::lookupHost(host, this, [this, host](const QHostInfo &info) {
        m_lookups.remove(host);
        const QHostAddress address = firstIPv4(info.addresses());
        m_resolved.insert(host, address);
        // The registration that could not go out while the name was unknown.
        if (host == m_settings.ServerAddress && !address.isNull() && m_running && !m_registered)
            RegisterWithServer(host);
    });
    m_lookups.insert(host, id);
}

bool TMessengerEngine::fromServer(const QHostAddress &source, quint16 port)
{
    if (m_settings.ServerAddress.isEmpty() || port != ServerPort)
        return false;
    const QHostAddress server = resolve(m_settings.ServerAddress);
    return !server.isNull() && dotted(server) == dotted(source);
}

void TMessengerEngine::notify(const QString &mac, const QString &title, const QString &text)
{
    // Online and offline notices count apart: a colleague who leaves soon after coming is
    // still seen leaving.
    const QString key = title + mac;
    const QDateTime now = m_clock.now();
    const auto last = m_lastNotice.constFind(key);
    if (last != m_lastNotice.cend() && last->secsTo(now) < kNoticeSeconds && last->secsTo(now) >= 0)
        return;
    if (m_lastNotice.size() >= TPeerTable::MaxRows)
        m_lastNotice.clear();
    m_lastNotice.insert(key, now);
    Q_EMIT popup(title, text);
}

bool TMessengerEngine::SendDatagram(const QString &host, int port, const QByteArray &bytes)
{
    if (port <= 0 || port > 65535)
        return false;
    const QHostAddress address = resolve(host);
    if (address.isNull())
        return false;
    return m_socket->SendTo(bytes, address, static_cast<quint16>(port));
}

void TMessengerEngine::sendToServer(const QByteArray &bytes)
{
    if (!m_settings.ServerAddress.isEmpty())
        SendDatagram(m_settings.ServerAddress, ServerPort, bytes);
}

void TMessengerEngine::SendPresence(const QString &host, int port, bool promptFlag)
{
    SendDatagram(
            host, port,
            datagram::encodePresence(promptFlag, m_settings.UserName, m_identity->MacAddress()));
}

void TMessengerEngine::SendOffline(const QString &host, int port, bool promptFlag)
{
    SendDatagram(
            host, port,
            datagram::encodeOffline(promptFlag, m_settings.UserName, m_identity->MacAddress()));
}

void TMessengerEngine::SendPresenceQuery(const QString &host, int port)
{
    SendDatagram(host, port, datagram::encodePresenceQuery(m_identity->MacAddress()));
}

void TMessengerEngine::SendChatText(const QString &host, const QString &text, int port)
{
    SendDatagram(host, port, datagram::encodeChatText(m_settings.UserName, text));
}

void TMessengerEngine::SendAttachmentOffer(const QString &host, const QString &text, int port)
{
    SendDatagram(host, port, datagram::encodeAttachmentOffer(m_settings.UserName, text));
}

void TMessengerEngine::RegisterWithServer(const QString &address)
{
    if (!address.isEmpty())
        SendPresence(address, ServerPort, false);
}

void TMessengerEngine::LeaveServer(const QString &address)
{
    if (!address.isEmpty())
        SendOffline(address, ServerPort, false);
}

void TMessengerEngine::RequestUserList()
{
    sendToServer(datagram::encodeListRequest());
}

void TMessengerEngine::SendConnectRequest(const QString &targetMac, bool byUser)
{
    if (m_settings.ServerAddress.isEmpty())
        return;
    sendToServer(datagram::encodeConnectRequest(m_identity->MacAddress(), targetMac, byUser));
}

void TMessengerEngine::SendPunch(const TAddressRecord &address)
{
    SendDatagram(address.Ip, address.Port, datagram::encodePunch());
}

TConversationResult TMessengerEngine::SendConversation(const QList<int> &rows, const QString &label,
                                                       const QString &text,
                                                       const QStringList &attachments)
{
    TConversationResult result;
    const bool hasText = !textcodec::trimBlanks(text).isEmpty();
    const QStringList lines = hasText ? textcodec::splitLines(text) : QStringList();
    QString names;
    QString offer;
    if (!attachments.isEmpty()) {
        QStringList bare;
        bare.reserve(attachments.size());
        for (const QString &item : attachments)
            bare.append(parseAttachmentItem(item).name);
        names = QStringLiteral("  ") + bare.join(QLatin1Char('|')) + QStringLiteral("\r\n");
        offer = datagram::fitListText(attachments);
    }
    for (int row : rows) {
        if (row < 0 || row >= m_peers.Count())
            continue;
        const TPeerRow &peer = m_peers.Row(row);
        const QString rowLabel = label == EveryoneLabel() ? label : peer.Name;
        const bool remote = m_peers.IsRemoteRow(row);
        QString host = peer.Address;
        int port = MessengerPort;
        if (remote) {
            const TAddressRecord address = ParseAddress(peer.Address);
            host = address.Ip;
            port = address.Port;
            ++result.RemoteRows;
        }
        if (hasText) {
            SendChatText(host,
                         TimeStamp(m_clock) + m_settings.UserName + QStringLiteral(" 对 ") +
                                 rowLabel + QStringLiteral(" 说："),
                         port);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                QString line = lines.at(i);
                if (i == 0)
                    line.prepend(QStringLiteral("  "));
                if (i == lines.size() - 1)
                    line.append(QStringLiteral("\r\n"));
                // A line longer than the field goes in pieces; a last piece that fills the
                // field is followed by an empty one, so the receiver knows the line ended.
                const QStringList pieces = datagram::splitToUnits(line);
                for (const QString &piece : pieces)
                    SendChatText(host, piece, port);
                if (fillsField(pieces.last()))
                    SendChatText(host, QString(), port);
            }
        }
        if (!attachments.isEmpty() && !remote) {
            SendChatText(host,
                         TimeStamp(m_clock) + m_settings.UserName + QStringLiteral(" 发给 ") +
                                 rowLabel + QStringLiteral(" 文件(夹):"),
                         port);
            SendChatText(host, names, port);
            SendAttachmentOffer(host, offer, port);
            ++result.AttachmentRecipients;
        }
    }
    return result;
}

void TMessengerEngine::Refresh()
{
    m_peers.Clear();
    SendPresenceQuery(BroadcastAddress(), MessengerPort);
    if (m_registered)
        RequestUserList();
    else
        RegisterWithServer(m_settings.ServerAddress);
}

void TMessengerEngine::ChangeServerAddress(const QString &address)
{
    const QString previous = m_settings.ServerAddress;
    m_settings.ServerAddress = address;
    m_resolved.clear();
    LeaveServer(previous);
    RegisterWithServer(address);
}

void TMessengerEngine::RowStateChanged(int row)
{
    if (row < 0 || row >= m_peers.Count() || !m_peers.IsChecked(row) || !m_peers.IsRemoteRow(row))
        return;
    const TPeerRow peer = m_peers.Row(row);
    SendConnectRequest(peer.Mac, true);
    SendPunch(ParseAddress(peer.Address));
}

void TMessengerEngine::KeepAlive()
{
    // Names are looked up again once a round; in the background the old answer serves until
    // the new one is in.
    QHostAddress literal;
    if (m_resolver)
        m_resolved.clear();
    else if (!m_settings.ServerAddress.isEmpty() && !literal.setAddress(m_settings.ServerAddress))
        lookUpLater(m_settings.ServerAddress);
    if (!m_settings.ServerAddress.isEmpty())
        SendPresenceQuery(m_settings.ServerAddress, ServerPort);
}

void TMessengerEngine::readPending()
{
    m_readScheduled = false;
    // A handler may end the engine (a window closed from a nested event loop).
    const QPointer<TMessengerEngine> alive(this);
    for (int handled = 0; alive && m_running; ++handled) {
        if (handled == DatagramsPerTurn) {
            // The rest after the windows had their turn.
            m_readScheduled = true;
            QTimer::singleShot(0, this, &TMessengerEngine::readPending);
            return;
        }
        std::optional<TReceivedDatagram> d = m_socket->Receive();
        if (!d)
            break;
        HandleDatagram(d->Bytes, d->Source, d->SourcePort);
    }
}

void TMessengerEngine::HandleDatagram(const QByteArray &bytes, const QHostAddress &source,
                                      quint16 sourcePort)
{
    const std::optional<TDatagram> received = datagram::decode(bytes);
    if (!received)
        return;
    const TDatagram &d = *received;
    switch (d.Kind) {
    case DatagramKind::RegisterReply:
    case DatagramKind::UserList:
    case DatagramKind::RemotePeer:
    case DatagramKind::PunchRequest:
        if (!fromServer(source, sourcePort))
            return;
        break;
    default:
        break;
    }
    const QString from = dotted(source);
    const bool prompt = d.Flag != 0 && m_settings.MessagePrompt;
    const qint64 heard = ++m_heard;
    if (d.Kind != DatagramKind::ChatText)
        m_lastChatOpen = false;

    switch (d.Kind) {
    case DatagramKind::Presence: {
        if (!m_settings.AcceptOwnPresence && from == m_localAddress)
            return;
        int row = m_peers.FindRowByAddress(from);
        if (row < 0)
            row = m_peers.FindRowByMac(d.Mac);
        if (row >= 0) {
            m_peers.Touch(m_peers.UpdatePeerRow(row, d.Name, from, d.Mac, TPeerTable::LanType()),
                          heard);
            return;
        }
        m_peers.AddPeerRow(d.Name, from, d.Mac, TPeerTable::LanType(), heard);
        if (prompt)
            notify(d.Mac, QStringLiteral("上线提示："),
                   QStringLiteral("好友：") + d.Name + QStringLiteral(" 上线啦！"));
        SendPresence(from, MessengerPort, false);
        return;
    }
    case DatagramKind::RegisterReply:
        if (d.Flag != 0) {
            m_registered = true;
            RequestUserList();
        } else {
            Q_EMIT registrationRefused();
        }
        return;
    case DatagramKind::Offline: {
        const int row = m_peers.FindRowByMac(d.Mac);
        if (row < 0)
            return;
        m_peers.DeletePeerRow(row);
        if (prompt)
            notify(d.Mac, QStringLiteral("下线提示："),
                   QStringLiteral("好友：") + d.Name + QStringLiteral(" 已经下线！"));
        return;
    }
    case DatagramKind::PresenceQuery:
        SendPresence(from, MessengerPort, false);
        return;
    case DatagramKind::UserList: {
        const QStringList macs = textcodec::fromListText(d.Text);
        int asked = 0;
        for (const QString &mac : macs) {
            if (mac == m_identity->MacAddress() || m_peers.FindRowByMac(mac) >= 0)
                continue;
            if (++asked > IntroductionsPerList)
                break;
            SendConnectRequest(mac, false);
        }
        return;
    }
    case DatagramKind::RemotePeer: {
        // One row per network card: a colleague introduced again is updated quietly, and one
        // already reached on the LAN stays a LAN row.
        const int row = m_peers.FindRowByMac(d.Mac);
        if (row >= 0) {
            if (m_peers.IsRemoteRow(row)) {
                m_peers.Touch(m_peers.UpdatePeerRow(row, d.Name, FormatAddress(d.Address), d.Mac,
                                                    TPeerTable::RemoteType()),
                              heard);
                SendPunch(d.Address);
            }
            return;
        }
        m_peers.AddPeerRow(d.Name, FormatAddress(d.Address), d.Mac, TPeerTable::RemoteType(),
                           heard);
        if (prompt)
            notify(d.Mac, QStringLiteral("上线提示："),
                   QStringLiteral("好友：") + d.Name + QStringLiteral(" 上线啦！"));
        SendPunch(d.Address);
        return;
    }
    case DatagramKind::PunchRequest:
        SendPunch(d.Address);
        return;
    case DatagramKind::ChatText: {
        if (const int row = m_peers.FindRowByAddress(from); row >= 0)
            m_peers.Touch(row, heard);
        const bool continues = m_lastChatOpen && m_lastChatSource == from;
        m_lastChatSource = from;
        m_lastChatOpen = fillsField(d.Text);
        if (continues) {
            Q_EMIT chatLineContinued(d.Text);
            return;
        }
        Q_EMIT chatLine(d.Text);
        Q_EMIT noticeIncoming(d.Name);
        return;
    }
    case DatagramKind::AttachmentOffer:
        if (m_attachmentsPending && m_attachmentsPending()) {
            SendChatText(from,
                         TimeStamp(m_clock) + m_settings.UserName + QStringLiteral(" 对你说：") +
                                 kBusy,
                         MessengerPort);
            Q_EMIT chatLine(TimeStamp(m_clock) + QStringLiteral("你对 ") + d.Name +
                            QStringLiteral(" 说：") + kBusy);
            return;
        }
        Q_EMIT offerReceived(textcodec::fromListText(d.Text), from, d.Name);
        Q_EMIT noticeIncoming(d.Name);
        return;
    case DatagramKind::ListRequest:
    case DatagramKind::ConnectRequest:
    case DatagramKind::Punch:
        return;
    }
}

} // namespace notavo
