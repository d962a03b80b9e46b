#include "net/ftp/FtpServerCore.h"

#include "core/TextCodec.h"

#include <QHostAddress>

#include <algorithm>
#include <cstdio>

namespace notavo::ftp {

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

// Plain names of a share connection in the hex mode: UTF-8 when the bytes are UTF-8, else
// GB18030, when that reads them without loss. Bytes that are neither name nothing: otherwise
// different names would all become the same name with U+FFFD in it.
std::optional<QString> decodePlain(const QByteArray &bytes)
{
    if (textcodec::isValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    const QString name = textcodec::fromAnsi(bytes);
    if (name.contains(QChar::ReplacementCharacter) || textcodec::toAnsi(name) != bytes)
        return std::nullopt;
    return name;
}

// For the log: a text from the network with its control characters written out, so that it
// cannot start a line of its own.
QString printable(const QString &text)
{
    constexpr qsizetype kMax = 80;
    QString out;
    for (const QChar c : text.left(kMax)) {
        const char16_t u = c.unicode();
        if (u == u'\\')
            out += QStringLiteral("\\\\");
        else if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0))
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else if (u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    if (text.size() > kMax)
        out += QStringLiteral("...");
    return out;
}

QString dotted(quint32 address)
{
    return QHostAddress(address).toString();
}

// "ABOR", also behind the Telnet interrupt and synch bytes some clients send first.
QByteArray stripTelnetPrefix(QByteArray line)
{
    qsizetype skip = 0;
    while (skip < line.size() && (uchar(line.at(skip)) >= 0x80 || uchar(line.at(skip)) < 0x20))
        ++skip;
    return line.mid(skip);
}

bool isAbort(const QByteArray &line)
{
    return stripTelnetPrefix(line).trimmed().toUpper() == "ABOR";
}

QByteArray utcStamp(const QDateTime &when)
{
    return when.toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1();
}

// The MLSD/MLST facts of an entry.
QByteArray facts(const QFileInfo &info)
{
    QByteArray f = info.isDir() ? "type=dir;" : "type=file;";
    if (!info.isDir())
        f += "size=" + QByteArray::number(info.size()) + ';';
    return f + "modify=" + utcStamp(info.lastModified()) + ';';
}

void TServerCore::log(const QString &line)
{
    std::lock_guard guard(logLock);
    if (options.log) {
        options.log(line);
        return;
    }
    const QByteArray stamped = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() +
                               " Notavo FTP: " + line.toUtf8() + '\n';
    std::fwrite(stamped.constData(), 1, size_t(stamped.size()), stderr);
    std::fflush(stderr);
}

std::optional<QByteArray> TServerCore::admit(quint32 address)
{
    std::lock_guard guard(countsLock);
    if (active.load() >= options.maxConnections) {
        return "421 Too many connections (" + QByteArray::number(options.maxConnections) +
               "), try again later.";
    }
    int &mine = perAddress[address];
    if (mine >= options.maxConnectionsPerAddress) {
        if (mine == 0)
            perAddress.erase(address);
        return "421 Too many connections from your address (" +
               QByteArray::number(options.maxConnectionsPerAddress) + "), try again later.";
    }
    ++mine;
    ++active;
    return std::nullopt;
}

void TServerCore::release(quint32 address)
{
    std::lock_guard guard(countsLock);
    const auto it = perAddress.find(address);
    if (it != perAddress.end() && --it->second <= 0)
        perAddress.erase(it);
    --active;
}

qint64 TServerCore::delayAfter(int failures) const
{
    const int over = failures - options.freeLoginFailures;
    if (over < 0 || options.loginDelayMs <= 0)
        return 0;
    const qint64 most = std::max(options.maxLoginDelayMs, options.loginDelayMs);
    qint64 delay = options.loginDelayMs;
    for (int i = 0; i < over && delay < most; ++i)
        delay *= 2;
    return std::min(delay, most);
}

qint64 TServerCore::loginTurn(quint32 address)
{
    std::lock_guard guard(loginLock);
    const qint64 t = now();
    const auto it = logins.find(address);
    if (it == logins.end())
        return t;
    TLoginRecord &r = it->second;
    if (t - r.lastFailure > options.loginFailureMemoryMs && r.nextAllowed <= t) {
        logins.erase(it);
        return t;
    }
    const qint64 delay = delayAfter(r.failures);
    if (delay == 0)
        return t;
    // Logins that wait at the same time are checked one after the other, a delay apart, so
    // that more connections do not make more guesses.
    const qint64 turn = std::max(t, r.nextAllowed);
    r.nextAllowed = turn + delay;
    return turn;
}

void TServerCore::loginFailed(quint32 address, const QString &user)
{
    int failures = 0;
    qint64 wait = 0;
    {
        std::lock_guard guard(loginLock);
        const qint64 t = now();
        if (logins.size() >= kMaxRememberedAddresses && !logins.count(address)) {
            auto oldest = logins.begin();
            for (auto it = logins.begin(); it != logins.end(); ++it) {
                if (it->second.lastFailure < oldest->second.lastFailure)
                    oldest = it;
            }
            logins.erase(oldest);
        }
        TLoginRecord &r = logins[address];
        if (t - r.lastFailure > options.loginFailureMemoryMs && r.nextAllowed <= t)
            r = TLoginRecord{};
        failures = ++r.failures;
        r.lastFailure = t;
        r.nextAllowed = std::max(r.nextAllowed, t + delayAfter(failures));
        wait = r.nextAllowed - t;
    }
    QString line = QStringLiteral("refused login as \"%1\" from %2 (%3 failed from there)")
                           .arg(printable(user), dotted(address))
                           .arg(failures);
    if (wait > 0)
        line += QStringLiteral("; its next login waits %1 ms").arg(wait);
    log(line);
}

} // namespace notavo::ftp
