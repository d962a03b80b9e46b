#include "net/ftp/DownloadTask.h"

#include "core/PubUtils.h"
#include "core/SystemErrors.h"
#include "core/TextCodec.h"
#include "net/ftp/FtpClient.h"
#include "net/ftp/FtpNames.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace notavo {

namespace {

const QString kAttachmentUser = QStringLiteral("ParentDir");
// Sub-folders deeper than this fail a folder download.
constexpr int kMaxDepth = 64;

// A remote file as its folder's listing showed it: enough to tell, at a later attempt,
// whether the bytes already fetched belong to the same file.
struct TRemoteFile
{
    QString identity; // where it is: server, offered item and the path below it
    qint64 size = 0;
    QByteArray stamp;

    QString key() const
    {
        const QByteArray all = identity.toUtf8() + '|' + QByteArray::number(size) + '|' + stamp;
        return QString::fromLatin1(
                QCryptographicHash::hash(all, QCryptographicHash::Sha256).toHex().left(16));
    }
};

// The file a download writes before it is complete, hidden beside its place
// (".<name>.<16 hex digits>.part"). With a key the name is the same at the next attempt,
// which continues where this one stopped; without one it is a fresh name.
class TPartialFile
{
public:
    TPartialFile(const QFileInfo &target, const std::optional<TRemoteFile> &remote)
        : m_folder(target.absolutePath())
        , m_name(target.fileName())
    {
        if (remote) {
            m_key = remote->key();
            m_path = pathFor(m_key);
            m_fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
            // Another download writing the same file keeps it; this one takes a fresh name.
            if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
                ::close(m_fd);
                m_fd = -1;
            }
            if (m_fd >= 0) {
                removeStale();
                return;
            }
            m_key.clear();
        }
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            m_path = pathFor(QString::number(QRandomGenerator::global()->generate64(), 16)
                                     .rightJustified(16, QLatin1Char('0')));
            m_fd = ::open(QFile::encodeName(m_path).constData(),
                          O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd < 0)
            throw ftp::EFtpError(QStringLiteral("无法写入本地文件：") + reasonOfErrno(errno));
    }
    ~TPartialFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_done && !m_keep)
            ::unlink(QFile::encodeName(m_path).constData());
    }
    TPartialFile(const TPartialFile &) = delete;
    TPartialFile &operator=(const TPartialFile &) = delete;

    int handle() const { return m_fd; }
    bool keyed() const { return !m_key.isEmpty(); }
    qint64 size() const
    {
        struct stat st
        {};
        return ::fstat(m_fd, &st) == 0 ? qint64(st.st_size) : 0;
    }
    // Writing goes on at the end (offset > 0) or starts afresh.
    void startAt(qint64 offset)
    {
        if ((offset == 0 && ::ftruncate(m_fd, 0) != 0) ||
            ::lseek(m_fd, off_t(offset), SEEK_SET) != offset)
            throw ftp::EFtpError(QStringLiteral("无法写入本地文件：") + reasonOfErrno(errno));
    }
    // What arrived stays for a later attempt (only under a keyed name, and only if there is
    // something).
    void keepForLater() { m_keep = keyed() && size() > 0; }
    void commit(const QString &target)
    {
        ::fchmod(m_fd, 0644);
        if (::fsync(m_fd) != 0 || std::rename(QFile::encodeName(m_path).constData(),
                                              QFile::encodeName(target).constData()) != 0)
            throw ftp::EFtpError(QStringLiteral("无法写入本地文件：") + reasonOfErrno(errno));
        m_done = true;
    }

private:
    QString pathFor(const QString &key) const
    {
        return m_folder + QStringLiteral("/.") + m_name + QLatin1Char('.') + key +
               QStringLiteral(".part");
    }
    // Partial files of an earlier version of the same file cannot be continued.
    void removeStale() const
    {
        const QString prefix = QLatin1Char('.') + m_name + QLatin1Char('.');
        const QStringList names = QDir(m_folder).entryList(QDir::Files | QDir::Hidden);
        for (const QString &n : names) {
            if (!n.startsWith(prefix) || !n.endsWith(QLatin1String(".part")))
                continue;
            const QString key = n.mid(prefix.size(), n.size() - prefix.size() - 5);
            bool hex = key.size() == 16;
            for (const QChar c : key)
                hex = hex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                              (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
            if (hex && key != m_key)
                QFile::remove(m_folder + QLatin1Char('/') + n);
        }
    }

    QString m_folder;
    QString m_name;
    QString m_key;
    QString m_path;
    int m_fd = -1;
    bool m_keep = false;
    bool m_done = false;
};

} // namespace

