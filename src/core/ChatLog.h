#pragma once

#include "core/TextCodec.h"

#include <QString>

namespace notavo {

// The messenger's conversation log: chat.txt in a folder (the program folder), and
// chat_bak.txt beside it. Both are written whole, atomically, in FileEncoding with CR LF after
// every line; reading takes any text file (a byte-order mark decides, else UTF-8 or the ANSI
// code page). A log that exists but could not be read is never written over in this run, nor
// is its backup, which may be the only good copy.
class TChatLog
{
public:
    // folder ends with "/"; the program folder by default.
    explicit TChatLog(const QString &folder = QString());

    QString ChatFileName() const { return m_folder + QStringLiteral("chat.txt"); }
    QString BackupFileName() const { return m_folder + QStringLiteral("chat_bak.txt"); }

    // Reads chat.txt and gives its lines joined by "\n" (no break after the last), the text a
    // conversation view shows. A missing file gives an empty text and no error. Never throws:
    // a file that cannot be read gives an empty text, loadError() says why and canSave()
    // becomes false. A file whose bytes are not clean text is read as far as it goes and its
    // original is kept as chat.txt.bad before anything replaces it.
    QString Load();
    // Writes the lines of text (CR, LF or CR LF breaks; a break at the very end adds no line):
    // with withBackup and at least one line to chat_bak.txt first, then in every case to
    // chat.txt. A failed backup does not keep chat.txt from being written; its error is
    // thrown after that. Throws EFileError on failure, and without writing anything when
    // the log could not be read at load.
    void SaveChatLog(const QString &text, bool withBackup);

    const QString &loadError() const { return m_loadError; }
    bool canSave() const { return m_canSave; }
    // The encoding chat.txt was found in at load (FileEncoding when there was none).
    TextEncoding loadedEncoding() const { return m_encoding; }
    const QString &damagedCopy() const { return m_damagedCopy; }

private:
    QString m_folder;
    QString m_loadError;
    QString m_damagedCopy;
    TextEncoding m_encoding = FileEncoding;
    bool m_canSave = true;
};

} // namespace notavo
