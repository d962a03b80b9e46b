#include "gui/dialogs/FindFrm.h"

#include "gui/widgets/OneLineField.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace notavo {

namespace {

constexpr Qt::WindowFlags kDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint |
                                         Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowCloseButtonHint;
constexpr int kEditWidth = 190;
constexpr int kButtonWidth = 96;

QLineEdit *makeEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    allowLineBreaks(edit); // a search may span lines
    edit->setObjectName(QLatin1String(name));
    edit->setMinimumWidth(kEditWidth);
    return edit;
}

QPushButton *makeButton(const QString &caption, QWidget *parent, const char *name)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumWidth(kButtonWidth);
    return button;
}

QLabel *makeLabel(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setBuddy(buddy);
    return label;
}

// Both dialogs come up over the notes window, fixed in size, with the text to find ready
// to be typed over.
void prepare(TBaseForm *form, const QString &title)
{
    form->setWindowTitle(title);
    form->setModal(false);
    form->setSizeGripEnabled(false);
    form->setPosition(TBaseForm::Position::OwnerFormCenter);
    form->layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void bringUp(TBaseForm *form, QLineEdit *findEdit)
{
    form->show();
    form->raise();
    form->activateWindow();
    findEdit->setFocus();
    findEdit->selectAll();
}

} // namespace

TFindForm::TFindForm(QWidget *owner)
    : TBaseForm(owner, kDialogFlags)
    , m_findEdit(makeEdit(this, "FindEdit"))
    , m_matchCase(new QCheckBox(QStringLiteral("区分大小写(&C)"), this))
    , m_up(new QRadioButton(QStringLiteral("向上(&U)"), this))
    , m_down(new QRadioButton(QStringLiteral("向下(&D)"), this))
    , m_findNextButton(makeButton(QStringLiteral("查找下一个(&F)"), this, "FindNextButton"))
    , m_cancelButton(makeButton(QStringLiteral("取消"), this, "CancelButton"))
{
    setObjectName(QStringLiteral("FindDialog"));
    m_matchCase->setObjectName(QStringLiteral("MatchCaseCheck"));
    m_up->setObjectName(QStringLiteral("UpRadio"));
    m_down->setObjectName(QStringLiteral("DownRadio"));
    m_down->setChecked(true);

    auto *direction = new QGroupBox(QStringLiteral("方向"), this);
    direction->setObjectName(QStringLiteral("DirectionGroup"));
    auto *directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);

    auto *grid = new QGridLayout(this);
    grid->addWidget(makeLabel(QStringLiteral("查找内容(&N):"), m_findEdit, this), 0, 0);
    grid->addWidget(m_findEdit, 0, 1, 1, 2);
    grid->addWidget(m_matchCase, 1, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->addWidget(direction, 1, 2);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNextButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch();
    grid->addLayout(buttons, 0, 3, 2, 1);
    prepare(this, QStringLiteral("查找"));

    m_findNextButton->setDefault(true);
    setTabOrder(m_findEdit, m_matchCase);
    setTabOrder(m_matchCase, m_up);
    setTabOrder(m_up, m_down);
    setTabOrder(m_down, m_findNextButton);
    setTabOrder(m_findNextButton, m_cancelButton);

    connect(m_findNextButton, &QPushButton::clicked, this, &TFindForm::findNextRequested);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_findEdit, &QLineEdit::textChanged, this, &TFindForm::updateButtons);
    updateButtons();
}

QString TFindForm::findText() const
{
    return m_findEdit->text();
}

bool TFindForm::matchCase() const
{
    return m_matchCase->isChecked();
}

bool TFindForm::down() const
{
    return m_down->isChecked();
}

void TFindForm::Execute()
{
    bringUp(this, m_findEdit);
}

void TFindForm::updateButtons()
{
    m_findNextButton->setEnabled(!m_findEdit->text().isEmpty());
}

TReplaceForm::TReplaceForm(QWidget *owner)
    : TBaseForm(owner, kDialogFlags)
    , m_findEdit(makeEdit(this, "FindEdit"))
    , m_replaceEdit(makeEdit(this, "ReplaceEdit"))
    , m_matchCase(new QCheckBox(QStringLiteral("区分大小写(&C)"), this))
    , m_findNextButton(makeButton(QStringLiteral("查找下一个(&F)"), this, "FindNextButton"))
    , m_replaceButton(makeButton(QStringLiteral("替换(&R)"), this, "ReplaceButton"))
    , m_replaceAllButton(makeButton(QStringLiteral("全部替换(&A)"), this, "ReplaceAllButton"))
    , m_cancelButton(makeButton(QStringLiteral("取消"), this, "CancelButton"))
{
    setObjectName(QStringLiteral("ReplaceDialog"));
    m_matchCase->setObjectName(QStringLiteral("MatchCaseCheck"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(makeLabel(QStringLiteral("查找内容(&N):"), m_findEdit, this), 0, 0);
    grid->addWidget(m_findEdit, 0, 1);
    grid->addWidget(makeLabel(QStringLiteral("替换为(&P):"), m_replaceEdit, this), 1, 0);
    grid->addWidget(m_replaceEdit, 1, 1);
    grid->addWidget(m_matchCase, 3, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
    grid->setRowStretch(2, 1);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNextButton);
    buttons->addWidget(m_replaceButton);
    buttons->addWidget(m_replaceAllButton);
    buttons->addWidget(m_cancelButton);
    grid->addLayout(buttons, 0, 2, 4, 1);
    prepare(this, QStringLiteral("替换"));

    m_findNextButton->setDefault(true);
    setTabOrder(m_findEdit, m_replaceEdit);
    setTabOrder(m_replaceEdit, m_matchCase);
    setTabOrder(m_matchCase, m_findNextButton);
    setTabOrder(m_findNextButton, m_replaceButton);
    setTabOrder(m_replaceButton, m_replaceAllButton);
    setTabOrder(m_replaceAllButton, m_cancelButton);

    connect(m_findNextButton, &QPushButton::clicked, this, &TReplaceForm::findNextRequested);
    connect(m_replaceButton, &QPushButton::clicked, this, &TReplaceForm::replaceRequested);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &TReplaceForm::replaceAllRequested);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_findEdit, &QLineEdit::textChanged, this, &TReplaceForm::updateButtons);
    updateButtons();
}

QString TReplaceForm::findText() const
{
    return m_findEdit->text();
}

QString TReplaceForm::replaceText() const
{
    return m_replaceEdit->text();
}

bool TReplaceForm::matchCase() const
{
    return m_matchCase->isChecked();
}

void TReplaceForm::Execute()
{
    bringUp(this, m_findEdit);
}

void TReplaceForm::updateButtons()
{
    const bool any = !m_findEdit->text().isEmpty();
    m_findNextButton->setEnabled(any);
    m_replaceButton->setEnabled(any);
    m_replaceAllButton->setEnabled(any);
}

} // namespace notavo
