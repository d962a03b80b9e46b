#include "TestEnvironment.h"
#include "core/TextCodec.h"

#include <QCoreApplication>

using namespace notavo;
using notavo::test::bytes;

class TestTextCodec : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void delimited_data();
    void delimited();
    void splitQuirks_data();
    void splitQuirks();
    void decode_data();
    void decode();
    void encodeRoundTrip();
    void splitLines_data();
    void splitLines();
    void crlfLines_data();
    void crlfLines();
    void hex();
};

void TestTextCodec::delimited_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    const QString c = QStringLiteral(",");
    QTest::newRow("empty list") << QStringList() << QString() << c;
    QTest::newRow("one empty item") << QStringList{QString()} << QStringLiteral("\"\"") << c;
    QTest::newRow("plain") << QStringList{"a", "b"} << QStringLiteral("a,b") << c;
    QTest::newRow("comma quoted") << QStringList{"a", "b,c"} << QStringLiteral("a,\"b,c\"") << c;
    QTest::newRow("quote doubled")
            << QStringList{"say \"hi\""} << QStringLiteral("\"say \"\"hi\"\"\"") << c;
    QTest::newRow("leading space") << QStringList{" x"} << QStringLiteral("\" x\"") << c;
    QTest::newRow("control char") << QStringList{"a\tb"} << QStringLiteral("\"a\tb\"") << c;
    QTest::newRow("empty inside") << QStringList{"", "a", ""} << QStringLiteral(",a,") << c;
    QTest::newRow("chinese") << QStringList{"你好", "世界"} << QStringLiteral("你好,世界") << c;
    QTest::newRow("bar list") << QStringList{"File=/a b", "Dir=/c|d"}
                              << QStringLiteral("\"File=/a b\"|\"Dir=/c|d\"")
                              << QStringLiteral("|");
    QTest::newRow("group members") << QStringList{"张三", "li si"}
                                   << QStringLiteral("张三_\"li si\"") << QStringLiteral("_");
}

void TestTextCodec::delimited()
{
    QFETCH(QStringList, items);
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QCOMPARE(textcodec::joinDelimited(items, delimiter.at(0)), text);
    QCOMPARE(textcodec::splitDelimited(text, delimiter.at(0)), items);
}

// Reading accepts more than writing produces.
void TestTextCodec::splitQuirks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("blanks around items") << QStringLiteral("  a ,  b  ") << QStringList{"a", "b"};
    QTest::newRow("blank ends unquoted item")
            << QStringLiteral("a b,c") << QStringList{"a", "b", "c"};
    QTest::newRow("double comma") << QStringLiteral("a,,b") << QStringList{"a", "", "b"};
    QTest::newRow("trailing comma") << QStringLiteral("a,") << QStringList{"a", ""};
    QTest::newRow("unterminated quote") << QStringLiteral("\"abc") << QStringList{"abc"};
    QTest::newRow("text after quote") << QStringLiteral("\"a\"b") << QStringList{"a", "b"};
    QTest::newRow("only blanks") << QStringLiteral("   ") << QStringList();
}

void TestTextCodec::splitQuirks()
{
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(textcodec::fromCommaText(text), items);
}

void TestTextCodec::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<bool>("clean");
    const QString s = QStringLiteral("购物 a");
    QTest::newRow("utf16le bom") << bytes("\xFF\xFE") + bytes("\x2D\x8D\x69\x72\x20\x00\x61\x00")
                                 << s << int(TextEncoding::Utf16LE) << true;
    QTest::newRow("utf16be bom") << bytes("\xFE\xFF\x8D\x2D\x72\x69\x00\x20\x00\x61") << s
                                 << int(TextEncoding::Utf16BE) << true;
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBF") + s.toUtf8() << s
                              << int(TextEncoding::Utf8Bom) << true;
    QTest::newRow("utf8 plain") << s.toUtf8() << s << int(TextEncoding::Utf8) << true;
    QTest::newRow("gb18030") << QByteArray("\xB9\xBA\xCE\xEF a") << s << int(TextEncoding::Ansi)
                             << true;
    QTest::newRow("empty") << QByteArray() << QString() << int(TextEncoding::Utf8) << true;
    QTest::newRow("odd utf16") << bytes("\xFF\xFE\x61\x00\x62") << QStringLiteral("a")
                               << int(TextEncoding::Utf16LE) << false;
    QTest::newRow("binary") << bytes("\x00\x01\x02\xFF") << QString() << int(TextEncoding::Ansi)
                            << false;
}

