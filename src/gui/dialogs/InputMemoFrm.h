#pragma once

#include "gui/dialogs/BaseFrm.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace notavo {

// Asks for several lines of text; Enter starts a new line. The window can be resized and
// maximised, the memo grows with it. OK stays disabled while the text is empty unless
// empty text is allowed.
class TInputMemoForm : public TBaseForm
{
    Q_OBJECT

public:
    explicit TInputMemoForm(QWidget *owner = nullptr);

    QLabel *PromptLabel() const { return m_promptLabel; }
    QPlainTextEdit *Memo() const { return m_memo; }
    QPushButton *OkButton() const { return m_okButton; }
    QPushButton *CancelButton() const { return m_cancelButton; }

    bool allowEmpty() const { return m_allowEmpty; }
    void setAllowEmpty(bool allow);
    // The most characters the memo takes, a line break counting two; 0 for no limit.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength);

    // The memo's lines, each followed by CR LF.
    QString linesText() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();
    void updateOkButton();
    void enforceMaxLength(int position, int added);

    QLabel *m_promptLabel;
    QPlainTextEdit *m_memo;
    QPushButton *m_okButton;
    QPushButton *m_cancelButton;
    bool m_allowEmpty = false;
    int m_maxLength = 0;
};

// Shows a TInputMemoForm over owner with the caption, the prompt and value in the memo.
// On OK value becomes the memo's lines, each followed by CR LF, and the result is true;
// otherwise value stays as it was.
bool InputMemoText(QWidget *owner, const QString &caption, const QString &prompt, QString &value,
                   bool allowEmpty, int maxLength = 0);

} // namespace notavo
