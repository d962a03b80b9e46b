#pragma once

#include <QString>

namespace notavo {

// One item of the messenger's attachment list: "File=<full path>" or "Dir=<full path>". The
// same text goes into offers, so the path may be one of another computer (with "\" as its
// delimiter when that computer runs Windows). The text before the first "=" decides: "File"
// is a file, anything else a folder.
struct TAttachmentItem
{
    bool isFile = false;
    QString path;   // the full path, as the text gives it
    QString folder; // the path up to and with its last delimiter
    QString name;   // the last part of the path (a delimiter at the very end is not a part)

    // The item of a path on this computer: a folder when it names one, else a file.
    static TAttachmentItem ofLocalPath(const QString &path);
    static TAttachmentItem file(const QString &path);
    static TAttachmentItem folderItem(const QString &path);
    // "File=…" or "Dir=…".
    QString text() const;
};

TAttachmentItem parseAttachmentItem(const QString &item);

} // namespace notavo
