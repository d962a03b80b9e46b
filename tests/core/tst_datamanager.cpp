#include "TestEnvironment.h"
#include "core/DataManager.h"
#include "core/Errors.h"
#include "core/FileUtils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using namespace notavo;
using namespace notavo::test;

namespace {
QByteArray utf16(const QString &s)
{
    return textcodec::encode(s, TextEncoding::Utf16LE);
}
QStringList titles(const TDataManager &store)
{
    QStringList t;
    for (const TPageItem &p : store.GetPages())
        t << p.Title;
    return t;
}
} // namespace

class TestDataManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void layoutIsByteExact();
    void scanRenumbers();
    void exchangeSort_data();
    void exchangeSort();
    void exchangeSortOrdersTiesAsExchanging();
    void readsPagesInPieces_data();
    void readsPagesInPieces();
    void largePageRoundTrip();
    void skipsHiddenFilesAndFolders();
    void lineBreaks_data();
    void lineBreaks();
    void moveSurvivesRestart();
    void deletePaths();
    void ansiPageIsConverted();
    void foreignFilesKeepTheirContent();
    void damagedPageKeepsOriginal();
    void dataPathIsAFile();
    void linksAndOddFiles();
    void linkOutOfDataIsNeverWritten();
    void staleTemporariesAreRemoved();
    void failedRenumberKeepsFiles();
    void pendingPage();
    void outOfRangeIsIgnored();
    void readOrderNumber_data();
    void readOrderNumber();
    void scannedTitles_data();
    void scannedTitles();
    void scanOfManyPages();
    void newFileName();
    void saveKeepsOutsideChange_data();
    void saveKeepsOutsideChange();

private:
    QString page(const QString &name) const { return m_data + name; }
    QString m_data;
};

void TestDataManager::init()
{
    resetHome();
    m_data = homeDir() + QStringLiteral("Data/");
}

void TestDataManager::layoutIsByteExact()
{
    TDataManager store(m_data);
    QCOMPARE(store.Count(), 0);
    QVERIFY(!QFileInfo::exists(m_data)); // created with the first page
    QCOMPARE(store.AddPage(QStringLiteral("a")), 0);
    QCOMPARE(store.AddPage(QStringLiteral("b")), 1);
    QCOMPARE(store.AddPage(QStringLiteral("c")), 2);
    QCOMPARE(readFile(store.Files().at(1)), utf16(QStringLiteral("1\r\nb\r\n\r\n")));
    store.SavePage(2, QStringLiteral("购物"), QStringLiteral("milk\r\nbread"));
    QCOMPARE(readFile(store.Files().at(2)),
             bytes("\xFF\xFE") +
                     bytes("2\0\r\0\n\0\x2D\x8D\x69\x72\r\0\n\0\r\0\n\0m\0i\0l\0k\0\r\0\n\0"
                           "b\0r\0e\0a\0d\0\r\0\n\0"));
    store.RenamePage(2, QStringLiteral("清单"));
    const TPageItem p = store.GetPage(2);
    QCOMPARE(p.Title, QStringLiteral("清单"));
    QCOMPARE(p.Content, QStringLiteral("milk\r\nbread\r\n"));
    QCOMPARE(p.Index, 2);

    // A title is one line of the file: a line break in it would push its second half into
    // the text at the next start.
    store.RenamePage(2, QStringLiteral("标题一\r\n标题二\n三"));
    QCOMPARE(store.GetPage(2).Title, QStringLiteral("标题一 标题二 三"));
    QCOMPARE(store.GetPage(2).Content, QStringLiteral("milk\r\nbread\r\n"));
    store.SavePage(1, QStringLiteral("x\ry"), QStringLiteral("z"));
    QCOMPARE(readFile(store.Files().at(1)), utf16(QStringLiteral("1\r\nx y\r\n\r\nz\r\n")));
}

