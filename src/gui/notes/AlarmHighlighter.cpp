#include "gui/notes/AlarmHighlighter.h"

#include "core/Reminders.h"

#include <QPalette>
#include <QRegularExpression>
#include <QTextCharFormat>

namespace notavo {

TAlarmHighlighter::TAlarmHighlighter(QTextDocument *document, QChar timeSeparator)
    : QSyntaxHighlighter(document)
    , m_timeSeparator(timeSeparator)
{}

TAlarmHighlighter::LineKind TAlarmHighlighter::Classify(const QString &line, QChar timeSeparator,
                                                        int *stampStart)
{
    const QString trimmed = reminders::TrimLine(line);
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return LineKind::Plain;
    if (stampStart)
        *stampStart = static_cast<int>(line.indexOf(trimmed) + at);
    if (trimmed.endsWith(reminders::CompletionMark))
        return LineKind::Done;
    if (reminders::DueMinute(line, timeSeparator))
        return LineKind::Alarm;
    // Something that wants to be a stamp: digits, dashes, a blank and the time separator.
    static const QRegularExpression looksLikeStamp(
            QStringLiteral("^\\d{1,4}-\\d{1,2}-\\d{1,2}\\s+\\d{1,2}\\D\\d{1,2}"));
    return looksLikeStamp.match(trimmed.mid(at + 1)).hasMatch() ? LineKind::Malformed
                                                                : LineKind::Plain;
}

void TAlarmHighlighter::highlightBlock(const QString &text)
{
    // Most blocks hold no stamp at all; a page of many lines is looked through quickly.
    if (!text.contains(QLatin1Char('@')))
        return;
    // A block may hold several lines (grouped lines end at U+2028); each is shown on its own.
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(QChar::LineSeparator, start);
        if (end < 0)
            end = text.size();
        highlightLine(text.mid(start, end - start), static_cast<int>(start));
        start = end + 1;
    }
}

void TAlarmHighlighter::highlightLine(const QString &line, int offset)
{
    int stamp = 0;
    const LineKind kind = Classify(line, m_timeSeparator, &stamp);
    const QPalette palette;
    QTextCharFormat format;
    const auto length = static_cast<int>(line.size());
    switch (kind) {
    case LineKind::Plain:
        return;
    case LineKind::Alarm:
        format.setBackground(palette.color(QPalette::AlternateBase));
        format.setForeground(palette.color(QPalette::Link));
        setFormat(offset + stamp, length - stamp, format);
        return;
    case LineKind::Done:
        format.setForeground(palette.color(QPalette::Disabled, QPalette::Text));
        setFormat(offset, length, format);
        return;
    case LineKind::Malformed:
        format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        format.setUnderlineColor(QColor(200, 60, 60));
        setFormat(offset + stamp, length - stamp, format);
        return;
    }
}

} // namespace notavo
