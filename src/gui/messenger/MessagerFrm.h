#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

class QAction;
class QLabel;
class QPlainTextEdit;
class QTabWidget;
class QTreeView;

namespace notavo {

class IGlobalHotKeys;
class IShell;
class TAttachmentBar;
class TConversationView;
class TFindForm;
class TLocateBar;
class TMessengerSession;
class TProgramLaunchers;
class TMSNPopUp;
class TSysHotKey;

// The messenger window "Notavo-信使", a view of a messenger session: the user list over the
// peer table, the locate bar with search and groups, the input box, the attachment list and
// the conversation. It shows what the session reports and hands it the user's commands; the
// session goes on while the window is hidden.
class TMessagerForm : public QMainWindow
{
    Q_OBJECT

public:
    // A window of its own, not a child of the notes window: a hidden child window stays in
    // its parent's focus chain (after a popup had come and gone, keys typed in the notes went
    // to the hidden messenger).
    TMessagerForm(TMessengerSession &session, IShell &shell, IGlobalHotKeys &hotKeys);
    ~TMessagerForm() override;

    static QString PendingReceivedText(); // "还有收到的文件(夹)没有处理！"

    void ShowMessenger();
    // Writes the log if the conversation changed, then hides; the messenger keeps running.
    void HideMessenger();
    // Writes chat.txt (no backup) and stores the window's bounds in the settings.
    void SaveState();
    // Stores the window's state in the session and lets go of the hotkey and of drops; the
    // session's own shutdown follows. Runs at most once.
    void Detach();

    void Send();
    void NoticeIncoming(const QString &senderName);
    // Adds dropped paths to the attachment list (only outside the receiving state).
    bool AddDroppedPaths(const QStringList &paths);

    TMessengerSession &Session() const { return m_session; }
    TMSNPopUp *Popups() const { return m_popup; }
    TSysHotKey *HotKey() const { return m_hotKey; }

    QTabWidget *Pages() const { return m_pages; }
    QTreeView *UserList() const { return m_userList; }
    TLocateBar *LocateBar() const { return m_locateBar; }
    TAttachmentBar *AttachmentBar() const { return m_attachmentBar; }
    QPlainTextEdit *InputBox() const { return m_inputBox; }
    TConversationView *ConversationView() const { return m_conversationView; }
    TConversationView *RecordView() const { return m_recordView; }
    // A command by its name ("ActionHide", "ActionChatSeft", …); nullptr when there is none.
    QAction *Command(const QString &name) const;
    // The tooltip the pointer would get over the widget now (empty: none).
    QString HintFor(const QWidget *widget) const;
    // The direction of a column of the user list: 0 ascending, 1 descending.
    int SortDirection(int column) const { return m_sortDirections.value(column); }

Q_SIGNALS:
    // The window's own Exit command: the messenger should stop.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void buildCommands();
    void place();
    void showConversation();
    void commitEdits();
    void storeBounds();
    void headerClicked(int column);
    void showPopup(const QString &title, const QString &text);
    void toggleOption(QAction *action, bool &setting);
    void askUserName();
    void askServerAddress();
    void chooseSharePath();
    void chooseWorkPath();
    void openFolder(const QString &path, const QString &what, void (TMessagerForm::*choose)());
    void chatModify();
    void chatFind();
    void chatFindNext();
    void findIn(TConversationView *view);
    void pageChanged(int index);
    void hotKeyPressed();
    QWidget *ownWidget(QObject *object) const;

    TMessengerSession &m_session;
    IShell &m_shell;
    IGlobalHotKeys &m_hotKeyService;
    TMSNPopUp *m_popup = nullptr;
    TSysHotKey *m_hotKey = nullptr;
    TProgramLaunchers *m_programs = nullptr;
    bool m_frameFitted = false;
    QRect m_storedFrame; // the frame rectangle the settings gave, until the window is framed
    bool m_detached = false;
    QPointer<TFindForm> m_findForm;

    QTabWidget *m_pages = nullptr;
    QWidget *m_chatPage = nullptr;
    QWidget *m_recordPage = nullptr;
    QTreeView *m_userList = nullptr;
    TLocateBar *m_locateBar = nullptr;
    TAttachmentBar *m_attachmentBar = nullptr;
    QPlainTextEdit *m_inputBox = nullptr;
    TConversationView *m_conversationView = nullptr;
    TConversationView *m_recordView = nullptr;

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
    QString m_findText;
    int m_findOptions = 0;
};

} // namespace notavo