void TestDataManager::scanRenumbers()
{
    writeFile(page("x.txt"), utf16("9\r\nnine\r\n\r\n"));
    writeFile(page("y.txt"), utf16("0\r\nzero\r\n\r\n"));
    writeFile(page("z.txt"), utf16("5\r\nfive\r\n\r\ntext\r\n"));
    TDataManager store(m_data);
    QCOMPARE(titles(store), (QStringList{"zero", "five", "nine"}));
    QCOMPARE(readFile(page("z.txt")), utf16("1\r\nfive\r\n\r\ntext\r\n"));
    QCOMPARE(readFile(page("x.txt")), utf16("2\r\nnine\r\n\r\n"));

    // Two pages with the same number get distinct numbers.
    writeFile(page("w.txt"), utf16("1\r\ndup\r\n\r\n"));
    store.Scan();
    QCOMPARE(store.Count(), 4);
    QList<int> numbers;
    for (const QString &f : store.Files())
        numbers << TDataManager::ReadOrderNumber(f).value_or(-1);
    QCOMPARE(numbers, (QList<int>{0, 1, 2, 3}));
}

void TestDataManager::exchangeSort_data()
{
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("sorted") << QList<int>{0, 1, 2} << QStringList{"a", "b", "c"};
    QTest::newRow("gaps") << QList<int>{9, 0, 5} << QStringList{"b", "c", "a"};
    // equal numbers are not kept in listing order: the swap of a with c moves a behind b
    QTest::newRow("duplicates") << QList<int>{2, 2, 1} << QStringList{"c", "b", "a"};
    QTest::newRow("all zero") << QList<int>{0, 0, 0} << QStringList{"a", "b", "c"};
    QTest::newRow("negative") << QList<int>{3, -1, 3} << QStringList{"b", "a", "c"};
}

void TestDataManager::exchangeSort()
{
    QFETCH(QList<int>, numbers);
    QFETCH(QStringList, order);
    QStringList files{"a", "b", "c"};
    TDataManager::ExchangeSort(files, numbers);
    QCOMPARE(files, order);
    QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
}

// The order the exchange itself gives: every pair (i, j > i) swaps when number j is smaller.
static QStringList exchangedOrder(const QList<int> &numbers)
{
    QList<QPair<int, int>> keys;
    for (int i = 0; i < numbers.size(); ++i)
        keys.append({numbers[i], i});
    for (int i = 0; i + 1 < keys.size(); ++i)
        for (int j = i + 1; j < keys.size(); ++j)
            if (keys[j].first < keys[i].first)
                std::swap(keys[i], keys[j]);
    QStringList order;
    for (const auto &key : keys)
        order << QString::number(key.second);
    return order;
}

void TestDataManager::exchangeSortOrdersTiesAsExchanging()
{
    // Many small folders with few distinct numbers (every kind of tie) and a few large ones,
    // also listed in descending order as some file systems list the newest file first.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 3000; ++round) {
        const int count = round < 2990 ? random.bounded(1, 13) : 400;
        const int spread = round % 3 == 0 ? 3 : 9;
        QList<int> numbers;
        for (int i = 0; i < count; ++i)
            numbers << (round % 7 == 0 ? count - i + random.bounded(2) : random.bounded(spread)) -
                               1;
        QStringList files;
        for (int i = 0; i < count; ++i)
            files << QString::number(i);
        const QList<int> given = numbers;
        TDataManager::ExchangeSort(files, numbers);
        if (files != exchangedOrder(given))
            QFAIL(qPrintable(QStringLiteral("numbers %1: %2 instead of %3")
                                     .arg(QVariant::fromValue(given).toStringList().join(u' '),
                                          files.join(u' '), exchangedOrder(given).join(u' '))));
        QVERIFY(std::is_sorted(numbers.begin(), numbers.end()));
    }
}

