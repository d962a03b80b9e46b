#include "gui/notes/MainFrm.h"

#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/Errors.h"
#include "core/HotKeys.h"
#include "core/PubUtils.h"
#include "core/RecoveryFile.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/BTBeeper.h"
#include "gui/notes/DesktopDisplay.h"
#include "gui/notes/EditCommands.h"
#include "gui/notes/FileCommands.h"
#include "gui/notes/FindReplace.h"
#include "gui/notes/InsertCommands.h"
#include "gui/notes/OptionsCommands.h"
#include "gui/notes/OutsideChanges.h"
#include "gui/notes/PageKeys.h"
#include "gui/notes/PageSearchCommand.h"
#include "gui/notes/ReminderCommands.h"
#include "gui/notes/TrayIcon.h"
#include "gui/shell/Command.h"
#include "gui/shell/GuiFonts.h"
#include "gui/shell/Pickers.h"
#include "gui/shell/ProgramLaunchers.h"
#include "gui/shell/SessionEnd.h"
#include "gui/shell/StoredLook.h"
#include "gui/shell/SysHotKey.h"
#include "gui/shell/WindowPlacement.h"
#include "gui/widgets/LayerList.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"
#include "platform/PlatformServices.h"
#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cstdio>
#include <utility>

// Resource initialisation must happen outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace notavo {

namespace {

constexpr int kDefaultWidth = 560;
constexpr int kDefaultHeight = 430;

} // namespace

TMainForm::TMainForm(TDataManager &store, TAppConfigMgr &config, const TPlatformServices &platform,
                     const TClock &clock, TMessengerWiring messenger, QWidget *parent)
    : QMainWindow(parent)
    , m_store(store)
    , m_config(config)
    , m_shell(platform.shell)
{
    initIconResources();
    setObjectName(QStringLiteral("MainForm"));
    setFont(notesWindowFont());
    setWindowIcon(QIcon(QStringLiteral(":/icons/notavo.png")));
    createPanels();
    createActions();
    createFeatures(platform, clock, std::move(messenger));
    wireCommands();
    createMenus();
    createHotKey(platform.hotKeys);
    m_options->SetHotKey(m_sysHotKey);
    setAcceptDrops(true);
    m_normalRectTimer.setSingleShot(true);
    m_normalRectTimer.setInterval(300);
    connect(&m_normalRectTimer, &QTimer::timeout, this, &TMainForm::rememberNormalRect);
    m_pageKeys = new TPageKeys(*this, *m_notebook, *m_tabSet, this);

    m_notebook->LoadPages();
    connect(new TOutsideChanges(m_store, *m_notebook, *this, m_tray->Icon(), this),
            &TOutsideChanges::firstPageReloaded, m_desktop, &TDesktopDisplay::RefreshText);
    ApplySettings();
    setWindowTitle(QStringLiteral("Notavo"));
}

TMainForm::~TMainForm()
{
    m_messenger->Stop(); // a window of its own: it goes with this one
    delete m_pageKeys;
    m_pageKeys = nullptr;
    // The pages go while this window is still whole: their destruction moves the focus and
    // sends events that this window handles.
    delete m_edit;
    m_edit = nullptr;
    delete takeCentralWidget();
}

// ---------------------------------------------------------------- construction

