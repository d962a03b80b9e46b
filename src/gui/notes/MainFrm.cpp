#include "gui/notes/MainFrm.h"

#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/Errors.h"
#include "core/FileUtils.h"
#include "core/HotKeys.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/BaseFrm.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/BTBeeper.h"
#include "gui/notes/DesktopDisplay.h"
#include "gui/notes/FileCommands.h"
#include "gui/notes/FindReplace.h"
#include "gui/notes/InsertCommands.h"
#include "gui/notes/MessengerLauncher.h"
#include "gui/notes/OptionsCommands.h"
#include "gui/notes/ReminderCommands.h"
#include "gui/shell/Command.h"
#include "gui/shell/GuiFonts.h"
#include "gui/shell/Pickers.h"
#include "gui/shell/SessionEnd.h"
#include "gui/shell/StoredLook.h"
#include "gui/shell/SysHotKey.h"
#include "gui/widgets/LayerList.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"
#include "platform/PlatformServices.h"
#include "platform/Shell.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include <cstdio>

#ifndef NOTAVO_GAME_URL
#define NOTAVO_GAME_URL "https://notavo.example/"
#endif

// Resource initialisation must happen outside any namespace.
static void initIconResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace notavo {

namespace {

const QString kDefaultPageName = QStringLiteral("默认页");
const QString kNewPageBaseName = QStringLiteral("新建页");
constexpr int kDefaultWidth = 560;
constexpr int kDefaultHeight = 430;
constexpr int kBalloonMilliseconds = 5000;

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    for (const QUrl &url : mime->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

TMainForm::TMainForm(TDataManager &store, TAppConfigMgr &config, const PlatformServices &platform,
                     const Clock &clock, TMessengerWiring messenger, QWidget *parent)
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
    m_messenger = new TMessengerLauncher(this, m_config, m_shell, std::move(messenger), this);
    addActions({m_messenger->ShowMessagerAction(), m_messenger->MessagerAction(),
                m_messenger->HideOnStartAction()});
    m_insert = new TInsertCommands(*this, m_config, this);
    m_options = new TOptionsCommands(*this, m_config, m_shell, this);
    const QList<QAction *> options = m_options->CreateActions(this);
    m_configAction = options.at(0);
    m_hotKeyListAction = options.at(1);
    m_aboutAction = options.at(2);
    connect(m_insert->InsertConfigAction(), &QAction::triggered, m_options,
            &TOptionsCommands::insertConfig);
    connect(m_options, &TOptionsCommands::settingsChanged, this, &TMainForm::ReapplySettings);
    m_findReplace = new TFindReplace(*this, this);
    m_files = new TFileCommands(*this, m_shell,
                                {[this] {
                                     // The conversation log goes into the backup as it stands.
                                     m_messenger->SaveState();
                                     SaveNotesState();
                                 },
                                 [this](const QString &path) { OpenFileAsPage(path); }},
                                this);
    addActions(m_files->Actions());
    m_beeper = new TBTBeeper(platform.tones, this);
    m_beeper->setObjectName(QStringLiteral("Beeper"));
    m_beeper->SetDefaultSound(TPresetSound::psOfficial);
    m_reminders = new TReminderCommands(
            *this, m_config, {[this] { m_beeper->PlayDefault(); }, platform.shutdown, clock}, this);
    addActions(m_reminders->Actions());
    m_desktop = new TDesktopDisplay(*this, m_config, platform.deskHook, this);
    addActions(m_desktop->Actions());
    // The features' keys work also while their menus are closed.
    for (QAction *a : {m_insert->InsertLineAction(), m_insert->InsertDateAction(),
                       m_insert->InsertLineDateAction(), m_insert->InsertConfigAction()})
        addAction(a);
    addActions(m_findReplace->Actions());
    wireCommands();
    createMenus();
    createTrayIcon();
    createHotKey(platform.hotKeys);
    m_options->SetHotKey(m_sysHotKey);
    setAcceptDrops(true);
    m_normalRectTimer.setSingleShot(true);
    m_normalRectTimer.setInterval(300);
    connect(&m_normalRectTimer, &QTimer::timeout, this, &TMainForm::rememberNormalRect);
    qApp->installEventFilter(this);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &TMainForm::updateEditActions);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Only fields of this window: the edit commands never act on another dialog's field.
        if ((qobject_cast<QPlainTextEdit *>(now) || qobject_cast<QLineEdit *>(now)) &&
            now->window() == this)
            m_editFocus = now;
        updateEditActions();
    });

    LoadPages();
    ApplySettings();
    setWindowTitle(QStringLiteral("Notavo"));
}

