#include "EngineHarness.h"
#include "TestEnvironment.h"

#include <QCoreApplication>

using namespace notavo;
using namespace notavo::test;

using Incoming = QList<QPair<QByteArray, QString>>;

namespace {

const QString kMacA = QStringLiteral("0A0B0C0D0E0F");
const QString kMacB = QStringLiteral("1A1B1C1D1E1F");
const QString kPeerA = QStringLiteral("198.51.100.20");
const QString kPeerB = QStringLiteral("198.51.100.21");
const QString kBroadcast = QStringLiteral("255.255.255.255");
const QString kLan = QStringLiteral("内网");
const QString kRemote = QStringLiteral("外网");

QString row(const QString &name, const QString &address, const QString &mac, const QString &type)
{
    return QStringList{name, address, mac, type}.join(QLatin1Char(','));
}

QString to(const QString &host, int port)
{
    return QStringLiteral(" -> ") + host + QLatin1Char(':') + QString::number(port);
}

} // namespace

class TestMessengerEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void receive_data();
    void receive();
    void startUp();
    void startUpFailure();
    void noServerTraffic();
    void rendezvous();
    void keepAlive();
    void shutdown_data();
    void shutdown();
    void refresh_data();
    void refresh();
    void changeServerAddress_data();
    void changeServerAddress();
    void remoteRowChecked();
    void conversation_data();
    void conversation();
    void offerTooLong();
    void serverDatagramsOnlyFromTheServer_data();
    void serverDatagramsOnlyFromTheServer();
    void longLinesGoInPiecesAndArriveWhole_data();
    void longLinesGoInPiecesAndArriveWhole();
    void aFloodIsBounded();
    void noticesOncePerColleagueAMinute();
};

