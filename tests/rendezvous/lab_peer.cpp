// A messenger engine for the network lab, driven by lines on standard input:
//   peers                 prints "peer NAME|ADDRESS|MAC|TYPE" for every row, then "end"
//   chat MAC TEXT         sends TEXT to the first row with that network-card address
//   flood MAC COUNT RATE  sends COUNT chat lines to that row's host at RATE per second
//                         ("flooded COUNT SECONDS" when done)
//   count                 prints "count N", the chat lines received so far
//   rss                   prints "rss KB", the resident memory
//   quit                  shuts the engine down (Offline broadcast, server goodbye) and ends
// and reporting on standard output: "chat LINE" (CR and LF written as \r and \n),
// "popup TITLE TEXT", "refused", and "started MAC ADDRESS" once the socket is open.
#include "core/Clock.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/UdpDatagramSocket.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QThread>

#include <algorithm>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace notavo;

namespace {
void out(const QString &line)
{
    QString escaped = line;
    escaped.replace(QLatin1Char('\r'), QLatin1String("\\r"));
    escaped.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    std::printf("%s\n", escaped.toUtf8().constData());
    std::fflush(stdout);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption name(QStringLiteral("name"), QStringLiteral("User name."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption server(QStringLiteral("server"),
                                    QStringLiteral("Rendezvous server address."),
                                    QStringLiteral("ADDRESS"));
    parser.addOptions({name, server});
    parser.process(app);

    TMessengerSettings settings;
    settings.UserName = parser.value(name);
    settings.ServerAddress = parser.value(server);
    auto identity = std::make_unique<TSystemNetworkIdentity>();
    const QString mac = identity->MacAddress();
    TMessengerEngine engine(std::make_unique<TUdpDatagramSocket>(), std::move(identity),
                            TClock::system(), settings);
    qint64 received = 0;
    bool quiet = false; // while flooding, lines are counted, not printed
    QObject::connect(&engine, &TMessengerEngine::chatLine, &app, [&](const QString &line) {
        ++received;
        if (!quiet && !line.startsWith(QLatin1String("flood ")))
            out(QStringLiteral("chat ") + line);
    });
    QObject::connect(&engine, &TMessengerEngine::popup, &app,
                     [](const QString &title, const QString &text) {
                         out(QStringLiteral("popup ") + title + text);
                     });
    QObject::connect(&engine, &TMessengerEngine::registrationRefused, &app,
                     [] { out(QStringLiteral("refused")); });
    if (!engine.Start()) {
        out(QStringLiteral("failed ") + engine.ErrorString());
        return 1;
    }
    out(QStringLiteral("started %1 %2").arg(mac, engine.LocalAddress()));

    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string raw;
        if (!std::getline(std::cin, raw)) {
            engine.Shutdown();
            QCoreApplication::quit();
            return;
        }
        const QString line = QString::fromStdString(raw);
        const QString command = line.section(QLatin1Char(' '), 0, 0);
        TPeerTable *peers = engine.Peers();
        if (command == QLatin1String("peers")) {
            for (int i = 0; i < peers->Count(); ++i) {
                const TPeerRow &r = peers->Row(i);
                out(QStringLiteral("peer %1|%2|%3|%4").arg(r.Name, r.Address, r.Mac, r.Type));
            }
            out(QStringLiteral("end"));
        } else if (command == QLatin1String("chat")) {
            const int row = peers->FindRowByMac(line.section(QLatin1Char(' '), 1, 1));
            if (row >= 0)
                engine.SendConversation({row}, peers->Row(row).Name,
                                        line.section(QLatin1Char(' '), 2), {});
            out(row >= 0 ? QStringLiteral("sent") : QStringLiteral("no such peer"));
        } else if (command == QLatin1String("flood")) {
            const int row = peers->FindRowByMac(line.section(QLatin1Char(' '), 1, 1));
            const qint64 count = line.section(QLatin1Char(' '), 2, 2).toLongLong();
            const double rate = line.section(QLatin1Char(' '), 3, 3).toDouble();
            if (row < 0 || count <= 0 || rate <= 0) {
                out(QStringLiteral("no such peer"));
                return;
            }
            const QString host = peers->Row(row).Address;
            QElapsedTimer clock;
            clock.start();
            // Paced: by each moment, as many datagrams as the rate allows have left; in
            // between the program sleeps a little and handles what came in.
            for (qint64 i = 0; i < count;) {
                const qint64 due =
                        std::min(count, qint64(double(clock.nsecsElapsed()) * rate / 1e9) + 1);
                for (; i < due; ++i)
                    engine.SendChatText(host, QStringLiteral("flood %1").arg(i), MessengerPort);
                QCoreApplication::processEvents();
                QThread::usleep(200);
            }
            out(QStringLiteral("flooded %1 %2").arg(count).arg(double(clock.nsecsElapsed()) / 1e9));
        } else if (command == QLatin1String("count")) {
            out(QStringLiteral("count %1").arg(received));
        } else if (command == QLatin1String("quiet")) {
            quiet = true;
        } else if (command == QLatin1String("rss")) {
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray &l : status.readAll().split('\n'))
                if (l.startsWith("VmRSS:"))
                    out(QStringLiteral("rss %1").arg(QString::fromLatin1(l.mid(6).trimmed())));
        } else if (command == QLatin1String("quit")) {
            engine.Shutdown();
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