void TMainForm::createPanels()
{
    m_panel1 = new QWidget(this);
    m_panel1->setObjectName(QStringLiteral("Panel1"));
    m_panel1->setAutoFillBackground(true);
    QPalette grey = m_panel1->palette();
    grey.setColor(QPalette::Window, QColor(119, 119, 119));
    m_panel1->setPalette(grey);
    auto *outer = new QVBoxLayout(m_panel1);
    outer->setContentsMargins(1, 1, 1, 1);
    outer->setSpacing(0);

    m_tabSetPanel = new QWidget(m_panel1);
    m_tabSetPanel->setObjectName(QStringLiteral("TabSetPanel"));
    m_tabSetPanel->setFixedHeight(25);
    auto *tabLayout = new QVBoxLayout(m_tabSetPanel);
    tabLayout->setContentsMargins(0, 0, 0, 0);
    m_tabSet = new TPadTabSet(m_tabSetPanel);
    tabLayout->addWidget(m_tabSet);
    outer->addWidget(m_tabSetPanel);

    m_memoPanel = new QWidget(m_panel1);
    m_memoPanel->setObjectName(QStringLiteral("MemoPanel"));
    m_memoPanel->setAutoFillBackground(true);
    auto *memoLayout = new QVBoxLayout(m_memoPanel);
    memoLayout->setContentsMargins(1, 1, 1, 1);
    m_layerList = new TLayerList(m_memoPanel);
    m_layerList->setObjectName(QStringLiteral("LayerList"));
    memoLayout->addWidget(m_layerList);
    outer->addWidget(m_memoPanel, 1);
    setCentralWidget(m_panel1);
}

void TMainForm::createFeatures(const TPlatformServices &platform, const TClock &clock,
                               TMessengerWiring messenger)
{
    m_notebook = new TNotebook(m_store, m_config, *m_tabSet, *m_layerList, *this, this);
    connect(m_notebook, &TNotebook::error, this, &TMainForm::showError);
    connect(m_notebook, &TNotebook::firstPageChanged, this, &TMainForm::firstPageChanged);
    connect(m_notebook, &TNotebook::newPageRequested, m_newPageAction, &QAction::trigger);
    m_edit = new TEditCommands(*this);
    connect(m_notebook, &TNotebook::editorCreated, m_edit, &TEditCommands::Watch);
    m_programs = new TProgramLaunchers(
            m_shell, {"NotepadAction", "CalcAction", "InfoCardAction", "DatewheelAction"}, this);
    m_messenger = new TMessengerLauncher(this, m_config, m_shell, std::move(messenger), this);
    m_insert = new TInsertCommands(*m_notebook, m_config, this);
    m_options = new TOptionsCommands(*m_notebook, m_config, m_shell, this);
    m_findReplace = new TFindReplace(*m_notebook, this);
    m_pageSearch = new TPageSearchCommand(*m_notebook, *this, this);
    m_files = new TFileCommands(*m_notebook, m_shell,
                                {[this] {
                                     // The conversation log goes into the backup as it stands.
                                     m_messenger->SaveState();
                                     SaveNotesState();
                                 },
                                 [this](const QString &path) { OpenFileAsPage(path); }},
                                this);
    m_beeper = new TBTBeeper(platform.tones, this);
    m_beeper->setObjectName(QStringLiteral("Beeper"));
    m_beeper->SetDefaultSound(TPresetSound::psOfficial);
    m_reminders = new TReminderCommands(
            *m_notebook, m_config, {[this] { m_beeper->PlayDefault(); }, platform.shutdown, clock},
            this);
    m_desktop = new TDesktopDisplay(*m_notebook, m_config, platform.deskHook, this);
    // The features' keys work also while their menus are closed.
    for (const QList<QAction *> &actions :
         {m_edit->Actions(), m_programs->Actions(), m_messenger->Actions(), m_insert->Actions(),
          m_options->Actions(), m_findReplace->Actions(), m_files->Actions(),
          m_reminders->Actions(), m_desktop->Actions(), QList<QAction *>{m_pageSearch->Action()}})
        addActions(actions);
    m_tray = new TTrayIcon(windowIcon(),
                           {m_programs->NotepadAction(), m_programs->CalcAction(),
                            m_programs->InfoCardAction(), m_programs->DatewheelAction(),
                            m_messenger->ShowMessagerAction(), m_programs->GameAction(), nullptr,
                            m_options->AboutAction(), m_files->BackUpAction()},
                           m_exitAction, this);
    connect(m_tray, &TTrayIcon::toggleRequested, this, &TMainForm::toggleFromTray);
    connect(m_tray, &TTrayIcon::menuAboutToShow, this, &TMainForm::UpdateTrayMenu);
}

