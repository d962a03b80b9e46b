#include "gui/notes/FindReplace.h"

#include "gui/dialogs/FindFrm.h"
#include "gui/dialogs/MsgBox.h"
#include "gui/notes/NotesHost.h"
#include "gui/shell/Command.h"
#include "gui/widgets/CrLfText.h"
#include "gui/widgets/PadMemo.h"

#include <QAction>
#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <array>
#include <utility>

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
        , m_raw(!holdsLineBreak(state.searchText) && !holdsLineBreak(state.replaceText))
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
    const TSearchedText text(editor->document(), m_state);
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
    // The copied breaks are CR LF or U+2029, both of which the cursor makes block breaks,
    // or U+2028, which stays a break between grouped lines.
    cursor.beginEditBlock();
    cursor.insertText(result.replacedStretch);
    cursor.endEditBlock();
    result = {};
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