void TestDataManager::readsPagesInPieces_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Pieces are 1 MiB: characters cut at that boundary, odd ends, NULs, files without a mark.
    const qsizetype piece = qsizetype(1) << 20;
    const QByteArray filler(piece - 3, 'a');
    QTest::newRow("utf16le") << utf16(QStringLiteral("0\r\n页\r\n\r\n甲乙\r\n"));
    QTest::newRow("utf16le surrogate pair on the boundary")
            << utf16(QString(piece / 2 - 2, QLatin1Char('x')) + QStringLiteral("\U0001F600z"));
    QTest::newRow("utf16le odd end") << bytes("\xFF\xFE\x61\x00\x62");
    QTest::newRow("utf16le NUL") << bytes("\xFF\xFE\x61\x00\x00\x00");
    QTest::newRow("utf16be") << textcodec::encode(QStringLiteral("甲\r\n"), TextEncoding::Utf16BE);
    QTest::newRow("utf8 mark, character on the boundary")
            << QByteArray("\xEF\xBB\xBF") + filler + QStringLiteral("中文").toUtf8();
    QTest::newRow("utf8 mark, broken") << bytes("\xEF\xBB\xBF\x61\xC3");
    QTest::newRow("mark twice") << bytes("\xFF\xFE\xFF\xFE\x61\x00");
    QTest::newRow("no mark") << QStringLiteral("甲\r\n").toUtf8();
    QTest::newRow("gb18030") << bytes("\xB9\xBA\xCE\xEF a");
    QTest::newRow("empty") << QByteArray();
}

void TestDataManager::readsPagesInPieces()
{
    QFETCH(QByteArray, bytes);
    const QString path = page(QStringLiteral("p.txt"));
    writeFile(path, bytes);
    TextEncoding expectedEncoding;
    bool expectedClean = false;
    const QString expected = textcodec::decode(bytes, &expectedEncoding, &expectedClean);
    TextEncoding found;
    bool clean = !expectedClean;
    QCOMPARE(fileutils::readText(path, fileutils::MaxReadSize, &found, &clean), expected);
    QCOMPARE(int(found), int(expectedEncoding));
    QCOMPARE(clean, expectedClean);
    QCOMPARE(fileutils::isCleanText(path), expectedClean);
}

void TestDataManager::largePageRoundTrip()
{
    // A page of 200,000 lines comes back as it went in, and its file has the layout.
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("%1 行\u00A0\u3000x\n").arg(i);
    TDataManager store(m_data);
    store.AddPage(QStringLiteral("大"));
    store.SavePage(0, QStringLiteral("大"), text);
    const QString crlf = QString(text).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QCOMPARE(readFile(store.Files().at(0)), utf16(QStringLiteral("0\r\n大\r\n\r\n") + crlf));
    QCOMPARE(TPageFile::encodedSize(0, QStringLiteral("大"), text),
             readFile(store.Files().at(0)).size());
    const TPageItem item = store.GetPage(0);
    QCOMPARE(item.Title, QStringLiteral("大"));
    QCOMPARE(item.Content, crlf);
}

void TestDataManager::skipsHiddenFilesAndFolders()
{
    writeFile(page("a.txt"), utf16("0\r\nA\r\n\r\n"));
    writeFile(page(".hidden.txt"), utf16("1\r\nH\r\n\r\n"));
    writeFile(page("B.TXT"), utf16("1\r\nB\r\n\r\n"));
    writeFile(page("notes.md"), utf16("2\r\nM\r\n\r\n"));
    QDir().mkpath(page("folder.txt"));
    // The messenger's log in Data (a backup made into Data left it there) is not a page, and
    // it stays as it was.
    writeFile(page("chat.txt"), utf16("2010-01-01 张三：\r\n你好\r\n\r\n"));
    writeFile(page("Chat_Bak.txt"), utf16("x\r\n"));
    TDataManager store(m_data);
    QCOMPARE(titles(store), (QStringList{"A", "B"}));
    QCOMPARE(readFile(page("chat.txt")), utf16("2010-01-01 张三：\r\n你好\r\n\r\n"));
}

void TestDataManager::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("content");
    QTest::newRow("no final break") << "a\r\nb"
                                    << "a\r\nb\r\n";
    QTest::newRow("final break") << "a\r\nb\r\n"
                                 << "a\r\nb\r\n";
    QTest::newRow("lone LF") << "a\nb"
                             << "a\r\nb\r\n";
    QTest::newRow("lone CR") << "a\rb"
                             << "a\r\nb\r\n";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank lines kept") << "\r\n\r\nx\r\n\r\n"
                                      << "\r\n\r\nx\r\n\r\n";
}

void TestDataManager::lineBreaks()
{
    QFETCH(QString, text);
    QFETCH(QString, content);
    TDataManager store(m_data);
    store.AddPage(QStringLiteral("t"));
    store.SavePage(0, QStringLiteral("t"), text);
    QCOMPARE(store.GetPage(0).Content, content);
    QCOMPARE(readFile(store.Files().at(0)), utf16(QStringLiteral("0\r\nt\r\n\r\n") + content));
}

