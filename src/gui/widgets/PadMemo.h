#pragma once

#include "expr/ExprParser.h"

#include <QPlainTextEdit>

namespace notavo {

// The one expression parser the program shares. The program creates it at start-up,
// before any window, hands it over with SetGlobalExprParser, and takes it back (nullptr)
// after the last window is gone; nothing here creates or frees it.
TExprParser *GlobalExprParser();
void SetGlobalExprParser(TExprParser *parser);

// The editor of one page: a plain-text edit with quick calculation on Ctrl+Enter (and
// Ctrl+J), a 4-pixel margin around the text, a word-wrap switch that also picks the scroll
// bars, and replacing the selection as one undoable edit. Tab inserts a tab character and
// the selection stays visible while another control has the focus. Font and colours come
// from the parent chain.
class TPadMemo : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit TPadMemo(QWidget *parent = nullptr);

    // Evaluates the text before the caret on its line and inserts " = result" and a line
    // break at the caret. A blank line is ignored; an error is shown in an information box
    // and changes nothing.
    void EvaluateCurrentLine();
    // The current line up to the caret (the selection start), CR LF breaks included when
    // the caret stands at the start of a line.
    QString LineTextBeforeCaret() const;
    // Keeps the text 4 pixels inside the editor on every side.
    void UpdateMargins();
    // Replaces the selection (or inserts at the caret) with text, as one step of undo when
    // canUndo is true; otherwise the change empties the undo history. More than
    // GroupedPageLines lines are held in groups.
    void InsertText(const QString &text, bool canUndo);
    // Word wrap on: vertical scroll bar only; off: both scroll bars.
    void SetWrap(bool on);

    // A page's text: its lines joined by "\n", every other character as typed (no-break
    // spaces included; QPlainTextEdit::toPlainText would turn them into spaces).
    QString PageText() const;
    // Shows a page's text (lines broken by CR LF, CR or LF) as a fresh page: nothing to
    // undo, not modified. A page of more than groupAbove lines is held in groups of lines
    // (see GroupedPageLines).
    void SetPageText(QString text, int groupAbove = GroupedPageLines);

    // How a page of many lines is held. Each block of a QTextDocument costs many times the
    // text of a short line (its records in the document, a layout object), so a page of more
    // lines than this holds up to GroupLines lines, and a little more than GroupLength
    // characters, in one block, separated by U+2028 — which the editor lays out and moves
    // over as a line break. A page of a million short lines then needs little more memory
    // than its text. Everything that reads the editor's lines (PageText, gui/widgets/
    // CrLfText, the highlighter) counts U+2028 as a line break, and so does the editor for
    // one typed or pasted into an ordinary page. More lines than GroupedPageLines pasted,
    // dropped or put in by InsertText at once are grouped in the same way.
    static constexpr int GroupedPageLines = 20000;
    static constexpr int GroupLines = 64;
    static constexpr int GroupLength = 4096;

    // Lines of more characters than this are wrapped anywhere, not only between words.
    // Qt's wrapping between words looks for a break opportunity again for each screen line
    // of a line without one, so opening a page with a line of a million characters (data,
    // an encoded file) would keep the editor busy for minutes; breaking anywhere lays it
    // out in a second. Once such a line arrives the whole page wraps anywhere, until the
    // page's text is replaced by one without it. The text itself never changes.
    static constexpr int LongLineLength = 10000;
    // Whether the page wraps anywhere because of a long line.
    bool WrapsAnywhere() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Pasting and dropping: more than GroupedPageLines lines arrive held in groups.
    void insertFromMimeData(const QMimeData *source) override;

private:
    void checkLineLengths(int position, int added);

    // When the last double click was, for telling a triple click.
    qint64 m_doubleClickTime = 0;
};

} // namespace notavo
