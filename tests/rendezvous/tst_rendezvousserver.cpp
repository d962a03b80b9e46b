#include "TestEnvironment.h"
#include "net/Datagrams.h"
#include "net/fake/FakeDatagramSocket.h"
#include "rendezvous/RendezvousServer.h"

#include <QtTest>

#include <memory>

using namespace notavo;

namespace {

const QHostAddress kNatA(QStringLiteral("203.0.113.1"));
const QHostAddress kNatB(QStringLiteral("203.0.113.2"));
const QString kMacA = QStringLiteral("0A0000000001");
const QString kMacB = QStringLiteral("0B0000000002");

} // namespace

class TestRendezvousServer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void registration();
    void sameCardElsewhere();
    void listIsMostRecentFirstAndFits();
    void introduction();
    void introductionNeedsTheAskersOwnRegistration();
    void keepAliveOfflineAndExpiry();
    void malformedDatagramsAreDropped_data();
    void malformedDatagramsAreDropped();
    void holdsManyRegistrations();
    void strangersGetNoList_data();
    void strangersGetNoList();
    void listsAreRationed();
    void registrationsAreCapped();
    void logNamesAreEscaped();
    void logLinesAreRationed();

private:
    // The datagrams sent since the last call, decoded, with where they went.
    QList<std::pair<TDatagram, QString>> sent();
    void from(const QByteArray &bytes, const QHostAddress &address, quint16 port)
    {
        m_socket->Deliver(bytes, address, port);
    }

    std::unique_ptr<TFakeDatagramSocket> m_socket;
    std::unique_ptr<TRendezvousServer> m_server;
    QStringList m_log;
    qint64 m_now = 0;
    qsizetype m_seen = 0;
};

void TestRendezvousServer::init()
{
    m_log.clear();
    m_now = 0;
    m_seen = 0;
    m_socket = std::make_unique<TFakeDatagramSocket>();
    QVERIFY(m_socket->Open(5432));
    m_server = std::make_unique<TRendezvousServer>(*m_socket, 180,
                                                   [this](const QString &l) { m_log << l; });
    m_server->SetClock([this] { return m_now; });
}

QList<std::pair<TDatagram, QString>> TestRendezvousServer::sent()
{
    QList<std::pair<TDatagram, QString>> out;
    for (; m_seen < m_socket->Sent.size(); ++m_seen) {
        const auto &s = m_socket->Sent.at(m_seen);
        const auto d = datagram::decode(s.Bytes);
        if (d)
            out.append({*d, s.Host.toString() + ':' + QString::number(s.Port)});
    }
    return out;
}

void TestRendezvousServer::registration()
{
    from(datagram::encodePresence(false, QStringLiteral("张三"), kMacA), kNatA, 40001);
    const auto answers = sent();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].first.Kind, DatagramKind::RegisterReply);
    QCOMPARE(int(answers[0].first.Flag), 1);
    // Answered at the address and port the server sees, after the translation.
    QCOMPARE(answers[0].second, QStringLiteral("203.0.113.1:40001"));
    QCOMPARE(m_server->Count(), 1);
    QCOMPARE(m_log, QStringList{"registered 0A0000000001 (张三) at 203.0.113.1:40001"});
    // Registering again from the same place is fine (a refresh).
    from(datagram::encodePresence(false, QStringLiteral("张三"), kMacA), kNatA, 40001);
    QCOMPARE(int(sent().at(0).first.Flag), 1);
    QCOMPARE(m_server->Count(), 1);
}

void TestRendezvousServer::sameCardElsewhere()
{
    from(datagram::encodePresence(false, QStringLiteral("a"), kMacA), kNatA, 40001);
    sent();
    // The same card address from another place while the first is fresh: refused.
    m_now = 60'000;
    from(datagram::encodePresence(false, QStringLiteral("b"), kMacA), kNatB, 3574);
    auto answers = sent();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(int(answers[0].first.Flag), 0);
    QCOMPARE(answers[0].second, QStringLiteral("203.0.113.2:3574"));
    // Once the first has gone silent for the expiry time, the card may register elsewhere.
    m_now = 60'000 + 181'000;
    from(datagram::encodePresence(false, QStringLiteral("b"), kMacA), kNatB, 3574);
    QCOMPARE(int(sent().at(0).first.Flag), 1);
    QCOMPARE(m_server->Count(), 1);
    // The old place no longer speaks for it, nor is it answered.
    from(datagram::encodeListRequest(), kNatA, 40001);
    from(datagram::encodeConnectRequest(kMacA, kMacB, false), kNatA, 40001);
    QVERIFY(sent().isEmpty());
}