// Every receive rule: the engine starts, forgets what start-up sent, gets the datagrams (all in
// one readyRead) and is checked for what it sent, the rows and its reports. "{ts}" stands for
// the time stamp.
void TestMessengerEngine::receive_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("chatSeft");
    QTest::addColumn<bool>("prompt");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<Incoming>("incoming");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("reports");

    const QString zhang = QStringLiteral("张三");
    const QByteArray presenceA = datagram::encodePresence(true, zhang, kMacA);
    const QString answerA = "Presence 0 Me " + OwnMac + to(kPeerA, 3574);
    const QString online = QStringLiteral("popup 上线提示：好友：张三 上线啦！");
    const QString rowA = row(zhang, kPeerA, kMacA, kLan);
    const TAddressRecord li{QStringLiteral("203.0.113.7"), 40000};
    const QByteArray remoteLi = datagram::encodeRemotePeer(true, "Li", kMacB, li);
    const QString rowLi = row("Li", "203.0.113.7:40000", kMacB, kRemote);
    const QString punchLi = "Punch" + to("203.0.113.7", 40000);
    const QString s = ServerIp;

    QTest::newRow("presence: new row, popup, answer")
            << s << true << true << false << QStringList() << Incoming{{presenceA, kPeerA}}
            << QStringList{answerA} << QStringList{rowA} << QStringList{online};
    QTest::newRow("presence: no popup when prompts are off")
            << s << true << false << false << QStringList() << Incoming{{presenceA, kPeerA}}
            << QStringList{answerA} << QStringList{rowA} << QStringList();
    QTest::newRow("presence: an answer makes no popup")
            << s << true << true << false << QStringList()
            << Incoming{{datagram::encodePresence(false, zhang, kMacA), kPeerA}}
            << QStringList{answerA} << QStringList{rowA} << QStringList();
    QTest::newRow("presence: known address updates the row, sends nothing")
            << s << true << true << false << QStringList{row("Old", kPeerA, "X", kRemote)}
            << Incoming{{presenceA, kPeerA}} << QStringList() << QStringList{rowA} << QStringList();
    QTest::newRow("presence: changed address found by network card")
            << s << true << true << false << QStringList{row(zhang, kPeerB, kMacA, kLan)}
            << Incoming{{presenceA, kPeerA}} << QStringList() << QStringList{rowA} << QStringList();
    QTest::newRow("presence: remote row becomes a LAN row")
            << s << true << true << false
            << QStringList{row(zhang, "203.0.113.7:40000", kMacA, kRemote)}
            << Incoming{{presenceA, kPeerA}} << QStringList() << QStringList{rowA} << QStringList();
    QTest::newRow("presence: same name, two peers, two rows")
            << s << true << false << false << QStringList()
            << Incoming{{presenceA, kPeerA}, {datagram::encodePresence(true, zhang, kMacB), kPeerB}}
            << QStringList{answerA, "Presence 0 Me " + OwnMac + to(kPeerB, 3574)}
            << QStringList{rowA, row(zhang, kPeerB, kMacB, kLan)} << QStringList();
    QTest::newRow("presence: own broadcast and own answer with ChatSeft")
            << s << true << false << false << QStringList()
            << Incoming{{datagram::encodePresence(true, OwnName, OwnMac), OwnAddress},
                        {datagram::encodePresence(false, OwnName, OwnMac), OwnAddress}}
            << QStringList{"Presence 0 Me " + OwnMac + to(OwnAddress, 3574)}
            << QStringList{row(OwnName, OwnAddress, OwnMac, kLan)} << QStringList();
    QTest::newRow("presence: own broadcast ignored without ChatSeft")
            << s << false << true << false << QStringList()
            << Incoming{{datagram::encodePresence(true, OwnName, OwnMac), OwnAddress}}
            << QStringList() << QStringList() << QStringList();
    QTest::newRow("presence query: own answered also without ChatSeft")
            << s << false << true << false << QStringList()
            << Incoming{{datagram::encodePresenceQuery(OwnMac), OwnAddress}}
            << QStringList{"Presence 0 Me " + OwnMac + to(OwnAddress, 3574)} << QStringList()
            << QStringList();
    QTest::newRow("presence query: from the server answered at 3574")
            << s << true << true << false << QStringList()
            << Incoming{{datagram::encodePresenceQuery(QString()), s}}
            << QStringList{"Presence 0 Me " + OwnMac + to(s, 3574)} << QStringList()
            << QStringList();
    QTest::newRow("offline: removes the first row of that card only, from any source")
            << s << true << true << false
            << QStringList{row("A", kPeerA, kMacA, kLan), row("B", kPeerB, kMacA, kLan)}
            << Incoming{{datagram::encodeOffline(true, "A", kMacA), "192.0.2.99"}} << QStringList()
            << QStringList{row("B", kPeerB, kMacA, kLan)}
            << QStringList{QStringLiteral("popup 下线提示：好友：A 已经下线！")};
    QTest::newRow("offline: unknown card does nothing")
            << s << true << true << false << QStringList{rowA}
            << Incoming{{datagram::encodeOffline(true, "X", kMacB), kPeerB}} << QStringList()
            << QStringList{rowA} << QStringList();
    QTest::newRow("offline: no popup for flag 0")
            << s << true << true << false << QStringList{rowA}
            << Incoming{{datagram::encodeOffline(false, zhang, kMacA), kPeerA}} << QStringList()
            << QStringList() << QStringList();
    QTest::newRow("dropped: short, unknown kinds, kinds 4, 6 and 9")
            << s << true << true << false << QStringList()
            << Incoming{{presenceA.left(73), kPeerA},
                        {QByteArray("\x0B\0\0\0\0", 5), kPeerA},
                        {QByteArray(), kPeerA},
                        {datagram::encodeListRequest(), kPeerA},
                        {datagram::encodeConnectRequest(kMacA, kMacB, true), kPeerA},
                        {datagram::encodePunch(), kPeerA}}
            << QStringList() << QStringList() << QStringList();
    QTest::newRow("register reply: accepted asks for the list")
            << s << true << true << false << QStringList()
            << Incoming{{datagram::encodeRegisterReply(true), s}}
            << QStringList{"ListRequest" + to(s, 5432)} << QStringList() << QStringList();
    QTest::newRow("register reply: refused")
            << s << true << true << false << QStringList()
            << Incoming{{datagram::encodeRegisterReply(false), s}} << QStringList() << QStringList()
            << QStringList{"refused"};
    QTest::newRow("server kinds from elsewhere are dropped")
            << s << true << true << false << QStringList()
            << Incoming{{datagram::encodeRegisterReply(true), kPeerA},
                        {datagram::encodeRegisterReply(false), kPeerA},
                        {datagram::encodeUserList(kMacA), kPeerA},
                        {remoteLi, kPeerA},
                        {datagram::encodePunchRequest(li), kPeerA}}
            << QStringList() << QStringList() << QStringList();
    QTest::newRow("server kinds dropped without a server")
            << QString() << true << true << false << QStringList()
            << Incoming{{datagram::encodeRegisterReply(false), s}, {remoteLi, s}} << QStringList()
            << QStringList() << QStringList();
    QTest::newRow("server given by name")
            << "rendezvous.example" << true << true << false << QStringList()
            << Incoming{{datagram::encodeRegisterReply(true), s}}
            << QStringList{"ListRequest" + to(s, 5432)} << QStringList() << QStringList();
    QTest::newRow("user list: connect requests for unknown cards only")
            << s << true << true << false << QStringList{rowA}
            << Incoming{{datagram::encodeUserList(
                                 QStringList{OwnMac, kMacA, kMacB, "2A"}.join(QLatin1Char('|'))),
                         s}}
            << QStringList{"ConnectRequest " + OwnMac + " " + kMacB + " 0" + to(s, 5432),
                           "ConnectRequest " + OwnMac + " 2A 0" + to(s, 5432)}
            << QStringList{rowA} << QStringList();
    QTest::newRow("user list: only this copy") << s << true << true << false << QStringList()
                                               << Incoming{{datagram::encodeUserList(OwnMac), s}}
                                               << QStringList() << QStringList() << QStringList();
    QTest::newRow("remote peer: row, popup, punch; introduced again, the row is updated quietly")
            << s << true << true << false << QStringList() << Incoming{{remoteLi, s}, {remoteLi, s}}
            << QStringList{punchLi, punchLi} << QStringList{rowLi}
            << QStringList{QStringLiteral("popup 上线提示：好友：Li 上线啦！")};
    QTest::newRow("punch request") << s << true << true << false << QStringList()
                                   << Incoming{{datagram::encodePunchRequest(li), s}}
                                   << QStringList{punchLi} << QStringList() << QStringList();
    QTest::newRow("chat text") << s << true << true << false << QStringList()
                               << Incoming{{datagram::encodeChatText(zhang, "  hi\r\n"), kPeerA}}
                               << QStringList() << QStringList()
                               << QStringList{"chatLine   hi\r\n", "notice " + zhang};
    const QString offer = textcodec::toListText({"File=C:\\a b.txt", "Dir=/srv/x"});
    QTest::newRow("offer accepted")
            << s << true << true << false << QStringList()
            << Incoming{{datagram::encodeAttachmentOffer(zhang, offer), kPeerA}} << QStringList()
            << QStringList()
            << QStringList{"offer File=C:\\a b.txt;Dir=/srv/x from " + kPeerA + " by " + zhang,
                           "notice " + zhang};
    QTest::newRow("offer refused while attachments are listed")
            << s << true << true << true << QStringList()
            << Incoming{{datagram::encodeAttachmentOffer(zhang, offer), kPeerA}}
            << QStringList{QStringLiteral("ChatText Me|{ts}Me 对你说：我正在处理附件，请稍后重发"
                                          "您的附件！") +
                           to(kPeerA, 3574)}
            << QStringList()
            << QStringList{QStringLiteral("chatLine {ts}你对 张三 说：我正在处理附件，请稍后重发"
                                          "您的附件！")};
}