TMainForm::~TMainForm()
{
    m_messenger->Stop(); // a window of its own: it goes with this one
    // The pages go while this window is still whole: their destruction moves the focus and
    // sends events that this window handles.
    delete takeCentralWidget();
    m_trayIcon->setContextMenu(nullptr);
    delete m_trayMenu;
    qApp->removeEventFilter(this);
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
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

    connect(m_tabSet, &TCustomPadTabSet::OnClick, this, &TMainForm::onTabClick);
    connect(m_tabSet, &TCustomPadTabSet::OnDblClick, this, &TMainForm::onTabDblClick);
    connect(m_tabSet, &TCustomPadTabSet::OnTabMoved, this, &TMainForm::onTabMoved);
}

QAction *TMainForm::addCommand(const char *name, const QString &caption,
                               const QList<QKeySequence> &shortcuts)
{
    QAction *a = makeCommand(this, name, caption, shortcuts);
    addAction(a); // shortcuts work also for commands that stand in no menu
    return a;
}

QAction *TMainForm::action(const QString &name) const
{
    // The window's own commands and those of its features.
    return findChild<QAction *>(name);
}

QString TMainForm::gameUrl()
{
    return QStringLiteral(NOTAVO_GAME_URL);
}

void TMainForm::createActions()
{
    using K = QKeySequence;
    struct Command
    {
        QAction *TMainForm::*member;
        const char *name;
        QString caption;
        QList<QKeySequence> shortcuts;
    };
    // Every command of the window: its name, caption and keys. What each one does is
    // wired in wireCommands(); which menus list it, in createMenus().
    const Command commands[] = {
            // File
            {&TMainForm::m_printAction,
             "PrintAction",
             QStringLiteral("打印(&P)..."),
             {K(Qt::CTRL | Qt::Key_P)}},
            {&TMainForm::m_hideAction,
             "HideAction",
             QStringLiteral("隐藏(&H)"),
             {K(Qt::Key_Escape)}},
            {&TMainForm::m_exitAction, "ExitAction", QStringLiteral("退出(&X)"), {}},
            // Edit
            {&TMainForm::m_undoAction,
             "UndoAction",
             QStringLiteral("撤销(&U)"),
             {K(Qt::CTRL | Qt::Key_Z)}},
            {&TMainForm::m_cutAction,
             "CutAction",
             QStringLiteral("剪切(&T)"),
             {K(Qt::CTRL | Qt::Key_X)}},
            {&TMainForm::m_copyAction,
             "CopyAction",
             QStringLiteral("复制(&C)"),
             {K(Qt::CTRL | Qt::Key_C)}},
            {&TMainForm::m_pasteAction,
             "PasteAction",
             QStringLiteral("粘贴(&P)"),
             {K(Qt::CTRL | Qt::Key_V)}},
            {&TMainForm::m_selectAllAction,
             "SelectAllAction",
             QStringLiteral("全选(&A)"),
             {K(Qt::CTRL | Qt::Key_A)}},
            // Page
            {&TMainForm::m_newPageAction,
             "NewPageAction",
             QStringLiteral("新建(&N)"),
             {K(Qt::CTRL | Qt::Key_N)}},
            {&TMainForm::m_deletePageAction,
             "DeletePageAction",
             QStringLiteral("删除(&D)"),
             {K(Qt::CTRL | Qt::Key_Delete), K(Qt::SHIFT | Qt::ALT | Qt::Key_Delete)}},
            {&TMainForm::m_chgPageTitleAction,
             "ChgPageTitleAction",
             QStringLiteral("改标题(&M)"),
             {K(Qt::Key_F2)}},
            {&TMainForm::m_nextPageAction,
             "NextPageAction",
             QStringLiteral("下一页(&N)"),
             {K(Qt::CTRL | Qt::Key_Tab)}},
            {&TMainForm::m_prevPageAction,
             "PrevPageAction",
             QStringLiteral("上一页(&P)"),
             {K(Qt::SHIFT | Qt::CTRL | Qt::Key_Tab), K(Qt::SHIFT | Qt::CTRL | Qt::Key_Backtab)}},
            // Format
            {&TMainForm::m_fontAction, "FontAction", QStringLiteral("字体(&F)..."), {}},
            {&TMainForm::m_bgColorAction, "BgColorAction", QStringLiteral("背景色(&C)..."), {}},
            {&TMainForm::m_wordWrapAction, "WordWrapAction", QStringLiteral("自动换行(&W)"), {}},
            // Tools
            {&TMainForm::m_stayOnTopAction,
             "StayOnTopAction",
             QStringLiteral("在最顶层(&T)"),
             {K(Qt::Key_F6)}},
            {&TMainForm::m_notepadAction, "NotepadAction", QStringLiteral("记事本(&N)"), {}},
            {&TMainForm::m_calcAction, "CalcAction", QStringLiteral("计算器(&C)"), {}},
            {&TMainForm::m_infoCardAction, "InfoCardAction", QStringLiteral("通讯录(&A)"), {}},
            {&TMainForm::m_datewheelAction, "DatewheelAction", QStringLiteral("公农历(&R)"), {}},
            {&TMainForm::m_gameAction, "GameAction", QStringLiteral("轻松一下(&G)"), {}},
            // Help
            {&TMainForm::m_readmeAction, "ReadmeAction", QStringLiteral("自述(&R)..."), {}},
    };
    for (const Command &c : commands)
        this->*c.member = addCommand(c.name, c.caption, c.shortcuts);
    m_printAction->setVisible(false);
    m_wordWrapAction->setCheckable(true);
    m_wordWrapAction->setChecked(true);
    m_stayOnTopAction->setCheckable(true);
    updateEditActions();
}

