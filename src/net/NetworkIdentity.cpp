#include "net/NetworkIdentity.h"

#include <QHostAddress>
#include <QNetworkInterface>

#include <algorithm>

namespace notavo {

namespace {

bool usable(const QNetworkInterface &nic)
{
    const auto f = nic.flags();
    return f.testFlag(QNetworkInterface::IsUp) && f.testFlag(QNetworkInterface::IsRunning) &&
           !f.testFlag(QNetworkInterface::IsLoopBack);
}

QString firstIPv4(const QNetworkInterface &nic)
{
    const QList<QNetworkAddressEntry> entries = nic.addressEntries();
    for (const QNetworkAddressEntry &e : entries) {
        if (e.ip().protocol() == QAbstractSocket::IPv4Protocol)
            return e.ip().toString();
    }
    return QString();
}

QList<QNetworkInterface> byIndex()
{
    QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    std::stable_sort(all.begin(), all.end(),
                     [](const QNetworkInterface &a, const QNetworkInterface &b) {
                         return a.index() < b.index();
                     });
    return all;
}

} // namespace

QString TSystemNetworkIdentity::MacAddress() const
{
    const QList<QNetworkInterface> all = byIndex();
    for (const QNetworkInterface &nic : all) {
        if (!usable(nic) || firstIPv4(nic).isEmpty())
            continue;
        QString hex = nic.hardwareAddress();
        hex.remove(QLatin1Char(':'));
        if (hex.size() != 12 || hex.count(QLatin1Char('0')) == 12)
            continue;
        return hex.toUpper();
    }
    return QString();
}

QString TSystemNetworkIdentity::LocalAddress() const
{
    const QList<QNetworkInterface> all = byIndex();
    for (const QNetworkInterface &nic : all) {
        if (!usable(nic))
            continue;
        if (const QString ip = firstIPv4(nic); !ip.isEmpty())
            return ip;
    }
    return QStringLiteral("127.0.0.1");
}

} // namespace notavo
