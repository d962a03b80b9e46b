#pragma once

#include <QString>

namespace notavo {

// Who this computer is on the network, asked afresh each time.
class INetworkIdentity
{
public:
    virtual ~INetworkIdentity() = default;
    // The network-card address: 12 upper-case hexadecimal digits, empty when there is none.
    virtual QString MacAddress() const = 0;
    // The first local IPv4 address as dotted text.
    virtual QString LocalAddress() const = 0;
};

// The computer's own interfaces: the first one, in interface-index order, that is up and
// running, not loopback, with a non-zero hardware address and an IPv4 address gives the
// network-card address; the first IPv4 address of an up, running, non-loopback interface is
// the local address, 127.0.0.1 when there is none.
class TSystemNetworkIdentity final : public INetworkIdentity
{
public:
    QString MacAddress() const override;
    QString LocalAddress() const override;
};

// A fixed identity, for tests and benchmarks.
class TFixedNetworkIdentity final : public INetworkIdentity
{
public:
    TFixedNetworkIdentity(QString mac, QString localAddress)
        : m_mac(std::move(mac))
        , m_localAddress(std::move(localAddress))
    {}
    QString MacAddress() const override { return m_mac; }
    QString LocalAddress() const override { return m_localAddress; }
    void SetMacAddress(const QString &mac) { m_mac = mac; }

private:
    QString m_mac;
    QString m_localAddress;
};

} // namespace notavo
