#pragma once

#include "core/TextCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace notavo::fileutils {

// Files the program reads whole are bounded: a link to a device or a damaged file system can
// never make a read grow without end.
constexpr qint64 MaxReadSize = qint64(256) * 1024 * 1024;

// Reads a whole file of at most maxSize bytes. Throws EFileError with the system's reason
// when it cannot be read or is larger.
QByteArray readAll(const QString &path, qint64 maxSize = MaxReadSize);

// Reads a file the user picked, as readAll, but only when it is a regular file: a named pipe,
// a device, a socket or a folder is refused with the reason in words, and never waited on
// (opening a pipe with no writer would block the caller for good). The check is made on the
// opened file, so a file swapped for a pipe after a look at its name is refused as well.
QByteArray readRegularFile(const QString &path, qint64 maxSize = MaxReadSize);

// Reads a whole text file of at most maxSize bytes and decodes it as textcodec::decode does
// (found and clean as there). A file that begins with a byte-order mark is decoded piece by
// piece as it is read, so that a large page never stands in memory twice, as bytes and as
// text. Throws EFileError as readAll.
QString readText(const QString &path, qint64 maxSize = MaxReadSize, TextEncoding *found = nullptr,
                 bool *clean = nullptr);
// Whether a file of at most maxSize bytes is clean text as textcodec::decode judges it,
// checked piece by piece; false when it cannot be read or is larger.
bool isCleanText(const QString &path, qint64 maxSize = MaxReadSize);

// Replaces a file's content atomically: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. A crash or power loss leaves
// either the old or the new file, never a torn one. Missing parent folders are created.
// Every write is checked as it happens (a full disk fails the write, not a later flush), and
// the size is checked before the rename.
// Throws EFileError with the system's reason on failure; the old file is then untouched.
void writeAtomic(const QString &path, const QByteArray &bytes);

// When path is a symbolic link that leads out of the path's own folder, or nowhere: where it
// leads (or the link's own text); empty otherwise. The program never writes through such a
// link: it would change a file the program does not own.
QString linkOutOfFolder(const QString &path);

// Copies a damaged file beside itself before anything replaces it: "<path>.bad", or when
// that is taken "<path>.bad.1", "<path>.bad.2", …, so that a copy made earlier is never
// replaced. Gives the copy's path; empty when it cannot be made.
QString keepDamagedCopy(const QString &path);

// Names of the entries in folder whose bytes are not valid UTF-8, decoded with replacement
// characters for a report. Qt's folder listings leave such entries out without a word.
QStringList undecodableNames(const QString &folder);

} // namespace notavo::fileutils
