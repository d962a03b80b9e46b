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

// Names of the entries in folder whose bytes are not valid UTF-8, decoded with replacement
// characters for a report. Qt's folder listings leave such entries out without a word.
QStringList undecodableNames(const QString &folder);

} // namespace notavo::fileutils
