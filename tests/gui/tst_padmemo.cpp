#include <QApplication>

#include "TestEnvironment.h"
#include "core/TextCodec.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/PadMemo.h"

#include <QAccessible>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

using namespace notavo;

namespace {

// The two ways the editor holds a page: a block per line, and lines grouped into blocks
// (a page of many lines). Tests that take a "grouped" column run every case both ways.
void addModes()
{
    QTest::addColumn<bool>("grouped");
}
// Shows a page's text: grouped puts every line of it into groups, however few they are.
void showPage(TPadMemo &memo, const QString &text, bool grouped)
{
    memo.SetPageText(text, grouped ? 0 : TPadMemo::GroupedPageLines);
    // A page of two or more lines in groups holds U+2028 in its first block.
    if (grouped && textcodec::splitLines(text).size() > 1 && text.size() > 2)
        QVERIFY(memo.document()->firstBlock().text().contains(QChar::LineSeparator));
}
// Adds every row of rows twice, once for each mode.
template<typename TRowAdder>
void bothModes(TRowAdder rows)
{
    for (const bool grouped : {false, true})
        rows(grouped, grouped ? " (grouped)" : "");
}

// Puts text (CR LF breaks) into the editor with the selection given in CR LF offsets.
void setUp(TPadMemo &memo, const QString &text, int selStart, int selLength, bool grouped = false)
{
    showPage(memo, text, grouped);
    QTextCursor cursor(memo.document());
    cursor.setPosition(documentPosition(memo.document(), selStart));
    cursor.setPosition(documentPosition(memo.document(), selStart + selLength),
                       QTextCursor::KeepAnchor);
    memo.setTextCursor(cursor);
    memo.document()->setModified(false);
}

int caretOffset(const TPadMemo &memo)
{
    return crlfPosition(memo.document(), memo.textCursor().position());
}

// What a message box showed while it was up; it is closed with OK.
struct SeenBox
{
    bool shown = false;
    QString title;
    QString text;
    QStringList buttons;
    bool hasIcon = false;
    QWidget *parent = nullptr;
};

void watchForBox(SeenBox &seen)
{
    QTimer::singleShot(0, [&seen] {
        auto *form = qobject_cast<TMessageForm *>(QApplication::activeModalWidget());
        if (!form)
            return;
        seen.shown = true;
        seen.title = form->windowTitle();
        seen.text = form->textLabel()->accessibleName();
        seen.hasIcon = form->iconLabel() != nullptr;
        seen.parent = form->parentWidget();
        for (QPushButton *b : form->buttons())
            seen.buttons << b->text();
        form->buttons().first()->click();
    });
}

} // namespace

class TestPadMemo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void quickCalculation_data();
    void quickCalculation();
    void ctrlJAndPlainEnter();
    void errorShowsInformationBox();
    void undoTakesBackTheResult();
    void globalParserIsUsed();
    void insertText_data();
    void insertText();
    void margins();
    void wordWrapPicksScrollBars();
    void longLinesWrapAnywhere_data();
    void longLinesWrapAnywhere();
    void longLineArrivingByEditing();
    void tabAndSelection();
    void crlfPositions_data();
    void crlfPositions();
    void pageTextIsExact_data();
    void pageTextIsExact();
    void groupsOfLines();
    void pastedLines_data();
    void pastedLines();
    void editorKeepsItsServices_data();
    void editorKeepsItsServices();
    void tripleClickSelectsOneLine_data();
    void tripleClickSelectsOneLine();

private:
    std::unique_ptr<TExprParser> m_parser;
};

void TestPadMemo::initTestCase()
{
    m_parser = std::make_unique<TExprParser>();
    SetGlobalExprParser(m_parser.get());
}

void TestPadMemo::cleanupTestCase()
{
    SetGlobalExprParser(nullptr);
    m_parser.reset();
}

