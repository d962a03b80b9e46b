// notavo-rendezvous: where copies of Notavo on different networks meet.
#include "rendezvous/RendezvousServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkDatagram>
#include <QSocketNotifier>
#include <QUdpSocket>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace notavo;

namespace {

// The server's socket: bound to the listen address and port, answering from it.
class TServerSocket final : public IDatagramSocket
{
public:
    explicit TServerSocket(const QHostAddress &address)
        : m_address(address)
    {
        QObject::connect(&m_socket, &QUdpSocket::readyRead, this, &IDatagramSocket::readyRead);
    }
    bool Open(quint16 port) override { return m_socket.bind(m_address, port); }
    void Close() override { m_socket.close(); }
    bool IsOpen() const override { return m_socket.state() == QAbstractSocket::BoundState; }
    QString ErrorString() const override { return m_socket.errorString(); }
    std::optional<TReceivedDatagram> Receive() override
    {
        if (!m_socket.hasPendingDatagrams())
            return std::nullopt;
        const QNetworkDatagram d = m_socket.receiveDatagram(65536);
        if (!d.isValid())
            return std::nullopt;
        return TReceivedDatagram{d.data(), d.senderAddress(), quint16(d.senderPort())};
    }
    bool SendTo(const QByteArray &bytes, const QHostAddress &host, quint16 port) override
    {
        return m_socket.writeDatagram(bytes, host, port) == bytes.size();
    }

private:
    QHostAddress m_address;
    QUdpSocket m_socket;
};

int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[1], &byte, 1);
}

void logLine(const QString &line)
{
    const QString stamped =
            QDateTime::currentDateTime().toString(Qt::ISODate) + QLatin1Char(' ') + line;
    std::fprintf(stderr, "%s\n", stamped.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("notavo-rendezvous"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Introduces copies of Notavo on different networks to each other."));
    parser.addHelpOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("IPv4 address to listen on (0.0.0.0)."),
                                    QStringLiteral("ADDRESS"), QStringLiteral("0.0.0.0"));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("UDP port to listen on (5432)."),
                                  QStringLiteral("PORT"), QStringLiteral("5432"));
    const QCommandLineOption expire(
            QStringLiteral("expire"),
            QStringLiteral("Seconds without a datagram after which a registration is "
                           "forgotten (180)."),
            QStringLiteral("SECONDS"), QStringLiteral("180"));
    const QCommandLineOption maxUsers(
            QStringLiteral("max-users"),
            QStringLiteral("Registrations held at most (10000). When all places are taken, "
                           "a new registration replaces the longest-silent one if that has "
                           "been silent for 90 s, and is not answered otherwise."),
            QStringLiteral("COUNT"), QStringLiteral("10000"));
    parser.addOptions({listen, port, expire, maxUsers});
    parser.process(app);

    const QHostAddress address(parser.value(listen));
    bool portOk = false;
    bool expireOk = false;
    const uint portNumber = parser.value(port).toUInt(&portOk);
    const int expireSeconds = parser.value(expire).toInt(&expireOk);
    bool maxUsersOk = false;
    const int maxUsersCount = parser.value(maxUsers).toInt(&maxUsersOk);
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol) {
        std::fprintf(stderr, "notavo-rendezvous: --listen needs an IPv4 address\n");
        return 2;
    }
    if (!portOk || portNumber == 0 || portNumber > 65535 || !expireOk || expireSeconds < 1) {
        std::fprintf(stderr, "notavo-rendezvous: --port needs 1-65535, --expire at least 1\n");
        return 2;
    }
    if (!maxUsersOk || maxUsersCount < 1) {
        std::fprintf(stderr, "notavo-rendezvous: --max-users needs at least 1\n");
        return 2;
    }

    // SIGTERM and SIGINT end the event loop from a pipe, outside the signal handler.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) {
        std::perror("notavo-rendezvous: socketpair");
        return 1;
    }
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    QSocketNotifier stop(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });

    TServerSocket socket(address);
    if (!socket.Open(quint16(portNumber))) {
        std::fprintf(stderr, "notavo-rendezvous: cannot listen on %s:%u: %s\n",
                     qPrintable(address.toString()), portNumber, qPrintable(socket.ErrorString()));
        return 1;
    }
    TRendezvousOptions options;
    options.expireSeconds = expireSeconds;
    options.maxUsers = maxUsersCount;
    TRendezvousServer server(socket, options, logLine);
    logLine(QStringLiteral("listening on %1:%2, registrations expire after %3 s, at most %4")
                    .arg(address.toString())
                    .arg(portNumber)
                    .arg(expireSeconds)
                    .arg(maxUsersCount));
    const int status = QCoreApplication::exec();
    const TRendezvousServer::Stats &s = server.Statistics();
    logLine(QStringLiteral("ending: %1 registered, %2 registrations, %3 refused, %4 lists, "
                           "%5 introductions, %6 expired, %7 datagrams dropped, %8 not taken "
                           "(full), %9 evicted, %10 list requests unanswered, %11 log lines "
                           "left out")
                    .arg(server.Count())
                    .arg(s.registrations)
                    .arg(s.refusals)
                    .arg(s.lists)
                    .arg(s.introductions)
                    .arg(s.expired)
                    .arg(s.dropped)
                    .arg(s.full)
                    .arg(s.evicted)
                    .arg(s.unanswered)
                    .arg(s.logLinesLeftOut));
    return status;
}
