#include <QApplication>

#include "TestEnvironment.h"
#include "core/AttachmentItem.h"
#include "core/Clock.h"
#include "core/MessagerConfigMgr.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/AttachmentBar.h"
#include "gui/messenger/ConversationView.h"
#include "gui/messenger/LocateBar.h"
#include "gui/messenger/MessagerFrm.h"
#include "gui/messenger/MsnPopUp.h"
#include "gui/shell/DialogSeam.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/MessengerSession.h"
#include "net/NetworkIdentity.h"
#include "net/PeerTable.h"
#include "net/fake/FakeDatagramSocket.h"
#include "net/ftp/DownloadTask.h"
#include "net/ftp/FtpServer.h"
#include "platform/fake/FakePlatform.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeView>
#include <QUrl>

#include <memory>

using namespace notavo;

namespace {

const QString kOwnAddress = QStringLiteral("198.51.100.10");

class FixedClock : public TClock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2009, 5, 20), QTime(14, 3, 5)); }
};

// "Kind name|text -> host:port" of a sent datagram.
QString describe(const TFakeDatagramSocket::TSent &sent)
{
    const std::optional<TDatagram> d = datagram::decode(sent.Bytes);
    QString kind = QStringLiteral("other");
    if (d && d->Kind == DatagramKind::ChatText)
        kind = QStringLiteral("ChatText");
    else if (d && d->Kind == DatagramKind::AttachmentOffer)
        kind = QStringLiteral("Offer");
    else if (d && d->Kind == DatagramKind::Offline)
        kind = QStringLiteral("Offline");
    return kind + QLatin1Char(' ') + (d ? d->Name + QLatin1Char('|') + d->Text : QString()) +
           QStringLiteral(" -> ") + sent.Host.toString() + QLatin1Char(':') +
           QString::number(sent.Port);
}

// A row: "name,address,checked" (an address with a port is a remote row).
void addRows(TPeerTable *peers, const QStringList &rows)
{
    for (const QString &rowText : rows) {
        const QStringList f = rowText.split(QLatin1Char(','));
        const bool remote = f.at(1).contains(QLatin1Char(':'));
        const int row = peers->AddPeerRow(
                f.at(0), f.at(1),
                QStringLiteral("00AA%1").arg(peers->Count(), 8, 10, QLatin1Char('0')),
                remote ? TPeerTable::RemoteType() : TPeerTable::LanType());
        peers->SetChecked(row, f.value(2) == QLatin1String("1"));
    }
}

QStringList names(TPeerTable *peers)
{
    QStringList result;
    for (int row = 0; row < peers->Count(); ++row)
        result.append(peers->Row(row).Name);
    return result;
}

QStringList checkedNames(TPeerTable *peers)
{
    QStringList result;
    for (int row : peers->CheckedRows())
        result.append(peers->Row(row).Name);
    return result;
}

} // namespace

class TestMessagerForm : public QObject
{
    Q_OBJECT

private:
    FixedClock m_clock;
    TFakeShell m_shell;
    std::unique_ptr<TFakeGlobalHotKeys> m_hotKeys;
    std::unique_ptr<TMessengerSession> m_session;
    std::unique_ptr<TMessagerForm> m_form;
    TFakeDatagramSocket *m_socket = nullptr;

    QString configFile() const { return test::homeDir() + QStringLiteral("MSGConfig.ini"); }
    QString stamp() const { return TimeStamp(m_clock); }

    // The shared-folder server of a test: 127.0.0.1 only, on free ports.
    static std::unique_ptr<TFtpServer> localServer()
    {
        TFtpServerOptions options;
        options.controlPort = 0;
        options.dataPort = 0;
        options.listenAddress = QHostAddress(QHostAddress::LocalHost);
        return std::make_unique<TFtpServer>(options);
    }

