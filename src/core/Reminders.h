#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace notavo {

// Reminders written into the first page: a line whose trimmed text ends with "@" and a minute
// stamp ("yyyy-mm-dd hh:nn" in local time, the time separator of the locale) comes due in
// that minute; a line ending with the completion mark "√" is done.
namespace reminders {

inline constexpr QChar CompletionMark = QChar(0x221A);

// The one formatting of minute stamps, for writing and comparing alike.
QString MinuteStamp(const QDateTime &time, QChar timeSeparator = QLatin1Char(':'));
// The minute a stamp names, when text is exactly a valid stamp; nullopt otherwise.
std::optional<QDateTime> ParseMinuteStamp(const QString &text,
                                          QChar timeSeparator = QLatin1Char(':'));
// Leading and trailing characters up to U+0020 removed.
QString TrimLine(const QString &line);
// The minute an alarm line is due, or nullopt when the line is no alarm line or is done.
std::optional<QDateTime> DueMinute(const QString &line, QChar timeSeparator = QLatin1Char(':'));

// Decides which line fires at each check. A check every minute that is not aligned to the
// clock can skip a minute (a late timer, a busy event loop, a suspended machine), and two
// lines can come due in the same minute: so a line fires when its minute lies after the
// moment checking began and at or before now, one line per check, the topmost first. Lines
// due before checking began never fire; a fired line is marked done and does not fire again.
class TReminderCheck
{
public:
    // Checking begins at since (the program's start, or when reminders are switched on).
    explicit TReminderCheck(const QDateTime &since);
    void Restart(const QDateTime &since);
    // The index of the line to fire now, if any.
    std::optional<int> DueLine(const QStringList &lines, const QDateTime &now,
                               QChar timeSeparator = QLatin1Char(':')) const;

private:
    QDateTime m_since; // the start of the minute checking began in
};

} // namespace reminders
} // namespace notavo
