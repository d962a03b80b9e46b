#include "net/UdpDatagramSocket.h"

#include <QNetworkDatagram>
#include <QVariant>

#include <sys/socket.h>

namespace notavo {

namespace {

// Larger datagrams are none of ours; their first bytes are read, the rest dropped.
constexpr qint64 kMaxDatagram = 65536;

} // namespace

TUdpDatagramSocket::TUdpDatagramSocket(QObject *parent)
    : IDatagramSocket(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &IDatagramSocket::readyRead);
}

bool TUdpDatagramSocket::Open(quint16 port)
{
    if (!m_socket.bind(QHostAddress::AnyIPv4, port,
                       QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint))
        return false;
    // Qt allows broadcasts on UDP sockets already; say so explicitly all the same.
    const int on = 1;
    ::setsockopt(static_cast<int>(m_socket.socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &on,
                 sizeof on);
    // Room for a burst of some hundreds of full chat datagrams (a long message to many, a
    // busy moment of the window): the protocol never resends what the kernel drops. The
    // system caps it at its own maximum.
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(2 << 20));
    return true;
}

void TUdpDatagramSocket::Close()
{
    m_socket.close();
}

bool TUdpDatagramSocket::IsOpen() const
{
    return m_socket.state() == QAbstractSocket::BoundState;
}

QString TUdpDatagramSocket::ErrorString() const
{
    return m_socket.errorString();
}

std::optional<TReceivedDatagram> TUdpDatagramSocket::Receive()
{
    if (!IsOpen() || !m_socket.hasPendingDatagrams())
        return std::nullopt;
    const QNetworkDatagram d = m_socket.receiveDatagram(kMaxDatagram);
    if (!d.isValid())
        return std::nullopt;
    return TReceivedDatagram{d.data(), d.senderAddress(), quint16(d.senderPort())};
}

bool TUdpDatagramSocket::SendTo(const QByteArray &bytes, const QHostAddress &host, quint16 port)
{
    if (!IsOpen())
        return false;
    return m_socket.writeDatagram(bytes, host, port) == bytes.size();
}

} // namespace notavo