void TestDataManager::moveSurvivesRestart()
{
    {
        TDataManager store(m_data);
        for (const char *t : {"one", "two", "three"})
            store.AddPage(QLatin1String(t));
        store.MovePage(0, 2);
        QCOMPARE(titles(store), (QStringList{"two", "three", "one"}));
    }
    TDataManager again(m_data);
    QCOMPARE(titles(again), (QStringList{"two", "three", "one"}));
    again.MovePage(2, 0);
    QCOMPARE(titles(TDataManager(m_data)), (QStringList{"one", "two", "three"}));
}

void TestDataManager::deletePaths()
{
    TDataManager store(m_data);
    for (const char *t : {"keep", "bin", "gone"})
        store.AddPage(QLatin1String(t));
    const QString binned = store.Files().at(1);
    const QString gone = store.Files().at(2);
    store.DeletePage(1, true);
    QVERIFY(!QFileInfo::exists(binned));
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                          QStringLiteral("/Trash/files/") + QFileInfo(binned).fileName();
    QVERIFY2(QFileInfo::exists(trash), qPrintable(trash));
    QCOMPARE(titles(store), (QStringList{"keep", "gone"}));
    QCOMPARE(TDataManager::ReadOrderNumber(gone), std::optional<int>(1)); // renumbered

    store.DeletePage(1, false);
    QVERIFY(!QFileInfo::exists(gone));
    store.DeletePage(0, false);
    QCOMPARE(store.Count(), 0);
    QVERIFY(QDir(m_data).exists());
    QVERIFY(QDir(m_data).isEmpty());
}

void TestDataManager::ansiPageIsConverted()
{
    // "0", "购物", "", "牛奶" in the Chinese code page, as an older tool wrote it
    writeFile(page("old.txt"), QByteArray("0\r\n\xB9\xBA\xCE\xEF\r\n\r\n\xC5\xA3\xC4\xCC\r\n"));
    TDataManager store(m_data);
    TPageItem p = store.GetPage(0);
    QCOMPARE(p.Title, QStringLiteral("购物"));
    QCOMPARE(p.Content, QStringLiteral("牛奶\r\n"));
    store.Renumber();
    QCOMPARE(readFile(page("old.txt")), utf16(QStringLiteral("0\r\n购物\r\n\r\n牛奶\r\n")));
}

void TestDataManager::foreignFilesKeepTheirContent()
{
    writeFile(page("plain.txt"), QByteArray("hello\r\nworld"));
    writeFile(page("short.txt"), utf16("1\r\nTitle only"));
    writeFile(page("third.txt"), utf16("2\r\nT\r\nfirst text line\r\nsecond\r\n"));
    writeFile(page("empty.txt"), QByteArray());
    TDataManager store(m_data);
    QHash<QString, TPageItem> byName;
    for (const TPageItem &p : store.GetPages())
        byName.insert(QFileInfo(p.FileName).fileName(), p);
    QCOMPARE(byName.value("plain.txt").Title, QStringLiteral("plain"));
    QCOMPARE(byName.value("plain.txt").Content, QStringLiteral("hello\r\nworld\r\n"));
    QCOMPARE(byName.value("short.txt").Title, QStringLiteral("Title only"));
    QCOMPARE(byName.value("short.txt").Content, QString());
    QCOMPARE(byName.value("third.txt").Content, QStringLiteral("first text line\r\nsecond\r\n"));
    QCOMPARE(byName.value("empty.txt").Title, QStringLiteral("empty"));

    store.Renumber(); // rewrites all four in the page layout, with everything they held
    for (int i = 0; i < store.Count(); ++i) {
        const TPageItem before = byName.value(QFileInfo(store.Files().at(i)).fileName());
        const TPageItem after = store.GetPage(i);
        QCOMPARE(after.Title, before.Title);
        QCOMPARE(after.Content, before.Content);
        QCOMPARE(TDataManager::ReadOrderNumber(after.FileName), std::optional<int>(i));
    }
    const QByteArray plain = readFile(page("plain.txt"));
    QVERIFY(plain.startsWith("\xFF\xFE"));
    QVERIFY(textcodec::decode(plain).endsWith(
            QStringLiteral("\r\nplain\r\n\r\nhello\r\nworld\r\n")));
}

