// A messenger engine for the network lab, driven by lines on standard input:
//   peers                 prints "peer NAME|ADDRESS|MAC|TYPE" for every row, then "end"
//   chat MAC TEXT         sends TEXT to the first row with that network-card address
//   quit                  shuts the engine down (Offline broadcast, server goodbye) and ends
// and reporting on standard output: "chat LINE" (CR and LF written as \r and \n),
// "popup TITLE TEXT", "refused", and "started MAC ADDRESS" once the socket is open.
#include "core/Clock.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/UdpDatagramSocket.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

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
                            Clock::system(), settings);
    QObject::connect(&engine, &TMessengerEngine::chatLine, &app,
                     [](const QString &line) { out(QStringLiteral("chat ") + line); });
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
        } else if (command == QLatin1String("quit")) {
            engine.Shutdown();
            QCoreApplication::quit();
        }
    });
    return QCoreApplication::exec();
}
