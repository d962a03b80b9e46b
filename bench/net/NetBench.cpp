// Datagrams per second: encoding and decoding each kind, and the engine's whole receive path
// (decode, dispatch, the answers it encodes and sends) on a recording socket.

#include "core/Clock.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/fake/FakeDatagramSocket.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

using namespace notavo;

namespace {

const QString kMac = QStringLiteral("0A0B0C0D0E0F");

QByteArray sample(int64_t index)
{
    switch (index) {
    case 0:
        return datagram::encodePresence(true, QStringLiteral("张三"), kMac);
    case 1:
        return datagram::encodeRemotePeer(true, QStringLiteral("Li"), kMac,
                                          {QStringLiteral("203.0.113.7"), 40000});
    case 2:
        return datagram::encodeChatText(QStringLiteral("张三"),
                                        QStringLiteral("  明天上午十点开会，请准时参加。\r\n"));
    default:
        return datagram::encodeChatText(QStringLiteral("张三"), QString(1023, QChar(0x4F60)));
    }
}

const char *const kLabels[] = {"Presence", "RemotePeer", "ChatText short", "ChatText 1023 units"};

void encodeDecode(benchmark::State &state)
{
    const std::optional<TDatagram> d = datagram::decode(sample(state.range(0)));
    for (auto _ : state) {
        QByteArray bytes;
        switch (d->Kind) {
        case DatagramKind::Presence:
            bytes = datagram::encodePresence(d->Flag != 0, d->Name, d->Mac);
            break;
        case DatagramKind::RemotePeer:
            bytes = datagram::encodeRemotePeer(d->Flag != 0, d->Name, d->Mac, d->Address);
            break;
        default:
            bytes = datagram::encodeChatText(d->Name, d->Text);
        }
        std::optional<TDatagram> back = datagram::decode(bytes);
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kLabels[state.range(0)]);
}

class FixedClock : public TClock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2009, 5, 20), QTime(14, 3, 5)); }
};

// A busy LAN: 50 known peers announcing themselves again, asking who is there and talking,
// each datagram through the engine's receive path.
void dispatch(benchmark::State &state)
{
    static const FixedClock clock;
    auto socket = std::make_unique<TFakeDatagramSocket>();
    TFakeDatagramSocket *fake = socket.get();
    TMessengerSettings settings;
    settings.UserName = QStringLiteral("Me");
    TMessengerEngine engine(std::move(socket),
                            std::make_unique<TFixedNetworkIdentity>(QStringLiteral("00E04C6A1B2C"),
                                                                    QStringLiteral("198.51.100.1")),
                            clock, settings);
    engine.Start();
    std::vector<std::pair<QByteArray, QHostAddress>> traffic;
    for (int i = 0; i < 50; ++i) {
        const QHostAddress from(QStringLiteral("198.51.100.%1").arg(i + 10));
        const QString mac = QStringLiteral("0A0B0C0D%1").arg(i, 4, 16, QLatin1Char('0')).toUpper();
        const QString name = QStringLiteral("同事%1").arg(i);
        engine.HandleDatagram(datagram::encodePresence(false, name, mac), from);
        traffic.emplace_back(datagram::encodePresence(false, name, mac), from);
        traffic.emplace_back(datagram::encodePresenceQuery(mac), from);
        traffic.emplace_back(datagram::encodeChatText(name, QStringLiteral("  下午三点开会\r\n")),
                             from);
    }
    std::size_t next = 0;
    for (auto _ : state) {
        const auto &[bytes, from] = traffic[next];
        engine.HandleDatagram(bytes, from);
        if (++next == traffic.size()) {
            next = 0;
            fake->Sent.clear();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(encodeDecode)->DenseRange(0, 3);
BENCHMARK(dispatch);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
