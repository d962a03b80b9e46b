#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace notavo {

class TClock;

// UDP port every copy listens on and sends from.
inline constexpr quint16 MessengerPort = 3574;
// Destination port of everything sent to the rendezvous server.
inline constexpr quint16 ServerPort = 5432;
// Destination of the start-up and offline announcements and of the refresh query.
inline QString BroadcastAddress()
{
    return QStringLiteral("255.255.255.255");
}

// The first byte of every datagram. The numbers are the wire values.
enum class DatagramKind : quint8 {
    Presence = 0,
    RegisterReply = 1,
    Offline = 2,
    PresenceQuery = 3,
    ListRequest = 4,
    UserList = 5,
    ConnectRequest = 6,
    RemotePeer = 7,
    PunchRequest = 8,
    Punch = 9,
    ChatText = 10,
    AttachmentOffer = 16,
};

// An IPv4 address as dotted text with a port, as carried in RemotePeer and PunchRequest.
struct TAddressRecord
{
    QString Ip;
    qint32 Port = 0;
    bool operator==(const TAddressRecord &) const = default;
};

// One received datagram with the fields its kind carries; the others stay empty.
// Flag is PromptFlag (Presence, Offline, RemotePeer), Accepted (RegisterReply) or ByUser
// (ConnectRequest).
struct TDatagram
{
    DatagramKind Kind = DatagramKind::Punch;
    quint8 Flag = 0;
    QString Name;
    QString Mac;       // also OwnMac of ConnectRequest
    QString TargetMac; // ConnectRequest
    QString Text;      // UserList, ChatText, AttachmentOffer
    TAddressRecord Address;
};

namespace datagram {

inline constexpr int HeaderSize = 5;
// Longest values the fixed text fields hold (one more unit is the closing NUL).
inline constexpr int MaxNameLength = 20;
inline constexpr int MaxMacLength = 12;
inline constexpr int MaxTextLength = 1023;
inline constexpr int MaxIpLength = 15;

// Total size of a datagram of the kind, header included; 0 for kinds that do not exist.
int sizeOf(DatagramKind kind);
int sizeOf(quint8 kind);

// The first maxUnits UTF-16 units of text, one fewer when the cut would split a surrogate
// pair.
QString cutToUnits(const QString &text, int maxUnits);

QByteArray encodePresence(bool promptFlag, const QString &name, const QString &mac);
QByteArray encodeRegisterReply(bool accepted);
QByteArray encodeOffline(bool promptFlag, const QString &name, const QString &mac);
QByteArray encodePresenceQuery(const QString &mac);
QByteArray encodeListRequest();
QByteArray encodeUserList(const QString &text);
QByteArray encodeConnectRequest(const QString &ownMac, const QString &targetMac, bool byUser);
QByteArray encodeRemotePeer(bool promptFlag, const QString &name, const QString &mac,
                            const TAddressRecord &address);
QByteArray encodePunchRequest(const TAddressRecord &address);
QByteArray encodePunch();
QByteArray encodeChatText(const QString &name, const QString &text);
QByteArray encodeAttachmentOffer(const QString &name, const QString &text);

// Reads one datagram. Nothing for fewer than 5 bytes, fewer than the kind's size, or a kind
// that does not exist; bytes after the kind's size are ignored.
std::optional<TDatagram> decode(const char *data, qsizetype size);
inline std::optional<TDatagram> decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

// The list encoding of as many leading items as fit in maxUnits units: an item is never cut,
// so the receiver never sees a half path.
QString fitListText(const QStringList &items, int maxUnits = MaxTextLength);
// How many leading items fitListText keeps.
int fittingItems(const QStringList &items, int maxUnits = MaxTextLength);
// The text in pieces of at most maxUnits units, in order; a surrogate pair is never split.
// An empty text is one empty piece.
QStringList splitToUnits(const QString &text, int maxUnits = MaxTextLength);

} // namespace datagram

// "IP:port" of an address record.
QString FormatAddress(const TAddressRecord &address);
// Splits at the first colon: the IP text before it, the decimal port after it (0 when that
// is not a number). Text without a colon is all IP text with port 0.
TAddressRecord ParseAddress(const QString &text);

// "(" + date in the locale's short format + " " + time in its long format without the time
// zone + ") ", the prefix of every conversation line.
QString TimeStamp(const TClock &clock, const QLocale &locale = QLocale());

} // namespace notavo
