#include "net/ftp/FtpServer.h"

#include "core/Errors.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpSocket.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTcpServer>
#include <QThread>

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <list>
#include <mutex>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace notavo {
namespace ftp {

namespace {

const QString kAttachmentUser = QStringLiteral("ParentDir");
const QString kShareUser = QStringLiteral("SharePath");
// After this many refused logins a connection is closed.
constexpr int kMaxLoginFailures = 3;

// What the connections read of the server's settings, copied under the lock.
struct TSettings
{
    QString shareRoot;
    QString sharePassword;
    QStringList offered;
    QSet<quint32> recipients;
};

bool sameSecret(const QString &a, const QString &b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    if (x.size() != y.size())
        return false;
    unsigned diff = 0;
    for (qsizetype i = 0; i < x.size(); ++i)
        diff |= unsigned(static_cast<unsigned char>(x.at(i)) ^ static_cast<unsigned char>(y.at(i)));
    return diff == 0;
}

// Canonical path (symbolic links resolved) of an existing entry, empty otherwise.
QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

bool isBelowOrAt(const QString &path, const QString &folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    if (folder == QLatin1String("/"))
        return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// Plain names of a share connection: UTF-8 when the bytes are UTF-8, else GB18030.
QString decodePlain(const QByteArray &bytes)
{
    return textcodec::isValidUtf8(bytes) ? QString::fromUtf8(bytes) : textcodec::fromAnsi(bytes);
}

QByteArray encodePath(const QStringList &components)
{
    QByteArray out = "/";
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (i > 0)
            out += '/';
        out += encodeName(components.at(i)).toLatin1();
    }
    return out;
}

} // namespace

class TSession;

struct TServerCore
{
    TFtpServerOptions options;
    mutable std::mutex lock;
    TSettings settings;

    std::mutex sessionsLock;
    std::list<std::unique_ptr<TSession>> sessions;
    std::atomic_int active{0};

    TSettings snapshot() const
    {
        std::lock_guard guard(lock);
        return settings;
    }
    void accept(int fd);
    void stopAll();
};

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

    bool reply(const QByteArray &line)
    {
        return sock::writeAll(m_ctrl.get(), line + "\r\n", m_opt.transferTimeoutMs, &stop);
    }
    bool handle(const QByteArray &verb, const QByteArray &arg);
    void login(const QByteArray &password);
    std::optional<QStringList> walk(const QByteArray &arg, bool hexNames, bool clampAtRoot) const;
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
    std::optional<QString> fileToSend(const QByteArray &arg) const;

    void setPort(const QByteArray &arg, bool extended);
    void setPassive(bool extended);
    sock::Fd openData();
    void list(const QByteArray &arg, bool namesOnly);
    void retrieve(const QByteArray &arg);
    void store(const QByteArray &arg, bool append);
    bool receiveInto(int fileFd, sock::Fd &data);
    void shareCommand(const QByteArray &verb, const QByteArray &arg);

    TServerCore &m_core;
    const TFtpServerOptions m_opt;
    sock::Fd m_ctrl;
    sock::LineReader m_reader;
    sock::Endpoint m_peer;
    sock::Endpoint m_local;

    QString m_user;
    Kind m_kind = Kind::None;
    int m_failures = 0;
    QString m_root;      // with a trailing "/"
    QString m_rootCanon; // without
    QStringList m_cwd;   // decoded names below the root
    std::optional<QString> m_renameFrom;

    DataMode m_dataMode = DataMode::None;
    sock::Endpoint m_activeTarget;
    sock::Fd m_passive;
};

void TSession::run()
{
    m_peer = sock::peerEndpoint(m_ctrl.get());
    m_local = sock::localEndpoint(m_ctrl.get());
    sock::setNonBlocking(m_ctrl.get());
    if (reply("220 Notavo FTP server ready.")) {
        for (;;) {
            QByteArray line;
            const auto got = m_reader.readLine(&line, m_opt.idleTimeoutMs, &stop);
            if (got == sock::LineReader::Result::TimedOut) {
                reply("421 Timeout: no command for " +
                      QByteArray::number(m_opt.idleTimeoutMs / 1000) +
                      " seconds, closing the connection.");
                break;
            }
            if (got == sock::LineReader::Result::TooLong) {
                if (!reply("500 Command line too long."))
                    break;
                continue;
            }
            if (got != sock::LineReader::Result::Line)
                break;
            const qsizetype space = line.indexOf(' ');
            const QByteArray verb = (space < 0 ? line : line.left(space)).trimmed().toUpper();
            const QByteArray arg = space < 0 ? QByteArray() : line.mid(space + 1);
            if (!handle(verb, arg))
                break;
        }
    }
    ::shutdown(m_ctrl.get(), SHUT_RDWR);
    m_ctrl.reset();
    m_passive.reset();
    --m_core.active;
    done = true;
}

