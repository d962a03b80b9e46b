#include "TestEnvironment.h"
#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/TextCodec.h"
#include "gui/notes/MainFrm.h"
#include "gui/notes/PageSearchCommand.h"
#include "gui/notes/PageSearchFrm.h"
#include "gui/widgets/PadMemo.h"
#include "platform/fake/FakePlatform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTreeView>

#include <memory>

using namespace notavo;
using namespace notavo::test;

// The search across every page, in the notes window: Ctrl+Shift+F, the dialog, the list of
// matches and the way from a match to its page.
class TestPageSearchForm : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void enterListsEveryMatchAndSelectsTheFirst();
    void enterOnAMatchShowsItReadyToType();
    void comingBackGoesOnToTheNextMatch();
    void doubleClickShowsThatMatch();
    void optionsFollowTheCheckBoxes_data();
    void optionsFollowTheCheckBoxes();
    void editsSinceTheSearchAreFollowed();
    void nothingFound();
    void goesAndComesBackWithTheWindow();

private:
    TMainForm &form() { return *m_form; }
    QString dataDir() const { return homeDir() + QStringLiteral("Data/"); }
    // Opens the dialog with Ctrl+Shift+F and waits until it has the keyboard.
    TPageSearchForm *openDialog();
    void search(TPageSearchForm *dialog, const QString &text);
    static QStringList rows(const TPageSearchForm *dialog);

    TFakePlatformServices m_platform;
    std::unique_ptr<TDataManager> m_store;
    std::unique_ptr<TAppConfigMgr> m_config;
    std::unique_ptr<TMainForm> m_form;
};

void TestPageSearchForm::init()
{
    resetHome();
    // Four pages; only the first one is shown at the start, so the other three have no
    // editors until they are asked for.
    const QStringList pages = {
            QStringLiteral("0\r\n备忘\r\n\r\n买苹果 apple\r\n"),
            QStringLiteral("1\r\n工作\r\n\r\n周报\r\nApple 会议 apple\r\n"),
            QStringLiteral("2\r\n购物\r\n\r\n牛奶\r\n"),
            QStringLiteral("3\r\n杂项\r\n\r\npineapple\nline two apple\r\n"),
    };
    for (int i = 0; i < pages.size(); ++i)
        writeFile(dataDir() + QStringLiteral("p%1.txt").arg(i),
                  textcodec::encode(pages.at(i), FileEncoding));
    m_store = std::make_unique<TDataManager>(dataDir());
    m_config = std::make_unique<TAppConfigMgr>(homeDir() + QStringLiteral("Config.ini"));
    m_config->Messager = false;
    m_form = std::make_unique<TMainForm>(*m_store, *m_config, m_platform.services());
    form().show();
    form().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form()));
}

void TestPageSearchForm::cleanup()
{
    if (m_form)
        m_form->Shutdown();
    m_form.reset();
    m_config.reset();
    m_store.reset();
}

TPageSearchForm *TestPageSearchForm::openDialog()
{
    QTest::keyClick(form().windowHandle(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    auto *dialog = form().findChild<TPageSearchForm *>();
    if (!dialog || !QTest::qWaitForWindowActive(dialog))
        return nullptr;
    return dialog;
}

void TestPageSearchForm::search(TPageSearchForm *dialog, const QString &text)
{
    dialog->FindEdit()->setText(text);
    dialog->FindEdit()->setFocus();
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
}

QStringList TestPageSearchForm::rows(const TPageSearchForm *dialog)
{
    QStringList out;
    const QAbstractItemModel *model = dialog->ResultView()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

void TestPageSearchForm::enterListsEveryMatchAndSelectsTheFirst()
{
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("全部页面查找"));
    QVERIFY(!dialog->isModal());
    QCOMPARE(QApplication::focusWidget(), dialog->FindEdit());
    QCOMPARE(dialog->MatchCaseCheck()->text(), QStringLiteral("区分大小写(&C)"));
    QCOMPARE(dialog->WholeWordCheck()->text(), QStringLiteral("全字匹配(&W)"));

    QTest::keyClicks(dialog->FindEdit(), QStringLiteral("apple"));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    QCOMPARE(rows(dialog),
             (QStringList{"备忘|1|买苹果 apple", "工作|2|Apple 会议 apple",
                          "工作|2|Apple 会议 apple", "杂项|1|pineapple", "杂项|2|line two apple"}));
    QCOMPARE(dialog->StatusLabel()->text(), QStringLiteral("共找到 5 处，分布在 3 个页面。"));
    QCOMPARE(dialog->ResultView()->currentIndex().row(), 0);
    QVERIFY(dialog->ResultView()->selectionModel()->isRowSelected(0, {}));
    QCOMPARE(QApplication::focusWidget(), dialog->ResultView());
    // The pages not shown yet were read as they were loaded: no editor was made for them.
    for (int i = 1; i < form().PageCount(); ++i)
        QVERIFY2(!form().Notebook()->CreatedEditorAt(i), qPrintable(form().PageTitle(i)));
}

void TestPageSearchForm::enterOnAMatchShowsItReadyToType()
{
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    QTest::keyClicks(dialog->FindEdit(), QStringLiteral("line two"));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    QCOMPARE(dialog->ResultView()->model()->rowCount(), 1);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);

    QCOMPARE(form().CurrentPage(), 3);
    TPadMemo *editor = form().EditorAt(3);
    QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("line two"));
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QTRY_COMPARE(QApplication::focusWidget(), editor);
    // Only the page that was shown got an editor.
    QVERIFY(!form().Notebook()->CreatedEditorAt(1));
    QVERIFY(!form().Notebook()->CreatedEditorAt(2));
    // Typing replaces the match, in that page.
    for (const char c : {'L', 'I', 'N', 'E', ' ', '2'})
        QTest::keyClick(form().windowHandle(), c);
    QCOMPARE(editor->toPlainText(), QStringLiteral("pineapple\nLINE 2 apple\n"));
    QCOMPARE(form().EditorAt(0)->toPlainText(), QStringLiteral("买苹果 apple\n"));
    // The dialog goes, so as not to cover the page.
    QVERIFY(!dialog->isVisible());
}

