#include <QApplication>

#include "OnePageHost.h"
#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "core/Clock.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/ReminderCommands.h"
#include "gui/shell/DialogSeam.h"
#include "platform/fake/FakePlatform.h"

#include <QAction>
#include <QClipboard>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace notavo;

namespace {

class SetClock : public TClock
{
public:
    QDateTime now() const override { return time; }
    QDateTime time;
};

QDateTime at(const char *text)
{
    return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class TestReminderCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firing_data();
    void firing();
    void tuneBeforeBoxAndAlarmOffMeanwhile();
    void twoLinesInOneMinuteFireInTurn();
    void switchedOffAndOnAgain();
    void everyFifteenthTickChecks();
    void insertCommands_data();
    void insertCommands();
    void shutDown();
    void shutDownCaption();
    void menu();

private:
    void start(const char *time, const QString &page, bool grouped = false);
    // The check at the time; the reminder boxes it shows are answered with OK.
    void checkAt(const char *time, int boxes = 0);

    SetClock m_clock;
    TFakeSystemShutdown m_shutdown;
    std::unique_ptr<test::OnePageHost> m_host;
    std::unique_ptr<TAppConfigMgr> m_config;
    std::unique_ptr<TReminderCommands> m_reminders;
    QStringList m_events; // "tune" and the boxes shown, in order
};

void TestReminderCommands::init()
{
    test::resetHome();
    dialogseam::reset();
    m_events.clear();
    m_shutdown = TFakeSystemShutdown();
    m_host = std::make_unique<test::OnePageHost>();
    m_config = std::make_unique<TAppConfigMgr>(test::homeDir() + QStringLiteral("Config.ini"));
    m_config->setSaveOnDestroy(false);
}

void TestReminderCommands::cleanup()
{
    QVERIFY2(dialogseam::unexpected().isEmpty(),
             qPrintable(dialogseam::unexpected().join(QLatin1Char('\n'))));
    dialogseam::reset();
    m_reminders.reset();
    m_config.reset();
    m_host.reset();
}

void TestReminderCommands::start(const char *time, const QString &page, bool grouped)
{
    m_clock.time = at(time);
    // grouped: the page's lines in groups per block, as a page of many lines is held.
    m_host->editor.SetPageText(page, grouped ? 0 : TPadMemo::GroupedPageLines);
    TReminderCommands::Services services{[this] { m_events << QStringLiteral("tune"); }, m_shutdown,
                                         m_clock};
    m_reminders = std::make_unique<TReminderCommands>(*m_host, *m_config, services);
    m_reminders->SyncMenuState();
}

void TestReminderCommands::checkAt(const char *time, int boxes)
{
    for (int i = 0; i < boxes; ++i)
        dialogseam::setNextAnswer(ModalResult::Ok);
    dialogseam::setNextAnswer(ModalResult::Ok); // keeps the seam on when no box is expected
    const qsizetype before = dialogseam::shown().size();
    m_clock.time = at(time);
    m_reminders->CheckNow();
    m_events << dialogseam::shown().mid(before);
    QCOMPARE(dialogseam::pending(), 1);
    dialogseam::reset();
}

void TestReminderCommands::firing_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("box");   // empty: nothing fires
    QTest::addColumn<QString>("after"); // the page afterwards
    QTest::addColumn<bool>("grouped");
    const QString due = QStringLiteral("2026-12-16 10:00");
    for (const bool grouped : {false, true}) {
        const auto newRow = [grouped](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromUtf8(name) +
                                            QLatin1String(grouped ? " (grouped)" : "")));
        };
        newRow("plain") << "交周报 @" + due << "时间到：交周报 @" + due << "交周报 @" + due + "√"
                        << grouped;
        newRow("blanks stay in front of the mark")
                << "x\n  \t交周报 @" + due + "  \ny"
                << "时间到：交周报 @" + due << "x\n  \t交周报 @" + due + "  √\ny" << grouped;
        newRow("several @: the last counts")
                << "a@b @" + due << "时间到：a@b @" + due << "a@b @" + due + "√" << grouped;
        newRow("text after the stamp") << "a @" + due + " ok"
                                       << ""
                                       << "a @" + due + " ok" << grouped;
        newRow("already done") << "a @" + due + "√"
                               << ""
                               << "a @" + due + "√" << grouped;
        newRow("@ at the end") << "a @" + due + "@"
                               << ""
                               << "a @" + due + "@" << grouped;
        newRow("malformed stamp") << "a @2026-12-16 10:0"
                                  << ""
                                  << "a @2026-12-16 10:0" << grouped;
        newRow("another minute") << "a @2026-12-16 10:02"
                                 << ""
                                 << "a @2026-12-16 10:02" << grouped;
        newRow("stamp among lines with @")
                << "me@example.com\n交周报 @" + due + "\n@\nz"
                << "时间到：交周报 @" + due << "me@example.com\n交周报 @" + due + "√\n@\nz"
                << grouped;
    }
}