void TestMessengerEngine::receive()
{
    QFETCH(QString, server);
    QFETCH(bool, chatSeft);
    QFETCH(bool, prompt);
    QFETCH(bool, busy);
    QFETCH(QStringList, before);
    QFETCH(Incoming, incoming);
    QFETCH(QStringList, sent);
    QFETCH(QStringList, reports);

    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = server;
    settings.AcceptOwnPresence = chatSeft;
    settings.MessagePrompt = prompt;
    EngineHarness h(settings);
    h.attachmentsPending = busy;
    QVERIFY(h.engine->Start());
    h.takeSent();
    for (const QString &r : std::as_const(before))
        h.addRow(r);

    h.deliver(incoming);
    sent.replaceInStrings(QStringLiteral("{ts}"), h.stamp());
    reports.replaceInStrings(QStringLiteral("{ts}"), h.stamp());
    QCOMPARE(h.takeSent(), sent);
    QTEST(h.rows(), "rows");
    QCOMPARE(h.reports, reports);
}

void TestMessengerEngine::startUp()
{
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = ServerIp;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    QCOMPARE(h.socket->OpenedPort, quint16(3574));
    QCOMPARE(h.engine->LocalAddress(), OwnAddress);
    QVERIFY(!h.engine->Registered());
    QCOMPARE(h.takeSent(), (QStringList{"Presence 1 Me " + OwnMac + to(kBroadcast, 3574),
                                        "Presence 0 Me " + OwnMac + to(ServerIp, 5432)}));
    QVERIFY(h.engine->KeepAliveTimer()->isActive());
    QCOMPARE(h.engine->KeepAliveTimer()->interval(), 60000);
}

