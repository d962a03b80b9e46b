#include "gui/messenger/MessagerFrm.h"

#include "core/Errors.h"
#include "core/MessagerConfigMgr.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/AttachmentBar.h"
#include "gui/messenger/ConversationView.h"
#include "gui/messenger/LocateBar.h"
#include "gui/messenger/MsnPopUp.h"
#include "gui/shell/Command.h"
#include "gui/shell/Pickers.h"
#include "gui/shell/ProgramLaunchers.h"
#include "gui/shell/SessionEnd.h"
#include "gui/shell/SysHotKey.h"
#include "gui/shell/WindowPlacement.h"
#include "net/MessengerEngine.h"
#include "net/MessengerSession.h"
#include "net/PeerTable.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace notavo {

namespace {

const QString kModifyCaption = QStringLiteral("修改(&M)");
const QString kSaveCaption = QStringLiteral("保存(&S)");

const QString kHintUserList = QStringLiteral("如果您要找的好友没有出现,请点击\"刷新\"按钮");
const QString kHintSearch =
        QStringLiteral("请输入要查找的好友名字拼音首字母(声母)组合来快速定位,回车键会自动选中。");
const QString kHintGroup = QStringLiteral("请选择好友分组实现多选，如果还没有则请选择好友后新建。");
const QString kHintMode = QStringLiteral("请选择好友定位方式，然后在后面输入好友名字拼音首字母("
                                         "声母)组合或者选择好友分组。");
const QString kHintAttachments = QStringLiteral("这里列出要发送或收到的文件/文件夹名称。");
const QString kHintAdd = QStringLiteral(
        "添加文件（夹）最简单的办法：把要发送的文件（夹）拖进来放在这里，一次可以添加多个。");
const QString kHintContent =
        QStringLiteral("请用“编辑—〉通讯纪录—〉修改”菜单修改此处内容，然后别忘了保存。"
                       "Ctr+F查找,Ctr+D隐藏");

} // namespace

QString TMessagerForm::PendingReceivedText()
{
    return QStringLiteral("还有收到的文件(夹)没有处理！");
}