void TestRendezvousServer::listIsMostRecentFirstAndFits()
{
    for (int i = 0; i < 100; ++i) {
        m_now = i * 10;
        from(datagram::encodePresence(false, QStringLiteral("u%1").arg(i),
                                      QStringLiteral("%1").arg(i, 12, 10, QLatin1Char('0'))),
             kNatA, quint16(40000 + i));
    }
    sent();
    // Number 5 speaks again: it comes first.
    m_now = 5000;
    from(datagram::encodePresenceQuery(QStringLiteral("000000000005")), kNatA, 40005);
    from(datagram::encodeListRequest(), kNatA, 40099);
    const auto answers = sent();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].first.Kind, DatagramKind::UserList);
    QCOMPARE(answers[0].second, QStringLiteral("203.0.113.1:40099"));
    const QStringList macs = answers[0].first.Text.split(QLatin1Char('|'));
    QVERIFY(answers[0].first.Text.size() <= datagram::MaxTextLength);
    QCOMPARE(macs.size(), 78); // 78 × 12 digits + 77 separators = 1013 units
    QCOMPARE(macs.first(), QStringLiteral("000000000005"));
    QCOMPARE(macs.at(1), QStringLiteral("000000000098")); // the asker itself is left out
    QVERIFY(!macs.contains(QStringLiteral("000000000099")));
}

void TestRendezvousServer::introduction()
{
    from(datagram::encodePresence(false, QStringLiteral("甲"), kMacA), kNatA, 3574);
    from(datagram::encodePresence(false, QStringLiteral("乙"), kMacB), kNatB, 1025);
    sent();
    from(datagram::encodeConnectRequest(kMacA, kMacB, false), kNatA, 3574);
    const auto answers = sent();
    QCOMPARE(answers.size(), 3);
    // To the asker: where the target is.
    QCOMPARE(answers[0].first.Kind, DatagramKind::RemotePeer);
    QCOMPARE(answers[0].second, QStringLiteral("203.0.113.1:3574"));
    QCOMPARE(answers[0].first.Name, QStringLiteral("乙"));
    QCOMPARE(answers[0].first.Mac, kMacB);
    QCOMPARE(answers[0].first.Address, (TAddressRecord{QStringLiteral("203.0.113.2"), 1025}));
    QCOMPARE(int(answers[0].first.Flag), 0);
    // To the target: who asked (shown as coming online), and a punch towards the asker.
    QCOMPARE(answers[1].first.Kind, DatagramKind::RemotePeer);
    QCOMPARE(answers[1].second, QStringLiteral("203.0.113.2:1025"));
    QCOMPARE(answers[1].first.Name, QStringLiteral("甲"));
    QCOMPARE(answers[1].first.Address, (TAddressRecord{QStringLiteral("203.0.113.1"), 3574}));
    QCOMPARE(int(answers[1].first.Flag), 1);
    QCOMPARE(answers[2].first.Kind, DatagramKind::PunchRequest);
    QCOMPARE(answers[2].second, QStringLiteral("203.0.113.2:1025"));
    QCOMPARE(answers[2].first.Address, (TAddressRecord{QStringLiteral("203.0.113.1"), 3574}));
    QCOMPARE(m_server->Statistics().introductions, 1);
}

void TestRendezvousServer::introductionNeedsTheAskersOwnRegistration()
{
    from(datagram::encodePresence(false, QStringLiteral("乙"), kMacB), kNatB, 1025);
    sent();
    // Unregistered, or registered under another card address, or naming an unknown target:
    // nobody is told anything.
    from(datagram::encodeConnectRequest(kMacA, kMacB, false), kNatA, 3574);
    from(datagram::encodePresence(false, QStringLiteral("甲"), kMacA), kNatA, 3574);
    sent();
    from(datagram::encodeConnectRequest(QStringLiteral("0C0000000003"), kMacB, true), kNatA, 3574);
    from(datagram::encodeConnectRequest(kMacA, QStringLiteral("0D0000000004"), true), kNatA, 3574);
    from(datagram::encodeConnectRequest(kMacA, kMacA, true), kNatA, 3574);
    QVERIFY(sent().isEmpty());
    QCOMPARE(m_server->Statistics().dropped, 4);
}