void TestPadMemo::quickCalculation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("expectedCaret");
    addModes();

    bothModes([](bool grouped, const char *mode) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromUtf8(name) + QLatin1String(mode)));
        };
        row("1+2") << "1+2" << 3 << 0 << "1+2 = 3\r\n" << 9 << grouped;
        row("trailing space") << "1+2 " << 4 << 0 << "1+2 = 3\r\n" << 9 << grouped;
        row("equals sign") << "1+2=" << 4 << 0 << "1+2= 3\r\n" << 8 << grouped;
        row("space and equals sign") << "1+2 =" << 5 << 0 << "1+2 = 3\r\n" << 9 << grouped;
        row("strings") << "'ab'+'cd'" << 9 << 0 << "'ab'+'cd' = 'abcd'\r\n" << 20 << grouped;
        row("quarter") << "1/4" << 3 << 0 << "1/4 = 0.25\r\n" << 12 << grouped;
        row("boolean") << "2>1" << 3 << 0 << "2>1 = True\r\n" << 12 << grouped;
        row("whole division") << "10/5" << 4 << 0 << "10/5 = 2\r\n" << 10 << grouped;
        row("caret at the start of the empty line below") << "5*5\r\n"
                                                          << 5 << 0 << "5*5\r\n = 25\r\n"
                                                          << 12 << grouped;
        row("caret mid-line") << "2*3+4" << 3 << 0 << "2*3 = 6\r\n+4" << 9 << grouped;
        row("second line") << "x\r\n6*7" << 6 << 0 << "x\r\n6*7 = 42\r\n" << 13 << grouped;
        row("third line, empty lines above")
                << "x\r\n\r\n2+2\r\ny" << 9 << 0 << "x\r\n\r\n2+2 = 4\r\n\r\ny" << 14 << grouped;
        row("start of the line after a sum")
                << "x\r\n2+2\r\n\r\ny" << 10 << 0 << "x\r\n2+2\r\n\r\n = 4\r\ny" << 16 << grouped;
        row("selection is replaced") << "2*3xyz" << 3 << 3 << "2*3 = 6\r\n" << 9 << grouped;
        row("blank line does nothing") << "1\r\n   " << 6 << 0 << "1\r\n   " << 6 << grouped;
        row("empty text does nothing") << "" << 0 << 0 << "" << 0 << grouped;
        row("caret at the very start does nothing") << "1+2" << 0 << 0 << "1+2" << 0 << grouped;
    });
}

void TestPadMemo::quickCalculation()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);
    QFETCH(bool, grouped);

    TPadMemo memo;
    setUp(memo, text, selStart, selLength, grouped);
    SeenBox seen;
    watchForBox(seen);
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ControlModifier);
    QCoreApplication::processEvents(); // let an unexpected box show itself

    QVERIFY2(!seen.shown, qPrintable(seen.text));
    QCOMPARE(crlfText(memo.document()), expected);
    QCOMPARE(caretOffset(memo), expectedCaret);
    QVERIFY(!memo.textCursor().hasSelection());
    QCOMPARE(memo.document()->isModified(), expected != text);
}

void TestPadMemo::ctrlJAndPlainEnter()
{
    TPadMemo memo;
    setUp(memo, "6/4", 3, 0);
    QTest::keyClick(&memo, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(crlfText(memo.document()), QStringLiteral("6/4 = 1.5\r\n"));

    setUp(memo, "6/4", 3, 0);
    QTest::keyClick(&memo, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    QCOMPARE(crlfText(memo.document()), QStringLiteral("6/4 = 1.5\r\n"));

    setUp(memo, "6/4", 3, 0);
    QTest::keyClick(&memo, Qt::Key_Return);
    QCOMPARE(crlfText(memo.document()), QStringLiteral("6/4\r\n"));
}

void TestPadMemo::errorShowsInformationBox()
{
    QWidget window;
    auto *memo = new TPadMemo(&window);
    setUp(*memo, "x\r\nabc yz", 7, 2); // "yz" selected, "abc " before it
    SeenBox seen;
    watchForBox(seen);
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);

    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("表达式错误: 此处 'abc' 有语法错误。"));
    QCOMPARE(seen.title, QStringLiteral("提示"));
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("确定")});
    QVERIFY(seen.hasIcon);
    QCOMPARE(seen.parent, &window);
    // Nothing changed: text, selection, modified flag, undo.
    QCOMPARE(crlfText(memo->document()), QStringLiteral("x\r\nabc yz"));
    QCOMPARE(crlfPosition(memo->document(), memo->textCursor().selectionStart()), 7);
    QCOMPARE(crlfPosition(memo->document(), memo->textCursor().selectionEnd()), 9);
    QVERIFY(!memo->document()->isModified());

    // The runtime's own errors go the same way.
    setUp(*memo, "1/0", 3, 0);
    watchForBox(seen);
    QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(seen.text, QStringLiteral("Floating point division by zero"));
    QCOMPARE(crlfText(memo->document()), QStringLiteral("1/0"));
}

