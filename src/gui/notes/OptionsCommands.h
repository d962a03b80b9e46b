#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace notavo {

class INotesHost;
class IShell;
class TAppConfigMgr;
class TOptionsCommands;
class TSysHotKey;

// The commands that open the options dialog, the shortcut list and the About box over the
// notes window. Confirming the options from the Tools menu writes Config.ini at once and
// asks the window to apply the settings again; the global hotkey is off while the dialog is
// open (so it can be typed into the hotkey field) and on again afterwards in every case.
class TOptionsCommands : public QObject
{
    Q_OBJECT

public:
    TOptionsCommands(INotesHost &host, TAppConfigMgr &config, IShell &shell,
                     QObject *parent = nullptr);

    QAction *ConfigAction() const { return m_actions[0]; }
    QAction *HotKeyListAction() const { return m_actions[1]; }
    QAction *AboutAction() const { return m_actions[2]; }
    // The three, in that order; the window adds them to itself so that their keys work
    // while no menu is open.
    QList<QAction *> Actions() const { return m_actions; }

    // The window's hotkey component, switched off while the options dialog is open.
    void SetHotKey(TSysHotKey *hotKey) { m_hotKey = hotKey; }

Q_SIGNALS:
    // The options were confirmed from the Tools menu and written: the window applies the
    // settings again (start-up entry, hotkey, desktop display, reminders).
    void settingsChanged();
    // The reminder page was confirmed (from ShutDownAction): the Alarm menu shows the state.
    void alarmSettingsChanged();
    // The desktop page was confirmed (from OnDeskAllAction): the display is applied again.
    void desktopSettingsChanged();

public Q_SLOTS:
    // ConfigAction: the options dialog on its first page.
    void config();
    // For InsertConfigAction (made with the Insert menu): the options dialog on its
    // insert-text page; the new templates are simply used from the next insert on.
    void insertConfig();
    // For ShutDownAction: the options dialog on its reminder page.
    void alarmConfig();
    // For OnDeskAllAction: the options dialog on its desktop page.
    void desktopConfig();
    // HotKeyListAction: the shortcut list.
    void showShortcuts();
    // AboutAction: the About box.
    void showAbout();

private:
    INotesHost &m_host;
    TAppConfigMgr &m_config;
    IShell &m_shell;
    QList<QAction *> m_actions;
    QPointer<TSysHotKey> m_hotKey;
};

} // namespace notavo