QAction *TMainForm::action(const QString &name) const
{
    // The window's own commands and those of its features.
    if (auto *found = findChild<QAction *>(name))
        return found;
    return m_tray->findChild<QAction *>(name);
}

QSystemTrayIcon *TMainForm::TrayIcon() const
{
    return m_tray->Icon();
}

QMenu *TMainForm::TrayPopupMenu() const
{
    return m_tray->Menu();
}

void TMainForm::createActions()
{
    struct Command
    {
        QAction *TMainForm::*member;
        TCommandSpec command;
    };
    // Every command of the window itself: its name, caption and keys. What each one does is
    // wired in wireCommands(); which menus list it, in createMenus().
    static const Command commands[] = {
            {&TMainForm::m_printAction,
             {"PrintAction", u"打印(&P)...", QKeyCombination(Qt::ControlModifier, Qt::Key_P)}},
            {&TMainForm::m_hideAction,
             {"HideAction", u"隐藏(&H)", QKeyCombination(Qt::Key_Escape)}},
            {&TMainForm::m_exitAction, {"ExitAction", u"退出(&X)"}},
            {&TMainForm::m_newPageAction,
             {"NewPageAction", u"新建(&N)", QKeyCombination(Qt::ControlModifier, Qt::Key_N)}},
            {&TMainForm::m_deletePageAction,
             {"DeletePageAction", u"删除(&D)", QKeyCombination(Qt::ControlModifier, Qt::Key_Delete),
              QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_Delete)}},
            {&TMainForm::m_chgPageTitleAction,
             {"ChgPageTitleAction", u"改标题(&M)", QKeyCombination(Qt::Key_F2)}},
            {&TMainForm::m_nextPageAction,
             {"NextPageAction", u"下一页(&N)", QKeyCombination(Qt::ControlModifier, Qt::Key_Tab)}},
            {&TMainForm::m_prevPageAction,
             {"PrevPageAction", u"上一页(&P)",
              QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Tab),
              QKeyCombination(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Backtab)}},
            {&TMainForm::m_fontAction, {"FontAction", u"字体(&F)..."}},
            {&TMainForm::m_bgColorAction, {"BgColorAction", u"背景色(&C)..."}},
            {&TMainForm::m_wordWrapAction, {"WordWrapAction", u"自动换行(&W)", {}, {}, true}},
            {&TMainForm::m_stayOnTopAction,
             {"StayOnTopAction", u"在最顶层(&T)", QKeyCombination(Qt::Key_F6), {}, true}},
            {&TMainForm::m_readmeAction, {"ReadmeAction", u"自述(&R)..."}},
    };
    for (const Command &c : commands) {
        this->*c.member = makeCommand(this, c.command);
        addAction(this->*c.member); // keys work also for commands that stand in no menu
    }
    m_printAction->setVisible(false);
    m_wordWrapAction->setChecked(true);
}

