#include "gui/messenger/LocateBar.h"

#include "core/TextCodec.h"
#include "gui/dialogs/InputFrm.h"
#include "gui/widgets/BarButton.h"
#include "net/GroupList.h"
#include "net/PeerTable.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTreeView>

namespace notavo {

namespace {
const QString kSearchMode = QStringLiteral("查找");
const QString kGroupMode = QStringLiteral("分组");
} // namespace

TLocateBar::TLocateBar(TPeerTable &peers, TGroupList &groups, QTreeView &userList, QWidget *parent)
    : QWidget(parent)
    , m_peers(peers)
    , m_groups(groups)
    , m_userList(userList)
    , m_noGroups(new QStringListModel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_modeBox = new QComboBox(this);
    m_modeBox->setObjectName(QStringLiteral("ComboBoxLabel"));
    // On Linux a screen reader hears a drop-down list by its current item; the description
    // says which list it is.
    m_modeBox->setAccessibleName(QStringLiteral("定位方式"));
    m_modeBox->setAccessibleDescription(m_modeBox->accessibleName());
    m_modeBox->setFixedWidth(69);
    m_locateBox = new QComboBox(this);
    m_locateBox->setObjectName(QStringLiteral("ComboBoxGroup"));
    m_locateBox->setAccessibleName(QStringLiteral("查找或分组"));
    m_locateBox->setAccessibleDescription(m_locateBox->accessibleName());
    m_locateBox->setFixedWidth(105);
    m_locateBox->setInsertPolicy(QComboBox::NoInsert);
    m_btnNewGroup = makeBarButton(this, "btnNewGroup", QStringLiteral("新建(&N)"));
    m_btnDelGroup = makeBarButton(this, "btnDelGroup", QStringLiteral("删除(&M)"));
    m_btnSelectAll = makeBarButton(this, "btnSelectAll", QStringLiteral("全选(&A)"));
    m_btnSelectNone = makeBarButton(this, "btnSelectNone", QStringLiteral("全空(&B)"));
    m_btnRefresh = makeBarButton(this, "btnRefreshUserList", QStringLiteral("刷新[&G]"));
    m_btnNewGroup->setEnabled(false);
    m_btnDelGroup->setEnabled(false);
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_modeBox, m_locateBox, m_btnNewGroup, m_btnDelGroup,
                                          m_btnSelectAll, m_btnSelectNone})
        layout->addWidget(w);
    layout->addStretch();
    layout->addWidget(m_btnRefresh);

    connect(m_modeBox, &QComboBox::currentIndexChanged, this, &TLocateBar::modeChanged);
    connect(m_locateBox, &QComboBox::editTextChanged, this, &TLocateBar::searchTextChanged);
    connect(m_locateBox, &QComboBox::activated, this, &TLocateBar::groupChosen);
    connect(m_btnNewGroup, &QPushButton::clicked, this, &TLocateBar::newGroup);
    connect(m_btnDelGroup, &QPushButton::clicked, this, &TLocateBar::deleteGroup);
    connect(m_btnSelectAll, &QPushButton::clicked, this, [this] { m_peers.SetAllChecked(true); });
    connect(m_btnSelectNone, &QPushButton::clicked, this, [this] { m_peers.SetAllChecked(false); });
    connect(m_btnRefresh, &QPushButton::clicked, this, &TLocateBar::refreshRequested);

    m_modeBox->addItems({kSearchMode, kGroupMode});
    m_modeBox->setCurrentIndex(0);
    modeChanged();
}

bool TLocateBar::SearchMode() const
{
    return m_modeBox->currentText() != kGroupMode;
}

void TLocateBar::FocusLocateBox()
{
    m_locateBox->setFocus();
    if (m_locateBox->lineEdit())
        m_locateBox->lineEdit()->selectAll();
}

void TLocateBar::modeChanged()
{
    const QSignalBlocker blocker(m_locateBox);
    if (SearchMode()) {
        m_locateBox->setModel(m_noGroups);
        m_locateBox->setEditable(true);
        m_locateBox->setInsertPolicy(QComboBox::NoInsert);
        m_btnNewGroup->setEnabled(false);
        m_btnDelGroup->setEnabled(false);
        m_locateBox->setEditText(QString());
    } else {
        m_locateBox->setEditable(false);
        m_locateBox->setModel(&m_groups);
        m_btnNewGroup->setText(QStringLiteral("新建(&N)"));
        m_btnNewGroup->setEnabled(true);
        m_btnDelGroup->setEnabled(true);
        m_locateBox->setCurrentIndex(-1);
    }
}

void TLocateBar::searchTextChanged(const QString &text)
{
    if (!SearchMode())
        return;
    const int row = m_peers.FindRowByName(textcodec::trimBlanks(text),
                                          TPeerTable::NameMatch::ContainedIgnoringCase);
    if (row >= 0)
        m_userList.scrollTo(m_peers.index(row, 0));
}

void TLocateBar::SearchEnter()
{
    const int row = m_peers.FindRowByName(textcodec::trimBlanks(m_locateBox->currentText()),
                                          TPeerTable::NameMatch::IgnoringCase);
    if (row < 0)
        return;
    m_userList.scrollTo(m_peers.index(row, 0));
    m_peers.SetChecked(row, true);
}

void TLocateBar::groupChosen(int index)
{
    if (SearchMode() || index < 0)
        return;
    m_peers.SetAllChecked(false);
    for (const QString &member : m_groups.Members(index)) {
        const int row = m_peers.FindRowByName(member, TPeerTable::NameMatch::IgnoringCase);
        if (row >= 0)
            m_peers.SetChecked(row, true);
    }
}

void TLocateBar::newGroup()
{
    QStringList names;
    for (int row : m_peers.CheckedRows())
        names.append(m_peers.Row(row).Name);
    if (names.isEmpty())
        return;
    QString name = kGroupMode + QString::number(m_groups.Count() + 1);
    if (!InputText(window(), QStringLiteral("Notavo"), QStringLiteral("请输入分组名:       "), name,
                   false, true))
        return;
    m_locateBox->setCurrentIndex(m_groups.Add(name, names));
}

void TLocateBar::deleteGroup()
{
    const int index = m_locateBox->currentIndex();
    if (index < 0)
        return;
    m_groups.Remove(index);
    m_locateBox->setCurrentIndex(-1);
}

} // namespace notavo