void TestPadMemo::undoTakesBackTheResult()
{
    TPadMemo memo;
    memo.show();
    QTest::keyClicks(&memo, "12*3");
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(crlfText(memo.document()), QStringLiteral("12*3 = 36\r\n"));
    memo.undo();
    QCOMPARE(crlfText(memo.document()), QStringLiteral("12*3"));
    QCOMPARE(caretOffset(memo), 4);
    memo.redo();
    QCOMPARE(crlfText(memo.document()), QStringLiteral("12*3 = 36\r\n"));
}

void TestPadMemo::globalParserIsUsed()
{
    TPadMemo memo;
    setUp(memo, "2+2", 3, 0);
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ControlModifier);
    // The shared parser keeps the last evaluated tree.
    QVERIFY(m_parser->hasTree());
    QCOMPARE(m_parser->ResultText(), QStringLiteral("4"));

    // Without a shared parser the editor still calculates.
    SetGlobalExprParser(nullptr);
    setUp(memo, "3+3", 3, 0);
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ControlModifier);
    SetGlobalExprParser(m_parser.get());
    QCOMPARE(crlfText(memo.document()), QStringLiteral("3+3 = 6\r\n"));
}

void TestPadMemo::insertText_data()
{
    addModes();
    QTest::newRow("a block per line") << false;
    QTest::newRow("grouped lines") << true;
}

void TestPadMemo::insertText()
{
    QFETCH(bool, grouped);
    TPadMemo memo;
    setUp(memo, "ab\r\ncd", 1, 4, grouped); // "b\r\nc" selected
    memo.InsertText("X\r\nY\rZ", true);
    QCOMPARE(crlfText(memo.document()), QStringLiteral("aX\r\nY\r\nZd"));
    QCOMPARE(caretOffset(memo), 8);
    QVERIFY(memo.document()->isModified());
    memo.undo();
    QCOMPARE(crlfText(memo.document()), QStringLiteral("ab\r\ncd"));

    // Not undoable: the undo history is gone afterwards.
    setUp(memo, "ab", 2, 0);
    memo.InsertText("c", true);
    memo.InsertText("d", false);
    QCOMPARE(crlfText(memo.document()), QStringLiteral("abcd"));
    QVERIFY(!memo.document()->isUndoAvailable());
}

void TestPadMemo::margins()
{
    TPadMemo memo;
    memo.setFrameShape(QFrame::NoFrame);
    memo.resize(300, 200);
    memo.setPlainText("abc");
    memo.show();
    QCOMPARE(memo.document()->documentMargin(), 4.0);
    // The first character starts 4 pixels in from the left and from the top.
    const QRect caret = memo.cursorRect(QTextCursor(memo.document()));
    QCOMPARE(caret.left(), 4);
    QCOMPARE(caret.top(), 4);

    memo.document()->setDocumentMargin(0);
    memo.UpdateMargins();
    QCOMPARE(memo.document()->documentMargin(), 4.0);
}

void TestPadMemo::wordWrapPicksScrollBars()
{
    TPadMemo memo;
    memo.document()->setDocumentMargin(1);
    memo.SetWrap(false);
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo.document()->documentMargin(), 4.0);
    memo.SetWrap(true);
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

void TestPadMemo::longLinesWrapAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");

    const int limit = TPadMemo::LongLineLength;
    // Mixed text without a line break: letters, Chinese, a tab, a no-break space, an emoji.
    QString mixed;
    while (mixed.size() < 300'000)
        mixed += QStringLiteral("data=QUJDRA\t页面\u00a0\U0001F600+/");
    QString shortLines;
    for (int i = 0; i < 1000; ++i)
        shortLines += QString(100, QLatin1Char('s')) + QLatin1Char('\n');

    QTest::newRow("line at the limit") << QString(limit, QLatin1Char('x')) << false;
    QTest::newRow("one character past it") << QString(limit + 1, QLatin1Char('x')) << true;
    QTest::newRow("many short lines") << shortLines << false;
    QTest::newRow("long line among short ones")
            << shortLines + mixed.left(limit + 1) + QStringLiteral("\nend") << true;
    QTest::newRow("300,000 characters") << mixed << true;
}

