#include "net/ftp/FtpSession.h"

#include "core/Errors.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "net/ftp/FtpNames.h"
#include "net/ftp/FtpSocket.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace notavo::ftp {

void TSession::run()
{
    m_peer = sock::peerEndpoint(m_ctrl.get());
    m_local = sock::localEndpoint(m_ctrl.get());
    sock::setNonBlocking(m_ctrl.get());
    // Urgent bytes (an ABOR sent as urgent data) stay in the stream of commands.
    const int one = 1;
    ::setsockopt(m_ctrl.get(), SOL_SOCKET, SO_OOBINLINE, &one, sizeof one);
    if (reply("220 Notavo FTP server ready."))
        serve();
    ::shutdown(m_ctrl.get(), SHUT_RDWR);
    m_ctrl.reset();
    m_passive.reset();
    m_core.release(m_peer.address);
    done = true;
}

bool TSession::serve()
{
    QElapsedTimer since;
    since.start();
    for (;;) {
        // Until the first login the connection has loginTimeoutMs in all, however busy it
        // keeps the line: a place is not held by talking without logging in.
        int timeout = m_opt.idleTimeoutMs;
        bool loginLimit = false;
        if (!m_loggedInOnce && m_opt.loginTimeoutMs > 0) {
            const qint64 left = m_opt.loginTimeoutMs - since.elapsed();
            if (left < timeout || timeout < 0) {
                timeout = int(std::max<qint64>(left, 0));
                loginLimit = true;
            }
        }
        QByteArray line;
        const auto got = timeout == 0 && loginLimit ? sock::TLineReader::Result::TimedOut
                                                    : m_reader.readLine(&line, timeout, &stop);
        if (got == sock::TLineReader::Result::TimedOut) {
            if (loginLimit) {
                reply("421 Login timeout: no login within " +
                      QByteArray::number(m_opt.loginTimeoutMs / 1000) +
                      " seconds, closing the connection.");
            } else {
                reply("421 Timeout: no command for " +
                      QByteArray::number(m_opt.idleTimeoutMs / 1000) +
                      " seconds, closing the connection.");
            }
            return false;
        }
        if (got == sock::TLineReader::Result::TooLong) {
            if (!reply("500 Command line too long."))
                return false;
            continue;
        }
        if (got != sock::TLineReader::Result::Line)
            return false;
        line = stripTelnetPrefix(line);
        const qsizetype space = line.indexOf(' ');
        const QByteArray verb = (space < 0 ? line : line.left(space)).trimmed().toUpper();
        const QByteArray arg = space < 0 ? QByteArray() : line.mid(space + 1);
        if (!handle(verb, arg))
            return false;
    }
}