void TMainForm::wireCommands()
{
    connect(m_hideAction, &QAction::triggered, this, &TMainForm::HideToTray);
    connect(m_exitAction, &QAction::triggered, this, &TMainForm::exitRequested);

    connect(m_newPageAction, &QAction::triggered, m_notebook,
            [this] { m_notebook->CreatePage(m_notebook->NewPageName()); });
    connect(m_deletePageAction, &QAction::triggered, m_notebook, &TNotebook::DeletePage);
    connect(m_chgPageTitleAction, &QAction::triggered, m_notebook, &TNotebook::ChangePageTitle);
    connect(m_nextPageAction, &QAction::triggered, m_notebook, [this] { m_notebook->StepPage(1); });
    connect(m_prevPageAction, &QAction::triggered, m_notebook,
            [this] { m_notebook->StepPage(-1); });

    connect(m_fontAction, &QAction::triggered, this, &TMainForm::chooseFont);
    connect(m_bgColorAction, &QAction::triggered, this, &TMainForm::chooseBackground);
    connect(m_wordWrapAction, &QAction::triggered, this, &TMainForm::setWordWrap);
    connect(m_stayOnTopAction, &QAction::triggered, this, &TMainForm::setStayOnTop);
    connect(m_readmeAction, &QAction::triggered, this,
            [this] { m_shell.openDocument(GetProgramDir() + QStringLiteral("Readme.txt")); });

    connect(m_insert->InsertConfigAction(), &QAction::triggered, m_options,
            &TOptionsCommands::insertConfig);
    connect(m_options, &TOptionsCommands::settingsChanged, this, &TMainForm::ReapplySettings);
    // Reminders and the desktop display: their option pages, and the desktop text after a
    // reminder was marked done.
    connect(m_reminders->ShutDownAction(), &QAction::triggered, m_options,
            &TOptionsCommands::alarmConfig);
    connect(m_options, &TOptionsCommands::alarmSettingsChanged, m_reminders,
            &TReminderCommands::SyncMenuState);
    connect(m_desktop->OnDeskAllAction(), &QAction::triggered, m_options,
            &TOptionsCommands::desktopConfig);
    connect(m_options, &TOptionsCommands::desktopSettingsChanged, m_desktop,
            &TDesktopDisplay::Reapply);
    connect(m_reminders, &TReminderCommands::lineMarked, m_desktop, &TDesktopDisplay::RefreshText);
}

void TMainForm::createMenus()
{
    QMenuBar *bar = menuBar();
    // nullptr stands for a separator.
    auto add = [](QMenu *menu, std::initializer_list<QAction *> actions) {
        for (QAction *a : actions) {
            if (a)
                menu->addAction(a);
            else
                menu->addSeparator();
        }
    };
    auto menu = [bar](const char *objectName, const QString &title) {
        QMenu *m = bar->addMenu(title);
        m->setObjectName(QLatin1String(objectName));
        return m;
    };
    add(menu("FileMenu", QStringLiteral("文件(&F)")),
        {m_files->LoadFromFileAction(), m_files->SaveToFileAction(), nullptr, m_printAction,
         m_files->BackUpAction(), nullptr, m_hideAction, nullptr, m_exitAction});
    add(menu("EditMenu", QStringLiteral("编辑(&E)")),
        {m_edit->UndoAction(), nullptr, m_edit->CutAction(), m_edit->CopyAction(),
         m_edit->PasteAction(), nullptr, m_findReplace->FindAction(),
         m_findReplace->FindNextAction(), m_findReplace->ReplaceAction(), m_pageSearch->Action(),
         nullptr, m_edit->SelectAllAction()});
    add(menu("PageMenu", QStringLiteral("页面(&P)")),
        {m_newPageAction, m_deletePageAction, nullptr, m_chgPageTitleAction});
    add(menu("FormatMenu", QStringLiteral("格式(&O)")),
        {m_fontAction, m_bgColorAction, nullptr, m_wordWrapAction});
    m_insert->FillMenu(menu("InsertMenu", QStringLiteral("插入(&I)")));
    m_reminders->FillMenu(menu("AlarmMenu", QStringLiteral("提醒(&A)")));
    m_desktop->FillMenu(menu("OnDeskMenu", QStringLiteral("桌面(&D)")));
    add(menu("MessagerMenu", QStringLiteral("信使(&M)")),
        {m_messenger->ShowMessagerAction(), m_messenger->MessagerAction(),
         m_messenger->HideOnStartAction()});
    add(menu("ToolsMenu", QStringLiteral("工具(&T)")),
        {m_stayOnTopAction, nullptr, m_options->ConfigAction(), nullptr,
         m_programs->NotepadAction(), m_programs->CalcAction(), m_programs->InfoCardAction(),
         m_programs->DatewheelAction(), m_programs->GameAction()});
    add(menu("HelpMenu", QStringLiteral("帮助(&H)")),
        {m_readmeAction, m_options->HotKeyListAction(), nullptr, m_options->AboutAction()});

    m_tabSetMenu = new QMenu(this);
    m_tabSetMenu->setObjectName(QStringLiteral("TabSetPopupMenu"));
    add(m_tabSetMenu, {m_newPageAction, m_deletePageAction, nullptr, m_chgPageTitleAction});
    m_tabSet->SetPopupMenu(m_tabSetMenu);
}