void TestPadMemo::longLinesWrapAnywhere()
{
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    for (const bool grouped : {false, true})
        for (const bool wrap : {true, false}) {
            TPadMemo memo;
            memo.resize(400, 300);
            memo.SetWrap(wrap);
            showPage(memo, text, grouped);
            QCOMPARE(memo.wordWrapMode() == QTextOption::WrapAnywhere, anywhere);
            memo.show();
            QApplication::processEvents();
            // The page keeps its text exactly, as it is saved.
            QString stored = text;
            stored.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
            QVERIFY(crlfText(memo.document()) == stored);
        }
}

void TestPadMemo::longLineArrivingByEditing()
{
    TPadMemo memo;
    memo.SetWrap(true);
    memo.setPlainText(QStringLiteral("first line\nsecond line"));
    QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // Pasting a long line at the end of the page.
    memo.moveCursor(QTextCursor::End);
    const QString pasted(TPadMemo::LongLineLength + 1, QLatin1Char('p'));
    memo.InsertText(pasted, true);
    QCOMPARE(memo.wordWrapMode(), QTextOption::WrapAnywhere);
    QVERIFY(memo.WrapsAnywhere());
    memo.SetWrap(false);
    memo.SetWrap(true);
    QVERIFY(memo.WrapsAnywhere());
    QCOMPARE(crlfText(memo.document()), QStringLiteral("first line\r\nsecond line") + pasted);

    // Typing a line of ordinary length elsewhere changes nothing; new text without the long
    // line wraps between words again.
    memo.moveCursor(QTextCursor::Start);
    memo.insertPlainText(QStringLiteral("x\n"));
    QVERIFY(memo.WrapsAnywhere());
    memo.setPlainText(QStringLiteral("short again"));
    QVERIFY(!memo.WrapsAnywhere());
}

void TestPadMemo::tabAndSelection()
{
    TPadMemo memo;
    QTest::keyClick(&memo, Qt::Key_Tab);
    QCOMPARE(memo.toPlainText(), QStringLiteral("\t"));
    const QPalette p = memo.palette();
    QCOMPARE(p.color(QPalette::Inactive, QPalette::Highlight),
             p.color(QPalette::Active, QPalette::Highlight));
    QCOMPARE(p.color(QPalette::Inactive, QPalette::HighlightedText),
             p.color(QPalette::Active, QPalette::HighlightedText));
}

void TestPadMemo::crlfPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("docPos");
    QTest::addColumn<int>("crlfPos");

    QTest::newRow("first line") << "ab\r\ncd" << 1 << 1;
    QTest::newRow("end of first line") << "ab\r\ncd" << 2 << 2;
    QTest::newRow("start of second line") << "ab\r\ncd" << 3 << 4;
    QTest::newRow("end of text") << "ab\r\ncd" << 5 << 6;
    QTest::newRow("empty lines") << "\r\n\r\nx" << 2 << 4;
    QTest::newRow("no-break space stays") << "a\u00a0b" << 3 << 3;
    QTest::newRow("grouped lines") << "ab\u2028cd\u2028\u2028e" << 6 << 8;
    QTest::newRow("after a grouped line") << "ab\u2028cd\r\nef" << 7 << 9;
}

void TestPadMemo::crlfPositions()
{
    QFETCH(QString, text);
    QFETCH(int, docPos);
    QFETCH(int, crlfPos);
    QTextDocument doc;
    doc.setPlainText(text);
    QCOMPARE(crlfText(&doc), QString(text).replace(QChar::LineSeparator, QStringLiteral("\r\n")));
    QCOMPARE(crlfPosition(&doc, docPos), crlfPos);
    QCOMPARE(documentPosition(&doc, crlfPos), docPos);
}