void TestDataManager::damagedPageKeepsOriginal()
{
    const QByteArray junk("0\r\nT\r\n\r\n\x81\x30\xFF\xFF\x00\x01", 14);
    writeFile(page("bad.txt"), junk);
    TDataManager store(m_data);
    store.SavePage(0, QStringLiteral("T"), QStringLiteral("replaced"));
    QCOMPARE(readFile(page("bad.txt.orig")), junk);
    QCOMPARE(store.GetPage(0).Content, QStringLiteral("replaced\r\n"));
    store.SavePage(0, QStringLiteral("T"), QStringLiteral("again")); // the first copy stays
    QCOMPARE(readFile(page("bad.txt.orig")), junk);
}

void TestDataManager::dataPathIsAFile()
{
    writeFile(homeDir() + QStringLiteral("Data"), QByteArray("not a folder"));
    TDataManager store(m_data);
    QCOMPARE(store.Count(), 0);
    QVERIFY_THROWS_EXCEPTION(EFileError, store.AddPage(QStringLiteral("x")));
    QCOMPARE(store.Count(), 0);
    QCOMPARE(readFile(homeDir() + QStringLiteral("Data")), QByteArray("not a folder"));
}

void TestDataManager::linksAndOddFiles()
{
    const QString outside = homeDir() + QStringLiteral("outside/passwd");
    writeFile(outside, QByteArray("root:x:0:0::/root:/bin/sh\n"));
    writeFile(page("a.txt"), utf16("0\r\nA\r\n\r\n"));
    QVERIFY(QFile::link(outside, page("out.txt")));
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), page("zero.txt")));
    QVERIFY(QFile::link(page("a.txt"), page("inside.txt")));
    QVERIFY(QFile::link(page("gone.txt"), page("dangling.txt")));
    // A name that is not UTF-8 cannot be named through a QString: made with the raw bytes.
    const QByteArray raw = QFile::encodeName(m_data) + QByteArray("bad\xff\xfe.txt");
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    TDataManager store(m_data);
    QStringList names;
    for (const QString &f : store.Files())
        names << QFileInfo(f).fileName();
    names.sort();
    QCOMPARE(names, (QStringList{"a.txt", "inside.txt"}));
    const QString report = store.UnreadableFiles().join(QLatin1Char('\n'));
    for (const char *listed : {"out.txt", "zero.txt", "dangling.txt", "bad"})
        QVERIFY2(report.contains(QLatin1String(listed)), qPrintable(report));
    QCOMPARE(store.UnreadableFiles().size(), 4);
    QCOMPARE(readFile(outside), QByteArray("root:x:0:0::/root:/bin/sh\n"));
    ::unlink(raw.constData()); // the folder's removal cannot name it either
}

