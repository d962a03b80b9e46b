#pragma once

#include <QHostAddress>
#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace notavo {

class Clock;
class IDatagramSocket;
class IGlobalHotKeys;
class INetworkIdentity;
class IShell;
class TChatLog;
class TFindForm;
class TFtpServer;
class TMessagerConfigMgr;
class TMessengerEngine;
class TMSNPopUp;
class TSysHotKey;

// What the messenger window is built from. The program passes the real socket, identity and
// server; tests pass a recording socket, a fixed identity and no server.
struct TMessagerParts
{
    std::unique_ptr<IDatagramSocket> socket;
    std::unique_ptr<INetworkIdentity> identity;
    const Clock *clock = nullptr;
    // Makes the shared-folder server (throws when its port is taken); empty: no server.
    std::function<std::unique_ptr<TFtpServer>()> ftpServer;
    IShell *shell = nullptr;
    // The window's own hotkey service (not shared with another window's TSysHotKey).
    IGlobalHotKeys *hotKeys = nullptr;
    // MSGConfig.ini and the folder of chat.txt (ending in "/"); the program folder when empty.
    QString configFile;
    QString chatFolder;
    // Whether a failed start shows its error in a box; the notes window says it itself.
    bool reportStartupErrors = true;
};

// The file and folder choosers the window asks; tests replace them.
struct TMessagerPickers
{
    // Files to attach (several at once); empty when cancelled.
    std::function<QStringList(QWidget *owner)> openFiles;
    // A folder; empty when cancelled.
    std::function<QString(QWidget *owner, const QString &title, const QString &start)> folder;
    // Where to save a received file, proposing its name; empty when cancelled.
    std::function<QString(QWidget *owner, const QString &proposedName)> saveFile;

    static TMessagerPickers desktop();
};

// The messenger window "Notavo-信使": the user list over the engine's peer table, the locate
// bar with search and groups, the input box, the attachment list and the conversation. It
// owns the settings, the chat log, the engine, the shared-folder server and the popups; it
// keeps running while hidden, and only Shutdown (or destruction) stops it.
class TMessagerForm : public QMainWindow
{
    Q_OBJECT

public:
    // A window of its own, not a child of the notes window: a hidden child window stays in
    // its parent's focus chain (after a popup had come and gone, keys typed in the notes went
    // to the hidden messenger). The notes window owns it all the same (StopMessenger).
    explicit TMessagerForm(TMessagerParts parts);
    ~TMessagerForm() override;

    // The production wiring: the UDP socket on the messenger port, this computer's identity,
    // the system clock and the shared-folder server on its ports.
    static TMessagerForm *CreateForDesktop(IShell &shell, IGlobalHotKeys &hotKeys,
                                           bool reportStartupErrors = true);

    static QString EveryoneLabel();
    static QString PendingReceivedText(); // "还有收到的文件(夹)没有处理！"

    void ShowMessenger();
    // Writes the log if the conversation changed, then hides; the messenger keeps running.
    void Hide();
    // Writes chat.txt (no backup) and stores the window's bounds in the settings.
    void SaveState();
    // Stops the protocol, saves the state, stops the server, releases the hotkey and writes
    // MSGConfig.ini. Runs at most once; the destructor runs it too. Gives why the log or the
    // settings could not be written (empty when all went well); the caller tells the user.
    QString Shutdown();
    bool IsShutDown() const { return m_shutDown; }

    void Send();
    void NoticeIncoming(const QString &senderName);
    // Adds dropped paths to the attachment list (only outside the receiving state).
    bool AddDroppedPaths(const QStringList &paths);
    bool Receiving() const { return m_receiving; }
    QStringList Attachments() const;

    void SetPickers(TMessagerPickers pickers) { m_pickers = std::move(pickers); }

    TMessengerEngine *Engine() const { return m_engine.get(); }
    TMessagerConfigMgr *Config() const { return m_config.get(); }
    TFtpServer *FtpServer() const { return m_ftp.get(); }
    TMSNPopUp *Popups() const { return m_popup; }
    TSysHotKey *HotKey() const { return m_hotKey; }
    // The error the start-up stopped at; empty when it completed.
    const QString &StartupError() const { return m_startupError; }

