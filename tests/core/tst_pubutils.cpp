#include "TestEnvironment.h"
#include "core/Errors.h"
#include "core/PubUtils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace notavo;
using namespace notavo::test;

class TestPubUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { resetHome(); }
    void searchText_data();
    void searchText();
    void paths_data();
    void paths();
    void smallRoutines();
    void copyFolder();
    void deleteAndRecycle();
    void autoRun();
    void appPath();
};

void TestPubUtils::searchText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("found");
    const int down = soDown, mc = soMatchCase, ww = soWholeWord;
    QTest::newRow("ignores case") << "abc AB" << 0 << 0 << down << "aB" << 1;
    QTest::newRow("match case") << "abc AB" << 0 << 0 << (down | mc) << "AB" << 5;
    QTest::newRow("after selection") << "abcab" << 0 << 2 << down << "ab" << 4;
    QTest::newRow("selection at end") << "abcab" << 5 << 0 << down << "ab" << 0;
    QTest::newRow("pattern longer") << "ab" << 0 << 0 << down << "abc" << 0;
    QTest::newRow("empty text") << "" << 0 << 0 << down << "a" << 0;
    QTest::newRow("empty pattern") << "abc" << 0 << 0 << down << "" << 0;
    QTest::newRow("whole word not inside") << "abc" << 0 << 0 << (down | ww) << "ab" << 0;
    QTest::newRow("whole word before blank") << "ab c" << 0 << 0 << (down | ww) << "ab" << 1;
    QTest::newRow("whole word at the end") << "x ab" << 0 << 0 << (down | ww) << "ab" << 3;
    QTest::newRow("whole word skips part") << "abc ab" << 0 << 0 << (down | ww) << "ab" << 5;
    QTest::newRow("whole word find next") << "ab ab" << 0 << 2 << (down | ww) << "ab" << 4;
    QTest::newRow("whole word after blank") << " ab" << 0 << 0 << (down | ww) << "ab" << 2;
    QTest::newRow("whole word not at end of word") << "xab" << 0 << 0 << (down | ww) << "ab" << 0;
    QTest::newRow("chinese delimits words") << "中ab文" << 0 << 0 << (down | ww) << "ab" << 2;
    QTest::newRow("chinese then letters") << "中abc" << 0 << 0 << (down | ww) << "ab" << 0;
    QTest::newRow("chinese pattern") << "记事本笔记" << 0 << 0 << down << "笔记" << 4;
    QTest::newRow("backward from 0") << "ab" << 0 << 0 << 0 << "ab" << 0;
    QTest::newRow("backward") << "ab ab" << 5 << 0 << 0 << "ab" << 4;
    QTest::newRow("backward before selection") << "ab ab" << 3 << 2 << 0 << "ab" << 1;
    QTest::newRow("backward whole word") << "x ab cd" << 7 << 0 << ww << "ab" << 3;
    // A whole word at the very start of the text is found backward too.
    QTest::newRow("backward whole word at start") << "ab cd" << 5 << 0 << ww << "ab" << 1;
    QTest::newRow("backward whole word inside") << "xab cd" << 6 << 0 << ww << "ab" << 0;
    QTest::newRow("sharp s keeps positions") << "ßß x" << 0 << 0 << down << "X" << 4;
}

void TestPubUtils::searchText()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(int, options);
    QFETCH(QString, pattern);
    QFETCH(int, found);
    QCOMPARE(SearchText(text, selStart, selLength, options, pattern), found);
}

void TestPubUtils::paths_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<QString>("excluded");
    QTest::newRow("empty") << ""
                           << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << ""
                           << "";
    QTest::newRow("plain") << " /a/b "
                           << "/a/b/"
                           << "/a/b";
    QTest::newRow("with slash") << "/a/b/"
                                << "/a/b/"
                                << "/a/b";
    QTest::newRow("two slashes") << "/a//"
                                 << "/a//"
                                 << "/a/";
    QTest::newRow("root") << "/"
                          << "/"
                          << "";
}

void TestPubUtils::paths()
{
    QFETCH(QString, in);
    QFETCH(QString, normalized);
    QFETCH(QString, excluded);
    QCOMPARE(NormalizeDir(in), normalized);
    QCOMPARE(ExcludeTrailingDir(in), excluded);
}

void TestPubUtils::smallRoutines()
{
    QCOMPARE(LastCharPos(QLatin1Char('@'), QStringLiteral("a@b@c")), 4);
    QCOMPARE(LastCharPos(QLatin1Char('@'), QStringLiteral("abc")), 0);
    QCOMPARE(ReplaceChar(QStringLiteral("a\\b\\c"), QLatin1Char('\\'), QLatin1Char('/')),
             QStringLiteral("a/b/c"));
    for (QChar c : QStringLiteral("azAZ09"))
        QVERIFY(!IsWordDelimiter(c));
    for (QChar c : QStringLiteral(" _-.中é\t"))
        QVERIFY(IsWordDelimiter(c));
    QVERIFY(IsIntStr(QStringLiteral(" -0x1f")));
    QVERIFY(!IsIntStr(QStringLiteral("1 ")));
    QCOMPARE(HexToStr(QStringLiteral("4142")), QByteArray("AB"));
    QCOMPARE(StrToHex(QByteArray("AB")), QStringLiteral("4142"));
    QVERIFY(!GetLocalComputerName().isEmpty());
    QVERIFY(DirExists(homeDir()));
    QVERIFY(!DirExists(homeDir() + QStringLiteral("nope")));
    writeFile(homeDir() + QStringLiteral("file"), "x");
    QVERIFY(!DirExists(homeDir() + QStringLiteral("file")));
    QVERIFY(!DirExists(QString()));
}

