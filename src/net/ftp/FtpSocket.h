#pragma once

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <functional>

// Small blocking helpers over IPv4 POSIX sockets for the FTP server sessions and the download
// client. Every wait is bounded: it gives up after its time-out, and it looks at a stop flag
// every few hundred milliseconds so that another thread can end it.
namespace notavo::ftp::sock {

// An owned file descriptor, closed on destruction.
class TFd
{
public:
    TFd() = default;
    explicit TFd(int fd)
        : m_fd(fd)
    {}
    ~TFd() { reset(); }
    TFd(TFd &&other) noexcept
        : m_fd(other.release())
    {}
    TFd &operator=(TFd &&other) noexcept;
    TFd(const TFd &) = delete;
    TFd &operator=(const TFd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

enum class Wait { Ready, TimedOut, Stopped, Failed };

// Waits until fd can be read (or written). timeoutMs < 0 waits without limit.
Wait waitFor(int fd, bool forWrite, int timeoutMs, const std::atomic_bool *stop);

// IPv4 address in host byte order and port of the two ends of a socket.
struct TEndpoint
{
    uint32_t address = 0;
    uint16_t port = 0;
};
TEndpoint localEndpoint(int fd);
TEndpoint peerEndpoint(int fd);

// Writes everything or fails (false); a peer that takes nothing for timeoutMs fails too.
bool writeAll(int fd, const char *data, qint64 size, int timeoutMs, const std::atomic_bool *stop);
inline bool writeAll(int fd, const QByteArray &bytes, int timeoutMs, const std::atomic_bool *stop)
{
    return writeAll(fd, bytes.constData(), bytes.size(), timeoutMs, stop);
}

// Reads what is there (at most size bytes) after waiting for it: > 0 bytes read, 0 end of
// stream, -1 error, time-out or stop (see *why when given).
qint64 readSome(int fd, char *data, qint64 size, int timeoutMs, const std::atomic_bool *stop,
                Wait *why = nullptr);

// A listening TCP socket on address:port (port 0: the system picks one). Invalid on failure.
TFd listenOn(uint32_t address, uint16_t port, int backlog);
// Accepts one connection, waiting at most timeoutMs. Invalid on time-out, stop or error.
TFd acceptOne(int listenFd, int timeoutMs, const std::atomic_bool *stop);

// Connects to remote from the local address and port (SO_REUSEADDR). When that local port
// cannot be used (taken by a listener, or the same connection still lingering), connects from
// a port the system picks and sets *fellBack. localPort 0 always lets the system pick.
TFd connectFrom(uint32_t localAddress, uint16_t localPort, TEndpoint remote, int timeoutMs,
                const std::atomic_bool *stop, bool *fellBack = nullptr);

// Sends count bytes of a file from its current offset over a socket with sendfile(2); *sent
// counts what went out. False when the socket or the file fails, the receiver takes nothing
// for timeoutMs, or interrupted() says so: it is asked whenever watchFd (the control
// connection) has something to read, so that a command can end the transfer.
bool sendFile(int socketFd, int fileFd, qint64 count, int timeoutMs, const std::atomic_bool *stop,
              qint64 *sent, int watchFd = -1, const std::function<bool()> &interrupted = {});

// True when fd has something to read (or has been closed) right now.
bool readable(int fd);

void setNonBlocking(int fd);

// Reads CR LF (or LF) terminated lines with a bounded length.
class TLineReader
{
public:
    enum class Result { Line, TimedOut, Closed, TooLong, Stopped };
    explicit TLineReader(int fd, int maxLength)
        : m_fd(fd)
        , m_maxLength(maxLength)
    {}
    // The line without its end. timeoutMs bounds the whole line, not each piece of it: a
    // peer that sends a byte now and then does not keep the wait going. After TooLong the
    // rest of that line is passed over.
    Result readLine(QByteArray *line, int timeoutMs, const std::atomic_bool *stop);
    // Reads what has arrived without waiting (at most a little more than one line's worth is
    // held). False when the peer has closed or failed.
    bool pump();
    // Takes the first complete line that match accepts out of what has arrived; the lines
    // before and after it stay for readLine.
    bool takeLine(const std::function<bool(const QByteArray &)> &match);

private:
    int m_fd;
    int m_maxLength;
    QByteArray m_buffer;
    bool m_skipping = false;
};

} // namespace notavo::ftp::sock
