#include "rendezvous/RendezvousServer.h"

#include "net/Datagrams.h"

#include <algorithm>

namespace notavo {

namespace {

// A name or card address from the network as the log shows it: control characters (line
// breaks above all) and backslashes spelled out, so that it cannot forge a line.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace

TRendezvousServer::TRendezvousServer(IDatagramSocket &socket, int expireSeconds,
                                     std::function<void(const QString &)> log, QObject *parent)
    : TRendezvousServer(
              socket,
              [expireSeconds] {
                  TRendezvousOptions o;
                  o.expireSeconds = expireSeconds;
                  return o;
              }(),
              std::move(log), parent)
{}

TRendezvousServer::TRendezvousServer(IDatagramSocket &socket, const TRendezvousOptions &options,
                                     std::function<void(const QString &)> log, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_options(options)
    , m_expireMs(qint64(std::max(options.expireSeconds, 1)) * 1000)
    , m_logTokens(std::max(options.logBurst, 1))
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
    const QString where = endpoint(source, port);
    const auto it = m_byMac.find(mac);
    if (it != m_byMac.end()) {
        Recent::iterator entry = *it;
        const bool sameEndpoint = entry->Address == source && entry->Port == port;
        if (!sameEndpoint && m_now() - entry->LastSeen <= m_expireMs) {
            // The address is in use from elsewhere: another machine with the same card
            // address, or a copy that moved before its old registration expired.
            ++m_stats.refusals;
            send(datagram::encodeRegisterReply(false), source, port);
            if (logging())
                m_log(QStringLiteral("refused %1 (%2) from %3: registered from %4")
                              .arg(printable(mac), printable(name), where,
                                   endpoint(entry->Address, entry->Port)));
            return;
        }
        m_byEndpoint.remove(endpoint(entry->Address, entry->Port));
        entry->Name = name;
        entry->Address = source;
        entry->Port = port;
        touch(entry);
    } else {
        // A copy that changed its card address at the same endpoint takes its own place.
        if (!m_byEndpoint.contains(where) && !makeRoom(mac, name, where))
            return;
        m_recent.push_front(Entry{mac, name, source, port, m_now()});
        m_byMac.insert(mac, m_recent.begin());
    }
    // An endpoint belongs to one registration: a copy that changed its card address there
    // leaves its old one behind.
    if (const auto old = m_byEndpoint.find(where); old != m_byEndpoint.end() && (*old)->Mac != mac)
        forget(*old, "replaced");
    m_byEndpoint.insert(where, m_byMac.value(mac));
    ++m_stats.registrations;
    send(datagram::encodeRegisterReply(true), source, port);
    if (logging())
        m_log(QStringLiteral("registered %1 (%2) at %3")
                      .arg(printable(mac), printable(name), where));
}

bool TRendezvousServer::makeRoom(const QString &mac, const QString &name, const QString &where)
{
    if (int(m_byMac.size()) < m_options.maxUsers)
        return true;
    Expire();
    if (int(m_byMac.size()) < m_options.maxUsers)
        return true;
    // The longest-silent registration gives way only when its copy has most likely gone:
    // live copies speak at least once a minute.
    if (!m_recent.empty() &&
        m_now() - m_recent.back().LastSeen > qint64(m_options.evictAfterSeconds) * 1000) {
        ++m_stats.evicted;
        forget(std::prev(m_recent.end()), "evicted");
        return true;
    }
    ++m_stats.full;
    // No answer: a refusal would tell the copy its card address is taken.
    if (logging())
        m_log(QStringLiteral("full (%1 registrations): not registered %2 (%3) at %4")
                      .arg(m_options.maxUsers)
                      .arg(printable(mac), printable(name), where));
    return false;
}

void TRendezvousServer::list(const QHostAddress &source, quint16 port)
{
    // Strangers get nothing: the answer is 410 times the request, and a forged source
    // address would aim it at someone else. Registered endpoints get one list now and then.
    const auto asker = fromEndpoint(source, port);
    const qint64 now = m_now();
    if (asker == m_recent.end() ||
        (m_options.listIntervalSeconds > 0 && asker->LastList >= 0 &&
         now - asker->LastList < qint64(m_options.listIntervalSeconds) * 1000)) {
        ++m_stats.unanswered;
        return;
    }
    asker->LastList = now;
    QStringList macs;
    // The field holds 1023 units: some 78 addresses of 12 digits. The most recently seen
    // come first; the walk stops once the field is full.
    int units = 0;
    for (const Entry &e : m_recent) {
        if (e.Mac == asker->Mac)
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
    if (logging())
        m_log(QStringLiteral("introduced %1 at %2 to %3 at %4")
                      .arg(printable(a.Mac), endpoint(a.Address, a.Port), printable(t.Mac),
                           endpoint(t.Address, t.Port)));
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
    if (logging())
        m_log(QStringLiteral("%1 %2 (%3) at %4")
                      .arg(QLatin1String(why), printable(entry->Mac), printable(entry->Name),
                           endpoint(entry->Address, entry->Port)));
    m_byEndpoint.remove(endpoint(entry->Address, entry->Port));
    m_byMac.remove(entry->Mac);
    m_recent.erase(entry);
}

bool TRendezvousServer::logging()
{
    // A token bucket on the server's clock: a burst, then a steady trickle.
    const qint64 now = m_now();
    const double burst = std::max(m_options.logBurst, 1);
    m_logTokens =
            std::min(burst, m_logTokens + double(now - m_logRefilled) *
                                                  std::max(m_options.logPerMinute, 0) / 60000.0);
    m_logRefilled = now;
    if (m_logTokens < 1) {
        ++m_stats.logLinesLeftOut;
        ++m_leftOut;
        return false;
    }
    m_logTokens -= 1;
    if (m_leftOut > 0) {
        m_log(QStringLiteral("(%1 log lines left out)").arg(m_leftOut));
        m_leftOut = 0;
    }
    return true;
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