TMessagerForm::TMessagerForm(TMessengerSession &session, IShell &shell, IGlobalHotKeys &hotKeys)
    : QMainWindow(nullptr, Qt::Window)
    , m_session(session)
    , m_shell(shell)
    , m_hotKeyService(hotKeys)
{
    setWindowTitle(QStringLiteral("Notavo-信使"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    setFont(font);
    buildWidgets();
    buildCommands();
    const TMessagerConfigMgr &config = m_session.Config();
    m_actionShowHint->setChecked(config.ShowHint);
    m_actionMessageJump->setChecked(config.MessageJump);
    m_actionMessagePrompt->setChecked(config.MessagePrompt);
    m_actionChatSeft->setChecked(config.ChatSeft);
    place();

    showConversation();
    m_popup = new TMSNPopUp(this);
    m_popup->UseMessengerValues();
    m_pages->setCurrentWidget(m_chatPage);
    setAcceptDrops(true);

    m_hotKey = new TSysHotKey(this, m_hotKeyService);
    THotKeyItem *item = m_hotKey->HotKeys().Add();
    item->SetModifiers(THotKeyModifiers(moControl | moAlt));
    item->SetVirtualKey(vkD);
    connect(m_hotKey, &TSysHotKey::OnHotKeys, this, &TMessagerForm::hotKeyPressed);

    connect(&m_session, &TMessengerSession::lineAppended, m_conversationView,
            &TConversationView::AppendLine);
    connect(&m_session, &TMessengerSession::lineContinued, m_conversationView,
            &TConversationView::ContinueLine);
    connect(&m_session, &TMessengerSession::conversationReplaced, this,
            &TMessagerForm::showConversation);
    connect(&m_session, &TMessengerSession::incoming, this, &TMessagerForm::NoticeIncoming);
    connect(&m_session, &TMessengerSession::popup, this, &TMessagerForm::showPopup);
    qApp->installEventFilter(this);
}

TMessagerForm::~TMessagerForm()
{
    qApp->removeEventFilter(this);
    Detach();
    m_userList->setModel(nullptr);
}

void TMessagerForm::buildWidgets()
{
    m_pages = new QTabWidget(this);
    m_pages->setAccessibleName(QStringLiteral("信使"));
    m_pages->setTabPosition(QTabWidget::South);
    setCentralWidget(m_pages);

    m_chatPage = new QWidget;
    auto *chatLayout = new QVBoxLayout(m_chatPage);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Vertical, m_chatPage);
    splitter->setChildrenCollapsible(false);
    chatLayout->addWidget(splitter);

    TPeerTable *peers = m_session.Peers();
    m_userList = new QTreeView(splitter);
    m_userList->setObjectName(QStringLiteral("ListViewUser"));
    m_userList->setAccessibleName(QStringLiteral("用户列表"));
    m_userList->setModel(peers);
    m_userList->setRootIsDecorated(false);
    m_userList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_userList->setMinimumHeight(60);
    m_userList->resize(m_userList->width(), 137);
    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(13);
    m_userList->setFont(listFont);
    QHeaderView *header = m_userList->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    const int widths[] = {100, 160, 160, 80};
    for (int i = 0; i < 4; ++i)
        header->resizeSection(i, widths[i]);
    connect(header, &QHeaderView::sectionClicked, this, &TMessagerForm::headerClicked);

    auto *middle = new QWidget(splitter);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(2);
    m_locateBar = new TLocateBar(*peers, *m_session.Groups(), *m_userList, middle);
    connect(m_locateBar, &TLocateBar::refreshRequested, this,
            [this] { m_session.Engine().Refresh(); });
    middleLayout->addWidget(m_locateBar);
    m_inputBox = StyleMessengerText(new QPlainTextEdit(middle), false);
    m_inputBox->setObjectName(QStringLiteral("memoInfo"));
    m_inputBox->setAccessibleName(QStringLiteral("输入框"));
    m_inputBox->setMinimumHeight(40);
    middleLayout->addWidget(m_inputBox);

    auto *bottom = new QWidget(splitter);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(2);
    m_attachmentBar = new TAttachmentBar(
            *m_session.Attachments(), m_shell,
            [this](const QString &line) { m_session.AppendLine(line); }, bottom);
    connect(m_attachmentBar, &TAttachmentBar::sendRequested, this, &TMessagerForm::Send);
    bottomLayout->addWidget(m_attachmentBar);
    m_conversationView = new TConversationView(m_session, false, bottom);
    StyleMessengerText(m_conversationView, true);
    m_conversationView->setObjectName(QStringLiteral("memoContent"));
    m_conversationView->setAccessibleName(QStringLiteral("通讯内容"));
    bottomLayout->addWidget(m_conversationView, 1);
    splitter->setSizes({137, 131, 300});
    splitter->setStretchFactor(2, 1);

    m_recordPage = new QWidget;
    auto *recordLayout = new QVBoxLayout(m_recordPage);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    m_recordView = new TConversationView(m_session, true, m_recordPage);
    StyleMessengerText(m_recordView, true);
    m_recordView->setObjectName(QStringLiteral("memoChatContent"));
    m_recordView->setAccessibleName(QStringLiteral("通讯记录"));
    recordLayout->addWidget(m_recordView);

    m_pages->addTab(m_chatPage, QStringLiteral("通讯(&C)"));
    m_pages->addTab(m_recordPage, QStringLiteral("记录(&N)"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TMessagerForm::pageChanged);
}

void TMessagerForm::buildCommands()
{
    static const TCommandSpec commands[] = {
            {"ActionHide", u"隐藏(&H)", QKeyCombination(Qt::Key_Escape)},
            {"ActionExit", u"退出(&X)"},
            {"ActionChatFind", u"查找(&F)...", QKeyCombination(Qt::ControlModifier, Qt::Key_F)},
            {"ActionChatFindNext", u"查找下一个(&N)", QKeyCombination(Qt::Key_F3)},
            {"ActionChatModify", u"修改(&M)"},
            {"ActionMessageJump", u"自动弹出(&J)", {}, {}, true},
            {"ActionMessagePrompt", u"弹出提示(&P)", {}, {}, true},
            {"ActionChatSeft", u"自我通话(&M)", {}, {}, true},
            {"ActionUserName", u"尊姓大名(&N)"},
            {"ActionShowHint", u"动态提示(&H)", {}, {}, true},
            // No menu and no key: commands of this window by name only.
            {"ActionServerAddress", u"服务器地址(&A)"},
            {"ActionSharePath", u"共享文件夹(&S)"},
            {"ActionWorkPath", u"工作文件夹(&W)"},
            {"ActionOpenSharePath", u"打开共享文件夹(&S)"},
            {"ActionOpenWorkPath", u"打开工作文件夹(&W)"},
    };
    m_commands = makeCommands(this, commands);
    m_programs = new TProgramLaunchers(
            m_shell, {"ActionNotepad", "ActionCalc", "ActionInfoCard", "ActionDatewheel"}, this);
    m_commands += m_programs->Actions();
    addActions(m_commands);
    m_actionHide = m_commands[0];
    m_actionExit = m_commands[1];
    m_actionChatFind = m_commands[2];
    m_actionChatFindNext = m_commands[3];
    m_actionChatModify = m_commands[4];
    m_actionMessageJump = m_commands[5];
    m_actionMessagePrompt = m_commands[6];
    m_actionChatSeft = m_commands[7];
    m_actionUserName = m_commands[8];
    m_actionShowHint = m_commands[9];

    QMenu *file = menuBar()->addMenu(QStringLiteral("文件(&F)"));
    file->addActions({m_actionHide, m_actionExit});
    QMenu *edit = menuBar()->addMenu(QStringLiteral("编辑(&E)"));
    edit->addActions({m_actionChatFind, m_actionChatFindNext, m_actionChatModify});
    QMenu *options = menuBar()->addMenu(QStringLiteral("设置(&C)"));
    options->addActions({m_actionMessageJump, m_actionMessagePrompt, m_actionChatSeft});
    options->addSeparator();
    options->addAction(m_actionUserName);
    options->addSeparator();
    options->addAction(m_actionShowHint);
    menuBar()->addMenu(QStringLiteral("工具(&T)"))->addActions(m_programs->Actions());

    TMessagerConfigMgr &config = m_session.Config();
    connect(m_actionHide, &QAction::triggered, this, &TMessagerForm::HideMessenger);
    connect(m_actionExit, &QAction::triggered, this, &TMessagerForm::exitRequested);
    connect(m_actionChatFind, &QAction::triggered, this, &TMessagerForm::chatFind);
    connect(m_actionChatFindNext, &QAction::triggered, this, &TMessagerForm::chatFindNext);
    connect(m_actionChatModify, &QAction::triggered, this, &TMessagerForm::chatModify);
    connect(m_actionMessageJump, &QAction::triggered, this,
            [this, &config] { toggleOption(m_actionMessageJump, config.MessageJump); });
    connect(m_actionMessagePrompt, &QAction::triggered, this,
            [this, &config] { toggleOption(m_actionMessagePrompt, config.MessagePrompt); });
    connect(m_actionChatSeft, &QAction::triggered, this,
            [this] { m_session.SetAcceptOwnPresence(m_actionChatSeft->isChecked()); });
    connect(m_actionShowHint, &QAction::triggered, this,
            [this, &config] { toggleOption(m_actionShowHint, config.ShowHint); });
    connect(m_actionUserName, &QAction::triggered, this, &TMessagerForm::askUserName);
    connect(Command(QStringLiteral("ActionServerAddress")), &QAction::triggered, this,
            &TMessagerForm::askServerAddress);
    connect(Command(QStringLiteral("ActionSharePath")), &QAction::triggered, this,
            &TMessagerForm::chooseSharePath);
    connect(Command(QStringLiteral("ActionWorkPath")), &QAction::triggered, this,
            &TMessagerForm::chooseWorkPath);
    connect(Command(QStringLiteral("ActionOpenSharePath")), &QAction::triggered, this,
            [this, &config] {
                openFolder(config.SharePath, QStringLiteral("共享文件夹"),
                           &TMessagerForm::chooseSharePath);
            });
    connect(Command(QStringLiteral("ActionOpenWorkPath")), &QAction::triggered, this,
            [this, &config] {
                openFolder(config.WorkPath, QStringLiteral("工作文件夹"),
                           &TMessagerForm::chooseWorkPath);
            });
}

QAction *TMessagerForm::Command(const QString &name) const
{
    for (QAction *action : m_commands) {
        if (action->objectName() == name)
            return action;
    }
    return nullptr;
}

void TMessagerForm::place()
{
    const TWinRect &r = m_session.Config().WinRect;
    m_storedFrame = QRect();
    QScreen *screen = QGuiApplication::primaryScreen();
    const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    if (r.width() <= 0 || r.height() <= 0) {
        resize(580, 590);
        move(work.x() + work.width() - 580, 1);
        return;
    }
    QRect wanted(r.Left, r.Top, r.width(), r.height());
    if (QScreen *at = QGuiApplication::screenAt(wanted.center()))
        screen = at;
    const QRect area = screen ? screen->availableGeometry() : work;
    wanted.moveLeft(
            std::max(area.left(), std::min(wanted.left(), area.right() + 1 - wanted.width())));
    wanted.moveTop(
            std::max(area.top(), std::min(wanted.top(), area.bottom() + 1 - wanted.height())));
    // The stored rectangle is the frame's; the frame's own size is known once the window
    // manager has framed the window (ShowMessenger takes it off then).
    m_storedFrame = wanted;
    resize(wanted.size());
    move(wanted.topLeft());
}

void TMessagerForm::ShowMessenger()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
    m_conversationView->setFocus();
    // The window manager's frame is known only once the window is framed: a position chosen
    // before may leave the title bar above the screen. Bring the whole frame in then, at the
    // first show that lasts (one hidden again at once, as at a hidden start, does not count).
    if (!m_frameFitted) {
        QTimer::singleShot(200, this, [this] {
            if (m_frameFitted || !isVisible())
                return;
            if (m_storedFrame.isValid()) {
                const QSize frame = frameGeometry().size() - geometry().size();
                resize(m_storedFrame.size() - frame);
                move(m_storedFrame.topLeft());
            }
            fitFrameOnScreen(this);
            m_frameFitted = true;
        });
    }
}

void TMessagerForm::HideMessenger()
{
    commitEdits();
    m_session.SaveLogIfModified();
    hide();
}

void TMessagerForm::storeBounds()
{
    const QRect g = frameGeometry();
    m_session.Config().WinRect =
            TWinRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void TMessagerForm::SaveState()
{
    commitEdits();
    m_session.SaveLog(false);
    storeBounds();
}

void TMessagerForm::Detach()
{
    if (m_detached)
        return;
    m_detached = true;
    commitEdits();
    storeBounds();
    setAcceptDrops(false);
    delete m_hotKey;
    m_hotKey = nullptr;
}

void TMessagerForm::closeEvent(QCloseEvent *event)
{
    if (m_detached) {
        event->accept();
        return;
    }
    event->ignore();
    HideMessenger();
}

void TMessagerForm::hotKeyPressed()
{
    if (isVisible())
        HideMessenger();
    else
        ShowMessenger();
}

void TMessagerForm::showConversation()
{
    m_conversationView->ShowLatest();
}

void TMessagerForm::commitEdits()
{
    // The user's edit of the conversation view (edit mode) is the conversation from now on.
    if (!m_conversationView->isReadOnly())
        m_session.ReplaceConversation(m_conversationView->toPlainText(),
                                      m_conversationView->From());
}

void TMessagerForm::Send()
{
    const QString text = m_inputBox->toPlainText();
    switch (m_session.Send(text)) {
    case TSendOutcome::NoRecipient:
        MsgBox(this, QStringLiteral("请选择发送目标！"), MsgKind::Information, MsgButton::Ok);
        m_locateBar->FocusLocateBox();
        return;
    case TSendOutcome::TooManyOffered: {
        const int fits = m_session.OfferableItems();
        const QString message =
                fits == 0 ? QStringLiteral("文件(夹)“%1”的路径太长，无法发送。")
                                    .arg(m_session.Attachments()->Item(0).path)
                          : QStringLiteral("一次最多能发送 %1 个文件(夹)，现在列出了 %2 个。"
                                           "请分几次发送，或把它们放进一个文件夹再发送。")
                                    .arg(fits)
                                    .arg(m_session.Attachments()->Count());
        MsgBox(this, message, MsgKind::Information, MsgButton::Ok);
        return;
    }
    case TSendOutcome::Sent:
        break;
    }
    if (!textcodec::trimBlanks(text).isEmpty())
        m_inputBox->clear();
    m_conversationView->moveCursor(QTextCursor::End);
}

void TMessagerForm::NoticeIncoming(const QString &senderName)
{
    if (m_pages->currentWidget() == m_recordPage)
        m_pages->setCurrentWidget(m_chatPage);
    if (m_actionMessageJump->isChecked())
        ShowMessenger();
    m_session.Peers()->CheckSenderIfNoneChecked(senderName);
}

bool TMessagerForm::AddDroppedPaths(const QStringList &paths)
{
    if (!m_attachmentBar->AddPaths(paths))
        return false;
    NoticeIncoming(QString());
    return true;
}

void TMessagerForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && m_attachmentBar->CanAdd())
        event->acceptProposedAction();
}