struct TFolderFetch
{
    const std::atomic_bool &cancel;
    std::function<void(const TDownloadProgress &)> progress;
    QElapsedTimer clock;
    qint64 bytes = 0;
    int depth = 0;
    // The server and item, for the identity of remote files; empty: nothing resumes.
    QString origin;
    qint64 resumed = 0; // bytes that were on disk from earlier attempts
    qint64 total = -1;  // all bytes of the download, once listed

    void report(const QString &file)
    {
        if (!progress)
            return;
        const qint64 ms = std::max<qint64>(1, clock.elapsed());
        progress({bytes, (bytes - resumed) * 1000 / ms, file, total});
    }

    // What a later attempt needs to continue a file of this listing, when the server can.
    std::optional<TRemoteFile> remoteFile(const QString &relative, const ftp::TListEntry &entry)
    {
        if (origin.isEmpty())
            return std::nullopt;
        return TRemoteFile{origin + QLatin1Char('|') + relative, entry.size, entry.stamp};
    }

    // Fetches one remote file into a partial file beside target, renamed over it when
    // complete. A known remote file continues what an earlier attempt left (REST); what
    // this attempt gets stays for the next one when it fails, but not when it is cancelled.
    void fetchFile(ftp::TFtpClient &client, const QByteArray &remote, const QString &target,
                   const std::optional<TRemoteFile> &known)
    {
        const QFileInfo info(target);
        if (info.isSymLink() || info.isDir())
            throw ftp::EFtpError(QStringLiteral("本地已有同名的文件夹或链接"));
        TPartialFile part(info, known);
        qint64 offset = part.keyed() ? part.size() : 0;
        if (offset > known.value_or(TRemoteFile{}).size)
            offset = 0;
        part.startAt(offset);
        const qint64 before = bytes;
        bytes += offset;
        resumed += offset;
        report(target);
        const auto fetch = [&] {
            client.retrieve(
                    remote, part.handle(),
                    [&](qint64 got) {
                        bytes = before + offset + got;
                        report(target);
                    },
                    offset);
        };
        try {
            try {
                fetch();
            } catch (const ftp::EFtpRestRefused &) {
                // Then the whole file once more.
                resumed -= offset;
                bytes = before;
                offset = 0;
                part.startAt(0);
                fetch();
            }
        } catch (const ftp::EFtpCancelled &) {
            throw;
        } catch (const ftp::EFtpError &) {
            part.keepForLater();
            throw;
        }
        // A continued file must come out at the listed size; otherwise the remote file
        // changed in a way the listing did not show, and the pieces do not belong together.
        if (offset > 0 && part.size() != known->size)
            throw ftp::EFtpError(QStringLiteral("对方的文件已改变，请重新下载"));
        part.commit(target);
    }
};

QString downloadFailedText(const TAttachmentItem &item)
{
    return (item.isFile ? QStringLiteral("下载文件") : QStringLiteral("下载文件夹")) + item.name +
           QStringLiteral("失败！");
}

QString savedConversationLine(const QString &localPath)
{
    return QStringLiteral("最近保存的文件(夹):") + localPath + QStringLiteral("\r\n");
}

namespace {

void fetchFolder(ftp::TFtpClient &client, const QString &name, const QString &localParent,
                 const QString &relative, TFolderFetch &fetch)
{
    if (!ftp::isPlainEntryName(name))
        throw ftp::EFtpError(QStringLiteral("对方列出了不允许的名称"));
    if (++fetch.depth > kMaxDepth)
        throw ftp::EFtpError(QStringLiteral("文件夹层次过深"));
    const QString local = localParent + name;
    const QFileInfo info(local);
    if (info.isSymLink() || (info.exists() && !info.isDir()) || !QDir().mkpath(local))
        throw ftp::EFtpError(QStringLiteral("无法创建本地文件夹：") + reasonOfErrno(errno));
    client.cwd(ftp::encodeName(name).toLatin1());
    const QList<ftp::TListEntry> entries = client.list();
    for (const ftp::TListEntry &entry : entries) {
        if (entry.name == "." || entry.name == "..")
            continue;
        QString decoded;
        if (!ftp::decodeName(entry.name, &decoded))
            throw ftp::EFtpError(QStringLiteral("对方列出了不允许的名称"));
        decoded = textcodec::trimBlanks(decoded);
        if (decoded == QLatin1String(".") || decoded == QLatin1String(".."))
            continue;
        if (!ftp::isPlainEntryName(decoded))
            throw ftp::EFtpError(QStringLiteral("对方列出了不允许的名称"));
        const QString below = relative + QLatin1Char('/') + decoded;
        if (entry.isDir)
            fetchFolder(client, decoded, local + QLatin1Char('/'), below, fetch);
        else
            fetch.fetchFile(client, ftp::encodeName(decoded).toLatin1(),
                            local + QLatin1Char('/') + decoded, fetch.remoteFile(below, entry));
    }
    client.cwd("..");
    client.list();
    --fetch.depth;
}

// The bytes of every file below the folder, from the folders' listings, to show how much of
// the whole is done; -1 when a listing cannot be read (the download then says why).
qint64 sizeOfFolder(ftp::TFtpClient &client, const QString &name, int depth)
{
    if (depth > kMaxDepth || !ftp::isPlainEntryName(name))
        return -1;
    client.cwd(ftp::encodeName(name).toLatin1());
    qint64 total = 0;
    for (const ftp::TListEntry &entry : client.list()) {
        QString decoded;
        if (entry.name == "." || entry.name == ".." || !ftp::decodeName(entry.name, &decoded))
            continue;
        decoded = textcodec::trimBlanks(decoded);
        if (decoded == QLatin1String(".") || decoded == QLatin1String(".."))
            continue;
        const qint64 size = entry.isDir ? sizeOfFolder(client, decoded, depth + 1) : entry.size;
        if (size < 0) {
            total = -1;
            break;
        }
        total += size;
    }
    client.cwd("..");
    return total;
}

} // namespace

