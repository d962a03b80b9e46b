#include <QApplication>

#include "TestEnvironment.h"
#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/FindReplace.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/DialogSeam.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/PadMemo.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <memory>

using namespace notavo;

namespace {

// A notes window reduced to what find and replace may see: one window with page editors.
class FakeNotesHost : public INotesHost
{
public:
    FakeNotesHost()
    {
        for (int i = 0; i < 2; ++i)
            m_editors.push_back(new TPadMemo(&m_window));
    }
    TPadMemo *ActiveEditor() const override { return m_active < 0 ? nullptr : m_editors[m_active]; }
    TPadMemo *EditorAt(int index) const override { return m_editors.at(index); }
    int PageCount() const override { return static_cast<int>(m_editors.size()); }
    QWidget *OwnerWindow() override { return &m_window; }

    void setActive(int index) { m_active = index; }

private:
    QWidget m_window;
    std::vector<TPadMemo *> m_editors;
    int m_active = 0;
};

// Puts text (CR LF breaks) into the editor, the selection given in CR LF offsets.
void setUp(TPadMemo *memo, const QString &text, int selStart, int selLength = 0)
{
    memo->setPlainText(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    QTextCursor cursor(memo->document());
    cursor.setPosition(documentPosition(memo->document(), selStart));
    cursor.setPosition(documentPosition(memo->document(), selStart + selLength),
                       QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    memo->document()->setModified(false);
}

struct Selection
{
    int start;
    int length;
    bool operator==(const Selection &) const = default;
};

Selection selectionOf(const TPadMemo *memo)
{
    const QTextCursor c = memo->textCursor();
    const int start = crlfPosition(memo->document(), c.selectionStart());
    return {start, crlfPosition(memo->document(), c.selectionEnd()) - start};
}

char *toString(const Selection &s)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(s.start).arg(s.length));
}

QStringList labelTexts(const QWidget *form)
{
    QStringList texts;
    for (const QLabel *label : form->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

class TestFindReplace : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void commands();
    void findDialog();
    void replaceDialog();
    void dialogsKeepTheirTextsAndCloseOnEscape();
    void dialogsFollowTheNotesWindow();
    void findNextWithoutSearchTextOpensFindDialog();
    void find_data();
    void find();
    void findNextRepeatsTheLastSearch();
    void replacePressedTwice();
    void replaceAllThenUndo_data();
    void replaceAllThenUndo();
    void replaceAllFindingNothing_data();
    void replaceAllFindingNothing();
    void replaceAllOnLargePages_data();
    void replaceAllOnLargePages();
    void replaceAllWithLineBreaksKeepsLinesGrouped();
    void findNextOverGroupedLines();
    void nothingWithoutPageEditor();

private:
    std::unique_ptr<FakeNotesHost> m_host;
    std::unique_ptr<TFindReplace> m_feature;
};

void TestFindReplace::init()
{
    m_host = std::make_unique<FakeNotesHost>();
    m_feature = std::make_unique<TFindReplace>(*m_host);
    // Every message box takes this answer; a test checks what was shown.
    dialogseam::reset();
    dialogseam::setNextAnswer(ModalResult::Ok);
}

void TestFindReplace::cleanup()
{
    m_feature.reset();
    m_host.reset();
    dialogseam::reset();
}

void TestFindReplace::commands()
{
    const QList<QAction *> actions = m_feature->Actions();
    QCOMPARE(actions, (QList<QAction *>{m_feature->FindAction(), m_feature->FindNextAction(),
                                        m_feature->ReplaceAction()}));
    const QStringList names{"FindAction", "FindNextAction", "ReplaceAction"};
    const QStringList captions{"查找(&F)...", "查找下一个(&N)", "替换(&R)..."};
    const QList<QKeySequence> keys{QKeySequence(QKeyCombination(Qt::CTRL, Qt::Key_F)),
                                   QKeySequence(Qt::Key_F3),
                                   QKeySequence(QKeyCombination(Qt::CTRL, Qt::Key_H))};
    QCOMPARE(TFindReplace::Commands().size(), size_t(3));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(actions[i]->objectName(), names[i]);
        QCOMPARE(actions[i]->text(), captions[i]);
        QCOMPARE(actions[i]->shortcut(), keys[i]);
        QCOMPARE(QLatin1String(TFindReplace::Commands()[i].name), names[i]);
    }
    m_feature->ReplaceAction()->trigger();
    QVERIFY(m_feature->ReplaceDialog() && m_feature->ReplaceDialog()->isVisible());
    m_feature->FindAction()->trigger();
    QVERIFY(m_feature->FindDialog() && m_feature->FindDialog()->isVisible());
}

void TestFindReplace::findDialog()
{
    m_feature->find();
    TFindForm *form = m_feature->FindDialog();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("查找"));
    QVERIFY(!form->isModal());
    QCOMPARE(form->parentWidget(), m_host->OwnerWindow());
    QCOMPARE(labelTexts(form), QStringList{"查找内容(&N):"});
    QCOMPARE(form->findChild<QLabel *>()->buddy(), form->FindEdit());
    QCOMPARE(form->MatchCaseCheck()->text(), QStringLiteral("区分大小写(&C)"));
    QVERIFY(!form->MatchCaseCheck()->isChecked());
    auto *direction = form->findChild<QGroupBox *>();
    QVERIFY(direction);
    QCOMPARE(direction->title(), QStringLiteral("方向"));
    QCOMPARE(form->UpRadio()->text(), QStringLiteral("向上(&U)"));
    QCOMPARE(form->DownRadio()->text(), QStringLiteral("向下(&D)"));
    QVERIFY(form->DownRadio()->isChecked());
    QVERIFY(direction->isAncestorOf(form->UpRadio()) && direction->isAncestorOf(form->DownRadio()));
    QStringList buttons;
    for (const QPushButton *b : form->findChildren<QPushButton *>())
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{"查找下一个(&F)", "取消"}));
    QVERIFY(form->FindNextButton()->isDefault());

    // Find Next waits for something to find.
    QVERIFY(!form->FindNextButton()->isEnabled());
    QTest::keyClicks(form->FindEdit(), "x");
    QVERIFY(form->FindNextButton()->isEnabled());
    form->FindEdit()->clear();
    QVERIFY(!form->FindNextButton()->isEnabled());
}

