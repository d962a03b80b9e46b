#include "gui/notes/FileCommands.h"

#include "core/Backup.h"
#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/Command.h"
#include "gui/shell/Pickers.h"
#include "gui/widgets/PadMemo.h"
#include "platform/Shell.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProgressDialog>
#include <QThread>

#include <atomic>
#include <thread>

namespace notavo {

namespace {
const QString kFilter = QStringLiteral("Text Files(*.txt);;All Files(*.*)");
} // namespace

TFileCommands::TFileCommands(INotesHost &host, IShell &shell, Hooks hooks, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_shell(shell)
    , m_hooks(std::move(hooks))
{
    static const TCommandSpec commands[] = {
            {"BackUpAction", u"备份(&B)...", QKeyCombination(Qt::ControlModifier, Qt::Key_B)},
            {"LoadFromFileAction", u"打开(&O)...", QKeyCombination(Qt::ControlModifier, Qt::Key_O)},
            {"SaveToFileAction", u"另存为(&A)..."},
    };
    const QList<QAction *> actions = makeCommands(this, commands);
    m_backUp = actions[0];
    m_load = actions[1];
    m_save = actions[2];
    connect(m_backUp, &QAction::triggered, this, [this] {
        const QString folder =
                pickers::folder(m_host.OwnerWindow(), QStringLiteral("请选择备份文件存放文件夹："))
                        .trimmed();
        if (!folder.isEmpty())
            BackUpTo(folder);
    });
    connect(m_load, &QAction::triggered, this, &TFileCommands::LoadFromFile);
    connect(m_save, &QAction::triggered, this, &TFileCommands::SaveToFile);
}

QStringList TFileCommands::BackUpTo(const QString &folder)
{
    const QString target = NormalizeDir(folder.trimmed());
    if (const QString refusal = TBackupJob::Refusal(GetAppPath(), target); !refusal.isEmpty()) {
        MsgBox(m_host.OwnerWindow(), refusal, MsgKind::Error, MsgButton::Ok);
        return {refusal};
    }
    if (m_hooks.saveNotesState)
        m_hooks.saveNotesState();
    if (m_hooks.saveMessengerState)
        m_hooks.saveMessengerState();
    TBackupJob job(GetAppPath(), target);
    const qint64 total = std::max<qint64>(job.TotalBytes(), 1);

    // The copy runs on a thread of its own; the window stays responsive and shows progress.
    QProgressDialog progress(QStringLiteral("正在备份……"), QStringLiteral("取消"), 0, 1000,
                             m_host.OwnerWindow());
    progress.setWindowTitle(QStringLiteral("备份"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    std::atomic_bool cancel{false};
    std::atomic_bool finished{false};
    std::atomic<qint64> done{0};
    QStringList failures;
    connect(&progress, &QProgressDialog::canceled, this, [&cancel] { cancel = true; });
    std::thread worker([&] {
        failures = job.Run(cancel, [&done](qint64 bytes, const QString &) { done = bytes; });
        finished = true;
    });
    while (!finished) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        progress.setValue(static_cast<int>(done * 1000 / total));
        QThread::msleep(10);
    }
    worker.join();
    // Closing the dialog counts as Cancel for it: the answer is taken first.
    const bool cancelled = cancel;
    progress.disconnect(this);
    progress.close();

    if (cancelled) {
        MsgBox(m_host.OwnerWindow(),
               QStringLiteral("备份已取消，已复制的文件保留在“%1”。")
                       .arg(QDir::toNativeSeparators(target)),
               MsgKind::Information, MsgButton::Ok);
        return failures;
    }
    if (!failures.isEmpty())
        MsgBox(m_host.OwnerWindow(),
               QStringLiteral("以下文件未能备份：\n%1").arg(failures.join(QLatin1Char('\n'))),
               MsgKind::Error, MsgButton::Ok);
    m_shell.openDocument(target);
    return failures;
}

void TFileCommands::LoadFromFile()
{
    if (!m_host.ActiveEditor())
        return;
    const QString path = pickers::openFile(m_host.OwnerWindow(), QStringLiteral("打开"), kFilter);
    if (!path.isEmpty() && m_hooks.openFileAsPage)
        m_hooks.openFileAsPage(path);
}

void TFileCommands::SaveToFile()
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    const QString path = pickers::saveFile(m_host.OwnerWindow(), QStringLiteral("另存为"),
                                           QString(), kFilter, QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    try {
        // Every line followed by CR LF, in the program's file encoding; the page itself
        // stays as it is.
        fileutils::writeAtomic(
                path, textcodec::encode(textcodec::crlfLines(editor->PageText()), FileEncoding));
    } catch (const ECoreError &e) {
        MsgBox(m_host.OwnerWindow(), e.message(), MsgKind::Error, MsgButton::Ok);
    }
}

} // namespace notavo
