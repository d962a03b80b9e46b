#include "gui/notes/FindReplace.h"

#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/Command.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/PadMemo.h"

#include <QAction>
#include <QEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace notavo {

namespace {

const std::array<TCommandSpec, 3> kCommands{{
        {"FindAction", u"查找(&F)...", QKeyCombination(Qt::CTRL, Qt::Key_F)},
        {"FindNextAction", u"查找下一个(&N)", QKeyCombination(Qt::Key_F3)},
        {"ReplaceAction", u"替换(&R)...", QKeyCombination(Qt::CTRL, Qt::Key_H)},
}};

bool holdsLineBreak(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator ||
            c == QChar::LineSeparator)
            return true;
    }
    return false;
}

// Whether no match can reach over a line break, and none is made by a replacement: then a
// page's blocks can be searched and changed one by one, none of them taken out of the
// document with the others.
bool searchesLineByLine(const TSearchState &state)
{
    return !holdsLineBreak(state.searchText) && !holdsLineBreak(state.replaceText);
}

// Find Next, block by block from the selection on; on a large page that saves copying the
// whole text. Returns the match's cursor position, -1 when there is none.
int findInBlocks(const QTextDocument *doc, const QTextCursor &selection, const TSearchState &state)
{
    if (state.down) {
        const int from = selection.selectionEnd();
        for (QTextBlock block = doc->findBlock(from); block.isValid(); block = block.next()) {
            const qsizetype match =
                    findInLine(block.text(), std::max(0, from - block.position()), state);
            if (match >= 0)
                return block.position() + static_cast<int>(match);
        }
    } else {
        const int before = selection.selectionStart();
        for (QTextBlock block = doc->findBlock(before); block.isValid(); block = block.previous()) {
            const QString text = block.text();
            const qsizetype match = findInLine(
                    text, std::min<qsizetype>(before - block.position(), text.size()), state);
            if (match >= 0)
                return block.position() + static_cast<int>(match);
        }
    }
    return -1;
}

// What Replace All changes in one block: [position, position + length) becomes text.
struct TBlockEdit
{
    int position;
    int length;
    QString text;
};

// Replace All block by block: the edits, in document order, of the blocks whose text
// changes; none when the text stays as it is.
std::vector<TBlockEdit> replaceInBlocks(const QTextDocument *doc, const TSearchState &state)
{
    std::vector<TBlockEdit> edits;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        TReplaceAllResult result = notavo::replaceAll(block.text(), state.searchText,
                                                      state.replaceText, state.matchCase);
        if (result.changed) {
            edits.push_back({block.position() + static_cast<int>(result.start),
                             static_cast<int>(result.end - result.start),
                             std::move(result.replacedStretch)});
        }
    }
    return edits;
}

// A page's text as find and replace search it, with the mapping of its offsets to the
// editor's cursor positions. Matches are those of the page's CR LF text. As long as neither
// the search text nor the replacement holds a line break, no match can touch a break, and
// the document's own text, where a break is the one character U+2029 (or U+2028 between
// grouped lines) and offsets are cursor positions, gives the same matches: on a large page
// that saves building the CR LF copy and mapping positions line by line.
class TSearchedText
{
public:
    TSearchedText(QTextDocument *doc, const TSearchState &state)
        : m_doc(doc)
        , m_raw(searchesLineByLine(state))
        , m_text(m_raw ? doc->toRawText() : crlfText(doc))
    {}

    // The text as it was when this was made; the mapping below follows the document.
    const QString &text() const { return m_text; }
    int offsetOf(int position) const { return m_raw ? position : crlfPosition(m_doc, position); }
    int positionOf(int offset) const { return m_raw ? offset : documentPosition(m_doc, offset); }
    // The selection as an offset and a length.
    std::pair<int, int> selection(const QTextCursor &cursor) const
    {
        const int start = offsetOf(cursor.selectionStart());
        return {start, offsetOf(cursor.selectionEnd()) - start};
    }
    // A cursor over [start, end), anchored at start.
    QTextCursor cursor(int start, int end) const
    {
        QTextCursor c(m_doc);
        c.setPosition(positionOf(start));
        c.setPosition(positionOf(end), QTextCursor::KeepAnchor);
        return c;
    }

private:
    QTextDocument *m_doc;
    bool m_raw;
    QString m_text;
};

