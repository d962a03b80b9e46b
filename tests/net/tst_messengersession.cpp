#include "TestEnvironment.h"
#include "core/AttachmentItem.h"
#include "core/ChatLog.h"
#include "core/Clock.h"
#include "core/MessagerConfigMgr.h"
#include "core/PubUtils.h"
#include "core/TextCodec.h"
#include "net/Datagrams.h"
#include "net/MessengerEngine.h"
#include "net/MessengerSession.h"
#include "net/NetworkIdentity.h"
#include "net/PeerTable.h"
#include "net/fake/FakeDatagramSocket.h"
#include "net/ftp/DownloadTask.h"
#include "net/ftp/FtpServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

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

// The shared-folder server of a test: 127.0.0.1 only, on free ports.
std::unique_ptr<TFtpServer> localServer()
{
    TFtpServerOptions options;
    options.controlPort = 0;
    options.dataPort = 0;
    options.listenAddress = QHostAddress(QHostAddress::LocalHost);
    return std::make_unique<TFtpServer>(options);
}

} // namespace

// The messenger without its window: settings, conversation and log, sending, offers and the
// shared-folder server, on a recording socket with a fixed identity.
class TestMessengerSession : public QObject
{
    Q_OBJECT

private:
    FixedClock m_clock;
    std::unique_ptr<TMessengerSession> m_session;
    TFakeDatagramSocket *m_socket = nullptr;

    QString configFile() const { return test::homeDir() + QStringLiteral("MSGConfig.ini"); }
    QString chatFile() const { return test::homeDir() + QStringLiteral("chat.txt"); }
    QString stamp() const { return TimeStamp(m_clock); }

