#pragma once

#include <QChar>
#include <QSyntaxHighlighter>

namespace notavo {

// Shows in the first page which reminders will fire: a valid alarm stamp in a quiet
// highlight colour, a done line (ending in "√") dimmed, and a line that looks like a stamp
// but is malformed ("@2026-13-01 10:00", "@2026-1-5 9:00") underlined. A display aid only:
// the text is never changed.
class TAlarmHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT

public:
    explicit TAlarmHighlighter(QTextDocument *document, QChar timeSeparator = QLatin1Char(':'));

    enum class LineKind { Plain, Alarm, Done, Malformed };
    // How a line is shown, and where its stamp starts (after the last "@").
    static LineKind Classify(const QString &line, QChar timeSeparator, int *stampStart = nullptr);

protected:
    void highlightBlock(const QString &text) override;

private:
    void highlightLine(const QString &line, int offset);

    QChar m_timeSeparator;
};

} // namespace notavo