void TMainForm::wireCommands()
{
    connect(m_hideAction, &QAction::triggered, this, &TMainForm::HideToTray);
    connect(m_exitAction, &QAction::triggered, this, &TMainForm::exitRequested);

    // Edit: the standard commands act on the focused edit field.
    auto onEdit = [this](auto fn) {
        return [this, fn] {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(m_editFocus.data()))
                fn(plain);
            else if (auto *line = qobject_cast<QLineEdit *>(m_editFocus.data()))
                fn(line);
        };
    };
    connect(m_undoAction, &QAction::triggered, this, onEdit([](auto *w) { w->undo(); }));
    connect(m_cutAction, &QAction::triggered, this, onEdit([](auto *w) { w->cut(); }));
    connect(m_copyAction, &QAction::triggered, this, onEdit([](auto *w) { w->copy(); }));
    connect(m_pasteAction, &QAction::triggered, this, onEdit([](auto *w) { w->paste(); }));
    connect(m_selectAllAction, &QAction::triggered, this, onEdit([](auto *w) { w->selectAll(); }));

    connect(m_newPageAction, &QAction::triggered, this, [this] { CreatePage(NewPageName()); });
    connect(m_deletePageAction, &QAction::triggered, this, &TMainForm::deletePage);
    connect(m_chgPageTitleAction, &QAction::triggered, this, &TMainForm::changePageTitle);
    connect(m_nextPageAction, &QAction::triggered, this, [this] { stepPage(1); });
    connect(m_prevPageAction, &QAction::triggered, this, [this] { stepPage(-1); });

    connect(m_fontAction, &QAction::triggered, this, &TMainForm::chooseFont);
    connect(m_bgColorAction, &QAction::triggered, this, &TMainForm::chooseBackground);
    connect(m_wordWrapAction, &QAction::triggered, this, &TMainForm::setWordWrap);

    connect(m_stayOnTopAction, &QAction::triggered, this, &TMainForm::setStayOnTop);
    connect(m_notepadAction, &QAction::triggered, this,
            [this] { m_shell.startProgram(m_shell.textEditor()); });
    connect(m_calcAction, &QAction::triggered, this,
            [this] { m_shell.startProgram(m_shell.calculator()); });
    connect(m_infoCardAction, &QAction::triggered, this, [this] {
        m_shell.startProgram(GetProgramDir() + QStringLiteral("Rolodeck"), {}, GetProgramDir());
    });
    connect(m_datewheelAction, &QAction::triggered, this, [this] {
        m_shell.startProgram(GetProgramDir() + QStringLiteral("Datewheel"), {}, GetProgramDir());
    });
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

    connect(m_gameAction, &QAction::triggered, this, [this] { m_shell.openDocument(gameUrl()); });
    connect(m_readmeAction, &QAction::triggered, this,
            [this] { m_shell.openDocument(GetProgramDir() + QStringLiteral("Readme.txt")); });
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
        {m_undoAction, nullptr, m_cutAction, m_copyAction, m_pasteAction, nullptr,
         m_findReplace->FindAction(), m_findReplace->FindNextAction(),
         m_findReplace->ReplaceAction(), nullptr, m_selectAllAction});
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
        {m_stayOnTopAction, nullptr, m_configAction, nullptr, m_notepadAction, m_calcAction,
         m_infoCardAction, m_datewheelAction, m_gameAction});
    add(menu("HelpMenu", QStringLiteral("帮助(&H)")),
        {m_readmeAction, m_hotKeyListAction, nullptr, m_aboutAction});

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

