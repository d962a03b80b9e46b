#pragma once

#include "core/AttachmentItem.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

namespace notavo {

namespace ftp {
class TFtpClient;
}

// "下载文件<name>失败！" or "下载文件夹<name>失败！".
QString downloadFailedText(const TAttachmentItem &item);
// The conversation line after a save: "最近保存的文件(夹):" + local path + CR LF.
QString savedConversationLine(const QString &localPath);

struct TDownloadRequest
{
    QHostAddress host;
    quint16 port = 5588;
    QString item; // "File=…" or "Dir=…"
    // For a file the local file chosen by the user; for a folder the local folder it goes
    // into (the item's own name is added).
    QString target;
    int timeoutMs = 60 * 1000;
};

struct TDownloadProgress
{
    qint64 bytes = 0;          // all files of this download so far
    qint64 bytesPerSecond = 0; // average since the start
    QString currentFile;       // local path of the file being written
    qint64 total = -1;         // all bytes of the download; -1 while unknown
};

struct TDownloadResult
{
    bool ok = false;
    bool cancelled = false;
    QString message;   // for the user: downloadFailedText, empty on success
    QString detail;    // what went wrong, for a closer look
    QString localPath; // the saved file or folder (no trailing delimiter)
};

// Fetches the item from the offering copy's server as the messenger does: login
// "ParentDir" with the hex-coded folder, then RETR of the file, or the folder with
// DownloadFolder. Blocking; meant for a worker thread. Every file is written under a
// hidden partial name beside its place and renamed when complete, so a cancelled or failed
// download leaves no half file under a final name (files completed before stay). When the
// server can resume (FEAT lists REST STREAM), the partial file of a failed download stays,
// and the next download of the same item continues it with REST, provided the file is
// listed with the same size and time; a cancelled download removes it.
TDownloadResult runDownload(const TDownloadRequest &request, const std::atomic_bool &cancel,
                            const std::function<void(const TDownloadProgress &)> &progress);

// The recursive folder fetch: creates localParent + name, then CWD <hex name>, LIST, each
// file by RETR and each sub-folder the same way, CWD .., LIST. A listed name that is not a
// plain entry name (with "/" or "\", "..", empty) fails the download: nothing is written
// outside the chosen folder.
struct TFolderFetch;
void DownloadFolder(ftp::TFtpClient &client, const QString &name, const QString &localParent,
                    TFolderFetch &fetch);

// Runs runDownload on a thread of its own and reports to the thread that created it.
class TDownloadTask : public QObject
{
    Q_OBJECT

public:
    explicit TDownloadTask(const TDownloadRequest &request, QObject *parent = nullptr);
    // Cancels and waits for the thread.
    ~TDownloadTask() override;

    void start();
    // Ends the download as soon as the current wait notices (within a fraction of a second).
    void cancel();
    bool isRunning() const { return m_running; }
    const TDownloadRequest &request() const { return m_request; }
    // Valid after finished().
    TDownloadResult result() const;

Q_SIGNALS:
    // At most every 100 ms, and once at the end.
    // total is -1 while unknown.
    void progress(qint64 bytes, qint64 bytesPerSecond, const QString &currentFile, qint64 total);
    void finished(bool ok);

private:
    TDownloadRequest m_request;
    std::thread m_thread;
    std::atomic_bool m_cancel{false};
    bool m_running = false;
    mutable std::mutex m_lock;
    TDownloadResult m_result;
};

} // namespace notavo
