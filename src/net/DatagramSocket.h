#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

#include <optional>

namespace notavo {

struct TReceivedDatagram
{
    QByteArray Bytes;
    QHostAddress Source;
    quint16 SourcePort = 0; // where answers to the sender go (the rendezvous server needs it)
};

// The messenger's one UDP socket: it listens on a port of all IPv4 addresses with
// broadcasting allowed, and everything is sent from it.
class IDatagramSocket : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual bool Open(quint16 port) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Why Open failed.
    virtual QString ErrorString() const = 0;
    // The next datagram that has arrived; nothing when none is waiting.
    virtual std::optional<TReceivedDatagram> Receive() = 0;
    // True when all bytes went out.
    virtual bool SendTo(const QByteArray &bytes, const QHostAddress &host, quint16 port) = 0;

Q_SIGNALS:
    // Datagrams are waiting; read them all with Receive.
    void readyRead();
};

} // namespace notavo
