#include "gui/messenger/DownloadProgress.h"

#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/DownSumFrm.h"
#include "gui/shell/DialogSeam.h"

#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace notavo {

TDownloadProgressForm::TDownloadProgressForm(const TDownloadRequest &request, QWidget *owner)
    : TBaseForm(owner)
    , m_task(request)
{
    setObjectName(QStringLiteral("frmDownloadProgress"));
    setWindowTitle(QStringLiteral("正在下载"));
    setPosition(Position::OwnerFormCenter);
    auto *grid = new QGridLayout(this);
    m_bytes = new QLabel(this);
    m_speed = new QLabel(this);
    m_file = new QLabel(this);
    m_file->setWordWrap(true);
    m_file->setMinimumWidth(320);
    m_cancel = new QPushButton(QStringLiteral("取消"), this);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 0); // busy until the total is known
    m_bar->setTextVisible(true);
    m_bar->setAccessibleName(windowTitle());
    grid->addWidget(m_bar, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("已下载:"), this), 1, 0);
    grid->addWidget(m_bytes, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("速度:"), this), 2, 0);
    grid->addWidget(m_speed, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("当前文件:"), this), 3, 0, Qt::AlignTop);
    grid->addWidget(m_file, 3, 1);
    grid->addWidget(m_cancel, 4, 1, Qt::AlignRight);
    showProgress(0, 0, QString(), -1);

    connect(&m_task, &TDownloadTask::progress, this, &TDownloadProgressForm::showProgress);
    connect(&m_task, &TDownloadTask::finished, this,
            [this](bool ok) { done(ok ? Accepted : Rejected); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        m_task.cancel();
    });
}

int TDownloadProgressForm::exec()
{
    m_task.start();
    return TBaseForm::exec();
}

QString TDownloadProgressForm::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    const char *units[] = {"KB", "MB", "GB", "TB"};
    double v = double(bytes) / 1024;
    int u = 0;
    while (v >= 1024 && u < 3) {
        v /= 1024;
        ++u;
    }
    return QStringLiteral("%1 %2").arg(v, 0, 'f', 1).arg(QLatin1String(units[u]));
}

void TDownloadProgressForm::showProgress(qint64 bytes, qint64 bytesPerSecond,
                                         const QString &currentFile, qint64 total)
{
    if (total > 0) {
        const int percent = int(std::min<qint64>(100, bytes * 100 / total));
        m_bytes->setText(QStringLiteral("%1 / %2（%3%）")
                                 .arg(sizeText(bytes), sizeText(total))
                                 .arg(percent));
        m_bar->setRange(0, 100);
        m_bar->setValue(percent);
    } else {
        m_bytes->setText(sizeText(bytes));
        if (total == 0) {
            m_bar->setRange(0, 100);
            m_bar->setValue(100);
        }
    }
    m_speed->setText(sizeText(bytesPerSecond) + QStringLiteral("/秒"));
    if (!currentFile.isEmpty())
        m_file->setText(currentFile);
}

TSaveOutcome SaveAttachmentItem(QWidget *owner, IShell &shell, const TDownloadRequest &request,
                                const std::function<void(const QString &)> &appendLine)
{
    TSaveOutcome outcome;
    {
        TDownloadProgressForm progress(request, owner);
        progress.exec();
        outcome.download = progress.result();
    }
    if (!outcome.download.ok) {
        // What failed, and why: the disk, the colleague gone, no answer, a refusal.
        if (!outcome.download.cancelled)
            MsgBox(owner,
                   outcome.download.detail.isEmpty()
                           ? outcome.download.message
                           : outcome.download.message + QStringLiteral("\n原因：") +
                                     outcome.download.detail,
                   MsgKind::Error, MsgButton::Ok);
        return outcome;
    }
    outcome.ok = true;
    outcome.localPath = outcome.download.localPath;
    outcome.conversationLine = savedConversationLine(outcome.localPath);
    if (appendLine)
        appendLine(outcome.conversationLine);
    TfrmDownSum summary(shell, outcome.localPath, owner);
    if (!dialogseam::take(summary.windowTitle() + QLatin1Char('\n') + outcome.localPath))
        summary.exec();
    return outcome;
}

} // namespace notavo
