#include "core/ChatLog.h"

#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/PubUtils.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <optional>

namespace notavo {

TChatLog::TChatLog(const QString &folder)
    : m_folder(folder.isEmpty() ? GetAppPath() : NormalizeDir(folder))
{}

QString TChatLog::Load()
{
    m_loadError.clear();
    m_damagedCopy.clear();
    m_encoding = FileEncoding;
    m_canSave = true;
    const QString path = ChatFileName();
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return {};
    try {
        // A folder, a pipe or a device in the log's place is never read (a pipe would block)
        // and never replaced.
        if (!info.isFile())
            throw EFileError(QStringLiteral("\"%1\" 不是普通文件").arg(path));
        const QByteArray bytes = fileutils::readAll(path);
        bool clean = true;
        const QString text = textcodec::decode(bytes, &m_encoding, &clean);
        if (!clean) {
            const QString copy = path + QStringLiteral(".bad");
            QFile::remove(copy);
            if (!QFile::copy(path, copy))
                throw EFileError(QStringLiteral("无法保存损坏的聊天记录 \"%1\" 的副本").arg(path));
            m_damagedCopy = copy;
            m_loadError = QStringLiteral("聊天记录 \"%1\" 已损坏，只读出了能识别的部分；"
                                         "原文件已另存为 \"%2\"。")
                                  .arg(path, copy);
        }
        return textcodec::splitLines(text).join(QLatin1Char('\n'));
    } catch (const ECoreError &e) {
        m_canSave = false;
        m_loadError = QStringLiteral("无法读取聊天记录 \"%1\"，本次运行不会改写它。\n%2")
                              .arg(path, e.message());
        return {};
    }
}

void TChatLog::SaveChatLog(const QString &text, bool withBackup)
{
    if (!m_canSave)
        throw EFileError(QStringLiteral("启动时无法读取聊天记录 \"%1\"，因此没有改写它，"
                                        "本次运行中的聊天内容未保存。")
                                 .arg(ChatFileName()));
    const QStringList lines = textcodec::splitLines(text);
    const QByteArray bytes = textcodec::encode(textcodec::joinLinesCrLf(lines), FileEncoding);
    std::optional<EFileError> backupError;
    if (withBackup && !lines.isEmpty()) {
        try {
            fileutils::writeAtomic(BackupFileName(), bytes);
        } catch (const EFileError &e) {
            backupError = e;
        }
    }
    fileutils::writeAtomic(ChatFileName(), bytes);
    if (backupError)
        throw *backupError;
}

} // namespace notavo