// Selects a match, the caret at its end, and scrolls it into view. The focus stays where it
// is (in a dialog, typically): the editor shows its selection without the focus.
void selectMatch(TPadMemo *editor, const TSearchedText &text, int start, int length)
{
    editor->setTextCursor(text.cursor(start, start + length));
    editor->ensureCursorVisible();
}

} // namespace

TFindReplace::TFindReplace(INotesHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    m_actions = makeCommands(this, kCommands);
    connect(FindAction(), &QAction::triggered, this, &TFindReplace::find);
    connect(FindNextAction(), &QAction::triggered, this, &TFindReplace::findNext);
    connect(ReplaceAction(), &QAction::triggered, this, &TFindReplace::replace);
}

TFindForm *TFindReplace::FindDialog() const
{
    return m_findDialog;
}

TReplaceForm *TFindReplace::ReplaceDialog() const
{
    return m_replaceDialog;
}

TFindReplace::~TFindReplace()
{
    delete m_findDialog;
    delete m_replaceDialog;
}

std::span<const TCommandSpec> TFindReplace::Commands()
{
    return kCommands;
}

TFindForm *TFindReplace::ensureFindDialog()
{
    if (!m_findDialog) {
        m_findDialog = new TFindForm(m_host.OwnerWindow());
        followOwnerWindow();
        connect(m_findDialog, &TFindForm::findNextRequested, this, [this] {
            takeFindDialogState();
            findNextIn(m_host.ActiveEditor());
        });
    }
    return m_findDialog;
}

TReplaceForm *TFindReplace::ensureReplaceDialog()
{
    if (!m_replaceDialog) {
        m_replaceDialog = new TReplaceForm(m_host.OwnerWindow());
        followOwnerWindow();
        connect(m_replaceDialog, &TReplaceForm::findNextRequested, this, [this] {
            takeReplaceDialogState();
            findNextIn(m_host.ActiveEditor());
        });
        connect(m_replaceDialog, &TReplaceForm::replaceRequested, this, [this] {
            takeReplaceDialogState();
            replaceOne();
        });
        connect(m_replaceDialog, &TReplaceForm::replaceAllRequested, this, [this] {
            takeReplaceDialogState();
            replaceAll();
        });
    }
    return m_replaceDialog;
}

void TFindReplace::followOwnerWindow()
{
    QWidget *owner = m_host.OwnerWindow();
    if (!owner || owner == m_watchedOwner)
        return;
    m_watchedOwner = owner;
    owner->installEventFilter(this);
}

bool TFindReplace::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_watchedOwner)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Hide) {
        // A dialog left on the screen would search a page nobody sees.
        for (QWidget *dialog : {static_cast<QWidget *>(m_findDialog.data()),
                                static_cast<QWidget *>(m_replaceDialog.data())}) {
            if (dialog && dialog->isVisible()) {
                m_hiddenWithOwner << dialog;
                dialog->hide();
            }
        }
    } else if (event->type() == QEvent::Show) {
        for (const QPointer<QWidget> &dialog : std::as_const(m_hiddenWithOwner)) {
            if (dialog)
                dialog->show();
        }
        m_hiddenWithOwner.clear();
    }
    return QObject::eventFilter(watched, event);
}

void TFindReplace::takeFindDialogState()
{
    m_state.searchText = m_findDialog->findText();
    m_state.down = m_findDialog->down();
    m_state.matchCase = m_findDialog->matchCase();
}

void TFindReplace::takeReplaceDialogState()
{
    m_state.searchText = m_replaceDialog->findText();
    m_state.replaceText = m_replaceDialog->replaceText();
    m_state.down = true;
    m_state.matchCase = m_replaceDialog->matchCase();
}