bool TSession::handle(const QByteArray &verb, const QByteArray &arg)
{
    static const QSet<QByteArray> known = {
            "USER", "PASS", "QUIT", "NOOP", "SYST", "FEAT", "OPTS", "PWD",  "XPWD", "CWD",
            "XCWD", "CDUP", "TYPE", "MODE", "STRU", "PORT", "EPRT", "PASV", "EPSV", "LIST",
            "NLST", "MLSD", "MLST", "REST", "RETR", "SIZE", "MDTM", "STOR", "APPE", "DELE",
            "MKD",  "XMKD", "RMD",  "XRMD", "RNFR", "RNTO", "ABOR"};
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
    if (verb == "FEAT") {
        return reply("211-Features:\r\n EPRT\r\n EPSV\r\n MDTM\r\n MLST type*;size*;modify*;\r\n"
                     " PASV\r\n REST STREAM\r\n SIZE\r\n UTF8\r\n211 End");
    }
    if (verb == "OPTS") {
        options(arg);
        return true;
    }
    if (verb == "USER") {
        m_kind = Kind::None;
        m_user = decodePlain(arg).value_or(QString());
        return reply("331 Password required.");
    }
    if (verb == "PASS") {
        if (m_user.isEmpty())
            return reply("503 Login with USER first.");
        return pass(arg);
    }
    if (m_kind == Kind::None)
        return reply("530 Please login with USER and PASS.");

    if (verb == "PWD" || verb == "XPWD")
        return reply("257 " + shownPath(m_cwd) + " is the current directory.");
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
    if (verb == "REST") {
        restart(arg);
        return true;
    }
    if (verb == "CWD" || verb == "XCWD" || verb == "CDUP") {
        const auto path = walk(verb == "CDUP" ? QByteArray("..") : arg, Names::Hex, true);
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
    if (verb == "LIST" || verb == "NLST" || verb == "MLSD") {
        m_restart = 0;
        list(arg, verb == "LIST"   ? Listing::Long
                  : verb == "NLST" ? Listing::Names
                                   : Listing::Facts);
        return true;
    }
    if (verb == "MLST") {
        listOne(arg);
        return true;
    }
    if (verb == "RETR") {
        retrieve(arg);
        return !m_aborted || endAborted();
    }
    if (m_kind == Kind::Attachment)
        return reply("550 Requested action not taken.");
    shareCommand(verb, arg);
    return !m_aborted || endAborted();
}

bool TSession::endAborted()
{
    m_aborted = false;
    return reply("426 Connection closed; transfer aborted.") &&
           reply("226 Abort successful, data connection closed.");
}

bool TSession::waitUntil(qint64 moment)
{
    while (m_core.now() < moment) {
        if (stop)
            return false;
        std::this_thread::sleep_for(
                std::chrono::milliseconds(std::min<qint64>(moment - m_core.now(), 100)));
    }
    return true;
}

bool TSession::pass(const QByteArray &password)
{
    // Every login from an address that failed too often waits its turn, the right ones too:
    // a quick answer for a right password would tell a guesser when to stop waiting.
    if (!waitUntil(m_core.loginTurn(m_peer.address)))
        return false;
    login(password);
    if (m_kind == Kind::None) {
        m_core.loginFailed(m_peer.address, m_user);
        reply("530 Login incorrect.");
        return ++m_failures < kMaxLoginFailures;
    }
    m_loggedInOnce = true;
    return reply("230 User logged in, proceed.");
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
        const std::optional<QString> given = decodePlain(password);
        if (s.sharePassword.isEmpty() || s.shareRoot.isEmpty() || !given ||
            !sameSecret(*given, s.sharePassword))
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
    m_restart = 0;
}

std::optional<QString> TSession::nameOf(const QByteArray &part, Names names) const
{
    if (m_utf8) {
        if (!textcodec::isValidUtf8(part))
            return std::nullopt;
        return QString::fromUtf8(part);
    }
    if (names == Names::Hex) {
        QString name;
        if (decodeName(part, &name))
            return name;
        // Not hex at all: a plain name, as ordinary clients send it.
        bool hex = part.size() % 2 == 0;
        for (const char c : part)
            hex = hex && std::isxdigit(uchar(c));
        if (hex)
            return std::nullopt;
    }
    return decodePlain(part);
}

std::optional<QStringList> TSession::walk(const QByteArray &arg, Names names,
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
        const std::optional<QString> name = nameOf(part, names);
        if (!name || !isPlainEntryName(*name))
            return std::nullopt;
        path.append(*name);
    }
    return path;
}

QByteArray TSession::listedName(const QString &name) const
{
    return m_utf8 ? name.toUtf8() : encodeName(name).toLatin1();
}

QByteArray TSession::pathText(const QStringList &components) const
{
    QByteArray out = "/";
    for (qsizetype i = 0; i < components.size(); ++i) {
        if (i > 0)
            out += '/';
        out += listedName(components.at(i));
    }
    return out;
}

