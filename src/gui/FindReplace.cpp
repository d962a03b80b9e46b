#include "gui/FindReplace.h"

#include "gui/CrLfText.h"
#include "gui/FindFrm.h"
#include "gui/MsgBox.h"
#include "gui/NotesHost.h"
#include "gui/PadMemo.h"

#include <QAction>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QWidget>

#include <array>

namespace notavo {

namespace {

const std::array<TFindCommand, 3> kCommands{{
        {"FindAction", u"查找(&F)...", QKeyCombination(Qt::CTRL, Qt::Key_F), &TFindReplace::find},
        {"FindNextAction", u"查找下一个(&N)", QKeyCombination(Qt::Key_F3), &TFindReplace::findNext},
        {"ReplaceAction", u"替换(&R)...", QKeyCombination(Qt::CTRL, Qt::Key_H),
         &TFindReplace::replace},
}};

// The editor's selection in offsets of its CR LF text.
struct CrLfSelection
{
    int start;
    int length;
};

CrLfSelection crlfSelection(const TPadMemo *editor)
{
    const QTextDocument *doc = editor->document();
    const QTextCursor cursor = editor->textCursor();
    const int start = crlfPosition(doc, cursor.selectionStart());
    return {start, crlfPosition(doc, cursor.selectionEnd()) - start};
}

// Selects [start, start + length) of the CR LF text, the caret at its end, and scrolls it
// into view. The focus stays where it is (in a dialog, typically): the editor shows its
// selection without the focus.
void selectCrLf(TPadMemo *editor, int start, int length)
{
    const QTextDocument *doc = editor->document();
    QTextCursor cursor(editor->document());
    cursor.setPosition(documentPosition(doc, start));
    cursor.setPosition(documentPosition(doc, start + length), QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->ensureCursorVisible();
}

} // namespace

TFindReplace::TFindReplace(INotesHost &host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{}

TFindReplace::~TFindReplace()
{
    delete m_findDialog;
    delete m_replaceDialog;
}

std::span<const TFindCommand> TFindReplace::Commands()
{
    return kCommands;
}

QList<QAction *> TFindReplace::CreateActions(QWidget *window)
{
    QList<QAction *> actions;
    for (const TFindCommand &command : kCommands) {
        auto *action = new QAction(QString::fromUtf16(command.caption), window);
        action->setObjectName(QLatin1String(command.name));
        action->setShortcut(QKeySequence(command.shortcut));
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        connect(action, &QAction::triggered, this, command.slot);
        actions << action;
    }
    return actions;
}

TFindForm *TFindReplace::findDialog()
{
    if (!m_findDialog) {
        m_findDialog = new TFindForm(m_host.OwnerWindow());
        connect(m_findDialog, &TFindForm::findNextRequested, this, [this] {
            takeFindDialogState();
            findNextIn(m_host.ActiveEditor());
        });
    }
    return m_findDialog;
}

TReplaceForm *TFindReplace::replaceDialog()
{
    if (!m_replaceDialog) {
        m_replaceDialog = new TReplaceForm(m_host.OwnerWindow());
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
        findDialog()->Execute();
}

void TFindReplace::findNext()
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    if (m_state.searchText.isEmpty())
        findDialog()->Execute();
    else
        findNextIn(editor);
}

void TFindReplace::replace()
{
    if (m_host.ActiveEditor())
        replaceDialog()->Execute();
}

void TFindReplace::findNextIn(TPadMemo *editor)
{
    if (!editor)
        return;
    const CrLfSelection selection = crlfSelection(editor);
    const int match = notavo::findNext(crlfText(editor->document()), selection.start,
                                       selection.length, m_state);
    if (match < 0)
        reportNotFound();
    else
        selectCrLf(editor, match, static_cast<int>(m_state.searchText.size()));
}

void TFindReplace::replaceOne()
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    const CrLfSelection selection = crlfSelection(editor);
    const TReplaceOnePlan plan = planReplaceOne(crlfText(editor->document()), selection.start,
                                                selection.length, m_state);
    if (plan.replaceSelection)
        editor->InsertText(m_state.replaceText, true);
    if (plan.match < 0)
        reportNotFound();
    else
        selectCrLf(editor, plan.match, static_cast<int>(m_state.searchText.size()));
}

void TFindReplace::replaceAll()
{
    TPadMemo *editor = m_host.ActiveEditor();
    if (!editor)
        return;
    QTextDocument *doc = editor->document();
    const TReplaceAllResult result = notavo::replaceAll(crlfText(doc), m_state.searchText,
                                                        m_state.replaceText, m_state.matchCase);
    if (!result.changed) {
        reportNotFound();
        return;
    }
    // One edit over the stretch that changes: a single step of undo brings the old text
    // back, and the text before the first occurrence is not touched at all.
    QTextCursor cursor(doc);
    cursor.setPosition(documentPosition(doc, static_cast<int>(result.start)));
    cursor.setPosition(documentPosition(doc, static_cast<int>(result.end)),
                       QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
    editor->InsertText(result.replacedStretch, true);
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
