#include "net/ftp/FtpSocket.h"

#include <QElapsedTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace notavo::ftp::sock {

namespace {

// How often a wait looks at its stop flag.
constexpr int kSliceMs = 200;

sockaddr_in toSockaddr(uint32_t address, uint16_t port)
{
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}

} // namespace

TFd &TFd::operator=(TFd &&other) noexcept
{
    if (this != &other)
        reset(other.release());
    return *this;
}

int TFd::release()
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void TFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

Wait waitFor(int fd, bool forWrite, int timeoutMs, const std::atomic_bool *stop)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (stop && stop->load())
            return Wait::Stopped;
        int slice = kSliceMs;
        if (timeoutMs >= 0) {
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0)
                return Wait::TimedOut;
            slice = int(std::min<qint64>(left, kSliceMs));
        }
        pollfd p{fd, short(forWrite ? POLLOUT : POLLIN), 0};
        const int n = ::poll(&p, 1, slice);
        if (n > 0)
            return Wait::Ready; // errors and hang-ups show in the following read or write
        if (n < 0 && errno != EINTR)
            return Wait::Failed;
    }
}

TEndpoint localEndpoint(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0 || sa.sin_family != AF_INET)
        return {};
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

TEndpoint peerEndpoint(int fd)
{
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&sa), &len) != 0 || sa.sin_family != AF_INET)
        return {};
    return {ntohl(sa.sin_addr.s_addr), ntohs(sa.sin_port)};
}

void setNonBlocking(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
}

bool writeAll(int fd, const char *data, qint64 size, int timeoutMs, const std::atomic_bool *stop)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            size -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (waitFor(fd, true, timeoutMs, stop) != Wait::Ready)
                return false;
            continue;
        }
        return false;
    }
    return true;
}

qint64 readSome(int fd, char *data, qint64 size, int timeoutMs, const std::atomic_bool *stop,
                Wait *why)
{
    for (;;) {
        const Wait w = waitFor(fd, false, timeoutMs, stop);
        if (why)
            *why = w;
        if (w != Wait::Ready)
            return -1;
        const ssize_t n = ::recv(fd, data, size_t(size), MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            continue;
        if (why)
            *why = Wait::Failed;
        return -1;
    }
}

TFd listenOn(uint32_t address, uint16_t port, int backlog)
{
    TFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid())
        return {};
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    const sockaddr_in sa = toSockaddr(address, port);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa) != 0 ||
        ::listen(fd.get(), backlog) != 0)
        return {};
    setNonBlocking(fd.get());
    return fd;
}

TFd acceptOne(int listenFd, int timeoutMs, const std::atomic_bool *stop)
{
    for (;;) {
        if (waitFor(listenFd, false, timeoutMs, stop) != Wait::Ready)
            return {};
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            return TFd(fd);
        if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK && errno != ECONNABORTED)
            return {};
    }
}

TFd connectFrom(uint32_t localAddress, uint16_t localPort, TEndpoint remote, int timeoutMs,
                const std::atomic_bool *stop, bool *fellBack)
{
    if (fellBack)
        *fellBack = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const uint16_t port = attempt == 0 ? localPort : 0;
        if (attempt == 1) {
            if (localPort == 0)
                break;
            if (fellBack)
                *fellBack = true;
        }
        TFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.valid())
            return {};
        const int one = 1;
        ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        const sockaddr_in local = toSockaddr(localAddress, port);
        if (::bind(fd.get(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
            if (errno == EADDRINUSE || errno == EADDRNOTAVAIL || errno == EACCES)
                continue;
            return {};
        }
        setNonBlocking(fd.get());
        const sockaddr_in sa = toSockaddr(remote.address, remote.port);
        int rc = ::connect(fd.get(), reinterpret_cast<const sockaddr *>(&sa), sizeof sa);
        if (rc != 0 && errno == EINPROGRESS) {
            if (waitFor(fd.get(), true, timeoutMs, stop) != Wait::Ready)
                return {};
            int error = 0;
            socklen_t len = sizeof error;
            ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &len);
            rc = error == 0 ? 0 : -1;
            errno = error;
        }
        if (rc == 0) {
            ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            return fd;
        }
        // The same four-tuple may still linger from the previous transfer to this peer.
        if (errno != EADDRINUSE && errno != EADDRNOTAVAIL)
            return {};
    }
    return {};
}

