#include "core/ChatLog.h"

#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/PubUtils.h"
#include "core/SystemErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

#include <unistd.h>

namespace notavo {

namespace {

// The lines of a text as textcodec::splitLines takes them apart, joined by "\n": every break
// (CR LF, CR or LF) becomes one line feed and a break at the very end goes. Done in place, so
// that a log of many megabytes is never copied line by line.
QString joinedLines(QString text)
{
    if (text.contains(QLatin1Char('\r'))) {
        QChar *const p = text.data();
        const qsizetype n = text.size();
        qsizetype out = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (p[i] == QLatin1Char('\r')) {
                p[out++] = QLatin1Char('\n');
                if (i + 1 < n && p[i + 1] == QLatin1Char('\n'))
                    ++i;
            } else {
                p[out++] = p[i];
            }
        }
        text.truncate(out);
    }
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

// What the log file holds for a conversation text: every line of it (each break, CR LF, CR or
// LF, ends one, so a text that ends in a break has an empty last line) followed by CR LF, in
// the file encoding. Built in one buffer: a long log is never copied line by line.
QByteArray logBytes(QStringView text)
{
    static_assert(FileEncoding == TextEncoding::Utf16LE, "the log is written as UTF-16LE");
    if (text.isEmpty())
        return textcodec::encode(QString(), FileEncoding);
    QByteArray bytes(2 + 2 * (textcodec::crlfUnits(text) + 2), Qt::Uninitialized);
    char *d = bytes.data();
    *d++ = '\xFF';
    *d++ = '\xFE';
    d = textcodec::putCrlfUtf16Le(text, d);
    *d++ = '\r';
    *d++ = '\0';
    *d++ = '\n';
    *d++ = '\0';
    return bytes;
}

} // namespace

TChatLog::TChatLog(const QString &folder)
    : m_folder(folder.isEmpty() ? GetAppPath() : NormalizeDir(folder))
{}

QString TChatLog::Load()
{
    m_loadError.clear();
    m_damagedCopy.clear();
    m_encoding = FileEncoding;
    m_saveRefusal.clear();
    const QString path = ChatFileName();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    if (const QString target = fileutils::linkOutOfFolder(path); !target.isEmpty()) {
        m_loadError = QStringLiteral("聊天记录 \"%1\" 是指向程序文件夹以外的 \"%2\" 的链接，"
                                     "Notavo 不会改写它。")
                              .arg(path, target);
        m_saveRefusal = m_loadError.chopped(1) + QStringLiteral("；本次运行中的聊天内容未保存。");
    }
    try {
        // A folder, a pipe or a device in the log's place is never read (a pipe would block)
        // and never replaced.
        if (!info.isFile())
            throw EFileError(QStringLiteral("\"%1\" 不是普通文件").arg(path));
        bool clean = true;
        // Decoded piece by piece as it is read: a long log never stands in memory twice.
        QString text = fileutils::readText(path, fileutils::MaxReadSize, &m_encoding, &clean);
        if (!clean) {
            const QString copy = fileutils::keepDamagedCopy(path);
            if (copy.isEmpty())
                throw EFileError(QStringLiteral("无法保存损坏的聊天记录 \"%1\" 的副本").arg(path));
            m_damagedCopy = copy;
            // What is written back is clean text: the next start has nothing to copy again.
            text.remove(QChar(0));
            m_loadError = QStringLiteral("聊天记录 \"%1\" 已损坏，只读出了能识别的部分；"
                                         "原文件已另存为 \"%2\"。")
                                  .arg(path, copy);
        }
        return joinedLines(std::move(text));
    } catch (const ECoreError &e) {
        m_loadError = QStringLiteral("无法读取聊天记录 \"%1\"，本次运行不会改写它。\n%2")
                              .arg(path, e.message());
        m_saveRefusal = QStringLiteral("启动时无法读取聊天记录 \"%1\"，因此没有改写它，"
                                       "本次运行中的聊天内容未保存。")
                                .arg(path);
        return {};
    }
}

void TChatLog::SaveChatLog(const QString &text, bool withBackup)
{
    if (!canSave())
        throw EFileError(m_saveRefusal);
    const QByteArray bytes = logBytes(text);
    std::optional<EFileError> backupError;
    if (withBackup && !text.isEmpty()) {
        try {
            if (const QString target = fileutils::linkOutOfFolder(BackupFileName());
                !target.isEmpty())
                throw EFileError(QStringLiteral("聊天记录备份 \"%1\" 是指向程序文件夹以外的 "
                                                "\"%2\" 的链接，Notavo 不会改写它")
                                         .arg(BackupFileName(), target));
            fileutils::writeAtomic(BackupFileName(), bytes);
        } catch (const EFileError &e) {
            backupError = e;
        }
    }
    fileutils::writeAtomic(ChatFileName(), bytes);
    m_encoding = FileEncoding;
    if (backupError)
        throw *backupError;
}

bool TChatLog::Append(const QString &text)
{
    const QString path = ChatFileName();
    const QFileInfo info(path);
    if (!canSave() || m_encoding != FileEncoding || info.isSymLink() || !info.isFile())
        return false;
    const QByteArray bytes = logBytes(text).mid(2);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        throw EFileError(QStringLiteral("无法写入聊天记录 \"%1\"：%2")
                                 .arg(path, reasonOfSystemText(file.errorString())));
    if (file.write(bytes) != bytes.size() || ::fdatasync(file.handle()) != 0)
        throw EFileError(QStringLiteral("无法写入聊天记录 \"%1\"：%2")
                                 .arg(path, reasonOfSystemText(file.errorString())));
    return true;
}

} // namespace notavo