void TestReminderCommands::firing()
{
    QFETCH(QString, page);
    QFETCH(QString, box);
    QFETCH(QString, after);
    QFETCH(bool, grouped);
    start("2026-12-16 09:00:00", page, grouped);
    QSignalSpy marked(m_reminders.get(), &TReminderCommands::lineMarked);
    checkAt("2026-12-16 10:00:30", box.isEmpty() ? 0 : 1);
    QCOMPARE(m_events, box.isEmpty() ? QStringList() : (QStringList{"tune", box}));
    QCOMPARE(m_host->editor.PageText(), after);
    QCOMPARE(marked.size(), box.isEmpty() ? 0 : 1);
    QCOMPARE(m_host->editor.document()->isModified(), !box.isEmpty());
    QVERIFY(m_config->Alarm);
    // A fired line does not fire again.
    m_events.clear();
    checkAt("2026-12-16 10:01:30");
    QVERIFY(m_events.isEmpty());
}

void TestReminderCommands::tuneBeforeBoxAndAlarmOffMeanwhile()
{
    m_config->Beep = false;
    start("2026-12-16 09:00:00", QStringLiteral("a @2026-12-16 10:00"));
    checkAt("2026-12-16 10:00:01", 1);
    QCOMPARE(m_events, QStringList{"时间到：a @2026-12-16 10:00"}); // no tune with Beep off

    // While the tune plays (and the box is up) the ticks go on: they see Alarm off and do
    // not look again, while the shutdown check still runs.
    m_config->Beep = true;
    m_config->ShutDown = true;
    m_config->ShutDownTime = at("2026-12-16 10:05:00");
    m_host->editor.appendPlainText(QStringLiteral("b @2026-12-16 10:04"));
    bool alarmOff = false;
    TReminderCommands::Services services{[&] {
                                             alarmOff = !m_config->Alarm;
                                             m_clock.time = at("2026-12-16 10:05:10");
                                             m_reminders->CheckNow();
                                         },
                                         m_shutdown, m_clock};
    m_reminders = std::make_unique<TReminderCommands>(*m_host, *m_config, services);
    m_clock.time = at("2026-12-16 10:03:00");
    m_reminders->CheckNow(); // the window of the new object starts here
    dialogseam::setNextAnswer(ModalResult::Ok);
    m_clock.time = at("2026-12-16 10:04:10");
    m_reminders->CheckNow();
    QVERIFY(alarmOff);
    QCOMPARE(dialogseam::shown(), QStringList{"时间到：b @2026-12-16 10:04"});
    QCOMPARE(m_shutdown.requests.size(), 1);
    QVERIFY(m_config->Alarm);
}

