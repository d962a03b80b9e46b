#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>

class QFileInfo;

namespace notavo {

// Find options of SearchText, as bits.
enum SearchOption : int {
    soDown = 1,      // search forward from the end of the selection
    soMatchCase = 2, // compare letters exactly
    soWholeWord = 4, // only matches that are whole words
};

// True when the whole text converts to a 32-bit integer: optional blanks and sign in front,
// decimal digits or "$"/"0x" hexadecimal.
bool IsIntStr(const QString &text);
// The locale's long time format without its time-zone field, which does not read back
// reliably and says nothing to a reader of a stamp.
QString LongTimeFormatWithoutZone(const QLocale &locale);
// Trims blanks; if anything is left, ends it with "/".
QString NormalizeDir(const QString &path);
// Trims blanks; if anything is left, removes one trailing "/".
QString ExcludeTrailingDir(const QString &path);
// 1-based position of the last occurrence of c in text; 0 when absent.
int LastCharPos(QChar c, const QString &text);
QString ReplaceChar(const QString &text, QChar from, QChar to);
// Everything but the ASCII letters and digits separates words (CJK included).
bool IsWordDelimiter(QChar c);
// Finds pattern in text from the selection (start, length) on, forward or backward, with the
// SearchOption bits. Returns the 1-based position of the match, 0 when none.
int SearchText(const QString &text, int selStart, int selLength, int options,
               const QString &pattern);
QString StrToHex(const QByteArray &bytes);
QByteArray HexToStr(const QString &text);
QString GetLocalComputerName();

// Moves a file or folder to the desktop's trash; true on success.
bool RecycleFile(const QString &path);
// Deletes a file or a folder with its contents for good; true on success.
bool DeleteFileTree(const QString &path);
bool DirExists(const QString &path);
// Decides whether CopyFolder copies one file (source entry, destination path).
using CopyFilter = std::function<bool(const QFileInfo &source, const QString &destination)>;
// Copies the files of source into destination (created with its parents), overwriting; with
// recursive on, sub-folders too; with copyIf, only the files it accepts. Each file is replaced in
// one step (copied to a temporary name, then renamed), so a file in use or a copy that breaks off
// never leaves a damaged file; a file copied onto itself stays as it is. Failed copies are skipped
// and, when failed is given, their destination paths appended to it. Throws EFileError only when
// the destination folder cannot be created (an empty destination included).
void CopyFolder(const QString &source, const QString &destination, bool recursive,
                QStringList *failed = nullptr, const CopyFilter &copyIf = {});
// Adds or removes the log-in start entry for this program (an XDG autostart file named after
// name, or the application name when empty) that runs it with the given parameters. Returns
// false only when writing or removing the entry failed.
bool SetAutoRun(bool on, bool currentUserOnly, const QString &name, const QString &parameters);
// The Exec value of a desktop entry for one argument: quoted, with the characters the
// desktop-entry format gives a meaning escaped.
QString desktopExecQuote(const QString &arg);
// A value for a desktop entry's key: line breaks, which would end the entry, become blanks.
QString desktopValue(const QString &s);
// The autostart entry's path for a name.
QString AutoRunEntryPath(const QString &name);

// The file a package puts beside the programs it installs: that folder belongs to the
// package, which keeps every user's notes in the user's data folder, and Setup installs
// nothing over it.
QString PackageMarkName();
bool IsPackageFolder(const QString &programDir);

// The folder that holds every file the program writes or keeps (Config.ini, Data/, the
// messenger's files): NOTAVO_HOME when set; else, for a program installed by the package
// (IsPackageFolder), the user's data folder ($XDG_DATA_HOME/Notavo), for root too, so that
// nothing is written into the package's folder; else the program's own folder when the user
// may write there, else the user's data folder. Ends with "/".
QString GetAppPath();
// The rule of GetAppPath with its inputs given (empty home: NOTAVO_HOME not set).
QString ChooseAppPath(const QString &home, const QString &programDir, bool programDirWritable,
                      const QString &userDataDir, bool packageFolder = false);
// NormalizeDir(GetAppPath() + name).
QString GetAppSubDir(const QString &name);
// The folder of the program file, where the files that ship with it are. Ends with "/".
QString GetProgramDir();

} // namespace notavo