    TMessagerForm &open(bool socketFails = false, bool withServer = false)
    {
        auto socket = std::make_unique<TFakeDatagramSocket>();
        m_socket = socket.get();
        m_socket->FailOpen = socketFails;
        TMessengerSessionParts parts;
        parts.socket = std::move(socket);
        parts.identity = std::make_unique<TFixedNetworkIdentity>(QStringLiteral("00E04C6A1B2C"),
                                                                 kOwnAddress);
        parts.clock = &m_clock;
        if (withServer)
            parts.ftpServer = &localServer;
        parts.configFile = configFile();
        parts.chatFolder = test::homeDir();
        m_session = std::make_unique<TMessengerSession>(std::move(parts));
        m_session->Start();
        m_form = std::make_unique<TMessagerForm>(*m_session, m_shell, *m_hotKeys);
        m_socket->Sent.clear();
        return *m_form;
    }

    // What the notes window does when the messenger stops.
    void shutdown()
    {
        m_form->Detach();
        m_session->Shutdown();
    }

    void addAttachments(const QStringList &items)
    {
        for (const QString &item : items)
            m_session->Attachments()->Add(parseAttachmentItem(item));
    }

    QStringList sent() const
    {
        QStringList result;
        for (const auto &s : m_socket->Sent)
            result.append(describe(s));
        return result;
    }

private Q_SLOTS:
    void init()
    {
        test::resetHome();
        dialogseam::reset();
        m_hotKeys = std::make_unique<TFakeGlobalHotKeys>();
        test::writeFile(configFile(), "[Messager]\r\nUserName=Me\r\n");
        m_shell.calls.clear();
    }

    void cleanup()
    {
        m_form.reset();
        m_session.reset();
        QVERIFY2(dialogseam::unexpected().isEmpty(),
                 qPrintable(dialogseam::unexpected().join(QLatin1Char('\n'))));
        dialogseam::reset();
    }

    void startsAtTheRightEdgeWithTheOptionsOn()
    {
        TMessagerForm &form = open();
        QCOMPARE(form.windowTitle(), QStringLiteral("Notavo-信使"));
        QCOMPARE(form.size(), QSize(580, 590));
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QCOMPARE(form.pos(), QPoint(work.x() + work.width() - 580, 1));
        QCOMPARE(form.Pages()->tabText(0), QStringLiteral("通讯(&C)"));
        QCOMPARE(form.Pages()->tabPosition(), QTabWidget::South);
        for (const char *name :
             {"ActionMessageJump", "ActionMessagePrompt", "ActionChatSeft", "ActionShowHint"})
            QVERIFY(form.Command(QLatin1String(name))->isChecked());
        QCOMPARE(form.Command(QStringLiteral("ActionHide"))->shortcut(),
                 QKeySequence(Qt::Key_Escape));
        QCOMPARE(form.LocateBar()->ModeBox()->currentText(), QStringLiteral("查找"));
        QVERIFY(!form.LocateBar()->BtnNewGroup()->isEnabled());
        QVERIFY(!form.AttachmentBar()->BtnSaveFileDir()->isEnabled());
        QCOMPARE(m_hotKeys->log, QStringList{QStringLiteral("register 0 6 68 ok")});
        QVERIFY(form.Session().StartupError().isEmpty());
    }

    void storedPlaceIsKeptVisible_data()
    {
        QTest::addColumn<QRect>("stored"); // left, top, width, height
        QTest::addColumn<QRect>("expected");
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QTest::newRow("inside") << QRect(10, 20, 300, 200) << QRect(10, 20, 300, 200);
        QTest::newRow("past the right edge") << QRect(work.right() - 100, 20, 300, 200)
                                             << QRect(work.right() + 1 - 300, 20, 300, 200);
        QTest::newRow("above the top")
                << QRect(10, work.top() - 50, 300, 200) << QRect(10, work.top(), 300, 200);
    }

    void storedPlaceIsKeptVisible()
    {
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        test::writeFile(configFile(), QStringLiteral("[Config]\r\nWinLeft=%1\r\nWinTop=%2\r\n"
                                                     "WinRight=%3\r\nWinBottom=%4\r\n")
                                              .arg(stored.left())
                                              .arg(stored.top())
                                              .arg(stored.left() + stored.width())
                                              .arg(stored.top() + stored.height())
                                              .toUtf8());
        TMessagerForm &form = open();
        QCOMPARE(QRect(form.pos(), form.size()), expected);
    }

