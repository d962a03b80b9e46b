#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace notavo {

// The settings of the shared-folder server. The defaults are the ones the messenger uses;
// tests choose free ports and short time-outs.
struct TFtpServerOptions
{
    quint16 controlPort = 5588;
    // The local port active-mode data connections come from (0: any).
    quint16 dataPort = 5599;
    QHostAddress listenAddress = QHostAddress(QHostAddress::AnyIPv4);
    // A connection that sends no whole command line for this long is closed with 421.
    int idleTimeoutMs = 5 * 60 * 1000;
    // A connection that has not logged in this long after it opened is closed with 421
    // (0: no limit).
    int loginTimeoutMs = 30 * 1000;
    // A data connection that cannot be opened, or moves no byte, for this long is given up.
    int transferTimeoutMs = 60 * 1000;
    // More connections at once, in all or from one client address, are greeted with 421 and
    // closed: one machine cannot take every place.
    int maxConnections = 32;
    int maxConnectionsPerAddress = 8;
    // Failed logins from one client address: after this many, every further login from that
    // address waits loginDelayMs, doubling with each failure up to maxLoginDelayMs (0: no
    // waits). Failures are forgotten after loginFailureMemoryMs without a new one. Other
    // addresses are not affected.
    int freeLoginFailures = 3;
    int loginDelayMs = 1000;
    int maxLoginDelayMs = 8000;
    int loginFailureMemoryMs = 15 * 60 * 1000;
    // Longer command lines are answered with 500 and passed over.
    int maxLineLength = 4096;
    // Receives one line per refused login (from the connections' threads, one at a time).
    // Empty: standard error with a time stamp.
    std::function<void(const QString &)> log;
};

namespace ftp {
struct TServerCore;
class TListener;
} // namespace ftp

// The messenger's FTP server (RFC 959). Two kinds of connections log in:
// - "ParentDir" with the hex-coded path of a folder as password: an attachment connection
//   that sees only the items this copy offered, and only from an address it sent an offer
//   to;
// - "SharePath" with the share password: a share connection to the shared folder, which may
//   also store, rename and delete. Without a share password nobody logs in this way.
// Names on these connections are the hex digits of the GB18030 bytes (ftp::encodeName), as
// the messenger's own client and its peers expect. A client that says OPTS UTF8 ON (FEAT
// offers it) gets plain UTF-8 names instead, in listings and in every command, so that
// ordinary FTP clients can copy a share; REST (for RETR), MDTM, MLSD and MLST serve them too.
//
// The listener runs on a thread of its own and each connection on one more, with blocking
// reads and writes bounded by time-outs: a connection's commands are a plain sequence, a
// slow disk or a long transfer holds up nobody else, and the user interface never waits for
// the network. The share root, the share password, the offered items and the offer
// recipients are read by the connections and changed by the caller under one lock.
class TFtpServer : public QObject
{
    Q_OBJECT

public:
    // Starts listening; throws ftp::EFtpError when the control port cannot be bound.
    explicit TFtpServer(const TFtpServerOptions &options = {}, QObject *parent = nullptr);
    // Stops listening and closes every connection (transfers under way are cut off).
    ~TFtpServer() override;

    // Creates the folder with its parents and serves it to share connections; throws
    // EFileError "文件共享路径：%s 不存在，创建共享服务失败！" when that fails, and the old
    // root stays.
    void SetSharePath(const QString &folder);
    QString SharePath() const;
    // The password a share login must give. Empty refuses every share login.
    void SetSharePassword(const QString &password);
    // Full paths of files and folders offered in an attachment offer.
    void AddOffered(const QStringList &paths);
    // An address this copy sent an offer to; attachment logins come only from these.
    void AddOfferRecipient(const QHostAddress &address);

    // The bound control port (the chosen one when the options asked for 0).
    quint16 controlPort() const;
    int connectionCount() const;

    // Serves one accepted control connection (fd, taken over) on the calling thread until it
    // ends, exactly as a connection of the listener is served; the command fuzz target
    // drives the parser and the dispatch through it without threads.
    void serveConnection(int fd);

private:
    std::shared_ptr<ftp::TServerCore> m_core;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    ftp::TListener *m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace notavo