bool TSession::handle(const QByteArray &verb, const QByteArray &arg)
{
    static const QSet<QByteArray> known = {
            "USER", "PASS", "QUIT", "NOOP", "SYST", "FEAT", "PWD",  "XPWD", "CWD",  "XCWD", "CDUP",
            "TYPE", "MODE", "STRU", "PORT", "EPRT", "PASV", "EPSV", "LIST", "NLST", "RETR", "SIZE",
            "STOR", "APPE", "DELE", "MKD",  "XMKD", "RMD",  "XRMD", "RNFR", "RNTO", "ABOR"};
    if (!known.contains(verb))
        return reply("500 Syntax error, command unrecognized.");
    if (verb == "QUIT") {
        reply("221 Goodbye.");
        return false;
    }
    if (verb == "NOOP")
        return reply("200 NOOP ok.");
    if (verb == "SYST")
        return reply("215 UNIX Type: L8");
    if (verb == "FEAT")
        return reply("211-Features:\r\n EPRT\r\n EPSV\r\n PASV\r\n SIZE\r\n211 End");
    if (verb == "USER") {
        m_kind = Kind::None;
        m_user = decodePlain(arg);
        return reply("331 Password required.");
    }
    if (verb == "PASS") {
        if (m_user.isEmpty())
            return reply("503 Login with USER first.");
        login(arg);
        if (m_kind == Kind::None) {
            reply("530 Login incorrect.");
            return ++m_failures < kMaxLoginFailures;
        }
        return reply("230 User logged in, proceed.");
    }
    if (m_kind == Kind::None)
        return reply("530 Please login with USER and PASS.");

    if (verb == "PWD" || verb == "XPWD")
        return reply("257 \"" + encodePath(m_cwd) + "\" is the current directory.");
    if (verb == "TYPE") {
        const QByteArray t = arg.trimmed().toUpper();
        if (t == "I" || t == "A" || t == "L 8" || t == "A N")
            return reply("200 Type set to " + t.left(1) + '.');
        return reply("504 Command not implemented for that parameter.");
    }
    if (verb == "MODE" || verb == "STRU") {
        const QByteArray t = arg.trimmed().toUpper();
        if ((verb == "MODE" && t == "S") || (verb == "STRU" && t == "F"))
            return reply("200 Command okay.");
        return reply("504 Command not implemented for that parameter.");
    }
    if (verb == "ABOR")
        return reply("226 No transfer to abort.");
    if (verb == "PORT" || verb == "EPRT") {
        setPort(arg, verb == "EPRT");
        return true;
    }
    if (verb == "PASV" || verb == "EPSV") {
        setPassive(verb == "EPSV");
        return true;
    }
    if (verb == "CWD" || verb == "XCWD" || verb == "CDUP") {
        const auto path = walk(verb == "CDUP" ? QByteArray("..") : arg, true, true);
        if (path) {
            const QString canon = canonical(realOf(*path));
            if (QFileInfo(canon).isDir() && isBelowOrAt(canon, m_rootCanon) &&
                (m_kind == Kind::Share || attachmentDirAllowed(canon))) {
                m_cwd = *path;
                return reply("250 Directory successfully changed.");
            }
        }
        return reply("550 Failed to change directory.");
    }
    if (verb == "LIST" || verb == "NLST") {
        list(arg, verb == "NLST");
        return true;
    }
    if (verb == "RETR") {
        retrieve(arg);
        return true;
    }
    if (m_kind == Kind::Attachment)
        return reply("550 Requested action not taken.");
    shareCommand(verb, arg);
    return true;
}