void TMainForm::createHotKey(IGlobalHotKeys &service)
{
    // One item, index 0: enabled with no key, so nothing is registered until the settings
    // give it one.
    m_sysHotKey = new TSysHotKey(this, service);
    THotKeyItem *item = m_sysHotKey->HotKeys().Add();
    connect(item, &THotKeyItem::OnHotKey, this, &TMainForm::SysHotKeyHotKeys0HotKey);
    m_sysHotKey->Loaded();
}

void TMainForm::applyHotKey()
{
    // The modifiers first: set the other way round, the bare key would be held for the
    // whole desktop for a moment.
    THotKeyItem *item = m_sysHotKey->HotKeys().Items(0);
    item->SetModifiers(HotKeyModifiersOfMask(m_config.HotKeyModifiers));
    item->SetVirtualKey(VirtualKeyOfOrdinal(m_config.HotKeyBase));
}

void TMainForm::SysHotKeyHotKeys0HotKey()
{
    if (QApplication::activeModalWidget())
        return;
    if (isVisible() && isActiveWindow())
        HideToTray();
    else
        ActivateWindow();
}

// ---------------------------------------------------------------- window life

void TMainForm::toggleFromTray()
{
    if (QApplication::activeModalWidget())
        return;
    if (isVisible())
        HideToTray();
    else
        ActivateWindow();
}

QWidget *TMainForm::OwnModalDialog() const
{
    QWidget *modal = QApplication::activeModalWidget();
    for (QWidget *w = modal; w; w = w->parentWidget()) {
        if (w == this)
            return modal;
    }
    return nullptr;
}

void TMainForm::HideToTray()
{
    // Its tool windows (find, replace) go and come back with it, instead of staying on the
    // screen disabled.
    m_hiddenTools.clear();
    for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible()) {
            m_hiddenTools.append(child);
            child->hide();
        }
    }
    hide();
    setEnabled(false);
    // The desktop shows the first page as it was last saved or shown: a changed first page
    // goes there now.
    if (TPadMemo *first = m_notebook->CreatedEditorAt(0); first && first->document()->isModified())
        m_desktop->RefreshText();
    SaveModifiedPages();
    // The hint of the first hide, once per installation and only once it could be shown: the
    // cleared flag reaches Config.ini at the next write.
    if (m_config.PromptMinToTray && m_tray->ShowHideHint())
        m_config.PromptMinToTray = false;
}

void TMainForm::ActivateWindow()
{
    if (isMinimized())
        showNormal();
    setEnabled(true);
    show();
    raise();
    activateWindow();
    for (const QPointer<QWidget> &tool : std::exchange(m_hiddenTools, {})) {
        if (tool)
            tool->show();
    }
    if (TPadMemo *editor = ActiveEditor())
        editor->setFocus();
}