void TMessagerForm::dropEvent(QDropEvent *event)
{
    QStringList paths;
    for (const QUrl &url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    if (AddDroppedPaths(paths))
        event->acceptProposedAction();
}

void TMessagerForm::headerClicked(int column)
{
    if (column < 0 || column >= m_sortDirections.size())
        return;
    m_sortDirections[column] = 1 - m_sortDirections[column];
    const Qt::SortOrder order =
            m_sortDirections[column] == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_userList->header()->setSortIndicator(column, order);
    m_session.Peers()->sort(column, order);
}

void TMessagerForm::showPopup(const QString &title, const QString &text)
{
    m_popup->Title = title;
    m_popup->Text = text;
    m_popup->ShowNotice();
}

void TMessagerForm::toggleOption(QAction *action, bool &setting)
{
    // The action flipped its own check mark already.
    setting = action->isChecked();
    m_session.ApplySettings();
}

void TMessagerForm::askUserName()
{
    QString name;
    if (!InputText(this, QStringLiteral("Notavo"), QStringLiteral("请输入尊姓大名:       "), name,
                   false, true))
        return;
    m_session.SetUserName(name);
}

void TMessagerForm::askServerAddress()
{
    QString address = m_session.Config().ServerAddress;
    if (!InputText(this, QStringLiteral("Notavo"), QStringLiteral("请输入服务器地址:       "),
                   address, false, true))
        return;
    m_session.SetServerAddress(address);
}

void TMessagerForm::chooseSharePath()
{
    const QString folder = pickers::folder(this, QStringLiteral("选择的共享文件夹为："),
                                           m_session.Config().SharePath);
    if (!folder.isEmpty())
        m_session.SetSharePath(folder);
}

void TMessagerForm::chooseWorkPath()
{
    const QString folder = pickers::folder(this, QStringLiteral("选择的工作文件夹为："),
                                           m_session.Config().WorkPath);
    if (!folder.isEmpty())
        m_session.Config().WorkPath = folder;
}

void TMessagerForm::openFolder(const QString &path, const QString &what,
                               void (TMessagerForm::*choose)())
{
    if (!path.isEmpty() && QFileInfo(path).isDir()) {
        m_shell.openDocument(path);
        return;
    }
    const QString question = what + QLatin1Char('"') + path + QLatin1Char('"') +
                             QStringLiteral("不存在，马上设置吗？");
    if (MsgBox(this, question, MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) ==
        ModalResult::Yes)
        (this->*choose)();
}

void TMessagerForm::chatModify()
{
    if (m_conversationView->isReadOnly()) {
        m_conversationView->setReadOnly(false);
        m_actionChatModify->setText(kSaveCaption);
        return;
    }
    commitEdits();
    m_conversationView->setReadOnly(true);
    m_actionChatModify->setText(kModifyCaption);
    try {
        m_session.SaveLog(false);
    } catch (const ECoreError &e) {
        reportToUser(this, e.message(), MsgKind::Error);
    }
}

void TMessagerForm::chatFind()
{
    if (!m_findForm) {
        m_findForm = new TFindForm(this);
        m_findForm->DownRadio()->setChecked(true);
        connect(m_findForm, &TFindForm::findNextRequested, this, [this] {
            m_findText = m_findForm->findText();
            m_findOptions =
                    (m_findForm->down() ? soDown : 0) | (m_findForm->matchCase() ? soMatchCase : 0);
            findIn(m_pages->currentWidget() == m_recordPage ? m_recordView : m_conversationView);
        });
    }
    m_findForm->Execute();
}

void TMessagerForm::chatFindNext()
{
    if (m_findText.isEmpty()) {
        chatFind();
        return;
    }
    findIn(m_pages->currentWidget() == m_recordPage ? m_recordView : m_conversationView);
}

void TMessagerForm::findIn(TConversationView *view)
{
    QTextCursor cursor = view->textCursor();
    int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    int found = SearchText(view->toPlainText(), start, length, m_findOptions, m_findText);
    // Upward past what the record page has loaded: the older part is looked through too.
    if (found == 0 && !(m_findOptions & soDown) && view == m_recordView && view->HasEarlier()) {
        const int before = view->document()->characterCount();
        view->LoadEarlier(-1);
        start += view->document()->characterCount() - before;
        found = SearchText(view->toPlainText(), start, length, m_findOptions, m_findText);
    }
    if (found == 0) {
        MsgBox(this, QStringLiteral("找不到“%1”").arg(m_findText), MsgKind::Information,
               MsgButton::Ok);
        return;
    }
    cursor.setPosition(found - 1);
    cursor.setPosition(found - 1 + static_cast<int>(m_findText.size()), QTextCursor::KeepAnchor);
    view->setTextCursor(cursor);
}

void TMessagerForm::pageChanged(int index)
{
    // The record page shows the conversation as it is when the page is shown.
    if (m_pages->widget(index) == m_recordPage) {
        commitEdits();
        m_recordView->ShowLatest();
    }
}

QWidget *TMessagerForm::ownWidget(QObject *object) const
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget && widget->window() == this ? widget : nullptr;
}

