#include "net/ftp/FtpClient.h"

#include "core/SystemErrors.h"

#include <sys/socket.h>

namespace notavo::ftp {

namespace {

constexpr int kMaxReplyLine = 8192;
constexpr int kMaxReplyLines = 1000;

} // namespace

TFtpClient::TFtpClient(const std::atomic_bool *cancel, int timeoutMs)
    : m_cancel(cancel)
    , m_timeoutMs(timeoutMs)
{}

void TFtpClient::checkCancel() const
{
    if (m_cancel && m_cancel->load())
        throw EFtpCancelled();
}

void TFtpClient::connectToHost(uint32_t address, quint16 port)
{
    disconnect();
    m_ctrl = sock::connectFrom(0, 0, {address, port}, m_timeoutMs, m_cancel);
    checkCancel();
    if (!m_ctrl.valid())
        throw EFtpError(QStringLiteral("无法连接到对方，对方可能已经离开或关闭了信使"));
    m_server = sock::peerEndpoint(m_ctrl.get());
    m_reader = std::make_unique<sock::TLineReader>(m_ctrl.get(), kMaxReplyLine);
    expect(readReply(), 2, "greeting");
}

TFtpClient::Reply TFtpClient::readReply()
{
    Reply r;
    QByteArray line;
    for (int n = 0; n < kMaxReplyLines; ++n) {
        const auto got = m_reader->readLine(&line, m_timeoutMs, m_cancel);
        checkCancel();
        if (got != sock::TLineReader::Result::Line) {
            m_ctrl.reset();
            throw EFtpError(got == sock::TLineReader::Result::TimedOut
                                    ? QStringLiteral("对方长时间没有应答（超时）")
                                    : QStringLiteral("与对方的连接已断开"));
        }
        const bool numbered = line.size() >= 3 && std::isdigit(uchar(line.at(0))) &&
                              std::isdigit(uchar(line.at(1))) && std::isdigit(uchar(line.at(2)));
        if (r.code == 0) {
            if (!numbered)
                continue;
            r.code = line.left(3).toInt();
            r.text = line;
            if (line.size() == 3 || line.at(3) != '-')
                return r;
            continue;
        }
        r.text += '\n' + line;
        // The last line of a multi-line reply repeats the code followed by a blank.
        if (numbered && line.left(3).toInt() == r.code && (line.size() == 3 || line.at(3) == ' '))
            return r;
    }
    m_ctrl.reset();
    throw EFtpError(QStringLiteral("对方的应答无法识别"));
}

TFtpClient::Reply TFtpClient::command(const QByteArray &line)
{
    checkCancel();
    if (!m_ctrl.valid() || !sock::writeAll(m_ctrl.get(), line + "\r\n", m_timeoutMs, m_cancel)) {
        checkCancel();
        m_ctrl.reset();
        throw EFtpError(QStringLiteral("与对方的连接已断开"));
    }
    return readReply();
}

void TFtpClient::expect(const Reply &reply, int firstDigit, const QByteArray &what)
{
    if (reply.code / 100 == firstDigit)
        return;
    // What the user reads first; the server's own words follow for a closer look.
    const QString refused = what == "login" ? QStringLiteral("对方拒绝了下载，附件可能已不再提供")
                                            : QStringLiteral("对方拒绝了请求");
    throw EFtpError(refused + QStringLiteral("（") + QString::fromLatin1(what) +
                    QStringLiteral(": ") + QString::fromUtf8(reply.text.left(200)).trimmed() +
                    QStringLiteral("）"));
}

void TFtpClient::login(const QString &user, const QString &password)
{
    Reply r = command("USER " + user.toUtf8());
    if (r.code == 331)
        r = command("PASS " + password.toUtf8());
    expect(r, 2, "login");
    expect(command("TYPE I"), 2, "TYPE I");
}

void TFtpClient::readFeatures()
{
    const Reply r = command("FEAT");
    m_canResume = false;
    if (r.code != 211)
        return;
    for (const QByteArray &line : r.text.split('\n')) {
        if (line.trimmed().toUpper() == "REST STREAM")
            m_canResume = true;
    }
}

void TFtpClient::cwd(const QByteArray &argument)
{
    expect(command("CWD " + argument), 2, "CWD");
}

void TFtpClient::transfer(const QByteArray &line,
                          const std::function<void(const char *, qint64)> &sink, qint64 restartAt)
{
    const sock::TEndpoint local = sock::localEndpoint(m_ctrl.get());
    sock::TFd listener = sock::listenOn(local.address, 0, 1);
    if (!listener.valid())
        throw EFtpError(QStringLiteral("无法建立数据连接"));
    const uint16_t port = sock::localEndpoint(listener.get()).port;
    const uint32_t a = local.address;
    const QByteArray portArg =
            QByteArray::number(a >> 24) + ',' + QByteArray::number((a >> 16) & 255) + ',' +
            QByteArray::number((a >> 8) & 255) + ',' + QByteArray::number(a & 255) + ',' +
            QByteArray::number(port >> 8) + ',' + QByteArray::number(port & 255);
    expect(command("PORT " + portArg), 2, "PORT");
    if (restartAt > 0) {
        const Reply r = command("REST " + QByteArray::number(restartAt));
        if (r.code / 100 != 3)
            throw EFtpRestRefused(QStringLiteral("REST: ") + QString::fromUtf8(r.text.left(200)));
    }
    const Reply started = command(line);
    if (started.code / 100 != 1)
        expect(started, 1, line.left(4));
    sock::TFd data;
    for (;;) {
        data = sock::acceptOne(listener.get(), m_timeoutMs, m_cancel);
        checkCancel();
        if (!data.valid())
            throw EFtpError(QStringLiteral("无法建立数据连接"));
        // Only the server may deliver the data.
        if (sock::peerEndpoint(data.get()).address == m_server.address)
            break;
    }
    listener.reset();
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        sock::Wait why = sock::Wait::Ready;
        const qint64 n = sock::readSome(data.get(), buffer.data(), buffer.size(), m_timeoutMs,
                                        m_cancel, &why);
        checkCancel();
        if (n == 0)
            break;
        if (n < 0)
            throw EFtpError(why == sock::Wait::TimedOut ? QStringLiteral("数据传输超时")
                                                        : QStringLiteral("数据连接中断"));
        sink(buffer.constData(), n);
    }
    data.reset();
    expect(readReply(), 2, line.left(4));
}