QByteArray TSession::shownPath(const QStringList &components) const
{
    // Quoted, with quotes inside doubled (RFC 959, appendix II).
    return '"' + pathText(components).replace('"', "\"\"") + '"';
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

// Whether an existing entry (canonical path) may be shown to and used by this connection.
bool TSession::visible(const QString &canon, bool isDir) const
{
    return isBelowOrAt(canon, m_rootCanon) &&
           (m_kind == Kind::Share ||
            (isDir ? attachmentDirAllowed(canon) : attachmentFileAllowed(canon)));
}

void TSession::setPort(const QByteArray &arg, bool extended)
{
    sock::TEndpoint target;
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

void TSession::options(const QByteArray &arg)
{
    const QList<QByteArray> words = arg.trimmed().toUpper().split(' ');
    if (words.value(0) == "UTF8" || words.value(0) == "UTF-8") {
        const QByteArray state = words.value(1);
        if (state.isEmpty() || state == "ON") {
            m_utf8 = true;
            reply("200 UTF8 mode on: names are plain UTF-8.");
            return;
        }
        if (state == "OFF") {
            m_utf8 = false;
            reply("200 UTF8 mode off: names are hex-coded.");
            return;
        }
    } else if (words.value(0) == "MLST") {
        // The facts are always the same few.
        reply("200 MLST OPTS type;size;modify;");
        return;
    }
    reply("501 Option not understood.");
}

void TSession::restart(const QByteArray &arg)
{
    const QByteArray a = arg.trimmed();
    bool ok = !a.isEmpty();
    for (const char c : a)
        ok = ok && std::isdigit(uchar(c));
    const qint64 offset = ok ? a.toLongLong(&ok) : 0;
    if (!ok) {
        reply("501 REST needs a byte position.");
        return;
    }
    m_restart = offset;
    reply("350 Restarting at " + QByteArray::number(offset) + ". Send RETR to resume.");
}

sock::TFd TSession::openData()
{
    const DataMode mode = m_dataMode;
    m_dataMode = DataMode::None;
    if (mode == DataMode::Active) {
        return sock::connectFrom(m_local.address, m_opt.dataPort, m_activeTarget,
                                 m_opt.transferTimeoutMs, &stop);
    }
    if (mode == DataMode::Passive) {
        sock::TFd listener = std::move(m_passive);
        sock::TFd fd = sock::acceptOne(listener.get(), m_opt.transferTimeoutMs, &stop);
        if (fd.valid() && sock::peerEndpoint(fd.get()).address == m_peer.address) {
            sock::setNonBlocking(fd.get());
            return fd;
        }
    }
    return {};
}

QList<TSession::TEntry> TSession::entriesOf(const QString &dir, bool withDots) const
{
    QList<TEntry> out;
    // A name with a line break cannot be written into a listing of plain names.
    auto add = [&](const QFileInfo &info, const QString &name) {
        if (m_utf8 && (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r'))))
            return;
        out.append({info, name});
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
        return out;
    }
    QDir::Filters filters = QDir::AllEntries | QDir::Hidden | QDir::System;
    if (!withDots)
        filters |= QDir::NoDotAndDotDot;
    const QFileInfoList entries = QDir(dir).entryInfoList(filters, QDir::Name | QDir::DirsFirst);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        if (name != QLatin1String(".") && name != QLatin1String("..") && info.isSymLink() &&
            !visible(info.canonicalFilePath(), info.isDir()))
            continue;
        add(info, name);
    }
    return out;
}

void TSession::list(const QByteArray &arg, Listing kind)
{
    // Options such as "-la" are passed over; what remains names a folder.
    QByteArray target;
    if (kind == Listing::Facts) {
        target = arg.trimmed();
    } else {
        for (const QByteArray &word : arg.trimmed().split(' ')) {
            if (!word.isEmpty() && !word.startsWith('-'))
                target = target.isEmpty() ? word : target + ' ' + word;
        }
    }
    const auto path =
            target.isEmpty() ? std::optional<QStringList>(m_cwd) : walk(target, Names::Hex, false);
    const QString dir = path ? canonical(realOf(*path)) : QString();
    if (!path || !QFileInfo(dir).isDir() || !isBelowOrAt(dir, m_rootCanon) ||
        (m_kind == Kind::Attachment && !attachmentDirAllowed(dir))) {
        reply("550 No such directory.");
        return;
    }
    // The long listing of the hex-coded names keeps "." and ".." as the file system reports
    // them, as the messenger's peers have always seen it; ordinary clients read them as
    // folders, so the plain names and the other listings leave them out.
    const QDateTime now = QDateTime::currentDateTime();
    QByteArray text;
    const QList<TEntry> entries = entriesOf(dir, kind == Listing::Long && !m_utf8);
    for (const TEntry &e : entries) {
        const QByteArray listed = listedName(e.name);
        switch (kind) {
        case Listing::Long:
            text += listingLine(e.info, listed, now);
            break;
        case Listing::Names:
            text += listed;
            break;
        case Listing::Facts:
            text += facts(e.info) + ' ' + listed;
            break;
        }
        text += "\r\n";
    }
    sock::TFd data = openData();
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

void TSession::listOne(const QByteArray &arg)
{
    const QByteArray target = arg.trimmed();
    const auto path =
            target.isEmpty() ? std::optional<QStringList>(m_cwd) : walk(target, Names::Hex, false);
    const QString canon = path ? canonical(realOf(*path)) : QString();
    const QFileInfo info(canon);
    if (!path || canon.isEmpty() || !visible(canon, info.isDir())) {
        reply("550 No such file or directory.");
        return;
    }
    const QByteArray shown = pathText(*path);
    reply("250-Listing " + shown);
    reply(' ' + facts(info) + ' ' + shown);
    reply("250 End.");
}

std::optional<QString> TSession::fileToSend(const QByteArray &arg) const
{
    if (m_kind == Kind::Attachment && !m_utf8) {
        QString name;
        const QByteArray last = arg.mid(arg.lastIndexOf('/') + 1);
        if (!decodeName(last, &name) || !isPlainEntryName(name))
            return std::nullopt;
        const QString canon = canonical(realOf(m_cwd + QStringList{name}));
        if (QFileInfo(canon).isFile() && visible(canon, false))
            return canon;
        return std::nullopt;
    }
    const auto path = walk(arg, Names::Plain, false);
    if (!path)
        return std::nullopt;
    const QString canon = canonical(realOf(*path));
    if (QFileInfo(canon).isFile() && visible(canon, false))
        return canon;
    return std::nullopt;
}

bool TSession::abortRequested()
{
    // Only ABOR ends a transfer. A client that closed its side of the control connection
    // may still be reading the data (a script that sent its commands and is done writing);
    // one that has gone away breaks the data connection too.
    m_reader.pump();
    m_aborted = m_reader.takeLine(isAbort);
    return m_aborted;
}

void TSession::retrieve(const QByteArray &arg)
{
    const qint64 offset = std::exchange(m_restart, 0);
    const auto file = fileToSend(arg);
    if (!file) {
        reply("550 File not found.");
        return;
    }
    sock::TFd in(::open(QFile::encodeName(*file).constData(), O_RDONLY | O_CLOEXEC));
    struct stat st
    {};
    if (!in.valid() || ::fstat(in.get(), &st) != 0) {
        reply("550 Could not open the file.");
        return;
    }
    if (offset > qint64(st.st_size) || ::lseek(in.get(), off_t(offset), SEEK_SET) != offset) {
        reply("554 Restart position beyond the end of the file.");
        return;
    }
    sock::TFd data = openData();
    if (!data.valid()) {
        reply("425 Can't open data connection.");
        return;
    }
    const qint64 count = qint64(st.st_size) - offset;
    reply("150 Opening BINARY mode data connection (" + QByteArray::number(count) + " bytes).");
    qint64 sent = 0;
    if (!sock::sendFile(data.get(), in.get(), count, m_opt.transferTimeoutMs, &stop, &sent,
                        m_ctrl.get(), [this] { return abortRequested(); })) {
        data.reset();
        if (!m_aborted)
            reply("426 Connection closed; transfer aborted.");
        return;
    }
    ::shutdown(data.get(), SHUT_WR);
    data.reset();
    reply("226 Transfer complete.");
}

bool TSession::receiveInto(int fileFd, sock::TFd &data)
{
    QByteArray buffer(1024 * 1024, Qt::Uninitialized);
    QElapsedTimer stalled;
    stalled.start();
    bool watching = true;
    for (;;) {
        if (stop)
            return false;
        pollfd p[2] = {{data.get(), POLLIN, 0}, {m_ctrl.get(), POLLIN, 0}};
        const int ready = ::poll(p, watching ? 2 : 1, 200);
        if (ready < 0 && errno != EINTR)
            return false;
        if (watching && (p[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (abortRequested())
                return false;
            if (sock::readable(m_ctrl.get()))
                watching = false;
        }
        if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            if (stalled.elapsed() > m_opt.transferTimeoutMs)
                return false;
            continue;
        }
        const ssize_t n = ::recv(data.get(), buffer.data(), size_t(buffer.size()), MSG_DONTWAIT);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return false;
        }
        stalled.restart();
        const char *p2 = buffer.constData();
        qint64 left = n;
        while (left > 0) {
            const ssize_t w = ::write(fileFd, p2, size_t(left));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return false;
            p2 += w;
            left -= w;
        }
    }
}

void TSession::store(const QByteArray &arg, bool append)
{
    // Only retrievals resume: an upload that claims to continue would replace the file with
    // its tail.
    if (std::exchange(m_restart, 0) != 0) {
        reply("504 Uploads cannot be resumed, send the whole file.");
        return;
    }
    const auto path = walk(arg, Names::Plain, false);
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
    sock::TFd out(::open(QFile::encodeName(temp).constData(), flags, 0644));
    if (!out.valid()) {
        reply("553 Could not create the file.");
        return;
    }
    sock::TFd data = openData();
    if (!data.valid()) {
        if (!append)
            ::unlink(QFile::encodeName(temp).constData());
        reply("425 Can't open data connection.");
        return;
    }
    reply("150 Ok to send data.");
    const bool ok = receiveInto(out.get(), data) && ::fsync(out.get()) == 0;
    out.reset();
    data.reset();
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
    if (!m_aborted)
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
    const auto path = walk(arg, Names::Plain, false);
    const QString real = path ? realOf(*path) : QString();
    if (verb == "SIZE" || verb == "MDTM") {
        const QString canon = path ? canonical(real) : QString();
        const QFileInfo info(canon);
        if (!info.isFile() || !isBelowOrAt(canon, m_rootCanon)) {
            reply("550 No such file.");
            return;
        }
        reply("213 " +
              (verb == "SIZE" ? QByteArray::number(info.size()) : utcStamp(info.lastModified())));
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
            reply("257 " + shownPath(*path) + " created.");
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
            const QString note = QStringLiteral("%1已经存在,请重新改变文件名称.")
                                         .arg(nameOf(arg, Names::Plain).value_or(QString()));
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

} // namespace notavo::ftp
