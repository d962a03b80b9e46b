#pragma once

#include "net/DatagramSocket.h"

#include <QUdpSocket>

namespace notavo {

// The real socket: a QUdpSocket bound with ShareAddress | ReuseAddressHint.
class TUdpDatagramSocket final : public IDatagramSocket
{
    Q_OBJECT

public:
    explicit TUdpDatagramSocket(QObject *parent = nullptr);

    bool Open(quint16 port) override;
    void Close() override;
    bool IsOpen() const override;
    QString ErrorString() const override;
    std::optional<TReceivedDatagram> Receive() override;
    bool SendTo(const QByteArray &bytes, const QHostAddress &host, quint16 port) override;

private:
    QUdpSocket m_socket;
};

} // namespace notavo
