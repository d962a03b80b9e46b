#pragma once

#include "core/TextCodec.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <utility>

namespace notavo {

// One page as read from disk.
struct TPageItem
{
    int Index = 0;
    QString FileName;
    QString Title;
    QString Content; // every text line followed by CR LF
};
using TPageItems = QList<TPageItem>;

// A page file's lines taken apart: its position number, title and text lines.
//
// A page file is the number, the title, an empty line and the text, each line ending CR LF.
// Files that do not follow that layout lose nothing: a file whose first line is not a number
// is read as a page whose title is the file's base name and whose text is the whole file,
// and a third line that is not empty belongs to the text. Writing such a page puts it into
// the layout with all of that content.
struct TPageFile
{
    std::optional<int> number;
    QString title;
    QString text; // the text lines, each followed by CR LF

    // Takes a file's text apart. The text is taken by value and cut in place: a page of
    // many megabytes is never copied line by line.
    static TPageFile parse(QString fileText, const QString &fallbackTitle);
    // The file's text: number, title, empty line and text, every line ending with CR LF
    // (text may break its lines with CR LF, CR or LF).
    static QString format(int number, const QString &title, QStringView text);
    // The same in the program's file encoding, built in one buffer.
    static QByteArray encode(int number, const QString &title, QStringView text);
    // The size in bytes of what encode gives (FileEncoding is UTF-16).
    static qint64 encodedSize(int number, const QString &title, QStringView text);
};

// What a page file holds next to what the program last read from it or wrote to it.
enum class TFileState {
    Same,    // the same title and text (its position line and encoding do not count)
    Changed, // another program changed the title or the text
    Removed, // the file is gone
};

// The ordered page files of the Data folder. Position i of Files() is page i; the numbers in
// the files' first lines keep that order across restarts. Every write replaces a file
// atomically. Errors reading or writing a page file throw EFileError.
//
// A page may stand in the list before its file exists (AddPendingPage: a page the program
// shows although its file could not be written yet); the first successful SavePage makes
// the file. Scanning never throws: what it could not do is in ScanError().
class TDataManager
{
public:
    // A page is a note a person wrote; a file beyond this is not one, and reading it whole
    // could take the program's memory. Larger files in the Data folder are left out.
    static constexpr qint64 MaxPageSize = qint64(64) * 1024 * 1024;

    // Scans dataDir (default: the program's Data folder).
    explicit TDataManager(const QString &dataDir = DefaultDataDir());

    static QString DefaultDataDir();
    QString DataDir() const { return m_dataDir; }
    const QStringList &Files() const { return m_files; }
    int Count() const { return static_cast<int>(m_files.size()); }
    // .txt files Scan left out, each with the reason; they stay untouched on disk. Files
    // that cannot be read, links that lead out of the Data folder or to something that is
    // not a file, files too large to be a page, names that are not valid UTF-8.
    const QStringList &UnreadableFiles() const { return m_unreadable; }
    // Why the last Scan could not put the files in order (renumbering failed); empty when
    // it could. The pages are still listed in their order.
    const QString &ScanError() const { return m_scanError; }

    void Scan();
    // The titles the last Scan read from the heads of the page files, at the positions of
    // Files() as that scan left them; a null title where the head did not hold the whole
    // title line. Given once: a notebook opens with them and reads each page's text when
    // it needs it.
    QStringList TakeScannedTitles() { return std::exchange(m_scannedTitles, {}); }
    TPageItems GetPages() const;
    TPageItem GetPage(int index) const;
    int AddPage(const QString &title);
    // Lists a new page without writing its file (used when AddPage failed and the window
    // must still show a page); SavePage writes it once it can.
    int AddPendingPage();
    // Takes a page out of the list without touching its file, and lists the file among the
    // unreadable ones with the reason (a page that could not be read when it was loaded).
    void ForgetPage(int index, const QString &reason);
    void SavePage(int index, const QString &title, const QString &text);
    void RenamePage(int index, const QString &title);
    void DeletePage(int index, bool toRecycleBin);
    void MovePage(int from, int to);
    void Renumber();
    static QString NewFileName(const QString &folder);
    // The position number in the file's first line; nullopt when it is not an integer (or
    // the file cannot be read).
    static std::optional<int> ReadOrderNumber(const QString &path);
    static std::optional<int> ReadOrderNumber(QFile &file);
    // Orders files by number as an exchange sort does (for each i, for each j after it, the
    // two swap when number j is smaller); that sort decides the order of pages that carry
    // the same number. The order is worked out in O(n log n), not by exchanging.
    static void ExchangeSort(QStringList &files, QList<int> &numbers);

