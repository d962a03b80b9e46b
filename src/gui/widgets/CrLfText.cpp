#include "gui/widgets/CrLfText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace notavo {

namespace {

bool isBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

// Calls line(start, end) for every line of text (the document's raw text: blocks end at
// U+2029, grouped lines at U+2028) until it returns false; the empty line after a final
// break is not passed.
template<typename TLineCall>
void forEachLine(QStringView text, TLineCall line)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (isBreak(text[i])) {
            if (!line(start, i))
                return;
            start = i + 1;
        }
    }
    if (start < n)
        line(start, n);
}

} // namespace

QString crlfText(const QTextDocument *document)
{
    const QString raw = document->toRawText();
    const qsizetype breaks = std::count_if(raw.cbegin(), raw.cend(), isBreak);
    QString text(raw.size() + breaks, Qt::Uninitialized);
    QChar *out = text.data();
    for (const QChar c : raw) {
        if (isBreak(c)) {
            *out++ = QLatin1Char('\r');
            *out++ = QLatin1Char('\n');
        } else {
            *out++ = c;
        }
    }
    return text;
}

QStringList memoLines(const QTextDocument *document)
{
    const QString raw = document->toRawText();
    QStringList lines;
    forEachLine(raw, [&](qsizetype start, qsizetype end) {
        lines << raw.mid(start, end - start);
        return true;
    });
    return lines;
}

QStringList memoLinesAfter(const QTextDocument *document, const QString &marker, int maxCount)
{
    const QString raw = document->toRawText();
    qsizetype from = 0;
    forEachLine(raw, [&](qsizetype start, qsizetype end) {
        if (QStringView(raw).mid(start, end - start) != marker)
            return true;
        from = end + 1;
        return false;
    });
    QStringList lines;
    if (from > raw.size())
        return lines;
    forEachLine(QStringView(raw).mid(from), [&](qsizetype start, qsizetype end) {
        lines << raw.mid(from + start, end - start);
        return lines.size() < maxCount;
    });
    return lines;
}

TMemoLineSelection memoLinesHolding(const QTextDocument *document, QChar c)
{
    const QString raw = document->toRawText();
    TMemoLineSelection selection;
    int number = 0;
    // Lines are found from the character outwards: a page of a million lines holding a few
    // such characters is not taken apart line by line.
    qsizetype searchFrom = 0;
    qsizetype counted = 0; // the line breaks before this offset are in number
    for (qsizetype at = raw.indexOf(c); at >= 0; at = raw.indexOf(c, searchFrom)) {
        number +=
                static_cast<int>(std::count_if(raw.cbegin() + counted, raw.cbegin() + at, isBreak));
        qsizetype start = at;
        while (start > 0 && !isBreak(raw[start - 1]))
            --start;
        qsizetype end = at;
        while (end < raw.size() && !isBreak(raw[end]))
            ++end;
        selection.lines << raw.mid(start, end - start);
        selection.numbers << number;
        counted = at;
        searchFrom = end;
    }
    return selection;
}

bool appendToLine(QTextDocument *document, int index, const QString &text)
{
    if (index < 0)
        return false;
    int first = 0; // the number of the block's first line
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString blockText = block.text();
        const auto lines = static_cast<int>(blockText.count(QChar::LineSeparator)) + 1;
        if (index < first + lines) {
            qsizetype end = -1;
            for (int i = first; i <= index; ++i)
                end = blockText.indexOf(QChar::LineSeparator, end + 1);
            QTextCursor cursor(document);
            cursor.setPosition(block.position() +
                               static_cast<int>(end < 0 ? blockText.size() : end));
            cursor.insertText(text);
            return true;
        }
        first += lines;
    }
    return false;
}

int crlfPosition(const QTextDocument *document, int position)
{
    const QString raw = document->toRawText();
    const qsizetype end = std::clamp<qsizetype>(position, 0, raw.size());
    return position + static_cast<int>(std::count_if(raw.cbegin(), raw.cbegin() + end, isBreak));
}

int documentPosition(const QTextDocument *document, int crlfOffset)
{
    crlfOffset = std::max(crlfOffset, 0);
    const QString raw = document->toRawText();
    qsizetype offset = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const qsizetype width = isBreak(raw[i]) ? 2 : 1;
        if (crlfOffset < offset + width) // on the character, or between CR and LF
            return static_cast<int>(i);
        offset += width;
    }
    return static_cast<int>(raw.size());
}

} // namespace notavo
