#pragma once

#include "TextCodec.h"

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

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
struct PageFile
{
    std::optional<int> number;
    QString title;
    QStringList textLines;

    static PageFile parse(const QString &text, const QString &fallbackTitle);
    // The file's text: number, title, empty line, text lines; every line ends with CR LF.
    static QString format(int number, const QString &title, const QStringList &textLines);
};

// The ordered page files of the Data folder. Position i of Files() is page i; the numbers in
// the files' first lines keep that order across restarts. Every write replaces a file
// atomically. Errors reading or writing a page file throw EFileError.
class TDataManager
{
public:
    // Scans dataDir (default: the program's Data folder).
    explicit TDataManager(const QString &dataDir = DefaultDataDir());

    static QString DefaultDataDir();
    QString DataDir() const { return m_dataDir; }
    const QStringList &Files() const { return m_files; }
    int Count() const { return static_cast<int>(m_files.size()); }
    // .txt files Scan left out because they could not be read; they stay untouched on disk.
    const QStringList &UnreadableFiles() const { return m_unreadable; }

    void Scan();
    TPageItems GetPages() const;
    TPageItem GetPage(int index) const;
    int AddPage(const QString &title);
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
    // Orders files by number with an exchange sort; how it treats equal numbers decides the
    // order of pages that carry the same number.
    static void ExchangeSort(QStringList &files, QList<int> &numbers);

private:
    bool validIndex(int index) const { return index >= 0 && index < Count(); }
    static PageFile readPageFile(const QString &path);
    // Writes a page file whole; oldBytes are its current bytes when the caller has read them.
    static void writePageFile(const QString &path, const QString &text,
                              std::optional<QByteArray> oldBytes = std::nullopt);

    QString m_dataDir;
    QStringList m_files;
    QStringList m_unreadable;
};

} // namespace notavo