void DownloadFolder(ftp::TFtpClient &client, const QString &name, const QString &localParent,
                    TFolderFetch &fetch)
{
    fetch.total = sizeOfFolder(client, name, 0);
    fetch.report(QString());
    fetchFolder(client, name, localParent, name, fetch);
}

TDownloadResult runDownload(const TDownloadRequest &request, const std::atomic_bool &cancel,
                            const std::function<void(const TDownloadProgress &)> &progress)
{
    TDownloadResult result;
    const TAttachmentItem item = parseAttachmentItem(request.item);
    TFolderFetch fetch{cancel, progress, {}, 0, 0, {}, 0};
    fetch.clock.start();
    ftp::TFtpClient client(&cancel, request.timeoutMs);
    try {
        bool ok = false;
        const quint32 address = request.host.toIPv4Address(&ok);
        if (!ok)
            throw ftp::EFtpError(QStringLiteral("对方的地址不是IPv4地址"));
        if (!ftp::isPlainEntryName(item.name))
            throw ftp::EFtpError(QStringLiteral("附件名称不允许"));
        client.connectToHost(address, request.port);
        client.login(kAttachmentUser, ftp::encodeName(item.folder));
        client.readFeatures();
        if (client.canResume()) {
            fetch.origin = request.host.toString() + QLatin1Char(':') +
                           QString::number(request.port) + QLatin1Char('|') + item.path;
        }
        if (item.isFile) {
            result.localPath = request.target;
            const QByteArray remote = ftp::encodeName(item.name).toLatin1();
            // The login folder's listing tells the file's size and time, which a later
            // attempt compares before it continues what this one leaves.
            std::optional<TRemoteFile> known;
            for (const ftp::TListEntry &e : client.list()) {
                if (!e.isDir && e.name.toUpper() == remote) {
                    fetch.total = e.size;
                    known = fetch.remoteFile(QString(), e);
                }
            }
            fetch.fetchFile(client, remote, request.target, known);
        } else {
            const QString parent = NormalizeDir(request.target);
            result.localPath = parent + item.name;
            DownloadFolder(client, item.name, parent, fetch);
        }
        client.disconnect();
        fetch.report(QString());
        result.ok = true;
    } catch (const ftp::EFtpCancelled &) {
        client.disconnect();
        result.cancelled = true;
        result.message = downloadFailedText(item);
        result.detail = QStringLiteral("已取消");
    } catch (const ECoreError &e) {
        client.disconnect();
        result.message = downloadFailedText(item);
        result.detail = e.message();
    }
    return result;
}

TDownloadTask::TDownloadTask(const TDownloadRequest &request, QObject *parent)
    : QObject(parent)
    , m_request(request)
{}

TDownloadTask::~TDownloadTask()
{
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void TDownloadTask::start()
{
    if (m_running || m_thread.joinable())
        return;
    m_running = true;
    m_thread = std::thread([this] {
        QElapsedTimer throttle;
        throttle.start();
        qint64 lastEmit = -1000;
        const TDownloadResult r = runDownload(m_request, m_cancel, [&](const TDownloadProgress &p) {
            if (throttle.elapsed() - lastEmit < 100 && !p.currentFile.isEmpty())
                return;
            lastEmit = throttle.elapsed();
            Q_EMIT progress(p.bytes, p.bytesPerSecond, p.currentFile, p.total);
        });
        {
            std::lock_guard guard(m_lock);
            m_result = r;
        }
        QMetaObject::invokeMethod(
                this,
                [this] {
                    m_running = false;
                    Q_EMIT finished(result().ok);
                },
                Qt::QueuedConnection);
    });
}

void TDownloadTask::cancel()
{
    m_cancel = true;
}

TDownloadResult TDownloadTask::result() const
{
    std::lock_guard guard(m_lock);
    return m_result;
}

} // namespace notavo
