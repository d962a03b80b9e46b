#pragma once

#include "net/ftp/FtpServerCore.h"
#include "net/ftp/FtpSocket.h"

#include <QList>

#include <atomic>
#include <optional>
#include <thread>

namespace notavo::ftp {

// One control connection of the share server, served on a thread of its own: the commands
// of one client, in order, with blocking reads and writes bounded by time-outs.
class TSession
{
public:
    TSession(TServerCore &core, int fd)
        : m_core(core)
        , m_opt(core.options)
        , m_ctrl(fd)
        , m_reader(fd, core.options.maxLineLength)
    {}

    void run();

    std::thread thread;
    std::atomic_bool stop{false};
    std::atomic_bool done{false};

private:
    enum class Kind { None, Attachment, Share };
    enum class DataMode { None, Active, Passive };
    // How a name argument is read until OPTS UTF8 ON: hex-coded (plain bytes that are no
    // hex text are taken as they are), or plain (UTF-8 or GB18030). After it every name is
    // UTF-8.
    enum class Names { Hex, Plain };
    enum class Listing { Long, Names, Facts };
    struct TEntry
    {
        QFileInfo info;
        QString name;
    };

    bool reply(const QByteArray &line)
    {
        return sock::writeAll(m_ctrl.get(), line + "\r\n", m_opt.transferTimeoutMs, &stop);
    }
    bool serve();
    bool handle(const QByteArray &verb, const QByteArray &arg);
    bool pass(const QByteArray &password);
    void login(const QByteArray &password);
    bool waitUntil(qint64 moment);
    std::optional<QString> nameOf(const QByteArray &part, Names names) const;
    std::optional<QStringList> walk(const QByteArray &arg, Names names, bool clampAtRoot) const;
    QString realOf(const QStringList &components) const
    {
        return m_root + components.join(QLatin1Char('/'));
    }
    bool confined(const QString &real) const { return isBelowOrAt(canonical(real), m_rootCanon); }
    // A place for a new entry: its folder is inside the root and it is no symbolic link.
    bool confinedNew(const QString &real) const
    {
        const QFileInfo fi(real);
        return !fi.isSymLink() && isBelowOrAt(canonical(fi.absolutePath()), m_rootCanon);
    }
    bool attachmentDirAllowed(const QString &canon) const;
    bool attachmentFileAllowed(const QString &canon) const;
    bool visible(const QString &canon, bool isDir) const;
    std::optional<QString> fileToSend(const QByteArray &arg) const;
    QByteArray listedName(const QString &name) const;
    QByteArray pathText(const QStringList &components) const;
    QByteArray shownPath(const QStringList &components) const;
    QList<TEntry> entriesOf(const QString &dir, bool withDots) const;

    void setPort(const QByteArray &arg, bool extended);
    void setPassive(bool extended);
    void options(const QByteArray &arg);
    void restart(const QByteArray &arg);
    sock::TFd openData();
    void list(const QByteArray &arg, Listing kind);
    void listOne(const QByteArray &arg);
    void retrieve(const QByteArray &arg);
    void store(const QByteArray &arg, bool append);
    bool receiveInto(int fileFd, sock::TFd &data);
    bool abortRequested();
    bool endAborted();
    void shareCommand(const QByteArray &verb, const QByteArray &arg);

    TServerCore &m_core;
    const TFtpServerOptions m_opt;
    sock::TFd m_ctrl;
    sock::TLineReader m_reader;
    sock::TEndpoint m_peer;
    sock::TEndpoint m_local;

    QString m_user;
    Kind m_kind = Kind::None;
    bool m_loggedInOnce = false;
    bool m_utf8 = false;
    int m_failures = 0;
    QString m_root;      // with a trailing "/"
    QString m_rootCanon; // without
    QStringList m_cwd;   // decoded names below the root
    std::optional<QString> m_renameFrom;
    qint64 m_restart = 0; // REST: where the next RETR starts
    bool m_aborted = false;

    DataMode m_dataMode = DataMode::None;
    sock::TEndpoint m_activeTarget;
    sock::TFd m_passive;
};

} // namespace notavo::ftp