void TestFindReplace::replaceDialog()
{
    m_feature->replace();
    TReplaceForm *form = m_feature->ReplaceDialog();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->windowTitle(), QStringLiteral("替换"));
    QVERIFY(!form->isModal());
    QCOMPARE(form->parentWidget(), m_host->OwnerWindow());
    QCOMPARE(labelTexts(form), (QStringList{"查找内容(&N):", "替换为(&P):"}));
    QCOMPARE(form->MatchCaseCheck()->text(), QStringLiteral("区分大小写(&C)"));
    QVERIFY(!form->findChild<QRadioButton *>()); // always downwards
    QStringList buttons;
    for (const QPushButton *b : form->findChildren<QPushButton *>())
        buttons << b->text();
    QCOMPARE(buttons, (QStringList{"查找下一个(&F)", "替换(&R)", "全部替换(&A)", "取消"}));

    const QList<QPushButton *> actions{form->FindNextButton(), form->ReplaceButton(),
                                       form->ReplaceAllButton()};
    for (QPushButton *b : actions)
        QVERIFY(!b->isEnabled());
    form->ReplaceEdit()->setText(QStringLiteral("y"));
    for (QPushButton *b : actions)
        QVERIFY(!b->isEnabled());
    form->FindEdit()->setText(QStringLiteral("x"));
    for (QPushButton *b : actions)
        QVERIFY(b->isEnabled());
}