void TestReminderCommands::twoLinesInOneMinuteFireInTurn()
{
    // Two lines in one minute and a minute the timer skipped: each fires, one per check,
    // the upper one first, late rather than never.
    start("2026-12-16 09:00:00",
          QStringLiteral("a @2026-12-16 10:00\nb @2026-12-16 10:00\nc @2026-12-16 10:01"));
    checkAt("2026-12-16 09:59:40");
    checkAt("2026-12-16 10:01:50", 1); // 10:00:40 never came
    checkAt("2026-12-16 10:02:50", 1);
    checkAt("2026-12-16 10:03:50", 1);
    checkAt("2026-12-16 10:04:50");
    QCOMPARE(m_events,
             (QStringList{"tune", "时间到：a @2026-12-16 10:00", "tune",
                          "时间到：b @2026-12-16 10:00", "tune", "时间到：c @2026-12-16 10:01"}));
    // Lines due before the start never fire and stay as they are.
    m_reminders.reset();
    m_events.clear();
    start("2026-12-16 10:30:00", QStringLiteral("d @2026-12-16 10:00"));
    checkAt("2026-12-16 10:31:00");
    QVERIFY(m_events.isEmpty());
    QCOMPARE(m_host->editor.toPlainText(), QStringLiteral("d @2026-12-16 10:00"));
}

void TestReminderCommands::switchedOffAndOnAgain()
{
    start("2026-12-16 09:00:00", QStringLiteral("a @2026-12-16 10:00\nb @2026-12-16 10:10"));
    m_reminders->AlarmAction()->trigger();
    QVERIFY(!m_config->Alarm);
    QVERIFY(!m_reminders->AlarmAction()->isChecked());
    checkAt("2026-12-16 10:00:30");
    // On again later: the minute that passed while off does not fire; a later one does.
    m_clock.time = at("2026-12-16 10:05:00");
    m_reminders->AlarmAction()->trigger();
    QVERIFY(m_config->Alarm);
    checkAt("2026-12-16 10:05:30");
    checkAt("2026-12-16 10:10:30", 1);
    QCOMPARE(m_events, (QStringList{"tune", "时间到：b @2026-12-16 10:10"}));

    // Switched off and on again through the options dialog: the same.
    m_config->Alarm = false;
    m_host->editor.appendPlainText(QStringLiteral("c @2026-12-16 10:12"));
    checkAt("2026-12-16 10:12:30");
    m_config->Alarm = true;
    m_reminders->SyncMenuState();
    QVERIFY(m_reminders->AlarmAction()->isChecked());
    checkAt("2026-12-16 10:13:30");
    QCOMPARE(m_events.size(), 2);

    m_reminders->BeepAction()->trigger();
    QVERIFY(!m_config->Beep);
}

void TestReminderCommands::everyFifteenthTickChecks()
{
    start("2026-12-16 09:00:00", QStringLiteral("a @2026-12-16 10:00"));
    QCOMPARE(m_reminders->Timer().interval(), 4000);
    QVERIFY(m_reminders->Timer().isActive());
    m_clock.time = at("2026-12-16 10:00:20");
    dialogseam::setNextAnswer(ModalResult::Ok);
    for (int i = 0; i < 14; ++i)
        m_reminders->jTimer();
    QVERIFY(dialogseam::shown().isEmpty());
    m_reminders->jTimer();
    QCOMPARE(dialogseam::shown(), QStringList{"时间到：a @2026-12-16 10:00"});
}

void TestReminderCommands::insertCommands_data()
{
    QTest::addColumn<QString>("now");
    QTest::addColumn<bool>("stamp");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("stamp") << "2026-12-16 14:05:40" << true << "@2026-12-16 14:35";
    QTest::newRow("stamp past midnight") << "2026-12-15 23:50:00" << true << "@2026-12-16 00:20";
    QTest::newRow("completion mark") << "2026-12-16 14:05:40" << false << "√";
}