void TestMessengerEngine::startUpFailure()
{
    EngineHarness h;
    h.socket->FailOpen = true;
    QVERIFY(!h.engine->Start());
    QVERIFY(!h.engine->ErrorString().isEmpty());
    QVERIFY(!h.engine->IsRunning());
    h.engine->Shutdown();
    QVERIFY(h.socket->Sent.isEmpty());
}

// With no server address nothing ever goes to the server port.
void TestMessengerEngine::noServerTraffic()
{
    EngineHarness h;
    QVERIFY(h.engine->Start());
    h.addRow(row("R", "203.0.113.7:40000", kMacB, kRemote));
    h.engine->Peers()->SetChecked(0, true);
    h.engine->KeepAlive();
    h.engine->Refresh();
    h.engine->RequestUserList();
    h.engine->SendConnectRequest(kMacA, true);
    h.engine->ChangeServerAddress(QString());
    h.engine->Shutdown();
    for (const auto &s : std::as_const(h.socket->Sent))
        QVERIFY2(s.Port != ServerPort, qPrintable(describe(s)));
    QVERIFY(!h.socket->Sent.isEmpty());
}

// Registration, list, introductions, punching and the keep-alive, in the order a server
// would drive them.
void TestMessengerEngine::rendezvous()
{
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = ServerIp;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    h.takeSent();
    const QHostAddress server(ServerIp);

    h.socket->Deliver(datagram::encodeRegisterReply(true), server, ServerPort);
    QVERIFY(h.engine->Registered());
    QCOMPARE(h.takeSent(), QStringList{"ListRequest" + to(ServerIp, 5432)});

    h.socket->Deliver(datagram::encodeUserList(kMacB), server, ServerPort);
    QCOMPARE(h.takeSent(),
             QStringList{"ConnectRequest " + OwnMac + " " + kMacB + " 0" + to(ServerIp, 5432)});

    h.socket->Deliver(datagram::encodeRemotePeer(false, "Li", kMacB, {"203.0.113.7", 40000}),
                      server, ServerPort);
    QCOMPARE(h.takeSent(), QStringList{"Punch" + to("203.0.113.7", 40000)});
    QCOMPARE(h.rows(), QStringList{row("Li", "203.0.113.7:40000", kMacB, kRemote)});

    // Li is known now: the next list asks for nobody.
    h.socket->Deliver(datagram::encodeUserList(kMacB + "|" + OwnMac), server, ServerPort);
    QVERIFY(h.takeSent().isEmpty());

    h.socket->Deliver(datagram::encodePunchRequest({"203.0.113.8", 5000}), server, ServerPort);
    QCOMPARE(h.takeSent(), QStringList{"Punch" + to("203.0.113.8", 5000)});

    h.engine->KeepAliveTimer()->setInterval(1);
    QTRY_VERIFY(!h.socket->Sent.isEmpty());
    QCOMPARE(h.takeSent().value(0), "PresenceQuery " + OwnMac + to(ServerIp, 5432));

    // A refused registration later does not undo the registration.
    h.socket->Deliver(datagram::encodeRegisterReply(false), server, ServerPort);
    QVERIFY(h.engine->Registered());
    QCOMPARE(h.reports, QStringList{"refused"});
}