void TestPadMemo::pageTextIsExact_data()
{
    QTest::addColumn<QString>("page");
    addModes();
    bothModes([](bool grouped, const char *mode) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QString::fromUtf8(name) + QLatin1String(mode)));
        };
        row("no-break space, ideographic space, tab")
                << QStringLiteral("a\u00a0b\r\n\u3000c\td\r\n") << grouped;
        row("no final break") << QStringLiteral("one\r\ntwo") << grouped;
        row("blank lines") << QStringLiteral("\r\n\r\nx\r\n\r\n") << grouped;
        row("lone CR and LF") << QStringLiteral("a\rb\nc") << grouped;
        row("empty") << QString() << grouped;
    });
}

void TestPadMemo::pageTextIsExact()
{
    QFETCH(QString, page);
    QFETCH(bool, grouped);
    TPadMemo memo;
    showPage(memo, page, grouped);
    // Every line back with "\n", nothing else changed; what the page store makes of it is
    // the file's text again.
    QString lf = page;
    lf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(memo.PageText(), lf);
    QCOMPARE(textcodec::crlfLines(memo.PageText()), textcodec::crlfLines(page));
    QVERIFY(!memo.document()->isModified());
    QVERIFY(!memo.document()->isUndoAvailable());
}

void TestPadMemo::groupsOfLines()
{
    // Lines are grouped only on a page of more than GroupedPageLines lines; a group holds
    // at most GroupLines lines and ends after the line that passes GroupLength characters.
    QString page;
    for (int i = 0; i < TPadMemo::GroupedPageLines; ++i)
        page += QStringLiteral("%1\r\n").arg(i);
    TPadMemo memo;
    memo.SetPageText(page);
    QCOMPARE(memo.document()->blockCount(), TPadMemo::GroupedPageLines + 1);
    page += QStringLiteral("long ") + QString(TPadMemo::GroupLength, QLatin1Char('x')) +
            QStringLiteral("\r\nlast");
    memo.SetPageText(page);
    const QTextDocument *doc = memo.document();
    QVERIFY(doc->blockCount() < TPadMemo::GroupedPageLines / TPadMemo::GroupLines + 10);
    QCOMPARE(doc->firstBlock().text().count(QChar::LineSeparator), TPadMemo::GroupLines - 1);
    QCOMPARE(doc->lastBlock().text(), QStringLiteral("last"));
    QVERIFY(doc->lastBlock()
                    .previous()
                    .text()
                    .section(QChar::LineSeparator, -1)
                    .startsWith(u"long "));
    QCOMPARE(memoLines(doc).size(), TPadMemo::GroupedPageLines + 2);
    QCOMPARE(memo.PageText(), QString(page).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TestPadMemo::pastedLines_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("grouped");

    QTest::newRow("a few lines: a block each") << 3 << false;
    QTest::newRow("as many as a page holds a block each") << TPadMemo::GroupedPageLines << false;
    QTest::newRow("more: in groups") << TPadMemo::GroupedPageLines + 1 << true;
}

void TestPadMemo::pastedLines()
{
    QFETCH(int, lines);
    QFETCH(bool, grouped);
    QString pasted;
    for (int i = 0; i < lines; ++i)
        pasted += QStringLiteral("%1\r\n").arg(i);
    pasted += QStringLiteral("x");
    TPadMemo memo;
    memo.SetPageText(QStringLiteral("ab\r\ncd"));
    memo.moveCursor(QTextCursor::NextCharacter);
    QApplication::clipboard()->setText(pasted);
    memo.paste();

    const QString inserted = QString(pasted).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QCOMPARE(memo.PageText(), QStringLiteral("a") + inserted + QStringLiteral("b\ncd"));
    QCOMPARE(memo.textCursor().position(), 1 + inserted.size());
    const int blocks = memo.document()->blockCount();
    if (grouped)
        QVERIFY(blocks < lines / TPadMemo::GroupLines + 10);
    else
        QCOMPARE(blocks, lines + 2);
    QVERIFY(memo.document()->isModified());
    memo.undo();
    QCOMPARE(memo.PageText(), QStringLiteral("ab\ncd"));
    QVERIFY(!memo.document()->isUndoAvailable());
}

void TestPadMemo::editorKeepsItsServices_data()
{
    addModes();
    QTest::newRow("a block per line") << false;
    QTest::newRow("grouped lines") << true;
}

void TestPadMemo::editorKeepsItsServices()
{
    // What Qt's editor gives, the same for both ways of holding a page: input methods,
    // selection, wrapping, accessibility and the context menu.
    QFETCH(bool, grouped);
    const QString words = QStringLiteral("word ").repeated(60);
    TPadMemo memo;
    memo.resize(300, 200);
    memo.SetWrap(true);
    showPage(memo, QStringLiteral("first\r\n") + words + QStringLiteral("\r\nthird\r\nlast"),
             grouped);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));

    // An input method composes at the caret, then commits.
    memo.moveCursor(QTextCursor::Start);
    memo.moveCursor(QTextCursor::EndOfLine);
    const QRect caret = memo.cursorRect();
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QApplication::sendEvent(&memo, &preedit);
    QCOMPARE(memo.PageText().left(6), QStringLiteral("first\n"));
    const QRect shown = memo.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QCOMPARE(shown.top(), caret.top());
    QVERIFY(shown.left() >= caret.left());
    // The surrounding text is the caret's block, which for grouped lines holds the lines of
    // its group; positions count within it, as the input method's answers do.
    QVERIFY(memo.inputMethodQuery(Qt::ImSurroundingText).toString().startsWith(u"first"));
    QCOMPARE(memo.inputMethodQuery(Qt::ImCursorPosition).toInt(), 5);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(&memo, &commit);
    QVERIFY(memo.PageText().startsWith(QStringLiteral("first中\nword")));
    memo.undo();
    QVERIFY(memo.PageText().startsWith(QStringLiteral("first\nword")));

    // The long line wraps into several screen lines; Down moves by screen line within it.
    memo.moveCursor(QTextCursor::Start);
    memo.moveCursor(QTextCursor::Down);
    const int lineStart = memo.textCursor().position();
    memo.moveCursor(QTextCursor::Down);
    QVERIFY(memo.textCursor().position() > lineStart);
    QVERIFY(memo.textCursor().position() < lineStart + words.size());

    // Selecting lines with the keyboard; the selection as the clipboard gets it.
    memo.moveCursor(QTextCursor::Start);
    QTest::keyClick(&memo, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
    memo.copy();
    QCOMPARE(QApplication::clipboard()->text().left(11), QStringLiteral("first\nword "));

    // Accessibility: the text and its lines.
    QAccessible::setActive(true);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&memo);
    QVERIFY(accessible && accessible->textInterface());
    QAccessibleTextInterface *text = accessible->textInterface();
    QCOMPARE(text->characterCount(), memo.document()->characterCount() - 1);
    int start = 0;
    int end = 0;
    const int inThird = static_cast<int>(memo.PageText().indexOf(QStringLiteral("third"))) + 2;
    QCOMPARE(text->textAtOffset(inThird, QAccessible::LineBoundary, &start, &end).trimmed(),
             QStringLiteral("third"));

    // The context menu offers the standard commands, which act on the page.
    std::unique_ptr<QMenu> menu(memo.createStandardContextMenu());
    QStringList names;
    for (QAction *action : menu->actions())
        if (!action->isSeparator())
            names << action->objectName();
    QCOMPARE(names, (QStringList{"edit-undo", "edit-redo", "edit-cut", "edit-copy", "edit-paste",
                                 "edit-delete", "select-all"}));
    memo.selectAll();
    menu.reset(memo.createStandardContextMenu());
    menu->findChild<QAction *>(QStringLiteral("edit-delete"))->trigger();
    QCOMPARE(memo.PageText(), QString());
    memo.undo();
    QVERIFY(memo.PageText().endsWith(QStringLiteral("third\nlast")));
}

void TestPadMemo::tripleClickSelectsOneLine_data()
{
    addModes();
    QTest::newRow("a block per line") << false;
    QTest::newRow("grouped lines") << true;
}

void TestPadMemo::tripleClickSelectsOneLine()
{
    QFETCH(bool, grouped);
    TPadMemo memo;
    memo.resize(300, 200);
    showPage(memo, QStringLiteral("alpha\r\nbeta\r\ngamma"), grouped);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    QTextCursor second(memo.document());
    second.setPosition(8); // in "beta"
    const QPoint at = memo.cursorRect(second).center();
    QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(memo.textCursor().selectedText().left(4), QStringLiteral("beta"));
    QCOMPARE(memo.textCursor().selectionStart(), 6);
}

NOTAVO_TEST_GUI_MAIN(TestPadMemo)
#include "tst_padmemo.moc"