    TMessengerSession &open(bool socketFails = false, bool withServer = false)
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
        m_socket->Sent.clear();
        return *m_session;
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
        test::writeFile(configFile(), "[Messager]\r\nUserName=Me\r\n");
    }

    void cleanup() { m_session.reset(); }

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
                << QStringList{QStringLiteral("File=/tmp/a/b.txt"), QStringLiteral("Dir=/tmp/c/")}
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
        TMessengerSession &session = open();
        addRows(session.Peers(), rows);
        m_socket->Sent.clear(); // a checked remote row was greeted
        for (const QString &item : attachments)
            session.Attachments()->Add(parseAttachmentItem(item));
        QSignalSpy appended(&session, &TMessengerSession::lineAppended);

        QCOMPARE(session.Send(text), TSendOutcome::Sent);

        QStringList expected;
        for (const QString &d : datagrams)
            expected.append(QString(d).replace(QStringLiteral("|T "), QLatin1Char('|') + stamp()));
        QCOMPARE(sent(), expected);
        QStringList lines;
        for (const QString &l : log)
            lines.append(l.startsWith(QLatin1Char('T')) ? stamp() + l.mid(1) : l);
        QCOMPARE(session.Conversation(), lines.join(QLatin1Char('\n')));
        QCOMPARE(appended.isEmpty(), lines.isEmpty());
        QVERIFY(session.ConversationModified());
        QVERIFY(session.Attachments()->IsEmpty());
    }

    void noRecipientSendsAndLogsNothing()
    {
        TMessengerSession &session = open();
        addRows(session.Peers(), {QStringLiteral("Ann,198.51.100.21,0")});
        session.Attachments()->Add(TAttachmentItem::file(QStringLiteral("/tmp/a.txt")));
        QCOMPARE(session.Send(QStringLiteral("hi")), TSendOutcome::NoRecipient);
        QVERIFY(m_socket->Sent.isEmpty());
        QVERIFY(session.Conversation().isEmpty());
        QCOMPARE(session.Attachments()->Count(), 1);
    }

    // An accepted offer lists the sender's items to be saved from its address; a second
    // offer is refused while they are listed, and clearing ends the receiving state.
    void offersAreReceivedOneAtATime()
    {
        TMessengerSession &session = open();
        QSignalSpy incoming(&session, &TMessengerSession::incoming);
        m_socket->Deliver(datagram::encodeAttachmentOffer(
                                  QStringLiteral("Ann"),
                                  textcodec::toListText({QStringLiteral("File=C:\\x\\1.txt"),
                                                         QStringLiteral("Dir=C:\\x\\d")})),
                          QHostAddress(QStringLiteral("198.51.100.21")));
        TAttachmentList *list = session.Attachments();
        QVERIFY(list->Receiving());
        QCOMPARE(list->OfferHost(), QHostAddress(QStringLiteral("198.51.100.21")));
        QCOMPARE(list->Item(0).name, QStringLiteral("1.txt"));
        QCOMPARE(list->Item(1).name, QStringLiteral("d"));
        QVERIFY(!list->Item(1).isFile);
        QCOMPARE(incoming.size(), 1);
        QCOMPARE(incoming.first().first().toString(), QStringLiteral("Ann"));

        m_socket->Sent.clear();
        m_socket->Deliver(datagram::encodeAttachmentOffer(QStringLiteral("Bob"),
                                                          QStringLiteral("File=C:\\y")),
                          QHostAddress(QStringLiteral("198.51.100.22")));
        QCOMPARE(list->Count(), 2);
        QCOMPARE(m_socket->Sent.size(), 1); // the refusal

        list->Remove(0);
        QVERIFY(list->Receiving());
        list->Remove(0); // the last received item saved
        QVERIFY(!list->Receiving());
    }

    void groupsFollowTheSetting()
    {
        TMessengerSession &session = open();
        TGroupList *groups = session.Groups();
        QCOMPARE(groups->Count(), 0);
        QCOMPARE(groups->Add(QStringLiteral("组"), {QStringLiteral("Ann"), QStringLiteral("Bob")}),
                 0);
        QCOMPARE(session.Config().UserGroup, QStringLiteral("组=Ann_Bob"));
        QCOMPARE(groups->Members(0), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
        groups->Add(QStringLiteral("二"), {QStringLiteral("Cyd")});
        groups->Remove(0);
        QCOMPARE(session.Config().UserGroup, QStringLiteral("二=Cyd"));
        session.Shutdown();
        QCOMPARE(TMessagerConfigMgr(configFile()).UserGroup, QStringLiteral("二=Cyd"));
    }

    void aTakenPortStopsOnlyTheNetwork()
    {
        test::writeFile(chatFile(), "earlier\r\n");
        TMessengerSession &session = open(true);
        QVERIFY(!session.StartupError().isEmpty());
        QCOMPARE(session.Conversation(), QStringLiteral("earlier"));
        QVERIFY(session.Shutdown().isEmpty());
        QCOMPARE(test::readFile(chatFile()),
                 textcodec::encode(QStringLiteral("earlier\r\n"), FileEncoding));
    }

    void aShareFolderThatCannotBeMadeStopsTheStart()
    {
        test::writeFile(test::homeDir() + QStringLiteral("blocker"), "file");
        test::writeFile(configFile(), "[Messager]\r\nUserName=Me\r\nSharePath=" +
                                              test::homeDir().toUtf8() + "blocker/share/\r\n");
        TMessengerSession &session = open(false, true);
        QVERIFY(session.StartupError().startsWith(QStringLiteral("文件共享路径：")));
        QVERIFY(session.FtpServer());
        QVERIFY(session.FtpServer()->SharePath().isEmpty());
    }

    void offeredFilesReachOnlyTheirRecipients()
    {
        TMessengerSession &session = open(false, true);
        QVERIFY(session.StartupError().isEmpty());
        QVERIFY(session.FtpServer());
        QVERIFY(QFileInfo(session.Config().SharePath).isDir());
        const QString file = test::homeDir() + QStringLiteral("offer/a.txt");
        test::writeFile(file, "payload");
        TDownloadRequest request;
        request.host = QHostAddress(QHostAddress::LocalHost);
        request.port = session.FtpServer()->controlPort();
        request.item = QStringLiteral("File=") + file;
        request.target = test::homeDir() + QStringLiteral("got.txt");
        request.timeoutMs = 10000;
        const std::atomic_bool cancel{false};
        QVERIFY(!runDownload(request, cancel, {}).ok); // nothing offered yet

        addRows(session.Peers(), {QStringLiteral("Self,127.0.0.1,1")});
        session.Attachments()->Add(parseAttachmentItem(request.item));
        session.Send(QString());
        const TDownloadResult result = runDownload(request, cancel, {});
        QVERIFY2(result.ok, qPrintable(result.detail));
        QCOMPARE(test::readFile(request.target), QByteArray("payload"));
    }

    // The log is written when the conversation changed (with its backup), at the user's edit
    // and at the end; the settings once, at the end.
    void logAndSettingsAreWritten()
    {
        {
            TMessengerSession &session = open();
            session.SaveLogIfModified();
            QVERIFY(!QFile::exists(chatFile()));
            session.AppendLine(QStringLiteral("a\r\nb"));
            QCOMPARE(session.Conversation(), QStringLiteral("a\nb"));
            session.SaveLogIfModified();
            QVERIFY(!session.ConversationModified());
            QCOMPARE(test::readFile(chatFile()),
                     test::readFile(test::homeDir() + QStringLiteral("chat_bak.txt")));
            session.ReplaceConversation(QStringLiteral("edited"));
            session.SetUserName(QStringLiteral("新名"));
            QCOMPARE(session.Engine().Settings().UserName, QStringLiteral("新名"));
            QVERIFY(session.Shutdown().isEmpty());
            QCOMPARE(sent(), QStringList{QStringLiteral("Offline 新名| -> 255.255.255.255:3574")});
            QVERIFY(session.Shutdown().isEmpty()); // once
            QCOMPARE(m_socket->Sent.size(), 1);
        }
        QCOMPARE(test::readFile(chatFile()),
                 textcodec::encode(QStringLiteral("edited\r\n"), FileEncoding));
        QCOMPARE(TMessagerConfigMgr(configFile()).UserName, QStringLiteral("新名"));
        m_session.reset();
        QCOMPARE(open().Conversation(), QStringLiteral("edited"));
    }

    // Each line said or heard reaches chat.txt within moments, appended, so that a crash loses
    // nothing; the blank line after an entry is kept.
    void linesReachTheLogAtOnce()
    {
        TMessengerSession &session = open();
        addRows(session.Peers(), {QStringLiteral("Ann,198.51.100.21,1")});
        session.Send(QStringLiteral("你好"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(chatFile()), 2000);
        m_socket->Deliver(
                datagram::encodeChatText(QStringLiteral("Ann"), QStringLiteral("  嗨\r\n")),
                QHostAddress(QStringLiteral("198.51.100.21")));
        const QString expected = session.Conversation();
        QTRY_COMPARE_WITH_TIMEOUT(TChatLog(test::homeDir()).Load(), expected, 2000);
        QVERIFY(expected.endsWith(QStringLiteral("嗨\n")));
        QVERIFY(expected.contains(QStringLiteral("你好\n\n")));
        // A crash now (no save at the end): a new session finds every line.
        m_session.reset(); // its end writes the same text again
        QCOMPARE(open().Conversation(), expected);
    }

    void aLineInPiecesIsOneLine()
    {
        TMessengerSession &session = open();
        const QString first(datagram::MaxTextLength, QLatin1Char('x'));
        const QHostAddress ann(QStringLiteral("198.51.100.21"));
        m_socket->Deliver(datagram::encodeChatText(QStringLiteral("Ann"), first), ann);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(chatFile()), 2000); // the first piece is written
        m_socket->Deliver(datagram::encodeChatText(QStringLiteral("Ann"), QStringLiteral("y\r\n")),
                          ann);
        QCOMPARE(session.Conversation(), first + QStringLiteral("y\n"));
        QTRY_COMPARE_WITH_TIMEOUT(TChatLog(test::homeDir()).Load(), session.Conversation(), 2000);
    }

    // An offer carries what fits into one datagram: more items are refused before anything
    // is sent, instead of reaching the colleague cut short.
    void tooManyItemsForOneOfferAreRefused()
    {
        TMessengerSession &session = open();
        addRows(session.Peers(), {QStringLiteral("Ann,198.51.100.21,1")});
        for (int i = 0; i < 40; ++i)
            session.Attachments()->Add(TAttachmentItem::file(
                    QStringLiteral("/home/u/资料/第%1季度的报表和附件.xlsx").arg(i)));
        QCOMPARE(session.Send(QStringLiteral("看看")), TSendOutcome::TooManyOffered);
        QVERIFY(session.OfferableItems() > 0 && session.OfferableItems() < 40);
        QVERIFY(m_socket->Sent.isEmpty());
        QVERIFY(session.Conversation().isEmpty());
        QCOMPARE(session.Attachments()->Count(), 40);
    }

    // A log this run may not write: the user hears it once while the session runs (not at
    // every hide), and the end says what was not kept.
    void aLogThatCannotBeWrittenIsToldOnce()
    {
        QVERIFY(QDir().mkpath(chatFile())); // a folder in chat.txt's place
        TMessengerSession &session = open();
        QCOMPARE(session.StartupProblems().size(), 1);
        QVERIFY(session.StartupProblems().first().startsWith(QStringLiteral("无法读取聊天记录")));
        QSignalSpy problems(&session, &TMessengerSession::problem);
        session.AppendLine(QStringLiteral("要紧的话"));
        QTRY_COMPARE_WITH_TIMEOUT(problems.size(), 1, 2000);
        session.SaveLogIfModified();
        session.AppendLine(QStringLiteral("又一句"));
        QTest::qWait(TMessengerSession::FlushMilliseconds * 2);
        QCOMPARE(problems.size(), 1);
        QVERIFY(problems.first().first().toString().contains(QStringLiteral("未保存")));
        QVERIFY(session.Shutdown().contains(QStringLiteral("本次运行中的聊天内容未保存")));
        QVERIFY(QFileInfo(chatFile()).isDir());
    }

    void aDamagedSettingsFileIsToldOf()
    {
        test::writeFile(configFile(), QByteArray("[Messager]\r\nUserName=M\0e\r\n", 27));
        TMessengerSession &session = open();
        QCOMPARE(session.StartupProblems().size(), 1);
        QVERIFY(session.StartupProblems().first().contains(QStringLiteral("已损坏")));
    }
};

NOTAVO_TEST_CORE_MAIN(TestMessengerSession)
#include "tst_messengersession.moc"
