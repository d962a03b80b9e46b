#pragma once

#include <QAbstractListModel>
#include <QStringList>

namespace notavo {

// The user's groups of colleagues, shown by the locate box in group mode. A group is its name,
// "=" and the members' user names joined by "_"; the whole list is the UserGroup setting in
// the "|" list encoding. Members are matched to rows by name, not by address.
class TGroupList : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // Replaces the groups with those of a UserGroup value.
    void Load(const QString &listText);
    // The UserGroup value of the groups.
    QString ListText() const;

    int Count() const { return static_cast<int>(m_groups.size()); }
    const QString &Text(int row) const { return m_groups.at(row); }
    // The member names of a group: the part after the first "=", split at "_".
    QStringList Members(int row) const;
    // Appends name + "=" + the members; returns its row. The name is taken as it is.
    int Add(const QString &name, const QStringList &members);
    void Remove(int row);

Q_SIGNALS:
    // A group was added or removed (not on Load): the setting should follow.
    void edited();

private:
    QStringList m_groups;
};

} // namespace notavo