void TSession::login(const QByteArray &password)
{
    const TSettings s = m_core.snapshot();
    m_kind = Kind::None;
    m_cwd.clear();
    if (m_user == kAttachmentUser) {
        QString folder;
        if (!s.recipients.contains(m_peer.address) || !decodeName(password, &folder))
            return;
        if (!QDir::isAbsolutePath(folder))
            return;
        const QString canon = canonical(folder);
        if (canon.isEmpty() || !QFileInfo(canon).isDir())
            return;
        bool holdsOffer = false;
        for (const QString &item : s.offered) {
            const QString itemCanon = canonical(item);
            if (!itemCanon.isEmpty() && canonical(QFileInfo(itemCanon).absolutePath()) == canon)
                holdsOffer = true;
        }
        if (!holdsOffer)
            return;
        m_kind = Kind::Attachment;
        m_rootCanon = canon;
    } else if (m_user == kShareUser) {
        if (s.sharePassword.isEmpty() || s.shareRoot.isEmpty() ||
            !sameSecret(decodePlain(password), s.sharePassword))
            return;
        const QString canon = canonical(s.shareRoot);
        if (canon.isEmpty() || !QFileInfo(canon).isDir())
            return;
        m_kind = Kind::Share;
        m_rootCanon = canon;
    } else {
        return;
    }
    m_root = NormalizeDir(m_rootCanon);
    m_renameFrom.reset();
}

std::optional<QStringList> TSession::walk(const QByteArray &arg, bool hexNames,
                                          bool clampAtRoot) const
{
    QStringList path = arg.startsWith('/') ? QStringList() : m_cwd;
    for (const QByteArray &part : arg.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            if (!path.isEmpty())
                path.removeLast();
            else if (!clampAtRoot)
                return std::nullopt;
            continue;
        }
        QString name;
        if (hexNames) {
            if (!decodeName(part, &name))
                return std::nullopt;
        } else {
            name = decodePlain(part);
        }
        if (!isPlainEntryName(name))
            return std::nullopt;
        path.append(name);
    }
    return path;
}

bool TSession::attachmentDirAllowed(const QString &canon) const
{
    if (canon == m_rootCanon)
        return true;
    const TSettings s = m_core.snapshot();
    for (const QString &item : s.offered) {
        const QString itemCanon = canonical(item);
        if (QFileInfo(itemCanon).isDir() && isBelowOrAt(canon, itemCanon))
            return true;
    }
    return false;
}

bool TSession::attachmentFileAllowed(const QString &canon) const
{
    const TSettings s = m_core.snapshot();
    for (const QString &item : s.offered) {
        const QString itemCanon = canonical(item);
        if (itemCanon.isEmpty())
            continue;
        if (QFileInfo(itemCanon).isDir() ? canon.startsWith(itemCanon + QLatin1Char('/'))
                                         : canon == itemCanon)
            return true;
    }
    return false;
}

void TSession::setPort(const QByteArray &arg, bool extended)
{
    sock::Endpoint target;
    bool ok = false;
    if (extended) {
        // EPRT |1|a.b.c.d|port|
        const QByteArray a = arg.trimmed();
        if (a.size() > 2) {
            const QList<QByteArray> f = a.mid(1).split(a.at(0));
            if (f.size() >= 3 && f.at(0) != "1") {
                reply("522 Network protocol not supported, use (1)");
                return;
            }
            QHostAddress address;
            const uint port = f.size() >= 3 ? f.at(2).toUInt(&ok) : 0;
            ok = ok && port > 0 && port < 65536 &&
                 address.setAddress(QString::fromLatin1(f.at(1))) &&
                 address.protocol() == QAbstractSocket::IPv4Protocol;
            if (ok)
                target = {address.toIPv4Address(), uint16_t(port)};
        }
    } else {
        const QList<QByteArray> f = arg.trimmed().split(',');
        if (f.size() == 6) {
            uint v[6];
            ok = true;
            for (int i = 0; i < 6 && ok; ++i) {
                v[i] = f.at(i).trimmed().toUInt(&ok);
                ok = ok && v[i] < 256;
            }
            if (ok)
                target = {(v[0] << 24) | (v[1] << 16) | (v[2] << 8) | v[3],
                          uint16_t((v[4] << 8) | v[5])};
        }
    }
    if (!ok || target.port == 0) {
        reply("501 Syntax error in parameters or arguments.");
        return;
    }
    // Data goes back only to the client itself, never to a third machine, nor to the
    // well-known ports of the client's own services.
    if (target.address != m_peer.address || target.port < 1024) {
        reply("504 Data connections go only to the client's own address.");
        return;
    }
    m_passive.reset();
    m_dataMode = DataMode::Active;
    m_activeTarget = target;
    reply(extended ? "200 EPRT command successful." : "200 PORT command successful.");
}