void TestDataManager::linkOutOfDataIsNeverWritten()
{
    // A page file replaced by a link after the scan: saving, renaming and renumbering refuse.
    writeFile(page("a.txt"), utf16("0\r\nA\r\n\r\n"));
    writeFile(page("b.txt"), utf16("1\r\nB\r\n\r\n"));
    TDataManager store(m_data);
    const QString outside = homeDir() + QStringLiteral("outside.txt");
    writeFile(outside, QByteArray("keep"));
    QVERIFY(QFile::remove(page("b.txt")));
    QVERIFY(QFile::link(outside, page("b.txt")));
    const int b = store.Files().indexOf(page("b.txt"));
    QVERIFY(b >= 0);
    QVERIFY_THROWS_EXCEPTION(EFileError,
                             store.SavePage(b, QStringLiteral("B"), QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(EFileError, store.RenamePage(b, QStringLiteral("C")));
    QVERIFY_THROWS_EXCEPTION(EFileError, store.MovePage(b, 1 - b));
    QCOMPARE(readFile(outside), QByteArray("keep"));
}

void TestDataManager::staleTemporariesAreRemoved()
{
    const QString guid = QStringLiteral("{0A1B2C3D-1111-2222-3333-444455556666}.txt");
    writeFile(page(guid), utf16("0\r\nA\r\n\r\n"));
    writeFile(page(guid + QStringLiteral(".aB3xYz")), QByteArray("half a save"));
    writeFile(page(QStringLiteral("notes.txt.backup")), QByteArray("the user's"));
    writeFile(page(guid + QStringLiteral(".toolong1")), QByteArray("not ours"));
    TDataManager store(m_data);
    QVERIFY(!QFileInfo::exists(page(guid + QStringLiteral(".aB3xYz"))));
    QVERIFY(QFileInfo::exists(page(QStringLiteral("notes.txt.backup"))));
    QVERIFY(QFileInfo::exists(page(guid + QStringLiteral(".toolong1"))));
    QCOMPARE(store.Count(), 1);
}

void TestDataManager::failedRenumberKeepsFiles()
{
    writeFile(page("x.txt"), utf16("9\r\nnine\r\n\r\n"));
    writeFile(page("y.txt"), utf16("0\r\nzero\r\n\r\n"));
    writeFile(page("z.txt"), utf16("5\r\nfive\r\n\r\n"));
    // The superuser writes through permissions: an immutable folder stops even it.
    if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_data}) != 0)
        QSKIP("chattr +i is not available here");
    const auto unlock = qScopeGuard([this] {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_data});
    });
    QFile probe(page("probe"));
    if (probe.open(QIODevice::WriteOnly))
        QSKIP("the immutable flag does not stop writes here");
    TDataManager store(m_data);
    QVERIFY(!store.ScanError().isEmpty());
    QCOMPARE(titles(store), (QStringList{"zero", "five", "nine"}));
    QCOMPARE(readFile(page("x.txt")), utf16("9\r\nnine\r\n\r\n"));
    QCOMPARE(readFile(page("z.txt")), utf16("5\r\nfive\r\n\r\n"));
}

void TestDataManager::pendingPage()
{
    TDataManager store(m_data);
    store.AddPage(QStringLiteral("a"));
    const int p = store.AddPendingPage();
    QCOMPARE(p, 1);
    QVERIFY(!QFileInfo::exists(store.Files().at(p)));
    store.Renumber(); // a page without its file yet is passed over
    store.MovePage(1, 0);
    QVERIFY(!QFileInfo::exists(store.Files().at(0)));
    QCOMPARE(readFile(store.Files().at(1)), utf16("1\r\na\r\n\r\n"));
    store.SavePage(0, QStringLiteral("b"), QStringLiteral("text"));
    QCOMPARE(readFile(store.Files().at(0)), utf16("0\r\nb\r\n\r\ntext\r\n"));
    const int q = store.AddPendingPage();
    store.DeletePage(q, true);
    QCOMPARE(store.Count(), 2);
}

void TestDataManager::outOfRangeIsIgnored()
{
    TDataManager store(m_data);
    store.AddPage(QStringLiteral("only"));
    const QByteArray before = readFile(store.Files().at(0));
    store.SavePage(1, QStringLiteral("x"), QStringLiteral("y"));
    store.SavePage(-1, QStringLiteral("x"), QStringLiteral("y"));
    store.RenamePage(3, QStringLiteral("x"));
    store.DeletePage(1, false);
    store.MovePage(0, 1);
    store.MovePage(0, 0);
    QCOMPARE(store.Count(), 1);
    QCOMPARE(readFile(store.Files().at(0)), before);
    QCOMPARE(store.GetPage(7).FileName, QString());
}

void TestDataManager::readOrderNumber_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("number"); // -1: not found
    QTest::newRow("utf16") << utf16("12\r\nx") << 12;
    QTest::newRow("hex") << utf16("0x1F\r\n") << 31;
    QTest::newRow("dollar ansi") << QByteArray("$a\nx") << 10;
    QTest::newRow("leading space") << utf16(" 7") << 7;
    QTest::newRow("trailing space") << utf16("7 \r\n") << -1;
    QTest::newRow("word") << utf16("seven\r\n") << -1;
    QTest::newRow("empty file") << QByteArray() << -1;
    QTest::newRow("bom only") << QByteArray("\xFF\xFE") << -1;
}

