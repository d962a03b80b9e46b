#include "gui/widgets/PadMemo.h"

#include "core/QuickCalc.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/widgets/CrLfText.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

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

bool isLineSeparator(QChar c)
{
    return c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The length of the longest line in a block's text (lines end at U+2028).
qsizetype longestLine(const QString &text)
{
    qsizetype longest = 0;
    qsizetype start = 0;
    for (qsizetype end = text.indexOf(QChar::LineSeparator); end >= 0;
         end = text.indexOf(QChar::LineSeparator, start)) {
        longest = std::max(longest, end - start);
        start = end + 1;
    }
    return std::max(longest, text.size() - start);
}

// The line breaks of a text: CR LF, CR or LF, each one.
qsizetype lineBreaks(const QString &text)
{
    qsizetype breaks = text.count(QLatin1Char('\n'));
    if (text.contains(QLatin1Char('\r')))
        breaks += text.count(QLatin1Char('\r')) - text.count(QStringLiteral("\r\n"));
    return breaks;
}

// Turns a text's line breaks (CR LF, CR or LF) into the editor's, in place: each a line
// feed, which starts a new block, or, when grouped, U+2028 inside a group of lines (see
// TPadMemo::GroupedPageLines) and a line feed between groups and at the text's end.
void holdLines(QString &text, bool grouped)
{
    QChar *const data = text.data();
    const qsizetype n = text.size();
    qsizetype out = 0;
    int linesInGroup = 0;
    qsizetype groupStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = data[i];
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) {
            data[out++] = c;
            continue;
        }
        if (c == QLatin1Char('\r') && i + 1 < n && data[i + 1] == QLatin1Char('\n'))
            ++i;
        const bool last = i + 1 >= n;
        if (grouped && !last && ++linesInGroup < TPadMemo::GroupLines &&
            out - groupStart < TPadMemo::GroupLength) {
            data[out++] = QChar::LineSeparator;
        } else {
            data[out++] = QLatin1Char('\n');
            linesInGroup = 0;
            groupStart = out;
        }
    }
    text.truncate(out);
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
    // A block's length counts its line break (or the document's end); a block of grouped
    // lines is long only when one of its lines is.
    const auto isLong = [](const QTextBlock &block) {
        return block.length() - 1 > LongLineLength && longestLine(block.text()) > LongLineLength;
    };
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
    // Only the stretch that matters is taken out of the page: from the start of the last
    // line that is not empty up to the caret, with its breaks as CR LF.
    const QTextDocument *doc = document();
    const int caret = textCursor().selectionStart();
    int start = caret;
    while (start > 0 && isLineSeparator(doc->characterAt(start - 1)))
        --start;
    const QTextBlock block = doc->findBlock(start);
    if (block.isValid()) {
        const qsizetype inBlock =
                block.text().lastIndexOf(QChar::LineSeparator, start - block.position() - 1);
        start = block.position() + static_cast<int>(inBlock + 1);
    }
    QTextCursor stretch(const_cast<QTextDocument *>(doc));
    stretch.setPosition(start);
    stretch.setPosition(caret, QTextCursor::KeepAnchor);
    QString text = stretch.selectedText();
    text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return lineTextBeforeCaret(text, static_cast<int>(text.size()));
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
    // Line breaks arrive as CR LF (or alone); each becomes one break of the editor, and many
    // lines are held in groups, as pasted ones.
    QString plain = text;
    holdLines(plain, lineBreaks(plain) > GroupedPageLines);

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

QString TPadMemo::PageText() const
{
    QString text = document()->toRawText();
    for (QChar &c : text) {
        if (isLineSeparator(c))
            c = QLatin1Char('\n');
    }
    return text;
}

void TPadMemo::SetPageText(QString text, int groupAbove)
{
    holdLines(text, lineBreaks(text) > groupAbove);
    setPlainText(text);
    document()->setModified(false);
}

void TPadMemo::insertFromMimeData(const QMimeData *source)
{
    // Many lines pasted or dropped at once are held in groups, as those of a loaded page:
    // a block for each would cost many times their text, and every later edit over them
    // (Replace All, its undo) would take seconds where grouped lines take a fraction.
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    if (lineBreaks(text) <= GroupedPageLines) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    holdLines(text, true);
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

void TPadMemo::mouseDoubleClickEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseDoubleClickEvent(event);
    m_doubleClickTime = QDateTime::currentMSecsSinceEpoch();
}

void TPadMemo::mousePressEvent(QMouseEvent *event)
{
    const bool tripleClick = event->button() == Qt::LeftButton &&
                             QDateTime::currentMSecsSinceEpoch() - m_doubleClickTime <
                                     QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QPlainTextEdit::mousePressEvent(event);
    if (!tripleClick)
        return;
    // A triple click selects the line under the pointer; the editor selects its block,
    // which for a page of grouped lines holds many.
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QString text = block.text();
    if (!text.contains(QChar::LineSeparator))
        return;
    const int at = cursorForPosition(event->position().toPoint()).position() - block.position();
    const qsizetype start = text.lastIndexOf(QChar::LineSeparator, at - 1) + 1;
    qsizetype end = text.indexOf(QChar::LineSeparator, at);
    // The line's break is selected with it, as the editor does with a block's.
    end = end < 0 ? (block.next().isValid() ? text.size() + 1 : text.size()) : end + 1;
    cursor.setPosition(block.position() + static_cast<int>(start));
    cursor.setPosition(block.position() + static_cast<int>(end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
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