void TestFindReplace::dialogsKeepTheirTextsAndCloseOnEscape()
{
    m_feature->find();
    TFindForm *find = m_feature->FindDialog();
    find->FindEdit()->setText(QStringLiteral("abc"));
    QTest::keyClick(find, Qt::Key_Escape);
    QVERIFY(!find->isVisible());
    m_feature->find();
    QCOMPARE(m_feature->FindDialog(), find);
    QVERIFY(find->isVisible());
    QCOMPARE(find->FindEdit()->text(), QStringLiteral("abc"));
    find->CancelButton()->click();
    QVERIFY(!find->isVisible());

    m_feature->replace();
    TReplaceForm *replace = m_feature->ReplaceDialog();
    replace->FindEdit()->setText(QStringLiteral("a"));
    replace->ReplaceEdit()->setText(QStringLiteral("b"));
    QTest::keyClick(replace, Qt::Key_Escape);
    QVERIFY(!replace->isVisible());
    m_feature->replace();
    QVERIFY(replace->isVisible());
    QCOMPARE(replace->FindEdit()->text(), QStringLiteral("a"));
    QCOMPARE(replace->ReplaceEdit()->text(), QStringLiteral("b"));
    // Each dialog keeps its own text.
    QCOMPARE(find->FindEdit()->text(), QStringLiteral("abc"));
}

void TestFindReplace::dialogsFollowTheNotesWindow()
{
    QWidget *window = m_host->OwnerWindow();
    window->show();
    m_feature->find();
    m_feature->replace();
    m_feature->ReplaceDialog()->hide();
    window->hide(); // into the tray
    QVERIFY(!m_feature->FindDialog()->isVisible());
    QVERIFY(!m_feature->ReplaceDialog()->isVisible());
    window->show();
    QVERIFY(m_feature->FindDialog()->isVisible());
    QVERIFY(!m_feature->ReplaceDialog()->isVisible());
}

void TestFindReplace::findNextWithoutSearchTextOpensFindDialog()
{
    // The keys work as they do in the notes window: the commands added to it.
    QWidget *window = m_host->OwnerWindow();
    window->addActions(m_feature->Actions());
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    TPadMemo *memo = m_host->ActiveEditor();
    setUp(memo, "abc", 0);
    memo->setFocus();
    QVERIFY(!m_feature->FindDialog());
    QTest::keyClick(memo, Qt::Key_F3);
    QVERIFY(m_feature->FindDialog() && m_feature->FindDialog()->isVisible());
    QVERIFY(dialogseam::shown().isEmpty());
    QCOMPARE(memo->toPlainText(), QStringLiteral("abc"));
}

void TestFindReplace::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("found"); // -1: "找不到" and the selection stays

    QTest::newRow("down") << "xx abc" << 0 << 0 << "abc" << false << false << 3;
    QTest::newRow("on the second line") << "a\r\nxabc" << 0 << 0 << "abc" << false << false << 4;
    QTest::newRow("only before the caret: no wrap-around")
            << "abc xx" << 5 << 0 << "abc" << false << false << -1;
    QTest::newRow("up skips the occurrence the caret stands in")
            << "abc\r\nxabcx" << 8 << 0 << "abc" << true << false << 0;
    QTest::newRow("case ignored finds ABC") << "x ABC" << 0 << 0 << "abc" << false << false << 2;
    QTest::newRow("match case does not") << "x ABC" << 0 << 0 << "abc" << false << true << -1;
    QTest::newRow("across a line break") << "ab\r\ncd" << 0 << 0 << "b\r\nc" << false << false << 1;
    QTest::newRow("up across a line break")
            << "ab\r\ncd" << 6 << 0 << "B\r\nC" << true << false << 1;
    QTest::newRow("not found keeps the selection")
            << "abcdef" << 1 << 2 << "xyz" << false << false << -1;
}

void TestFindReplace::find()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, search);
    QFETCH(bool, up);
    QFETCH(bool, matchCase);
    QFETCH(int, found);

    TPadMemo *memo = m_host->ActiveEditor();
    setUp(memo, text, selStart, selLength);
    m_feature->find();
    TFindForm *form = m_feature->FindDialog();
    form->FindEdit()->setText(search);
    form->MatchCaseCheck()->setChecked(matchCase);
    (up ? form->UpRadio() : form->DownRadio())->setChecked(true);
    form->FindNextButton()->click();

    if (found < 0) {
        QCOMPARE(dialogseam::shown(), QStringList{"找不到“" + search + "”"});
        QCOMPARE(selectionOf(memo), (Selection{selStart, selLength}));
    } else {
        QVERIFY(dialogseam::shown().isEmpty());
        QCOMPARE(selectionOf(memo), (Selection{found, static_cast<int>(search.size())}));
        QCOMPARE(memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, "\r\n"),
                 text.mid(found, search.size()));
    }
    QCOMPARE(m_feature->state().searchText, search);
    QCOMPARE(m_feature->state().down, !up);
    QCOMPARE(m_feature->state().matchCase, matchCase);
    QVERIFY(form->isVisible());
    QVERIFY(!memo->document()->isModified());
}

