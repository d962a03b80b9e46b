#include "net/GroupList.h"

#include "core/TextCodec.h"

namespace notavo {

int TGroupList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant TGroupList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return m_groups.at(index.row());
    return {};
}

void TGroupList::Load(const QString &listText)
{
    beginResetModel();
    m_groups = textcodec::fromListText(listText);
    endResetModel();
}

QString TGroupList::ListText() const
{
    return textcodec::toListText(m_groups);
}

QStringList TGroupList::Members(int row) const
{
    const QString &group = m_groups.at(row);
    const qsizetype eq = group.indexOf(QLatin1Char('='));
    return textcodec::fromListText(eq < 0 ? QString() : group.mid(eq + 1), QLatin1Char('_'));
}

int TGroupList::Add(const QString &name, const QStringList &members)
{
    const int row = Count();
    beginInsertRows(QModelIndex(), row, row);
    m_groups.append(name + QLatin1Char('=') + textcodec::toListText(members, QLatin1Char('_')));
    endInsertRows();
    Q_EMIT edited();
    return row;
}

void TGroupList::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_groups.removeAt(row);
    endRemoveRows();
    Q_EMIT edited();
}

} // namespace notavo
