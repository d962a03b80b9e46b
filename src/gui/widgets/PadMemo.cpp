#include "gui/widgets/PadMemo.h"

#include "core/QuickCalc.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/widgets/CrLfText.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace notavo {

namespace {

constexpr int kTextMargin = 4;

TExprParser *g_exprParser = nullptr;

TQuickCalcEvaluation evaluateWith(TExprParser &parser, const QString &expression)
{
    try {
        parser.Execute(expression);
        return {true, parser.ResultDisplayText()};
    } catch (const EExprError &e) {
        return {false, e.message()};
    }
}

bool isQuickCalcKey(const QKeyEvent *event)
{
    // The keys that type a line feed: Ctrl+Enter and Ctrl+J. Plain Enter keeps its meaning.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const int key = event->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_J;
}

} // namespace

TExprParser *GlobalExprParser()
{
    return g_exprParser;
}

void SetGlobalExprParser(TExprParser *parser)
{
    g_exprParser = parser;
}

TPadMemo::TPadMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setTabChangesFocus(false);
    // The selection stays visible (in the same colours) while the focus is elsewhere, for
    // instance in the find dialog.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    UpdateMargins();
    // Runs after the document's own bookkeeping but before the new text is laid out, which
    // happens when the editor is next shown or painted.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { checkLineLengths(position, added); });
}

bool TPadMemo::WrapsAnywhere() const
{
    return wordWrapMode() == QTextOption::WrapAnywhere;
}

void TPadMemo::checkLineLengths(int position, int added)
{
    const QTextDocument *doc = document();
    // A block's length counts its line break (or the document's end).
    const auto isLong = [](const QTextBlock &block) { return block.length() - 1 > LongLineLength; };
    const bool wholeText = position == 0 && added >= doc->characterCount() - 1;
    bool longLine = false;
    if (wholeText) {
        for (QTextBlock block = doc->begin(); block.isValid() && !longLine; block = block.next())
            longLine = isLong(block);
    } else {
        const QTextBlock last = doc->findBlock(position + added);
        for (QTextBlock block = doc->findBlock(position); block.isValid() && !longLine;
             block = block.next()) {
            longLine = isLong(block);
            if (block == last)
                break;
        }
    }
    if (longLine && !WrapsAnywhere())
        setWordWrapMode(QTextOption::WrapAnywhere);
    else if (!longLine && wholeText && WrapsAnywhere())
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
}

QString TPadMemo::LineTextBeforeCaret() const
{
    const QTextDocument *doc = document();
    return lineTextBeforeCaret(crlfText(doc), crlfPosition(doc, textCursor().selectionStart()));
}

void TPadMemo::EvaluateCurrentLine()
{
    const TQuickCalcOutcome outcome =
            quickCalculate(LineTextBeforeCaret(), [](const QString &expression) {
                if (TExprParser *parser = GlobalExprParser())
                    return evaluateWith(*parser, expression);
                // Without the program's parser (an editor used on its own) a parser of the
                // moment does the same work.
                TExprParser parser;
                return evaluateWith(parser, expression);
            });
    switch (outcome.kind) {
    case TQuickCalcOutcome::Kind::Nothing:
        break;
    case TQuickCalcOutcome::Kind::Error:
        MsgBox(window(), outcome.text, MsgKind::Information, MsgButton::Ok);
        break;
    case TQuickCalcOutcome::Kind::Insert:
        InsertText(outcome.text, true);
        break;
    }
}

void TPadMemo::UpdateMargins()
{
    QTextDocument *doc = document();
    if (doc->documentMargin() != kTextMargin)
        doc->setDocumentMargin(kTextMargin);
}

void TPadMemo::InsertText(const QString &text, bool canUndo)
{
    // Line breaks arrive as CR LF (or alone); each becomes one break of the editor.
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(plain);
    cursor.endEditBlock();
    setTextCursor(cursor);
    if (!canUndo)
        document()->clearUndoRedoStacks();
    ensureCursorVisible();
}

void TPadMemo::SetWrap(bool on)
{
    setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    UpdateMargins();
}

void TPadMemo::keyPressEvent(QKeyEvent *event)
{
    if (isQuickCalcKey(event)) {
        event->accept();
        EvaluateCurrentLine();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

} // namespace notavo