void TMainForm::createTrayIcon()
{
    // Not a child of this window: the window is disabled while it is hidden, and the tray
    // menu must open in every state.
    m_trayMenu = new QMenu;
    m_trayMenu->setObjectName(QStringLiteral("TrayPopupMenu"));
    for (QAction *a : {m_notepadAction, m_calcAction, m_infoCardAction, m_datewheelAction,
                       m_messenger->ShowMessagerAction(), m_gameAction})
        m_trayMenu->addAction(a);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_aboutAction);
    m_trayMenu->addAction(m_files->BackUpAction());
    m_trayMenu->addSeparator();
    m_trayShowItem = m_trayMenu->addAction(QStringLiteral("打开(&O)"));
    m_trayShowItem->setObjectName(QStringLiteral("TrayPopShowMainFormItem"));
    connect(m_trayShowItem, &QAction::triggered, this, &TMainForm::toggleFromTray);
    m_trayMenu->addAction(m_exitAction);
    connect(m_trayMenu, &QMenu::aboutToShow, this, &TMainForm::UpdateTrayMenu);

    m_trayIcon = new QSystemTrayIcon(windowIcon(), this);
    m_trayIcon->setObjectName(QStringLiteral("TrayIcon"));
    m_trayIcon->setToolTip(QStringLiteral("Notavo"));
    m_trayIcon->setContextMenu(m_trayMenu);
    connect(m_trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // A double click arrives as a click followed by a double click: it toggles
                // twice.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                    toggleFromTray();
            });
    m_trayIcon->show();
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

void TMainForm::HideToTray()
{
    hide();
    setEnabled(false);
    // The desktop shows the first page as it was last saved or shown: a changed first page
    // goes there now.
    if (TPadMemo *first = createdEditorAt(0); first && first->document()->isModified())
        m_desktop->RefreshText();
    SaveModifiedPages();
    if (m_config.PromptMinToTray && m_trayIcon->isVisible() &&
        QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages()) {
        // Once per installation, and only once it could be shown: the cleared flag reaches
        // Config.ini at the next write. Five seconds, as desktop notifications stay.
        m_trayIcon->showMessage(QStringLiteral("提示"),
                                QStringLiteral("点击此处图标即可再次打开 Notavo 窗口。"),
                                QSystemTrayIcon::Information, kBalloonMilliseconds);
        m_config.PromptMinToTray = false;
    }
}

void TMainForm::ActivateWindow()
{
    if (isMinimized())
        showNormal();
    setEnabled(true);
    show();
    raise();
    activateWindow();
    if (TPadMemo *editor = ActiveEditor())
        editor->setFocus();
}

