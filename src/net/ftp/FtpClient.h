#pragma once

#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpSocket.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>

namespace notavo::ftp {

// The user stopped the transfer.
class EFtpCancelled : public EFtpError
{
public:
    EFtpCancelled()
        : EFtpError(QStringLiteral("已取消"))
    {}
};

// A blocking FTP client (RFC 959) with active-mode data connections: for each transfer it
// listens on its own address, tells the server with PORT and accepts the connection, but
// only from the server's address. Every wait is bounded by the time-out and ends early when
// the cancel flag is set; failures throw EFtpError, cancelling EFtpCancelled.
class TFtpClient
{
public:
    TFtpClient(const std::atomic_bool *cancel, int timeoutMs);

    // IPv4 address in host byte order.
    void connectToHost(uint32_t address, quint16 port);
    void login(const QString &user, const QString &password);
    void cwd(const QByteArray &argument);
    QList<TListEntry> list();
    // Writes the file into fileFd; progress(bytes of this file so far) while it comes.
    void retrieve(const QByteArray &argument, int fileFd,
                  const std::function<void(qint64)> &progress);
    // Says QUIT when still connected (errors ignored) and closes.
    void disconnect();
    bool connected() const { return m_ctrl.valid(); }

private:
    struct Reply
    {
        int code = 0;
        QByteArray text;
    };
    Reply readReply();
    Reply command(const QByteArray &line);
    void expect(const Reply &reply, int firstDigit, const QByteArray &what);
    // PORT, the command, then the data connection; sink gets every chunk.
    void transfer(const QByteArray &line, const std::function<void(const char *, qint64)> &sink);
    void checkCancel() const;

    const std::atomic_bool *m_cancel;
    int m_timeoutMs;
    sock::Fd m_ctrl;
    std::unique_ptr<sock::LineReader> m_reader;
    sock::Endpoint m_server;
};

} // namespace notavo::ftp
