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

// Where copies of Notavo on different networks meet: a copy registers its network-card
// address with the address and port its datagrams come from (as the server sees them, after
// any address translation), asks for the others, and asks to be introduced to one of them;
// the server then tells each side where the other one is and asks the target to punch a hole
// towards the asker, so that both can talk directly.
//
// Registrations are forgotten on Offline or after expireSeconds without any datagram from
// them. Malformed and unknown datagrams are dropped and counted; nothing a client sends ends
// the server. Answers go from the server's port to the sender's address and port.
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
    };

    // The socket must be open; the server reads it from then on. log receives one line per
    // registration, introduction and expiry (standard error in the program).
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
    Recent::iterator fromEndpoint(const QHostAddress &address, quint16 port);
    void send(const QByteArray &bytes, const QHostAddress &address, quint16 port);
    static QString endpoint(const QHostAddress &address, quint16 port);

    IDatagramSocket &m_socket;
    qint64 m_expireMs;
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
