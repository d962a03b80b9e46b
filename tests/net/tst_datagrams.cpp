#include "TestEnvironment.h"
#include "core/Clock.h"
#include "core/TextCodec.h"
#include "net/Datagrams.h"

#include <QCoreApplication>

using namespace notavo;
using namespace notavo::test;

namespace {

// Bytes of the given size, zero except for the spans given as "offset:hex" (blanks in the hex
// are for reading only).
QByteArray sparse(int size, const QStringList &spans)
{
    QByteArray bytes(size, '\0');
    for (const QString &span : spans) {
        const qsizetype colon = span.indexOf(QLatin1Char(':'));
        const int offset = span.left(colon).toInt();
        QString hex = span.mid(colon + 1);
        hex.remove(QLatin1Char(' '));
        const QByteArray part = textcodec::fromHex(hex);
        bytes.replace(offset, part.size(), part);
    }
    return bytes;
}

// UTF-16LE hex of a text, for the spans above.
QString utf16Hex(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return textcodec::toHex(bytes);
}

class FixedClock : public TClock
{
public:
    explicit FixedClock(QDateTime t)
        : m_t(std::move(t))
    {}
    QDateTime now() const override { return m_t; }

private:
    QDateTime m_t;
};

const QString kMacA = QStringLiteral("00E04C6A1B2C");
const QString kMacB = QStringLiteral("0A0B0C0D0E0F");

} // namespace

class TestDatagrams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void encodeDecode_data();
    void encodeDecode();
    void rejected_data();
    void rejected();
    void lenient_data();
    void lenient();
    void cutting_data();
    void cutting();
    void listEncoding_data();
    void listEncoding();
    void fitList();
    void addresses_data();
    void addresses();
    void timeStamp();
};

void TestDatagrams::encodeDecode_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("flag");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("targetMac");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");

    const QString zhang = QStringLiteral("张三");
    const QString macHex = utf16Hex(kMacA);
    const QString none;
    QTest::newRow("0 Presence") << datagram::encodePresence(true, zhang, kMacA)
                                << sparse(74, {"0:00 00000000 01", "6:205F 094E", "48:" + macHex})
                                << 0 << 1 << zhang << kMacA << none << none << none << 0;
    QTest::newRow("1 RegisterReply accepted")
            << datagram::encodeRegisterReply(true) << sparse(6, {"0:01 00000000 01"}) << 1 << 1
            << none << none << none << none << none << 0;
    QTest::newRow("1 RegisterReply refused")
            << datagram::encodeRegisterReply(false) << sparse(6, {"0:01"}) << 1 << 0 << none << none
            << none << none << none << 0;
    QTest::newRow("2 Offline") << datagram::encodeOffline(false, QStringLiteral("Bob"), kMacA)
                               << sparse(74, {"0:02", "6:42006F006200", "48:" + macHex}) << 2 << 0
                               << "Bob" << kMacA << none << none << none << 0;
    QTest::newRow("3 PresenceQuery")
            << datagram::encodePresenceQuery(kMacA) << sparse(31, {"0:03", "5:" + macHex}) << 3 << 0
            << none << kMacA << none << none << none << 0;
    QTest::newRow("4 ListRequest") << datagram::encodeListRequest() << sparse(5, {"0:04"}) << 4 << 0
                                   << none << none << none << none << none << 0;
    QTest::newRow("5 UserList") << datagram::encodeUserList(kMacA + "|" + kMacB)
                                << sparse(2053, {"0:05", "5:" + utf16Hex(kMacA + "|" + kMacB)}) << 5
                                << 0 << none << none << none << kMacA + "|" + kMacB << none << 0;
    QTest::newRow("6 ConnectRequest")
            << datagram::encodeConnectRequest(kMacA, kMacB, true)
            << sparse(58, {"0:06", "5:" + macHex, "31:" + utf16Hex(kMacB), "57:01"}) << 6 << 1
            << none << kMacA << kMacB << none << none << 0;
    QTest::newRow("7 RemotePeer")
            << datagram::encodeRemotePeer(true, QStringLiteral("Li"), kMacB,
                                          {QStringLiteral("203.0.113.7"), 40000})
            << sparse(110, {"0:07 00000000 01", "6:4C006900", "48:" + utf16Hex(kMacB),
                            "74:" + utf16Hex("203.0.113.7"), "106:409C0000"})
            << 7 << 1 << "Li" << kMacB << none << none << "203.0.113.7" << 40000;
    QTest::newRow("8 PunchRequest")
            << datagram::encodePunchRequest({QStringLiteral("198.51.100.2"), 3574})
            << sparse(41, {"0:08", "5:" + utf16Hex("198.51.100.2"), "37:F60D0000"}) << 8 << 0
            << none << none << none << none << "198.51.100.2" << 3574;
    QTest::newRow("8 PunchRequest negative port")
            << datagram::encodePunchRequest({QStringLiteral("1.2.3.4"), -2})
            << sparse(41, {"0:08", "5:" + utf16Hex("1.2.3.4"), "37:FEFFFFFF"}) << 8 << 0 << none
            << none << none << none << "1.2.3.4" << -2;
    QTest::newRow("9 Punch") << datagram::encodePunch() << sparse(5, {"0:09"}) << 9 << 0 << none
                             << none << none << none << none << 0;
    QTest::newRow("10 ChatText") << datagram::encodeChatText(zhang, QStringLiteral("  你好\r\n"))
                                 << sparse(2095, {"0:0A", "5:205F094E",
                                                  "47:" + utf16Hex(QStringLiteral("  你好\r\n"))})
                                 << 10 << 0 << zhang << none << none << QStringLiteral("  你好\r\n")
                                 << none << 0;
    const QString offer = QStringLiteral("\"File=/home/a b.txt\"|Dir=/srv/x");
    QTest::newRow("16 AttachmentOffer")
            << datagram::encodeAttachmentOffer(QStringLiteral("Bob"), offer)
            << sparse(2095, {"0:10", "5:42006F006200", "47:" + utf16Hex(offer)}) << 16 << 0 << "Bob"
            << none << none << offer << none << 0;
}