void TestDataManager::readOrderNumber()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, number);
    writeFile(page("n.txt"), bytes);
    QCOMPARE(TDataManager::ReadOrderNumber(page("n.txt")).value_or(-1), number);
    QVERIFY(!TDataManager::ReadOrderNumber(page("missing.txt")));
}

void TestDataManager::scannedTitles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("known"); // whether the scan can tell the title from the head

    const QString longText = QString(5000, QChar(0x4E2D)) + QStringLiteral("\r\n");
    QTest::newRow("short page") << utf16(QStringLiteral("0\r\n购物\r\n\r\nmilk\r\n")) << true;
    QTest::newRow("long page") << utf16(QStringLiteral("0\r\n购物\r\n\r\n") + longText) << true;
    QTest::newRow("title past the head")
            << utf16(QStringLiteral("0\r\n") + QString(3000, QLatin1Char('t')) +
                     QStringLiteral("\r\n\r\n") + longText)
            << false;
    // The head ends inside a character: it must not make the head look like another encoding.
    QTest::newRow("utf8, head ends inside a character")
            << (QStringLiteral("0\n标题x\n\n") + QString(2000, QChar(0x4E2D))).toUtf8() << true;
    QTest::newRow("utf8, one long line after the title")
            << (QStringLiteral("0\r标题x\r\r") + QString(2000, QChar(0x4E2D))).toUtf8() << true;
    QTest::newRow("gb18030") << bytes("0\r\n\xB9\xBA\xCE\xEF\r\n\r\na\r\n") << true;
    QTest::newRow("no number") << utf16(QStringLiteral("just text\r\n")) << true;
    QTest::newRow("number only") << utf16(QStringLiteral("7\r\n")) << true;
    QTest::newRow("exactly the head")
            << utf16(QStringLiteral("0\r\nt\r\n\r\n") + QString(2039, QLatin1Char('a'))) << true;
    QTest::newRow("empty") << QByteArray() << true;
}

// The scan reads the titles from the heads of the files, and each is what reading the page
// gives; where the head cannot tell, the title is left null for the page to be read.
void TestDataManager::scannedTitles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, known);
    if (QTest::currentDataTag() == QLatin1String("exactly the head"))
        QCOMPARE(bytes.size(), 4096);
    writeFile(page(QStringLiteral("p.txt")), bytes);
    TDataManager store(m_data);
    QCOMPARE(store.Count(), 1);
    const QStringList titles = store.TakeScannedTitles();
    QCOMPARE(titles.size(), 1);
    QCOMPARE(titles.at(0).isNull(), !known);
    if (known)
        QCOMPARE(titles.at(0), store.GetPage(0).Title);
    QVERIFY(store.TakeScannedTitles().isEmpty());
}

// Many pages are read by two threads; the pages still come in their order, each with its own
// title, and the odd files among them go the careful way.
void TestDataManager::scanOfManyPages()
{
    constexpr int count = 600;
    for (int i = 0; i < count; ++i) {
        const int number = (i * 7) % count; // listed out of order
        writeFile(page(QStringLiteral("p%1.txt").arg(i)),
                  utf16(QStringLiteral("%1\r\n页%1\r\n\r\ntext %1\r\n").arg(number)));
    }
    QVERIFY(QDir().mkpath(page(QStringLiteral("folder.txt"))));
    QVERIFY(QFile::link(page(QStringLiteral("p1.txt")), page(QStringLiteral("link.txt"))));
    TDataManager store(m_data);
    QCOMPARE(store.Count(), count + 1);
    const QStringList titles = store.TakeScannedTitles();
    QCOMPARE(titles.size(), count + 1);
    int links = 0;
    for (int i = 0; i < store.Count(); ++i) {
        const TPageItem item = store.GetPage(i);
        QCOMPARE(titles.at(i), item.Title);
        links += item.FileName.endsWith(QLatin1String("link.txt")) ? 1 : 0;
    }
    QCOMPARE(links, 1);
    QCOMPARE(store.GetPage(0).Title, QStringLiteral("页0"));
    QCOMPARE(store.GetPage(count).Title, QStringLiteral("页%1").arg(count - 1));
    QVERIFY(store.UnreadableFiles().isEmpty());
}