void TMainForm::UpdateTrayMenu()
{
    m_trayShowItem->setText(isVisible() ? QStringLiteral("隐藏(&D)") : QStringLiteral("打开(&O)"));
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    UpdateTrayMenu();
    if (m_boundsFixPending) {
        m_boundsFixPending = false;
        // The frame's size is known only once the window manager has framed the window.
        QTimer::singleShot(200, this, &TMainForm::ensureOnScreen);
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
        // No minimised button is left behind: the window goes into the tray instead.
        QTimer::singleShot(0, this, [this] {
            if (isMinimized()) {
                setWindowState(windowState() & ~Qt::WindowMinimized);
                HideToTray();
            }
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
    for (int i = 0; i < PageCount(); ++i)
        if (TPadMemo *editor = createdEditorAt(i))
            editor->SetWrap(m_wordWrapAction->isChecked());
    setStayOnTop(m_stayOnTopAction->isChecked());
    RestoreBounds();
    const int page = m_config.PageIndex;
    selectPage(page >= 0 && page < PageCount() ? page : 0);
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

void TMainForm::ensureOnScreen()
{
    // Keep the window on its monitor: move it in, shrinking only what does not fit.
    fitFrameOnScreen(this);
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
    for (int i = 0; i < PageCount(); ++i)
        if (TPadMemo *editor = createdEditorAt(i))
            editor->UpdateMargins();
}

void TMainForm::chooseFont()
{
    const std::optional<QFont> chosen = pickers::font(this, m_memoPanel->font());
    if (!chosen)
        return;
    look::storeFont(*chosen, m_config.Font);
    m_memoPanel->setFont(*chosen);
    for (int i = 0; i < PageCount(); ++i)
        if (TPadMemo *editor = createdEditorAt(i))
            editor->UpdateMargins();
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
    for (int i = 0; i < PageCount(); ++i)
        if (TPadMemo *editor = createdEditorAt(i))
            editor->SetWrap(on);
    m_config.WordWrap = on;
}

void TMainForm::updateEditActions()
{
    bool canUndo = false, hasSelection = false, hasText = false;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_editFocus.data())) {
        canUndo = plain->document()->isUndoAvailable() && !plain->isReadOnly();
        hasSelection = plain->textCursor().hasSelection();
        hasText = !plain->document()->isEmpty();
    } else if (auto *line = qobject_cast<QLineEdit *>(m_editFocus.data())) {
        canUndo = line->isUndoAvailable();
        hasSelection = line->hasSelectedText();
        hasText = !line->text().isEmpty();
    }
    const bool editable = m_editFocus != nullptr;
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    m_undoAction->setEnabled(editable && canUndo);
    m_cutAction->setEnabled(editable && hasSelection);
    m_copyAction->setEnabled(editable && hasSelection);
    m_pasteAction->setEnabled(editable && clip && clip->hasText());
    m_selectAllAction->setEnabled(editable && hasText);
}

void TMainForm::connectEditor(TPadMemo *editor)
{
    connect(editor, &QPlainTextEdit::undoAvailable, this, &TMainForm::updateEditActions);
    connect(editor, &QPlainTextEdit::copyAvailable, this, &TMainForm::updateEditActions);
    connect(editor, &QPlainTextEdit::textChanged, this, &TMainForm::updateEditActions);
    // The window's event filter is on the application and sees the editor's events already.
}

// ---------------------------------------------------------------- pages

int TMainForm::PageCount() const
{
    return m_layerList->LayerCount();
}

int TMainForm::CurrentPage() const
{
    return m_tabSet->TabIndex();
}

QString TMainForm::PageTitle(int index) const
{
    return m_tabSet->Tabs()->at(index);
}

namespace {
// The text of a page whose editor has not been made yet.
const char *const kPendingText = "notavoPendingText";
} // namespace

TPadMemo *TMainForm::editorIn(TLayer *layer, bool create) const
{
    if (!layer)
        return nullptr;
    if (auto *editor = layer->findChild<TPadMemo *>(QString(), Qt::FindDirectChildrenOnly))
        return editor;
    if (!create)
        return nullptr;
    const QString text = layer->property(kPendingText).toString();
    layer->setProperty(kPendingText, QVariant());
    return const_cast<TMainForm *>(this)->createEditor(layer, text);
}

TPadMemo *TMainForm::createEditor(TLayer *layer, const QString &text)
{
    auto *editor = new TPadMemo(layer);
    editor->setFrameShape(QFrame::NoFrame);
    editor->setTabChangesFocus(false);
    editor->SetWrap(m_wordWrapAction->isChecked());
    editor->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    editor->document()->setModified(false);
    editor->UpdateMargins();
    connectEditor(editor);
    layer->AlignChildren();
    if (layer->isVisible())
        editor->show();
    return editor;
}

TPadMemo *TMainForm::EditorAt(int index) const
{
    Q_ASSERT_X(index >= 0 && index < PageCount(), "MainFrm", "editor index out of range");
    return editorIn(m_layerList->Layers(index), true);
}

TPadMemo *TMainForm::createdEditorAt(int index) const
{
    return editorIn(m_layerList->Layers(index), false);
}

TPadMemo *TMainForm::ActiveEditor() const
{
    return editorIn(m_layerList->ActiveLayer(), true);
}

void TMainForm::LoadPages()
{
    // A page that cannot be read now (it changed since the scan) leaves the store as well,
    // so that tabs and files stay at the same positions.
    TPageItems items;
    QStringList unreadable;
    for (int i = 0; i < m_store.Count();) {
        try {
            items.append(m_store.GetPage(i));
            ++i;
        } catch (const ECoreError &e) {
            m_store.ForgetPage(i, e.message());
            unreadable << e.message();
        }
    }
    if (!unreadable.isEmpty())
        showError(unreadable.join(QLatin1Char('\n')));
    // Switching to every page while they are added only to end on page 0 costs a layout per
    // page; a notebook of many pages opens without it.
    m_loadingPages = true;
    for (const TPageItem &item : items)
        AddPageView(item.Title, item.Content);
    m_loadingPages = false;
    if (m_tabSet->Tabs()->isEmpty())
        CreatePage(kDefaultPageName);
    selectPage(0);
    firstPageChanged();
}

void TMainForm::firstPageChanged()
{
    if (!m_loadingPages)
        m_reminders->AttachHighlighter();
}

void TMainForm::AddPageView(const QString &title, const QString &text)
{
    m_tabSet->Tabs()->add(title);
    TLayer *layer = m_layerList->AddLayer();
    // While a notebook opens, a page's editor is made when the page is first shown (or
    // asked for): opening many pages then costs little time and memory.
    if (m_loadingPages)
        layer->setProperty(kPendingText, text);
    else
        createEditor(layer, text);
    if (!m_loadingPages)
        selectPage(m_tabSet->Tabs()->count() - 1);
    if (m_tabSet->Tabs()->count() == 1)
        firstPageChanged();
}

void TMainForm::CreatePage(const QString &title)
{
    bool pending = false;
    try {
        m_store.AddPage(title);
    } catch (const ECoreError &e) {
        showError(e.message());
        // A page whose file cannot be made is not shown, except the one page the window
        // cannot do without: it stays modified, is written once it can be, and is never
        // dropped silently.
        if (PageCount() > 0)
            return;
        m_store.AddPendingPage();
        pending = true;
    }
    AddPageView(title, QString());
    if (pending)
        EditorAt(PageCount() - 1)->document()->setModified(true);
    if (isVisible())
        if (TPadMemo *editor = ActiveEditor())
            editor->setFocus();
}

void TMainForm::RemovePageView(int index)
{
    delete m_layerList->Layers(index);
    m_tabSet->Tabs()->removeAt(index);
    if (index == 0)
        firstPageChanged();
}

void TMainForm::RemovePage(int index, bool toRecycleBin)
{
    RemovePageView(index);
    try {
        m_store.DeletePage(index, toRecycleBin);
    } catch (const ECoreError &e) {
        showError(e.message());
    }
}

QString TMainForm::NewPageName() const
{
    const QStringList titles = m_tabSet->Tabs()->toStringList();
    if (!titles.contains(kNewPageBaseName))
        return kNewPageBaseName;
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("%1(%2)").arg(kNewPageBaseName).arg(n);
        if (!titles.contains(name))
            return name;
    }
}

void TMainForm::OpenFileAsPage(const QString &path)
{
    CreatePage(NewPageName());
    TPadMemo *editor = ActiveEditor();
    if (!editor)
        return;
    try {
        const QString text = textcodec::decode(fileutils::readAll(path));
        editor->setPlainText(QString(text)
                                     .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                     .replace(QLatin1Char('\r'), QLatin1Char('\n')));
        editor->document()->setModified(true);
    } catch (const ECoreError &e) {
        showError(e.message());
    }
}

void TMainForm::SaveModifiedPages()
{
    QStringList failures;
    for (int i = 0; i < PageCount(); ++i) {
        // A page whose editor was never made cannot have changed.
        TPadMemo *editor = createdEditorAt(i);
        if (!editor || !editor->document()->isModified())
            continue;
        try {
            m_store.SavePage(i, PageTitle(i), editor->toPlainText());
            editor->document()->setModified(false);
        } catch (const ECoreError &e) {
            failures << e.message();
        }
    }
    if (!failures.isEmpty())
        showError(QStringLiteral("以下页面未能保存，内容仍保留在窗口中：\n%1")
                          .arg(failures.join(QLatin1Char('\n'))));
}

bool TMainForm::keepUnsavedPages()
{
    QString text;
    QString firstTitle;
    for (int i = 0; i < PageCount(); ++i) {
        TPadMemo *editor = createdEditorAt(i);
        if (!editor || !editor->document()->isModified())
            continue;
        if (firstTitle.isEmpty())
            firstTitle = PageTitle(i);
        text += QStringLiteral("==== %1 ====\n%2\n\n").arg(PageTitle(i), editor->toPlainText());
    }
    if (text.isEmpty())
        return true;
    const QByteArray bytes =
            textcodec::encode(text.replace(QLatin1Char('\n'), QLatin1String("\r\n")), FileEncoding);
    const QString name =
            QStringLiteral("未保存的页面-%1.txt")
                    .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    // Beside Config.ini first; where that fails too (a full disk), the home and the
    // temporary folder.
    for (const QString &folder :
         {GetAppPath(), QDir::homePath() + QLatin1Char('/'), QDir::tempPath() + QLatin1Char('/')}) {
        try {
            fileutils::writeAtomic(folder + name, bytes);
            reportToUser(this,
                         QStringLiteral("页面 “%1” 等未能保存到 Data 文件夹，其内容已另存为：\n%2")
                                 .arg(firstTitle, QDir::toNativeSeparators(folder + name)),
                         MsgKind::Warning);
            return false;
        } catch (const ECoreError &) {
            // the next folder
        }
    }
    reportToUser(this,
                 QStringLiteral("页面 “%1” 等未能保存，也无法另存，其内容如下：").arg(firstTitle),
                 MsgKind::Error);
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    return false;
}

void TMainForm::selectPage(int index)
{
    if (index < 0 || index >= m_tabSet->Tabs()->count())
        return;
    m_tabSet->SetTabIndex(index);
}

void TMainForm::onTabClick()
{
    const int index = m_tabSet->TabIndex();
    // The page's editor exists before its layer shows, so the layer hands it the focus;
    // the keyboard always types into the page on screen, never into the one left behind.
    TPadMemo *editor = index >= 0 && index < PageCount() ? EditorAt(index) : nullptr;
    m_layerList->SetActiveLayerIndex(index);
    if (editor) {
        editor->UpdateMargins();
        editor->setFocus(Qt::OtherFocusReason);
    }
}

void TMainForm::onTabDblClick()
{
    if (m_tabSet->TabAtPos(m_lastTabSetClick) < 0) {
        m_newPageAction->trigger();
        return;
    }
    switch (m_config.DblClickTitleActionType) {
    case 1:
        deletePage();
        break;
    case 2:
        changePageTitle();
        break;
    default:
        break;
    }
}

void TMainForm::onTabMoved(int oldIndex, int newIndex)
{
    m_layerList->Layers(oldIndex)->SetLayerIndex(newIndex);
    try {
        m_store.MovePage(oldIndex, newIndex);
    } catch (const ECoreError &e) {
        showError(e.message());
    }
    if (oldIndex == 0 || newIndex == 0)
        firstPageChanged();
}

void TMainForm::deletePage()
{
    const int i = CurrentPage();
    if (i < 0 || i >= PageCount())
        return;
    const bool hasText = !EditorAt(i)->document()->isEmpty();
    const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
    if (hasText) {
        const QString question = QStringLiteral("确实删除页面 “%1” 吗？").arg(PageTitle(i));
        if (MsgBox(this, question, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No, 0) !=
            ModalResult::Yes)
            return;
    }
    RemovePage(i, !shift && hasText);
    if (PageCount() == 0)
        CreatePage(kDefaultPageName);
}

void TMainForm::changePageTitle()
{
    const int i = CurrentPage();
    if (i < 0 || i >= PageCount())
        return;
    QString title = PageTitle(i);
    if (!InputText(this, QStringLiteral("修改页面标题"), QStringLiteral("标题:"), title, false,
                   false))
        return;
    try {
        m_store.RenamePage(i, title);
    } catch (const ECoreError &e) {
        showError(e.message());
    }
    m_tabSet->Tabs()->replace(i, title);
}

void TMainForm::stepPage(int delta)
{
    const int n = PageCount();
    if (n == 0)
        return;
    selectPage(((CurrentPage() + delta) % n + n) % n);
}

bool TMainForm::startsHidden(const QStringList &arguments)
{
    return arguments.size() >= 2 && arguments.at(1) == QLatin1String("/min");
}

bool TMainForm::isPageKey(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Home || key == Qt::Key_End ||
           key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_D;
}

bool TMainForm::handleAltKey(int key)
{
    const int n = PageCount();
    if (key == Qt::Key_D) {
        m_tabSet->ShowPageMenu();
        return true;
    }
    if (n == 0)
        return false;
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int page = key == Qt::Key_0 ? 9 : key - Qt::Key_1;
        if (page < n)
            selectPage(page);
        return true;
    }
    switch (key) {
    case Qt::Key_Home:
        selectPage(0);
        return true;
    case Qt::Key_End:
        selectPage(n - 1);
        return true;
    case Qt::Key_Left:
        stepPage(-1);
        return true;
    case Qt::Key_Right:
        stepPage(1);
        return true;
    default:
        return false;
    }
}