void TestReminderCommands::insertCommands()
{
    QFETCH(QString, now);
    QFETCH(bool, stamp);
    QFETCH(QString, inserted);
    start("2026-12-16 09:00:00", QStringLiteral("交周报 XXXX end"));
    QTextCursor cursor = m_host->editor.textCursor();
    cursor.setPosition(4);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    m_host->editor.setTextCursor(cursor);
    m_clock.time = QDateTime::fromString(now, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    (stamp ? m_reminders->AlarmTimeAction() : m_reminders->SignCompleteAction())->trigger();
    QCOMPARE(m_host->editor.toPlainText(), QStringLiteral("交周报 ") + inserted + " end");
    QCOMPARE(QGuiApplication::clipboard()->text(), inserted);
}

void TestReminderCommands::shutDown()
{
    m_config->Alarm = false;
    m_config->ShutDown = true;
    m_config->ShutDownTime = at("2026-12-16 18:00:45"); // the seconds do not count
    start("2026-12-16 17:00:00", QString());
    checkAt("2026-12-16 17:59:30");
    QVERIFY(m_shutdown.requests.isEmpty());
    checkAt("2026-12-16 18:00:10");
    QCOMPARE(m_shutdown.requests.size(), 1);
    QCOMPARE(m_shutdown.requests[0].message, QStringLiteral("这是由Notavo发起的自动关机！"));
    QCOMPARE(m_shutdown.requests[0].delaySeconds, 30);
    QVERIFY(!m_config->ShutDown);
    checkAt("2026-12-16 18:00:50");
    QCOMPARE(m_shutdown.requests.size(), 1);
    // The caption follows at the next menu state sync.
    QVERIFY(m_reminders->ShutDownAction()->isChecked());
    m_reminders->SyncMenuState();
    QCOMPARE(m_reminders->ShutDownAction()->text(), QStringLiteral("定时关机(&S)..."));

    // A refused request changes nothing else; a time in the past never fires.
    m_shutdown.accept = false;
    m_config->ShutDown = true;
    m_config->ShutDownTime = at("2026-12-16 18:10:00");
    checkAt("2026-12-16 18:10:05");
    QCOMPARE(m_shutdown.requests.size(), 2);
    QVERIFY(!m_config->ShutDown);
    m_config->ShutDown = true;
    m_config->ShutDownTime = at("2026-12-16 18:00:00");
    checkAt("2026-12-16 18:11:05");
    QCOMPARE(m_shutdown.requests.size(), 2);
    QVERIFY(m_config->ShutDown);
}

void TestReminderCommands::shutDownCaption()
{
    m_config->ShutDown = true;
    m_config->ShutDownTime = at("2009-05-20 18:00:59");
    start("2026-12-16 09:00:00", QString());
    QCOMPARE(m_reminders->ShutDownAction()->text(),
             QStringLiteral("定时关机(&X)@2009-05-20 18:00"));
    QVERIFY(m_reminders->ShutDownAction()->isChecked());
    // Clicking it opens the options dialog (the window's business); the check stays as set.
    m_reminders->ShutDownAction()->trigger();
    QVERIFY(m_reminders->ShutDownAction()->isChecked());
    m_config->ShutDown = false;
    m_reminders->SyncMenuState();
    QCOMPARE(m_reminders->ShutDownAction()->text(), QStringLiteral("定时关机(&S)..."));
    QVERIFY(!m_reminders->ShutDownAction()->isChecked());
}

void TestReminderCommands::menu()
{
    start("2026-12-16 09:00:00", QString());
    QMenu menu;
    m_reminders->FillMenu(&menu);
    QStringList items;
    for (QAction *a : menu.actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + ' ' + a->text());
    QCOMPARE(items,
             (QStringList{"AlarmTimeAction 插入提醒时间(&T)", "SignCompleteAction 插入完成符(&E)",
                          "-", "AlarmAction 定时提醒(&A)", "BeepAction 声音提醒(&B)",
                          "ShutDownAction 定时关机(&S)..."}));
    QCOMPARE(m_reminders->AlarmTimeAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_T));
    QCOMPARE(m_reminders->SignCompleteAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
}

NOTAVO_TEST_GUI_MAIN(TestReminderCommands)
#include "tst_remindercommands.moc"
