#pragma once

#include "core/Clock.h"
#include "gui/notes/MessengerLauncher.h"
#include "gui/notes/Notebook.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace notavo {

class IGlobalHotKeys;
class IShell;
class TAppConfigMgr;
class TBTBeeper;
class TDataManager;
class TDesktopDisplay;
class TEditCommands;
class TFileCommands;
class TFindReplace;
class TInsertCommands;
class TLayerList;
class TOptionsCommands;
class TPadMemo;
class TPadTabSet;
class TPageKeys;
class TPageSearchCommand;
class TProgramLaunchers;
class TReminderCommands;
class TSysHotKey;
class TTrayIcon;
struct TPlatformServices;

// The notes window: a tab strip over a stack of page editors, the menus and the tray icon.
// It builds its panels and connects each command to the object that carries it out: the
// notebook (pages), the features (find, insert, files, options, reminders, desktop display),
// the messenger launcher and the tray icon. Closing, minimising and Esc only hide it into the
// tray; the Exit command ends the program.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    TMainForm(TDataManager &store, TAppConfigMgr &config, const TPlatformServices &platform,
              const TClock &clock = TClock::system(), TMessengerWiring messenger = {},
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
    // The global hotkey: nothing while a modal dialog is open; hides the window when it is
    // in front, else brings it there.
    void SysHotKeyHotKeys0HotKey();
    // The steps of the window's end: the state is saved (pages and the settings fields).
    // Pages that could not be written are kept in a recovery file beside Config.ini (or in
    // the home or temporary folder), named in the message. Returns whether every page
    // reached its file. Runs once; later calls return the first answer.
    bool Shutdown();

    // Pages (the notebook's, with its errors shown in boxes).
    TNotebook *Notebook() const { return m_notebook; }
    void CreatePage(const QString &title) { m_notebook->CreatePage(title); }
    void OpenFileAsPage(const QString &path) { m_notebook->OpenFileAsPage(path); }
    // Writes every modified page; what could not be written is shown (and stays modified).
    void SaveModifiedPages();
    TPadMemo *ActiveEditor() const { return m_notebook->ActiveEditor(); }
    TPadMemo *EditorAt(int index) const { return m_notebook->EditorAt(index); }
    int PageCount() const { return m_notebook->PageCount(); }
    QString PageTitle(int index) const { return m_notebook->PageTitle(index); }
    int CurrentPage() const { return m_notebook->CurrentPage(); }
    QString NewPageName() const { return m_notebook->NewPageName(); }

    TPadTabSet *TabSet() const { return m_tabSet; }
    TLayerList *LayerList() const { return m_layerList; }
    QSystemTrayIcon *TrayIcon() const;
    QMenu *TrayPopupMenu() const;
    QMenu *TabSetPopupMenu() const { return m_tabSetMenu; }
    QWidget *MemoPanel() const { return m_memoPanel; }
    TReminderCommands *Reminders() const { return m_reminders; }
    TDesktopDisplay *DesktopDisplay() const { return m_desktop; }
    TBTBeeper *Beeper() const { return m_beeper; }
    // The messenger: its commands, and its session and window while it runs.
    TMessengerLauncher *Messenger() const { return m_messenger; }
    // A command by its name, for example "NewPageAction".
    QAction *action(const QString &name) const;
    // True when the command line keeps the window hidden: "/min", exactly, as the first
    // argument (arguments.at(0) is the program).
    static bool startsHidden(const QStringList &arguments);

Q_SIGNALS:
    // The Exit command: the program should end.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The modal dialog open over this window, if any.
    QWidget *OwnModalDialog() const;
    QList<QPointer<QWidget>> m_hiddenTools; // tool windows hidden with this one
    void createPanels();
    void createFeatures(const TPlatformServices &platform, const TClock &clock,
                        TMessengerWiring messenger);
    void createActions();
    void wireCommands();
    void createMenus();
    void createHotKey(IGlobalHotKeys &service);
    void applyHotKey();
    // Another page came first: the reminders look at it from now on.
    void firstPageChanged();
    void chooseFont();
    void chooseBackground();
    void setWordWrap(bool on);
    void setStayOnTop(bool on);
    void toggleFromTray();
    void applyEditorLook();
    void rememberNormalRect();
    void showError(const QString &message);
    // Writes the modified pages' text to a recovery file and tells the user where it is;
    // true when there was nothing to keep.
    bool keepUnsavedPages();

    TDataManager &m_store;
    TAppConfigMgr &m_config;
    IShell &m_shell;
    TNotebook *m_notebook = nullptr;
    TEditCommands *m_edit = nullptr;
    TTrayIcon *m_tray = nullptr;
    TProgramLaunchers *m_programs = nullptr;
    TSysHotKey *m_sysHotKey = nullptr;
    TInsertCommands *m_insert = nullptr;
    TFindReplace *m_findReplace = nullptr;
    TPageSearchCommand *m_pageSearch = nullptr;
    TFileCommands *m_files = nullptr;
    TOptionsCommands *m_options = nullptr;
    TBTBeeper *m_beeper = nullptr;
    TReminderCommands *m_reminders = nullptr;
    TDesktopDisplay *m_desktop = nullptr;
    TMessengerLauncher *m_messenger = nullptr;
    TPageKeys *m_pageKeys = nullptr;

    QWidget *m_panel1 = nullptr;
    QWidget *m_tabSetPanel = nullptr;
    QWidget *m_memoPanel = nullptr;
    TPadTabSet *m_tabSet = nullptr;
    TLayerList *m_layerList = nullptr;
    QMenu *m_tabSetMenu = nullptr;

    // The window's own commands (objectName = the command's name).
    QAction *m_printAction = nullptr;
    QAction *m_hideAction = nullptr;
    QAction *m_exitAction = nullptr;
    QAction *m_newPageAction = nullptr;
    QAction *m_deletePageAction = nullptr;
    QAction *m_chgPageTitleAction = nullptr;
    QAction *m_nextPageAction = nullptr;
    QAction *m_prevPageAction = nullptr;
    QAction *m_fontAction = nullptr;
    QAction *m_bgColorAction = nullptr;
    QAction *m_wordWrapAction = nullptr;
    QAction *m_stayOnTopAction = nullptr;
    QAction *m_readmeAction = nullptr;
    // Where the window is when neither maximised nor minimised: saved, and restored when a
    // window that started maximised is un-maximised.
    QRect m_normalRect;
    QTimer m_normalRectTimer;
    bool m_shutDown = false;
    bool m_allSaved = true;
    bool m_boundsFixPending = false;
};

} // namespace notavo
