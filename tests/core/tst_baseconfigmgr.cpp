#include "TestEnvironment.h"
#include "core/BaseConfigMgr.h"
#include "core/Errors.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>

using namespace notavo;
using namespace notavo::test;

class TestBaseConfigMgr : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void integers_data();
    void integers();
    void booleans_data();
    void booleans();
    void readsAndDefaults();
    void loadMissingFileLeavesBom();
    void fileRoundTrip();
    void keepsEncoding_data();
    void keepsEncoding();
    void iniParsing();
    void iniNamesIgnoreCase_data();
    void iniNamesIgnoreCase();
    void iniLargeDocument();
    void damagedFileIsKept_data();
    void damagedFileIsKept();
    void unreadableFileIsAnError();

private:
    QString m_path;
};

void TestBaseConfigMgr::init()
{
    resetHome();
    m_path = homeDir() + QStringLiteral("Test.ini");
}

void TestBaseConfigMgr::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -999 stands for "the default"
    QTest::newRow("decimal") << "12" << 12;
    QTest::newRow("leading space") << " 12" << 12;
    QTest::newRow("trailing space") << "12 " << -999;
    QTest::newRow("fraction") << "1.5" << -999;
    QTest::newRow("0x") << "0x1F" << 31;
    QTest::newRow("0X") << "0X1f" << 31;
    QTest::newRow("dollar") << "$1F" << 31;
    QTest::newRow("signs") << "-7" << -7;
    QTest::newRow("plus") << "+7" << 7;
    QTest::newRow("negative hex") << "-$10" << -16;
    QTest::newRow("max") << "2147483647" << 2147483647;
    QTest::newRow("min") << "-2147483648" << int(-2147483648LL);
    QTest::newRow("overflow") << "2147483648" << -999;
    QTest::newRow("hex all bits") << "$FFFFFFFF" << -1;
    QTest::newRow("hex too wide") << "$100000000" << -999;
    QTest::newRow("empty") << "" << -999;
    QTest::newRow("sign only") << "-" << -999;
    QTest::newRow("prefix only") << "0x" << -999;
    QTest::newRow("letters") << "12a" << -999;
    QTest::newRow("tab in front") << "\t12" << -999;
    QTest::newRow("fullwidth digit") << "１２" << -999;
    QTest::newRow("system colour") << "-16777211" << -16777211;
}

void TestBaseConfigMgr::integers()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TBaseConfigMgr m;
    m.WriteString(QStringLiteral("S"), QStringLiteral("K"), text);
    QCOMPARE(m.ReadInteger(QStringLiteral("s"), QStringLiteral("k"), -999), value);
}

void TestBaseConfigMgr::booleans_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value"); // -1: the default
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("2") << "2" << 1;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("true") << "true" << 1;
    QTest::newRow("True") << "True" << 1;
    QTest::newRow("FALSE") << "FALSE" << 0;
    QTest::newRow("yes") << "yes" << -1;
    QTest::newRow("empty") << "" << -1;
    QTest::newRow("decimal number") << "0.0" << 0;
    QTest::newRow("negative") << "-1" << 1;
}

void TestBaseConfigMgr::booleans()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    TBaseConfigMgr m;
    m.WriteString(QStringLiteral("S"), QStringLiteral("K"), text);
    for (bool def : {false, true}) {
        const bool expected = value < 0 ? def : value == 1;
        QCOMPARE(m.ReadBool(QStringLiteral("S"), QStringLiteral("K"), def), expected);
    }
}

void TestBaseConfigMgr::readsAndDefaults()
{
    TBaseConfigMgr m;
    m.WriteString(QStringLiteral("config"), QStringLiteral("Empty"), QString());
    QCOMPARE(m.ReadString(QStringLiteral("Config"), QStringLiteral("empty"), QStringLiteral("d")),
             QString());
    QCOMPARE(m.ReadString(QStringLiteral("Config"), QStringLiteral("missing"), QStringLiteral("d")),
             QStringLiteral("d"));
    QCOMPARE(m.ReadString(QStringLiteral("Nope"), QStringLiteral("x"), QStringLiteral("d")),
             QStringLiteral("d"));
    m.WriteInteger(QStringLiteral("CONFIG"), QStringLiteral("N"), -5);
    m.WriteBool(QStringLiteral("Config"), QStringLiteral("B"), true);
    QCOMPARE(m.sectionNames(), QStringList{QStringLiteral("config")}); // name as first written
    QCOMPARE(m.ReadString(QStringLiteral("config"), QStringLiteral("N"), {}), QStringLiteral("-5"));
    QCOMPARE(m.ReadString(QStringLiteral("config"), QStringLiteral("B"), {}),
             QStringLiteral("True"));
    m.WriteBool(QStringLiteral("Config"), QStringLiteral("B"), false);
    QCOMPARE(m.ReadString(QStringLiteral("config"), QStringLiteral("b"), {}),
             QStringLiteral("False"));
    QVERIFY(!m.FindSection(QStringLiteral("other")));
    QVERIFY(m.GetSection(QStringLiteral("other")));
    QVERIFY(m.FindSection(QStringLiteral("OTHER")));
}

