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

// The time separator of the user's locale (between hours and minutes), ':' on most.
QChar SystemTimeSeparator();

// The one formatting of minute stamps, for writing and comparing alike.
QString MinuteStamp(const QDateTime &time, QChar timeSeparator = QLatin1Char(':'));
// The minute a stamp names, when text is exactly a valid stamp; nullopt otherwise.
std::optional<QDateTime> ParseMinuteStamp(const QString &text,
                                          QChar timeSeparator = QLatin1Char(':'));
// Leading and trailing characters up to U+0020 removed.
QString TrimLine(const QString &line);
// The minute an alarm line is due, or nullopt when the line is no alarm line or is done.
std::optional<QDateTime> DueMinute(const QString &line, QChar timeSeparator = QLatin1Char(':'));

// The minutes a check looks at: a check every minute that is not aligned to the clock can
// skip a minute (a late timer, a busy event loop, a suspended machine), so a check covers
// every minute after the last check that left nothing to do (or after checking began) up to
// its own minute. Whatever came due before checking began is never covered.
class TDueWindow
{
public:
    explicit TDueWindow(const QDateTime &since);
    // Checking begins (again) at since: the program's start, or when it is switched on.
    void Restart(const QDateTime &since);
    // Whether the minute is covered by a check at now.
    bool Covers(const QDateTime &minute, const QDateTime &now) const;
    // A check at now has done all it found: later checks start after now's minute.
    void Close(const QDateTime &now);

private:
    QDateTime m_since; // the start of the last minute already dealt with
};

// Decides which alarm line fires at each check: the topmost unmarked line whose minute the
// check covers, one line per check. The window closes only at a check that finds nothing, so
// two lines due in the same minute fire at two checks in a row; a fired line is marked done
// and does not fire again.
class TReminderCheck
{
public:
    explicit TReminderCheck(const QDateTime &since);
    void Restart(const QDateTime &since);
    // The index of the line to fire at now, if any, without moving the window.
    std::optional<int> DueLine(const QStringList &lines, const QDateTime &now,
                               QChar timeSeparator = QLatin1Char(':')) const;
    // A check at now: the line to fire, if any; when there is none, closes the window.
    std::optional<int> Check(const QStringList &lines, const QDateTime &now,
                             QChar timeSeparator = QLatin1Char(':'));

private:
    TDueWindow m_window;
};

} // namespace reminders
} // namespace notavo
