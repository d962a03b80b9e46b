#include "gui/messenger/MessagerFrm.h"

#include "core/ChatLog.h"
#include "core/Clock.h"
#include "core/Errors.h"
#include "core/MessagerConfigMgr.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/BaseFrm.h"
#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/DownloadProgress.h"
#include "gui/messenger/MsnPopUp.h"
#include "gui/shell/Command.h"
#include "gui/shell/DialogSeam.h"
#include "gui/shell/SysHotKey.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/UdpDatagramSocket.h"
#include "net/ftp/FtpServer.h"
#include "platform/GlobalHotKeys.h"
#include "platform/Shell.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

#ifndef NOTAVO_GAME_URL
#define NOTAVO_GAME_URL "https://notavo.example/"
#endif

namespace notavo {

namespace {

const QString kSearchMode = QStringLiteral("查找");
const QString kGroupMode = QStringLiteral("分组");
const QString kFilePrefix = QStringLiteral("File=");
const QString kDirPrefix = QStringLiteral("Dir=");
const QString kCrLf = QStringLiteral("\r\n");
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

// The path of an attachment item, without "File=" or "Dir=".
QString itemPath(const QString &item)
{
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    return eq < 0 ? item : item.mid(eq + 1);
}

QPlainTextEdit *makeView(QWidget *parent, bool readOnly)
{
    auto *view = new QPlainTextEdit(parent);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(14);
    view->setFont(font);
    view->setReadOnly(readOnly);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The selection stays visible without the focus.
    QPalette palette = view->palette();
    for (const auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    view->setPalette(palette);
    return view;
}

QStringList itemTexts(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

TMessagerPickers TMessagerPickers::desktop()
{
    TMessagerPickers p;
    p.openFiles = [](QWidget *owner) {
        return QFileDialog::getOpenFileNames(owner, QString(), QString(),
                                             QStringLiteral("任意文件 (*.*)"));
    };
    p.folder = [](QWidget *owner, const QString &title, const QString &start) {
        return QFileDialog::getExistingDirectory(owner, title, start);
    };
    p.saveFile = [](QWidget *owner, const QString &proposedName) {
        QFileDialog dialog(owner, QString(), proposedName, QStringLiteral("任意文件(*.*)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QFileInfo(proposedName).suffix());
        dialog.selectFile(proposedName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
    return p;
}

QString TMessagerForm::EveryoneLabel()
{
    return TMessengerEngine::EveryoneLabel();
}

QString TMessagerForm::PendingReceivedText()
{
    return QStringLiteral("还有收到的文件(夹)没有处理！");
}

TMessagerForm *TMessagerForm::CreateForDesktop(IShell &shell, IGlobalHotKeys &hotKeys,
                                               bool reportStartupErrors)
{
    TMessagerParts parts;
    parts.socket = std::make_unique<TUdpDatagramSocket>();
    parts.identity = std::make_unique<TSystemNetworkIdentity>();
    parts.clock = &Clock::system();
    parts.ftpServer = [] { return std::make_unique<TFtpServer>(); };
    parts.shell = &shell;
    parts.hotKeys = &hotKeys;
    parts.reportStartupErrors = reportStartupErrors;
    return new TMessagerForm(std::move(parts));
}

TMessagerForm::TMessagerForm(TMessagerParts parts)
    : QMainWindow(nullptr, Qt::Window)
    , m_configFile(parts.configFile.isEmpty() ? TMessagerConfigMgr::DefaultConfigFileName()
                                              : parts.configFile)
    , m_chatFolder(parts.chatFolder)
    , m_clock(parts.clock ? *parts.clock : Clock::system())
    , m_shell(*parts.shell)
    , m_hotKeyService(*parts.hotKeys)
    , m_ftpFactory(std::move(parts.ftpServer))
    , m_pendingSocket(std::move(parts.socket))
    , m_pendingIdentity(std::move(parts.identity))
    , m_pickers(TMessagerPickers::desktop())
    , m_reportStartupErrors(parts.reportStartupErrors)
{
    setWindowTitle(QStringLiteral("Notavo-信使"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    setFont(font);
    startUp();
    qApp->installEventFilter(this);
}

TMessagerForm::~TMessagerForm()
{
    qApp->removeEventFilter(this);
    Shutdown();
    m_listViewUser->setModel(nullptr);
}

void TMessagerForm::report(const QString &text)
{
    if (m_reportStartupErrors)
        MsgBox(this, text, MsgKind::Error, MsgButton::Ok);
}

void TMessagerForm::startUp()
{
    // Settings; the options follow them.
    m_config = std::make_unique<TMessagerConfigMgr>(m_configFile);
    TMessengerSettings settings;
    settings.UserName = m_config->UserName;
    settings.ServerAddress = m_config->ServerAddress;
    settings.ChatSeft = m_config->ChatSeft;
    settings.MessagePrompt = m_config->MessagePrompt;
    m_engine = std::make_unique<TMessengerEngine>(std::move(m_pendingSocket),
                                                  std::move(m_pendingIdentity), m_clock, settings);
    m_engine->SetAttachmentsPending([this] { return m_comboBoxAttachment->count() > 0; });
    buildWidgets();
    buildCommands();
    m_actionShowHint->setChecked(m_config->ShowHint);
    m_actionMessageJump->setChecked(m_config->MessageJump);
    m_actionMessagePrompt->setChecked(m_config->MessagePrompt);
    m_actionChatSeft->setChecked(m_config->ChatSeft);
    if (!m_config->loadError().isEmpty())
        report(m_config->loadError());
    place();

    // The conversation comes before the network: a start-up that stops at a taken port must
    // not leave an empty view that the shutdown would write over the log.
    m_chatLog = std::make_unique<TChatLog>(m_chatFolder);
    m_memoContent->setPlainText(m_chatLog->Load());
    m_chatModified = false;
    if (!m_chatLog->loadError().isEmpty())
        report(m_chatLog->loadError());

    m_popup = new TMSNPopUp(this);
    m_popup->UseMessengerValues();

    m_comboBoxLabel->addItems({kSearchMode, kGroupMode});
    m_comboBoxLabel->setCurrentIndex(0);
    locateModeChanged();
    m_pages->setCurrentWidget(m_chatPage);
    setAcceptDrops(true);

    m_hotKey = new TSysHotKey(this, m_hotKeyService);
    THotKeyItem *item = m_hotKey->HotKeys().Add();
    item->SetModifiers(THotKeyModifiers(moControl | moAlt));
    item->SetVirtualKey(vkD);
    connect(m_hotKey, &TSysHotKey::OnHotKeys, this, &TMessagerForm::hotKeyPressed);

    // The network: the protocol, then the shared-folder server. A failure stops here.
    connect(m_engine.get(), &TMessengerEngine::chatLine, this, &TMessagerForm::appendLine);
    connect(m_engine.get(), &TMessengerEngine::offerReceived, this,
            [this](const QStringList &items, const QString &source, const QString &) {
                offerReceived(items, source);
            });
    connect(m_engine.get(), &TMessengerEngine::noticeIncoming, this,
            &TMessagerForm::NoticeIncoming);
    connect(m_engine.get(), &TMessengerEngine::popup, this, &TMessagerForm::showPopup);
    connect(m_engine.get(), &TMessengerEngine::registrationRefused, this, [this] {
        MsgBox(this, TMessengerEngine::RegistrationRefusedText(), MsgKind::Information,
               MsgButton::Ok);
    });
    if (!m_engine->Start()) {
        m_startupError = m_engine->ErrorString();
        report(m_startupError);
        return;
    }
    if (!m_ftpFactory)
        return;
    try {
        m_ftp = m_ftpFactory();
        m_ftp->SetSharePassword(m_config->SharePassword);
        m_ftp->SetSharePath(m_config->SharePath);
    } catch (const ECoreError &e) {
        m_startupError = e.message();
        report(m_startupError);
    }
}

void TMessagerForm::buildWidgets()
{
    m_pages = new QTabWidget(this);
    m_pages->setTabPosition(QTabWidget::South);
    setCentralWidget(m_pages);

    m_chatPage = new QWidget;
    auto *chatLayout = new QVBoxLayout(m_chatPage);
    chatLayout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Vertical, m_chatPage);
    splitter->setChildrenCollapsible(false);
    chatLayout->addWidget(splitter);

    m_listViewUser = new QTreeView(splitter);
    m_listViewUser->setObjectName(QStringLiteral("ListViewUser"));
    m_listViewUser->setModel(m_engine->Peers());
    m_listViewUser->setRootIsDecorated(false);
    m_listViewUser->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listViewUser->setMinimumHeight(60);
    m_listViewUser->resize(m_listViewUser->width(), 137);
    QFont listFont(QStringLiteral("宋体"));
    listFont.setPixelSize(13);
    m_listViewUser->setFont(listFont);
    QHeaderView *header = m_listViewUser->header();
    header->setSectionsClickable(true);
    header->setStretchLastSection(false);
    const int widths[] = {100, 160, 160, 80};
    for (int i = 0; i < 4; ++i)
        header->resizeSection(i, widths[i]);
    connect(header, &QHeaderView::sectionClicked, this, &TMessagerForm::headerClicked);
    TPeerTable *peers = m_engine->Peers();
    connect(peers, &TPeerTable::checkChanged, this,
            [this](int row) { m_engine->RowStateChanged(row); });
    connect(m_listViewUser->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_engine->RowStateChanged(current.row());
            });

    auto *middle = new QWidget(splitter);
    auto *middleLayout = new QVBoxLayout(middle);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    middleLayout->setSpacing(2);
    auto *locateBar = new QHBoxLayout;
    m_comboBoxLabel = new QComboBox(middle);
    m_comboBoxLabel->setObjectName(QStringLiteral("ComboBoxLabel"));
    m_comboBoxLabel->setFixedWidth(69);
    m_comboBoxGroup = new QComboBox(middle);
    m_comboBoxGroup->setObjectName(QStringLiteral("ComboBoxGroup"));
    m_comboBoxGroup->setFixedWidth(105);
    m_comboBoxGroup->setInsertPolicy(QComboBox::NoInsert);
    // The bars' buttons may shrink to their captions: with the style's wider minimum the
    // bars alone would make the window wider than it is meant to be.
    const auto button = [](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        QString shown = caption;
        shown.remove(QLatin1Char('&'));
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(shown) + 8);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        return b;
    };
    m_btnNewGroup = button(middle, "btnNewGroup", QStringLiteral("新建(&N)"));
    m_btnDelGroup = button(middle, "btnDelGroup", QStringLiteral("删除(&M)"));
    m_btnSelectAll = button(middle, "btnSelectAll", QStringLiteral("全选(&A)"));
    m_btnSelectNone = button(middle, "btnSelectNone", QStringLiteral("全空(&B)"));
    m_btnRefreshUserList = button(middle, "btnRefreshUserList", QStringLiteral("刷新[&G]"));
    m_btnNewGroup->setEnabled(false);
    m_btnDelGroup->setEnabled(false);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_comboBoxLabel, m_comboBoxGroup, m_btnNewGroup,
                                          m_btnDelGroup, m_btnSelectAll, m_btnSelectNone})
        locateBar->addWidget(w);
    locateBar->addStretch();
    locateBar->addWidget(m_btnRefreshUserList);
    middleLayout->addLayout(locateBar);
    m_memoInfo = makeView(middle, false);
    m_memoInfo->setObjectName(QStringLiteral("memoInfo"));
    m_memoInfo->setMinimumHeight(40);
    middleLayout->addWidget(m_memoInfo);

    auto *bottom = new QWidget(splitter);
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(2);
    m_comboBoxAttachment = new QComboBox(bottom);
    m_comboBoxAttachment->setObjectName(QStringLiteral("ComboBoxAttachment"));
    bottomLayout->addWidget(m_comboBoxAttachment);
    auto *messageBar = new QHBoxLayout;
    m_btnSendInfo = button(bottom, "btnSendInfo", QStringLiteral("发送[&S]"));
    m_sendHint = new QLabel(QStringLiteral("(Ctrl+Enter传文字/文件)"), bottom);
    m_btnAddFile = button(bottom, "btnAddFile", QStringLiteral("添加文件[&F]"));
    m_btnAddDir = button(bottom, "btnAddDir", QStringLiteral("添加文件夹[&D]"));
    m_btnDelFileDir = button(bottom, "btnDelFileDir", QStringLiteral("删除[&R]"));
    m_btnSaveFileDir = button(bottom, "btnSaveFileDir", QStringLiteral("保存[&S]"));
    m_btnClearFileDir = button(bottom, "btnClearFileDir", QStringLiteral("清空[&C]"));
    m_btnSaveFileDir->setEnabled(false);
    messageBar->addWidget(m_btnSendInfo);
    messageBar->addWidget(m_sendHint);
    messageBar->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{m_btnAddFile, m_btnAddDir, m_btnDelFileDir,
                                                       m_btnSaveFileDir, m_btnClearFileDir})
        messageBar->addWidget(w);
    bottomLayout->addLayout(messageBar);
    m_memoContent = makeView(bottom, true);
    m_memoContent->setObjectName(QStringLiteral("memoContent"));
    bottomLayout->addWidget(m_memoContent, 1);
    splitter->setSizes({137, 131, 300});
    splitter->setStretchFactor(2, 1);

    m_recordPage = new QWidget;
    auto *recordLayout = new QVBoxLayout(m_recordPage);
    recordLayout->setContentsMargins(0, 0, 0, 0);
    m_memoChatContent = makeView(m_recordPage, true);
    m_memoChatContent->setObjectName(QStringLiteral("memoChatContent"));
    recordLayout->addWidget(m_memoChatContent);

    m_pages->addTab(m_chatPage, QStringLiteral("通讯(&C)"));
    m_pages->addTab(m_recordPage, QStringLiteral("记录(&N)"));
    connect(m_pages, &QTabWidget::currentChanged, this, &TMessagerForm::pageChanged);

    connect(m_memoContent->document(), &QTextDocument::contentsChanged, this,
            [this] { m_chatModified = true; });
    connect(m_comboBoxLabel, &QComboBox::currentIndexChanged, this,
            &TMessagerForm::locateModeChanged);
    connect(m_comboBoxGroup, &QComboBox::editTextChanged, this, &TMessagerForm::searchTextChanged);
    connect(m_comboBoxGroup, &QComboBox::activated, this, &TMessagerForm::groupChosen);
    connect(m_btnNewGroup, &QPushButton::clicked, this, &TMessagerForm::newGroup);
    connect(m_btnDelGroup, &QPushButton::clicked, this, &TMessagerForm::deleteGroup);
    connect(m_btnSelectAll, &QPushButton::clicked, this,
            [this] { m_engine->Peers()->SetAllChecked(true); });
    connect(m_btnSelectNone, &QPushButton::clicked, this,
            [this] { m_engine->Peers()->SetAllChecked(false); });
    connect(m_btnRefreshUserList, &QPushButton::clicked, this, [this] { m_engine->Refresh(); });
    connect(m_btnSendInfo, &QPushButton::clicked, this, &TMessagerForm::Send);
    connect(m_btnAddFile, &QPushButton::clicked, this, &TMessagerForm::addFiles);
    connect(m_btnAddDir, &QPushButton::clicked, this, &TMessagerForm::addDir);
    connect(m_btnDelFileDir, &QPushButton::clicked, this, &TMessagerForm::deleteItem);
    connect(m_btnClearFileDir, &QPushButton::clicked, this, &TMessagerForm::clearItems);
    connect(m_btnSaveFileDir, &QPushButton::clicked, this, &TMessagerForm::saveItem);
}

void TMessagerForm::buildCommands()
{
    const auto make = [this](const char *name, const QString &caption,
                             const QList<QKeySequence> &keys = {}) {
        QAction *action = makeCommand(this, name, caption, keys);
        addAction(action);
        m_commands.append(action);
        return action;
    };
    const auto checkable = [&make](const char *name, const QString &caption) {
        QAction *action = make(name, caption);
        action->setCheckable(true);
        return action;
    };
    m_actionHide = make("ActionHide", QStringLiteral("隐藏(&H)"), {QKeySequence(Qt::Key_Escape)});
    m_actionExit = make("ActionExit", QStringLiteral("退出(&X)"));
    m_actionChatFind = make("ActionChatFind", QStringLiteral("查找(&F)..."),
                            {QKeySequence(Qt::CTRL | Qt::Key_F)});
    m_actionChatFindNext = make("ActionChatFindNext", QStringLiteral("查找下一个(&N)"),
                                {QKeySequence(Qt::Key_F3)});
    m_actionChatModify = make("ActionChatModify", kModifyCaption);
    m_actionMessageJump = checkable("ActionMessageJump", QStringLiteral("自动弹出(&J)"));
    m_actionMessagePrompt = checkable("ActionMessagePrompt", QStringLiteral("弹出提示(&P)"));
    m_actionChatSeft = checkable("ActionChatSeft", QStringLiteral("自我通话(&M)"));
    m_actionUserName = make("ActionUserName", QStringLiteral("尊姓大名(&N)"));
    m_actionShowHint = checkable("ActionShowHint", QStringLiteral("动态提示(&H)"));
    QAction *notepad = make("ActionNotepad", QStringLiteral("记事本(&N)"));
    QAction *calc = make("ActionCalc", QStringLiteral("计算器(&C)"));
    QAction *infoCard = make("ActionInfoCard", QStringLiteral("通讯录(&A)"));
    QAction *datewheel = make("ActionDatewheel", QStringLiteral("公农历(&R)"));
    QAction *game = make("GameAction", QStringLiteral("轻松一下(&G)"));
    QAction *serverAddress = make("ActionServerAddress", QStringLiteral("服务器地址(&A)"));
    QAction *sharePath = make("ActionSharePath", QStringLiteral("共享文件夹(&S)"));
    QAction *workPath = make("ActionWorkPath", QStringLiteral("工作文件夹(&W)"));
    QAction *openSharePath = make("ActionOpenSharePath", QStringLiteral("打开共享文件夹(&S)"));
    QAction *openWorkPath = make("ActionOpenWorkPath", QStringLiteral("打开工作文件夹(&W)"));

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
    QMenu *tools = menuBar()->addMenu(QStringLiteral("工具(&T)"));
    tools->addActions({notepad, calc, infoCard, datewheel, game});

    connect(m_actionHide, &QAction::triggered, this, &TMessagerForm::Hide);
    connect(m_actionExit, &QAction::triggered, this, [this] {
        const QString error = Shutdown();
        if (!error.isEmpty())
            report(error);
        m_closing = true;
        close();
        Q_EMIT messengerClosed();
    });
    connect(m_actionChatFind, &QAction::triggered, this, &TMessagerForm::chatFind);
    connect(m_actionChatFindNext, &QAction::triggered, this, &TMessagerForm::chatFindNext);
    connect(m_actionChatModify, &QAction::triggered, this, &TMessagerForm::chatModify);
    connect(m_actionMessageJump, &QAction::triggered, this,
            [this] { toggleOption(m_actionMessageJump, m_config->MessageJump); });
    connect(m_actionMessagePrompt, &QAction::triggered, this,
            [this] { toggleOption(m_actionMessagePrompt, m_config->MessagePrompt); });
    connect(m_actionChatSeft, &QAction::triggered, this, [this] {
        toggleOption(m_actionChatSeft, m_config->ChatSeft);
        m_engine->Refresh();
    });
    connect(m_actionShowHint, &QAction::triggered, this,
            [this] { toggleOption(m_actionShowHint, m_config->ShowHint); });
    connect(m_actionUserName, &QAction::triggered, this, &TMessagerForm::askUserName);
    connect(notepad, &QAction::triggered, this,
            [this] { m_shell.startProgram(m_shell.textEditor()); });
    connect(calc, &QAction::triggered, this,
            [this] { m_shell.startProgram(m_shell.calculator()); });
    connect(infoCard, &QAction::triggered, this, [this] {
        m_shell.startProgram(GetProgramDir() + QStringLiteral("Rolodeck"), {}, GetProgramDir());
    });
    connect(datewheel, &QAction::triggered, this, [this] {
        m_shell.startProgram(GetProgramDir() + QStringLiteral("Datewheel"), {}, GetProgramDir());
    });
    connect(game, &QAction::triggered, this,
            [this] { m_shell.openDocument(QStringLiteral(NOTAVO_GAME_URL)); });
    connect(serverAddress, &QAction::triggered, this, &TMessagerForm::askServerAddress);
    connect(sharePath, &QAction::triggered, this, &TMessagerForm::chooseSharePath);
    connect(workPath, &QAction::triggered, this, &TMessagerForm::chooseWorkPath);
    connect(openSharePath, &QAction::triggered, this, [this] {
        openFolder(m_config->SharePath, QStringLiteral("共享文件夹"),
                   &TMessagerForm::chooseSharePath);
    });
    connect(openWorkPath, &QAction::triggered, this, [this] {
        openFolder(m_config->WorkPath, QStringLiteral("工作文件夹"),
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
    const TWinRect &r = m_config->WinRect;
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
    m_memoContent->setFocus();
    // The window manager's frame is known only once the window is framed: a position chosen
    // before may leave the title bar above the screen. Bring the whole frame in then, at the
    // first show that lasts (one hidden again at once, as at a hidden start, does not count).
    if (!m_frameFitted) {
        QTimer::singleShot(200, this, [this] {
            if (m_frameFitted || !isVisible())
                return;
            fitFrameOnScreen(this);
            m_frameFitted = true;
        });
    }
}

void TMessagerForm::Hide()
{
    if (m_chatModified) {
        try {
            saveChatLog(true);
            m_chatModified = false;
        } catch (const ECoreError &e) {
            report(e.message());
        }
    }
    hide();
}

void TMessagerForm::saveChatLog(bool withBackup)
{
    // A log that could not be read was reported at start and is never written over.
    if (m_chatLog && m_chatLog->canSave())
        m_chatLog->SaveChatLog(m_memoContent->toPlainText(), withBackup);
}

void TMessagerForm::SaveState()
{
    saveChatLog(false);
    const QRect g = frameGeometry();
    m_config->WinRect = TWinRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

QString TMessagerForm::Shutdown()
{
    if (m_shutDown)
        return QString();
    m_shutDown = true;
    QStringList errors;
    if (m_engine)
        m_engine->Shutdown();
    try {
        SaveState();
    } catch (const ECoreError &e) {
        errors.append(e.message());
    }
    m_ftp.reset();
    setAcceptDrops(false);
    delete m_hotKey;
    m_hotKey = nullptr;
    try {
        if (m_config->canSave())
            m_config->Save();
    } catch (const ECoreError &e) {
        errors.append(e.message());
    }
    m_config->setSaveOnDestroy(false);
    return errors.join(QLatin1Char('\n'));
}

void TMessagerForm::closeEvent(QCloseEvent *event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    event->ignore();
    Hide();
}

void TMessagerForm::hotKeyPressed()
{
    if (isVisible())
        Hide();
    else
        ShowMessenger();
}

void TMessagerForm::appendLine(const QString &text)
{
    QString line = text;
    line.replace(kCrLf, QStringLiteral("\n"));
    line.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (m_memoContent->document()->isEmpty())
        m_memoContent->setPlainText(line);
    else
        m_memoContent->appendPlainText(line);
    m_memoContent->moveCursor(QTextCursor::End);
}

QStringList TMessagerForm::Attachments() const
{
    return itemTexts(m_comboBoxAttachment);
}

void TMessagerForm::Send()
{
    TPeerTable *peers = m_engine->Peers();
    QString label = peers->AllChecked() ? EveryoneLabel() : QString();
    const QList<int> rows = peers->CheckedRows();
    if (label.isEmpty()) {
        QStringList names;
        for (int row : rows)
            names.append(peers->Row(row).Name);
        label = names.join(QStringLiteral("、"));
    }
    if (rows.isEmpty() && label.isEmpty()) {
        MsgBox(this, QStringLiteral("请选择发送目标！"), MsgKind::Information, MsgButton::Ok);
        m_comboBoxGroup->setFocus();
        if (m_comboBoxGroup->lineEdit())
            m_comboBoxGroup->lineEdit()->selectAll();
        return;
    }
    const QString text = m_memoInfo->toPlainText();
    const QStringList attachments = Attachments();
    QList<QHostAddress> lanRecipients;
    for (int row : rows) {
        if (!peers->IsRemoteRow(row))
            lanRecipients.append(QHostAddress(peers->Row(row).Address));
    }
    const TConversationResult result = m_engine->SendConversation(rows, label, text, attachments);

    if (!textcodec::trimBlanks(text).isEmpty()) {
        appendLine(TimeStamp(m_clock) + QStringLiteral("你对 ") + label + QStringLiteral(" 说："));
        appendLine(QStringLiteral("  ") + text + kCrLf);
        m_memoInfo->clear();
    }
    if (!attachments.isEmpty()) {
        QStringList bare;
        for (const QString &item : attachments)
            bare.append(TMessengerEngine::BareName(item));
        appendLine(TimeStamp(m_clock) + QStringLiteral("你发给 ") + label +
                   QStringLiteral(" 文件(夹):"));
        appendLine(QStringLiteral("  ") + bare.join(QLatin1Char('|')) + kCrLf);
        if (result.RemoteRows > 0) {
            appendLine(
                    QStringLiteral("其中有") + QString::number(result.RemoteRows) +
                    QStringLiteral("个外网好友因为目前不支持远程文件传送而不能收到这些文件(夹)") +
                    kCrLf);
        }
        if (result.AttachmentRecipients > 0 && m_ftp) {
            QStringList paths;
            for (const QString &item : attachments)
                paths.append(itemPath(item));
            m_ftp->AddOffered(paths);
            for (const QHostAddress &address : lanRecipients)
                m_ftp->AddOfferRecipient(address);
        }
        m_comboBoxAttachment->clear();
        updateAttachmentButtons();
    }
    m_memoContent->moveCursor(QTextCursor::End);
}

void TMessagerForm::NoticeIncoming(const QString &senderName)
{
    if (m_pages->currentWidget() == m_recordPage)
        m_pages->setCurrentWidget(m_chatPage);
    if (m_actionMessageJump->isChecked())
        ShowMessenger();
    m_engine->Peers()->CheckSenderIfNoneChecked(senderName);
}

void TMessagerForm::setReceiving(bool receiving)
{
    m_receiving = receiving;
    updateAttachmentButtons();
}

void TMessagerForm::updateAttachmentButtons()
{
    for (QPushButton *b : {m_btnSendInfo, m_btnAddFile, m_btnAddDir, m_btnDelFileDir})
        b->setEnabled(!m_receiving);
    m_btnSaveFileDir->setEnabled(m_receiving && m_comboBoxAttachment->count() > 0);
}

void TMessagerForm::offerReceived(const QStringList &items, const QString &sourceAddress)
{
    m_offerHost = QHostAddress(sourceAddress);
    m_comboBoxAttachment->addItems(items);
    m_comboBoxAttachment->setCurrentIndex(0);
    setReceiving(true);
}

bool TMessagerForm::AddDroppedPaths(const QStringList &paths)
{
    if (!m_btnAddFile->isEnabled() || paths.isEmpty())
        return false;
    for (const QString &path : paths)
        m_comboBoxAttachment->addItem((QFileInfo(path).isDir() ? kDirPrefix : kFilePrefix) + path);
    m_comboBoxAttachment->setCurrentIndex(m_comboBoxAttachment->count() - 1);
    NoticeIncoming(QString());
    return true;
}

void TMessagerForm::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls() && m_btnAddFile->isEnabled())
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

void TMessagerForm::addFiles()
{
    const QStringList files = m_pickers.openFiles(this);
    for (const QString &file : files)
        m_comboBoxAttachment->addItem(kFilePrefix + file);
    if (!files.isEmpty())
        m_comboBoxAttachment->setCurrentIndex(m_comboBoxAttachment->count() - 1);
}

void TMessagerForm::addDir()
{
    const QString folder = m_pickers.folder(this, QStringLiteral("要添加的文件夹为："), QString());
    if (folder.isEmpty())
        return;
    m_comboBoxAttachment->addItem(kDirPrefix + folder);
    m_comboBoxAttachment->setCurrentIndex(m_comboBoxAttachment->count() - 1);
}

void TMessagerForm::deleteItem()
{
    const int index = m_comboBoxAttachment->currentIndex();
    if (index >= 0)
        m_comboBoxAttachment->removeItem(index);
}

void TMessagerForm::clearItems()
{
    m_comboBoxAttachment->clear();
    setReceiving(false);
}

void TMessagerForm::saveItem()
{
    const int index = m_comboBoxAttachment->currentIndex();
    if (index < 0)
        return;
    m_btnSaveFileDir->setEnabled(false);
    m_btnClearFileDir->setEnabled(false);
    m_comboBoxAttachment->setEnabled(false);
    const QString item = m_comboBoxAttachment->itemText(index);
    const QString name = TMessengerEngine::BareName(item);
    TDownloadRequest request;
    request.host = m_offerHost;
    request.item = item;
    request.target =
            item.startsWith(kFilePrefix)
                    ? m_pickers.saveFile(this, name)
                    : m_pickers.folder(this, QStringLiteral("把文件夹保存到："), QString());
    if (!request.target.isEmpty()) {
        const TSaveOutcome outcome = SaveAttachmentItem(
                this, m_shell, request, [this](const QString &line) { appendLine(line); });
        if (outcome.ok) {
            m_comboBoxAttachment->removeItem(m_comboBoxAttachment->findText(item));
            if (m_comboBoxAttachment->count() == 0)
                m_receiving = false;
            else
                m_comboBoxAttachment->setCurrentIndex(0);
        }
    }
    m_btnClearFileDir->setEnabled(true);
    m_comboBoxAttachment->setEnabled(true);
    updateAttachmentButtons();
}

bool TMessagerForm::searchMode() const
{
    return m_comboBoxLabel->currentText() != kGroupMode;
}

QStringList TMessagerForm::groups() const
{
    return itemTexts(m_comboBoxGroup);
}

void TMessagerForm::storeGroups()
{
    m_config->UserGroup = textcodec::toListText(groups());
}

void TMessagerForm::locateModeChanged()
{
    const QSignalBlocker blocker(m_comboBoxGroup);
    m_comboBoxGroup->clear();
    if (searchMode()) {
        m_comboBoxGroup->setEditable(true);
        m_comboBoxGroup->setInsertPolicy(QComboBox::NoInsert);
        m_btnNewGroup->setEnabled(false);
        m_btnDelGroup->setEnabled(false);
        m_comboBoxGroup->setEditText(QString());
    } else {
        m_comboBoxGroup->setEditable(false);
        m_btnNewGroup->setText(QStringLiteral("新建(&N)"));
        m_comboBoxGroup->addItems(textcodec::fromListText(m_config->UserGroup));
        m_btnNewGroup->setEnabled(true);
        m_btnDelGroup->setEnabled(true);
        m_comboBoxGroup->setCurrentIndex(-1);
    }
}

void TMessagerForm::searchTextChanged(const QString &text)
{
    if (!searchMode())
        return;
    const QString t = textcodec::trimBlanks(text).toLower();
    if (t.isEmpty())
        return;
    TPeerTable *peers = m_engine->Peers();
    for (int row = 0; row < peers->Count(); ++row) {
        if (peers->Row(row).Name.toLower().contains(t)) {
            m_listViewUser->scrollTo(peers->index(row, 0));
            return;
        }
    }
}

void TMessagerForm::searchEnter()
{
    const QString t = textcodec::trimBlanks(m_comboBoxGroup->currentText()).toLower();
    TPeerTable *peers = m_engine->Peers();
    for (int row = 0; row < peers->Count(); ++row) {
        if (peers->Row(row).Name.toLower() == t) {
            m_listViewUser->scrollTo(peers->index(row, 0));
            peers->SetChecked(row, true);
            return;
        }
    }
}

void TMessagerForm::groupChosen(int index)
{
    if (searchMode() || index < 0)
        return;
    TPeerTable *peers = m_engine->Peers();
    peers->SetAllChecked(false);
    const QString group = m_comboBoxGroup->itemText(index);
    const qsizetype eq = group.indexOf(QLatin1Char('='));
    const QStringList members =
            textcodec::fromListText(eq < 0 ? QString() : group.mid(eq + 1), QLatin1Char('_'));
    for (const QString &member : members) {
        for (int row = 0; row < peers->Count(); ++row) {
            if (peers->Row(row).Name.compare(member, Qt::CaseInsensitive) == 0) {
                peers->SetChecked(row, true);
                break;
            }
        }
    }
}

void TMessagerForm::newGroup()
{
    TPeerTable *peers = m_engine->Peers();
    QStringList names;
    for (int row : peers->CheckedRows())
        names.append(peers->Row(row).Name);
    if (names.isEmpty())
        return;
    QString name = kGroupMode + QString::number(m_comboBoxGroup->count() + 1);
    if (!InputText(this, QStringLiteral("Notavo"), QStringLiteral("请输入分组名:       "), name,
                   false, true))
        return;
    m_comboBoxGroup->addItem(name + QLatin1Char('=') +
                             textcodec::toListText(names, QLatin1Char('_')));
    storeGroups();
    m_comboBoxGroup->setCurrentIndex(m_comboBoxGroup->count() - 1);
}

void TMessagerForm::deleteGroup()
{
    const int index = m_comboBoxGroup->currentIndex();
    if (index < 0)
        return;
    m_comboBoxGroup->removeItem(index);
    m_comboBoxGroup->setCurrentIndex(-1);
    storeGroups();
}

void TMessagerForm::headerClicked(int column)
{
    if (column < 0 || column >= m_sortDirections.size())
        return;
    m_sortDirections[column] = 1 - m_sortDirections[column];
    const Qt::SortOrder order =
            m_sortDirections[column] == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_listViewUser->header()->setSortIndicator(column, order);
    m_engine->Peers()->sort(column, order);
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
    syncEngineSettings();
}

void TMessagerForm::syncEngineSettings()
{
    TMessengerSettings settings = m_engine->Settings();
    settings.UserName = m_config->UserName;
    settings.ServerAddress = m_config->ServerAddress;
    settings.ChatSeft = m_config->ChatSeft;
    settings.MessagePrompt = m_config->MessagePrompt;
    m_engine->SetSettings(settings);
}

void TMessagerForm::askUserName()
{
    QString name;
    if (!InputText(this, QStringLiteral("Notavo"), QStringLiteral("请输入尊姓大名:       "), name,
                   false, true))
        return;
    m_config->UserName = name;
    syncEngineSettings();
}

void TMessagerForm::askServerAddress()
{
    QString address = m_config->ServerAddress;
    if (!InputText(this, QStringLiteral("Notavo"), QStringLiteral("请输入服务器地址:       "),
                   address, false, true))
        return;
    m_config->ServerAddress = address;
    m_engine->ChangeServerAddress(address);
}

void TMessagerForm::chooseSharePath()
{
    const QString folder =
            m_pickers.folder(this, QStringLiteral("选择的共享文件夹为："), m_config->SharePath);
    if (folder.isEmpty())
        return;
    m_config->SharePath = folder;
    if (!m_ftp)
        return;
    try {
        m_ftp->SetSharePath(folder);
    } catch (const ECoreError &e) {
        report(e.message());
    }
}

void TMessagerForm::chooseWorkPath()
{
    const QString folder =
            m_pickers.folder(this, QStringLiteral("选择的工作文件夹为："), m_config->WorkPath);
    if (!folder.isEmpty())
        m_config->WorkPath = folder;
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
    if (m_memoContent->isReadOnly()) {
        m_memoContent->setReadOnly(false);
        m_actionChatModify->setText(kSaveCaption);
        return;
    }
    try {
        saveChatLog(false);
    } catch (const ECoreError &e) {
        report(e.message());
    }
    m_memoContent->setReadOnly(true);
    m_actionChatModify->setText(kModifyCaption);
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
            findIn(m_pages->currentWidget() == m_recordPage ? m_memoChatContent : m_memoContent);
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
    findIn(m_pages->currentWidget() == m_recordPage ? m_memoChatContent : m_memoContent);
}

void TMessagerForm::findIn(QPlainTextEdit *view)
{
    QTextCursor cursor = view->textCursor();
    const int start = cursor.selectionStart();
    const int length = cursor.selectionEnd() - start;
    const int found = SearchText(view->toPlainText(), start, length, m_findOptions, m_findText);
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
    if (m_pages->widget(index) == m_recordPage)
        m_memoChatContent->setPlainText(m_memoContent->toPlainText());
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
    if (within(m_listViewUser))
        return kHintUserList;
    if (within(m_comboBoxGroup))
        return searchMode() ? kHintSearch : kHintGroup;
    if (within(m_comboBoxLabel))
        return kHintMode;
    if (within(m_comboBoxAttachment))
        return kHintAttachments;
    if (within(m_btnAddFile) || within(m_btnAddDir))
        return kHintAdd;
    if (within(m_memoContent))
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
        if (m_btnSendInfo->isEnabled())
            Send();
        else
            MsgBox(this, PendingReceivedText(), MsgKind::Information, MsgButton::Ok);
        return true;
    }
    // The keyboard reaches the search box itself, which hands the keys on to its line.
    if (enter && key->modifiers() == Qt::NoModifier && m_comboBoxGroup->lineEdit() &&
        (watched == m_comboBoxGroup || watched == m_comboBoxGroup->lineEdit()) && searchMode()) {
        searchEnter();
        return true;
    }
    if (key->matches(QKeySequence::SelectAll) &&
        (widget == m_listViewUser || m_listViewUser->isAncestorOf(widget))) {
        m_engine->Peers()->SetAllChecked(true);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

} // namespace notavo