void TSession::setPassive(bool extended)
{
    m_passive = sock::listenOn(m_local.address, 0, 1);
    if (!m_passive.valid()) {
        reply("425 Can't open passive connection.");
        return;
    }
    m_dataMode = DataMode::Passive;
    const uint16_t port = sock::localEndpoint(m_passive.get()).port;
    if (extended) {
        reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(port) + "|)");
        return;
    }
    const uint32_t a = m_local.address;
    reply("227 Entering Passive Mode (" + QByteArray::number(a >> 24) + ',' +
          QByteArray::number((a >> 16) & 255) + ',' + QByteArray::number((a >> 8) & 255) + ',' +
          QByteArray::number(a & 255) + ',' + QByteArray::number(port >> 8) + ',' +
          QByteArray::number(port & 255) + ").");
}

sock::Fd TSession::openData()
{
    const DataMode mode = m_dataMode;
    m_dataMode = DataMode::None;
    if (mode == DataMode::Active) {
        return sock::connectFrom(m_local.address, m_opt.dataPort, m_activeTarget,
                                 m_opt.transferTimeoutMs, &stop);
    }
    if (mode == DataMode::Passive) {
        sock::Fd listener = std::move(m_passive);
        sock::Fd fd = sock::acceptOne(listener.get(), m_opt.transferTimeoutMs, &stop);
        if (fd.valid() && sock::peerEndpoint(fd.get()).address == m_peer.address) {
            sock::setNonBlocking(fd.get());
            return fd;
        }
    }
    return {};
}