void TestBaseConfigMgr::loadMissingFileLeavesBom()
{
    TBaseConfigMgr m;
    m.LoadFromFile(m_path);
    QCOMPARE(m.sectionNames(), QStringList());
    QCOMPARE(readFile(m_path), bytes("\xFF\xFE"));
}

void TestBaseConfigMgr::fileRoundTrip()
{
    writeFile(m_path, QStringLiteral("; comment\r\nstray=before any section\r\n\r\n"
                                     "[Config]\r\n  Name = 值 = x \r\nkeep\r\nname=second\r\n"
                                     "[Unknown]\r\nFoo=Bar\r\n[config]\r\nLate=1\r\n")
                              .toUtf8());
    TBaseConfigMgr m;
    m.LoadFromFile(m_path);
    // split at the first "=", both sides trimmed; the first of two equal names wins
    QCOMPARE(m.ReadString(QStringLiteral("Config"), QStringLiteral("NAME"), {}),
             QStringLiteral("值 = x"));
    QCOMPARE(m.ReadString(QStringLiteral("Config"), QStringLiteral("Late"), {}),
             QStringLiteral("1"));
    QCOMPARE(m.ReadString(QStringLiteral("Unknown"), QStringLiteral("Foo"), {}),
             QStringLiteral("Bar"));
    QVERIFY(!m.FindSection(QStringLiteral("stray")));
    m.WriteString(QStringLiteral("Config"), QStringLiteral("New"), QStringLiteral("v"));
    m.SaveToFile(m_path);

    const QString written = QString::fromUtf8(readFile(m_path));
    QVERIFY(!written.contains(QStringLiteral("comment")));
    QVERIFY(written.contains(QStringLiteral("[Unknown]\r\nFoo=Bar\r\n\r\n")));
    QVERIFY(written.contains(
            QStringLiteral("[Config]\r\nName=值 = x\r\nkeep=\r\nLate=1\r\nNew=v\r\n\r\n")));
    QVERIFY(written.endsWith(QStringLiteral("\r\n\r\n")));
    QVERIFY(!written.contains(QStringLiteral("second")));
}

void TestBaseConfigMgr::keepsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("prefix"); // what the rewritten file must start with
    QTest::addColumn<QByteArray>("valueBytes");
    const QString text = QStringLiteral("[S]\r\nK=购物\r\n");
    QTest::newRow("ansi") << QByteArray("[S]\r\nK=\xB9\xBA\xCE\xEF\r\n") << QByteArray("[S]")
                          << QByteArray("\xB9\xBA\xCE\xEF");
    QTest::newRow("utf8") << text.toUtf8() << QByteArray("[S]") << QStringLiteral("购物").toUtf8();
    QTest::newRow("utf16le") << textcodec::encode(text, TextEncoding::Utf16LE)
                             << bytes("\xFF\xFE[\0") << bytes("\x2D\x8D\x69\x72");
    QTest::newRow("utf16be") << textcodec::encode(text, TextEncoding::Utf16BE)
                             << bytes("\xFE\xFF\0[") << bytes("\x8D\x2D\x72\x69");
}

void TestBaseConfigMgr::keepsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, valueBytes);
    writeFile(m_path, bytes);
    TBaseConfigMgr m;
    m.LoadFromFile(m_path);
    QCOMPARE(m.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("购物"));
    m.SaveToFile(m_path);
    const QByteArray out = readFile(m_path);
    QVERIFY2(out.startsWith(prefix), out.toHex().constData());
    QVERIFY(out.contains(valueBytes));
}

void TestBaseConfigMgr::iniParsing()
{
    const TIniDocument doc =
            TIniDocument::parse(QStringLiteral("[ A ]\n x=1\r[B]\r\n;c\r\n[a]\ny = 2 \n[]\nz=3"));
    QCOMPARE(doc.sectionNames(), (QStringList{"A", "B", ""}));
    QCOMPARE(doc.entryNames(QStringLiteral("a")), (QStringList{"x", "y"}));
    QCOMPARE(doc.value(QStringLiteral("A"), QStringLiteral("Y")).value_or(QString()),
             QStringLiteral("2"));
    QCOMPARE(doc.toText(), QStringLiteral("[A]\r\nx=1\r\ny=2\r\n\r\n[B]\r\n\r\n[]\r\nz=3\r\n\r\n"));
}

void TestBaseConfigMgr::iniNamesIgnoreCase_data()
{
    // Section and entry names are looked up by hash; names equal ignoring case (in any
    // script) must still meet, and others must not.
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    QTest::newRow("ascii") << "Config"
                           << "cONFIG" << true;
    QTest::newRow("latin") << "Größe"
                           << "gRÖßE" << true;
    QTest::newRow("greek") << "Σίσυφος"
                           << "σΊΣΥΦΟΣ" << true;
    QTest::newRow("kelvin sign") << "\u212A"
                                 << "k" << true;
    QTest::newRow("outside the BMP") << "\U00010400x"
                                     << "\U00010428X" << true;
    QTest::newRow("sharp s is no ss") << "Straße"
                                      << "STRASSE" << false;
    QTest::newRow("different") << "配置"
                               << "设置" << false;
}

