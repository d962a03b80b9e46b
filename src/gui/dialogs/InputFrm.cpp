#include "gui/dialogs/InputFrm.h"

#include "gui/shell/DialogSeam.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace notavo {

namespace {
// The window's inner border, around the area the controls are placed in.
constexpr int kBorder = 6;
} // namespace

TInputForm::TInputForm(QWidget *owner)
    : TBaseForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , m_promptLabel(new QLabel(this))
    , m_valueEdit(new QLineEdit(this))
    , m_okButton(new QPushButton(QStringLiteral("确定"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("InputForm"));
    setWindowTitle(QStringLiteral("输入"));
    setPosition(Position::OwnerFormCenter);
    setFixedSize(256 + 2 * kBorder, 86 + 2 * kBorder);

    m_promptLabel->setObjectName(QStringLiteral("PromptLabel"));
    m_valueEdit->setObjectName(QStringLiteral("ValueEdit"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    // The prompt names the field for screen readers.
    m_promptLabel->setBuddy(m_valueEdit);

    m_promptLabel->move(kBorder + 5, kBorder + 6);
    m_valueEdit->setGeometry(kBorder + 5, kBorder + 25, 246, 21);
    m_okButton->setGeometry(kBorder + 50, kBorder + 58, 75, 21);
    m_cancelButton->setGeometry(kBorder + 138, kBorder + 58, 75, 21);
    m_okButton->setDefault(true);

    setTabOrder(m_valueEdit, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_valueEdit->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_valueEdit, &QLineEdit::textChanged, this, &TInputForm::updateOkButton);
    updateOkButton();
}

void TInputForm::setAllowEmpty(bool allow)
{
    m_allowEmpty = allow;
    updateOkButton();
}

void TInputForm::setPassword(bool password)
{
    m_valueEdit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    m_valueEdit->setStyleSheet(password ? QStringLiteral("lineedit-password-character: 42")
                                        : QString());
}

void TInputForm::updateOkButton()
{
    // A text of blanks counts as text.
    m_okButton->setEnabled(m_allowEmpty || !m_valueEdit->text().isEmpty());
}

bool InputText(QWidget *owner, const QString &caption, const QString &prompt, QString &value,
               bool password, bool allowEmpty)
{
    if (const auto answer = dialogseam::take(caption + QLatin1Char('\n') + prompt)) {
        if (answer->result != 1)
            return false;
        value = answer->text;
        return true;
    }
    TInputForm form(owner);
    form.setWindowTitle(caption);
    form.PromptLabel()->setText(prompt);
    form.PromptLabel()->adjustSize();
    form.setAllowEmpty(allowEmpty);
    form.setPassword(password);
    form.ValueEdit()->setText(value);
    form.ValueEdit()->selectAll();
    if (form.exec() != QDialog::Accepted)
        return false;
    value = form.ValueEdit()->text();
    return true;
}

} // namespace notavo
