#include <QApplication>

#include "TestEnvironment.h"
#include "core/Clock.h"
#include "core/MessagerConfigMgr.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/messenger/MessagerFrm.h"
#include "gui/messenger/MsnPopUp.h"
#include "gui/shell/DialogSeam.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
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

class FixedClock : public Clock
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
    FakeShell m_shell;
    std::unique_ptr<FakeGlobalHotKeys> m_hotKeys;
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
        TMessagerParts parts;
        parts.socket = std::move(socket);
        parts.identity = std::make_unique<TFixedNetworkIdentity>(QStringLiteral("00E04C6A1B2C"),
                                                                 kOwnAddress);
        parts.clock = &m_clock;
        if (withServer)
            parts.ftpServer = &localServer;
        parts.shell = &m_shell;
        parts.hotKeys = m_hotKeys.get();
        parts.configFile = configFile();
        parts.chatFolder = test::homeDir();
        m_form = std::make_unique<TMessagerForm>(std::move(parts));
        m_socket->Sent.clear();
        return *m_form;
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
        m_hotKeys = std::make_unique<FakeGlobalHotKeys>();
        test::writeFile(configFile(), "[Messager]\r\nUserName=Me\r\n");
        m_shell.calls.clear();
    }

    void cleanup()
    {
        m_form.reset();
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
        QCOMPARE(form.ComboBoxLabel()->currentText(), QStringLiteral("查找"));
        QVERIFY(!form.BtnNewGroup()->isEnabled());
        QVERIFY(!form.BtnSaveFileDir()->isEnabled());
        QCOMPARE(m_hotKeys->log, QStringList{QStringLiteral("register 0 6 68 ok")});
        QVERIFY(form.StartupError().isEmpty());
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
        QCOMPARE(form.Config()->MessagePrompt, prompt);
        m_socket->Deliver(datagram::encodePresence(true, QStringLiteral("Ann"),
                                                   QStringLiteral("00AA00000001")),
                          QHostAddress(QStringLiteral("198.51.100.21")));
        QCOMPARE(form.Engine()->Peers()->Count(), 1);
        QCOMPARE(form.Popups()->Count(), prompt ? 1 : 0);
    }

    void sendRules_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("attachments");
        QTest::addColumn<QStringList>("datagrams");
        QTest::addColumn<QStringList>("log"); // "T" stands for the time stamp

        const QString ann = QStringLiteral("198.51.100.21:3574");
        const QString bob = QStringLiteral("198.51.100.22:3574");
        QTest::newRow("one LAN row of two")
                << QStringList{QStringLiteral("Ann,198.51.100.21,1"),
                               QStringLiteral("Bob,198.51.100.22,0")}
                << QStringLiteral("你好") << QStringList()
                << QStringList{QStringLiteral("ChatText Me|T Me 对 Ann 说： -> ") + ann,
                               QStringLiteral("ChatText Me|  你好\r\n -> ") + ann}
                << QStringList{QStringLiteral("T你对 Ann 说："), QStringLiteral("  你好"),
                               QString()};
        QTest::newRow("everyone")
                << QStringList{QStringLiteral("Ann,198.51.100.21,1"),
                               QStringLiteral("Bob,198.51.100.22,1")}
                << QStringLiteral("hi") << QStringList()
                << QStringList{QStringLiteral("ChatText Me|T Me 对 大家 说： -> ") + ann,
                               QStringLiteral("ChatText Me|  hi\r\n -> ") + ann,
                               QStringLiteral("ChatText Me|T Me 对 大家 说： -> ") + bob,
                               QStringLiteral("ChatText Me|  hi\r\n -> ") + bob}
                << QStringList{QStringLiteral("T你对 大家 说："), QStringLiteral("  hi"),
                               QString()};
        QTest::newRow("two of three: labels joined")
                << QStringList{QStringLiteral("Ann,198.51.100.21,1"),
                               QStringLiteral("Bob,198.51.100.22,1"),
                               QStringLiteral("Cyd,198.51.100.23,0")}
                << QStringLiteral("x") << QStringList()
                << QStringList{QStringLiteral("ChatText Me|T Me 对 Ann 说： -> ") + ann,
                               QStringLiteral("ChatText Me|  x\r\n -> ") + ann,
                               QStringLiteral("ChatText Me|T Me 对 Bob 说： -> ") + bob,
                               QStringLiteral("ChatText Me|  x\r\n -> ") + bob}
                << QStringList{QStringLiteral("T你对 Ann、Bob 说："), QStringLiteral("  x"),
                               QString()};
        QTest::newRow("empty list counts as everyone")
                << QStringList() << QStringLiteral("hi") << QStringList() << QStringList()
                << QStringList{QStringLiteral("T你对 大家 说："), QStringLiteral("  hi"),
                               QString()};
        QTest::newRow("LAN row with a file")
                << QStringList{QStringLiteral("Ann,198.51.100.21,1"),
                               QStringLiteral("Bob,198.51.100.22,0")}
                << QStringLiteral("  ") << QStringList{QStringLiteral("File=/tmp/a/b.txt")}
                << QStringList{QStringLiteral("ChatText Me|T Me 发给 Ann 文件(夹): -> ") + ann,
                               QStringLiteral("ChatText Me|  b.txt\r\n -> ") + ann,
                               QStringLiteral("Offer Me|File=/tmp/a/b.txt -> ") + ann}
                << QStringList{QStringLiteral("T你发给 Ann 文件(夹):"), QStringLiteral("  b.txt"),
                               QString()};
        QTest::newRow("remote row: text only, with the note")
                << QStringList{QStringLiteral("Rex,203.0.113.7:40000,1"),
                               QStringLiteral("Ann,198.51.100.21,0")}
                << QStringLiteral("yo")
                << QStringList{QStringLiteral("File=/tmp/a/b.txt"), QStringLiteral("Dir=/tmp/c")}
                << QStringList{QStringLiteral("ChatText Me|T Me 对 Rex 说： -> 203.0.113.7:40000"),
                               QStringLiteral("ChatText Me|  yo\r\n -> 203.0.113.7:40000")}
                << QStringList{QStringLiteral("T你对 Rex 说："),
                               QStringLiteral("  yo"),
                               QString(),
                               QStringLiteral("T你发给 Rex 文件(夹):"),
                               QStringLiteral("  b.txt|c"),
                               QString(),
                               QStringLiteral("其中有1个外网好友因为目前不支持远程文件传送而不能"
                                              "收到这些文件(夹)"),
                               QString()};
    }

    void sendRules()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, text);
        QFETCH(QStringList, attachments);
        QFETCH(QStringList, datagrams);
        QFETCH(QStringList, log);
        TMessagerForm &form = open();
        addRows(form.Engine()->Peers(), rows);
        m_socket->Sent.clear(); // a checked remote row was greeted
        form.MemoInfo()->setPlainText(text);
        form.ComboBoxAttachment()->addItems(attachments);
        form.MemoContent()->clear();

        form.Send();

        QStringList expected;
        for (const QString &d : datagrams)
            expected.append(QString(d).replace(QStringLiteral("|T "), QLatin1Char('|') + stamp()));
        QCOMPARE(sent(), expected);
        QStringList lines;
        for (const QString &l : log)
            lines.append(l.startsWith(QLatin1Char('T')) ? stamp() + l.mid(1) : l);
        QCOMPARE(form.MemoContent()->toPlainText(), lines.join(QLatin1Char('\n')));
        QCOMPARE(form.ComboBoxAttachment()->count(), 0);
        QCOMPARE(form.MemoInfo()->toPlainText().isEmpty(), !text.trimmed().isEmpty());
        QVERIFY(dialogseam::shown().isEmpty());
    }

    void sendWithoutRecipientAsks()
    {
        TMessagerForm &form = open();
        addRows(form.Engine()->Peers(), {QStringLiteral("Ann,198.51.100.21,0")});
        form.MemoInfo()->setPlainText(QStringLiteral("hi"));
        dialogseam::setNextAnswer(ModalResult::Ok);
        form.Send();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("请选择发送目标！")});
        QVERIFY(m_socket->Sent.isEmpty());
        QCOMPARE(form.MemoInfo()->toPlainText(), QStringLiteral("hi"));
        QVERIFY(form.MemoContent()->toPlainText().isEmpty());
    }

    void ctrlEnterSendsOrNamesTheReceivedItems()
    {
        TMessagerForm &form = open();
        addRows(form.Engine()->Peers(), {QStringLiteral("Ann,198.51.100.21,1")});
        form.MemoInfo()->setPlainText(QStringLiteral("a"));
        QTest::keyClick(form.MemoInfo(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_socket->Sent.size(), 2);
        QCOMPARE(form.MemoInfo()->toPlainText(), QString());

        // An offer arrives: the window receives, and Ctrl+Enter only reminds.
        m_socket->Sent.clear();
        m_socket->Deliver(datagram::encodeAttachmentOffer(
                                  QStringLiteral("Ann"),
                                  textcodec::toListText({QStringLiteral("File=C:\\x\\1.txt"),
                                                         QStringLiteral("Dir=C:\\x\\d")})),
                          QHostAddress(QStringLiteral("198.51.100.21")));
        QVERIFY(form.Receiving());
        QCOMPARE(form.ComboBoxAttachment()->currentIndex(), 0);
        for (QPushButton *b :
             {form.BtnSendInfo(), form.BtnAddFile(), form.BtnAddDir(), form.BtnDelFileDir()})
            QVERIFY(!b->isEnabled());
        QVERIFY(form.BtnSaveFileDir()->isEnabled());
        form.MemoInfo()->setPlainText(QStringLiteral("b"));
        dialogseam::setNextAnswer(ModalResult::Ok);
        QTest::keyClick(form.MemoInfo(), Qt::Key_Enter, Qt::ControlModifier);
        QCOMPARE(dialogseam::shown(), QStringList{TMessagerForm::PendingReceivedText()});
        QVERIFY(m_socket->Sent.isEmpty());

        // A second offer is refused while the first is listed.
        m_socket->Deliver(datagram::encodeAttachmentOffer(QStringLiteral("Bob"),
                                                          QStringLiteral("File=C:\\y")),
                          QHostAddress(QStringLiteral("198.51.100.22")));
        QCOMPARE(form.ComboBoxAttachment()->count(), 2);
        QCOMPARE(m_socket->Sent.size(), 1);

        form.BtnClearFileDir()->click();
        QVERIFY(!form.Receiving());
        QVERIFY(form.BtnSendInfo()->isEnabled());
        QVERIFY(form.BtnAddFile()->isEnabled());
        QVERIFY(!form.BtnSaveFileDir()->isEnabled());
    }

    void incomingLineChecksTheSenderWhenNoneIs()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Engine()->Peers();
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
        const int before = form.ComboBoxAttachment()->count();
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(folder), QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(&form, &enter);
        QCOMPARE(enter.isAccepted(), added > 0);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QCOMPARE(form.ComboBoxAttachment()->count(), before + added);
        if (added) {
            QCOMPARE(form.Attachments(), (QStringList{QStringLiteral("Dir=") + folder,
                                                      QStringLiteral("File=") + file}));
            QCOMPARE(form.ComboBoxAttachment()->currentIndex(), 1);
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
        TPeerTable *peers = form.Engine()->Peers();
        addRows(peers, rows);
        form.Config()->UserGroup = textcodec::toListText({QStringLiteral("old=Bob"), group});
        form.ComboBoxLabel()->setCurrentIndex(1);
        QVERIFY(form.BtnNewGroup()->isEnabled());
        QVERIFY(form.BtnDelGroup()->isEnabled());
        QCOMPARE(form.ComboBoxGroup()->count(), 2);
        QCOMPARE(form.ComboBoxGroup()->currentText(), QString());
        Q_EMIT form.ComboBoxGroup()->activated(1);
        QCOMPARE(checkedNames(peers), checked);
    }

    void newAndDeleteGroup()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Engine()->Peers();
        addRows(peers,
                {QStringLiteral("Ann,198.51.100.21,1"), QStringLiteral("Bob,198.51.100.22,0"),
                 QStringLiteral("Cyd,198.51.100.23,1")});
        form.ComboBoxLabel()->setCurrentIndex(1);
        dialogseam::setNextAnswer(ModalResult::Ok, QStringLiteral("组"));
        form.BtnNewGroup()->click();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("Notavo\n请输入分组名:       ")});
        QCOMPARE(form.Config()->UserGroup, QStringLiteral("组=Ann_Cyd"));
        QCOMPARE(form.ComboBoxGroup()->currentIndex(), 0);
        form.BtnDelGroup()->click();
        QCOMPARE(form.ComboBoxGroup()->count(), 0);
        QCOMPARE(form.Config()->UserGroup, QString());
        peers->SetAllChecked(false);
        form.BtnNewGroup()->click(); // nobody checked: no question
        QCOMPARE(dialogseam::shown().size(), 1);
    }

    void search()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Engine()->Peers();
        addRows(peers,
                {QStringLiteral("Ann,198.51.100.21,0"), QStringLiteral("zhang,198.51.100.22,1"),
                 QStringLiteral("zh,198.51.100.23,0")});
        // The keyboard reaches the box, which hands the keys on to its line.
        QComboBox *box = form.ComboBoxGroup();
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
        TPeerTable *peers = form.Engine()->Peers();
        addRows(peers, {QStringLiteral("b,198.51.100.21,0"), QStringLiteral("a,198.51.100.23,0"),
                        QStringLiteral("C,198.51.100.22,0")});
        QCOMPARE(names(peers),
                 (QStringList{QStringLiteral("C"), QStringLiteral("a"), QStringLiteral("b")}));
        QHeaderView *header = form.ListViewUser()->header();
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
        QCOMPARE(form.HintFor(form.ListViewUser()->viewport()),
                 QStringLiteral("如果您要找的好友没有出现,请点击\"刷新\"按钮"));
        QCOMPARE(form.HintFor(form.BtnAddDir()),
                 QStringLiteral("添加文件（夹）最简单的办法：把要发送的文件（夹）拖进来放在这里，"
                                "一次可以添加多个。"));
        form.ComboBoxLabel()->setCurrentIndex(1);
        QCOMPARE(form.HintFor(form.ComboBoxGroup()),
                 QStringLiteral("请选择好友分组实现多选，如果还没有则请选择好友后新建。"));
        QCOMPARE(form.HintFor(form.BtnSendInfo()), QString());
        form.Command(QStringLiteral("ActionShowHint"))->trigger();
        QCOMPARE(form.HintFor(form.ListViewUser()), QString());
        QVERIFY(!form.Config()->ShowHint);
    }

    void closeHidesAndWritesTheChangedLog()
    {
        TMessagerForm &form = open();
        form.ShowMessenger();
        QVERIFY(form.isVisible());
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.IsShutDown());
        QVERIFY(!QFile::exists(test::homeDir() + QStringLiteral("chat.txt")));
        form.ShowMessenger();
        form.NoticeIncoming(QString());
        form.MemoContent()->appendPlainText(QStringLiteral("line"));
        form.close();
        QVERIFY(!form.isVisible());
        QVERIFY(!form.ChatModified());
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

    void aTakenPortStopsOnlyTheNetwork()
    {
        test::writeFile(test::homeDir() + QStringLiteral("chat.txt"), "earlier\r\n");
        dialogseam::setNextAnswer(ModalResult::Ok);
        TMessagerForm &form = open(true);
        QCOMPARE(dialogseam::shown().size(), 1);
        QCOMPARE(dialogseam::shown().first(), form.StartupError());
        QVERIFY(!form.StartupError().isEmpty());
        QCOMPARE(form.MemoContent()->toPlainText(), QStringLiteral("earlier"));
        QCOMPARE(form.ComboBoxLabel()->count(), 2);
        QCOMPARE(m_hotKeys->registered.size(), 1);
        form.Shutdown();
        QCOMPARE(test::readFile(test::homeDir() + QStringLiteral("chat.txt")),
                 textcodec::encode(QStringLiteral("earlier\r\n"), FileEncoding));
    }

    void ctrlAInTheListChecksEveryRow()
    {
        TMessagerForm &form = open();
        TPeerTable *peers = form.Engine()->Peers();
        addRows(peers,
                {QStringLiteral("Ann,198.51.100.21,0"), QStringLiteral("Bob,198.51.100.22,0")});
        QTest::keyClick(form.ListViewUser(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(peers->AllChecked());
        form.BtnSelectNone()->click();
        QVERIFY(peers->CheckedRows().isEmpty());
        form.BtnSelectAll()->click();
        QVERIFY(peers->AllChecked());
    }

    void cancelledSaveKeepsTheItem()
    {
        TMessagerForm &form = open();
        TMessagerPickers pickers;
        QStringList asked;
        pickers.saveFile = [&asked](QWidget *, const QString &name) {
            asked.append(name);
            return QString();
        };
        pickers.folder = [&asked](QWidget *, const QString &title, const QString &) {
            asked.append(title);
            return QString();
        };
        form.SetPickers(pickers);
        m_socket->Deliver(datagram::encodeAttachmentOffer(
                                  QStringLiteral("Ann"),
                                  textcodec::toListText({QStringLiteral("File=/srv/x/1.txt"),
                                                         QStringLiteral("Dir=/srv/x/d")})),
                          QHostAddress(QStringLiteral("198.51.100.21")));
        form.BtnSaveFileDir()->click();
        form.ComboBoxAttachment()->setCurrentIndex(1);
        form.BtnSaveFileDir()->click();
        QCOMPARE(asked, (QStringList{QStringLiteral("1.txt"), QStringLiteral("把文件夹保存到：")}));
        QCOMPARE(form.ComboBoxAttachment()->count(), 2);
        QVERIFY(form.Receiving());
        QVERIFY(form.BtnSaveFileDir()->isEnabled());
        QVERIFY(form.BtnClearFileDir()->isEnabled());
        QVERIFY(form.ComboBoxAttachment()->isEnabled());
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
        form.Config()->SharePath = test::homeDir() + QStringLiteral("share");
        QVERIFY(QDir().mkpath(form.Config()->SharePath));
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
        form.Config()->WorkPath = missing;
        TMessagerPickers pickers;
        QString title;
        pickers.folder = [&](QWidget *, const QString &t, const QString &start) {
            title = t + QLatin1Char('|') + start;
            return chosen;
        };
        form.SetPickers(pickers);
        dialogseam::setNextAnswer(ModalResult::Yes);
        form.Command(QStringLiteral("ActionOpenWorkPath"))->trigger();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("工作文件夹\"") + missing +
                                                  QStringLiteral("\"不存在，马上设置吗？")});
        QCOMPARE(title, QStringLiteral("选择的工作文件夹为：|") + missing);
        QCOMPARE(form.Config()->WorkPath, chosen);
        QVERIFY(m_shell.calls.isEmpty());
    }

    void userNameGoesIntoTheDatagrams()
    {
        TMessagerForm &form = open();
        addRows(form.Engine()->Peers(), {QStringLiteral("Ann,198.51.100.21,1")});
        dialogseam::setNextAnswer(ModalResult::Ok, QStringLiteral("新名"));
        form.Command(QStringLiteral("ActionUserName"))->trigger();
        QCOMPARE(dialogseam::shown(),
                 QStringList{QStringLiteral("Notavo\n请输入尊姓大名:       ")});
        QCOMPARE(form.Config()->UserName, QStringLiteral("新名"));
        form.MemoInfo()->setPlainText(QStringLiteral("a"));
        form.Send();
        QVERIFY(sent().first().startsWith(QStringLiteral("ChatText 新名|")));
    }

    void modifyFindAndRecord()
    {
        TMessagerForm &form = open();
        QAction *modify = form.Command(QStringLiteral("ActionChatModify"));
        modify->trigger();
        QCOMPARE(modify->text(), QStringLiteral("保存(&S)"));
        QVERIFY(!form.MemoContent()->isReadOnly());
        form.MemoContent()->setPlainText(QStringLiteral("alpha\nbeta\nalpha"));
        modify->trigger();
        QCOMPARE(modify->text(), QStringLiteral("修改(&M)"));
        QVERIFY(form.MemoContent()->isReadOnly());
        QVERIFY(QFile::exists(test::homeDir() + QStringLiteral("chat.txt")));
        QVERIFY(!QFile::exists(test::homeDir() + QStringLiteral("chat_bak.txt")));

        form.Pages()->setCurrentIndex(1);
        QCOMPARE(form.MemoChatContent()->toPlainText(), form.MemoContent()->toPlainText());
        form.Command(QStringLiteral("ActionChatFind"))->trigger();
        auto *find = form.findChild<TFindForm *>();
        QVERIFY(find);
        find->FindEdit()->setText(QStringLiteral("ALPHA"));
        find->FindNextButton()->click();
        QCOMPARE(form.MemoChatContent()->textCursor().selectionStart(), 0);
        form.Command(QStringLiteral("ActionChatFindNext"))->trigger();
        QCOMPARE(form.MemoChatContent()->textCursor().selectionStart(), 11);
        dialogseam::setNextAnswer(ModalResult::Ok);
        form.Command(QStringLiteral("ActionChatFindNext"))->trigger();
        QCOMPARE(dialogseam::shown(), QStringList{QStringLiteral("找不到“ALPHA”")});
        QCOMPARE(form.MemoContent()->textCursor().hasSelection(), false);
        find->close();
    }

    void offeredFilesReachOnlyTheirRecipients()
    {
        TMessagerForm &form = open(false, true);
        QVERIFY(form.StartupError().isEmpty());
        QVERIFY(form.FtpServer());
        QVERIFY(QFileInfo(form.Config()->SharePath).isDir());
        const QString file = test::homeDir() + QStringLiteral("offer/a.txt");
        test::writeFile(file, "payload");
        TDownloadRequest request;
        request.host = QHostAddress(QHostAddress::LocalHost);
        request.port = form.FtpServer()->controlPort();
        request.item = QStringLiteral("File=") + file;
        request.target = test::homeDir() + QStringLiteral("got.txt");
        request.timeoutMs = 10000;
        const std::atomic_bool cancel{false};
        QVERIFY(!runDownload(request, cancel, {}).ok); // nothing offered yet

        addRows(form.Engine()->Peers(), {QStringLiteral("Self,127.0.0.1,1")});
        form.ComboBoxAttachment()->addItem(request.item);
        form.Send();
        const TDownloadResult result = runDownload(request, cancel, {});
        QVERIFY2(result.ok, qPrintable(result.detail));
        QCOMPARE(test::readFile(request.target), QByteArray("payload"));
    }

    void aShareFolderThatCannotBeMadeIsReported()
    {
        test::writeFile(test::homeDir() + QStringLiteral("blocker"), "file");
        test::writeFile(configFile(), "[Messager]\r\nUserName=Me\r\nSharePath=" +
                                              test::homeDir().toUtf8() + "blocker/share/\r\n");
        dialogseam::setNextAnswer(ModalResult::Ok);
        TMessagerForm &form = open(false, true);
        QCOMPARE(dialogseam::shown().size(), 1);
        QVERIFY(dialogseam::shown().first().startsWith(QStringLiteral("文件共享路径：")));
        QVERIFY(form.FtpServer());
        QVERIFY(form.FtpServer()->SharePath().isEmpty());
    }

    void shutdownWritesEverything()
    {
        {
            TMessagerForm &form = open();
            form.Command(QStringLiteral("ActionMessageJump"))->trigger();
            form.MemoContent()->appendPlainText(QStringLiteral("kept"));
            form.Shutdown();
            QCOMPARE(sent(), QStringList{QStringLiteral("Offline Me| -> 255.255.255.255:3574")});
            QCOMPARE(m_hotKeys->log.last(), QStringLiteral("unregister 0"));
            QVERIFY(m_hotKeys->registered.isEmpty());
            form.Shutdown();
            QCOMPARE(m_socket->Sent.size(), 1);
        }
        TMessagerConfigMgr stored(configFile());
        QVERIFY(!stored.MessageJump);
        QVERIFY(stored.WinRect.width() > 0);
        QVERIFY(QFile::exists(test::homeDir() + QStringLiteral("chat.txt")));
        m_form.reset();
        TMessagerForm &again = open();
        QCOMPARE(again.MemoContent()->toPlainText(), QStringLiteral("kept"));
        QVERIFY(!again.Command(QStringLiteral("ActionMessageJump"))->isChecked());
    }
};

NOTAVO_TEST_GUI_MAIN(TestMessagerForm)
#include "tst_messagerform.moc"
