#include "net/ftp/DownloadTask.h"

#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "net/ftp/FtpClient.h"
#include "net/ftp/FtpNames.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>
#include <unistd.h>

namespace notavo {

namespace {

const QString kAttachmentUser = QStringLiteral("ParentDir");
// Sub-folders deeper than this fail a folder download.
constexpr int kMaxDepth = 64;

} // namespace

struct TFolderFetch
{
    const std::atomic_bool &cancel;
    std::function<void(const TDownloadProgress &)> progress;
    QElapsedTimer clock;
    qint64 bytes = 0;
    int depth = 0;

    void report(const QString &file)
    {
        if (!progress)
            return;
        const qint64 ms = std::max<qint64>(1, clock.elapsed());
        progress({bytes, bytes * 1000 / ms, file});
    }

    // Fetches one remote file into a temporary file beside target, renamed over it when
    // complete.
    void fetchFile(ftp::TFtpClient &client, const QByteArray &remote, const QString &target)
    {
        const QFileInfo info(target);
        if (info.isSymLink() || info.isDir())
            throw ftp::EFtpError(QStringLiteral("本地已有同名的文件夹或链接"));
        QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                            QStringLiteral(".XXXXXX.part"));
        if (!temp.open())
            throw ftp::EFtpError(QStringLiteral("无法写入本地文件"));
        const qint64 before = bytes;
        report(target);
        client.retrieve(remote, temp.handle(), [&](qint64 got) {
            bytes = before + got;
            report(target);
        });
        temp.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (::fsync(temp.handle()) != 0 ||
            std::rename(QFile::encodeName(temp.fileName()).constData(),
                        QFile::encodeName(target).constData()) != 0)
            throw ftp::EFtpError(QStringLiteral("无法写入本地文件"));
        temp.setAutoRemove(false);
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

void DownloadFolder(ftp::TFtpClient &client, const QString &name, const QString &localParent,
                    TFolderFetch &fetch)
{
    if (!ftp::isPlainEntryName(name))
        throw ftp::EFtpError(QStringLiteral("对方列出了不允许的名称"));
    if (++fetch.depth > kMaxDepth)
        throw ftp::EFtpError(QStringLiteral("文件夹层次过深"));
    const QString local = localParent + name;
    const QFileInfo info(local);
    if (info.isSymLink() || (info.exists() && !info.isDir()) || !QDir().mkpath(local))
        throw ftp::EFtpError(QStringLiteral("无法创建本地文件夹"));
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
        if (entry.isDir)
            DownloadFolder(client, decoded, local + QLatin1Char('/'), fetch);
        else
            fetch.fetchFile(client, ftp::encodeName(decoded).toLatin1(),
                            local + QLatin1Char('/') + decoded);
    }
    client.cwd("..");
    client.list();
    --fetch.depth;
}

TDownloadResult runDownload(const TDownloadRequest &request, const std::atomic_bool &cancel,
                            const std::function<void(const TDownloadProgress &)> &progress)
{
    TDownloadResult result;
    const TAttachmentItem item = parseAttachmentItem(request.item);
    TFolderFetch fetch{cancel, progress, {}, 0, 0};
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
        if (item.isFile) {
            result.localPath = request.target;
            fetch.fetchFile(client, ftp::encodeName(item.name).toLatin1(), request.target);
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
            Q_EMIT progress(p.bytes, p.bytesPerSecond, p.currentFile);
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