void TestFindReplace::findNextRepeatsTheLastSearch()
{
    TPadMemo *memo = m_host->ActiveEditor();
    setUp(memo, "a b a b a", 9);
    m_feature->find();
    TFindForm *form = m_feature->FindDialog();
    form->FindEdit()->setText(QStringLiteral("a"));
    form->UpRadio()->setChecked(true);
    form->FindNextButton()->click();
    QCOMPARE(selectionOf(memo), (Selection{8, 1}));
    m_feature->findNext(); // F3 keeps going upwards
    QCOMPARE(selectionOf(memo), (Selection{4, 1}));

    // The replace dialog's search always goes down, and F3 follows it.
    m_feature->replace();
    m_feature->ReplaceDialog()->FindEdit()->setText(QStringLiteral("b"));
    m_feature->ReplaceDialog()->FindNextButton()->click();
    QCOMPARE(selectionOf(memo), (Selection{6, 1}));
    m_feature->findNext();
    QCOMPARE(dialogseam::shown(), QStringList{"找不到“b”"});
    QCOMPARE(selectionOf(memo), (Selection{6, 1}));
}

void TestFindReplace::replacePressedTwice()
{
    TPadMemo *memo = m_host->ActiveEditor();
    setUp(memo, "a a", 0);
    m_feature->replace();
    TReplaceForm *form = m_feature->ReplaceDialog();
    form->FindEdit()->setText(QStringLiteral("a"));
    form->ReplaceEdit()->setText(QStringLiteral("b"));

    form->ReplaceButton()->click();
    QCOMPARE(memo->toPlainText(), QStringLiteral("a a"));
    QCOMPARE(selectionOf(memo), (Selection{0, 1}));

    form->ReplaceButton()->click();
    QCOMPARE(memo->toPlainText(), QStringLiteral("b a"));
    QCOMPARE(selectionOf(memo), (Selection{2, 1}));
    QVERIFY(memo->document()->isModified());

    form->ReplaceButton()->click();
    QCOMPARE(memo->toPlainText(), QStringLiteral("b b"));
    QCOMPARE(dialogseam::shown(), QStringList{"找不到“a”"});

    // Each replacement is a step of its own.
    memo->undo();
    QCOMPARE(memo->toPlainText(), QStringLiteral("b a"));
}

void TestFindReplace::replaceAllThenUndo_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");

    QTest::newRow("case ignored, lines kept") << "Aaaa\r\nkeep\r\naa AA"
                                              << "aa"
                                              << "b"
                                              << "bb\r\nkeep\r\nb b";
    QTest::newRow("only in the middle") << "keep\r\nx\r\nkeep"
                                        << "x"
                                        << "yy"
                                        << "keep\r\nyy\r\nkeep";
    QTest::newRow("search across line breaks") << "a\r\nb a\r\nb"
                                               << "A\r\nB"
                                               << "c"
                                               << "c c";
    QTest::newRow("replacement with a line break") << "a b\r\nc"
                                                   << " "
                                                   << "\r\n"
                                                   << "a\r\nb\r\nc";
}

