#pragma once

#include "gui/dialogs/BaseFrm.h"

class QPlainTextEdit;

namespace notavo {

// "快捷键列表": the program's keyboard shortcuts as a read-only text that keeps a 4-pixel
// inner margin. The window can be resized and maximised; the text fills it.
class TShortcutsForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TShortcutsForm(QWidget *owner = nullptr);

    QPlainTextEdit *Memo() const { return m_memo; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutMemo();

    QPlainTextEdit *m_memo;
};

// Shows the shortcut list modally over owner (tests answer it ahead like a message box).
void ShowShortcutList(QWidget *owner);

} // namespace notavo
