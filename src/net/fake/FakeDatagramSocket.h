#pragma once

#include "net/DatagramSocket.h"

#include <QList>
#include <QQueue>

namespace notavo {

// A socket that records what is sent and delivers what a test gives it.
class TFakeDatagramSocket final : public IDatagramSocket
{
    Q_OBJECT

public:
    struct TSent
    {
        QByteArray Bytes;
        QHostAddress Host;
        quint16 Port = 0;
    };

    using IDatagramSocket::IDatagramSocket;

    bool Open(quint16 port) override;
    void Close() override;
    bool IsOpen() const override { return m_open; }
    QString ErrorString() const override;
    std::optional<TReceivedDatagram> Receive() override;
    bool SendTo(const QByteArray &bytes, const QHostAddress &host, quint16 port) override;

    // Queues a datagram as arrived from source and signals readyRead.
    void Deliver(const QByteArray &bytes, const QHostAddress &source, quint16 sourcePort = 3574);
    // Queues without signalling, so one readyRead can carry several datagrams.
    void Queue(const QByteArray &bytes, const QHostAddress &source, quint16 sourcePort = 3574);

    // What was sent while open, oldest first.
    QList<TSent> Sent;
    // Open fails while set.
    bool FailOpen = false;
    // The port Open was last given.
    quint16 OpenedPort = 0;
    int CloseCount = 0;

private:
    bool m_open = false;
    QQueue<TReceivedDatagram> m_incoming;
};

} // namespace notavo