void TestMessengerEngine::keepAlive()
{
    EngineHarness h;
    QVERIFY(h.engine->Start());
    h.takeSent();
    h.engine->KeepAlive();
    QVERIFY(h.takeSent().isEmpty());

    // The server named at the time of each keep-alive gets it.
    TMessengerSettings settings = h.engine->Settings();
    settings.ServerAddress = QStringLiteral("rendezvous.example");
    h.engine->SetSettings(settings);
    h.engine->KeepAlive();
    QCOMPARE(h.takeSent(), QStringList{"PresenceQuery " + OwnMac + to(ServerIp, 5432)});
}

void TestMessengerEngine::shutdown_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QStringList>("sent");
    const QString offline = "Offline 1 Me " + OwnMac + to(kBroadcast, 3574);
    QTest::newRow("not registered") << false << QStringList{offline};
    // The goodbye to the server leaves before the socket closes.
    QTest::newRow("registered") << true
                                << QStringList{offline,
                                               "Offline 0 Me " + OwnMac + to(ServerIp, 5432)};
}

void TestMessengerEngine::shutdown()
{
    QFETCH(bool, registered);
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = ServerIp;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    if (registered)
        h.socket->Deliver(datagram::encodeRegisterReply(true), QHostAddress(ServerIp), ServerPort);
    h.takeSent();

    h.engine->Shutdown();
    QTEST(h.takeSent(), "sent");
    QVERIFY(!h.socket->IsOpen());
    QVERIFY(!h.engine->KeepAliveTimer()->isActive());
    h.engine->Shutdown();
    QVERIFY(h.takeSent().isEmpty());
    QCOMPARE(h.socket->CloseCount, 1);
}

void TestMessengerEngine::refresh_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QStringList>("sent");
    const QString query = "PresenceQuery " + OwnMac + to(kBroadcast, 3574);
    QTest::newRow("not registered: register again")
            << false << QStringList{query, "Presence 0 Me " + OwnMac + to(ServerIp, 5432)};
    QTest::newRow("registered: ask for the list")
            << true << QStringList{query, "ListRequest" + to(ServerIp, 5432)};
}

void TestMessengerEngine::refresh()
{
    QFETCH(bool, registered);
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = ServerIp;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    if (registered)
        h.socket->Deliver(datagram::encodeRegisterReply(true), QHostAddress(ServerIp), ServerPort);
    h.addRow(row("A", kPeerA, kMacA, kLan));
    h.takeSent();

    h.engine->Refresh();
    QVERIFY(h.rows().isEmpty());
    QTEST(h.takeSent(), "sent");
}

void TestMessengerEngine::changeServerAddress_data()
{
    QTest::addColumn<QString>("previous");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QStringList>("sent");
    const QString other = QStringLiteral("203.0.113.9");
    QTest::newRow("first server") << QString() << ServerIp
                                  << QStringList{"Presence 0 Me " + OwnMac + to(ServerIp, 5432)};
    QTest::newRow("another server") << ServerIp << other
                                    << QStringList{"Offline 0 Me " + OwnMac + to(ServerIp, 5432),
                                                   "Presence 0 Me " + OwnMac + to(other, 5432)};
    QTest::newRow("server switched off")
            << ServerIp << QString() << QStringList{"Offline 0 Me " + OwnMac + to(ServerIp, 5432)};
}

void TestMessengerEngine::changeServerAddress()
{
    QFETCH(QString, previous);
    QFETCH(QString, next);
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = previous;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    h.takeSent();
    h.engine->ChangeServerAddress(next);
    QTEST(h.takeSent(), "sent");
    QCOMPARE(h.engine->Settings().ServerAddress, next);
    QVERIFY(!h.engine->Registered());
}

