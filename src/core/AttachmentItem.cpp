#include "core/AttachmentItem.h"

#include <QFileInfo>

#include <algorithm>

namespace notavo {

namespace {

const QString kFilePrefix = QStringLiteral("File=");
const QString kDirPrefix = QStringLiteral("Dir=");

qsizetype lastDelimiter(const QString &path, qsizetype before)
{
    return std::max(path.lastIndexOf(QLatin1Char('/'), before),
                    path.lastIndexOf(QLatin1Char('\\'), before));
}

TAttachmentItem make(bool isFile, const QString &path)
{
    TAttachmentItem a;
    a.isFile = isFile;
    a.path = path;
    // "/home/u/夹/" names the folder 夹, as "/home/u/夹" does.
    qsizetype end = path.size();
    if (end > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        --end;
    const qsizetype cut = end > 0 ? lastDelimiter(path, end - 1) : -1;
    a.folder = path.left(cut + 1);
    a.name = path.mid(cut + 1, end - cut - 1);
    return a;
}

} // namespace

TAttachmentItem TAttachmentItem::ofLocalPath(const QString &path)
{
    return make(!QFileInfo(path).isDir(), path);
}

TAttachmentItem TAttachmentItem::file(const QString &path)
{
    return make(true, path);
}

TAttachmentItem TAttachmentItem::folderItem(const QString &path)
{
    return make(false, path);
}

QString TAttachmentItem::text() const
{
    return (isFile ? kFilePrefix : kDirPrefix) + path;
}

TAttachmentItem parseAttachmentItem(const QString &item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return make(eq >= 0 && QStringView(item).left(eq) == QLatin1String("File"),
                eq >= 0 ? item.mid(eq + 1) : item);
}

} // namespace notavo
