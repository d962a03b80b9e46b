#include "TestEnvironment.h"
#include "core/Reminders.h"

#include <QCoreApplication>

using namespace notavo;
using namespace notavo::reminders;

namespace {
QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
} // namespace

class TestReminders : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void minuteStamp();
    void dueMinute_data();
    void dueMinute();
    void dueLine_data();
    void dueLine();
    void everyLineFiresOnceAcrossChecks();
    void checkedMinutesAreNotLookedAtAgain();
};

void TestReminders::minuteStamp()
{
    QCOMPARE(MinuteStamp(at("2009-05-20 08:05:59")), QStringLiteral("2009-05-20 08:05"));
    QCOMPARE(MinuteStamp(at("0999-01-02 23:00:00"), QLatin1Char('.')),
             QStringLiteral("0999-01-02 23.00"));
    // Now + 30 minutes, as the stamp command inserts it.
    QCOMPARE(MinuteStamp(at("2026-12-15 23:50:10").addSecs(30 * 60)),
             QStringLiteral("2026-12-16 00:20"));
    QCOMPARE(ParseMinuteStamp(QStringLiteral("2026-12-16 00:20")), at("2026-12-16 00:20:00"));
    QCOMPARE(ParseMinuteStamp(QStringLiteral("2026-12-16 00.20"), QLatin1Char('.')),
             at("2026-12-16 00:20:00"));
}

void TestReminders::dueMinute_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("due"); // empty: not an alarm line
    QTest::newRow("plain") << "交周报 @2009-05-22 17:00"
                           << "2009-05-22 17:00";
    QTest::newRow("blanks around") << "  \t交周报 @2009-05-22 17:00  "
                                   << "2009-05-22 17:00";
    QTest::newRow("last @ counts") << "a@b @2009-05-20 08:00"
                                   << "2009-05-20 08:00";
    QTest::newRow("only a stamp") << "@2009-05-20 08:00"
                                  << "2009-05-20 08:00";
    QTest::newRow("done") << "交周报 @2009-05-22 17:00√"
                          << "";
    QTest::newRow("done after blanks") << "交周报 @2009-05-22 17:00 √ "
                                       << "";
    QTest::newRow("text after the stamp") << "x @2009-05-22 17:00 now"
                                          << "";
    QTest::newRow("@ at the end") << "x @2009-05-22 17:00 @"
                                  << "";
    QTest::newRow("no @") << "2009-05-22 17:00"
                          << "";
    QTest::newRow("month 13") << "@2026-13-01 10:00"
                              << "";
    QTest::newRow("short fields") << "@2026-1-5 9:00"
                                  << "";
    QTest::newRow("seconds") << "@2026-01-05 09:00:00"
                             << "";
    QTest::newRow("hour 24") << "@2026-01-05 24:00"
                             << "";
    QTest::newRow("February 30") << "@2026-02-30 10:00"
                                 << "";
    QTest::newRow("blank after @") << "@ 2026-01-05 09:00"
                                   << "";
    QTest::newRow("full-width digits") << "@２０２６-01-05 09:00"
                                       << "";
}

void TestReminders::dueMinute()
{
    QFETCH(QString, line);
    QFETCH(QString, due);
    const auto minute = DueMinute(line);
    QCOMPARE(minute ? MinuteStamp(*minute) : QString(), due);
}

void TestReminders::dueLine_data()
{
    QTest::addColumn<QString>("since");
    QTest::addColumn<QString>("now");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("fired"); // -1: none
    const QStringList two{"a @2026-12-15 10:00", "b @2026-12-15 10:00"};
    QTest::newRow("due this minute")
            << "2026-12-15 09:00:30"
            << "2026-12-15 10:00:40" << QStringList{"x", "a @2026-12-15 10:00"} << 1;
    QTest::newRow("topmost of two") << "2026-12-15 09:00:30"
                                    << "2026-12-15 10:00:10" << two << 0;
    QTest::newRow("a skipped minute still fires")
            << "2026-12-15 09:00:30"
            << "2026-12-15 10:03:00" << QStringList{"a @2026-12-15 10:01"} << 0;
    QTest::newRow("not yet") << "2026-12-15 09:00:30"
                             << "2026-12-15 09:59:59" << QStringList{"a @2026-12-15 10:00"} << -1;
    QTest::newRow("due before the start never fires")
            << "2026-12-15 10:30:00"
            << "2026-12-15 11:00:00" << QStringList{"a @2026-12-15 10:00"} << -1;
    QTest::newRow("due in the start minute")
            << "2026-12-15 10:00:20"
            << "2026-12-15 10:01:20" << QStringList{"a @2026-12-15 10:00"} << -1;
    QTest::newRow("done lines are passed over")
            << "2026-12-15 09:00:00"
            << "2026-12-15 10:00:00" << QStringList{"a @2026-12-15 10:00√", "b @2026-12-15 10:00"}
            << 1;
}

void TestReminders::dueLine()
{
    QFETCH(QString, since);
    QFETCH(QString, now);
    QFETCH(QStringList, lines);
    QFETCH(int, fired);
    const TReminderCheck check(at(qPrintable(since)));
    QCOMPARE(check.DueLine(lines, at(qPrintable(now))).value_or(-1), fired);
}

void TestReminders::everyLineFiresOnceAcrossChecks()
{
    // Two lines due in the same minute, checks a minute apart: both fire, one per check, and
    // never again once marked.
    QStringList page{"a @2026-12-15 10:00", "b @2026-12-15 10:00", "c @2026-12-15 10:02"};
    TReminderCheck check(at("2026-12-15 09:00:07"));
    QStringList fired;
    for (QDateTime now = at("2026-12-15 09:59:07"); now <= at("2026-12-15 10:05:07");
         now = now.addSecs(60)) {
        if (const auto line = check.Check(page, now)) {
            fired << QStringLiteral("%1 %2").arg(MinuteStamp(now), page[*line].left(1));
            page[*line] += CompletionMark;
        }
    }
    QCOMPARE(fired,
             (QStringList{"2026-12-15 10:00 a", "2026-12-15 10:01 b", "2026-12-15 10:02 c"}));
}

void TestReminders::checkedMinutesAreNotLookedAtAgain()
{
    // A line written for a minute a check has already dealt with is in the past: it never
    // fires, as one written before the start. One for the minute of the next check does.
    TReminderCheck check(at("2026-12-15 09:00:00"));
    QVERIFY(!check.Check({}, at("2026-12-15 10:00:20")));
    const QStringList page{"late @2026-12-15 10:00", "next @2026-12-15 10:01"};
    QCOMPARE(check.Check(page, at("2026-12-15 10:01:20")).value_or(-1), 1);

    // The shutdown time uses the same window: covered once, by the first check in its minute.
    TDueWindow window(at("2026-12-15 09:00:00"));
    const QDateTime armed = at("2026-12-15 10:00:00");
    QVERIFY(window.Covers(armed, at("2026-12-15 10:00:59")));
    window.Close(at("2026-12-15 10:00:59"));
    QVERIFY(!window.Covers(armed, at("2026-12-15 10:01:59")));
    // A skipped minute: the check two minutes on still covers it.
    TDueWindow skipped(at("2026-12-15 09:59:30"));
    QVERIFY(skipped.Covers(armed, at("2026-12-15 10:01:10")));
}

NOTAVO_TEST_CORE_MAIN(TestReminders)
#include "tst_reminders.moc"