void TFindReplace::find()
{
    if (m_host.ActiveEditor())
        ensureFindDialog()->Execute();
}

void TFindReplace::findNext()
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    if (m_state.searchText.isEmpty())
        ensureFindDialog()->Execute();
    else
        findNextIn(editor);
}

void TFindReplace::replace()
{
    if (m_host.ActiveEditor())
        ensureReplaceDialog()->Execute();
}

void TFindReplace::findNextIn(TPadMemo *editor)
{
    if (!editor)
        return;
    QTextDocument *doc = editor->document();
    if (searchesLineByLine(m_state)) {
        const int match = findInBlocks(doc, editor->textCursor(), m_state);
        if (match < 0) {
            reportNotFound();
        } else {
            QTextCursor cursor(doc);
            cursor.setPosition(match);
            cursor.setPosition(match + static_cast<int>(m_state.searchText.size()),
                               QTextCursor::KeepAnchor);
            editor->setTextCursor(cursor);
            editor->ensureCursorVisible();
        }
        return;
    }
    const TSearchedText text(doc, m_state);
    const auto [start, length] = text.selection(editor->textCursor());
    const int match = notavo::findNext(text.text(), start, length, m_state);
    if (match < 0)
        reportNotFound();
    else
        selectMatch(editor, text, match, static_cast<int>(m_state.searchText.size()));
}

void TFindReplace::replaceOne()
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    const TSearchedText text(editor->document(), m_state);
    const auto [start, length] = text.selection(editor->textCursor());
    const TReplaceOnePlan plan = planReplaceOne(text.text(), start, length, m_state);
    if (plan.replaceSelection)
        editor->InsertText(m_state.replaceText, true);
    // The offsets map through the document as it is now, after the replacement.
    if (plan.match < 0)
        reportNotFound();
    else
        selectMatch(editor, text, plan.match, static_cast<int>(m_state.searchText.size()));
}

void TFindReplace::replaceAll()
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    QTextDocument *doc = editor->document();
    if (searchesLineByLine(m_state)) {
        std::vector<TBlockEdit> edits = replaceInBlocks(doc, m_state);
        if (edits.empty()) {
            reportNotFound();
            return;
        }
        // One edit for each block that changes, made from the last to the first so that the
        // positions of those still to come stay as they are; together they are a single step
        // of undo, and the blocks in between are not touched. On a page of many lines that
        // is far less work for the document than taking the whole stretch out and putting
        // it back, and less again to undo.
        // Undo puts the caret back where the cursor stands as the edits begin: after the
        // last occurrence, as for any other edit undone.
        QTextCursor cursor(doc);
        cursor.setPosition(edits.back().position + edits.back().length);
        cursor.beginEditBlock();
        for (auto edit = edits.rbegin(); edit != edits.rend(); ++edit) {
            cursor.setPosition(edit->position);
            cursor.setPosition(edit->position + edit->length, QTextCursor::KeepAnchor);
            cursor.insertText(edit->text);
        }
        cursor.endEditBlock();
    } else {
        TReplaceAllResult result;
        QTextCursor cursor;
        {
            const TSearchedText text(doc, m_state);
            result = notavo::replaceAll(text.text(), m_state.searchText, m_state.replaceText,
                                        m_state.matchCase);
            if (!result.changed) {
                reportNotFound();
                return;
            }
            cursor = text.cursor(static_cast<int>(result.start), static_cast<int>(result.end));
        }
        // One edit over the stretch that changes: a single step of undo brings the old text
        // back, and the text before the first occurrence and after the last is not touched.
        // The editor takes the copied CR LF breaks as its own, many lines held in groups.
        editor->setTextCursor(cursor);
        editor->InsertText(result.replacedStretch, true);
    }
    editor->moveCursor(QTextCursor::Start);
    doc->setModified(true);
}

void TFindReplace::reportNotFound()
{
    MsgBox(m_host.OwnerWindow(),
           QStringLiteral("找不到“") + m_state.searchText + QStringLiteral("”"),
           MsgKind::Information, MsgButton::Ok);
}

} // namespace notavo
