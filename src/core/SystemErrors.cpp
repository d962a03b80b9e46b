#include "core/SystemErrors.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace notavo {

namespace {

struct TCause
{
    int error;
    const char16_t *words;
};

// The causes a user can act on; others keep the system's text alone.
constexpr std::array<TCause, 12> kCauses = {{
        {ENOSPC, u"磁盘已满"},
        {EDQUOT, u"超出了磁盘配额"},
        {EACCES, u"没有权限"},
        {EPERM, u"没有权限"},
        {ENOENT, u"找不到文件或文件夹"},
        {EISDIR, u"是一个文件夹"},
        {ENOTDIR, u"路径中有一项不是文件夹"},
        {EROFS, u"磁盘是只读的"},
        {EFBIG, u"文件太大"},
        {ENAMETOOLONG, u"名称太长"},
        {EEXIST, u"已经存在"},
        {EIO, u"磁盘读写出错"},
}};

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString reasonOfErrno(int error)
{
    const QString text = systemText(error);
    for (const TCause &cause : kCauses) {
        if (cause.error == error)
            return QString::fromUtf16(cause.words) + QStringLiteral("（") + text +
                   QStringLiteral("）");
    }
    return text;
}

QString reasonOfSystemText(const QString &text)
{
    // Qt's own words for a folder where a file was expected.
    if (text.contains(QLatin1String("is a directory"), Qt::CaseInsensitive))
        return QStringLiteral("是一个文件夹（") + text + QStringLiteral("）");
    for (const TCause &cause : kCauses) {
        const QString known = systemText(cause.error);
        if (!known.isEmpty() && text.contains(known, Qt::CaseInsensitive))
            return QString::fromUtf16(cause.words) + QStringLiteral("（") + text +
                   QStringLiteral("）");
    }
    return text;
}

} // namespace notavo
