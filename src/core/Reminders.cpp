#include "core/Reminders.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>

namespace notavo::reminders {

namespace {
QDateTime minuteOf(const QDateTime &t)
{
    return QDateTime(t.date(), QTime(t.time().hour(), t.time().minute()), t.timeSpec());
}
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

QChar SystemTimeSeparator()
{
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    const qsizetype hour = format.indexOf(QRegularExpression(QStringLiteral("[hH]+")));
    if (hour >= 0) {
        qsizetype after = hour;
        while (after < format.size() && format.at(after).toLower() == QLatin1Char('h'))
            ++after;
        if (after < format.size() && !format.at(after).isLetterOrNumber() &&
            !format.at(after).isSpace() && format.at(after) != QLatin1Char('\''))
            return format.at(after);
    }
    return QLatin1Char(':');
}

QString MinuteStamp(const QDateTime &time, QChar timeSeparator)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QStringLiteral("%1-%2-%3 %4%5%6")
            .arg(d.year(), 4, 10, QLatin1Char('0'))
            .arg(d.month(), 2, 10, QLatin1Char('0'))
            .arg(d.day(), 2, 10, QLatin1Char('0'))
            .arg(t.hour(), 2, 10, QLatin1Char('0'))
            .arg(timeSeparator)
            .arg(t.minute(), 2, 10, QLatin1Char('0'));
}

std::optional<QDateTime> ParseMinuteStamp(const QString &text, QChar timeSeparator)
{
    // Exactly the written form: "2026-01-05 09:00", never "2026-1-5 9:00".
    if (text.size() != 16 || text.at(4) != QLatin1Char('-') || text.at(7) != QLatin1Char('-') ||
        text.at(10) != QLatin1Char(' ') || text.at(13) != timeSeparator)
        return std::nullopt;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15})
        if (!isDigit(text.at(i)))
            return std::nullopt;
    const auto number = [&text](int from, int length) {
        return QStringView(text).mid(from, length).toInt();
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime at(date, time);
    // A stamp must read back the same (a minute skipped by a daylight-saving change does not).
    if (!at.isValid() || MinuteStamp(at, timeSeparator) != text)
        return std::nullopt;
    return at;
}

QString TrimLine(const QString &line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && line.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && line.at(to - 1).unicode() <= 0x20)
        --to;
    return line.mid(from, to - from);
}

std::optional<QDateTime> DueMinute(const QString &line, QChar timeSeparator)
{
    const QString trimmed = TrimLine(line);
    if (trimmed.endsWith(CompletionMark))
        return std::nullopt;
    const qsizetype at = trimmed.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return std::nullopt;
    return ParseMinuteStamp(trimmed.mid(at + 1), timeSeparator);
}

TDueWindow::TDueWindow(const QDateTime &since)
{
    Restart(since);
}

void TDueWindow::Restart(const QDateTime &since)
{
    m_since = minuteOf(since);
}

bool TDueWindow::Covers(const QDateTime &minute, const QDateTime &now) const
{
    return minute > m_since && minute <= minuteOf(now);
}

void TDueWindow::Close(const QDateTime &now)
{
    m_since = std::max(m_since, minuteOf(now));
}

TReminderCheck::TReminderCheck(const QDateTime &since)
    : m_window(since)
{}

void TReminderCheck::Restart(const QDateTime &since)
{
    m_window.Restart(since);
}

std::optional<int> TReminderCheck::DueLine(const QStringList &lines, const QDateTime &now,
                                           QChar timeSeparator) const
{
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<QDateTime> due = DueMinute(lines.at(i), timeSeparator);
        if (due && m_window.Covers(*due, now))
            return i;
    }
    return std::nullopt;
}

std::optional<int> TReminderCheck::Check(const QStringList &lines, const QDateTime &now,
                                         QChar timeSeparator)
{
    const std::optional<int> line = DueLine(lines, now, timeSeparator);
    if (!line)
        m_window.Close(now);
    return line;
}

} // namespace notavo::reminders