void TestRendezvousServer::keepAliveOfflineAndExpiry()
{
    from(datagram::encodePresence(false, QStringLiteral("甲"), kMacA), kNatA, 3574);
    from(datagram::encodePresence(false, QStringLiteral("乙"), kMacB), kNatB, 3574);
    // A keeps itself alive every 60 s; B stays silent.
    for (m_now = 60'000; m_now <= 240'000; m_now += 60'000) {
        from(datagram::encodePresenceQuery(kMacA), kNatA, 3574);
        m_server->Expire();
    }
    QCOMPARE(m_server->Count(), 1);
    QVERIFY(m_log.last().startsWith(QStringLiteral("expired 0B0000000002")));
    // Offline from another place does not remove it; from its own place it does.
    from(datagram::encodeOffline(false, QStringLiteral("甲"), kMacA), kNatB, 3574);
    QCOMPARE(m_server->Count(), 1);
    from(datagram::encodeOffline(false, QStringLiteral("甲"), kMacA), kNatA, 3574);
    QCOMPARE(m_server->Count(), 0);
    // Nothing is ever sent in answer to these.
    QCOMPARE(sent().size(), 2); // the two registrations
}

void TestRendezvousServer::malformedDatagramsAreDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("short header") << QByteArray("\0\0\0", 3);
    QTest::newRow("short presence") << datagram::encodePresence(false, "x", kMacA).left(73);
    QTest::newRow("unknown kind") << QByteArray(2095, '\x0b');
    QTest::newRow("a server's answer") << datagram::encodeRegisterReply(true);
    QTest::newRow("a punch") << datagram::encodePunch();
    QTest::newRow("presence without card") << datagram::encodePresence(false, "x", QString());
}

void TestRendezvousServer::malformedDatagramsAreDropped()
{
    QFETCH(QByteArray, bytes);
    from(bytes, kNatA, 3574);
    QVERIFY(sent().isEmpty());
    QCOMPARE(m_server->Count(), 0);
    QCOMPARE(m_server->Statistics().dropped, 1);
}

void TestRendezvousServer::holdsManyRegistrations()
{
    constexpr int kCount = 100'000;
    TRendezvousOptions o;
    o.maxUsers = kCount;
    m_server = std::make_unique<TRendezvousServer>(*m_socket, o,
                                                   [this](const QString &l) { m_log << l; });
    m_server->SetClock([this] { return m_now; });
    for (int i = 0; i < kCount; ++i)
        m_server->Handle(datagram::encodePresence(
                                 false, QStringLiteral("u"),
                                 QStringLiteral("%1").arg(i, 12, 16, QLatin1Char('0')).toUpper()),
                         QHostAddress(quint32(0xCB007100u + quint32(i >> 16))),
                         quint16(1024 + (i & 0xFFFF)));
    QCOMPARE(m_server->Count(), kCount);
    QCOMPARE(m_server->Statistics().registrations, kCount);
    m_now = 181'000;
    m_server->Expire();
    QCOMPARE(m_server->Count(), 0);
}

// A list request is answered only at a registered endpoint: a 5-byte request answered with
// 2,053 bytes, sent with someone else's address as its source, would flood that address.
void TestRendezvousServer::strangersGetNoList_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("leave");
    QTest::newRow("never registered") << kNatB << 3574 << false;
    QTest::newRow("registered address, other port") << kNatA << 3575 << false;
    QTest::newRow("after its Offline") << kNatA << 3574 << true;
}

void TestRendezvousServer::strangersGetNoList()
{
    QFETCH(QHostAddress, address);
    QFETCH(int, port);
    QFETCH(bool, leave);
    from(datagram::encodePresence(false, QStringLiteral("甲"), kMacA), kNatA, 3574);
    from(datagram::encodePresence(false, QStringLiteral("乙"), kMacB), kNatB, 1025);
    if (leave)
        from(datagram::encodeOffline(false, QStringLiteral("甲"), kMacA), kNatA, 3574);
    sent();
    from(datagram::encodeListRequest(), address, quint16(port));
    from(datagram::encodeConnectRequest(kMacA, kMacB, true), address, quint16(port));
    QVERIFY(sent().isEmpty());
    QCOMPARE(m_server->Statistics().unanswered, 1);
}

