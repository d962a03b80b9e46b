#pragma once

#include "core/Clock.h"
#include "gui/notes/MessengerLauncher.h"
#include "gui/notes/NotesHost.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace notavo {

class IGlobalHotKeys;
class IShell;
class TSysHotKey;
class TInsertCommands;
class TFindReplace;
class TFileCommands;
class TOptionsCommands;
class TReminderCommands;
class TDesktopDisplay;
class TBTBeeper;
class TMessengerLauncher;
struct PlatformServices;
class TAppConfigMgr;
class TDataManager;
class TLayer;
class TLayerList;
class TPadMemo;
class TPadTabSet;

// The notes window: a tab strip over a stack of page editors, the menus and commands, and the
// tray icon. Closing, minimising and Esc only hide it into the tray; the Exit command ends the
// program. Pages are kept in step with the page store at the same positions.
class TMainForm : public QMainWindow, public INotesHost
{
    Q_OBJECT

public:
    TMainForm(TDataManager &store, TAppConfigMgr &config, const PlatformServices &platform,
              const Clock &clock = Clock::system(), TMessengerWiring messenger = {},
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // Window life.
    void HideToTray();
    void ActivateWindow();
    void SaveNotesState();
    void ApplySettings();
    void ReapplySettings();
    void RestoreBounds();
    void UpdateTrayMenu();
    // The messenger: its commands, and its session and window while it runs.
    TMessengerLauncher *Messenger() const { return m_messenger; }
    // The global hotkey: nothing while a modal dialog is open; hides the window when it is
    // in front, else brings it there.
    void SysHotKeyHotKeys0HotKey();
    // The steps of the window's end: the state is saved (pages and the settings fields).
    // Pages that could not be written are kept in a recovery file beside Config.ini (or in
    // the home or temporary folder), named in the message. Returns whether every page
    // reached its file. Runs once; later calls return the first answer.
    bool Shutdown();

    // Pages.
    void LoadPages();
    void AddPageView(const QString &title, const QString &text);
    void CreatePage(const QString &title);
    void RemovePageView(int index);
    void RemovePage(int index, bool toRecycleBin);
    QString NewPageName() const;
    void OpenFileAsPage(const QString &path);
    // Writes every modified page; a page that cannot be written keeps its modified mark
    // (and is tried again at the next save point) and the error is shown.
    void SaveModifiedPages();
    TPadMemo *ActiveEditor() const override;
    TPadMemo *EditorAt(int index) const override;
    int PageCount() const override;
    QWidget *OwnerWindow() override { return this; }
    QString PageTitle(int index) const;
    int CurrentPage() const;

    TPadTabSet *TabSet() const { return m_tabSet; }
    TLayerList *LayerList() const { return m_layerList; }
    QSystemTrayIcon *TrayIcon() const { return m_trayIcon; }
    QMenu *TrayPopupMenu() const { return m_trayMenu; }
    QMenu *TabSetPopupMenu() const { return m_tabSetMenu; }
    QWidget *MemoPanel() const { return m_memoPanel; }
    TReminderCommands *Reminders() const { return m_reminders; }
    TDesktopDisplay *DesktopDisplay() const { return m_desktop; }
    TBTBeeper *Beeper() const { return m_beeper; }
    // A command by its name, for example "NewPageAction".
    QAction *action(const QString &name) const;
    // True when the command line keeps the window hidden: "/min", exactly, as the first
    // argument (arguments.at(0) is the program).
    static bool startsHidden(const QStringList &arguments);
    // The web page GameAction opens.
    static QString gameUrl();

Q_SIGNALS:
    // The Exit command: the program should end.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createPanels();
    void createActions();
    void wireCommands();
    void createHotKey(IGlobalHotKeys &service);
    void applyHotKey();
    void createMenus();
    void createTrayIcon();
    QAction *addCommand(const char *name, const QString &caption,
                        const QList<QKeySequence> &shortcuts = {});
    void connectEditor(TPadMemo *editor);
    // Another page came first: the reminders look at it from now on.
    void firstPageChanged();
    TPadMemo *createEditor(TLayer *layer, const QString &text);
    TPadMemo *editorIn(TLayer *layer, bool create) const;
    TPadMemo *createdEditorAt(int index) const;

    // Command handlers.
    void onTabClick();
    void onTabDblClick();
    void onTabMoved(int oldIndex, int newIndex);
    void deletePage();
    void changePageTitle();
    void stepPage(int delta);
    void selectPage(int index);
    void chooseFont();
    void chooseBackground();
    void setWordWrap(bool on);
    void setStayOnTop(bool on);
    void toggleFromTray();
    void updateEditActions();
    void applyEditorLook();
    static bool isPageKey(int key);
    bool handleAltKey(int key);
    bool handleDrop(QEvent *event);
    void ensureOnScreen();
    void rememberNormalRect();
    void showError(const QString &message);
    // Writes the modified pages' text to a recovery file and tells the user where it is;
    // true when there was nothing to keep.
    bool keepUnsavedPages();

    TDataManager &m_store;
    TAppConfigMgr &m_config;
    IShell &m_shell;
    TSysHotKey *m_sysHotKey = nullptr;
    TInsertCommands *m_insert = nullptr;
    TFindReplace *m_findReplace = nullptr;
    TFileCommands *m_files = nullptr;
    TOptionsCommands *m_options = nullptr;
    TBTBeeper *m_beeper = nullptr;
    TReminderCommands *m_reminders = nullptr;
    TDesktopDisplay *m_desktop = nullptr;
    TMessengerLauncher *m_messenger = nullptr;
    QAction *m_configAction = nullptr;
    QAction *m_hotKeyListAction = nullptr;
    QAction *m_aboutAction = nullptr;

    QWidget *m_panel1 = nullptr;
    QWidget *m_tabSetPanel = nullptr;
    QWidget *m_memoPanel = nullptr;
    TPadTabSet *m_tabSet = nullptr;
    TLayerList *m_layerList = nullptr;
    QSystemTrayIcon *m_trayIcon = nullptr;
    QMenu *m_trayMenu = nullptr;
    QMenu *m_tabSetMenu = nullptr;
    QAction *m_trayShowItem = nullptr;

    // The commands (objectName = the command's name).
    QAction *m_printAction = nullptr;
    QAction *m_hideAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_cutAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_selectAllAction = nullptr;
    QAction *m_newPageAction = nullptr;
    QAction *m_deletePageAction = nullptr;
    QAction *m_chgPageTitleAction = nullptr;
    QAction *m_nextPageAction = nullptr;
    QAction *m_prevPageAction = nullptr;
    QAction *m_fontAction = nullptr;
    QAction *m_bgColorAction = nullptr;
    QAction *m_wordWrapAction = nullptr;
    QAction *m_stayOnTopAction = nullptr;
    QAction *m_notepadAction = nullptr;
    QAction *m_calcAction = nullptr;
    QAction *m_infoCardAction = nullptr;
    QAction *m_datewheelAction = nullptr;
    QAction *m_gameAction = nullptr;
    QAction *m_readmeAction = nullptr;
    QPointer<QWidget> m_editFocus;
    QPoint m_lastTabSetClick;
    // Where the window is when neither maximised nor minimised: saved, and restored when a
    // window that started maximised is un-maximised.
    QRect m_normalRect;
    QTimer m_normalRectTimer;
    bool m_shutDown = false;
    bool m_allSaved = true;
    bool m_loadingPages = false;
    bool m_boundsFixPending = false;
};

} // namespace notavo
