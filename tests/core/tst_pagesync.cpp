#include "TestEnvironment.h"
#include "core/DataManager.h"
#include "core/PageSync.h"
#include "core/TextCodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>

#include <cstdio>

using namespace notavo;
using namespace notavo::test;

namespace {

QByteArray utf16(const QString &s)
{
    return textcodec::encode(s, TextEncoding::Utf16LE);
}

QByteArray pageBytes(int number, const QString &title, const QString &text)
{
    return utf16(QStringLiteral("%1\r\n%2\r\n\r\n%3").arg(number).arg(title, text));
}

// The window as the sync sees it: titles, texts and unsaved marks.
class FakeViews : public IPageViews
{
public:
    QStringList titles;
    QStringList texts;
    QList<bool> unsaved;
    int reloads = 0;

    int PageCount() const override { return static_cast<int>(titles.size()); }
    QString PageTitle(int index) const override { return titles.at(index); }
    bool HasUnsavedEdits(int index) const override { return unsaved.at(index); }
    void ReloadPage(int index, const QString &title, const QString &text) override
    {
        titles[index] = title;
        texts[index] = text;
        unsaved[index] = false;
        ++reloads;
    }
    void AppendPage(const QString &title, const QString &text) override
    {
        titles << title;
        texts << text;
        unsaved << false;
    }
    void RemovePage(int index) override
    {
        titles.removeAt(index);
        texts.removeAt(index);
        unsaved.removeAt(index);
    }
    void PagesChanged() override {}
    void load(TDataManager &store)
    {
        for (const TPageItem &item : store.GetPages())
            AppendPage(item.Title, item.Content);
    }
};

// How another program puts its version of a page file in place.
enum class Writer { InPlace, ByRename };

void writeAs(Writer writer, const QString &path, const QByteArray &bytes)
{
    if (writer == Writer::InPlace) {
        writeFile(path, bytes);
        return;
    }
    const QString temporary = path + QStringLiteral(".partial");
    writeFile(temporary, bytes);
    QCOMPARE(std::rename(QFile::encodeName(temporary).constData(),
                         QFile::encodeName(path).constData()),
             0);
}

} // namespace

class TestPageSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void rule_data();
    void rule();
    void changeOfOnePage_data();
    void changeOfOnePage();
    void ownWritesAreNotChanges();
    void newFilesBecomePages();
    void removedFiles();
    void savedOverOutsideChangeIsAdopted();
    void watchesFollowRenames_data();
    void watchesFollowRenames();
    void looksWhileAFileKeepsChanging();

private:
    QString m_data;
};

void TestPageSync::init()
{
    resetHome();
    m_data = homeDir() + QStringLiteral("Data/");
}

void TestPageSync::rule_data()
{
    QTest::addColumn<TFileState>("state");
    QTest::addColumn<bool>("unsaved");
    QTest::addColumn<TSyncAction>("action");
    QTest::newRow("same") << TFileState::Same << false << TSyncAction::None;
    QTest::newRow("same, unsaved") << TFileState::Same << true << TSyncAction::None;
    QTest::newRow("changed") << TFileState::Changed << false << TSyncAction::Reload;
    QTest::newRow("changed, unsaved") << TFileState::Changed << true << TSyncAction::KeepBoth;
    QTest::newRow("removed") << TFileState::Removed << false << TSyncAction::RemovePage;
    QTest::newRow("removed, unsaved") << TFileState::Removed << true << TSyncAction::KeepPage;
}

void TestPageSync::rule()
{
    QFETCH(TFileState, state);
    QFETCH(bool, unsaved);
    QFETCH(TSyncAction, action);
    QCOMPARE(syncActionFor(state, unsaved), action);
}

void TestPageSync::changeOfOnePage_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("unsaved");
    QTest::newRow("in place") << Writer::InPlace << QStringLiteral("笔记") << false;
    QTest::newRow("by rename") << Writer::ByRename << QStringLiteral("笔记") << false;
    QTest::newRow("title too") << Writer::ByRename << QStringLiteral("新标题") << false;
    QTest::newRow("in place, unsaved") << Writer::InPlace << QStringLiteral("笔记") << true;
    QTest::newRow("by rename, unsaved") << Writer::ByRename << QStringLiteral("笔记") << true;
    QTest::newRow("title too, unsaved") << Writer::ByRename << QStringLiteral("新标题") << true;
}

