#include "core/Backup.h"

#include "core/SystemErrors.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace notavo {

namespace {
constexpr qint64 kChunk = qint64(1) << 20;
} // namespace

TBackupJob::TBackupJob(const QString &programDir, const QString &target)
{
    planFolder(programDir + QStringLiteral("Data"), target + QStringLiteral("Data"));
    // A file that is not there (no chat yet, no address book) is nothing to report.
    const QString files[] = {QStringLiteral("chat.txt"), QStringLiteral("Config.ini"),
                             QStringLiteral("MSGConfig.ini"), QStringLiteral("Rolodata.dat")};
    for (const QString &name : files) {
        if (QFileInfo::exists(programDir + name))
            m_plan.append({programDir + name, target + name, QFileInfo(programDir + name).size()});
    }
}

QString TBackupJob::Refusal(const QString &programDir, const QString &target)
{
    // Resolves what exists of a path, so that a link or "x/../" cannot hide where it leads.
    const auto resolved = [](const QString &path) {
        QString rest;
        QString existing = QDir::cleanPath(QDir(path).absolutePath());
        while (!QFileInfo::exists(existing) && existing != QLatin1String("/")) {
            rest.prepend(QLatin1Char('/') + QFileInfo(existing).fileName());
            existing = QFileInfo(existing).absolutePath();
        }
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
    };
    const QString program = resolved(programDir);
    const QString data = resolved(programDir + QStringLiteral("Data"));
    const QString to = resolved(target);
    if (to == program || to == data || to.startsWith(data + QLatin1Char('/')))
        return QStringLiteral("不能备份到 Notavo 自己的文件夹“%1”中：备份的文件会混入页面。"
                              "请选择其他文件夹。")
                .arg(QDir::toNativeSeparators(to));
    return {};
}

void TBackupJob::planFolder(const QString &source, const QString &target)
{
    const QFileInfoList entries = QDir(source).entryInfoList(
            QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDir::Name);
    for (const QFileInfo &info : entries) {
        const QString to = target + QLatin1Char('/') + info.fileName();
        // A link to a folder is not followed: it could lead back into the backup itself.
        if (info.isDir() && !info.isSymLink())
            planFolder(info.absoluteFilePath(), to);
        else if (info.isFile())
            m_plan.append({info.absoluteFilePath(), to, info.size()});
    }
}

qint64 TBackupJob::TotalBytes() const
{
    qint64 total = 0;
    for (const Copy &c : m_plan)
        total += c.size;
    return total;
}

QString TBackupJob::copyFile(const Copy &copy, const std::atomic_bool &cancel,
                             const std::function<void(qint64)> &progressed)
{
    QFile in(copy.source);
    if (!in.open(QIODevice::ReadOnly))
        return reasonOfSystemText(in.errorString());
    const QString folder = QFileInfo(copy.target).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("无法创建文件夹 \"%1\"").arg(folder);
    const QString part = copy.target + QStringLiteral(".part");
    QFile out(part);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return reasonOfSystemText(out.errorString());
    const auto abandon = [&](const QString &why) {
        out.close();
        QFile::remove(part);
        return why;
    };
    QByteArray chunk;
    while (!in.atEnd()) {
        if (cancel)
            return abandon(QStringLiteral("已取消"));
        chunk = in.read(kChunk);
        if (in.error() != QFileDevice::NoError)
            return abandon(reasonOfSystemText(in.errorString()));
        if (out.write(chunk) != chunk.size())
            return abandon(reasonOfSystemText(out.errorString()));
        if (progressed)
            progressed(chunk.size());
    }
    out.close();
    if (out.error() != QFileDevice::NoError)
        return abandon(reasonOfSystemText(out.errorString()));
    QFile::remove(copy.target);
    if (!QFile::rename(part, copy.target))
        return abandon(QStringLiteral("无法替换 \"%1\"").arg(copy.target));
    return {};
}

QStringList TBackupJob::Run(const std::atomic_bool &cancel,
                            const std::function<void(qint64, const QString &)> &progress)
{
    QStringList failures;
    qint64 done = 0;
    for (const Copy &c : std::as_const(m_plan)) {
        if (cancel)
            break;
        if (progress)
            progress(done, c.source);
        const QString why = copyFile(c, cancel, [&](qint64 bytes) {
            done += bytes;
            if (progress)
                progress(done, c.source);
        });
        if (!why.isEmpty() && !cancel)
            failures << QStringLiteral("%1：%2").arg(QDir::toNativeSeparators(c.source), why);
    }
    return failures;
}

} // namespace notavo