QList<TListEntry> TFtpClient::list()
{
    QByteArray text;
    constexpr qint64 kMaxListing = qint64(64) * 1024 * 1024;
    transfer("LIST", [&](const char *p, qint64 n) {
        if (text.size() + n > kMaxListing)
            throw EFtpError(QStringLiteral("目录列表过长"));
        text.append(p, n);
    });
    return parseListing(text);
}

void TFtpClient::retrieve(const QByteArray &argument, int fileFd,
                          const std::function<void(qint64)> &progress, qint64 offset)
{
    qint64 total = 0;
    transfer(
            "RETR " + argument,
            [&](const char *p, qint64 n) {
                while (n > 0) {
                    const ssize_t w = ::write(fileFd, p, size_t(n));
                    if (w < 0 && errno == EINTR)
                        continue;
                    if (w <= 0)
                        throw EFtpError(QStringLiteral("无法写入本地文件：") +
                                        reasonOfErrno(errno));
                    p += w;
                    n -= w;
                    total += w;
                }
                if (progress)
                    progress(total);
            },
            offset);
}

void TFtpClient::disconnect()
{
    if (m_ctrl.valid()) {
        sock::writeAll(m_ctrl.get(), QByteArray("QUIT\r\n"), 1000, nullptr);
        ::shutdown(m_ctrl.get(), SHUT_RDWR);
    }
    m_ctrl.reset();
    m_reader.reset();
}

} // namespace notavo::ftp