    void onlinePopupsFollowTheOption_data()
    {
        QTest::addColumn<bool>("prompt");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void onlinePopupsFollowTheOption()
    {
        QFETCH(bool, prompt);
        TMessagerForm &form = open();
        if (!prompt)
            form.Command(QStringLiteral("ActionMessagePrompt"))->trigger();
        QCOMPARE(form.Session().Config().MessagePrompt, prompt);
        m_socket->Deliver(datagram::encodePresence(true, QStringLiteral("Ann"),
                                                   QStringLiteral("00AA00000001")),
                          QHostAddress(QStringLiteral("198.51.100.21")));
        QCOMPARE(form.Session().Peers()->Count(), 1);
        QCOMPARE(form.Popups()->Count(), prompt ? 1 : 0);
    }

    void sendWithoutRecipientAsks()
    {
        TMessagerForm &form = open();
        addRows(form.Session().Peers(), {QStringLiteral("Ann,198.51.100.21,0")});
        form.InputBox()->setPlainText(QStringLiteral("hi"));
        dialogseam::setNextAnswer(ModalResult::Ok);
        form.Send();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("请选择发送目标！")});
        QVERIFY(m_socket->Sent.isEmpty());
        QCOMPARE(form.InputBox()->toPlainText(), QStringLiteral("hi"));
        QVERIFY(form.ConversationView()->toPlainText().isEmpty());
    }

    void ctrlEnterSendsOrNamesTheReceivedItems()
    {
        TMessagerForm &form = open();
        addRows(form.Session().Peers(), {QStringLiteral("Ann,198.51.100.21,1")});
        form.InputBox()->setPlainText(QStringLiteral("a"));
        QTest::keyClick(form.InputBox(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_socket->Sent.size(), 2);
        QCOMPARE(form.InputBox()->toPlainText(), QString());

        // An offer arrives: the window receives, and Ctrl+Enter only reminds.
        m_socket->Sent.clear();
        m_socket->Deliver(datagram::encodeAttachmentOffer(
                                  QStringLiteral("Ann"),
                                  textcodec::toListText({QStringLiteral("File=C:\\x\\1.txt"),
                                                         QStringLiteral("Dir=C:\\x\\d")})),
                          QHostAddress(QStringLiteral("198.51.100.21")));
        QVERIFY(form.Session().Attachments()->Receiving());
        QCOMPARE(form.AttachmentBar()->AttachmentBox()->currentIndex(), 0);
        for (QPushButton *b :
             {form.AttachmentBar()->BtnSendInfo(), form.AttachmentBar()->BtnAddFile(),
              form.AttachmentBar()->BtnAddDir(), form.AttachmentBar()->BtnDelFileDir()})
            QVERIFY(!b->isEnabled());
        QVERIFY(form.AttachmentBar()->BtnSaveFileDir()->isEnabled());
        form.InputBox()->setPlainText(QStringLiteral("b"));
        dialogseam::setNextAnswer(ModalResult::Ok);
        QTest::keyClick(form.InputBox(), Qt::Key_Enter, Qt::ControlModifier);
        QCOMPARE(dialogseam::shown(), QStringList{TMessagerForm::PendingReceivedText()});
        QVERIFY(m_socket->Sent.isEmpty());

        // A second offer is refused while the first is listed.
        m_socket->Deliver(datagram::encodeAttachmentOffer(QStringLiteral("Bob"),
                                                          QStringLiteral("File=C:\\y")),
                          QHostAddress(QStringLiteral("198.51.100.22")));
        QCOMPARE(form.AttachmentBar()->AttachmentBox()->count(), 2);
        QCOMPARE(m_socket->Sent.size(), 1);

        form.AttachmentBar()->BtnClearFileDir()->click();
        QVERIFY(!form.Session().Attachments()->Receiving());
        QVERIFY(form.AttachmentBar()->BtnSendInfo()->isEnabled());
        QVERIFY(form.AttachmentBar()->BtnAddFile()->isEnabled());
        QVERIFY(!form.AttachmentBar()->BtnSaveFileDir()->isEnabled());
    }

    void incomingLineChecksTheSenderWhenNoneIs()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Session().Peers();
        addRows(peers,
                {QStringLiteral("Ann,198.51.100.21,0"), QStringLiteral("Bob,198.51.100.22,0")});
        form.Pages()->setCurrentIndex(1);
        form.Command(QStringLiteral("ActionMessageJump"))->trigger(); // off: stays hidden
        form.NoticeIncoming(QStringLiteral("Bob"));
        QCOMPARE(form.Pages()->currentIndex(), 0);
        QVERIFY(!form.isVisible());
        QCOMPARE(checkedNames(peers), QStringList{QStringLiteral("Bob")});
        form.NoticeIncoming(QStringLiteral("Ann"));
        QCOMPARE(checkedNames(peers), QStringList{QStringLiteral("Bob")});
    }

    void drops_data()
    {
        QTest::addColumn<bool>("receiving");
        QTest::addColumn<int>("added");
        QTest::newRow("sending") << false << 2;
        QTest::newRow("receiving: ignored") << true << 0;
    }

    void drops()
    {
        QFETCH(bool, receiving);
        QFETCH(int, added);
        TMessagerForm &form = open();
        const QString folder = test::homeDir() + QStringLiteral("dropped");
        QVERIFY(QDir().mkpath(folder));
        const QString file = test::homeDir() + QStringLiteral("MSGConfig.ini");
        if (receiving)
            m_socket->Deliver(datagram::encodeAttachmentOffer(QStringLiteral("Ann"),
                                                              QStringLiteral("File=C:\\y")),
                              QHostAddress(QStringLiteral("198.51.100.21")));
        const int before = form.AttachmentBar()->AttachmentBox()->count();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QCOMPARE(enter.isAccepted(), added > 0);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QCOMPARE(form.AttachmentBar()->AttachmentBox()->count(), before + added);
        if (added) {
            QCOMPARE(
                    form.Session().Attachments()->Texts(),
                    (QStringList{QStringLiteral("Dir=") + folder, QStringLiteral("File=") + file}));
            QCOMPARE(form.AttachmentBar()->AttachmentBox()->currentIndex(), 1);
        }
    }

    void groups_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("checked");
        const QStringList rows{QStringLiteral("Ann,198.51.100.21,1"),
                               QStringLiteral("Bob,198.51.100.22,0"),
                               QStringLiteral("Cyd,198.51.100.23,1")};
        QTest::newRow("members by name, any case")
                << rows << QStringLiteral("g=ann_BOB")
                << QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")};
        QTest::newRow("missing member skipped")
                << rows << QStringLiteral("g=Zed_Cyd") << QStringList{QStringLiteral("Cyd")};
        QTest::newRow("space splits a member")
                << QStringList{QStringLiteral("Al Ex,198.51.100.21,0"),
                               QStringLiteral("Cyd,198.51.100.23,0")}
                << QStringLiteral("g=Al Ex_Cyd") << QStringList{QStringLiteral("Cyd")};
        QTest::newRow("same name twice: the first")
                << QStringList{QStringLiteral("Ann,198.51.100.21,0"),
                               QStringLiteral("Ann,198.51.100.29,0")}
                << QStringLiteral("g=Ann") << QStringList{QStringLiteral("Ann")};
    }

    void groups()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, group);
        QFETCH(QStringList, checked);
        TMessagerForm &form = open();
        TPeerTable *peers = form.Session().Peers();
        addRows(peers, rows);
        form.Session().Groups()->Load(textcodec::toListText({QStringLiteral("old=Bob"), group}));
        form.LocateBar()->ModeBox()->setCurrentIndex(1);
        QVERIFY(form.LocateBar()->BtnNewGroup()->isEnabled());
        QVERIFY(form.LocateBar()->BtnDelGroup()->isEnabled());
        QCOMPARE(form.LocateBar()->LocateBox()->count(), 2);
        QCOMPARE(form.LocateBar()->LocateBox()->currentText(), QString());
        Q_EMIT form.LocateBar()->LocateBox()->activated(1);
        QCOMPARE(checkedNames(peers), checked);
    }

    void newAndDeleteGroup()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Session().Peers();
        addRows(peers,
                {QStringLiteral("Ann,198.51.100.21,1"), QStringLiteral("Bob,198.51.100.22,0"),
                 QStringLiteral("Cyd,198.51.100.23,1")});
        form.LocateBar()->ModeBox()->setCurrentIndex(1);
        dialogseam::setNextAnswer(ModalResult::Ok, QStringLiteral("组"));
        form.LocateBar()->BtnNewGroup()->click();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("Notavo\n请输入分组名:       ")});
        QCOMPARE(form.Session().Config().UserGroup, QStringLiteral("组=Ann_Cyd"));
        QCOMPARE(form.LocateBar()->LocateBox()->currentIndex(), 0);
        form.LocateBar()->BtnDelGroup()->click();
        QCOMPARE(form.LocateBar()->LocateBox()->count(), 0);
        QCOMPARE(form.Session().Config().UserGroup, QString());
        peers->SetAllChecked(false);
        form.LocateBar()->BtnNewGroup()->click(); // nobody checked: no question
        QCOMPARE(dialogseam::shown().size(), 1);
    }

    void search()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Session().Peers();
        addRows(peers,
                {QStringLiteral("Ann,198.51.100.21,0"), QStringLiteral("zhang,198.51.100.22,1"),
                 QStringLiteral("zh,198.51.100.23,0")});
        // The keyboard reaches the box, which hands the keys on to its line.
        QComboBox *box = form.LocateBar()->LocateBox();
        QVERIFY(box->lineEdit());
        QTest::keyClicks(box, QStringLiteral(" ZH "));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(checkedNames(peers), (QStringList{QStringLiteral("zh"), QStringLiteral("zhang")}));
        box->lineEdit()->setText(QStringLiteral("nobody"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(peers->CheckedRows().size(), 2);
    }

    void headerClickFlipsTheDirection()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Session().Peers();
        addRows(peers, {QStringLiteral("b,198.51.100.21,0"), QStringLiteral("a,198.51.100.23,0"),
                        QStringLiteral("C,198.51.100.22,0")});
        QCOMPARE(names(peers),
                 (QStringList{QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("b")}));
        QHeaderView *header = form.UserList()->header();
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(form.SortDirection(0), 1);
        QCOMPARE(names(peers),
                 (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("C")}));
        Q_EMIT header->sectionClicked(0);
        QCOMPARE(names(peers),
                 (QStringList{QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("b")}));
        Q_EMIT header->sectionClicked(1); // addresses, descending
        QCOMPARE(names(peers),
                 (QStringList{QStringLiteral("a"), QStringLiteral("C"), QStringLiteral("b")}));
        addRows(peers, {QStringLiteral("d,198.51.100.24,0")});
        QCOMPARE(names(peers).first(), QStringLiteral("d"));
    }

    void hintsFollowTheOption()
    {
        TMessagerForm &form = open();
        QCOMPARE(form.HintFor(form.UserList()->viewport()),
                 QStringLiteral("如果您要找的好友没有出现,请点击\"刷新\"按钮"));
        QCOMPARE(form.HintFor(form.AttachmentBar()->BtnAddDir()),
                 QStringLiteral("添加文件（夹）最简单的办法：把要发送的文件（夹）拖进来放在这里，"
                                "一次可以添加多个。"));
        form.LocateBar()->ModeBox()->setCurrentIndex(1);
        QCOMPARE(form.HintFor(form.LocateBar()->LocateBox()),
                 QStringLiteral("请选择好友分组实现多选，如果还没有则请选择好友后新建。"));
        QCOMPARE(form.HintFor(form.AttachmentBar()->BtnSendInfo()), QString());
        form.Command(QStringLiteral("ActionShowHint"))->trigger();
        QCOMPARE(form.HintFor(form.UserList()), QString());
        QVERIFY(!form.Session().Config().ShowHint);
    }

    void closeHidesAndWritesTheChangedLog()
    {
        TMessagerForm &form = open();
        form.ShowMessenger();
        QVERIFY(form.isVisible());
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(!m_session->IsShutDown());
        QVERIFY(!QFile::exists(test::homeDir() + QStringLiteral("chat.txt")));
        form.ShowMessenger();
        form.NoticeIncoming(QString());
        m_session->AppendLine(QStringLiteral("line"));
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Session().ConversationModified());
        QCOMPARE(test::readFile(test::homeDir() + QStringLiteral("chat.txt")),
                 test::readFile(test::homeDir() + QStringLiteral("chat_bak.txt")));
    }

    void hotKeyToggles_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("free") << false;
        QTest::newRow("held by another program: silently nothing") << true;
    }

    void hotKeyToggles()
    {
        QFETCH(bool, taken);
        if (taken)
            m_hotKeys->taken.insert({6, 68});
        TMessagerForm &form = open();
        QCOMPARE(m_hotKeys->registered.isEmpty(), taken);
        m_hotKeys->report(0);
        QCOMPARE(form.isVisible(), !taken);
        m_hotKeys->report(0);
        QVERIFY(!form.isVisible());
        QVERIFY(dialogseam::shown().isEmpty());
    }

    void ctrlAInTheListChecksEveryRow()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Session().Peers();
        addRows(peers,
                {QStringLiteral("Ann,198.51.100.21,0"), QStringLiteral("Bob,198.51.100.22,0")});
        QTest::keyClick(form.UserList(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(peers->AllChecked());
        form.LocateBar()->BtnSelectNone()->click();
        QVERIFY(peers->CheckedRows().isEmpty());
        form.LocateBar()->BtnSelectAll()->click();
        QVERIFY(peers->AllChecked());
    }

    void cancelledSaveKeepsTheItem()
    {
        TMessagerForm &form = open();
        dialogseam::setNextPick(QVariant());
        dialogseam::setNextPick(QVariant());
        m_socket->Deliver(datagram::encodeAttachmentOffer(
                                  QStringLiteral("Ann"),
                                  textcodec::toListText({QStringLiteral("File=/srv/x/1.txt"),
                                                         QStringLiteral("Dir=/srv/x/d")})),
                          QHostAddress(QStringLiteral("198.51.100.21")));
        form.AttachmentBar()->BtnSaveFileDir()->click();
        form.AttachmentBar()->AttachmentBox()->setCurrentIndex(1);
        form.AttachmentBar()->BtnSaveFileDir()->click();
        QCOMPARE(dialogseam::picked(), (QStringList{QStringLiteral("另存为\n1.txt"),
                                                    QStringLiteral("把文件夹保存到：")}));
        QCOMPARE(form.AttachmentBar()->AttachmentBox()->count(), 2);
        QVERIFY(form.Session().Attachments()->Receiving());
        QVERIFY(form.AttachmentBar()->BtnSaveFileDir()->isEnabled());
        QVERIFY(form.AttachmentBar()->BtnClearFileDir()->isEnabled());
        QVERIFY(form.AttachmentBar()->AttachmentBox()->isEnabled());
    }

    void toolsAndFolders_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("call");
        QTest::newRow("notepad") << QStringLiteral("ActionNotepad")
                                 << QStringLiteral("start /usr/bin/fake-editor");
        QTest::newRow("calculator")
                << QStringLiteral("ActionCalc") << QStringLiteral("start /usr/bin/fake-calc");
        QTest::newRow("address book")
                << QStringLiteral("ActionInfoCard")
                << QStringLiteral("start ") + GetProgramDir() + QStringLiteral("Rolodeck");
        QTest::newRow("open share folder")
                << QStringLiteral("ActionOpenSharePath")
                << QStringLiteral("open ") + test::homeDir() + QStringLiteral("share");
    }

    void toolsAndFolders()
    {
        QFETCH(QString, command);
        QFETCH(QString, call);
        TMessagerForm &form = open();
        form.Session().Config().SharePath = test::homeDir() + QStringLiteral("share");
        QVERIFY(QDir().mkpath(form.Session().Config().SharePath));
        form.Command(command)->trigger();
        QCOMPARE(m_shell.calls.size(), 1);
        QCOMPARE(m_shell.calls.first().what + QLatin1Char(' ') + m_shell.calls.first().target,
                 call);
    }

    void missingWorkFolderOffersToChooseOne()
    {
        TMessagerForm &form = open();
        const QString missing = test::homeDir() + QStringLiteral("nowhere");
        const QString chosen = test::homeDir() + QStringLiteral("work");
        form.Session().Config().WorkPath = missing;
        dialogseam::setNextPick(chosen);
        dialogseam::setNextAnswer(ModalResult::Yes);
        form.Command(QStringLiteral("ActionOpenWorkPath"))->trigger();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("工作文件夹\"") + missing +
                                                  QStringLiteral("\"不存在，马上设置吗？")});
        QCOMPARE(dialogseam::picked(),
                 QStringList{QStringLiteral("选择的工作文件夹为：\n") + missing});
        QCOMPARE(form.Session().Config().WorkPath, chosen);
        QVERIFY(m_shell.calls.isEmpty());
    }

    void userNameGoesIntoTheDatagrams()
    {
        TMessagerForm &form = open();
        addRows(form.Session().Peers(), {QStringLiteral("Ann,198.51.100.21,1")});
        dialogseam::setNextAnswer(ModalResult::Ok, QStringLiteral("新名"));
        form.Command(QStringLiteral("ActionUserName"))->trigger();
        QCOMPARE(dialogseam::shown(),
                 QStringList{QStringLiteral("Notavo\n请输入尊姓大名:       ")});
        QCOMPARE(form.Session().Config().UserName, QStringLiteral("新名"));
        form.InputBox()->setPlainText(QStringLiteral("a"));
        form.Send();
        QVERIFY(sent().first().startsWith(QStringLiteral("ChatText 新名|")));
    }

    void modifyFindAndRecord()
    {
        TMessagerForm &form = open();
        QAction *modify = form.Command(QStringLiteral("ActionChatModify"));
        modify->trigger();
        QCOMPARE(modify->text(), QStringLiteral("保存(&S)"));
        QVERIFY(!form.ConversationView()->isReadOnly());
        form.ConversationView()->setPlainText(QStringLiteral("alpha\nbeta\nalpha"));
        modify->trigger();
        QCOMPARE(modify->text(), QStringLiteral("修改(&M)"));
        QVERIFY(form.ConversationView()->isReadOnly());
        QVERIFY(QFile::exists(test::homeDir() + QStringLiteral("chat.txt")));
        QVERIFY(!QFile::exists(test::homeDir() + QStringLiteral("chat_bak.txt")));

        form.Pages()->setCurrentIndex(1);
        QCOMPARE(form.RecordView()->toPlainText(), form.ConversationView()->toPlainText());
        form.Command(QStringLiteral("ActionChatFind"))->trigger();
        auto *find = form.findChild<TFindForm *>();
        QVERIFY(find);
        find->FindEdit()->setText(QStringLiteral("ALPHA"));
        find->FindNextButton()->click();
        QCOMPARE(form.RecordView()->textCursor().selectionStart(), 0);
        form.Command(QStringLiteral("ActionChatFindNext"))->trigger();
        QCOMPARE(form.RecordView()->textCursor().selectionStart(), 11);
        dialogseam::setNextAnswer(ModalResult::Ok);
        form.Command(QStringLiteral("ActionChatFindNext"))->trigger();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("找不到“ALPHA”")});
        QCOMPARE(form.ConversationView()->textCursor().hasSelection(), false);
        find->close();
    }

    void shutdownWritesEverything()
    {
        {
            TMessagerForm &form = open();
            form.Command(QStringLiteral("ActionMessageJump"))->trigger();
            m_session->AppendLine(QStringLiteral("kept"));
            shutdown();
            QCOMPARE(sent(), QStringList{QStringLiteral("Offline Me| -> 255.255.255.255:3574")});
            QCOMPARE(m_hotKeys->log.last(), QStringLiteral("unregister 0"));
            QVERIFY(m_hotKeys->registered.isEmpty());
            shutdown();
            QCOMPARE(m_socket->Sent.size(), 1);
        }
        TMessagerConfigMgr stored(configFile());
        QVERIFY(!stored.MessageJump);
        QVERIFY(stored.WinRect.width() > 0);
        QVERIFY(QFile::exists(test::homeDir() + QStringLiteral("chat.txt")));
        m_form.reset();
        m_session.reset();
        TMessagerForm &again = open();
        QCOMPARE(again.ConversationView()->toPlainText(), QStringLiteral("kept"));
        QVERIFY(!again.Command(QStringLiteral("ActionMessageJump"))->isChecked());
    }
};

NOTAVO_TEST_GUI_MAIN(TestMessagerForm)
#include "tst_messagerform.moc"