// Checking a remote row opens a path to it; a LAN row or an unchecked one does nothing.
void TestMessengerEngine::remoteRowChecked()
{
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = ServerIp;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    h.addRow(row("A", kPeerA, kMacA, kLan));
    h.addRow(row("R", "203.0.113.7:40000", kMacB, kRemote));
    h.takeSent();
    TPeerTable *peers = h.engine->Peers();

    peers->setData(peers->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    h.engine->RowStateChanged(1); // selected, not checked
    QVERIFY(h.takeSent().isEmpty());

    peers->setData(peers->index(1, 0), Qt::Checked, Qt::CheckStateRole);
    const QStringList open{"ConnectRequest " + OwnMac + " " + kMacB + " 1" + to(ServerIp, 5432),
                           "Punch" + to("203.0.113.7", 40000)};
    QCOMPARE(h.takeSent(), open);
    h.engine->RowStateChanged(1); // focused while checked
    QCOMPARE(h.takeSent(), open);
}

// The datagrams of one message, per recipient. Rows: 0 张三 (LAN), 1 李四 (LAN), 2 王五
// (remote).
void TestMessengerEngine::conversation_data()
{
    QTest::addColumn<QList<int>>("recipients");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<int>("remoteRows");
    QTest::addColumn<int>("attachmentRecipients");

    const QString a = to(kPeerA, 3574);
    const QString b = to(kPeerB, 3574);
    const QString r = to("203.0.113.7", 40000);
    const QStringList files{"File=/home/u/a b.txt", "Dir=/home/u/docs"};
    const QString offer = "AttachmentOffer Me|\"File=/home/u/a b.txt\"|Dir=/home/u/docs";

    QTest::newRow("one line, one LAN row: two datagrams")
            << QList<int>{0} << QStringLiteral("张三") << "hello" << QStringList()
            << QStringList{QStringLiteral("ChatText Me|{ts}Me 对 张三 说：") + a,
                           "ChatText Me|  hello\r\n" + a}
            << 0 << 0;
    QTest::newRow("lines as typed; a final line break adds no line")
            << QList<int>{0} << QStringLiteral("张三") << " x\r\n\r\ny \r\n"
            << QStringList()
            << QStringList{QStringLiteral("ChatText Me|{ts}Me 对 张三 说：") + a,
                           "ChatText Me|   x" + a, "ChatText Me|" + a, "ChatText Me|y \r\n" + a}
            << 0 << 0;
    QTest::newRow("everyone: every heading says 大家")
            << QList<int>{0, 1} << QStringLiteral("大家") << "hi" << QStringList()
            << QStringList{QStringLiteral("ChatText Me|{ts}Me 对 大家 说：") + a,
                           "ChatText Me|  hi\r\n" + a,
                           QStringLiteral("ChatText Me|{ts}Me 对 大家 说：") + b,
                           "ChatText Me|  hi\r\n" + b}
            << 0 << 0;
    QTest::newRow("some: each heading names its recipient")
            << QList<int>{0, 2} << QStringLiteral("张三、王五") << "hi" << QStringList()
            << QStringList{QStringLiteral("ChatText Me|{ts}Me 对 张三 说：") + a,
                           "ChatText Me|  hi\r\n" + a,
                           QStringLiteral("ChatText Me|{ts}Me 对 王五 说：") + r,
                           "ChatText Me|  hi\r\n" + r}
            << 1 << 0;
    QTest::newRow("blank text, attachments to a LAN row")
            << QList<int>{0} << QStringLiteral("张三") << " \r\n"
            << files
            << QStringList{QStringLiteral("ChatText Me|{ts}Me 发给 张三 文件(夹):") + a,
                           "ChatText Me|  a b.txt|docs\r\n" + a, offer + a}
            << 0 << 1;
    QTest::newRow("remote row gets the text only")
            << QList<int>{2} << QStringLiteral("王五") << "hi" << files
            << QStringList{QStringLiteral("ChatText Me|{ts}Me 对 王五 说：") + r,
                           "ChatText Me|  hi\r\n" + r}
            << 1 << 0;
}

void TestMessengerEngine::conversation()
{
    QFETCH(QList<int>, recipients);
    QFETCH(QString, label);
    QFETCH(QString, text);
    QFETCH(QStringList, attachments);
    QFETCH(QStringList, sent);

    EngineHarness h;
    QVERIFY(h.engine->Start());
    h.addRow(row(QStringLiteral("张三"), kPeerA, kMacA, kLan));
    h.addRow(row(QStringLiteral("李四"), kPeerB, kMacB, kLan));
    h.addRow(row(QStringLiteral("王五"), "203.0.113.7:40000", "3A", kRemote));
    QCOMPARE(h.engine->Peers()->Row(2).Name, QStringLiteral("王五")); // 张 < 李 < 王 by code
    h.takeSent();

    const TConversationResult result =
            h.engine->SendConversation(recipients, label, text, attachments);
    sent.replaceInStrings(QStringLiteral("{ts}"), h.stamp());
    QCOMPARE(h.takeSent(), sent);
    QTEST(result.RemoteRows, "remoteRows");
    QTEST(result.AttachmentRecipients, "attachmentRecipients");
}

// An attachment list whose encoding does not fit one datagram offers the items that fit,
// each whole.
void TestMessengerEngine::offerTooLong()
{
    EngineHarness h;
    QVERIFY(h.engine->Start());
    h.addRow(row("A", kPeerA, kMacA, kLan));
    h.takeSent();
    QStringList files;
    for (int i = 0; i < 60; ++i)
        files << QStringLiteral("File=/home/user/documents/report %1.txt").arg(i);
    h.engine->SendConversation({0}, "A", QString(), files);
    QCOMPARE(h.socket->Sent.size(), 3);
    const auto offer = datagram::decode(h.socket->Sent.at(2).Bytes);
    const QStringList items = textcodec::fromListText(offer->Text);
    QVERIFY(!items.isEmpty());
    QCOMPARE(items, files.mid(0, items.size()));
}

// Datagrams of the rendezvous server count only from its address and its port: anyone else
// could otherwise add rows, make this copy punch any address or open boxes.
void TestMessengerEngine::serverDatagramsOnlyFromTheServer_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("port");
    QTest::newRow("the server's address, another port") << ServerIp << int(MessengerPort);
    QTest::newRow("another address, the server's port") << kPeerA << int(ServerPort);
}