void TMainForm::UpdateTrayMenu()
{
    m_tray->UpdateMenu(isVisible());
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    UpdateTrayMenu();
    if (m_boundsFixPending) {
        m_boundsFixPending = false;
        // The frame's size is known only once the window manager has framed the window.
        QTimer::singleShot(200, this, [this] { fitFrameOnScreen(this); });
    }
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (event->spontaneous()) {
        // The close button, Alt+F4 or the window menu: into the tray.
        HideToTray();
    } else if (m_config.MinOnClose) {
        // A close request from the program itself: merely hide.
        hide();
    } else {
        Q_EMIT exitRequested();
    }
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) {
        const auto *change = static_cast<QWindowStateChangeEvent *>(event);
        const bool wasMaximized = change->oldState() & Qt::WindowMaximized;
        if (windowState() != Qt::WindowNoState)
            m_normalRectTimer.stop();
        if (wasMaximized && !isMaximized() && !isMinimized() && isVisible() &&
            m_normalRect.isValid()) {
            // A window mapped maximised gives the window manager no other size to return
            // to: the normal rectangle comes from here.
            QTimer::singleShot(0, this, [this] {
                if (windowState() == Qt::WindowNoState && geometry() != m_normalRect)
                    setGeometry(m_normalRect);
            });
        }
    }
    if (event->type() == QEvent::WindowStateChange && isMinimized() && isVisible()) {
        // No minimised button is left behind: the window goes into the tray instead. While
        // one of its modal dialogs is open it comes back instead: hidden, it would leave the
        // dialog disabled, and the tray and the hotkey wait for that dialog.
        QTimer::singleShot(0, this, [this] {
            if (!isMinimized())
                return;
            setWindowState(windowState() & ~Qt::WindowMinimized);
            if (QWidget *dialog = OwnModalDialog()) {
                show();
                dialog->raise();
                dialog->activateWindow();
                return;
            }
            HideToTray();
        });
    }
}

void TMainForm::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // A window manager that maximises moves and resizes the window before or after it
    // says so: the rectangle counts as normal once it has stood a moment in the normal state.
    m_normalRectTimer.start();
}

void TMainForm::rememberNormalRect()
{
    if (isVisible() && windowState() == Qt::WindowNoState)
        m_normalRect = geometry();
}

void TMainForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    m_normalRectTimer.start();
    if (TPadMemo *editor = ActiveEditor())
        editor->UpdateMargins();
}

void TMainForm::SaveNotesState()
{
    SaveModifiedPages();
    m_config.WinMaximized = isMaximized();
    rememberNormalRect();
    if (m_normalRect.isValid()) {
        const QRect &g = m_normalRect;
        m_config.WinRect = TWinRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    }
    m_config.PageIndex = m_tabSet->TabIndex();
}

bool TMainForm::Shutdown()
{
    if (m_shutDown)
        return m_allSaved;
    m_shutDown = true;
    m_messenger->Stop();
    m_desktop->Shutdown();
    SaveNotesState();
    m_allSaved = keepUnsavedPages();
    return m_allSaved;
}

void TMainForm::ApplySettings()
{
    SetAutoRun(m_config.RunOnStartup, false, QStringLiteral("Notavo"), QStringLiteral("/min"));
    applyHotKey();
    applyEditorLook();
    m_wordWrapAction->setChecked(m_config.WordWrap);
    m_stayOnTopAction->setChecked(m_config.StayOnTop);
    m_desktop->StartUp();
    m_reminders->SyncMenuState();
    m_messenger->ApplySettings();
    m_notebook->SetWordWrap(m_wordWrapAction->isChecked());
    setStayOnTop(m_stayOnTopAction->isChecked());
    RestoreBounds();
    const int page = m_config.PageIndex;
    m_notebook->SelectPage(page >= 0 && page < PageCount() ? page : 0);
}

void TMainForm::ReapplySettings()
{
    SetAutoRun(m_config.RunOnStartup, false, QStringLiteral("Notavo"), QStringLiteral("/min"));
    applyHotKey();
    m_desktop->Reapply();
    m_reminders->SyncMenuState();
}

void TMainForm::RestoreBounds()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    setGeometry(work.left() + work.width() - kDefaultWidth,
                work.top() + work.height() - kDefaultHeight, kDefaultWidth, kDefaultHeight);
    m_boundsFixPending = true;
    const TWinRect &r = m_config.WinRect;
    // The rectangle the window returns to when it is no longer maximised.
    m_normalRect = r.isEmpty() ? geometry() : QRect(r.Left, r.Top, r.width(), r.height());
    if (m_config.WinMaximized) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    setWindowState(windowState() & ~Qt::WindowMaximized);
    setGeometry(m_normalRect);
}

