#include "net/ftp/FtpNames.h"

#include "core/PubUtils.h"
#include "core/TextCodec.h"

#include <QFileInfo>
#include <QLocale>

#include <cctype>

namespace notavo::ftp {

QString encodeName(const QString &name)
{
    return StrToHex(textcodec::toAnsi(name));
}

bool decodeName(const QByteArray &hex, QString *name)
{
    if (hex.isEmpty() || hex.size() % 2 != 0)
        return false;
    for (const char c : hex) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    }
    *name = textcodec::fromAnsi(HexToStr(QString::fromLatin1(hex)));
    return true;
}

bool isPlainEntryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

QByteArray listingLine(const QFileInfo &info, const QByteArray &listedName, const QDateTime &now)
{
    const QFileDevice::Permissions p = info.permissions();
    QByteArray mode(10, '-');
    mode[0] = info.isDir() ? 'd' : '-';
    const QFileDevice::Permission bits[9] = {
            QFileDevice::ReadOwner, QFileDevice::WriteOwner, QFileDevice::ExeOwner,
            QFileDevice::ReadGroup, QFileDevice::WriteGroup, QFileDevice::ExeGroup,
            QFileDevice::ReadOther, QFileDevice::WriteOther, QFileDevice::ExeOther};
    const char letters[4] = "rwx";
    for (int i = 0; i < 9; ++i) {
        if (p & bits[i])
            mode[i + 1] = letters[i % 3];
    }
    const QDateTime modified = info.lastModified();
    const qint64 age = modified.secsTo(now);
    const bool recent = age >= 0 && age < qint64(182) * 24 * 3600;
    const QString when = QLocale::c().toString(modified, recent ? QStringLiteral("MMM dd HH:mm")
                                                                : QStringLiteral("MMM dd  yyyy"));
    const qint64 size = info.isDir() ? 4096 : info.size();
    return mode + " 1 ftp ftp " + QByteArray::number(size).rightJustified(12, ' ') + ' ' +
           when.toLatin1() + ' ' + listedName;
}

QList<TListEntry> parseListing(const QByteArray &text)
{
    QList<TListEntry> entries;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.trimmed().isEmpty())
            continue;
        // Fields separated by runs of blanks; the name is everything after the last field.
        QList<QByteArray> fields;
        qsizetype pos = 0;
        qsizetype nameStart = -1;
        const int wanted = (line.at(0) == '-' || line.at(0) == 'd' || line.at(0) == 'l') ? 8 : 3;
        while (pos < line.size() && fields.size() < wanted) {
            while (pos < line.size() && line.at(pos) == ' ')
                ++pos;
            const qsizetype start = pos;
            while (pos < line.size() && line.at(pos) != ' ')
                ++pos;
            if (pos > start)
                fields.append(line.mid(start, pos - start));
        }
        if (fields.size() < wanted || pos >= line.size())
            continue;
        nameStart = pos + 1;
        TListEntry e;
        e.name = line.mid(nameStart);
        if (wanted == 8) {
            e.isDir = fields.at(0).startsWith('d');
            e.size = fields.at(4).toLongLong();
            e.stamp = fields.at(5) + ' ' + fields.at(6) + ' ' + fields.at(7);
            if (line.at(0) == 'l') {
                const qsizetype arrow = e.name.indexOf(" -> ");
                if (arrow >= 0)
                    e.name.truncate(arrow);
            }
        } else {
            // 01-05-24  12:00PM       <DIR>          name
            e.isDir = fields.at(2) == "<DIR>";
            e.size = e.isDir ? 0 : fields.at(2).toLongLong();
            e.stamp = fields.at(0) + ' ' + fields.at(1);
        }
        entries.append(e);
    }
    return entries;
}

} // namespace notavo::ftp
