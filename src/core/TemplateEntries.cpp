#include "core/TemplateEntries.h"

#include "core/TextCodec.h"

#include <QStringList>

namespace notavo {

QString CustomEntryOfTemplate(const QString &templateText)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = templateText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = templateText.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << templateText.mid(start, i - start);
        if (c == QLatin1Char('\r') && i + 1 < n && templateText.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << templateText.mid(start);
    return textcodec::toCommaText(lines);
}

QString TemplateOfCustomEntry(const QString &entry)
{
    QString text;
    for (const QString &line : textcodec::fromCommaText(entry))
        text += line + QStringLiteral("\r\n");
    qsizetype end = text.size();
    while (end > 0 &&
           (text.at(end - 1) == QLatin1Char('\r') || text.at(end - 1) == QLatin1Char('\n')))
        --end;
    text.truncate(end);
    return text;
}

} // namespace notavo
