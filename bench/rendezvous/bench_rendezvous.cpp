// The rendezvous server's throughput: registrations and list requests per second, handled in
// the process (the server's own cost) and through real UDP sockets on 127.0.0.1 (what a client
// sees). Loopback only: nothing leaves the machine.
#include "net/Datagrams.h"
#include "rendezvous/RendezvousServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <benchmark/benchmark.h>

using namespace notavo;

namespace {

// Accepts what the server sends and forgets it.
class NullSocket final : public IDatagramSocket
{
public:
    bool Open(quint16) override { return true; }
    void Close() override {}
    bool IsOpen() const override { return true; }
    QString ErrorString() const override { return {}; }
    std::optional<TReceivedDatagram> Receive() override { return std::nullopt; }
    bool SendTo(const QByteArray &, const QHostAddress &, quint16) override { return true; }
};

class LoopbackSocket final : public IDatagramSocket
{
public:
    LoopbackSocket()
    {
        QObject::connect(&m_socket, &QUdpSocket::readyRead, this, &IDatagramSocket::readyRead);
    }
    bool Open(quint16 port) override
    {
        const bool ok = m_socket.bind(QHostAddress::LocalHost, port);
        m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);
        return ok;
    }
    void Close() override { m_socket.close(); }
    bool IsOpen() const override { return m_socket.state() == QAbstractSocket::BoundState; }
    QString ErrorString() const override { return m_socket.errorString(); }
    std::optional<TReceivedDatagram> Receive() override
    {
        if (!m_socket.hasPendingDatagrams())
            return std::nullopt;
        const QNetworkDatagram d = m_socket.receiveDatagram(65536);
        return TReceivedDatagram{d.data(), d.senderAddress(), quint16(d.senderPort())};
    }
    bool SendTo(const QByteArray &bytes, const QHostAddress &host, quint16 port) override
    {
        return m_socket.writeDatagram(bytes, host, port) == bytes.size();
    }
    quint16 port() const { return m_socket.localPort(); }

private:
    QUdpSocket m_socket;
};

QString macOf(qint64 i)
{
    return QStringLiteral("%1").arg(i, 12, 16, QLatin1Char('0')).toUpper();
}

// The server's own limits, except that a registration may ask for the list as often as it
// likes: the list benchmarks measure building and sending it, not the ration.
TRendezvousOptions unrationed()
{
    TRendezvousOptions o;
    o.maxUsers = 1'000'000;
    o.listIntervalSeconds = 0;
    return o;
}

void BM_RegisterInProcess(benchmark::State &state)
{
    NullSocket socket;
    TRendezvousServer server(socket, unrationed(), [](const QString &) {});
    qint64 i = 0;
    for (auto _ : state) {
        server.Handle(datagram::encodePresence(false, QStringLiteral("user"), macOf(i)),
                      QHostAddress(quint32(0xCB007100u + quint32(i >> 16))),
                      quint16(1024 + (i & 0xFFFF)));
        ++i;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["held"] = server.Count();
}
BENCHMARK(BM_RegisterInProcess);

void BM_ListInProcess(benchmark::State &state)
{
    NullSocket socket;
    TRendezvousServer server(socket, unrationed(), [](const QString &) {});
    for (qint64 i = 0; i < state.range(0); ++i)
        server.Handle(datagram::encodePresence(false, QStringLiteral("user"), macOf(i)),
                      QHostAddress(quint32(0xCB007100u + quint32(i >> 16))),
                      quint16(1024 + (i & 0xFFFF)));
    // The asker is the first registration (only registered endpoints get a list).
    const QByteArray request = datagram::encodeListRequest();
    const QHostAddress asker(quint32(0xCB007100u));
    for (auto _ : state)
        server.Handle(request, asker, 1024);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ListInProcess)->Arg(100)->Arg(100'000);

// A client sends a burst of datagrams and waits for every answer, over real sockets.
void loopback(benchmark::State &state, bool list)
{
    LoopbackSocket serverSocket;
    if (!serverSocket.Open(0)) {
        state.SkipWithError("cannot bind 127.0.0.1");
        return;
    }
    TRendezvousServer server(serverSocket, unrationed(), [](const QString &) {});
    QUdpSocket client;
    client.bind(QHostAddress::LocalHost, 0);
    client.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4 << 20);
    const int burst = 64; // stays within the socket buffers, so nothing is dropped
    qint64 sent = 0;
    qint64 answered = 0;
    qint64 lost = 0;
    if (list)
        client.writeDatagram(datagram::encodePresence(false, QStringLiteral("me"), macOf(0)),
                             QHostAddress::LocalHost, serverSocket.port());
    for (auto _ : state) {
        for (int k = 0; k < burst; ++k) {
            const QByteArray bytes =
                    list ? datagram::encodeListRequest()
                         : datagram::encodePresence(false, QStringLiteral("user"), macOf(sent + 1));
            client.writeDatagram(bytes, QHostAddress::LocalHost, serverSocket.port());
            ++sent;
        }
        const qint64 want = sent + (list ? 1 : 0);
        QElapsedTimer quiet;
        quiet.start();
        while (answered + lost < want) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            while (client.hasPendingDatagrams()) {
                client.receiveDatagram(65536);
                ++answered;
                quiet.restart();
            }
            // A datagram the kernel dropped is never answered: count it, do not wait forever.
            if (quiet.elapsed() > 500)
                lost = want - answered;
        }
    }
    state.SetItemsProcessed(state.iterations() * burst);
    state.counters["lost"] = double(lost);
}

void BM_RegisterLoopback(benchmark::State &state)
{
    loopback(state, false);
}
BENCHMARK(BM_RegisterLoopback)->Unit(benchmark::kMillisecond);

void BM_ListLoopback(benchmark::State &state)
{
    loopback(state, true);
}
BENCHMARK(BM_ListLoopback)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