void TestDataManager::newFileName()
{
    const QString name = TDataManager::NewFileName(m_data);
    QVERIFY(name.startsWith(m_data));
    static const QRegularExpression guid(QStringLiteral(
            "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.txt$"));
    QVERIFY2(guid.match(QFileInfo(name).fileName()).hasMatch(), qPrintable(name));
    QVERIFY(TDataManager::NewFileName(m_data) != name);
}

// How another program changes a page file while the notes are open.
enum class OutsideWrite {
    None,       // nothing happens outside
    Touch,      // only the time changes (a backup tool that keeps the content)
    InPlace,    // an editor that truncates the file and writes it again
    ByRename,   // a sync tool: a temporary beside the file, renamed over it
    NumberOnly, // only the position line changes
};

void TestDataManager::saveKeepsOutsideChange_data()
{
    QTest::addColumn<OutsideWrite>("write");
    QTest::addColumn<QString>("outsideText");
    QTest::addColumn<bool>("keptApart");
    QTest::newRow("no outside change") << OutsideWrite::None << QString() << false;
    QTest::newRow("time only") << OutsideWrite::Touch << QString() << false;
    QTest::newRow("number line only") << OutsideWrite::NumberOnly << QString() << false;
    QTest::newRow("written in place")
            << OutsideWrite::InPlace << QStringLiteral("外面改的") << true;
    QTest::newRow("renamed over") << OutsideWrite::ByRename << QStringLiteral("同步来的") << true;
    QTest::newRow("same text in place")
            << OutsideWrite::InPlace << QStringLiteral("original") << false;
    QTest::newRow("same size in place")
            << OutsideWrite::InPlace << QStringLiteral("0riginal") << true;
}

// A page changed by another program after the notes read it is never written over: the
// save keeps the other version as a page file of its own.
void TestDataManager::saveKeepsOutsideChange()
{
    QFETCH(OutsideWrite, write);
    QFETCH(QString, outsideText);
    QFETCH(bool, keptApart);
    TDataManager store(m_data);
    store.AddPage(QStringLiteral("笔记"));
    store.SavePage(0, QStringLiteral("笔记"), QStringLiteral("original"));
    store.GetPage(0); // what the window shows
    const QString path = store.Files().at(0);
    const QByteArray outside = utf16(QStringLiteral("0\r\n笔记\r\n\r\n%1\r\n").arg(outsideText));
    QTest::qSleep(20); // a time stamp of its own
    switch (write) {
    case OutsideWrite::None:
        break;
    case OutsideWrite::Touch: {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5),
                              QFileDevice::FileModificationTime));
        break;
    }
    case OutsideWrite::NumberOnly:
        writeFile(path, utf16(QStringLiteral("7\r\n笔记\r\n\r\noriginal\r\n")));
        break;
    case OutsideWrite::InPlace:
        writeFile(path, outside);
        break;
    case OutsideWrite::ByRename:
        writeFile(path + QStringLiteral(".sync-tmp"), outside);
        QCOMPARE(::rename(QFile::encodeName(path + QStringLiteral(".sync-tmp")).constData(),
                          QFile::encodeName(path).constData()),
                 0);
        break;
    }
    store.SavePage(0, QStringLiteral("笔记"), QStringLiteral("mine"));

    QCOMPARE(readFile(path), utf16("0\r\n笔记\r\n\r\nmine\r\n"));
    QStringList others = QDir(m_data).entryList({QStringLiteral("*.txt")}, QDir::Files);
    others.removeOne(QFileInfo(path).fileName());
    QCOMPARE(others.size(), keptApart ? 1 : 0);
    if (keptApart) {
        QCOMPARE(readFile(m_data + others.at(0)),
                 utf16(QStringLiteral("1\r\n笔记（外部修改）\r\n\r\n%1\r\n").arg(outsideText)));
        // Saving again writes over nothing more.
        store.SavePage(0, QStringLiteral("笔记"), QStringLiteral("mine again"));
        QCOMPARE(QDir(m_data).entryList({QStringLiteral("*.txt")}, QDir::Files).size(), 2);
    }
}

NOTAVO_TEST_CORE_MAIN(TestDataManager)
#include "tst_datamanager.moc"