// Right after its registration a copy asks for the list and gets it; asking again at once is
// not answered, a while later it is.
void TestRendezvousServer::listsAreRationed()
{
    from(datagram::encodePresence(false, QStringLiteral("甲"), kMacA), kNatA, 3574);
    from(datagram::encodePresence(false, QStringLiteral("乙"), kMacB), kNatB, 1025);
    sent();
    m_now = 1000;
    for (int i = 0; i < 20; ++i)
        from(datagram::encodeListRequest(), kNatA, 3574);
    QCOMPARE(sent().size(), 1);
    m_now = 10'999;
    from(datagram::encodeListRequest(), kNatA, 3574);
    QVERIFY(sent().isEmpty());
    m_now = 11'000;
    from(datagram::encodeListRequest(), kNatA, 3574);
    const auto answers = sent();
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers[0].first.Text, kMacB);
    // Each registration has its own ration.
    from(datagram::encodeListRequest(), kNatB, 1025);
    QCOMPARE(sent().size(), 1);
}

// A full table takes a newcomer only in place of a registration silent for longer than a
// live copy ever is; otherwise the newcomer is not answered and everyone stays.
void TestRendezvousServer::registrationsAreCapped()
{
    TRendezvousOptions o;
    o.maxUsers = 3;
    m_server = std::make_unique<TRendezvousServer>(*m_socket, o,
                                                   [this](const QString &l) { m_log << l; });
    m_server->SetClock([this] { return m_now; });
    for (int i = 1; i <= 3; ++i) {
        m_now = i * 1000;
        from(datagram::encodePresence(false, QStringLiteral("u%1").arg(i),
                                      QStringLiteral("00000000000%1").arg(i)),
             kNatA, quint16(4000 + i));
    }
    QCOMPARE(sent().size(), 3);
    m_now = 60'000;
    from(datagram::encodePresence(false, QStringLiteral("new"), QStringLiteral("000000000009")),
         kNatB, 5000);
    QVERIFY(sent().isEmpty());
    QCOMPARE(m_server->Count(), 3);
    QCOMPARE(m_server->Statistics().full, 1);
    // Known cards may still register again, and a copy at a known endpoint with a new card
    // takes its own place.
    from(datagram::encodePresence(false, QStringLiteral("u2"), QStringLiteral("000000000002")),
         kNatA, 4002);
    from(datagram::encodePresence(false, QStringLiteral("u3"), QStringLiteral("00000000000C")),
         kNatA, 4003);
    QCOMPARE(sent().size(), 2);
    QCOMPARE(m_server->Count(), 3);
    // Number 1 has been silent for over 90 s: the newcomer takes its place.
    m_now = 92'000;
    from(datagram::encodePresence(false, QStringLiteral("new"), QStringLiteral("000000000009")),
         kNatB, 5000);
    QCOMPARE(int(sent().value(0).first.Flag), 1);
    QCOMPARE(m_server->Count(), 3);
    QCOMPARE(m_server->Statistics().evicted, 1);
    from(datagram::encodeListRequest(), kNatA, 4001);
    QVERIFY(sent().isEmpty());
}

// A name with a line break in it stays on its own line of the log.
void TestRendezvousServer::logNamesAreEscaped()
{
    from(datagram::encodePresence(false, QStringLiteral("x\nregistered FAKE"),
                                  QStringLiteral("0A\r\\00000001")),
         kNatA, 3574);
    QCOMPARE(m_log.size(), 1);
    QCOMPARE(m_log.first(), QStringLiteral("registered 0A\\x0d\\\\00000001 "
                                           "(x\\x0aregistered FAKE) at "
                                           "203.0.113.1:3574"));
}

// A flood of registrations writes a burst of lines, then a few a minute; the count of what
// was left out comes with the next line.
void TestRendezvousServer::logLinesAreRationed()
{
    for (int i = 0; i < 9'999; ++i)
        from(datagram::encodePresence(
                     false, QStringLiteral("u"),
                     QStringLiteral("%1").arg(i, 12, 16, QLatin1Char('0')).toUpper()),
             QHostAddress(quint32(0xCB007100u + quint32(i >> 12))), quint16(1024 + (i & 0xFFF)));
    QCOMPARE(m_server->Count(), 9'999);
    QCOMPARE(m_log.size(), 100);
    QCOMPARE(m_server->Statistics().logLinesLeftOut, 9'899);
    m_now = 60'000;
    from(datagram::encodePresence(false, QStringLiteral("late"), QStringLiteral("0F0000000001")),
         kNatB, 3574);
    QCOMPARE(m_log.size(), 102);
    QCOMPARE(m_log.at(100), QStringLiteral("(9899 log lines left out)"));
    QVERIFY2(m_log.at(101).startsWith(QStringLiteral("registered 0F0000000001 (late)")),
             qPrintable(m_log.at(101)));
}

NOTAVO_TEST_CORE_MAIN(TestRendezvousServer)
#include "tst_rendezvousserver.moc"
