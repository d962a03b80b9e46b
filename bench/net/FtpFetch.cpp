// Downloads one file with the messenger's FTP client (active mode) and prints the bytes, the
// seconds and MB/s, for comparison with curl on the same server.
//   notavo-ftp-fetch PORT USER PASSWORD NAME OUTPUT
// NAME is sent as it is (RETR NAME) after the login; OUTPUT may be /dev/null.

#include "net/ftp/FtpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

using namespace notavo;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s PORT USER PASSWORD NAME OUTPUT\n", argv[0]);
        return 2;
    }
    const int out = ::open(argv[5], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        std::perror(argv[5]);
        return 1;
    }
    std::atomic_bool cancel{false};
    ftp::TFtpClient client(&cancel, 60000);
    qint64 bytes = 0;
    QElapsedTimer clock;
    try {
        clock.start();
        client.connectToHost(0x7f000001, quint16(QByteArray(argv[1]).toUInt()));
        client.login(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
        client.retrieve(argv[4], out, [&](qint64 got) { bytes = got; });
        client.disconnect();
    } catch (const ftp::EFtpError &e) {
        std::fprintf(stderr, "failed: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    ::close(out);
    std::printf("%lld bytes in %.3f s: %.0f MB/s\n", static_cast<long long>(bytes), seconds,
                double(bytes) / seconds / 1e6);
    return 0;
}