void TestTextCodec::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(bool, clean);
    TextEncoding found;
    bool wasClean = !clean;
    const QString decoded = textcodec::decode(bytes, &found, &wasClean);
    QCOMPARE(int(found), encoding);
    QCOMPARE(wasClean, clean);
    if (clean)
        QCOMPARE(decoded, text);
}

void TestTextCodec::encodeRoundTrip()
{
    const QString text = QStringLiteral("第一行\r\nline 2\r\n");
    for (TextEncoding e : {TextEncoding::Ansi, TextEncoding::Utf8Bom, TextEncoding::Utf16LE,
                           TextEncoding::Utf16BE}) {
        TextEncoding found;
        QCOMPARE(textcodec::decode(textcodec::encode(text, e), &found), text);
        QCOMPARE(int(found), int(e));
    }
    QVERIFY(textcodec::encode(QStringLiteral("a"), FileEncoding) == bytes("\xFF\xFE\x61\x00"));
}

void TestTextCodec::splitLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("empty") << QString() << QStringList();
    QTest::newRow("no final break") << QStringLiteral("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("final break") << QStringLiteral("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lone LF and CR") << QStringLiteral("a\nb\rc") << QStringList{"a", "b", "c"};
    QTest::newRow("LF CR is two breaks") << QStringLiteral("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("only break") << QStringLiteral("\r\n") << QStringList{""};
    QTest::newRow("two blank lines") << QStringLiteral("\r\n\r\n") << QStringList{"", ""};
}

void TestTextCodec::splitLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(textcodec::splitLines(text), lines);
}

void TestTextCodec::crlfLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("inForm");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("in form") << QStringLiteral("a\r\n\r\nb\r\n") << true;
    QTest::newRow("no final break") << QStringLiteral("a\r\nb") << false;
    QTest::newRow("lone LF and CR") << QStringLiteral("a\nb\rc\r\n") << false;
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb\r\n") << false;
    QTest::newRow("CR at the end") << QStringLiteral("a\r") << false;
    QTest::newRow("CR CR LF") << QStringLiteral("\r\r\n") << false;
    QTest::newRow("only LF") << QStringLiteral("\n") << false;
    QTest::newRow("separators stay") << QStringLiteral("a\u2028b\u2029\r\n") << true;
}

void TestTextCodec::crlfLines()
{
    QFETCH(QString, text);
    QFETCH(bool, inForm);
    // The one-pass forms agree with the list of lines they stand for.
    const QString expected = textcodec::joinLinesCrLf(textcodec::splitLines(text));
    QCOMPARE(textcodec::crlfLines(text), expected);
    QCOMPARE(textcodec::isCrlfLines(text), inForm);
    QCOMPARE(textcodec::isCrlfLines(expected), true);
}

void TestTextCodec::hex()
{
    QCOMPARE(textcodec::toHex(QByteArray("AB")), QStringLiteral("4142"));
    QCOMPARE(textcodec::fromHex(QStringLiteral("4142")), QByteArray("AB"));
    QCOMPARE(textcodec::fromHex(QStringLiteral("4a4B")), QByteArray("JK"));
    QCOMPARE(textcodec::toHex(bytes("\x00\xFF")), QStringLiteral("00FF"));
    QCOMPARE(textcodec::toHex({}), QString());
    // Malformed input never throws: a bad pair is dropped, an odd digit ignored.
    QCOMPARE(textcodec::fromHex(QStringLiteral("41ZZ42F")), QByteArray("AB"));
}

NOTAVO_TEST_CORE_MAIN(TestTextCodec)
#include "tst_textcodec.moc"
