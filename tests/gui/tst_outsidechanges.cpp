#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/TextCodec.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/MainFrm.h"
#include "gui/notes/OutsideChanges.h"
#include "gui/shell/DialogSeam.h"
#include "gui/widgets/PadMemo.h"
#include "platform/fake/FakePlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTextCursor>

#include <cstdio>
#include <memory>

#include <sys/stat.h>

using namespace notavo;
using namespace notavo::test;

namespace {

QByteArray pageBytes(int number, const QString &title, const QString &text)
{
    return textcodec::encode(QStringLiteral("%1\r\n%2\r\n\r\n%3").arg(number).arg(title, text),
                             TextEncoding::Utf16LE);
}

// How another program puts its version of a page file in place.
enum class Writer { InPlace, ByRename };

void writeAs(Writer writer, const QString &path, const QByteArray &bytes)
{
    if (writer == Writer::InPlace) {
        writeFile(path, bytes);
        return;
    }
    const QString temporary = QFileInfo(path).absolutePath() + QStringLiteral("/.sync.partial");
    writeFile(temporary, bytes);
    QCOMPARE(std::rename(QFile::encodeName(temporary).constData(),
                         QFile::encodeName(path).constData()),
             0);
}

QStringList pageFileTitles(const QString &dataDir)
{
    QStringList titles;
    TDataManager store(dataDir);
    for (const TPageItem &item : store.GetPages())
        titles << item.Title;
    return titles;
}

} // namespace

// The notes window with pages that another program changes while it runs.
class TestOutsideChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The offscreen platform has no tray; Qt warns about it on every tray icon.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect.warning=false"));
    }
    void init();
    void cleanup();
    void changeWithoutEdits_data();
    void changeWithoutEdits();
    void changeWithEdits_data();
    void changeWithEdits();
    void newFileAppears();
    void fileRemoved_data();
    void fileRemoved();
    void lastPageRemoved();
    void notWhileADialogIsOpen();
    void firstPageGoesToTheDesktop();
    void pageReadWhenFirstShown();
    void pageUnreadableWhenFirstShown();

private:
    void start();
    TMainForm &form() { return *m_form; }
    TOutsideChanges &outside() { return *m_form->findChild<TOutsideChanges *>(); }
    QString dataDir() const { return homeDir() + QStringLiteral("Data/"); }
    QString page(const QString &name) const { return dataDir() + name; }

    TFakePlatformServices m_platform;
    std::unique_ptr<TDataManager> m_store;
    std::unique_ptr<TAppConfigMgr> m_config;
    std::unique_ptr<TMainForm> m_form;
};

void TestOutsideChanges::init()
{
    resetHome();
    writeFile(page(QStringLiteral("a.txt")), pageBytes(0, QStringLiteral("首页"), "first\r\n"));
    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("line %1\r\n").arg(i);
    writeFile(page(QStringLiteral("b.txt")), pageBytes(1, QStringLiteral("笔记"), lines));
    start();
}

void TestOutsideChanges::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TMessageForm *>(w))
            delete w;
    if (m_form)
        m_form->Shutdown();
    m_form.reset();
    m_config.reset();
    m_store.reset();
}

void TestOutsideChanges::start()
{
    m_platform.deskHook = TFakeDeskHook();
    m_store = std::make_unique<TDataManager>(dataDir());
    m_config = std::make_unique<TAppConfigMgr>(homeDir() + QStringLiteral("Config.ini"));
    m_config->Messager = false;
    m_form = std::make_unique<TMainForm>(*m_store, *m_config, m_platform.services());
    m_form->resize(400, 300);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    outside().Sync().SetDelay(30);
}

void TestOutsideChanges::changeWithoutEdits_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("title");
    QTest::newRow("in place") << Writer::InPlace << QStringLiteral("笔记");
    QTest::newRow("by rename") << Writer::ByRename << QStringLiteral("笔记");
    QTest::newRow("by rename, new title") << Writer::ByRename << QStringLiteral("改过的");
}

