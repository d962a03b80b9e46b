#include "gui/notes/EditCommands.h"

#include "gui/shell/Command.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

namespace notavo {

TEditCommands::TEditCommands(QWidget &window)
    : QObject(&window)
    , m_window(window)
{
    static const TCommandSpec commands[] = {
            {"UndoAction", u"撤销(&U)", QKeyCombination(Qt::ControlModifier, Qt::Key_Z)},
            {"CutAction", u"剪切(&T)", QKeyCombination(Qt::ControlModifier, Qt::Key_X)},
            {"CopyAction", u"复制(&C)", QKeyCombination(Qt::ControlModifier, Qt::Key_C)},
            {"PasteAction", u"粘贴(&P)", QKeyCombination(Qt::ControlModifier, Qt::Key_V)},
            {"SelectAllAction", u"全选(&A)", QKeyCombination(Qt::ControlModifier, Qt::Key_A)},
    };
    const QList<QAction *> actions = makeCommands(this, commands);
    m_undo = actions[0];
    m_cut = actions[1];
    m_copy = actions[2];
    m_paste = actions[3];
    m_selectAll = actions[4];
    const auto onField = [this](auto fn) {
        return [this, fn] {
            if (auto *plain = qobject_cast<QPlainTextEdit *>(m_focus.data()))
                fn(plain);
            else if (auto *line = qobject_cast<QLineEdit *>(m_focus.data()))
                fn(line);
        };
    };
    connect(m_undo, &QAction::triggered, this, onField([](auto *w) { w->undo(); }));
    connect(m_cut, &QAction::triggered, this, onField([](auto *w) { w->cut(); }));
    connect(m_copy, &QAction::triggered, this, onField([](auto *w) { w->copy(); }));
    connect(m_paste, &QAction::triggered, this, onField([](auto *w) { w->paste(); }));
    connect(m_selectAll, &QAction::triggered, this, onField([](auto *w) { w->selectAll(); }));

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TEditCommands::Update);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Only fields of this window: the commands never act on another dialog's field.
        if ((qobject_cast<QPlainTextEdit *>(now) || qobject_cast<QLineEdit *>(now)) &&
            now->window() == &m_window)
            m_focus = now;
        Update();
    });
    Update();
}

TEditCommands::~TEditCommands()
{
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
}

void TEditCommands::Watch(QObject *field)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field)) {
        connect(plain, &QPlainTextEdit::undoAvailable, this, &TEditCommands::Update);
        connect(plain, &QPlainTextEdit::copyAvailable, this, &TEditCommands::Update);
        connect(plain, &QPlainTextEdit::textChanged, this, &TEditCommands::Update);
    }
}

void TEditCommands::Update()
{
    bool canUndo = false, hasSelection = false, hasText = false;
    if (auto *plain = qobject_cast<QPlainTextEdit *>(m_focus.data())) {
        canUndo = plain->document()->isUndoAvailable() && !plain->isReadOnly();
        hasSelection = plain->textCursor().hasSelection();
        hasText = !plain->document()->isEmpty();
    } else if (auto *line = qobject_cast<QLineEdit *>(m_focus.data())) {
        canUndo = line->isUndoAvailable();
        hasSelection = line->hasSelectedText();
        hasText = !line->text().isEmpty();
    }
    const bool editable = m_focus != nullptr;
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    m_undo->setEnabled(editable && canUndo);
    m_cut->setEnabled(editable && hasSelection);
    m_copy->setEnabled(editable && hasSelection);
    m_paste->setEnabled(editable && clip && clip->hasText());
    m_selectAll->setEnabled(editable && hasText);
}

} // namespace notavo
