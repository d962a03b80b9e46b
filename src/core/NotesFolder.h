#pragma once

#include <QString>
#include <QStringList>

namespace notavo {

// Where a user's notes are, whichever way Notavo was installed.
//
// Each copy of the notes program has one folder of its own for the notes (GetAppPath): a copy
// installed by the package keeps them in the user's data folder (~/.local/share/Notavo), a copy
// installed with Setup beside itself (or in the user's data folder when it may not write
// there). So that a user who changes the way Notavo is installed finds the notes again, a copy
// whose own folder holds no notes takes over the newest notes of another installation of the
// same user: they are copied into its own folder, the originals stay where they were, and
// the user is told.

// (PackageMarkName and IsPackageFolder are in core/PubUtils.h.)

// True for the files and folders, relative to a notes folder, that hold the user's notes and
// settings: Config.ini, MSGConfig.ini, the chat log and its backup, Data/ and Images/ with
// what is in them.
bool IsNotesEntry(const QString &relativePath);

// True when the folder's Data holds a page with text in it. A notebook that was only
// started (one empty page, default settings) holds no notes.
bool HoldsNotes(const QString &folder);

// The folders where other installations of this user may keep notes, besides own: the user's
// data folder, the folders of the Notavo entries in autostart, the applications menu and on
// the desktop, Setup's default folder and the program's own folder. Each ends with "/".
QStringList OtherNotesFolders(const QString &own, const QString &programDir);

struct NotesTakeOver
{
    enum class Result {
        None,   // the own folder holds notes, or no other folder does
        Copied, // the notes of from are now in the own folder too
        InUse,  // the notes of from belong to a copy that runs now: nothing was copied
        Failed, // they could not be copied: the own folder is as it was
    };
    Result result = Result::None;
    QString from;
    QString to;
    QString error;
    // What the user is told (empty for None).
    QString message() const;
};

// Takes over the newest notes of the other folders into own when own holds none. Before the
// copy, what own holds (an empty page, default settings) goes to the trash. The copy is made
// beside and then moved into place, so a failure leaves own as it was and the next start
// tries again.
NotesTakeOver TakeOverNotes(const QString &own, const QStringList &others);

} // namespace notavo