// A page changed outside shows the new version, or keeps the user's edits and becomes two
// pages; after the next save both versions are in files and neither was written over.
void TestPageSync::changeOfOnePage()
{
    QFETCH(Writer, writer);
    QFETCH(QString, title);
    QFETCH(bool, unsaved);
    writeFile(m_data + QStringLiteral("a.txt"), pageBytes(0, QStringLiteral("首页"), "one\r\n"));
    writeFile(m_data + QStringLiteral("b.txt"), pageBytes(1, QStringLiteral("笔记"), "old\r\n"));
    TDataManager store(m_data);
    FakeViews views;
    views.load(store);
    TPageSync sync(store, views);
    QSignalSpy notices(&sync, &TPageSync::notice);
    sync.Start();
    if (unsaved) {
        views.texts[1] = QStringLiteral("mine\r\n");
        views.unsaved[1] = true;
    }
    writeAs(writer, m_data + QStringLiteral("b.txt"), pageBytes(1, title, "theirs\r\n"));
    sync.Check();

    if (!unsaved) {
        QCOMPARE(views.titles, (QStringList{"首页", title}));
        QCOMPARE(views.texts.at(1), QStringLiteral("theirs\r\n"));
        QCOMPARE(views.reloads, 1);
        QCOMPARE(notices.size(), 0);
        return;
    }
    const QString kept = title + QStringLiteral("（外部修改）");
    QCOMPARE(views.titles, (QStringList{"首页", "笔记", kept}));
    QCOMPARE(views.texts.at(1), QStringLiteral("mine\r\n"));
    QCOMPARE(views.texts.at(2), QStringLiteral("theirs\r\n"));
    QCOMPARE(views.reloads, 0);
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.at(0).at(0).toString().contains(kept));
    QCOMPARE(store.Count(), 3);
    QCOMPARE(readFile(store.Files().at(2)), pageBytes(2, kept, "theirs\r\n"));

    // The save point: the edits reach their file, nothing more is kept, nothing is lost.
    store.SavePage(1, views.titles.at(1), views.texts.at(1));
    sync.Check();
    QCOMPARE(store.Count(), 3);
    QCOMPARE(views.PageCount(), 3);
    QCOMPARE(readFile(m_data + QStringLiteral("b.txt")), pageBytes(1, "笔记", "mine\r\n"));
    QCOMPARE(notices.size(), 1);
}

void TestPageSync::ownWritesAreNotChanges()
{
    TDataManager store(m_data);
    store.AddPage(QStringLiteral("a"));
    FakeViews views;
    views.load(store);
    TPageSync sync(store, views);
    QSignalSpy notices(&sync, &TPageSync::notice);
    sync.Start();
    store.SavePage(0, QStringLiteral("a"), QStringLiteral("text"));
    store.RenamePage(0, QStringLiteral("b"));
    views.titles[0] = QStringLiteral("b");
    store.AddPage(QStringLiteral("c"));
    views.AppendPage(QStringLiteral("c"), QString());
    store.MovePage(1, 0);
    views.titles.move(1, 0);
    views.texts.move(1, 0);
    sync.Check();
    QCOMPARE(views.reloads, 0);
    QCOMPARE(views.titles, (QStringList{"c", "b"}));
    QCOMPARE(store.Count(), 2);
    QCOMPARE(notices.size(), 0);
    QCOMPARE(QDir(m_data).entryList(QDir::Files).size(), 2);
}

void TestPageSync::newFilesBecomePages()
{
    writeFile(m_data + QStringLiteral("a.txt"), pageBytes(0, QStringLiteral("a"), ""));
    TDataManager store(m_data);
    FakeViews views;
    views.load(store);
    TPageSync sync(store, views);
    sync.Start();
    writeAs(Writer::ByRename, m_data + QStringLiteral("z.txt"), pageBytes(0, "从外面来", "x\r\n"));
    // Neither hidden files nor other names are pages.
    writeFile(m_data + QStringLiteral(".hidden.txt"), pageBytes(0, "hidden", ""));
    writeFile(m_data + QStringLiteral("notes.md"), "md");
    writeFile(m_data + QStringLiteral("chat.txt"), "log");
    sync.Check();
    QCOMPARE(views.titles, (QStringList{"a", "从外面来"}));
    QCOMPARE(store.Count(), 2);
    // It takes its place in the order.
    QCOMPARE(readFile(m_data + QStringLiteral("z.txt")), pageBytes(1, "从外面来", "x\r\n"));
    sync.Check();
    QCOMPARE(views.PageCount(), 2);
}