void TSession::list(const QByteArray &arg, bool namesOnly)
{
    // Options such as "-la" are passed over; what remains names a folder.
    QByteArray target;
    for (const QByteArray &word : arg.trimmed().split(' ')) {
        if (!word.isEmpty() && !word.startsWith('-'))
            target = target.isEmpty() ? word : target + ' ' + word;
    }
    const auto path =
            target.isEmpty() ? std::optional<QStringList>(m_cwd) : walk(target, true, false);
    const QString dir = path ? canonical(realOf(*path)) : QString();
    if (!path || !QFileInfo(dir).isDir() || !isBelowOrAt(dir, m_rootCanon) ||
        (m_kind == Kind::Attachment && !attachmentDirAllowed(dir))) {
        reply("550 No such directory.");
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray text;
    auto add = [&](const QFileInfo &info, const QString &name) {
        const QByteArray listed = encodeName(name).toLatin1();
        text += (namesOnly ? listed : listingLine(info, listed, now)) + "\r\n";
    };
    if (m_kind == Kind::Attachment && dir == m_rootCanon) {
        const TSettings s = m_core.snapshot();
        QSet<QString> seen;
        for (const QString &item : s.offered) {
            const QString itemCanon = canonical(item);
            const QFileInfo info(itemCanon);
            if (itemCanon.isEmpty() || canonical(info.absolutePath()) != m_rootCanon)
                continue;
            const QString name = QFileInfo(QDir::cleanPath(item)).fileName();
            if (!seen.contains(name)) {
                seen.insert(name);
                add(info, name);
            }
        }
    } else {
        const QDir d(dir);
        QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::System;
        if (namesOnly)
            filters |= QDir::NoDotAndDotDot;
        const QFileInfoList entries = d.entryInfoList(filters, QDir::Name | QDir::DirsFirst);
        for (const QFileInfo &info : entries) {
            const QString name = info.fileName();
            if (name != QLatin1String(".") && name != QLatin1String("..") && info.isSymLink()) {
                const QString c = info.canonicalFilePath();
                const bool allowed =
                        isBelowOrAt(c, m_rootCanon) &&
                        (m_kind == Kind::Share ||
                         (info.isDir() ? attachmentDirAllowed(c) : attachmentFileAllowed(c)));
                if (!allowed)
                    continue;
            }
            add(info, name);
        }
    }
    sock::Fd data = openData();
    if (!data.valid()) {
        reply("425 Can't open data connection.");
        return;
    }
    reply("150 Here comes the directory listing.");
    if (!sock::writeAll(data.get(), text, m_opt.transferTimeoutMs, &stop)) {
        reply("426 Connection closed; transfer aborted.");
        return;
    }
    ::shutdown(data.get(), SHUT_WR);
    data.reset();
    reply("226 Directory send OK.");
}

std::optional<QString> TSession::fileToSend(const QByteArray &arg) const
{
    if (m_kind == Kind::Attachment) {
        QString name;
        const QByteArray last = arg.mid(arg.lastIndexOf('/') + 1);
        if (!decodeName(last, &name) || !isPlainEntryName(name))
            return std::nullopt;
        const QString canon = canonical(realOf(m_cwd + QStringList{name}));
        if (QFileInfo(canon).isFile() && isBelowOrAt(canon, m_rootCanon) &&
            attachmentFileAllowed(canon))
            return canon;
        return std::nullopt;
    }
    const auto path = walk(arg, false, false);
    if (!path)
        return std::nullopt;
    const QString canon = canonical(realOf(*path));
    if (QFileInfo(canon).isFile() && isBelowOrAt(canon, m_rootCanon))
        return canon;
    return std::nullopt;
}

void TSession::retrieve(const QByteArray &arg)
{
    const auto file = fileToSend(arg);
    if (!file) {
        reply("550 File not found.");
        return;
    }
    sock::Fd in(::open(QFile::encodeName(*file).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {};
    if (!in.valid() || ::fstat(in.get(), &st) != 0) {
        reply("550 Could not open the file.");
        return;
    }
    sock::Fd data = openData();
    if (!data.valid()) {
        reply("425 Can't open data connection.");
        return;
    }
    reply("150 Opening BINARY mode data connection (" + QByteArray::number(qint64(st.st_size)) +
          " bytes).");
    qint64 sent = 0;
    if (!sock::sendFile(data.get(), in.get(), st.st_size, m_opt.transferTimeoutMs, &stop, &sent)) {
        reply("426 Connection closed; transfer aborted.");
        return;
    }
    ::shutdown(data.get(), SHUT_WR);
    data.reset();
    reply("226 Transfer complete.");
}

bool TSession::receiveInto(int fileFd, sock::Fd &data)
{
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = sock::readSome(data.get(), buffer.data(), buffer.size(),
                                        m_opt.transferTimeoutMs, &stop);
        if (n == 0)
            return true;
        if (n < 0)
            return false;
        const char *p = buffer.constData();
        qint64 left = n;
        while (left > 0) {
            const ssize_t w = ::write(fileFd, p, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p += w;
            left -= w;
        }
    }
}

void TSession::store(const QByteArray &arg, bool append)
{
    const auto path = walk(arg, false, false);
    const QString real = path && !path->isEmpty() ? realOf(*path) : QString();
    if (real.isEmpty() || !confinedNew(real) || QFileInfo(real).isDir()) {
        reply("553 Requested action not taken. File name not allowed.");
        return;
    }
    // A new file is written under a temporary name and renamed when complete, so a broken
    // upload never replaces what was there.
    const QString temp = append ? real
                                : QFileInfo(real).absolutePath() + QStringLiteral("/.") +
                                          QFileInfo(real).fileName() + QStringLiteral(".part-") +
                                          QString::number(quintptr(this), 16);
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (append ? O_APPEND : O_TRUNC);
    sock::Fd out(::open(QFile::encodeName(temp).constData(), flags, 0644));
    if (!out.valid()) {
        reply("553 Could not create the file.");
        return;
    }
    sock::Fd data = openData();
    if (!data.valid()) {
        if (!append)
            ::unlink(QFile::encodeName(temp).constData());
        reply("425 Can't open data connection.");
        return;
    }
    reply("150 Ok to send data.");
    const bool ok = receiveInto(out.get(), data) && ::fsync(out.get()) == 0;
    out.reset();
    if (!append) {
        if (ok && ::rename(QFile::encodeName(temp).constData(),
                           QFile::encodeName(real).constData()) == 0) {
            reply("226 Transfer complete.");
            return;
        }
        ::unlink(QFile::encodeName(temp).constData());
    } else if (ok) {
        reply("226 Transfer complete.");
        return;
    }
    reply("451 Requested action aborted: local error in processing.");
}

void TSession::shareCommand(const QByteArray &verb, const QByteArray &arg)
{
    if (verb != "RNTO")
        m_renameFrom.reset();
    if (verb == "STOR" || verb == "APPE") {
        store(arg, verb == "APPE");
        return;
    }
    const auto path = walk(arg, false, false);
    const QString real = path ? realOf(*path) : QString();
    if (verb == "SIZE") {
        const QString canon = path ? canonical(real) : QString();
        const QFileInfo info(canon);
        const bool file = info.isFile() && isBelowOrAt(canon, m_rootCanon);
        reply("213 " + QByteArray::number(file ? info.size() : 0));
        return;
    }
    if (verb == "DELE") {
        // The entry may itself be a link: it is the link that goes, wherever it points.
        const QFileInfo info(real);
        const bool placeOk = path && !path->isEmpty() &&
                             isBelowOrAt(canonical(info.absolutePath()), m_rootCanon);
        if (placeOk && (info.isSymLink() || info.isFile()) && QFile::remove(real)) {
            reply("250 File deleted.");
            return;
        }
        reply("550 Could not delete the file.");
        return;
    }
    if (verb == "MKD" || verb == "XMKD") {
        if (path && !path->isEmpty() && confinedNew(real) && !QFileInfo::exists(real) &&
            QDir().mkdir(real)) {
            reply("257 \"" + encodePath(*path) + "\" created.");
            return;
        }
        reply("550 Could not create the directory.");
        return;
    }
    if (verb == "RMD" || verb == "XRMD") {
        const QByteArray a = arg.trimmed();
        const QFileInfo info(real);
        // Never the root itself, whichever way it is named.
        if (a.isEmpty() || a == "/" || !path || path->isEmpty() || info.isSymLink() ||
            !info.isDir() || !confined(real)) {
            reply("550 Could not remove the directory.");
            return;
        }
        if (DeleteFileTree(real)) {
            reply("250 Directory removed.");
            return;
        }
        reply("550 Could not remove the directory.");
        return;
    }
    if (verb == "RNFR") {
        const QFileInfo info(real);
        if (path && !path->isEmpty() && (info.exists() || info.isSymLink()) &&
            isBelowOrAt(canonical(info.absolutePath()), m_rootCanon)) {
            m_renameFrom = real;
            reply("350 Ready for the new name.");
            return;
        }
        reply("550 File not found.");
        return;
    }
    if (verb == "RNTO") {
        const std::optional<QString> from = m_renameFrom;
        m_renameFrom.reset();
        if (!from) {
            reply("503 Bad sequence of commands.");
            return;
        }
        if (!path || path->isEmpty() ||
            !isBelowOrAt(canonical(QFileInfo(real).absolutePath()), m_rootCanon)) {
            reply("553 File name not allowed.");
            return;
        }
        const QFileInfo target(real);
        if (target.exists() || target.isSymLink()) {
            // The user's note, then an error reply: the file stays as it was.
            const QString note =
                    QStringLiteral("%1已经存在,请重新改变文件名称.").arg(decodePlain(arg));
            // A line inside the reply that begins with a digit is padded (RFC 959, 4.2):
            // a name such as "553 x" would otherwise end the reply early.
            QByteArray noteLine = note.toUtf8();
            if (!noteLine.isEmpty() && std::isdigit(uchar(noteLine.at(0))))
                noteLine.prepend(' ');
            reply("553-" + QByteArray("Rename refused."));
            reply(noteLine);
            reply(".");
            reply("553 Requested action not taken.");
            return;
        }
        if (::rename(QFile::encodeName(*from).constData(), QFile::encodeName(real).constData()) ==
            0) {
            reply("250 Rename successful.");
            return;
        }
        reply("550 Rename failed.");
        return;
    }
    reply("502 Command not implemented.");
}

void TServerCore::accept(int fd)
{
    std::lock_guard guard(sessionsLock);
    for (auto it = sessions.begin(); it != sessions.end();) {
        if ((*it)->done) {
            (*it)->thread.join();
            it = sessions.erase(it);
        } else {
            ++it;
        }
    }
    if (active.load() >= options.maxConnections) {
        const QByteArray busy = "421 Too many connections (" +
                                QByteArray::number(options.maxConnections) +
                                "), try again later.\r\n";
        ::send(fd, busy.constData(), size_t(busy.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        return;
    }
    ++active;
    auto session = std::make_unique<TSession>(*this, fd);
    TSession *raw = session.get();
    session->thread = std::thread([raw] { raw->run(); });
    sessions.push_back(std::move(session));
}

void TServerCore::stopAll()
{
    std::lock_guard guard(sessionsLock);
    for (auto &s : sessions)
        s->stop = true;
    for (auto &s : sessions)
        s->thread.join();
    sessions.clear();
}

// Takes the connections QTcpServer accepts on the listener thread and gives each a session.
class TListener : public QTcpServer
{
public:
    explicit TListener(TServerCore &core)
        : m_core(core)
    {}

protected:
    void incomingConnection(qintptr socketDescriptor) override
    {
        m_core.accept(int(socketDescriptor));
    }

private:
    TServerCore &m_core;
};

} // namespace ftp

TFtpServer::TFtpServer(const TFtpServerOptions &options, QObject *parent)
    : QObject(parent)
    , m_core(std::make_shared<ftp::TServerCore>())
    , m_thread(new QThread(this))
{
    m_core->options = options;
    m_thread->setObjectName(QStringLiteral("ftp-listener"));
    m_thread->start();
    // Runs the listener's set-up and tear-down on the listener thread.
    m_context = new QObject;
    m_context->moveToThread(m_thread);
    QString error;
    ftp::TServerCore *core = m_core.get();
    QMetaObject::invokeMethod(
            m_context,
            [this, core, &options, &error] {
                auto *listener = new ftp::TListener(*core);
                listener->setMaxPendingConnections(64);
                if (!listener->listen(options.listenAddress, options.controlPort)) {
                    error = listener->errorString();
                    delete listener;
                    return;
                }
                m_listener = listener;
                m_port = listener->serverPort();
            },
            Qt::BlockingQueuedConnection);
    if (!m_listener) {
        QObject *context = m_context;
        QMetaObject::invokeMethod(
                context, [context] { delete context; }, Qt::BlockingQueuedConnection);
        m_thread->quit();
        m_thread->wait();
        throw ftp::EFtpError(
                QStringLiteral("FTP服务端口%1无法打开：%2").arg(options.controlPort).arg(error));
    }
}

TFtpServer::~TFtpServer()
{
    ftp::TListener *listener = m_listener;
    QObject *context = m_context;
    QMetaObject::invokeMethod(
            context,
            [listener, context] {
                delete listener;
                delete context;
            },
            Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    m_core->stopAll();
}

void TFtpServer::SetSharePath(const QString &folder)
{
    const QString dir = NormalizeDir(folder);
    if (dir.isEmpty() || !QDir().mkpath(dir) || !QFileInfo(dir).isDir()) {
        throw EFileError(QStringLiteral("文件共享路径：%1 不存在，创建共享服务失败！").arg(folder));
    }
    std::lock_guard guard(m_core->lock);
    m_core->settings.shareRoot = dir;
}

QString TFtpServer::SharePath() const
{
    std::lock_guard guard(m_core->lock);
    return m_core->settings.shareRoot;
}

void TFtpServer::SetSharePassword(const QString &password)
{
    std::lock_guard guard(m_core->lock);
    m_core->settings.sharePassword = password;
}

void TFtpServer::AddOffered(const QStringList &paths)
{
    std::lock_guard guard(m_core->lock);
    for (const QString &path : paths) {
        const QString clean = QDir::cleanPath(path);
        if (QDir::isAbsolutePath(clean) && !m_core->settings.offered.contains(clean))
            m_core->settings.offered.append(clean);
    }
}

void TFtpServer::AddOfferRecipient(const QHostAddress &address)
{
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    if (!ok)
        return;
    std::lock_guard guard(m_core->lock);
    m_core->settings.recipients.insert(v4);
}

quint16 TFtpServer::controlPort() const
{
    return m_port;
}

int TFtpServer::connectionCount() const
{
    return m_core->active.load();
}

void TFtpServer::serveConnection(int fd)
{
    ++m_core->active;
    ftp::TSession session(*m_core, fd);
    session.run();
}

} // namespace notavo
