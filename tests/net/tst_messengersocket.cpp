// The engine on the real socket. This test broadcasts, so it runs only inside a private network
// namespace with nothing but loopback (CTest starts it under "unshare -n"); anywhere else it
// refuses to run.

#include "TestEnvironment.h"
#include "core/Clock.h"
#include "net/MessengerEngine.h"
#include "net/NetworkIdentity.h"
#include "net/UdpDatagramSocket.h"

#include <QCoreApplication>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QUdpSocket>

using namespace notavo;

namespace {

const QHostAddress kLoopback(QHostAddress::LocalHost);

bool onlyLoopback()
{
    const QList<QNetworkInterface> all = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &nic : all) {
        if (!nic.flags().testFlag(QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}

} // namespace

class TestMessengerSocket : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void ownBroadcastAndServer();
};

void TestMessengerSocket::initTestCase()
{
    if (!onlyLoopback())
        QSKIP("not inside a private network namespace: nothing is sent");
}

// One copy hears its own start-up broadcast and answer; a scripted rendezvous server on
// 127.0.0.1:5432 sees every datagram leave from port 3574 and drives registration.
void TestMessengerSocket::ownBroadcastAndServer()
{
    QUdpSocket server;
    QVERIFY(server.bind(kLoopback, ServerPort));
    QList<QNetworkDatagram> atServer;
    connect(&server, &QUdpSocket::readyRead, this, [&] {
        while (server.hasPendingDatagrams())
            atServer << server.receiveDatagram();
    });
    auto kindsAtServer = [&] {
        QList<int> kinds;
        for (const QNetworkDatagram &d : std::as_const(atServer))
            kinds << (d.data().isEmpty() ? -1 : d.data().at(0));
        return kinds;
    };

    TMessengerSettings settings;
    settings.UserName = QStringLiteral("自己");
    settings.ServerAddress = QStringLiteral("127.0.0.1");
    TMessengerEngine engine(std::make_unique<TUdpDatagramSocket>(),
                            std::make_unique<TSystemNetworkIdentity>(), TClock::system(), settings);
    QStringList lines;
    QStringList popups;
    connect(&engine, &TMessengerEngine::chatLine, this, [&](const QString &l) { lines << l; });
    connect(&engine, &TMessengerEngine::popup, this,
            [&](const QString &title, const QString &text) { popups << title + text; });

    QVERIFY2(engine.Start(), qPrintable(engine.ErrorString()));
    QCOMPARE(engine.LocalAddress(), QStringLiteral("127.0.0.1"));

    // The broadcast came back: one row for this copy, kept by its own answer.
    TPeerTable *peers = engine.Peers();
    QTRY_COMPARE(peers->Count(), 1);
    QCOMPARE(peers->Row(0).Name, QStringLiteral("自己"));
    QCOMPARE(peers->Row(0).Address, QStringLiteral("127.0.0.1"));
    QCOMPARE(popups, QStringList{QStringLiteral("上线提示：好友：自己 上线啦！")});

    // Registration, then the list request after the server accepts.
    QTRY_COMPARE(kindsAtServer(), QList<int>{0});
    server.writeDatagram(datagram::encodeRegisterReply(true), kLoopback, MessengerPort);
    QTRY_VERIFY(engine.Registered());
    QTRY_COMPARE(kindsAtServer(), (QList<int>{0, 4}));

    // A line from another port, then a message to itself.
    server.writeDatagram(datagram::encodeChatText(QStringLiteral("服务器"), QStringLiteral("hi")),
                         kLoopback, MessengerPort);
    QTRY_COMPARE(lines, QStringList{"hi"});
    lines.clear();
    engine.SendConversation({0}, TMessengerEngine::EveryoneLabel(), QStringLiteral("你好"), {});
    QTRY_COMPARE(lines.size(), 2);
    QVERIFY(lines.at(0).endsWith(QStringLiteral("自己 对 大家 说：")));
    QCOMPARE(lines.at(1), QStringLiteral("  你好\r\n"));
    QCOMPARE(peers->Count(), 1);

    engine.Shutdown();
    QTRY_COMPARE(kindsAtServer(), (QList<int>{0, 4, 2}));
    for (const QNetworkDatagram &d : std::as_const(atServer)) {
        QCOMPARE(d.senderPort(), int(MessengerPort));
        QCOMPARE(d.data().size(), datagram::sizeOf(static_cast<quint8>(d.data().at(0))));
    }
    QVERIFY(!engine.IsRunning());
}

NOTAVO_TEST_CORE_MAIN(TestMessengerSocket)
#include "tst_messengersocket.moc"
