#pragma once

#include "gui/dialogs/BaseFrm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace notavo {

// The notes window's find dialog "查找": what to find, match case, the direction (down
// preset), Find Next and Cancel. Modeless; it keeps its texts while it is hidden, Esc and
// Cancel hide it, and Find Next stays disabled while there is nothing to find.
class TFindForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TFindForm(QWidget *owner);

    QString findText() const;
    bool matchCase() const;
    bool down() const;

    QLineEdit *FindEdit() const { return m_findEdit; }
    QCheckBox *MatchCaseCheck() const { return m_matchCase; }
    QRadioButton *UpRadio() const { return m_up; }
    QRadioButton *DownRadio() const { return m_down; }
    QPushButton *FindNextButton() const { return m_findNextButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

    // Shows the dialog, or brings it forward, with what to find selected for typing over.
    void Execute();

Q_SIGNALS:
    // Find Next was pressed.
    void findNextRequested();

private:
    void updateButtons();

    QLineEdit *m_findEdit;
    QCheckBox *m_matchCase;
    QRadioButton *m_up;
    QRadioButton *m_down;
    QPushButton *m_findNextButton;
    QPushButton *m_cancelButton;
};

// The notes window's replace dialog "替换": what to find, what to put instead, match case,
// and Find Next, Replace, Replace All, Cancel. It always searches downwards. Modeless like
// TFindForm; the three action buttons stay disabled while there is nothing to find.
class TReplaceForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TReplaceForm(QWidget *owner);

    QString findText() const;
    QString replaceText() const;
    bool matchCase() const;

    QLineEdit *FindEdit() const { return m_findEdit; }
    QLineEdit *ReplaceEdit() const { return m_replaceEdit; }
    QCheckBox *MatchCaseCheck() const { return m_matchCase; }
    QPushButton *FindNextButton() const { return m_findNextButton; }
    QPushButton *ReplaceButton() const { return m_replaceButton; }
    QPushButton *ReplaceAllButton() const { return m_replaceAllButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

    void Execute();

Q_SIGNALS:
    void findNextRequested();
    void replaceRequested();
    void replaceAllRequested();

private:
    void updateButtons();

    QLineEdit *m_findEdit;
    QLineEdit *m_replaceEdit;
    QCheckBox *m_matchCase;
    QPushButton *m_findNextButton;
    QPushButton *m_replaceButton;
    QPushButton *m_replaceAllButton;
    QPushButton *m_cancelButton;
};

} // namespace notavo
