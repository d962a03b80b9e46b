#pragma once

// The share server's inside, shared by its connections: the settings they read, the places
// per address, the record of refused logins and the log. Not part of the server's interface.

#include "net/ftp/FtpServerOptions.h"

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace notavo::ftp {

// The two logins of the server (the user names the messenger's peers send).
inline const QString kAttachmentUser = QStringLiteral("ParentDir");
inline const QString kShareUser = QStringLiteral("SharePath");
// After this many refused logins a connection is closed.
constexpr int kMaxLoginFailures = 3;
// Addresses whose failed logins are remembered at most; beyond, the oldest go first.
constexpr std::size_t kMaxRememberedAddresses = 4096;

// What the connections read of the server's settings, copied under the lock.
struct TSettings
{
    QString shareRoot;
    QString sharePassword;
    QStringList offered;
    QSet<quint32> recipients;
};

bool sameSecret(const QString &a, const QString &b);
// Canonical path (symbolic links resolved) of an existing entry, empty otherwise.
QString canonical(const QString &path);
bool isBelowOrAt(const QString &path, const QString &folder);
// Plain names of a share connection in the hex mode: UTF-8 when the bytes are UTF-8, else
// GB18030, when that reads them without loss. Bytes that are neither name nothing: otherwise
// different names would all become the same name with U+FFFD in it.
std::optional<QString> decodePlain(const QByteArray &bytes);
// For the log: a text from the network with its control characters written out, so that it
// cannot start a line of its own.
QString printable(const QString &text);
QString dotted(quint32 address);
// "ABOR", also behind the Telnet interrupt and synch bytes some clients send first.
QByteArray stripTelnetPrefix(QByteArray line);
bool isAbort(const QByteArray &line);
QByteArray utcStamp(const QDateTime &when);
// The MLSD/MLST facts of an entry.
QByteArray facts(const QFileInfo &info);

struct TLoginRecord
{
    int failures = 0;
    qint64 lastFailure = 0;
    qint64 nextAllowed = 0; // no login from the address is checked before this
};

struct TServerCore
{
    TFtpServerOptions options;
    mutable std::mutex lock;
    TSettings settings;

    // Connections at once, in all and per client address.
    std::mutex countsLock;
    std::atomic_int active{0};
    std::unordered_map<quint32, int> perAddress;

    std::mutex loginLock;
    std::unordered_map<quint32, TLoginRecord> logins;
    QElapsedTimer clock;

    std::mutex logLock;

    TSettings snapshot() const
    {
        std::lock_guard guard(lock);
        return settings;
    }
    // Counts a connection from address in, unless a limit says no (then the reply why).
    std::optional<QByteArray> admit(quint32 address);
    void release(quint32 address);

    qint64 now() const { return clock.elapsed(); }
    qint64 delayAfter(int failures) const;
    // The moment a login from address may be checked; later logins queue behind it.
    qint64 loginTurn(quint32 address);
    void loginFailed(quint32 address, const QString &user);
    void log(const QString &line);
};

} // namespace notavo::ftp
