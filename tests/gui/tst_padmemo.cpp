#include <QApplication>

#include "TestEnvironment.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/PadMemo.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

using namespace notavo;

namespace {

// Puts text (CR LF breaks) into the editor with the selection given in CR LF offsets.
void setUp(TPadMemo &memo, const QString &text, int selStart, int selLength)
{
    memo.setPlainText(text);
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
    void insertText();
    void margins();
    void wordWrapPicksScrollBars();
    void longLinesWrapAnywhere_data();
    void longLinesWrapAnywhere();
    void longLineArrivingByEditing();
    void tabAndSelection();
    void crlfPositions_data();
    void crlfPositions();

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

    QTest::newRow("1+2") << "1+2" << 3 << 0 << "1+2 = 3\r\n" << 9;
    QTest::newRow("trailing space") << "1+2 " << 4 << 0 << "1+2 = 3\r\n" << 9;
    QTest::newRow("equals sign") << "1+2=" << 4 << 0 << "1+2= 3\r\n" << 8;
    QTest::newRow("space and equals sign") << "1+2 =" << 5 << 0 << "1+2 = 3\r\n" << 9;
    QTest::newRow("strings") << "'ab'+'cd'" << 9 << 0 << "'ab'+'cd' = 'abcd'\r\n" << 20;
    QTest::newRow("quarter") << "1/4" << 3 << 0 << "1/4 = 0.25\r\n" << 12;
    QTest::newRow("boolean") << "2>1" << 3 << 0 << "2>1 = True\r\n" << 12;
    QTest::newRow("whole division") << "10/5" << 4 << 0 << "10/5 = 2\r\n" << 10;
    QTest::newRow("caret at the start of the empty line below") << "5*5\r\n"
                                                                << 5 << 0 << "5*5\r\n = 25\r\n"
                                                                << 12;
    QTest::newRow("caret mid-line") << "2*3+4" << 3 << 0 << "2*3 = 6\r\n+4" << 9;
    QTest::newRow("second line") << "x\r\n6*7" << 6 << 0 << "x\r\n6*7 = 42\r\n" << 13;
    QTest::newRow("selection is replaced") << "2*3xyz" << 3 << 3 << "2*3 = 6\r\n" << 9;
    QTest::newRow("blank line does nothing") << "1\r\n   " << 6 << 0 << "1\r\n   " << 6;
    QTest::newRow("empty text does nothing") << "" << 0 << 0 << "" << 0;
    QTest::newRow("caret at the very start does nothing") << "1+2" << 0 << 0 << "1+2" << 0;
}

void TestPadMemo::quickCalculation()
{
    QFETCH(QString, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, expected);
    QFETCH(int, expectedCaret);

    TPadMemo memo;
    setUp(memo, text, selStart, selLength);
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

void TestPadMemo::insertText()
{
    TPadMemo memo;
    setUp(memo, "ab\r\ncd", 1, 4); // "b\r\nc" selected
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
    for (const bool wrap : {true, false}) {
        TPadMemo memo;
        memo.resize(400, 300);
        memo.SetWrap(wrap);
        memo.setPlainText(text);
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
}

void TestPadMemo::crlfPositions()
{
    QFETCH(QString, text);
    QFETCH(int, docPos);
    QFETCH(int, crlfPos);
    QTextDocument doc;
    doc.setPlainText(text);
    QCOMPARE(crlfText(&doc), text);
    QCOMPARE(crlfPosition(&doc, docPos), crlfPos);
    QCOMPARE(documentPosition(&doc, crlfPos), docPos);
}

NOTAVO_TEST_GUI_MAIN(TestPadMemo)
#include "tst_padmemo.moc"
