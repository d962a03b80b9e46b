#pragma once

#include "core/TextCodec.h"

#include <QString>

namespace notavo {

// The messenger's conversation log: chat.txt in a folder (the program folder), and
// chat_bak.txt beside it. Both are written whole, atomically, in FileEncoding with CR LF after
// every line; lines said since can be appended to chat.txt in between. Reading takes any text
// file (a byte-order mark decides, else UTF-8 or the ANSI code page). A log that exists but
// could not be read is never written over in this run, nor is its backup, which may be the
// only good copy; neither is a log that is a link out of its folder.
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
    // original is kept as chat.txt.bad (or .bad.1, … when that is taken) before anything
    // replaces it. A link out of the folder is read but never written (canSave() false).
    QString Load();
    // Writes the lines of text, every "\n" ending one (an empty last line is kept, so a blank
    // line after an entry survives a restart): with withBackup and at least one line to
    // chat_bak.txt first, then in every case to chat.txt. A failed backup does not keep
    // chat.txt from being written; its error is thrown after that. Throws EFileError on
    // failure, and without writing anything when the log may not be written (canSave()).
    void SaveChatLog(const QString &text, bool withBackup);
    // Appends the lines of text (as SaveChatLog splits them) to chat.txt and has them on the
    // disk; false, with nothing written, when the file is not one of our own to append to (not
    // there yet, in another encoding, not writable for this run): the caller writes it whole.
    // Throws EFileError when the write itself fails.
    bool Append(const QString &text);

    const QString &loadError() const { return m_loadError; }
    bool canSave() const { return m_saveRefusal.isEmpty(); }
    // The encoding chat.txt was found in at load (FileEncoding when there was none).
    TextEncoding loadedEncoding() const { return m_encoding; }
    const QString &damagedCopy() const { return m_damagedCopy; }

private:
    QString m_folder;
    QString m_loadError;
    QString m_damagedCopy;
    TextEncoding m_encoding = FileEncoding;
    QString m_saveRefusal; // why this run does not write the log; empty when it does
};

} // namespace notavo
