#pragma once

#include "net/DatagramSocket.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <list>

namespace notavo {

// The server's limits. The defaults are the program's; tests and benchmarks choose their own.
struct TRendezvousOptions
{
    // A registration without any datagram for this long is forgotten.
    int expireSeconds = 180;
    // At most this many registrations. When all places are taken, a new one takes the place
    // of the longest-silent registration if that has been silent for evictAfterSeconds
    // (longer than a copy's keep-alive period), and is otherwise not answered.
    int maxUsers = 10000;
    int evictAfterSeconds = 90;
    // A registration gets at most one user list per this many seconds (0: no limit): a
    // 5-byte request answered with 2,053 bytes must not become a flood aimed elsewhere.
    int listIntervalSeconds = 10;
    // Log lines: logBurst at once, then logPerMinute; the lines left out are counted and
    // the count is written with the next line that goes out.
    int logBurst = 100;
    int logPerMinute = 120;
};

// Where copies of Notavo on different networks meet: a copy registers its network-card
// address with the address and port its datagrams come from (as the server sees them, after
// any address translation), asks for the others, and asks to be introduced to one of them;
// the server then tells each side where the other one is and asks the target to punch a hole
// towards the asker, so that both can talk directly.
//
// Registrations are forgotten on Offline or after expireSeconds without any datagram from
// them. Only registered endpoints are answered a list or introduced (the protocol has no
// proof of a sender's address; see docs/threat-model.md). Malformed and unknown datagrams
// are dropped and counted; nothing a client sends ends the server. Answers go from the
// server's port to the sender's address and port. Names and card addresses from the network
// are written to the log with their control characters spelled out.
class TRendezvousServer : public QObject
{
    Q_OBJECT

public:
    struct Stats
    {
        qint64 registrations = 0;
        qint64 refusals = 0;
        qint64 lists = 0;
        qint64 introductions = 0;
        qint64 expired = 0;
        qint64 dropped = 0;
        qint64 full = 0;       // registrations not taken: every place was in use
        qint64 evicted = 0;    // longest-silent registrations that made room
        qint64 unanswered = 0; // list requests from unregistered endpoints or too soon
        qint64 logLinesLeftOut = 0;
    };

    // The socket must be open; the server reads it from then on. log receives one line per
    // registration, introduction and expiry (standard error in the program).
    TRendezvousServer(IDatagramSocket &socket, const TRendezvousOptions &options,
                      std::function<void(const QString &)> log, QObject *parent = nullptr);
    // The default limits with the given expiry time.
    TRendezvousServer(IDatagramSocket &socket, int expireSeconds,
                      std::function<void(const QString &)> log, QObject *parent = nullptr);

    int Count() const { return int(m_byMac.size()); }
    const Stats &Statistics() const { return m_stats; }
    // Forgets registrations silent for longer than the expiry time (also run by a timer).
    void Expire();
    // Handles one datagram as if it had arrived (the socket's datagrams come through here).
    void Handle(const QByteArray &bytes, const QHostAddress &source, quint16 sourcePort);

    // The clock registrations are aged by, in milliseconds (tests set their own).
    void SetClock(std::function<qint64()> msecs) { m_now = std::move(msecs); }

private:
    struct Entry
    {
        QString Mac;
        QString Name;
        QHostAddress Address;
        quint16 Port = 0;
        qint64 LastSeen = 0;
        qint64 LastList = -1; // when it was last sent a user list
    };
    using Recent = std::list<Entry>; // most recently seen first

    void readPending();
    void presence(const QString &name, const QString &mac, const QHostAddress &source,
                  quint16 port);
    void list(const QHostAddress &source, quint16 port);
    void connect(const QString &ownMac, const QString &targetMac, const QHostAddress &source,
                 quint16 port);
    void touch(Recent::iterator entry);
    void forget(Recent::iterator entry, const char *why);
    // Room for one more registration; false when there is none.
    bool makeRoom(const QString &mac, const QString &name, const QString &where);
    // Whether a log line may be written now; counts it as left out when not.
    bool logging();
    Recent::iterator fromEndpoint(const QHostAddress &address, quint16 port);
    void send(const QByteArray &bytes, const QHostAddress &address, quint16 port);
    static QString endpoint(const QHostAddress &address, quint16 port);

    IDatagramSocket &m_socket;
    TRendezvousOptions m_options;
    qint64 m_expireMs;
    double m_logTokens = 0;
    qint64 m_logRefilled = 0;
    qint64 m_leftOut = 0; // since the last line that went out
    std::function<void(const QString &)> m_log;
    std::function<qint64()> m_now;
    QElapsedTimer m_clock;
    QTimer m_expiry;
    Recent m_recent;
    QHash<QString, Recent::iterator> m_byMac;
    QHash<QString, Recent::iterator> m_byEndpoint;
    Stats m_stats;
};

} // namespace notavo