void TestFindReplace::replaceAllThenUndo()
{
    QFETCH(QString, text);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    TPadMemo *memo = m_host->ActiveEditor();
    setUp(memo, text, 3);
    m_feature->replace();
    TReplaceForm *form = m_feature->ReplaceDialog();
    form->FindEdit()->setText(search);
    form->ReplaceEdit()->setText(replacement);
    form->ReplaceAllButton()->click();

    QCOMPARE(crlfText(memo->document()), expected);
    QVERIFY(memo->document()->isModified());
    QCOMPARE(selectionOf(memo), (Selection{0, 0}));
    QVERIFY(dialogseam::shown().isEmpty());

    // One step of undo brings the whole old text back; redo the new one.
    QVERIFY(memo->document()->isUndoAvailable());
    QTest::keyClick(memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(crlfText(memo->document()), text);
    QVERIFY(!memo->document()->isUndoAvailable());
    memo->redo();
    QCOMPARE(crlfText(memo->document()), expected);

    // The other page is left alone.
    QVERIFY(m_host->EditorAt(1)->toPlainText().isEmpty());
}

void TestFindReplace::replaceAllFindingNothing_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");

    QTest::newRow("nothing found") << "x"
                                   << "y" << false;
    QTest::newRow("match case hides the upper-case ones") << "ABC"
                                                          << "y" << true;
    QTest::newRow("replacement equal to the search text") << "abc"
                                                          << "abc" << true;
}

void TestFindReplace::replaceAllFindingNothing()
{
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    TPadMemo *memo = m_host->ActiveEditor();
    setUp(memo, "abc abc", 1, 2);
    m_feature->replace();
    TReplaceForm *form = m_feature->ReplaceDialog();
    form->FindEdit()->setText(search);
    form->ReplaceEdit()->setText(replacement);
    form->MatchCaseCheck()->setChecked(matchCase);
    form->ReplaceAllButton()->click();
    QCOMPARE(dialogseam::shown(), QStringList{"找不到“" + search + "”"});
    QCOMPARE(memo->toPlainText(), QStringLiteral("abc abc"));
    QVERIFY(!memo->document()->isModified());
    QVERIFY(!memo->document()->isUndoAvailable());
    QCOMPARE(selectionOf(memo), (Selection{1, 2}));
}

// A page of many lines: "Fox" on every nth, "dog" on the others.
QString manyLines(int lines, int every)
{
    QString text;
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("line %1: %2\n").arg(i).arg(i % every == 0 ? "Fox" : "dog");
    return text;
}

void TestFindReplace::replaceAllOnLargePages_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("every");
    QTest::addColumn<bool>("grouped");

    QTest::newRow("lines held in groups") << 300 << 3 << true;
    QTest::newRow("every line in a group") << 300 << 1 << true;
    QTest::newRow("a block per line") << 300 << 7 << false;
    QTest::newRow("a block per line, every one changed") << 20050 << 1 << false;
}

void TestFindReplace::replaceAllOnLargePages()
{
    QFETCH(int, lines);
    QFETCH(int, every);
    QFETCH(bool, grouped);
    const QString text = manyLines(lines, every);
    TPadMemo *memo = m_host->ActiveEditor();
    if (grouped)
        memo->SetPageText(text, 0);
    else
        memo->setPlainText(text);
    memo->moveCursor(QTextCursor::End);
    const int blocks = memo->document()->blockCount();
    QVERIFY(blocks > 2);
    const QString rawBefore = memo->document()->toRawText();
    m_feature->replace();
    TReplaceForm *form = m_feature->ReplaceDialog();
    form->FindEdit()->setText(QStringLiteral("fox"));
    form->ReplaceEdit()->setText(QStringLiteral("a cat"));
    form->ReplaceAllButton()->click();

    QVERIFY(dialogseam::shown().isEmpty());
    QCOMPARE(memo->PageText(), QString(text).replace(QLatin1String("Fox"), QLatin1String("a cat")));
    QCOMPARE(memo->document()->blockCount(), blocks);
    QVERIFY(memo->document()->isModified());
    QCOMPARE(selectionOf(memo), (Selection{0, 0}));
    const QString rawAfter = memo->document()->toRawText();

    // One step of undo brings the old text back as it was held, grouped lines and all.
    memo->undo();
    QCOMPARE(memo->document()->toRawText(), rawBefore);
    // The caret stands after the last occurrence, as after undoing any other edit.
    QCOMPARE(memo->textCursor().position(), text.lastIndexOf(QLatin1String("Fox")) + 3);
    QVERIFY(!memo->document()->isUndoAvailable());
    QVERIFY(!memo->document()->isModified());
    memo->redo();
    QCOMPARE(memo->document()->toRawText(), rawAfter);
    QVERIFY(memo->document()->isModified());
}

