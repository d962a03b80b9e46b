// Feeds arbitrary bytes to the datagram decoder and the engine's receive path: any input must
// be dropped or handled, never crash, hang or read outside the datagram; whatever decodes must
// encode again to a datagram that decodes to the same fields, cut to what the fields hold.

#include "core/Clock.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/fake/FakeDatagramSocket.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace notavo;

namespace {

QByteArray reencode(const TDatagram &d)
{
    switch (d.Kind) {
    case DatagramKind::Presence:
        return datagram::encodePresence(d.Flag != 0, d.Name, d.Mac);
    case DatagramKind::RegisterReply:
        return datagram::encodeRegisterReply(d.Flag != 0);
    case DatagramKind::Offline:
        return datagram::encodeOffline(d.Flag != 0, d.Name, d.Mac);
    case DatagramKind::PresenceQuery:
        return datagram::encodePresenceQuery(d.Mac);
    case DatagramKind::ListRequest:
        return datagram::encodeListRequest();
    case DatagramKind::UserList:
        return datagram::encodeUserList(d.Text);
    case DatagramKind::ConnectRequest:
        return datagram::encodeConnectRequest(d.Mac, d.TargetMac, d.Flag != 0);
    case DatagramKind::RemotePeer:
        return datagram::encodeRemotePeer(d.Flag != 0, d.Name, d.Mac, d.Address);
    case DatagramKind::PunchRequest:
        return datagram::encodePunchRequest(d.Address);
    case DatagramKind::Punch:
        return datagram::encodePunch();
    case DatagramKind::ChatText:
        return datagram::encodeChatText(d.Name, d.Text);
    case DatagramKind::AttachmentOffer:
        return datagram::encodeAttachmentOffer(d.Name, d.Text);
    }
    return {};
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class FixedClock : public TClock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2009, 5, 20), QTime(14, 3, 5)); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_net";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static const FixedClock clock;

    // The first byte picks the source and whether attachments are listed.
    quint8 selector = 0;
    if (size > 0) {
        selector = data[0];
        ++data;
        --size;
    }
    const auto *bytes = reinterpret_cast<const char *>(data);
    const auto length = static_cast<qsizetype>(size);

    const std::optional<TDatagram> d = datagram::decode(bytes, length);
    if (d) {
        const QByteArray again = reencode(*d);
        check(again.size() == datagram::sizeOf(d->Kind));
        const std::optional<TDatagram> e = datagram::decode(again);
        check(e && e->Kind == d->Kind && e->Flag == (d->Flag != 0 ? 1 : 0));
        check(e->Name == datagram::cutToUnits(d->Name, datagram::MaxNameLength));
        check(e->Mac == datagram::cutToUnits(d->Mac, datagram::MaxMacLength));
        check(e->TargetMac == datagram::cutToUnits(d->TargetMac, datagram::MaxMacLength));
        check(e->Text == datagram::cutToUnits(d->Text, datagram::MaxTextLength));
        check(e->Address.Ip == datagram::cutToUnits(d->Address.Ip, datagram::MaxIpLength));
        check(e->Address.Port == d->Address.Port);
    }

    static const char *const sources[] = {"203.0.113.5", "198.51.100.10", "198.51.100.20",
                                          "::ffff:203.0.113.5"};
    TMessengerSettings settings;
    settings.UserName = QStringLiteral("Me");
    settings.ServerAddress = QStringLiteral("203.0.113.5");
    settings.ChatSeft = (selector & 4) != 0;
    auto socket = std::make_unique<TFakeDatagramSocket>();
    TFakeDatagramSocket *fake = socket.get();
    TMessengerEngine engine(
            std::move(socket),
            std::make_unique<TFixedNetworkIdentity>(QStringLiteral("00E04C6A1B2C"),
                                                    QStringLiteral("198.51.100.10")),
            clock, settings);
    engine.SetHostResolver([](const QString &) { return QHostAddress(); });
    engine.SetAttachmentsPending([selector] { return (selector & 8) != 0; });
    engine.Start();
    const QHostAddress source(QString::fromLatin1(sources[selector & 3]));
    engine.HandleDatagram(QByteArray(bytes, length), source);
    for (const auto &sent : std::as_const(fake->Sent))
        check(datagram::decode(sent.Bytes).has_value());
    return 0;
}