void TestMessengerEngine::serverDatagramsOnlyFromTheServer()
{
    QFETCH(QString, source);
    QFETCH(int, port);
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = ServerIp;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    h.takeSent();
    const QHostAddress from(source);
    for (const QByteArray &d :
         {datagram::encodeRegisterReply(false), datagram::encodeRegisterReply(true),
          datagram::encodeUserList(kMacB), datagram::encodePunchRequest({"192.0.2.9", 80}),
          datagram::encodeRemotePeer(true, "Fake", kMacB, {"192.0.2.9", 80})})
        h.socket->Deliver(d, from, quint16(port));
    QVERIFY(h.takeSent().isEmpty());
    QVERIFY(h.rows().isEmpty());
    QVERIFY(h.reports.isEmpty());
    QVERIFY(!h.engine->Registered());
}

// A line longer than a datagram's text field goes in pieces that fill the field; the
// receiving engine joins them into the line again. A last piece that fills the field is
// followed by an empty one, and no piece ends inside a surrogate pair.
void TestMessengerEngine::longLinesGoInPiecesAndArriveWhole_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("pieces");
    const int max = datagram::MaxTextLength;
    QTest::newRow("1,500 characters") << QString(1500, QLatin1Char('x')) << 2;
    QTest::newRow("a first line that fills the field: closed by an empty piece")
            << QString(max - 2, QLatin1Char('y')) + QStringLiteral("\nnext") << 3;
    QTest::newRow("a last piece that fills the field ends with its CR LF")
            << QString(max - 4, QLatin1Char('y')) << 1;
    QTest::newRow("a pair at the cut")
            << QString(max - 3, QLatin1Char('z')) + QStringLiteral("😀") + QStringLiteral("尾") << 2;
    QTest::newRow("short") << QStringLiteral("hi") << 1;
}