void TestPageSync::removedFiles()
{
    writeFile(m_data + QStringLiteral("a.txt"), pageBytes(0, QStringLiteral("a"), "1\r\n"));
    writeFile(m_data + QStringLiteral("b.txt"), pageBytes(1, QStringLiteral("b"), "2\r\n"));
    writeFile(m_data + QStringLiteral("c.txt"), pageBytes(2, QStringLiteral("c"), "3\r\n"));
    TDataManager store(m_data);
    FakeViews views;
    views.load(store);
    TPageSync sync(store, views);
    QSignalSpy notices(&sync, &TPageSync::notice);
    sync.Start();
    views.unsaved[2] = true;
    views.texts[2] = QStringLiteral("3 edited\r\n");
    QVERIFY(QFile::remove(m_data + QStringLiteral("a.txt")));
    QVERIFY(QFile::remove(m_data + QStringLiteral("c.txt")));
    sync.Check();
    QCOMPARE(views.titles, (QStringList{"b", "c"}));
    QCOMPARE(store.Count(), 2);
    QCOMPARE(readFile(m_data + QStringLiteral("b.txt")), pageBytes(0, "b", "2\r\n"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.at(0).at(0).toString().contains(QStringLiteral("“c”")));
    sync.Check(); // said once
    QCOMPARE(notices.size(), 1);
    // The kept page is written again at the save point.
    store.SavePage(1, views.titles.at(1), views.texts.at(1));
    QCOMPARE(readFile(m_data + QStringLiteral("c.txt")), pageBytes(1, "c", "3 edited\r\n"));
    sync.Check();
    QCOMPARE(views.PageCount(), 2);
}

// A save that finds the file changed keeps the other version; the next look shows it as a
// page and tells the user.
void TestPageSync::savedOverOutsideChangeIsAdopted()
{
    writeFile(m_data + QStringLiteral("a.txt"), pageBytes(0, QStringLiteral("a"), "1\r\n"));
    TDataManager store(m_data);
    FakeViews views;
    views.load(store);
    TPageSync sync(store, views);
    QSignalSpy notices(&sync, &TPageSync::notice);
    sync.Start();
    writeAs(Writer::ByRename, m_data + QStringLiteral("a.txt"), pageBytes(0, "a", "theirs\r\n"));
    store.SavePage(0, QStringLiteral("a"), QStringLiteral("mine")); // before any look
    sync.Check();
    QCOMPARE(views.titles, (QStringList{"a", "a（外部修改）"}));
    QCOMPARE(views.texts.at(1), QStringLiteral("theirs\r\n"));
    QCOMPARE(readFile(m_data + QStringLiteral("a.txt")), pageBytes(0, "a", "mine\r\n"));
    QCOMPARE(notices.size(), 1);
}

void TestPageSync::watchesFollowRenames_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("in place") << Writer::InPlace;
    QTest::newRow("by rename") << Writer::ByRename;
}

// Through the watcher: every change is seen, also after a rename replaced the watched file.
void TestPageSync::watchesFollowRenames()
{
    QFETCH(Writer, writer);
    writeFile(m_data + QStringLiteral("a.txt"), pageBytes(0, QStringLiteral("a"), "0\r\n"));
    TDataManager store(m_data);
    FakeViews views;
    views.load(store);
    TPageSync sync(store, views);
    sync.SetDelay(50);
    sync.Start();
    const QString path = QDir::cleanPath(m_data + QStringLiteral("a.txt"));
    // One watch on the folder, however many pages.
    QCOMPARE(sync.WatchedPaths(), QStringList{QDir::cleanPath(m_data)});
    for (int round = 1; round <= 3; ++round) {
        const QString text = QStringLiteral("%1\r\n").arg(round);
        writeAs(writer, path, pageBytes(0, "a", text));
        QTRY_COMPARE_WITH_TIMEOUT(views.texts.at(0), text, 5000);
        QCOMPARE(sync.WatchedPaths(), QStringList{QDir::cleanPath(m_data)});
    }
    QCOMPARE(views.reloads, 3);
}

// Events that never pause (a log-like writer) still get a look within the longest delay.
void TestPageSync::looksWhileAFileKeepsChanging()
{
    writeFile(m_data + QStringLiteral("a.txt"), pageBytes(0, QStringLiteral("a"), "0\r\n"));
    TDataManager store(m_data);
    FakeViews views;
    views.load(store);
    TPageSync sync(store, views);
    sync.Start();
    QElapsedTimer writing;
    writing.start();
    int round = 0;
    while (views.reloads == 0 && writing.elapsed() < 4 * TPageSync::MaxDelayMs) {
        writeFile(m_data + QStringLiteral("a.txt"), pageBytes(0, "a", QString::number(++round)));
        QTest::qWait(TPageSync::DefaultDelayMs / 3);
    }
    QVERIFY(views.reloads > 0);
    QVERIFY(writing.elapsed() < TPageSync::MaxDelayMs + 1000);
}

NOTAVO_TEST_CORE_MAIN(TestPageSync)
#include "tst_pagesync.moc"
