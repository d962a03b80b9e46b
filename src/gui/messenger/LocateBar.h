#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QStringListModel;
class QTreeView;

namespace notavo {

class TGroupList;
class TPeerTable;

// The messenger's locate bar: the mode box ("查找" to search by name, "分组" to pick a group),
// the box that takes the name or the group, the group buttons, the buttons that tick every row
// or none, and the refresh button at the right. In search mode each change of the text scrolls
// the first row whose name holds it into view and Enter ticks the row of that name; choosing a
// group unticks every row and ticks its members.
class TLocateBar : public QWidget
{
    Q_OBJECT

public:
    TLocateBar(TPeerTable &peers, TGroupList &groups, QTreeView &userList,
               QWidget *parent = nullptr);

    QComboBox *ModeBox() const { return m_modeBox; }
    QComboBox *LocateBox() const { return m_locateBox; }
    QPushButton *BtnNewGroup() const { return m_btnNewGroup; }
    QPushButton *BtnDelGroup() const { return m_btnDelGroup; }
    QPushButton *BtnSelectAll() const { return m_btnSelectAll; }
    QPushButton *BtnSelectNone() const { return m_btnSelectNone; }
    QPushButton *BtnRefresh() const { return m_btnRefresh; }

    bool SearchMode() const;
    // Enter in the locate box while searching: the row of that name is ticked.
    void SearchEnter();
    // The box has the focus with its text selected (to type a recipient's name).
    void FocusLocateBox();

Q_SIGNALS:
    void refreshRequested();

private:
    void modeChanged();
    void searchTextChanged(const QString &text);
    void groupChosen(int index);
    void newGroup();
    void deleteGroup();

    TPeerTable &m_peers;
    TGroupList &m_groups;
    QTreeView &m_userList;
    QStringListModel *m_noGroups;
    QComboBox *m_modeBox;
    QComboBox *m_locateBox;
    QPushButton *m_btnNewGroup;
    QPushButton *m_btnDelGroup;
    QPushButton *m_btnSelectAll;
    QPushButton *m_btnSelectNone;
    QPushButton *m_btnRefresh;
};

} // namespace notavo