void TestPubUtils::copyFolder()
{
    const QString src = homeDir() + QStringLiteral("src/");
    writeFile(src + QStringLiteral("a.txt"), "a");
    writeFile(src + QStringLiteral(".hidden"), "h");
    writeFile(src + QStringLiteral("sub/b.txt"), "b");
    const QString flat = homeDir() + QStringLiteral("out/flat");
    writeFile(flat + QStringLiteral("/a.txt"), "old");
    CopyFolder(src, flat, false);
    QCOMPARE(readFile(flat + QStringLiteral("/a.txt")), QByteArray("a")); // overwritten
    QCOMPARE(readFile(flat + QStringLiteral("/.hidden")), QByteArray("h"));
    QVERIFY(!QFileInfo::exists(flat + QStringLiteral("/sub")));

    const QString deep = homeDir() + QStringLiteral("out/deep/");
    CopyFolder(src, deep, true);
    QCOMPARE(readFile(deep + QStringLiteral("sub/b.txt")), QByteArray("b"));

    // A destination inside the source is not copied into itself.
    CopyFolder(src, src + QStringLiteral("copy"), true);
    QCOMPARE(readFile(src + QStringLiteral("copy/sub/b.txt")), QByteArray("b"));
    QVERIFY(!QFileInfo::exists(src + QStringLiteral("copy/copy")));

    QVERIFY_THROWS_EXCEPTION(EFileError, CopyFolder(src, QStringLiteral("  "), true));
    // A missing source copies nothing, but the destination is made.
    CopyFolder(homeDir() + QStringLiteral("missing"), homeDir() + QStringLiteral("made"), true);
    QVERIFY(DirExists(homeDir() + QStringLiteral("made")));
}

void TestPubUtils::deleteAndRecycle()
{
    const QString tree = homeDir() + QStringLiteral("tree/");
    writeFile(tree + QStringLiteral("x/y.txt"), "y");
    QVERIFY(DeleteFileTree(tree));
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(!DeleteFileTree(tree));
    writeFile(homeDir() + QStringLiteral("bin.txt"), "b");
    QVERIFY(RecycleFile(homeDir() + QStringLiteral("bin.txt")));
    QVERIFY(!QFileInfo::exists(homeDir() + QStringLiteral("bin.txt")));
    QVERIFY(!RecycleFile(homeDir() + QStringLiteral("bin.txt")));
}

void TestPubUtils::autoRun()
{
    const QString entry = AutoRunEntryPath(QStringLiteral("Notavo"));
    QVERIFY(entry.endsWith(QStringLiteral("/autostart/Notavo.desktop")));
    QVERIFY(entry.startsWith(QFile::decodeName(qgetenv("XDG_CONFIG_HOME"))));
    QVERIFY(SetAutoRun(true, false, QStringLiteral("Notavo"), QStringLiteral("/min")));
    const QString text = QString::fromUtf8(readFile(entry));
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    QVERIFY2(text.contains(QStringLiteral("\nExec=\"%1\" /min\n")
                                   .arg(QCoreApplication::applicationFilePath())),
             qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));
    QVERIFY(SetAutoRun(true, false, QStringLiteral("Notavo"), QString())); // rewritten
    QVERIFY(QString::fromUtf8(readFile(entry)).contains(QStringLiteral("\" \n")) == false);
    QVERIFY(SetAutoRun(false, false, QStringLiteral("Notavo"), QString()));
    QVERIFY(!QFileInfo::exists(entry));
    QVERIFY(SetAutoRun(false, false, QStringLiteral("Notavo"), QString())); // already gone
}

void TestPubUtils::appPath()
{
    QCOMPARE(GetAppPath(), homeDir());
    QCOMPARE(GetAppSubDir(QStringLiteral("Data")), homeDir() + QStringLiteral("Data/"));
    const QByteArray saved = qgetenv("NOTAVO_HOME");
    qunsetenv("NOTAVO_HOME");
    QCOMPARE(GetAppPath(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    qputenv("NOTAVO_HOME", saved);
    QCOMPARE(GetProgramDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));

    // A program installed where the user may not write keeps the user's files in the user's
    // data folder, and one the package installed does so even for root, who may write
    // there; NOTAVO_HOME always wins.
    struct Case
    {
        const char *home;
        bool writable;
        bool package;
        const char *userData;
        const char *expected;
    };
    const Case cases[] = {
            {"", true, false, "/home/u/.local/share", "/opt/Notavo/"},
            {"", false, false, "/home/u/.local/share", "/home/u/.local/share/Notavo/"},
            {"/srv/notes", false, false, "/home/u/.local/share", "/srv/notes/"},
            {" ", false, false, "/home/u/.local/share", "/home/u/.local/share/Notavo/"},
            {"", false, false, "", "/opt/Notavo/"}, // no home folder either: the program's own
            {"", true, true, "/root/.local/share", "/root/.local/share/Notavo/"},
            {"", false, true, "/home/u/.local/share", "/home/u/.local/share/Notavo/"},
            {"/srv/notes", true, true, "/root/.local/share", "/srv/notes/"},
    };
    for (const Case &c : cases) {
        QCOMPARE(ChooseAppPath(QString::fromUtf8(c.home), QStringLiteral("/opt/Notavo/"),
                               c.writable, QString::fromUtf8(c.userData), c.package),
                 QString::fromUtf8(c.expected));
    }
}

NOTAVO_TEST_CORE_MAIN(TestPubUtils)
#include "tst_pubutils.moc"
