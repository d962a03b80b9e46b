#pragma once

#include "gui/dialogs/BaseFrm.h"
#include "net/ftp/DownloadTask.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace notavo {

class IShell;

// Shows a running attachment download: bytes so far of the whole (with the share done, once
// the sender's listings told the total), speed, the file being written, and a Cancel button. exec()
// starts the download and closes when it ends (accepted when it succeeded); the window stays
// responsive meanwhile, as the transfer runs on its own thread.
class TDownloadProgressForm : public TBaseForm
{
    Q_OBJECT

public:
    TDownloadProgressForm(const TDownloadRequest &request, QWidget *owner = nullptr);

    int exec() override;
    TDownloadResult result() const { return m_task.result(); }

    QLabel *BytesLabel() const { return m_bytes; }
    QLabel *SpeedLabel() const { return m_speed; }
    QLabel *FileLabel() const { return m_file; }
    QPushButton *CancelButton() const { return m_cancel; }
    QProgressBar *Bar() const { return m_bar; }

    // "512 B", "1.5 KB", "12.0 MB" …
    static QString sizeText(qint64 bytes);

public Q_SLOTS:
    // total is -1 while unknown.
    void showProgress(qint64 bytes, qint64 bytesPerSecond, const QString &currentFile,
                      qint64 total);

private:
    TDownloadTask m_task;
    QLabel *m_bytes;
    QLabel *m_speed;
    QLabel *m_file;
    QPushButton *m_cancel;
    QProgressBar *m_bar;
};

struct TSaveOutcome
{
    bool ok = false;
    QString localPath;
    QString conversationLine; // "最近保存的文件(夹):" + local path + CR LF, on success
    TDownloadResult download;
};

// "Save this item" of the messenger window, after the user chose where: downloads with the
// progress dialog; on failure shows "下载文件…失败！" / "下载文件夹…失败！" and the reason
// (error, OK; not after the user's own Cancel); on success hands the conversation line to
// appendLine and then shows TfrmDownSum for the saved path.
TSaveOutcome SaveAttachmentItem(QWidget *owner, IShell &shell, const TDownloadRequest &request,
                                const std::function<void(const QString &)> &appendLine = {});

} // namespace notavo