void TestDatagrams::encodeDecode()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, expected);
    QFETCH(int, kind);
    QCOMPARE(textcodec::toHex(encoded), textcodec::toHex(expected));
    QCOMPARE(datagram::sizeOf(static_cast<quint8>(kind)), expected.size());

    const std::optional<TDatagram> d = datagram::decode(expected);
    QVERIFY(d.has_value());
    QCOMPARE(static_cast<int>(d->Kind), kind);
    QTEST(static_cast<int>(d->Flag), "flag");
    QTEST(d->Name, "name");
    QTEST(d->Mac, "mac");
    QTEST(d->TargetMac, "targetMac");
    QTEST(d->Text, "text");
    QTEST(d->Address.Ip, "ip");
    QTEST(static_cast<int>(d->Address.Port), "port");
}

void TestDatagrams::rejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("four bytes") << QByteArray(4, '\0');
    QTest::newRow("presence one short") << datagram::encodePresence(true, "a", kMacA).left(73);
    QTest::newRow("chat one short") << datagram::encodeChatText("a", "b").left(2094);
    QTest::newRow("offer header only") << datagram::encodeAttachmentOffer("a", "b").left(5);
    QTest::newRow("register reply header only") << datagram::encodeRegisterReply(true).left(5);
    for (int kind : {11, 12, 15, 17, 255}) {
        QByteArray bytes(2095, '\0');
        bytes[0] = static_cast<char>(kind);
        QTest::addRow("unknown kind %d", kind) << bytes;
    }
}

void TestDatagrams::rejected()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(!datagram::decode(bytes).has_value());
}

// What a receiver accepts beyond what senders write.
void TestDatagrams::lenient_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    QByteArray longer = datagram::encodeChatText("a", "b");
    longer.append("trailing bytes");
    QTest::newRow("longer than the kind") << longer << "a"
                                          << "b";

    QByteArray reserved = datagram::encodeChatText("a", "b");
    reserved.replace(1, 4, "\xFF\x01\x02\x03");
    QTest::newRow("reserved bytes set") << reserved << "a"
                                        << "b";

    // 21 units without a NUL fill the whole name field.
    QByteArray fullName = datagram::encodeChatText("", "b");
    for (int i = 0; i < 21; ++i) {
        fullName[5 + 2 * i] = 'N';
        fullName[6 + 2 * i] = 0;
    }
    QTest::newRow("name without NUL") << fullName << QString(21, QLatin1Char('N')) << "b";

    QByteArray afterNul = datagram::encodeChatText("ab", "b");
    afterNul[11] = 'x'; // unit 3, after the NUL at unit 2
    QTest::newRow("units after the NUL") << afterNul << "ab"
                                         << "b";
}

void TestDatagrams::lenient()
{
    QFETCH(QByteArray, bytes);
    const std::optional<TDatagram> d = datagram::decode(bytes);
    QVERIFY(d.has_value());
    QTEST(d->Name, "name");
    QTEST(d->Text, "text");
}

void TestDatagrams::cutting_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");

    const QString smile = QStringLiteral("\U0001F600"); // two UTF-16 units
    const QString n20(20, QLatin1Char('n'));
    const QString n19(19, QLatin1Char('n'));
    QTest::newRow("name of 20 kept")
            << datagram::encodePresence(false, n20, kMacA) << "name" << n20;
    QTest::newRow("name of 21 cut to 20")
            << datagram::encodePresence(false, n20 + "x", kMacA) << "name" << n20;
    QTest::newRow("pair ending at unit 20 kept")
            << datagram::encodePresence(false, QString(18, QLatin1Char('n')) + smile, kMacA)
            << "name" << QString(18, QLatin1Char('n')) + smile;
    QTest::newRow("pair across the cut dropped whole")
            << datagram::encodeChatText(n19 + smile, "t") << "name" << n19;
    QTest::newRow("chinese name cut")
            << datagram::encodePresence(false, QString(25, QChar(0x738B)), kMacA) << "name"
            << QString(20, QChar(0x738B));
    const QString t1023(1023, QLatin1Char('t'));
    QTest::newRow("text of 1023 kept") << datagram::encodeChatText("a", t1023) << "text" << t1023;
    QTest::newRow("text of 1024 cut")
            << datagram::encodeChatText("a", t1023 + "u") << "text" << t1023;
    QTest::newRow("text pair across the cut")
            << datagram::encodeChatText("a", QString(1022, QLatin1Char('t')) + smile) << "text"
            << QString(1022, QLatin1Char('t'));
    QTest::newRow("ip of 15 kept")
            << datagram::encodePunchRequest({QStringLiteral("255.255.255.255"), 1}) << "ip"
            << "255.255.255.255";
    QTest::newRow("ip of 16 cut") << datagram::encodePunchRequest(
                                             {QStringLiteral("255.255.255.2550"), 1})
                                  << "ip"
                                  << "255.255.255.255";
    QTest::newRow("mac of 13 cut") << datagram::encodePresenceQuery(kMacA + "F") << "mac" << kMacA;
}