void TestBaseConfigMgr::iniNamesIgnoreCase()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    QCOMPARE(QString::compare(first, second, Qt::CaseInsensitive) == 0, same);
    const TIniDocument doc =
            TIniDocument::parse(QStringLiteral("[%1]\n%1=1\n%2=2\n[%2]\nk=v\n").arg(first, second));
    QCOMPARE(doc.sectionNames().size(), same ? 1 : 2);
    QCOMPARE(doc.value(first, first).value_or(QString()), QStringLiteral("1"));
    QCOMPARE(doc.value(first, second).value_or(QString()),
             same ? QStringLiteral("1") : QStringLiteral("2"));
    QVERIFY(doc.value(second, QStringLiteral("K")).has_value());
    QCOMPARE(doc.value(first, QStringLiteral("K")).has_value(), same);
}

void TestBaseConfigMgr::iniLargeDocument()
{
    // Many sections and keys, duplicates far apart, sections erased and written again: the
    // indexes must keep file order and the first-duplicate rule.
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("[S%1]\nk=%1\n").arg(i);
    text += QStringLiteral("[s5]\nK=late\nextra=1\n");
    TIniDocument doc = TIniDocument::parse(text);
    QCOMPARE(doc.sectionNames().size(), 2000);
    QCOMPARE(doc.entryNames(QStringLiteral("s5")), (QStringList{"k", "K", "extra"}));
    QCOMPARE(doc.value(QStringLiteral("S5"), QStringLiteral("K")).value_or(QString()),
             QStringLiteral("5"));
    doc.setValue(QStringLiteral("s5"), QStringLiteral("K"), QStringLiteral("new"));
    QVERIFY(doc.toText().contains(QStringLiteral("[S5]\r\nk=new\r\nK=late\r\nextra=1\r\n")));
    for (int i = 0; i < 2000; i += 2)
        doc.eraseSection(QStringLiteral("s%1").arg(i));
    doc.eraseSection(QStringLiteral("missing"));
    doc.setValue(QStringLiteral("S0"), QStringLiteral("k"), QStringLiteral("again"));
    const QStringList names = doc.sectionNames();
    QCOMPARE(names.size(), 1001);
    QCOMPARE(names.first(), QStringLiteral("S1"));
    QCOMPARE(names.at(999), QStringLiteral("S1999"));
    QCOMPARE(names.last(), QStringLiteral("S0")); // written again: at the end
    QVERIFY(!doc.value(QStringLiteral("S2"), QStringLiteral("k")).has_value());
    QCOMPARE(doc.value(QStringLiteral("s1999"), QStringLiteral("K")).value_or(QString()),
             QStringLiteral("1999"));
}

void TestBaseConfigMgr::damagedFileIsKept_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("binary") << bytes("\x7F"
                                     "ELF\x02\x01\x00\x00[S]\x00\xFF\xFE");
    QTest::newRow("cut utf16") << bytes("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0v");
    QTest::newRow("a NUL in a value") << QByteArray("[S]\r\nK=a\0b\r\n", 13);
}

// The original bytes are kept once, before the first rewrite, in a copy of their own: the
// rewrite is clean, so the next load makes no copy, and a copy made earlier stays.
void TestBaseConfigMgr::damagedFileIsKept()
{
    QFETCH(QByteArray, bytes);
    const QByteArray earlier("kept before");
    writeFile(m_path + QStringLiteral(".bad"), earlier);
    writeFile(m_path, bytes);
    TBaseConfigMgr m;
    m.LoadFromFile(m_path); // no exception: what can be read is used
    QCOMPARE(readFile(m_path + QStringLiteral(".bad.1")), bytes);
    m.LoadFromFile(m_path); // the program's own rewrite
    QVERIFY(!QFile::exists(m_path + QStringLiteral(".bad.2")));
    QCOMPARE(readFile(m_path + QStringLiteral(".bad")), earlier);
    QCOMPARE(readFile(m_path + QStringLiteral(".bad.1")), bytes);
}

void TestBaseConfigMgr::unreadableFileIsAnError()
{
    // A folder in the file's place cannot be read (even by root): the load reports it and
    // nothing is written over it.
    QDir().mkpath(m_path);
    writeFile(m_path + QStringLiteral("/inside.txt"), QByteArray("x"));
    TBaseConfigMgr m;
    QVERIFY_THROWS_EXCEPTION(EFileError, m.LoadFromFile(m_path));
    QVERIFY_THROWS_EXCEPTION(EFileError, m.SaveToFile(m_path));
    QCOMPARE(readFile(m_path + QStringLiteral("/inside.txt")), QByteArray("x"));
}

NOTAVO_TEST_CORE_MAIN(TestBaseConfigMgr)
#include "tst_baseconfigmgr.moc"
