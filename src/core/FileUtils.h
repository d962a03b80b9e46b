#pragma once

#include <QByteArray>
#include <QString>

namespace notavo::fileutils {

// Reads a whole file. Throws EFileError with the system's reason when it cannot be read.
QByteArray readAll(const QString &path);

// Replaces a file's content atomically: the bytes go to a temporary file in the same folder,
// which is flushed to disk and then renamed over the target. A crash or power loss leaves
// either the old or the new file, never a torn one. Missing parent folders are created.
// Throws EFileError with the system's reason on failure; the old file is then untouched.
void writeAtomic(const QString &path, const QByteArray &bytes);

} // namespace notavo::fileutils
