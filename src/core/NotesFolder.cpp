#include "core/NotesFolder.h"

#include "core/DataManager.h"
#include "core/Errors.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace notavo {

namespace {

const QStringList &notesFiles()
{
    static const QStringList files{QStringLiteral("Config.ini"), QStringLiteral("MSGConfig.ini"),
                                   QStringLiteral("chat.txt"), QStringLiteral("chat_bak.txt")};
    return files;
}

const QStringList &notesFolders()
{
    static const QStringList folders{QStringLiteral("Data"), QStringLiteral("Images")};
    return folders;
}

QFileInfoList pageFiles(const QString &folder)
{
    return QDir(NormalizeDir(folder) + QStringLiteral("Data"))
            .entryInfoList({QStringLiteral("*.txt")}, QDir::Files, QDir::Unsorted);
}

bool pageHasText(const QFileInfo &page)
{
    // A page file larger than this holds text whatever its header; smaller ones are read.
    constexpr qint64 surelyText = 1024 * 1024;
    if (page.size() > surelyText)
        return true;
    QFile f(page.absoluteFilePath());
    if (page.size() == 0 || !f.open(QIODevice::ReadOnly))
        return false;
    const TPageFile parsed = TPageFile::parse(textcodec::decode(f.readAll()), page.baseName());
    return !textcodec::trimBlanks(parsed.text).isEmpty();
}

QDateTime newestPage(const QString &folder)
{
    QDateTime newest;
    for (const QFileInfo &page : pageFiles(folder)) {
        const QDateTime when = page.lastModified();
        if (!newest.isValid() || when > newest)
            newest = when;
    }
    return newest;
}

// The folder a desktop entry starts its program in (its Path key); empty when none.
QString entryFolder(const QString &entry)
{
    QFile f(entry);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    while (!f.atEnd()) {
        const QString line = QString::fromUtf8(f.readLine()).trimmed();
        if (line.startsWith(QLatin1String("Path=")))
            return line.mid(5).trimmed();
    }
    return {};
}

QString canonicalOrClean(const QString &folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(folder) : canonical;
}

// A notes program that runs from somewhere holds the folder's lock (written by QLockFile:
// the process id on the first line). A lock whose process is gone, or is no notes program
// any more, holds nothing.
bool usedByRunningCopy(const QString &folder)
{
    QFile lock(folder + QStringLiteral("Notavo.lock"));
    if (!lock.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const qint64 pid = QString::fromLatin1(lock.readLine()).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return false;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    if (!QFileInfo::exists(proc))
        return false;
    const QString program = QFileInfo(proc + QStringLiteral("/exe")).symLinkTarget();
    // Another user's process does not show its program: it counts as running.
    return program.isEmpty() || QFileInfo(program).fileName().startsWith(QLatin1String("Notavo"));
}

// Copies the notes entries of from into the staging folder; false with the reason when any
// part could not be copied.
bool copyNotes(const QString &from, const QString &staging, QString *error)
{
    QStringList failed;
    for (const QString &name : notesFiles()) {
        const QString source = from + name;
        if (!QFileInfo(source).isFile())
            continue;
        if (!QFile::copy(source, staging + name))
            failed << source;
    }
    for (const QString &name : notesFolders()) {
        if (!QFileInfo(from + name).isDir())
            continue;
        try {
            CopyFolder(from + name, staging + name, true, &failed);
        } catch (const ECoreError &e) {
            failed << e.message();
        }
    }
    if (failed.isEmpty())
        return true;
    // The user knows the files by where they are, not by the copy's temporary name.
    for (QString &path : failed) {
        if (path.startsWith(staging))
            path = from + path.mid(staging.size());
    }
    *error = failed.join(QStringLiteral("，"));
    return false;
}

} // namespace

bool IsNotesEntry(const QString &relativePath)
{
    const QString path = QDir::cleanPath(relativePath);
    if (notesFiles().contains(path))
        return true;
    for (const QString &folder : notesFolders()) {
        if (path == folder || path.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

bool HoldsNotes(const QString &folder)
{
    const QFileInfoList pages = pageFiles(folder);
    return std::any_of(pages.begin(), pages.end(), pageHasText);
}

QStringList OtherNotesFolders(const QString &own, const QString &programDir)
{
    const QString name = QStringLiteral("Notavo");
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    const QString applications =
            QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    QStringList candidates;
    if (!userData.isEmpty())
        candidates << userData + QLatin1Char('/') + name;
    for (const QString &entry :
         {AutoRunEntryPath(name), applications + QStringLiteral("/Notavo.desktop"),
          desktop + QStringLiteral("/Notavo.desktop")})
        candidates << entryFolder(entry);
    candidates << QDir::homePath() + QStringLiteral("/.local/opt/Notavo") << programDir;

    QStringList folders;
    QStringList seen{canonicalOrClean(own)};
    for (const QString &candidate : std::as_const(candidates)) {
        if (textcodec::trimBlanks(candidate).isEmpty() || !QDir::isAbsolutePath(candidate))
            continue;
        const QString key = canonicalOrClean(candidate);
        if (seen.contains(key))
            continue;
        seen << key;
        folders << NormalizeDir(candidate);
    }
    return folders;
}

QString NotesTakeOver::message() const
{
    switch (result) {
    case Result::None:
        break;
    case Result::Copied:
        return QStringLiteral("在“%1”找到了以前的笔记，已拷贝到“%2”，以后就用这里的笔记。"
                              "原来的文件保持不变。")
                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    case Result::InUse:
        return QStringLiteral("以前的笔记在“%1”，另一个 Notavo 正在使用它们。"
                              "请先退出那个 Notavo，再启动本程序，笔记就会拷贝到“%2”。")
                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    case Result::Failed:
        return QStringLiteral("以前的笔记在“%1”，未能拷贝到“%2”：%3\n"
                              "原来的文件保持不变；这次先用空白的笔记本，下次启动时会再试。")
                .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), error);
    }
    return {};
}

NotesTakeOver TakeOverNotes(const QString &own, const QStringList &others)
{
    NotesTakeOver r;
    r.to = NormalizeDir(own);
    if (r.to.isEmpty() || HoldsNotes(r.to))
        return r;
    QDateTime newest;
    for (const QString &folder : others) {
        if (!HoldsNotes(folder))
            continue;
        const QDateTime when = newestPage(folder);
        if (r.from.isEmpty() || when > newest) {
            r.from = NormalizeDir(folder);
            newest = when;
        }
    }
    if (r.from.isEmpty())
        return r;
    if (usedByRunningCopy(r.from)) {
        r.result = NotesTakeOver::Result::InUse;
        return r;
    }

    r.result = NotesTakeOver::Result::Failed;
    if (!QDir().mkpath(r.to)) {
        r.error = QStringLiteral("无法建立文件夹");
        return r;
    }
    // Beside the own folder's files, so that moving the copy into place is a rename.
    QTemporaryDir staging(r.to + QStringLiteral(".takeover-XXXXXX"));
    if (!staging.isValid()) {
        r.error = staging.errorString();
        return r;
    }
    const QString copy = NormalizeDir(staging.path());
    if (!copyNotes(r.from, copy, &r.error))
        return r;

    // What the own folder holds is an untouched notebook: it goes to the trash rather than
    // being overwritten, and nothing of it is in the way of the copy.
    for (const QString &name : notesFiles() + notesFolders()) {
        const QString path = r.to + name;
        if (QFileInfo(path).exists() && !RecycleFile(path) && !DeleteFileTree(path)) {
            r.error = QStringLiteral("无法移开“%1”").arg(path);
            return r;
        }
    }
    const QStringList copied =
            QDir(copy).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : copied) {
        if (!QDir().rename(copy + name, r.to + name)) {
            r.error = QStringLiteral("无法移入“%1”").arg(r.to + name);
            return r;
        }
    }
    r.result = NotesTakeOver::Result::Copied;
    return r;
}

} // namespace notavo