namespace {

// sendfile(2) has no MSG_NOSIGNAL: to a receiver that has gone away it raises SIGPIPE, which
// would end the whole program (a cancelled download must only fail the transfer). While one
// lives, SIGPIPE is held back in this thread, and one raised meanwhile is taken off again.
class TSigPipeHeld
{
public:
    TSigPipeHeld()
    {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~TSigPipeHeld()
    {
        if (!m_wasPending) {
            const timespec none{};
            while (sigtimedwait(&m_pipe, nullptr, &none) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }
    TSigPipeHeld(const TSigPipeHeld &) = delete;
    TSigPipeHeld &operator=(const TSigPipeHeld &) = delete;

private:
    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
};

} // namespace

bool readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

namespace {

// For the length of a transfer the socket blocks, with a send time-out of one slice: the
// kernel then moves the file in a few large calls with its own waits, as fast as the receiver
// takes it, and every slice still comes back to look at the stop flag, the control
// connection and the stall time.
class TBlockingSlices
{
public:
    explicit TBlockingSlices(int fd)
        : m_fd(fd)
        , m_flags(::fcntl(fd, F_GETFL, 0))
    {
        socklen_t length = sizeof m_timeout;
        ::getsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &m_timeout, &length);
        const timeval slice{0, kSliceMs * 1000};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
        if (m_flags >= 0)
            ::fcntl(fd, F_SETFL, m_flags & ~O_NONBLOCK);
    }
    ~TBlockingSlices()
    {
        if (m_flags >= 0)
            ::fcntl(m_fd, F_SETFL, m_flags);
        ::setsockopt(m_fd, SOL_SOCKET, SO_SNDTIMEO, &m_timeout, sizeof m_timeout);
    }
    TBlockingSlices(const TBlockingSlices &) = delete;
    TBlockingSlices &operator=(const TBlockingSlices &) = delete;

private:
    int m_fd;
    int m_flags;
    timeval m_timeout{};
};

} // namespace

bool sendFile(int socketFd, int fileFd, qint64 count, int timeoutMs, const std::atomic_bool *stop,
              qint64 *sent, int watchFd, const std::function<bool()> &interrupted)
{
    // Large enough that the calls cost nothing, small enough that an ABOR is seen at once.
    constexpr qint64 kChunk = qint64(16) * 1024 * 1024;
    const TSigPipeHeld held;
    const TBlockingSlices blocking(socketFd);
    bool watching = watchFd >= 0 && interrupted;
    *sent = 0;
    QElapsedTimer stalled;
    stalled.start();
    while (*sent < count) {
        if (stop && stop->load())
            return false;
        if (watching && readable(watchFd)) {
            if (interrupted())
                return false;
            // More waits there than one command: it is read after the transfer.
            if (readable(watchFd))
                watching = false;
        }
        const ssize_t n =
                ::sendfile(socketFd, fileFd, nullptr, size_t(std::min(kChunk, count - *sent)));
        if (n > 0) {
            *sent += n;
            stalled.restart();
            continue;
        }
        if (n == 0)
            return true; // the file got shorter while it was sent: what there was went out
        if (errno == EINTR)
            continue;
        // A slice went by and the receiver took nothing.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;
        if (timeoutMs >= 0 && stalled.elapsed() >= timeoutMs)
            return false;
    }
    return true;
}

TLineReader::Result TLineReader::readLine(QByteArray *line, int timeoutMs,
                                          const std::atomic_bool *stop)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n');
        if (end >= 0) {
            QByteArray got = m_buffer.left(end);
            m_buffer.remove(0, end + 1);
            if (m_skipping) {
                m_skipping = false;
                continue;
            }
            if (got.endsWith('\r'))
                got.chop(1);
            if (got.size() > m_maxLength)
                return Result::TooLong;
            *line = got;
            return Result::Line;
        }
        if (m_buffer.size() > m_maxLength) {
            m_buffer.clear();
            if (!m_skipping) {
                m_skipping = true;
                return Result::TooLong;
            }
        }
        int left = timeoutMs;
        if (timeoutMs >= 0) {
            left = int(std::max<qint64>(0, timeoutMs - clock.elapsed()));
            if (left == 0)
                return Result::TimedOut;
        }
        char chunk[4096];
        Wait why = Wait::Ready;
        const qint64 n = readSome(m_fd, chunk, sizeof chunk, left, stop, &why);
        if (n == 0)
            return Result::Closed;
        if (n < 0) {
            if (why == Wait::TimedOut)
                return Result::TimedOut;
            return why == Wait::Stopped ? Result::Stopped : Result::Closed;
        }
        m_buffer.append(chunk, n);
    }
}

bool TLineReader::pump()
{
    // Enough for a command behind a long line; the rest waits in the socket.
    while (m_buffer.size() <= m_maxLength + 4096) {
        char chunk[4096];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            m_buffer.append(chunk, n);
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool TLineReader::takeLine(const std::function<bool(const QByteArray &)> &match)
{
    qsizetype start = 0;
    bool first = true;
    for (;;) {
        const qsizetype end = m_buffer.indexOf('\n', start);
        if (end < 0)
            return false;
        QByteArray line = m_buffer.mid(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // The rest of a line that was too long is no command.
        if (!(first && m_skipping) && line.size() <= m_maxLength && match(line)) {
            m_buffer.remove(start, end + 1 - start);
            return true;
        }
        first = false;
        start = end + 1;
    }
}

} // namespace notavo::ftp::sock