void TMainForm::setStayOnTop(bool on)
{
    m_config.StayOnTop = on;
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on)
        return;
    const Qt::WindowFlags flags = on ? windowFlags() | Qt::WindowStaysOnTopHint
                                     : windowFlags() & ~Qt::WindowStaysOnTopHint;
    if (QWindow *window = windowHandle()) {
        // Changed on the living window: setWindowFlags would recreate it, and the window
        // manager would place the new one a title bar lower.
        overrideWindowFlags(flags);
        window->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
}

// ---------------------------------------------------------------- editor look

void TMainForm::applyEditorLook()
{
    QPalette p = m_memoPanel->palette();
    const QColor bg = look::colorOfStored(m_config.BgColor, QApplication::palette());
    p.setColor(QPalette::Base, bg);
    p.setColor(QPalette::Window, bg);
    p.setColor(QPalette::Text, look::colorOfStored(m_config.Font.Color, QApplication::palette()));
    m_memoPanel->setPalette(p);
    m_memoPanel->setFont(look::fontOfStored(m_config.Font));
    m_notebook->UpdateMargins();
}

void TMainForm::chooseFont()
{
    const std::optional<QFont> chosen = pickers::font(this, m_memoPanel->font());
    if (!chosen)
        return;
    look::storeFont(*chosen, m_config.Font);
    m_memoPanel->setFont(*chosen);
    m_notebook->UpdateMargins();
}

void TMainForm::chooseBackground()
{
    const std::optional<QColor> chosen =
            pickers::color(this, m_memoPanel->palette().color(QPalette::Base));
    if (!chosen)
        return;
    m_config.BgColor = look::storedOfColor(*chosen);
    applyEditorLook();
}

void TMainForm::setWordWrap(bool on)
{
    m_notebook->SetWordWrap(on);
    m_config.WordWrap = on;
}

// ---------------------------------------------------------------- pages

void TMainForm::firstPageChanged()
{
    m_reminders->AttachHighlighter();
    if (m_desktop)
        m_desktop->RefreshText();
}

void TMainForm::SaveModifiedPages()
{
    const QStringList failures = m_notebook->SaveModifiedPages();
    if (!failures.isEmpty())
        showError(QStringLiteral("以下页面未能保存，内容仍保留在窗口中：\n%1")
                          .arg(failures.join(QLatin1Char('\n'))));
}

bool TMainForm::keepUnsavedPages()
{
    QString firstTitle;
    const QString text = m_notebook->UnsavedText(&firstTitle);
    if (text.isEmpty())
        return true;
    // Beside Config.ini first; where that fails too (a full disk), the home and the
    // temporary folder.
    try {
        const QString path = writeRecoveryFile(text,
                                               {GetAppPath(), QDir::homePath() + QLatin1Char('/'),
                                                QDir::tempPath() + QLatin1Char('/')},
                                               QDateTime::currentDateTime());
        reportToUser(this,
                     QStringLiteral("页面 “%1” 等未能保存到 Data 文件夹，其内容已另存为：\n%2")
                             .arg(firstTitle, QDir::toNativeSeparators(path)),
                     MsgKind::Warning);
    } catch (const ECoreError &) {
        reportToUser(
                this,
                QStringLiteral("页面 “%1” 等未能保存，也无法另存，其内容如下：").arg(firstTitle),
                MsgKind::Error);
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    }
    return false;
}

bool TMainForm::startsHidden(const QStringList &arguments)
{
    return arguments.size() >= 2 && arguments.at(1) == QLatin1String("/min");
}

void TMainForm::showError(const QString &message)
{
    reportToUser(this, message, MsgKind::Error);
}

} // namespace notavo
