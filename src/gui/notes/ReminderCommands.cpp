#include "gui/notes/ReminderCommands.h"

#include "core/AppConfigMgr.h"
#include "core/Clock.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/AlarmHighlighter.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/Command.h"
#include "gui/widgets/ClipboardPaste.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/PadMemo.h"
#include "platform/SystemShutdown.h"

#include <QAction>
#include <QMenu>

namespace notavo {

namespace {
constexpr int kTickMilliseconds = 4000;
constexpr int kTicksPerCheck = 15;
constexpr int kShutDownDelaySeconds = 30;
const QString kShutDownMessage = QStringLiteral("这是由Notavo发起的自动关机！");
} // namespace

TReminderCommands::TReminderCommands(INotesHost &host, TAppConfigMgr &config,
                                     const Services &services, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_config(config)
    , m_services(services)
    , m_timeSeparator(reminders::SystemTimeSeparator())
    , m_alarms(services.clock.now())
    , m_shutDownWindow(services.clock.now())
{
    static const TCommandSpec commands[] = {
            {"AlarmTimeAction", u"插入提醒时间(&T)",
             QKeyCombination(Qt::ControlModifier, Qt::Key_T)},
            {"SignCompleteAction", u"插入完成符(&E)",
             QKeyCombination(Qt::ControlModifier, Qt::Key_E)},
            {"AlarmAction", u"定时提醒(&A)", {}, {}, true},
            {"BeepAction", u"声音提醒(&B)", {}, {}, true},
            {"ShutDownAction", u"定时关机(&S)...", {}, {}, true},
    };
    const QList<QAction *> actions = makeCommands(this, commands);
    m_alarmTime = actions[0];
    m_signComplete = actions[1];
    m_alarm = actions[2];
    m_beep = actions[3];
    m_shutDown = actions[4];

    connect(m_alarmTime, &QAction::triggered, this, [this] {
        pasteThroughClipboard(m_host.ActiveEditor(),
                              AlarmStamp(m_services.clock.now(), m_timeSeparator));
    });
    connect(m_signComplete, &QAction::triggered, this, [this] {
        pasteThroughClipboard(m_host.ActiveEditor(), QString(reminders::CompletionMark));
    });
    connect(m_alarm, &QAction::triggered, this, &TReminderCommands::setAlarm);
    connect(m_beep, &QAction::triggered, this, [this](bool on) { m_config.Beep = on; });
    // The check follows the setting, not the click: the options dialog may be cancelled.
    connect(m_shutDown, &QAction::triggered, this,
            [this] { m_shutDown->setChecked(m_config.ShutDown); });

    m_timer.setObjectName(QStringLiteral("j"));
    m_timer.setInterval(kTickMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &TReminderCommands::jTimer);
    m_timer.start();
}

TReminderCommands::~TReminderCommands()
{
    delete m_highlighter;
}

QList<QAction *> TReminderCommands::Actions() const
{
    return {m_alarmTime, m_signComplete, m_alarm, m_beep, m_shutDown};
}

void TReminderCommands::FillMenu(QMenu *menu)
{
    menu->addAction(m_alarmTime);
    menu->addAction(m_signComplete);
    menu->addSeparator();
    menu->addAction(m_alarm);
    menu->addAction(m_beep);
    menu->addAction(m_shutDown);
}

QString TReminderCommands::ShutDownCaption(bool armed, const QDateTime &time, QChar timeSeparator)
{
    return armed ? QStringLiteral("定时关机(&X)@") + reminders::MinuteStamp(time, timeSeparator)
                 : QStringLiteral("定时关机(&S)...");
}

QString TReminderCommands::AlarmStamp(const QDateTime &now, QChar timeSeparator)
{
    return QLatin1Char('@') + reminders::MinuteStamp(now.addSecs(30 * 60), timeSeparator);
}

void TReminderCommands::SyncMenuState()
{
    m_alarm->setChecked(m_config.Alarm);
    m_beep->setChecked(m_config.Beep);
    m_shutDown->setChecked(m_config.ShutDown);
    m_shutDown->setText(ShutDownCaption(m_config.ShutDown, m_config.ShutDownTime, m_timeSeparator));
}

void TReminderCommands::AttachHighlighter()
{
    TPadMemo *first = m_host.PageCount() > 0 ? m_host.EditorAt(0) : nullptr;
    if (m_highlighter && first && m_highlighter->document() == first->document())
        return;
    delete m_highlighter;
    if (first)
        m_highlighter = new TAlarmHighlighter(first->document(), m_timeSeparator);
}

void TReminderCommands::jTimer()
{
    if (++m_ticks < kTicksPerCheck)
        return;
    m_ticks = 0;
    CheckNow();
}

void TReminderCommands::CheckNow()
{
    const QDateTime now = m_services.clock.now();
    checkShutDown(now);
    // While a reminder's tune or box is up, Alarm is off and the ticks do not look again.
    if (m_firing)
        return;
    if (m_config.Alarm)
        checkAlarms(now);
    else
        // Minutes that pass while reminders are off are dealt with: switched on again (by
        // the menu or the options), they do not fire what came due meanwhile.
        m_alarms.Check({}, now);
}

void TReminderCommands::checkShutDown(const QDateTime &now)
{
    // Only the minute counts: seconds set in the options dialog do not delay it.
    const QDateTime &time = m_config.ShutDownTime;
    const QDateTime minute(time.date(), QTime(time.time().hour(), time.time().minute()));
    const bool due = m_config.ShutDown && m_shutDownWindow.Covers(minute, now);
    m_shutDownWindow.Close(now);
    if (!due)
        return;
    // Disarmed first: one request per arming, whatever the system answers.
    m_config.ShutDown = false;
    m_services.shutdown.requestPowerOff(kShutDownMessage, kShutDownDelaySeconds);
}

void TReminderCommands::checkAlarms(const QDateTime &now)
{
    const QPointer<TPadMemo> first = m_host.PageCount() > 0 ? m_host.EditorAt(0) : nullptr;
    if (!first)
        return;
    // Only lines with a stamp can fire: a page of a million lines is not copied line by line
    // every minute.
    const TMemoLineSelection stamped = memoLinesHolding(first->document(), QLatin1Char('@'));
    const QStringList &lines = stamped.lines;
    const std::optional<int> line = m_alarms.Check(lines, now, m_timeSeparator);
    if (!line)
        return;
    m_firing = true;
    m_config.Alarm = false;
    if (m_config.Beep && m_services.playTune)
        m_services.playTune();
    MsgBox(m_host.OwnerWindow(), QStringLiteral("时间到：") + reminders::TrimLine(lines.at(*line)),
           MsgKind::Information, MsgButton::Ok);
    // The page may have changed meanwhile: the mark goes to the line that stands there now,
    // as the user sees it.
    if (first && m_host.PageCount() > 0 && m_host.EditorAt(0) == first)
        appendToLine(first->document(), stamped.numbers.at(*line),
                     QString(reminders::CompletionMark));
    Q_EMIT lineMarked();
    m_config.Alarm = true;
    m_firing = false;
}

void TReminderCommands::setAlarm(bool on)
{
    m_config.Alarm = on;
}

} // namespace notavo
