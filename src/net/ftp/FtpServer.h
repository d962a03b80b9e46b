#pragma once

#include "net/ftp/FtpServerOptions.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace notavo {

namespace ftp {
struct TServerCore;
class TListener;
class TSessionPool;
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
    std::unique_ptr<ftp::TSessionPool> m_sessions;
    QThread *m_thread = nullptr;
    QObject *m_context = nullptr;
    ftp::TListener *m_listener = nullptr;
    quint16 m_port = 0;
};

} // namespace notavo