void TestPageSearchForm::comingBackGoesOnToTheNextMatch()
{
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    search(dialog, QStringLiteral("apple"));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    QCOMPARE(form().CurrentPage(), 0);
    QVERIFY(QTest::qWaitForWindowActive(&form()));

    // Opened again: the text is ready to be typed over, the list is kept, Down moves in it
    // and Enter shows that match.
    QCOMPARE(openDialog(), dialog);
    QCOMPARE(QApplication::focusWidget(), dialog->FindEdit());
    QCOMPARE(dialog->FindEdit()->selectedText(), QStringLiteral("apple"));
    QCOMPARE(dialog->ResultView()->model()->rowCount(), 5);
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Down);
    QCOMPARE(dialog->ResultView()->currentIndex().row(), 1);
    QCOMPARE(QApplication::focusWidget(), dialog->FindEdit());
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    QCOMPARE(form().CurrentPage(), 1);
    QCOMPARE(form().EditorAt(1)->textCursor().selectedText(), QStringLiteral("Apple"));
    QCOMPARE(form().EditorAt(1)->textCursor().selectionStart(), 3); // after 周报 and its break

    // A changed option lists again, from the first match.
    QCOMPARE(openDialog(), dialog);
    dialog->MatchCaseCheck()->setChecked(true);
    dialog->FindEdit()->setFocus();
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Return);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->ResultView()->model()->rowCount(), 4);
    QCOMPARE(dialog->ResultView()->currentIndex().row(), 0);
}

void TestPageSearchForm::doubleClickShowsThatMatch()
{
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    search(dialog, QStringLiteral("apple"));
    QTreeView *view = dialog->ResultView();
    // The second "apple" of page 工作, on its second line.
    const QRect cell = view->visualRect(view->model()->index(2, 2));
    // As the window system sends it: a click, then the double click in place of the second
    // press.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(form().CurrentPage(), 1);
    TPadMemo *editor = form().EditorAt(1);
    const QTextCursor cursor = editor->textCursor();
    QCOMPARE(cursor.selectedText(), QStringLiteral("apple"));
    QCOMPARE(cursor.selectionStart(), QStringLiteral("周报\nApple 会议 ").size());
    QVERIFY(QTest::qWaitForWindowActive(&form()));
    QTRY_COMPARE(QApplication::focusWidget(), editor);
}

void TestPageSearchForm::optionsFollowTheCheckBoxes_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("count");
    QTest::newRow("neither") << false << false << 5;
    QTest::newRow("match case") << true << false << 4;
    QTest::newRow("whole word") << false << true << 4;
    QTest::newRow("both") << true << true << 3;
}

void TestPageSearchForm::optionsFollowTheCheckBoxes()
{
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, count);
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    dialog->MatchCaseCheck()->setChecked(matchCase);
    dialog->WholeWordCheck()->setChecked(wholeWord);
    search(dialog, QStringLiteral("apple"));
    QCOMPARE(dialog->ResultView()->model()->rowCount(), count);
}

void TestPageSearchForm::editsSinceTheSearchAreFollowed()
{
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    search(dialog, QStringLiteral("apple"));
    QCOMPARE(dialog->ResultView()->model()->rowCount(), 5);
    // The first page changes while the list stands: a new match and a line before the old
    // one. The list is made again before a match is shown; row 1 is now the old match of
    // page 备忘 (it was the first match of page 工作).
    TPadMemo *first = form().EditorAt(0);
    first->moveCursor(QTextCursor::Start);
    first->insertPlainText(QStringLiteral("apple pie\n新的一行\n"));
    dialog->ShowMatch(1);
    QCOMPARE(dialog->ResultView()->model()->rowCount(), 6);
    QCOMPARE(form().CurrentPage(), 0);
    const QTextCursor cursor = first->textCursor();
    QCOMPARE(cursor.selectedText(), QStringLiteral("apple"));
    QCOMPARE(cursor.selectionStart(), QStringLiteral("apple pie\n新的一行\n买苹果 ").size());
}

void TestPageSearchForm::nothingFound()
{
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    search(dialog, QStringLiteral("香蕉"));
    QCOMPARE(dialog->ResultView()->model()->rowCount(), 0);
    QCOMPARE(dialog->StatusLabel()->text(), QStringLiteral("找不到“香蕉”"));
    QCOMPARE(QApplication::focusWidget(), dialog->FindEdit());
    // Enter with nothing listed shows nothing and changes no page.
    dialog->ShowMatch(0);
    QCOMPARE(form().CurrentPage(), 0);
    dialog->FindEdit()->clear();
    QVERIFY(!dialog->FindButton()->isEnabled());
}

void TestPageSearchForm::goesAndComesBackWithTheWindow()
{
    TPageSearchForm *dialog = openDialog();
    QVERIFY(dialog);
    form().HideToTray();
    QVERIFY(!dialog->isVisible());
    form().ActivateWindow();
    QVERIFY(dialog->isVisible());
}

NOTAVO_TEST_GUI_MAIN(TestPageSearchForm)
#include "tst_pagesearchform.moc"
