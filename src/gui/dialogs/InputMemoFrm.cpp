#include "gui/dialogs/InputMemoFrm.h"

#include "gui/shell/DialogSeam.h"

#include "core/TextCodec.h"
#include "gui/widgets/CrLfText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>

namespace notavo {

TInputMemoForm::TInputMemoForm(QWidget *owner)
    : TBaseForm(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                               Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint)
    , m_promptLabel(new QLabel(this))
    , m_memo(new QPlainTextEdit(this))
    , m_okButton(new QPushButton(QStringLiteral("确定"), this))
    , m_cancelButton(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("InputMemoForm"));
    setWindowTitle(QStringLiteral("输入"));
    setPosition(Position::OwnerFormCenter);
    setSizeGripEnabled(false);
    setMinimumSize(250, 200);
    resize(314, 216);
    layoutControls();

    m_promptLabel->setObjectName(QStringLiteral("PromptLabel"));
    // The prompt names the field for screen readers.
    m_promptLabel->setBuddy(m_memo);
    m_memo->setObjectName(QStringLiteral("Memo"));
    m_okButton->setObjectName(QStringLiteral("OkButton"));
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));

    m_promptLabel->move(8, 10);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->setTabChangesFocus(true);
    m_okButton->setDefault(true);

    setTabOrder(m_memo, m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    m_memo->setFocus();

    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_memo, &QPlainTextEdit::textChanged, this, &TInputMemoForm::updateOkButton);
    connect(m_memo->document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int added) { enforceMaxLength(position, added); });
    updateOkButton();
}

void TInputMemoForm::resizeEvent(QResizeEvent *event)
{
    TBaseForm::resizeEvent(event);
    layoutControls();
}

void TInputMemoForm::layoutControls()
{
    // The memo keeps its margins to all four edges; the buttons keep theirs to the right
    // and bottom edges.
    const int w = width();
    const int h = height();
    m_memo->setGeometry(8, 29, w - 16, h - 67);
    m_okButton->setGeometry(w - 167, h - 30, 75, 21);
    m_cancelButton->setGeometry(w - 83, h - 30, 75, 21);
}

void TInputMemoForm::setAllowEmpty(bool allow)
{
    m_allowEmpty = allow;
    updateOkButton();
}

void TInputMemoForm::setMaxLength(int maxLength)
{
    m_maxLength = std::max(maxLength, 0);
}

void TInputMemoForm::updateOkButton()
{
    m_okButton->setEnabled(m_allowEmpty || !m_memo->document()->isEmpty());
}

void TInputMemoForm::enforceMaxLength(int position, int added)
{
    if (m_maxLength <= 0 || added <= 0)
        return;
    QTextDocument *document = m_memo->document();
    const int length = document->characterCount() - 1 + document->blockCount() - 1;
    int excess = length - m_maxLength;
    if (excess <= 0)
        return;
    // Cut what was just typed or pasted from its end until the text fits; a line break
    // weighs two.
    int end = position + added;
    int start = end;
    while (excess > 0 && start > position) {
        --start;
        excess -= document->characterAt(start) == QChar::ParagraphSeparator ? 2 : 1;
    }
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
}

QString TInputMemoForm::linesText() const
{
    return textcodec::joinLinesCrLf(textcodec::splitLines(crlfText(m_memo->document())));
}

bool InputMemoText(QWidget *owner, const QString &caption, const QString &prompt, QString &value,
                   bool allowEmpty, int maxLength)
{
    if (const auto answer = dialogseam::take(caption + QLatin1Char('\n') + prompt)) {
        if (answer->result != 1)
            return false;
        value = answer->text;
        return true;
    }
    TInputMemoForm form(owner);
    form.setWindowTitle(caption);
    form.PromptLabel()->setText(prompt);
    form.PromptLabel()->adjustSize();
    form.setAllowEmpty(allowEmpty);
    // The limit holds for typing and pasting; the text handed in is shown whole.
    form.Memo()->setPlainText(value);
    form.setMaxLength(maxLength);
    if (form.exec() != QDialog::Accepted)
        return false;
    value = form.linesText();
    return true;
}

} // namespace notavo
