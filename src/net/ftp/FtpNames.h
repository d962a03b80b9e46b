#pragma once

#include "core/Errors.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class QFileInfo;

namespace notavo::ftp {

// A failure of an FTP connection; message() is a short text for the user or a report.
class EFtpError : public ECoreError
{
public:
    using ECoreError::ECoreError;
};

// File and folder names travel as the upper-case hex digits of their GB18030 bytes.
QString encodeName(const QString &name);
// Decodes hex text strictly: an empty text, an odd number of digits or a non-hex character
// gives false. Lower-case digits are accepted.
bool decodeName(const QByteArray &hex, QString *name);

// A name of one folder entry that is safe to join to a local or served folder: not empty,
// no "/" or "\", no NUL, not "." or "..".
bool isPlainEntryName(const QString &name);

// One line of a Unix long listing ("drwxr-xr-x 1 ftp ftp 4096 Jan 05 12:00 name"), for the
// entry described by info under the given listed name; months in English; entries older
// than half a year (or in the future) show the year instead of the time.
QByteArray listingLine(const QFileInfo &info, const QByteArray &listedName, const QDateTime &now);

struct TListEntry
{
    QByteArray name; // as listed
    bool isDir = false;
    qint64 size = 0;
    QByteArray stamp; // the date and time as listed ("Jan 05 12:00", "01-05-24 12:00PM")
};
// Reads a Unix long listing (MS-DOS style "<DIR>" lines too); lines that are neither, such
// as "total 12", are passed over.
QList<TListEntry> parseListing(const QByteArray &text);

} // namespace notavo::ftp
