// Feeds arbitrary bytes as the control connection of the shared-folder FTP server: line
// splitting, command parsing, logins of both kinds and every command's dispatch. Whatever
// comes in, the server must answer with well-formed replies (RFC 959 reply lines, multi-line
// replies closed), must not crash or hang, and must change nothing outside its share folder.
//
// When it may (as root), the target runs in a network namespace of its own whose only
// interface is its loopback, so data connections asked for by PORT, EPRT and PASV reach no
// other program; the namespace goes with the process.

#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace notavo;

namespace {

const QByteArray kSentinel = "outside the share";

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void isolateNetwork()
{
    if (::unshare(CLONE_NEWNET) != 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (::ioctl(fd, SIOCGIFFLAGS, &request) == 0) {
        request.ifr_flags = short(request.ifr_flags | IFF_UP);
        ::ioctl(fd, SIOCSIFFLAGS, &request);
    }
    ::close(fd);
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    check(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

struct TWorld
{
    QTemporaryDir dir;
    std::unique_ptr<TFtpServer> server;
    int listener = -1;
    sockaddr_in address{};
    QByteArray offerHex;

    QString path(const char *rel) const
    {
        return dir.path() + QLatin1Char('/') + QString::fromUtf8(rel);
    }

    TWorld()
    {
        check(dir.isValid());
        writeFile(path("offer/a.txt"), "offered");
        writeFile(path("offer/夹/b.txt"), "in the offered folder");
        writeFile(path("offer/hidden.txt"), "not offered");
        writeFile(path("outside/keep.txt"), kSentinel);
        QFile::link(path("outside/keep.txt"), path("offer/夹/link-out"));

        TFtpServerOptions o;
        o.controlPort = 0;
        o.dataPort = 0;
        o.listenAddress = QHostAddress::LocalHost;
        o.idleTimeoutMs = 2000;
        o.transferTimeoutMs = 20;
        o.maxLineLength = 512;
        // Every input is one connection from 127.0.0.1: refused logins must not make later
        // inputs wait, and the log stays quiet.
        o.loginDelayMs = 0;
        o.loginTimeoutMs = 2000;
        o.log = [](const QString &) {};
        server = std::make_unique<TFtpServer>(o);
        server->SetSharePath(path("share"));
        server->SetSharePassword(QStringLiteral("pw"));
        server->AddOffered({path("offer/a.txt"), path("offer/夹")});
        server->AddOfferRecipient(QHostAddress::LocalHost);
        offerHex = ftp::encodeName(path("offer/")).toLatin1();

        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        check(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
              ::listen(listener, 4) == 0 &&
              ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) == 0);
    }

    void resetShare() const
    {
        QDir(path("share")).removeRecursively();
        writeFile(path("share/甲.txt"), "jia");
        writeFile(path("share/sub/乙.txt"), "yi");
        QFile::link(path("outside"), path("share/out"));
    }

    // The server and client ends of a fresh loopback connection.
    std::pair<int, int> connection() const
    {
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        check(::connect(client, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0);
        const int server = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        check(server >= 0);
        return {server, client};
    }
};

// Sends the input on the client end, then half-closes it, and collects the replies until
// the server closes.
QByteArray converse(int client, const char *data, size_t size)
{
    QByteArray replies;
    size_t sent = 0;
    bool writing = true;
    if (size == 0) {
        ::shutdown(client, SHUT_WR);
        writing = false;
    }
    for (;;) {
        pollfd p{client, short(POLLIN | (writing ? POLLOUT : 0)), 0};
        if (::poll(&p, 1, 10000) <= 0)
            return replies + "<hang>";
        if (writing && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(client, data + sent, size - sent, MSG_NOSIGNAL);
            if (n > 0)
                sent += size_t(n);
            if (n < 0 || sent == size) {
                ::shutdown(client, SHUT_WR);
                writing = false;
            }
        }
        if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                return replies;
            replies.append(buffer, n);
        }
    }
}

// Every line is a reply line ("ddd text" or the "ddd-" opening of a multi-line reply), or
// a line inside a multi-line reply; every multi-line reply is closed.
bool wellFormed(const QByteArray &replies)
{
    if (!replies.endsWith("\r\n"))
        return false;
    QByteArray open;
    const QList<QByteArray> lines = replies.left(replies.size() - 2).split('\n');
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        const bool numbered = line.size() >= 4 && std::isdigit(uchar(line.at(0))) &&
                              std::isdigit(uchar(line.at(1))) && std::isdigit(uchar(line.at(2)));
        if (!open.isEmpty()) {
            if (line.startsWith(open + ' '))
                open.clear();
            continue;
        }
        if (!numbered || (line.at(3) != ' ' && line.at(3) != '-'))
            return false;
        if (line.at(3) == '-')
            open = line.left(3);
    }
    return open.isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_ftp_commands";
    static char *argv[] = {name, nullptr};
    static const bool isolated = [] {
        std::signal(SIGPIPE, SIG_IGN);
        isolateNetwork();
        return true;
    }();
    static QCoreApplication app(argc, argv);
    static TWorld world;
    (void)isolated;

    world.resetShare();
    // "$O" stands for the coded folder of the offered items, the password of an attachment
    // login, which lies in a temporary folder the input cannot know.
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    input.replace("$O", world.offerHex);
    const auto [serverEnd, clientEnd] = world.connection();
    QByteArray replies;
    std::thread client([&, clientEnd = clientEnd] {
        replies = converse(clientEnd, input.constData(), size_t(input.size()));
    });
    world.server->serveConnection(serverEnd);
    client.join();
    ::close(clientEnd);

    check(!replies.endsWith("<hang>"));
    check(replies.startsWith("220 "));
    check(wellFormed(replies));
    QFile keep(world.path("outside/keep.txt"));
    check(keep.open(QIODevice::ReadOnly) && keep.readAll() == kSentinel);
    check(QDir(world.path("outside"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
          QStringList{QStringLiteral("keep.txt")});
    check(QDir(world.path("offer"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) ==
          (QStringList{QStringLiteral("a.txt"), QStringLiteral("hidden.txt"),
                       QStringLiteral("夹")}));
    return 0;
}
