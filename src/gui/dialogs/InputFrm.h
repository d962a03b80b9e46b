#pragma once

#include "gui/dialogs/BaseFrm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace notavo {

// Asks for one line of text. OK stays disabled while the text is empty unless empty text
// is allowed.
class TInputForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TInputForm(QWidget *owner = nullptr);

    QLabel *PromptLabel() const { return m_promptLabel; }
    QLineEdit *ValueEdit() const { return m_valueEdit; }
    QPushButton *OkButton() const { return m_okButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

    bool allowEmpty() const { return m_allowEmpty; }
    void setAllowEmpty(bool allow);
    // Shows every character as "*".
    void setPassword(bool password);

private:
    void updateOkButton();

    QLabel *m_promptLabel;
    QLineEdit *m_valueEdit;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    bool m_allowEmpty = false;
};

// Shows a TInputForm over owner with the caption, the prompt and value in the edit. On OK
// value becomes the edit's text as typed (not trimmed) and the result is true; otherwise
// value stays as it was.
bool InputText(QWidget *owner, const QString &caption, const QString &prompt, QString &value,
               bool password, bool allowEmpty);

} // namespace notavo
