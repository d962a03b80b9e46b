#include "rendezvous/RendezvousServer.h"

#include "net/Datagrams.h"

#include <algorithm>

namespace notavo {

TRendezvousServer::TRendezvousServer(IDatagramSocket &socket, int expireSeconds,
                                     std::function<void(const QString &)> log, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_expireMs(qint64(std::max(expireSeconds, 1)) * 1000)
    , m_log(std::move(log))
{
    m_clock.start();
    m_now = [this] { return m_clock.elapsed(); };
    QObject::connect(&m_socket, &IDatagramSocket::readyRead, this, &TRendezvousServer::readPending);
    // Checked several times per expiry period, so a registration goes at most a fraction of
    // the period late.
    m_expiry.setInterval(int(std::clamp<qint64>(m_expireMs / 4, 250, 30000)));
    QObject::connect(&m_expiry, &QTimer::timeout, this, &TRendezvousServer::Expire);
    m_expiry.start();
}

QString TRendezvousServer::endpoint(const QHostAddress &address, quint16 port)
{
    return address.toString() + QLatin1Char(':') + QString::number(port);
}

void TRendezvousServer::readPending()
{
    while (const std::optional<TReceivedDatagram> d = m_socket.Receive())
        Handle(d->Bytes, d->Source, d->SourcePort);
}

void TRendezvousServer::Handle(const QByteArray &bytes, const QHostAddress &source,
                               quint16 sourcePort)
{
    const std::optional<TDatagram> d = datagram::decode(bytes);
    if (!d || source.protocol() != QAbstractSocket::IPv4Protocol) {
        ++m_stats.dropped;
        return;
    }
    // Any datagram from a registered endpoint keeps its registration alive.
    if (const auto known = fromEndpoint(source, sourcePort); known != m_recent.end())
        touch(known);
    switch (d->Kind) {
    case DatagramKind::Presence:
        presence(d->Name, d->Mac, source, sourcePort);
        break;
    case DatagramKind::PresenceQuery:
        // A keep-alive: done above for the endpoint; the network-card address may also name
        // a registration whose endpoint changed, which it does not refresh.
        break;
    case DatagramKind::Offline:
        if (const auto it = m_byMac.find(d->Mac);
            it != m_byMac.end() && (*it)->Address == source && (*it)->Port == sourcePort)
            forget(*it, "offline");
        break;
    case DatagramKind::ListRequest:
        list(source, sourcePort);
        break;
    case DatagramKind::ConnectRequest:
        connect(d->Mac, d->TargetMac, source, sourcePort);
        break;
    default:
        // What only a server sends, and punches, mean nothing here.
        ++m_stats.dropped;
        break;
    }
}

void TRendezvousServer::presence(const QString &name, const QString &mac,
                                 const QHostAddress &source, quint16 port)
{
    if (mac.isEmpty()) {
        ++m_stats.dropped;
        return;
    }
    const auto it = m_byMac.find(mac);
    if (it != m_byMac.end()) {
        Recent::iterator entry = *it;
        const bool sameEndpoint = entry->Address == source && entry->Port == port;
        if (!sameEndpoint && m_now() - entry->LastSeen <= m_expireMs) {
            // The address is in use from elsewhere: another machine with the same card
            // address, or a copy that moved before its old registration expired.
            ++m_stats.refusals;
            send(datagram::encodeRegisterReply(false), source, port);
            m_log(QStringLiteral("refused %1 (%2) from %3: registered from %4")
                          .arg(mac, name, endpoint(source, port),
                               endpoint(entry->Address, entry->Port)));
            return;
        }
        m_byEndpoint.remove(endpoint(entry->Address, entry->Port));
        entry->Name = name;
        entry->Address = source;
        entry->Port = port;
        touch(entry);
    } else {
        m_recent.push_front(Entry{mac, name, source, port, m_now()});
        m_byMac.insert(mac, m_recent.begin());
    }
    // An endpoint belongs to one registration: a copy that changed its card address there
    // leaves its old one behind.
    const QString where = endpoint(source, port);
    if (const auto old = m_byEndpoint.find(where); old != m_byEndpoint.end() && (*old)->Mac != mac)
        forget(*old, "replaced");
    m_byEndpoint.insert(where, m_byMac.value(mac));
    ++m_stats.registrations;
    send(datagram::encodeRegisterReply(true), source, port);
    m_log(QStringLiteral("registered %1 (%2) at %3").arg(mac, name, where));
}

void TRendezvousServer::list(const QHostAddress &source, quint16 port)
{
    const auto asker = fromEndpoint(source, port);
    QStringList macs;
    // The field holds 1023 units: some 78 addresses of 12 digits. The most recently seen
    // come first; the walk stops once the field is full.
    int units = 0;
    for (const Entry &e : m_recent) {
        if (asker != m_recent.end() && e.Mac == asker->Mac)
            continue;
        units += int(e.Mac.size()) + (macs.isEmpty() ? 0 : 1);
        if (units > datagram::MaxTextLength)
            break;
        macs << e.Mac;
    }
    ++m_stats.lists;
    send(datagram::encodeUserList(datagram::fitListText(macs)), source, port);
}

void TRendezvousServer::connect(const QString &ownMac, const QString &targetMac,
                                const QHostAddress &source, quint16 port)
{
    const auto target = m_byMac.find(targetMac);
    if (target == m_byMac.end() || targetMac == ownMac) {
        ++m_stats.dropped;
        return;
    }
    // The asker is who the datagram comes from; its own card address must be the one
    // registered there, so nobody is introduced under another's name.
    const auto asker = fromEndpoint(source, port);
    if (asker == m_recent.end() || asker->Mac != ownMac) {
        ++m_stats.dropped;
        return;
    }
    const Entry &t = **target;
    const Entry &a = *asker;
    const TAddressRecord targetAddress{t.Address.toString(), t.Port};
    const TAddressRecord askerAddress{a.Address.toString(), a.Port};
    send(datagram::encodeRemotePeer(false, t.Name, t.Mac, targetAddress), a.Address, a.Port);
    // The target hears of the asker as of someone who came online, and opens its side.
    send(datagram::encodeRemotePeer(true, a.Name, a.Mac, askerAddress), t.Address, t.Port);
    send(datagram::encodePunchRequest(askerAddress), t.Address, t.Port);
    ++m_stats.introductions;
    m_log(QStringLiteral("introduced %1 at %2 to %3 at %4")
                  .arg(a.Mac, endpoint(a.Address, a.Port), t.Mac, endpoint(t.Address, t.Port)));
}

void TRendezvousServer::Expire()
{
    const qint64 now = m_now();
    while (!m_recent.empty() && now - m_recent.back().LastSeen > m_expireMs) {
        ++m_stats.expired;
        forget(std::prev(m_recent.end()), "expired");
    }
}

void TRendezvousServer::touch(Recent::iterator entry)
{
    entry->LastSeen = m_now();
    m_recent.splice(m_recent.begin(), m_recent, entry); // iterators stay valid
}

void TRendezvousServer::forget(Recent::iterator entry, const char *why)
{
    m_log(QStringLiteral("%1 %2 (%3) at %4")
                  .arg(QLatin1String(why), entry->Mac, entry->Name,
                       endpoint(entry->Address, entry->Port)));
    m_byEndpoint.remove(endpoint(entry->Address, entry->Port));
    m_byMac.remove(entry->Mac);
    m_recent.erase(entry);
}

TRendezvousServer::Recent::iterator TRendezvousServer::fromEndpoint(const QHostAddress &address,
                                                                    quint16 port)
{
    return m_byEndpoint.value(endpoint(address, port), m_recent.end());
}

void TRendezvousServer::send(const QByteArray &bytes, const QHostAddress &address, quint16 port)
{
    m_socket.SendTo(bytes, address, port);
}

} // namespace notavo