// The page shows the other version; the caret and the scroll position stay, and so does
// the page on screen.
void TestOutsideChanges::changeWithoutEdits()
{
    QFETCH(Writer, writer);
    QFETCH(QString, title);
    form().Notebook()->SelectPage(1);
    TPadMemo *editor = form().EditorAt(1);
    QTextCursor cursor = editor->textCursor();
    cursor.setPosition(150);
    editor->setTextCursor(cursor);
    editor->verticalScrollBar()->setValue(40);
    const int scrolled = editor->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    QString lines;
    for (int i = 0; i < 200; ++i)
        lines += QStringLiteral("LINE %1\r\n").arg(i);
    writeAs(writer, page(QStringLiteral("b.txt")), pageBytes(1, title, lines));
    QTRY_VERIFY_WITH_TIMEOUT(editor->toPlainText().startsWith(QStringLiteral("LINE 0\n")), 5000);
    QCOMPARE(form().PageTitle(1), title);
    QCOMPARE(form().PageCount(), 2);
    QCOMPARE(form().CurrentPage(), 1);
    QVERIFY(!editor->document()->isModified());
    QCOMPARE(editor->textCursor().position(), 150);
    QCOMPARE(editor->verticalScrollBar()->value(), scrolled);
    QVERIFY(!outside().NoticeBox());

    // A save point writes nothing over it.
    form().SaveModifiedPages();
    QCOMPARE(readFile(page(QStringLiteral("b.txt"))), pageBytes(1, title, lines));
    QCOMPARE(QDir(dataDir()).entryList({QStringLiteral("*.txt")}, QDir::Files).size(), 2);
}

void TestOutsideChanges::changeWithEdits_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<bool>("saveFirst");
    QTest::newRow("in place") << Writer::InPlace << false;
    QTest::newRow("by rename") << Writer::ByRename << false;
    // The save point comes before the watch has looked.
    QTest::newRow("by rename, saved at once") << Writer::ByRename << true;
}

