#include "gui/notes/OptionsCommands.h"

#include "core/AppConfigMgr.h"
#include "core/Errors.h"
#include "gui/dialogs/AboutFrm.h"
#include "gui/dialogs/ConfigFrm.h"
#include "gui/dialogs/ShortcutsFrm.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/Command.h"
#include "gui/shell/SessionEnd.h"
#include "gui/shell/SysHotKey.h"

#include <QAction>
#include <QWidget>

#include <array>

namespace notavo {

namespace {

// The insert-text page is opened from the Insert menu's own InsertConfigAction, which
// calls insertConfig().
const std::array<TCommandSpec, 3> kCommands = {{
        {"ConfigAction", u"设置(&O)...", QKeyCombination(Qt::Key_F8)},
        {"HotKeyListAction", u"快捷键(&S)..."},
        {"AboutAction", u"关于(&A)"},
}};

// Switches the hotkey off for as long as it lives.
class THotKeyPause
{
public:
    explicit THotKeyPause(TSysHotKey *hotKey)
        : m_hotKey(hotKey)
    {
        if (m_hotKey)
            m_hotKey->DisableAll();
    }
    ~THotKeyPause()
    {
        if (m_hotKey)
            m_hotKey->EnableAll();
    }
    THotKeyPause(const THotKeyPause &) = delete;
    THotKeyPause &operator=(const THotKeyPause &) = delete;

private:
    QPointer<TSysHotKey> m_hotKey;
};

} // namespace

TOptionsCommands::TOptionsCommands(INotesHost &host, TAppConfigMgr &config, IShell &shell,
                                   QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_config(config)
    , m_shell(shell)
{
    m_actions = makeCommands(this, kCommands);
    connect(ConfigAction(), &QAction::triggered, this, &TOptionsCommands::config);
    connect(HotKeyListAction(), &QAction::triggered, this, &TOptionsCommands::showShortcuts);
    connect(AboutAction(), &QAction::triggered, this, &TOptionsCommands::showAbout);
}

void TOptionsCommands::config()
{
    const THotKeyPause pause(m_hotKey);
    QWidget *owner = m_host.OwnerWindow();
    if (!ShowConfigDialog(owner, m_config, TConfigForm::GeneralPage))
        return;
    try {
        m_config.Save();
    } catch (const ECoreError &e) {
        // The choices hold for this run all the same; the user learns they were not kept.
        reportToUser(owner, e.message(), MsgKind::Error);
    }
    Q_EMIT settingsChanged();
}

void TOptionsCommands::insertConfig()
{
    ShowConfigDialog(m_host.OwnerWindow(), m_config, TConfigForm::InsertTextPage);
}

void TOptionsCommands::alarmConfig()
{
    if (ShowConfigDialog(m_host.OwnerWindow(), m_config, TConfigForm::AlarmPage))
        Q_EMIT alarmSettingsChanged();
}

void TOptionsCommands::desktopConfig()
{
    if (ShowConfigDialog(m_host.OwnerWindow(), m_config, TConfigForm::DesktopPage))
        Q_EMIT desktopSettingsChanged();
}

void TOptionsCommands::showShortcuts()
{
    ShowShortcutList(m_host.OwnerWindow());
}

void TOptionsCommands::showAbout()
{
    ShowAboutBox(m_host.OwnerWindow(), m_shell);
}

} // namespace notavo