    QTabWidget *Pages() const { return m_pages; }
    QTreeView *ListViewUser() const { return m_listViewUser; }
    QComboBox *ComboBoxLabel() const { return m_comboBoxLabel; }
    QComboBox *ComboBoxGroup() const { return m_comboBoxGroup; }
    QComboBox *ComboBoxAttachment() const { return m_comboBoxAttachment; }
    QPlainTextEdit *MemoInfo() const { return m_memoInfo; }
    QPlainTextEdit *MemoContent() const { return m_memoContent; }
    QPlainTextEdit *MemoChatContent() const { return m_memoChatContent; }
    QPushButton *BtnNewGroup() const { return m_btnNewGroup; }
    QPushButton *BtnDelGroup() const { return m_btnDelGroup; }
    QPushButton *BtnSelectAll() const { return m_btnSelectAll; }
    QPushButton *BtnSelectNone() const { return m_btnSelectNone; }
    QPushButton *BtnRefreshUserList() const { return m_btnRefreshUserList; }
    QPushButton *BtnSendInfo() const { return m_btnSendInfo; }
    QPushButton *BtnAddFile() const { return m_btnAddFile; }
    QPushButton *BtnAddDir() const { return m_btnAddDir; }
    QPushButton *BtnDelFileDir() const { return m_btnDelFileDir; }
    QPushButton *BtnSaveFileDir() const { return m_btnSaveFileDir; }
    QPushButton *BtnClearFileDir() const { return m_btnClearFileDir; }
    // A command by its name ("ActionHide", "ActionChatSeft", …); nullptr when there is none.
    QAction *Command(const QString &name) const;
    // The tooltip the pointer would get over the widget now (empty: none).
    QString HintFor(const QWidget *widget) const;
    // The direction of a column of the user list: 0 ascending, 1 descending.
    int SortDirection(int column) const { return m_sortDirections.value(column); }
    bool ChatModified() const { return m_chatModified; }

Q_SIGNALS:
    // The window was closed for good (ActionExit): the owner drops its reference.
    void messengerClosed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void buildCommands();
    void startUp();
    void place();
    void appendLine(const QString &text);
    void saveChatLog(bool withBackup);
    void setReceiving(bool receiving);
    void updateAttachmentButtons();
    void locateModeChanged();
    void searchTextChanged(const QString &text);
    void searchEnter();
    void groupChosen(int index);
    void newGroup();
    void deleteGroup();
    void storeGroups();
    QStringList groups() const;
    void headerClicked(int column);
    void addFiles();
    void addDir();
    void deleteItem();
    void clearItems();
    void saveItem();
    void offerReceived(const QStringList &items, const QString &sourceAddress);
    void showPopup(const QString &title, const QString &text);
    void toggleOption(QAction *action, bool &setting);
    void syncEngineSettings();
    void askUserName();
    void askServerAddress();
    void chooseSharePath();
    void chooseWorkPath();
    void openFolder(const QString &path, const QString &what, void (TMessagerForm::*choose)());
    void chatModify();
    void chatFind();
    void chatFindNext();
    void findIn(QPlainTextEdit *view);
    void pageChanged(int index);
    void hotKeyPressed();
    bool searchMode() const;
    QWidget *ownWidget(QObject *object) const;
    void report(const QString &text);

    QString m_configFile;
    QString m_chatFolder;
    const Clock &m_clock;
    IShell &m_shell;
    IGlobalHotKeys &m_hotKeyService;
    std::function<std::unique_ptr<TFtpServer>()> m_ftpFactory;
    std::unique_ptr<IDatagramSocket> m_pendingSocket;
    std::unique_ptr<INetworkIdentity> m_pendingIdentity;

    std::unique_ptr<TMessagerConfigMgr> m_config;
    std::unique_ptr<TChatLog> m_chatLog;
    std::unique_ptr<TMessengerEngine> m_engine;
    std::unique_ptr<TFtpServer> m_ftp;
    TMSNPopUp *m_popup = nullptr;
    TSysHotKey *m_hotKey = nullptr;
    TMessagerPickers m_pickers;
    bool m_reportStartupErrors = true;
    bool m_frameFitted = false;
    QPointer<TFindForm> m_findForm;

    QTabWidget *m_pages = nullptr;
    QWidget *m_chatPage = nullptr;
    QWidget *m_recordPage = nullptr;
    QTreeView *m_listViewUser = nullptr;
    QComboBox *m_comboBoxLabel = nullptr;
    QComboBox *m_comboBoxGroup = nullptr;
    QComboBox *m_comboBoxAttachment = nullptr;
    QPlainTextEdit *m_memoInfo = nullptr;
    QPlainTextEdit *m_memoContent = nullptr;
    QPlainTextEdit *m_memoChatContent = nullptr;
    QPushButton *m_btnNewGroup = nullptr;
    QPushButton *m_btnDelGroup = nullptr;
    QPushButton *m_btnSelectAll = nullptr;
    QPushButton *m_btnSelectNone = nullptr;
    QPushButton *m_btnRefreshUserList = nullptr;
    QPushButton *m_btnSendInfo = nullptr;
    QPushButton *m_btnAddFile = nullptr;
    QPushButton *m_btnAddDir = nullptr;
    QPushButton *m_btnDelFileDir = nullptr;
    QPushButton *m_btnSaveFileDir = nullptr;
    QPushButton *m_btnClearFileDir = nullptr;
    QLabel *m_sendHint = nullptr;

    QAction *m_actionHide = nullptr;
    QAction *m_actionExit = nullptr;
    QAction *m_actionChatFind = nullptr;
    QAction *m_actionChatFindNext = nullptr;
    QAction *m_actionChatModify = nullptr;
    QAction *m_actionMessageJump = nullptr;
    QAction *m_actionMessagePrompt = nullptr;
    QAction *m_actionChatSeft = nullptr;
    QAction *m_actionUserName = nullptr;
    QAction *m_actionShowHint = nullptr;
    QList<QAction *> m_commands;

    QList<int> m_sortDirections = {0, 0, 0, 0};
    QHostAddress m_offerHost;
    QString m_startupError;
    QString m_findText;
    int m_findOptions = 0;
    bool m_receiving = false;
    bool m_chatModified = false;
    bool m_shutDown = false;
    bool m_closing = false;
};

} // namespace notavo
