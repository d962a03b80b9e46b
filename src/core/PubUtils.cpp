#include "core/PubUtils.h"

#include "core/BaseConfigMgr.h"
#include "core/Errors.h"
#include "core/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>

#include <cstdio>
#include <unistd.h>

namespace notavo {

QString LongTimeFormatWithoutZone(const QLocale &locale)
{
    QString f = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(
            QStringLiteral("\\s*[\\(\\[]?(?<![A-Za-z'])t{1,4}(?![A-Za-z'])[\\)\\]]?"));
    f.remove(zone);
    return f.trimmed();
}

QString desktopExecQuote(const QString &arg)
{
    QString quoted = QStringLiteral("\"");
    for (QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted += QLatin1Char('"');
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    quoted.replace(QLatin1Char('%'), QLatin1String("%%")); // "%" starts a field code
    return quoted;
}

QString desktopValue(const QString &s)
{
    QString v = s;
    v.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return v;
}

bool IsIntStr(const QString &text)
{
    return TBaseConfigMgr::toInteger(text).has_value();
}

QString NormalizeDir(const QString &path)
{
    QString p = textcodec::trimBlanks(path);
    if (!p.isEmpty() && !p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString ExcludeTrailingDir(const QString &path)
{
    QString p = textcodec::trimBlanks(path);
    if (p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return p;
}

int LastCharPos(QChar c, const QString &text)
{
    return static_cast<int>(text.lastIndexOf(c) + 1);
}

QString ReplaceChar(const QString &text, QChar from, QChar to)
{
    QString out = text;
    out.replace(from, to);
    return out;
}

bool IsWordDelimiter(QChar c)
{
    const ushort u = c.unicode();
    return !((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'));
}

int SearchText(const QString &source, int selStart, int selLength, int options,
               const QString &pattern)
{
    const int textLen = static_cast<int>(source.size());
    const int patLen = static_cast<int>(pattern.size());
    if (textLen == 0 || patLen == 0)
        return 0;
    const bool down = options & soDown;
    const bool wholeWord = options & soWholeWord;
    int dir;
    int start;
    int count;
    if (down) {
        dir = 1;
        start = selStart + selLength;
        count = textLen - start - patLen + 1;
        if (count < 0 || start + count > textLen)
            return 0;
    } else {
        dir = -1;
        start = selStart - patLen;
        count = start + 1;
    }
    if (start < 0 || start > textLen)
        return 0;

    // Per-character case mapping keeps every position where it was.
    QString text = source;
    QString pat = pattern;
    if (!(options & soMatchCase)) {
        for (QChar &c : text)
            c = c.toUpper();
        for (QChar &c : pat)
            c = c.toUpper();
    }

    int p = start;
    while (count > 0) {
        if (wholeWord && p != start) {
            // Move to the next word start in the search direction. Forward, a position that
            // already is a word start is kept: skipping its word would pass over the very
            // match that Find Next is looking for.
            auto skip = [&](bool delimiters) {
                while (count > 0 && IsWordDelimiter(text.at(p)) == delimiters) {
                    p += dir;
                    --count;
                }
            };
            if (down) {
                const bool atWordStart =
                        !IsWordDelimiter(text.at(p)) && IsWordDelimiter(text.at(p - 1));
                if (!atWordStart) {
                    skip(false);
                    skip(true);
                    if (count == 0)
                        return 0;
                }
            } else {
                skip(true);
                if (count == 0)
                    return 0;
                skip(false);
                // Running into the start of the text means the word begins there.
                ++p;
                ++count;
            }
        }
        if (QStringView(text).mid(p, patLen) == pat) {
            const int after = p + patLen;
            if (!wholeWord || after >= textLen || IsWordDelimiter(text.at(after)))
                return p + 1;
        }
        p += dir;
        --count;
    }
    return 0;
}

QString StrToHex(const QByteArray &bytes)
{
    return textcodec::toHex(bytes);
}

QByteArray HexToStr(const QString &text)
{
    return textcodec::fromHex(text);
}

QString GetLocalComputerName()
{
    return QSysInfo::machineHostName().left(256);
}

bool RecycleFile(const QString &path)
{
    return QFile::moveToTrash(path);
}

bool DeleteFileTree(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        return QDir(path).removeRecursively();
    if (!info.exists() && !info.isSymLink())
        return false;
    return QFile::remove(path);
}

bool DirExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

namespace {

// Puts a copy of source in place of target without a moment in which target is missing or
// half written: the copy goes to a temporary name beside it and is renamed over it. A
// running program or a loaded library keeps its old file until it ends. A file copied onto
// itself is left alone (removing it first would lose it).
bool replaceWithCopy(const QFileInfo &source, const QString &target)
{
    const QFileInfo existing(target);
    if (existing.exists() && existing.canonicalFilePath() == source.canonicalFilePath())
        return true;
    const QString temporary = existing.absolutePath() + QStringLiteral("/.") + existing.fileName() +
                              QStringLiteral(".part");
    QFile::remove(temporary);
    if (!QFile::copy(source.filePath(), temporary)) {
        QFile::remove(temporary);
        return false;
    }
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace

void CopyFolder(const QString &source, const QString &destination, bool recursive,
                QStringList *failed, const CopyFilter &copyIf)
{
    const QString src = NormalizeDir(source);
    const QString dst = NormalizeDir(destination);
    if (dst.isEmpty() || !QDir().mkpath(dst))
        throw EFileError(QStringLiteral("无法创建文件夹 \"%1\"").arg(destination));
    const QString dstCanonical = QFileInfo(dst).canonicalFilePath();
    const QFileInfoList entries = QDir(src).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString target = dst + entry.fileName();
        // A folder link is not followed (it could lead back into itself), and the
        // destination is never copied into itself when it lies inside the source.
        if (recursive && entry.isDir() && !entry.isSymLink()) {
            if (entry.canonicalFilePath() != dstCanonical)
                CopyFolder(entry.filePath(), target, recursive, failed, copyIf);
            continue;
        }
        if (entry.isDir() || (copyIf && !copyIf(entry, target)))
            continue;
        if (!replaceWithCopy(entry, target) && failed)
            failed->append(target);
    }
}

QString AutoRunEntryPath(const QString &name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::ConfigLocation);
    QString file = name.isEmpty() ? QCoreApplication::applicationName() : name;
    file.replace(QLatin1Char('/'), QLatin1Char('_'));
    return base + QStringLiteral("/autostart/") + file + QStringLiteral(".desktop");
}

bool SetAutoRun(bool on, bool currentUserOnly, const QString &name, const QString &parameters)
{
    // Log-in start entries are per user on the desktops we run on; the machine-wide folder
    // would need administrator rights for every start.
    Q_UNUSED(currentUserOnly);
    const QString entry = AutoRunEntryPath(name);
    if (!on) {
        if (!QFileInfo::exists(entry))
            return true;
        return QFile::remove(entry);
    }
    if (!QDir().mkpath(QFileInfo(entry).absolutePath()))
        return true; // nowhere to write: like a key that cannot be opened
    const QString program = QCoreApplication::applicationFilePath();
    QString exec = desktopExecQuote(program);
    if (!parameters.isEmpty())
        exec += QLatin1Char(' ') + desktopValue(parameters);
    const QString title = name.isEmpty() ? QCoreApplication::applicationName() : name;
    const QString content = QStringLiteral("[Desktop Entry]\n"
                                           "Type=Application\n"
                                           "Name=%1\n"
                                           "Exec=%2\n"
                                           "Path=%3\n"
                                           "Terminal=false\n"
                                           "X-GNOME-Autostart-enabled=true\n")
                                    .arg(desktopValue(title), exec,
                                         desktopValue(QFileInfo(program).absolutePath()));
    QSaveFile f(entry);
    return f.open(QIODevice::WriteOnly) && f.write(content.toUtf8()) >= 0 && f.commit();
}

QString GetProgramDir()
{
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return NormalizeDir(dir);
}

QString ChooseAppPath(const QString &home, const QString &programDir, bool programDirWritable,
                      const QString &userDataDir, bool packageFolder)
{
    if (!textcodec::trimBlanks(home).isEmpty())
        return NormalizeDir(QDir(home).absolutePath());
    if ((programDirWritable && !packageFolder) || userDataDir.isEmpty())
        return NormalizeDir(programDir);
    return NormalizeDir(userDataDir + QStringLiteral("/Notavo"));
}

QString PackageMarkName()
{
    return QStringLiteral("Notavo.package");
}

bool IsPackageFolder(const QString &programDir)
{
    return !programDir.trimmed().isEmpty() &&
           QFileInfo(NormalizeDir(programDir) + PackageMarkName()).isFile();
}

QString GetAppPath()
{
    const QString program = GetProgramDir();
    return ChooseAppPath(QFile::decodeName(qgetenv("NOTAVO_HOME")), program,
                         ::access(QFile::encodeName(program).constData(), W_OK) == 0,
                         QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
                         IsPackageFolder(program));
}

QString GetAppSubDir(const QString &name)
{
    return NormalizeDir(GetAppPath() + name);
}

} // namespace notavo