// The user's edits stay in the page; the other version becomes a page of its own; both
// reach their files and the next start shows both.
void TestOutsideChanges::changeWithEdits()
{
    QFETCH(Writer, writer);
    QFETCH(bool, saveFirst);
    form().Notebook()->SelectPage(1);
    TPadMemo *editor = form().EditorAt(1);
    editor->moveCursor(QTextCursor::Start);
    QTest::keyClicks(editor, QStringLiteral("mine "));
    QVERIFY(editor->document()->isModified());

    writeAs(writer, page(QStringLiteral("b.txt")), pageBytes(1, "笔记", "theirs\r\n"));
    if (saveFirst)
        form().SaveModifiedPages();
    QTRY_COMPARE_WITH_TIMEOUT(form().PageCount(), 3, 5000);
    QCOMPARE(form().PageTitle(2), QStringLiteral("笔记（外部修改）"));
    QCOMPARE(form().EditorAt(2)->toPlainText(), QStringLiteral("theirs\n"));
    QCOMPARE(form().CurrentPage(), 1);
    QVERIFY(editor->toPlainText().startsWith(QStringLiteral("mine line 0\n")));
    QCOMPARE(editor->document()->isModified(), !saveFirst);
    // Told once, without holding the window up.
    QTRY_VERIFY(outside().NoticeBox());
    QVERIFY(!outside().NoticeBox()->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    auto *box = qobject_cast<TMessageForm *>(outside().NoticeBox());
    QVERIFY(box);
    const QString said = box->textLabel()->accessibleName();
    QVERIFY2(said.contains(QStringLiteral("“笔记（外部修改）”")), qPrintable(said));

    form().SaveModifiedPages();
    QTest::qWait(200);
    QCOMPARE(form().PageCount(), 3);
    QStringList expected{"首页", "笔记", "笔记（外部修改）"};
    QCOMPARE(pageFileTitles(dataDir()), expected);
    cleanup();
    start();
    QCOMPARE(form().PageCount(), 3);
    QVERIFY(form().EditorAt(1)->toPlainText().startsWith(QStringLiteral("mine line 0\n")));
    QCOMPARE(form().EditorAt(2)->toPlainText(), QStringLiteral("theirs\n"));
}

void TestOutsideChanges::newFileAppears()
{
    form().Notebook()->SelectPage(0);
    TPadMemo *editor = form().EditorAt(0);
    editor->setFocus();
    writeAs(Writer::ByRename, page(QStringLiteral("new.txt")), pageBytes(0, "来自同步", "x\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(form().PageCount(), 3, 5000);
    QCOMPARE(form().PageTitle(2), QStringLiteral("来自同步"));
    QCOMPARE(form().CurrentPage(), 0);
    QCOMPARE(form().ActiveEditor(), editor);
    QCOMPARE(form().EditorAt(2)->toPlainText(), QStringLiteral("x\n"));
    QCOMPARE(pageFileTitles(dataDir()), (QStringList{"首页", "笔记", "来自同步"}));
}

void TestOutsideChanges::fileRemoved_data()
{
    QTest::addColumn<bool>("edited");
    QTest::newRow("no edits") << false;
    QTest::newRow("unsaved edits") << true;
}

// A page without edits goes with its file; one with edits stays and is written again.
void TestOutsideChanges::fileRemoved()
{
    QFETCH(bool, edited);
    if (edited)
        QTest::keyClicks(form().EditorAt(1), QStringLiteral("kept "));
    QVERIFY(QFile::remove(page(QStringLiteral("b.txt"))));
    if (!edited) {
        QTRY_COMPARE_WITH_TIMEOUT(form().PageCount(), 1, 5000);
        QCOMPARE(form().PageTitle(0), QStringLiteral("首页"));
        QCOMPARE(m_store->Count(), 1);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(outside().NoticeBox(), 5000);
    QCOMPARE(form().PageCount(), 2);
    form().SaveModifiedPages();
    QCOMPARE(pageFileTitles(dataDir()), (QStringList{"首页", "笔记"}));
    QVERIFY(readFile(page(QStringLiteral("b.txt"))).startsWith(pageBytes(1, "笔记", "kept ")));
}

void TestOutsideChanges::lastPageRemoved()
{
    QVERIFY(QFile::remove(page(QStringLiteral("a.txt"))));
    QVERIFY(QFile::remove(page(QStringLiteral("b.txt"))));
    QTRY_COMPARE_WITH_TIMEOUT(form().PageTitle(0), QStringLiteral("默认页"), 5000);
    QCOMPARE(form().PageCount(), 1);
    QCOMPARE(pageFileTitles(dataDir()), (QStringList{"默认页"}));
}

// While a dialog of the window is open, pages neither come nor go.
void TestOutsideChanges::notWhileADialogIsOpen()
{
    TMessageForm dialog(&form(), QStringLiteral("?"), MsgKind::Confirmation, MsgButton::Ok, 0);
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(QApplication::activeModalWidget() == &dialog);
    QVERIFY(QFile::remove(page(QStringLiteral("b.txt"))));
    QTest::qWait(300);
    QCOMPARE(form().PageCount(), 2);
    dialog.close();
    QTRY_COMPARE_WITH_TIMEOUT(form().PageCount(), 1, 5000);
}

// The desktop shows the first page as it was last saved: a new version from outside is one.
void TestOutsideChanges::firstPageGoesToTheDesktop()
{
    TFakeDeskHook &desk = m_platform.deskHook;
    QVERIFY(desk.shown().contains(QStringLiteral("first")));
    writeAs(Writer::ByRename, page(QStringLiteral("a.txt")), pageBytes(0, "首页", "从外面\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(desk.shown().contains(QStringLiteral("从外面")), 5000);
    QVERIFY(!desk.shown().contains(QStringLiteral("first")));
}

// A notebook opens with its titles only; a page not shown yet is read when it first shows,
// as its file is then, title and all, and no copy of an "outside version" is made for it.
void TestOutsideChanges::pageReadWhenFirstShown()
{
    QVERIFY(!form().Notebook()->CreatedEditorAt(1));
    writeAs(Writer::InPlace, page(QStringLiteral("b.txt")), pageBytes(1, "新标题", "新的\r\n"));
    QTest::qWait(300);
    form().Notebook()->SelectPage(1);
    QCOMPARE(form().PageTitle(1), QStringLiteral("新标题"));
    QCOMPARE(form().EditorAt(1)->toPlainText(), QStringLiteral("新的\n"));
    QVERIFY(!form().EditorAt(1)->document()->isModified());
    QCOMPARE(pageFileTitles(dataDir()), (QStringList{"首页", "新标题"}));
}

// A page whose file cannot be read by the time it first shows leaves, as one unreadable at
// the start does: the user is told, and the file is left as it is.
void TestOutsideChanges::pageUnreadableWhenFirstShown()
{
    const QString path = page(QStringLiteral("b.txt"));
    QVERIFY(QFile::remove(path));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    dialogseam::reset();
    dialogseam::setNextAnswer(static_cast<int>(ModalResult::Ok));
    form().Notebook()->SelectPage(1);
    const QString told = dialogseam::shown().join(QString());
    dialogseam::reset();
    QVERIFY2(told.contains(path), qPrintable(told));
    QTRY_COMPARE(form().PageCount(), 1);
    QCOMPARE(form().PageTitle(0), QStringLiteral("首页"));
    QCOMPARE(m_store->Count(), 1);
    QVERIFY(m_store->UnreadableFiles().join(QString()).contains(path));
    QVERIFY(QFileInfo(path).exists() && !QFileInfo(path).isFile());
    form().SaveModifiedPages();
    QCOMPARE(pageFileTitles(dataDir()), QStringList{"首页"});
}

NOTAVO_TEST_GUI_MAIN(TestOutsideChanges)
#include "tst_outsidechanges.moc"
