#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QWidget;

namespace notavo {

// The Edit menu's standard commands (undo, cut, copy, paste, select all): they act on the
// text field of the window that last had the focus, and are enabled as that field allows.
// Fields of other windows (dialogs) are never acted on.
class TEditCommands : public QObject
{
    Q_OBJECT

public:
    explicit TEditCommands(QWidget &window);
    ~TEditCommands() override;

    QAction *UndoAction() const { return m_undo; }
    QAction *CutAction() const { return m_cut; }
    QAction *CopyAction() const { return m_copy; }
    QAction *PasteAction() const { return m_paste; }
    QAction *SelectAllAction() const { return m_selectAll; }
    QList<QAction *> Actions() const { return {m_undo, m_cut, m_copy, m_paste, m_selectAll}; }
    // Follows a text field's undo, selection and text (a page editor, when it is made).
    void Watch(QObject *field);
    void Update();

private:
    QWidget &m_window;
    QPointer<QWidget> m_focus;
    QAction *m_undo = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_selectAll = nullptr;
};

} // namespace notavo