void TestMessengerEngine::longLinesGoInPiecesAndArriveWhole()
{
    QFETCH(QString, line);
    QFETCH(int, pieces);
    EngineHarness sender;
    QVERIFY(sender.engine->Start());
    sender.addRow(row("Ann", kPeerA, kMacA, kLan));
    sender.takeSent();
    sender.engine->SendConversation({0}, QStringLiteral("Ann"), line, {});
    QList<QByteArray> sent;
    for (const auto &s : std::as_const(sender.socket->Sent))
        sent << s.Bytes;
    QCOMPARE(sent.size(), 1 + pieces); // the heading, then the line
    for (const QByteArray &bytes : std::as_const(sent)) {
        const QString text = datagram::decode(bytes)->Text;
        QVERIFY(text.size() <= datagram::MaxTextLength);
        QVERIFY(text.isEmpty() || !text.back().isHighSurrogate());
    }

    EngineHarness receiver;
    QVERIFY(receiver.engine->Start());
    QStringList lines;
    QObject::connect(receiver.engine.get(), &TMessengerEngine::chatLineContinued,
                     receiver.engine.get(),
                     [&lines](const QString &more) { lines.last() += more; });
    QObject::connect(receiver.engine.get(), &TMessengerEngine::chatLine, receiver.engine.get(),
                     [&lines](const QString &first) { lines << first; });
    for (const QByteArray &bytes : std::as_const(sent))
        receiver.socket->Deliver(bytes, QHostAddress(kPeerB));
    QStringList expected = line.split(QLatin1Char('\n'));
    expected.first().prepend(QStringLiteral("  "));
    expected.last().append(QStringLiteral("\r\n"));
    QCOMPARE(lines.mid(1), expected); // after the heading
}

// Many datagrams at once are handled a bounded number per turn of the event loop; the table
// of colleagues and the introductions asked for through the server stay bounded.
void TestMessengerEngine::aFloodIsBounded()
{
    TMessengerSettings settings = EngineHarness::defaultSettings();
    settings.ServerAddress = ServerIp;
    settings.MessagePrompt = false;
    EngineHarness h(settings);
    QVERIFY(h.engine->Start());
    h.socket->Deliver(datagram::encodeRegisterReply(true), QHostAddress(ServerIp), ServerPort);
    h.addRow(row("Ticked", kPeerA, kMacA, kLan));
    h.engine->Peers()->SetChecked(0, true);
    h.takeSent();

    const int flood = TPeerTable::MaxRows + 200;
    for (int i = 0; i < flood; ++i)
        h.socket->Queue(
                datagram::encodePresence(false, QStringLiteral("p%1").arg(i),
                                         QStringLiteral("02%1").arg(i, 10, 10, QLatin1Char('0'))),
                QHostAddress(quint32(0xCB007100) + quint32(i)));
    Q_EMIT h.socket->readyRead();
    QCOMPARE(h.engine->Peers()->Count(), 1 + TMessengerEngine::DatagramsPerTurn);
    QTRY_COMPARE_WITH_TIMEOUT(h.engine->Peers()->Count(), TPeerTable::MaxRows, 10000);
    QTRY_VERIFY(h.socket->Sent.size() >= 250); // every new row was answered, in turns
    QVERIFY(h.engine->Peers()->IsChecked(h.engine->Peers()->FindRowByMac(kMacA)));
    h.takeSent();

    QStringList macs;
    for (int i = 0; i < 100; ++i)
        macs << QStringLiteral("0F%1").arg(i, 10, 10, QLatin1Char('0'));
    h.socket->Deliver(datagram::encodeUserList(textcodec::toListText(macs).left(1000)),
                      QHostAddress(ServerIp), ServerPort);
    QCOMPARE(h.takeSent().size(), TMessengerEngine::IntroductionsPerList);
}

void TestMessengerEngine::noticesOncePerColleagueAMinute()
{
    EngineHarness h;
    QVERIFY(h.engine->Start());
    const QHostAddress a(kPeerA);
    for (int i = 0; i < 3; ++i) {
        h.socket->Deliver(datagram::encodePresence(true, "A", kMacA), a);
        h.socket->Deliver(datagram::encodeOffline(true, "A", kMacA), a);
    }
    h.socket->Deliver(datagram::encodePresence(true, "B", kMacB), QHostAddress(kPeerB));
    QCOMPARE(h.reports, (QStringList{QStringLiteral("popup 上线提示：好友：A 上线啦！"),
                                     QStringLiteral("popup 下线提示：好友：A 已经下线！"),
                                     QStringLiteral("popup 上线提示：好友：B 上线啦！")}));
}

NOTAVO_TEST_CORE_MAIN(TestMessengerEngine)
#include "tst_messengerengine.moc"