    // ---- pages that other programs change (a synced folder, a restored backup, an editor)
    //
    // The store remembers the title and text of every page file as it last read it
    // (GetPage: what the window shows) or wrote it, so that a change made by another
    // program is told apart from its own writes. SavePage never writes over such a change:
    // the other version is first kept as a page file of its own, titled
    // "<title>（外部修改）", which is not listed until AdoptFile takes it in.

    // Whether page index still holds what the store knows of it. A page a scan listed but
    // nothing read yet counts as the same unless its file is gone; one the store never
    // listed, read or wrote (a page waiting for its file) counts as the same.
    TFileState CheckPage(int index);
    // Writes the page file's present version to a new page file titled "<title>（外部修改）"
    // (not listed; AdoptFile lists it) and from then on counts that version as known, so
    // the next SavePage writes the window's text over it. Gives the new file's path.
    QString KeepOutsideVersion(int index);
    // The copies KeepOutsideVersion (and SavePage through it) made since the last call.
    QStringList TakeKeptCopies();
    // .txt files in the Data folder that are not listed and would be pages at the next
    // start, in the order a scan would give them.
    QStringList NewFiles() const;
    // Lists a page file that appeared in the Data folder at the end, with its number
    // written into it; gives its position. Read it with GetPage.
    int AdoptFile(const QString &path);
    // Takes a page whose file another program removed out of the list, touching no file,
    // and renumbers the rest.
    void DropRemovedPage(int index);
    // The title a copy of a page changed outside gets.
    static QString OutsideCopyTitle(const QString &title);

private:
    // What identifies one state of a file cheaply: its size and times. Equal stamps mean
    // the content was not touched; different ones only that it may have been.
    struct TFileStamp
    {
        qint64 size = -1;
        qint64 modified = -1;
        qint64 changed = -1;
        bool operator==(const TFileStamp &) const = default;
    };
    struct TKnownPage
    {
        QString title;
        QByteArray textHash;
        std::optional<TFileStamp> stamp; // when the file held exactly this
        // Listed by a scan but not read yet: only its removal counts as a change (the
        // window reads whatever the file holds when it first needs the page).
        bool unread = false;
    };
    static std::optional<TFileStamp> stampOf(const QString &path);
    // The hash of a page's text lines (each ending CR LF) as the file holds them in UTF-16.
    static QByteArray textHash(QStringView crlfText);
    static QByteArray textHashOfEncoded(QByteArrayView utf16le);
    void remember(const QString &path, const QString &title, QStringView crlfText,
                  std::optional<TFileStamp> stamp) const;
    // After the store rewrote a file keeping its text (and title, when given): the file's
    // stamp stands for the known version only when that is what the file holds.
    void restamp(const QString &path, QStringView crlfText, const QString *title = nullptr);
    void renumberFile(int index);

    bool validIndex(int index) const { return index >= 0 && index < Count(); }
    // Why path must not be read or written as a page; empty when it may.
    QString refusal(const QString &path) const;
    TPageFile readPageFile(const QString &path) const;
    QByteArray readPageBytes(const QString &path) const;
    // Writes a page file whole; oldBytes are its current bytes when the caller has read them.
    void writePageFile(const QString &path, const QByteArray &bytes,
                       std::optional<QByteArray> oldBytes = std::nullopt) const;

    QString m_dataDir;
    QStringList m_files;
    QStringList m_unreadable;
    QString m_scanError;
    QStringList m_scannedTitles;
    mutable QHash<QString, TKnownPage> m_known;
    QStringList m_keptCopies;
};

} // namespace notavo
