#pragma once

#include "core/Reminders.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;

namespace notavo {

class TClock;
class INotesHost;
class ISystemShutdown;
class TAlarmHighlighter;
class TAppConfigMgr;

// Reminders written into the first page and the scheduled shutdown: the timer that checks
// them once a minute, the Alarm menu's commands, and the highlighting of alarm lines in the
// first page's editor.
//
// A check fires the topmost line of the first page whose minute came since the last check
// that found nothing (one per check, so none is skipped): the tune, the box "时间到：…",
// then the line gets the completion mark. The shutdown time is checked first, in every
// check, also while reminders are off or a reminder box is open.
class TReminderCommands : public QObject
{
    Q_OBJECT

public:
    struct Services
    {
        std::function<void()> playTune; // the reminder tune, returning when it has ended
        ISystemShutdown &shutdown;
        const TClock &clock;
    };
    TReminderCommands(INotesHost &host, TAppConfigMgr &config, const Services &services,
                      QObject *parent = nullptr);
    ~TReminderCommands() override;

    QAction *AlarmTimeAction() const { return m_alarmTime; }
    QAction *SignCompleteAction() const { return m_signComplete; }
    QAction *AlarmAction() const { return m_alarm; }
    QAction *BeepAction() const { return m_beep; }
    // Opens the options dialog on its reminder page; the window connects it and calls
    // SyncMenuState after OK.
    QAction *ShutDownAction() const { return m_shutDown; }
    QList<QAction *> Actions() const;
    void FillMenu(QMenu *menu);

    // The checks of AlarmAction, BeepAction and ShutDownAction and the shutdown caption
    // from the settings.
    void SyncMenuState();
    // Shows the alarm lines of the first page (the window calls it whenever another page
    // comes first).
    void AttachHighlighter();

    // The timer "j": every 4 s; every 15th tick runs the check.
    QTimer &Timer() { return m_timer; }
    void jTimer();
    // One check, as the 15th tick runs it.
    void CheckNow();

    // "定时关机(&X)@<minute stamp>" when armed, else "定时关机(&S)...".
    static QString ShutDownCaption(bool armed, const QDateTime &time, QChar timeSeparator);
    // The stamp AlarmTimeAction inserts: "@" and the minute half an hour after now.
    static QString AlarmStamp(const QDateTime &now, QChar timeSeparator);

Q_SIGNALS:
    // A reminder line of the first page got its completion mark: the desktop shows the
    // page again.
    void lineMarked();

private:
    void checkShutDown(const QDateTime &now);
    void checkAlarms(const QDateTime &now);
    void setAlarm(bool on);

    INotesHost &m_host;
    TAppConfigMgr &m_config;
    Services m_services;
    QChar m_timeSeparator;
    QTimer m_timer;
    int m_ticks = 0;
    reminders::TReminderCheck m_alarms;
    reminders::TDueWindow m_shutDownWindow;
    bool m_firing = false;
    QPointer<TAlarmHighlighter> m_highlighter;
    QAction *m_alarmTime = nullptr;
    QAction *m_signComplete = nullptr;
    QAction *m_alarm = nullptr;
    QAction *m_beep = nullptr;
    QAction *m_shutDown = nullptr;
};

} // namespace notavo