void TestFindReplace::replaceAllWithLineBreaksKeepsLinesGrouped()
{
    const QString text = manyLines(TPadMemo::GroupedPageLines + 50, 1);
    TPadMemo *memo = m_host->ActiveEditor();
    memo->SetPageText(text);
    const int blocks = memo->document()->blockCount();
    QVERIFY(blocks < TPadMemo::GroupedPageLines / 10);
    const QString rawBefore = memo->document()->toRawText();
    m_feature->replace();
    TReplaceForm *form = m_feature->ReplaceDialog();
    form->FindEdit()->setText(QStringLiteral("fox\r\nline"));
    form->ReplaceEdit()->setText(QStringLiteral("cat\r\nLINE"));
    form->ReplaceAllButton()->click();

    QCOMPARE(memo->PageText(),
             QString(text).replace(QLatin1String("Fox\nline"), QLatin1String("cat\nLINE")));
    QVERIFY(memo->document()->blockCount() < blocks + 10);
    QCOMPARE(selectionOf(memo), (Selection{0, 0}));
    QVERIFY(memo->document()->isModified());
    memo->undo();
    QCOMPARE(memo->document()->toRawText(), rawBefore);
    QVERIFY(!memo->document()->isUndoAvailable());
}

void TestFindReplace::findNextOverGroupedLines()
{
    QString text = manyLines(300, 1000);
    text.replace(QLatin1String("line 150: dog"), QLatin1String("line 150: needle"));
    text.replace(QLatin1String("line 250: dog"), QLatin1String("line 250: NEEDLE"));
    const int first = static_cast<int>(text.indexOf(QLatin1String("needle")));
    const int second = static_cast<int>(text.indexOf(QLatin1String("NEEDLE")));
    TPadMemo *memo = m_host->ActiveEditor();
    memo->SetPageText(text, 0);
    QVERIFY(memo->document()->blockCount() > 2);
    m_feature->find();
    TFindForm *form = m_feature->FindDialog();
    form->FindEdit()->setText(QStringLiteral("Needle"));
    form->FindNextButton()->click();
    const auto selection = [memo] {
        const QTextCursor c = memo->textCursor();
        return Selection{c.selectionStart(), c.selectionEnd() - c.selectionStart()};
    };
    QCOMPARE(selection(), (Selection{first, 6}));
    m_feature->findNext();
    QCOMPARE(selection(), (Selection{second, 6}));
    m_feature->findNext();
    QCOMPARE(dialogseam::shown(), QStringList{"找不到“Needle”"});
    QCOMPARE(selection(), (Selection{second, 6}));

    // Upwards from the end, and with the case matched only the upper-case one.
    memo->moveCursor(QTextCursor::End);
    form->UpRadio()->setChecked(true);
    form->FindEdit()->setText(QStringLiteral("needle"));
    form->FindNextButton()->click();
    QCOMPARE(selection(), (Selection{second, 6}));
    m_feature->findNext();
    QCOMPARE(selection(), (Selection{first, 6}));
    memo->moveCursor(QTextCursor::End);
    form->FindEdit()->setText(QStringLiteral("NEEDLE"));
    form->MatchCaseCheck()->setChecked(true);
    form->FindNextButton()->click();
    QCOMPARE(selection(), (Selection{second, 6}));
    m_feature->findNext();
    QCOMPARE(dialogseam::shown(), (QStringList{"找不到“Needle”", "找不到“NEEDLE”"}));
    QVERIFY(!memo->document()->isModified());
}

void TestFindReplace::nothingWithoutPageEditor()
{
    m_host->setActive(-1);
    m_feature->find();
    m_feature->replace();
    m_feature->findNext();
    QVERIFY(!m_feature->FindDialog());
    QVERIFY(!m_feature->ReplaceDialog());
    QVERIFY(dialogseam::shown().isEmpty());
}

NOTAVO_TEST_GUI_MAIN(TestFindReplace)
#include "tst_findreplace.moc"