bool TMainForm::handleDrop(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *e = static_cast<QDragMoveEvent *>(event);
        if (localFiles(e->mimeData()).isEmpty())
            return false;
        e->acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto *e = static_cast<QDropEvent *>(event);
        const QStringList files = localFiles(e->mimeData());
        if (files.isEmpty())
            return false;
        e->acceptProposedAction();
        for (const QString &file : files)
            OpenFileAsPage(file);
        return true;
    }
    default:
        return false;
    }
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    const bool inThisWindow = widget && widget->window() == this;
    if (!inThisWindow)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        // Where the double click on the strip landed decides what it does.
        if (widget == m_tabSet)
            m_lastTabSetClick = static_cast<QMouseEvent *>(event)->position().toPoint();
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress: {
        // The window sees keys before the focused control; the Alt keys pass on to it.
        // Claiming the override keeps the menu bar's access keys (Alt+D) from taking them.
        auto *key = static_cast<QKeyEvent *>(event);
        const auto mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool target = widget == QApplication::focusWidget() ||
                            (!QApplication::focusWidget() && widget == this);
        if (mods != Qt::AltModifier || !target || !isPageKey(key->key()))
            break;
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept();
            return true;
        }
        // Consumed: on X11 the editor would otherwise type the key's character.
        if (handleAltKey(key->key()))
            return true;
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (handleDrop(event))
            return true;
        break;
    case QEvent::Wheel: {
        // The wheel over the tab strip scrolls the tabs, whichever control has the focus.
        auto *wheel = static_cast<QWheelEvent *>(event);
        const QPoint p = m_tabSet->mapFromGlobal(wheel->globalPosition().toPoint());
        if (widget != m_tabSet && m_tabSet->rect().contains(p)) {
            QApplication::sendEvent(m_tabSet, event);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::showError(const QString &message)
{
    reportToUser(this, message, MsgKind::Error);
}

} // namespace notavo