QString TMessagerForm::HintFor(const QWidget *widget) const
{
    if (!m_actionShowHint->isChecked() || !widget)
        return QString();
    const auto within = [widget](const QWidget *control) {
        return widget == control || control->isAncestorOf(widget);
    };
    if (within(m_userList))
        return kHintUserList;
    if (within(m_locateBar->LocateBox()))
        return m_locateBar->SearchMode() ? kHintSearch : kHintGroup;
    if (within(m_locateBar->ModeBox()))
        return kHintMode;
    if (within(m_attachmentBar->AttachmentBox()))
        return kHintAttachments;
    if (within(m_attachmentBar->BtnAddFile()) || within(m_attachmentBar->BtnAddDir()))
        return kHintAdd;
    if (within(m_conversationView))
        return kHintContent;
    return QString();
}

bool TMessagerForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ToolTip)
        return QMainWindow::eventFilter(watched, event);
    QWidget *widget = ownWidget(watched);
    if (!widget)
        return QMainWindow::eventFilter(watched, event);
    if (type == QEvent::ToolTip) {
        const QString hint = HintFor(widget);
        auto *help = static_cast<QHelpEvent *>(event);
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, widget);
        return true;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && key->modifiers() == Qt::ControlModifier) {
        if (m_attachmentBar->BtnSendInfo()->isEnabled())
            Send();
        else
            MsgBox(this, PendingReceivedText(), MsgKind::Information, MsgButton::Ok);
        return true;
    }
    // The keyboard reaches the search box itself, which hands the keys on to its line.
    QComboBox *locateBox = m_locateBar->LocateBox();
    if (enter && key->modifiers() == Qt::NoModifier && locateBox->lineEdit() &&
        (watched == locateBox || watched == locateBox->lineEdit()) && m_locateBar->SearchMode()) {
        m_locateBar->SearchEnter();
        return true;
    }
    if (key->matches(QKeySequence::SelectAll) &&
        (widget == m_userList || m_userList->isAncestorOf(widget))) {
        m_session.Peers()->SetAllChecked(true);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace notavo
