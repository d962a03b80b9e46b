// Serves files with the messenger's FTP server on 127.0.0.1 for the comparison scripts: the
// given files are offered to attachment logins from 127.0.0.1 ("ParentDir", the hex-coded
// folder as password). Prints "ready <port>" and serves until standard input closes.
//   notavo-ftp-serve PORT DATA_PORT MAX_CONNECTIONS FILE...
// MAX_CONNECTIONS is the cap over all connections and per client address; 0 keeps the
// server's own limits (32 in all, 8 per address, and its login time and login delays).

#include "net/ftp/FtpServer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace notavo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: %s PORT DATA_PORT MAX_CONNECTIONS FILE...\n", argv[0]);
        return 2;
    }
    TFtpServerOptions o;
    o.listenAddress = QHostAddress::LocalHost;
    o.controlPort = quint16(args.at(1).toUInt());
    o.dataPort = quint16(args.at(2).toUInt());
    // Every connection of the comparison script comes from 127.0.0.1; 0 keeps the server's
    // own limits (for trying them by hand).
    if (const int cap = args.at(3).toInt(); cap > 0) {
        o.maxConnections = cap;
        o.maxConnectionsPerAddress = cap;
    }
    TFtpServer server(o);
    QStringList offered;
    for (qsizetype i = 4; i < args.size(); ++i)
        offered.append(QFileInfo(args.at(i)).absoluteFilePath());
    server.AddOffered(offered);
    server.AddOfferRecipient(QHostAddress::LocalHost);
    std::printf("ready %u\n", unsigned(server.controlPort()));
    std::fflush(stdout);
    std::thread watch([&app] {
        char c;
        while (::read(STDIN_FILENO, &c, 1) > 0) {
        }
        QMetaObject::invokeMethod(&app, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    const int rc = app.exec();
    watch.join();
    return rc;
}