void TestDatagrams::cutting()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, field);
    const std::optional<TDatagram> d = datagram::decode(bytes);
    QVERIFY(d.has_value());
    const QString value = field == "name"   ? d->Name
                          : field == "text" ? d->Text
                          : field == "ip"   ? d->Address.Ip
                                            : d->Mac;
    QTEST(value, "expected");
    // The field is still closed by its NUL, so the next field starts clean.
    if (field == "ip")
        QCOMPARE(d->Address.Port, 1);
}

void TestDatagrams::listEncoding_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty list") << QStringList() << "";
    QTest::newRow("one empty item") << QStringList{""} << "\"\"";
    QTest::newRow("macs") << QStringList{kMacA, kMacB} << kMacA + "|" + kMacB;
    QTest::newRow("space quoted") << QStringList{"File=/a b"} << "\"File=/a b\"";
    QTest::newRow("bar quoted") << QStringList{"Dir=/x|y", "File=/z"} << "\"Dir=/x|y\"|File=/z";
    QTest::newRow("quote doubled") << QStringList{"File=/\"q\""} << "\"File=/\"\"q\"\"\"";
    QTest::newRow("code 1 quoted") << QStringList{"a\x01"} << "\"a\x01\"";
    QTest::newRow("code 33 plain") << QStringList{"a!b"} << "a!b";
    QTest::newRow("empty items between") << QStringList{"a", "", "b"} << "a||b";
    QTest::newRow("trailing empty item") << QStringList{"a", ""} << "a|";
}

void TestDatagrams::listEncoding()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QCOMPARE(textcodec::toListText(items), text);
    QCOMPARE(textcodec::fromListText(text), items);
    // Through an offer and back.
    const auto d = datagram::decode(datagram::encodeAttachmentOffer("a", text));
    QCOMPARE(textcodec::fromListText(d->Text), items);
}

// An offer too long for one datagram carries whole items only.
void TestDatagrams::fitList()
{
    QStringList items;
    for (int i = 0; i < 100; ++i)
        items << QStringLiteral("File=/home/user/a folder/file %1.txt").arg(i);
    const QString fitted = datagram::fitListText(items);
    QVERIFY(fitted.size() <= datagram::MaxTextLength);
    const QStringList back = textcodec::fromListText(fitted);
    QVERIFY(back.size() > 10);
    QCOMPARE(back, items.mid(0, back.size()));
    QVERIFY(textcodec::toListText(items.mid(0, back.size() + 1)).size() > datagram::MaxTextLength);
    QCOMPARE(datagram::fitListText(items.mid(0, 3)), textcodec::toListText(items.mid(0, 3)));
}

void TestDatagrams::addresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("ip and port") << "203.0.113.7:40000"
                                 << "203.0.113.7" << 40000 << "203.0.113.7:40000";
    QTest::newRow("split at first colon") << "a:1:2"
                                          << "a" << 0 << "a:0";
    QTest::newRow("no colon") << "10.0.0.1"
                              << "10.0.0.1" << 0 << "10.0.0.1:0";
    QTest::newRow("port not a number") << "1.2.3.4:x"
                                       << "1.2.3.4" << 0 << "1.2.3.4:0";
    QTest::newRow("negative port") << "1.2.3.4:-5"
                                   << "1.2.3.4" << -5 << "1.2.3.4:-5";
}

void TestDatagrams::addresses()
{
    QFETCH(QString, text);
    const TAddressRecord a = ParseAddress(text);
    QTEST(a.Ip, "ip");
    QTEST(static_cast<int>(a.Port), "port");
    QTEST(FormatAddress(a), "formatted");
}

void TestDatagrams::timeStamp()
{
    const FixedClock clock(QDateTime(QDate(2009, 5, 20), QTime(14, 3, 5)));
    QCOMPARE(TimeStamp(clock, QLocale(QLocale::Chinese, QLocale::China)),
             QStringLiteral("(2009/5/20 14:03:05) "));
    QCOMPARE(TimeStamp(clock, QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("(5/20/09 2:03:05 PM) "));
}

NOTAVO_TEST_CORE_MAIN(TestDatagrams)
#include "tst_datagrams.moc"
