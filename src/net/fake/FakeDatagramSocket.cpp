#include "net/fake/FakeDatagramSocket.h"

namespace notavo {

bool TFakeDatagramSocket::Open(quint16 port)
{
    if (FailOpen)
        return false;
    OpenedPort = port;
    m_open = true;
    return true;
}

void TFakeDatagramSocket::Close()
{
    m_open = false;
    ++CloseCount;
}

QString TFakeDatagramSocket::ErrorString() const
{
    return FailOpen ? QStringLiteral("The address is in use") : QString();
}

std::optional<TReceivedDatagram> TFakeDatagramSocket::Receive()
{
    if (!m_open || m_incoming.isEmpty())
        return std::nullopt;
    return m_incoming.dequeue();
}

bool TFakeDatagramSocket::SendTo(const QByteArray &bytes, const QHostAddress &host, quint16 port)
{
    if (!m_open)
        return false;
    Sent.append({bytes, host, port});
    return true;
}

void TFakeDatagramSocket::Deliver(const QByteArray &bytes, const QHostAddress &source,
                                  quint16 sourcePort)
{
    Queue(bytes, source, sourcePort);
    Q_EMIT readyRead();
}

void TFakeDatagramSocket::Queue(const QByteArray &bytes, const QHostAddress &source,
                                quint16 sourcePort)
{
    m_incoming.enqueue({bytes, source, sourcePort});
}

} // namespace notavo
