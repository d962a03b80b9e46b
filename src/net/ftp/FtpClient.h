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

// The server would not start a retrieval in the middle of the file (REST).
class EFtpRestRefused : public EFtpError
{
public:
    using EFtpError::EFtpError;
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
    // Asks for the server's features (FEAT); afterwards canResume() says whether a
    // retrieval can start in the middle of a file (REST STREAM).
    void readFeatures();
    bool canResume() const { return m_canResume; }
    void cwd(const QByteArray &argument);
    QList<TListEntry> list();
    // Writes the file into fileFd from its current position; progress(bytes of this
    // transfer so far) while it comes. With offset > 0 the server is asked to start there
    // (REST); a server that will not throws EFtpRestRefused before anything is written.
    void retrieve(const QByteArray &argument, int fileFd,
                  const std::function<void(qint64)> &progress, qint64 offset = 0);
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
    void transfer(const QByteArray &line, const std::function<void(const char *, qint64)> &sink,
                  qint64 restartAt = 0);
    void checkCancel() const;

    const std::atomic_bool *m_cancel;
    int m_timeoutMs;
    sock::TFd m_ctrl;
    std::unique_ptr<sock::TLineReader> m_reader;
    sock::TEndpoint m_server;
    bool m_canResume = false;
};

} // namespace notavo::ftp
