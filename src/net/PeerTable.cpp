#include "net/PeerTable.h"

#include <algorithm>
#include <utility>

namespace notavo {

namespace {

const QString &column(const TPeerRow &row, int index)
{
    switch (index) {
    case 1:
        return row.Address;
    case 2:
        return row.Mac;
    case 3:
        return row.Type;
    default:
        return row.Name;
    }
}

} // namespace

QString TPeerTable::LanType()
{
    return QStringLiteral("内网");
}

QString TPeerTable::RemoteType()
{
    return QStringLiteral("外网");
}

TPeerTable::TPeerTable(QObject *parent)
    : QAbstractTableModel(parent)
{}

int TPeerTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

int TPeerTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TPeerTable::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    const TPeerRow &row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return column(row, index.column());
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return row.Checked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        if (index.column() == 1 || index.column() == 2)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    default:
        return {};
    }
}

bool TPeerTable::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.column() != 0 || role != Qt::CheckStateRole)
        return false;
    SetChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

QVariant TPeerTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0:
        return QStringLiteral("姓名");
    case 1:
        return QStringLiteral("IP地址");
    case 2:
        return QStringLiteral("计算机名");
    case 3:
        return QStringLiteral("类型");
    default:
        return {};
    }
}

Qt::ItemFlags TPeerTable::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void TPeerTable::sort(int column, Qt::SortOrder order)
{
    m_sortColumn = std::clamp(column, 0, 3);
    m_sortOrder = order;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<int> order0(m_rows.size());
    for (int i = 0; i < order0.size(); ++i)
        order0[i] = i;
    std::stable_sort(order0.begin(), order0.end(),
                     [this](int a, int b) { return lessThan(m_rows.at(a), m_rows.at(b)); });
    QList<TPeerRow> sorted;
    sorted.reserve(m_rows.size());
    QList<int> newRowOf(m_rows.size());
    for (int i = 0; i < order0.size(); ++i) {
        sorted.append(m_rows.at(order0.at(i)));
        newRowOf[order0.at(i)] = i;
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after.append(index(newRowOf.at(i.row()), i.column()));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

bool TPeerTable::lessThan(const TPeerRow &a, const TPeerRow &b) const
{
    const int c =
            QString::compare(column(a, m_sortColumn), column(b, m_sortColumn), Qt::CaseSensitive);
    return m_sortOrder == Qt::AscendingOrder ? c < 0 : c > 0;
}

int TPeerTable::insertPosition(const TPeerRow &row, int skip) const
{
    int position = 0;
    for (int i = 0; i < Count(); ++i) {
        if (i == skip)
            continue;
        if (lessThan(row, m_rows.at(i)))
            break;
        ++position;
    }
    return position;
}

int TPeerTable::FindRowByAddress(const QString &address) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_rows.at(i).Address == address)
            return i;
    }
    return -1;
}

int TPeerTable::FindRowByMac(const QString &mac) const
{
    for (int i = 0; i < Count(); ++i) {
        if (m_rows.at(i).Mac == mac)
            return i;
    }
    return -1;
}

int TPeerTable::FindRowByName(const QString &text, NameMatch match) const
{
    if (match == NameMatch::ContainedIgnoringCase && text.isEmpty())
        return -1;
    for (int i = 0; i < Count(); ++i) {
        const QString &name = m_rows.at(i).Name;
        const bool found = match == NameMatch::Exact ? name == text
                           : match == NameMatch::IgnoringCase
                                   ? name.compare(text, Qt::CaseInsensitive) == 0
                                   : name.contains(text, Qt::CaseInsensitive);
        if (found)
            return i;
    }
    return -1;
}

int TPeerTable::AddPeerRow(const QString &name, const QString &address, const QString &mac,
                           const QString &type, qint64 seen)
{
    if (Count() >= MaxRows) {
        int silent = -1;
        for (int i = 0; i < Count(); ++i) {
            const TPeerRow &r = m_rows.at(i);
            if (silent < 0 ||
                std::pair(r.Checked, r.LastSeen) <
                        std::pair(m_rows.at(silent).Checked, m_rows.at(silent).LastSeen))
                silent = i;
        }
        DeletePeerRow(silent);
    }
    const TPeerRow row{name, address, mac, type, false, seen};
    const int position = insertPosition(row, -1);
    beginInsertRows(QModelIndex(), position, position);
    m_rows.insert(position, row);
    endInsertRows();
    return position;
}

int TPeerTable::UpdatePeerRow(int row, const QString &name, const QString &address,
                              const QString &mac, const QString &type)
{
    Q_ASSERT_X(row >= 0 && row < Count(), "PeerTable", "row out of range");
    TPeerRow &r = m_rows[row];
    r.Name = name;
    r.Address = address;
    r.Mac = mac;
    r.Type = type;
    Q_EMIT dataChanged(index(row, 0), index(row, 3), {Qt::DisplayRole});
    const int position = insertPosition(r, row);
    if (position == row)
        return row;
    // The move's destination counts the moving row itself when it goes down.
    beginMoveRows(QModelIndex(), row, row, QModelIndex(), position > row ? position + 1 : position);
    m_rows.move(row, position);
    endMoveRows();
    return position;
}

void TPeerTable::Touch(int row, qint64 seen)
{
    m_rows[row].LastSeen = seen;
}

bool TPeerTable::IsRemoteRow(int row) const
{
    return m_rows.at(row).Type == RemoteType();
}

void TPeerTable::DeletePeerRow(int row)
{
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
}

void TPeerTable::Clear()
{
    if (m_rows.isEmpty())
        return;
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

void TPeerTable::SetChecked(int row, bool checked)
{
    if (m_rows.at(row).Checked == checked)
        return;
    m_rows[row].Checked = checked;
    Q_EMIT dataChanged(index(row, 0), index(row, 0), {Qt::CheckStateRole});
    Q_EMIT checkChanged(row);
}

void TPeerTable::SetAllChecked(bool checked)
{
    for (int i = 0; i < Count(); ++i)
        SetChecked(i, checked);
}

bool TPeerTable::AllChecked() const
{
    return std::all_of(m_rows.cbegin(), m_rows.cend(), [](const TPeerRow &r) { return r.Checked; });
}

QList<int> TPeerTable::CheckedRows() const
{
    QList<int> rows;
    for (int i = 0; i < Count(); ++i) {
        if (m_rows.at(i).Checked)
            rows.append(i);
    }
    return rows;
}

int TPeerTable::CheckSenderIfNoneChecked(const QString &name)
{
    int last = -1;
    for (int i = 0; i < Count(); ++i) {
        if (m_rows.at(i).Checked)
            return -1;
        if (m_rows.at(i).Name == name)
            last = i;
    }
    if (last >= 0)
        SetChecked(last, true);
    return last;
}

} // namespace notavo
