#include "net/Datagrams.h"

#include "core/Clock.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"

#include <QtEndian>

#include <algorithm>

namespace notavo {

namespace {

// Field sizes in bytes.
constexpr int kNameBytes = 42;
constexpr int kMacBytes = 26;
constexpr int kTextBytes = 2048;
constexpr int kIpBytes = 32;
constexpr int kAddressBytes = 36;
static_assert(kIpBytes + 4 == kAddressBytes, "an address is the IP text and a 32-bit port");

// Offsets of the fields from the start of the datagram.
constexpr int kFlagOffset = 5;
constexpr int kPresenceName = 6;
constexpr int kPresenceMac = 48;
constexpr int kRemoteAddress = 74;
constexpr int kOwnMac = 5;
constexpr int kTargetMac = 31;
constexpr int kByUser = 57;
constexpr int kSenderName = 5;
constexpr int kSenderText = 47;

QByteArray header(DatagramKind kind)
{
    QByteArray bytes(datagram::sizeOf(kind), '\0');
    bytes[0] = static_cast<char>(kind);
    return bytes;
}

// Writes text as UTF-16LE into a field of fieldBytes, cut so that the closing NUL fits.
void putText(QByteArray &bytes, int offset, int fieldBytes, const QString &text)
{
    const QString value = datagram::cutToUnits(text, fieldBytes / 2 - 1);
    qToLittleEndian<quint16>(value.utf16(), value.size(), bytes.data() + offset);
}

// Reads UTF-16LE up to the first NUL or the end of the field.
QString getText(const char *data, int offset, int fieldBytes)
{
    const char *field = data + offset;
    const int units = fieldBytes / 2;
    int length = 0;
    while (length < units && (field[2 * length] != 0 || field[2 * length + 1] != 0))
        ++length;
    QString text(length, Qt::Uninitialized);
    qFromLittleEndian<quint16>(field, length, text.data());
    return text;
}

void putAddress(QByteArray &bytes, int offset, const TAddressRecord &address)
{
    putText(bytes, offset, kIpBytes, address.Ip);
    qToLittleEndian<qint32>(address.Port, bytes.data() + offset + kIpBytes);
}

TAddressRecord getAddress(const char *data, int offset)
{
    TAddressRecord address;
    address.Ip = getText(data, offset, kIpBytes);
    address.Port = qFromLittleEndian<qint32>(data + offset + kIpBytes);
    return address;
}

QByteArray presenceLike(DatagramKind kind, bool promptFlag, const QString &name, const QString &mac)
{
    QByteArray bytes = header(kind);
    bytes[kFlagOffset] = promptFlag ? 1 : 0;
    putText(bytes, kPresenceName, kNameBytes, name);
    putText(bytes, kPresenceMac, kMacBytes, mac);
    return bytes;
}

QByteArray senderAndText(DatagramKind kind, const QString &name, const QString &text)
{
    QByteArray bytes = header(kind);
    putText(bytes, kSenderName, kNameBytes, name);
    putText(bytes, kSenderText, kTextBytes, text);
    return bytes;
}

} // namespace

namespace datagram {

int sizeOf(DatagramKind kind)
{
    switch (kind) {
    case DatagramKind::Presence:
    case DatagramKind::Offline:
        return 74;
    case DatagramKind::RegisterReply:
        return 6;
    case DatagramKind::PresenceQuery:
        return 31;
    case DatagramKind::ListRequest:
    case DatagramKind::Punch:
        return 5;
    case DatagramKind::UserList:
        return 2053;
    case DatagramKind::ConnectRequest:
        return 58;
    case DatagramKind::RemotePeer:
        return 110;
    case DatagramKind::PunchRequest:
        return 41;
    case DatagramKind::ChatText:
    case DatagramKind::AttachmentOffer:
        return 2095;
    }
    return 0;
}

int sizeOf(quint8 kind)
{
    return sizeOf(static_cast<DatagramKind>(kind));
}

QString cutToUnits(const QString &text, int maxUnits)
{
    if (text.size() <= maxUnits)
        return text;
    qsizetype length = maxUnits;
    if (length > 0 && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

QByteArray encodePresence(bool promptFlag, const QString &name, const QString &mac)
{
    return presenceLike(DatagramKind::Presence, promptFlag, name, mac);
}

QByteArray encodeRegisterReply(bool accepted)
{
    QByteArray bytes = header(DatagramKind::RegisterReply);
    bytes[kFlagOffset] = accepted ? 1 : 0;
    return bytes;
}

QByteArray encodeOffline(bool promptFlag, const QString &name, const QString &mac)
{
    return presenceLike(DatagramKind::Offline, promptFlag, name, mac);
}

QByteArray encodePresenceQuery(const QString &mac)
{
    QByteArray bytes = header(DatagramKind::PresenceQuery);
    putText(bytes, kOwnMac, kMacBytes, mac);
    return bytes;
}

QByteArray encodeListRequest()
{
    return header(DatagramKind::ListRequest);
}

QByteArray encodeUserList(const QString &text)
{
    QByteArray bytes = header(DatagramKind::UserList);
    putText(bytes, HeaderSize, kTextBytes, text);
    return bytes;
}

QByteArray encodeConnectRequest(const QString &ownMac, const QString &targetMac, bool byUser)
{
    QByteArray bytes = header(DatagramKind::ConnectRequest);
    putText(bytes, kOwnMac, kMacBytes, ownMac);
    putText(bytes, kTargetMac, kMacBytes, targetMac);
    bytes[kByUser] = byUser ? 1 : 0;
    return bytes;
}

QByteArray encodeRemotePeer(bool promptFlag, const QString &name, const QString &mac,
                            const TAddressRecord &address)
{
    QByteArray bytes = presenceLike(DatagramKind::RemotePeer, promptFlag, name, mac);
    putAddress(bytes, kRemoteAddress, address);
    return bytes;
}

QByteArray encodePunchRequest(const TAddressRecord &address)
{
    QByteArray bytes = header(DatagramKind::PunchRequest);
    putAddress(bytes, HeaderSize, address);
    return bytes;
}

QByteArray encodePunch()
{
    return header(DatagramKind::Punch);
}

QByteArray encodeChatText(const QString &name, const QString &text)
{
    return senderAndText(DatagramKind::ChatText, name, text);
}

QByteArray encodeAttachmentOffer(const QString &name, const QString &text)
{
    return senderAndText(DatagramKind::AttachmentOffer, name, text);
}

std::optional<TDatagram> decode(const char *data, qsizetype size)
{
    if (size < HeaderSize)
        return std::nullopt;
    const auto kindByte = static_cast<quint8>(data[0]);
    const int expected = sizeOf(kindByte);
    if (expected == 0 || size < expected)
        return std::nullopt;
    TDatagram d;
    d.Kind = static_cast<DatagramKind>(kindByte);
    switch (d.Kind) {
    case DatagramKind::Presence:
    case DatagramKind::Offline:
    case DatagramKind::RemotePeer:
        d.Flag = static_cast<quint8>(data[kFlagOffset]);
        d.Name = getText(data, kPresenceName, kNameBytes);
        d.Mac = getText(data, kPresenceMac, kMacBytes);
        if (d.Kind == DatagramKind::RemotePeer)
            d.Address = getAddress(data, kRemoteAddress);
        break;
    case DatagramKind::RegisterReply:
        d.Flag = static_cast<quint8>(data[kFlagOffset]);
        break;
    case DatagramKind::PresenceQuery:
        d.Mac = getText(data, kOwnMac, kMacBytes);
        break;
    case DatagramKind::UserList:
        d.Text = getText(data, HeaderSize, kTextBytes);
        break;
    case DatagramKind::ConnectRequest:
        d.Mac = getText(data, kOwnMac, kMacBytes);
        d.TargetMac = getText(data, kTargetMac, kMacBytes);
        d.Flag = static_cast<quint8>(data[kByUser]);
        break;
    case DatagramKind::PunchRequest:
        d.Address = getAddress(data, HeaderSize);
        break;
    case DatagramKind::ChatText:
    case DatagramKind::AttachmentOffer:
        d.Name = getText(data, kSenderName, kNameBytes);
        d.Text = getText(data, kSenderText, kTextBytes);
        break;
    case DatagramKind::ListRequest:
    case DatagramKind::Punch:
        break;
    }
    return d;
}

int fittingItems(const QStringList &items, int maxUnits)
{
    if (textcodec::toListText(items).size() <= maxUnits)
        return static_cast<int>(items.size());
    // The longest prefix of whole items that fits: the encoding only grows with more items.
    qsizetype fits = 0;
    qsizetype tooMany = items.size();
    while (tooMany - fits > 1) {
        const qsizetype middle = fits + (tooMany - fits) / 2;
        if (textcodec::toListText(items.mid(0, middle)).size() <= maxUnits)
            fits = middle;
        else
            tooMany = middle;
    }
    return static_cast<int>(fits);
}

QString fitListText(const QStringList &items, int maxUnits)
{
    return textcodec::toListText(items.mid(0, fittingItems(items, maxUnits)));
}

QStringList splitToUnits(const QString &text, int maxUnits)
{
    QStringList pieces;
    const qsizetype size = text.size();
    qsizetype from = 0;
    do {
        qsizetype length = std::min<qsizetype>(std::max(maxUnits, 1), size - from);
        if (length > 1 && from + length < size && text.at(from + length - 1).isHighSurrogate() &&
            text.at(from + length).isLowSurrogate())
            --length;
        pieces.append(text.mid(from, length));
        from += length;
    } while (from < size);
    return pieces;
}

} // namespace datagram

QString FormatAddress(const TAddressRecord &address)
{
    return address.Ip + QLatin1Char(':') + QString::number(address.Port);
}

TAddressRecord ParseAddress(const QString &text)
{
    TAddressRecord address;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        address.Ip = text;
        return address;
    }
    address.Ip = text.left(colon);
    bool ok = false;
    const int port = text.mid(colon + 1).trimmed().toInt(&ok);
    address.Port = ok ? port : 0;
    return address;
}

QString TimeStamp(const TClock &clock, const QLocale &locale)
{
    const QDateTime now = clock.now();
    return QLatin1Char('(') + locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') +
           locale.toString(now.time(), LongTimeFormatWithoutZone(locale)) + QStringLiteral(") ");
}

} // namespace notavo
