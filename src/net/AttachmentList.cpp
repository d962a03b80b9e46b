#include "net/AttachmentList.h"

namespace notavo {

int TAttachmentList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : Count();
}

QVariant TAttachmentList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= Count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        return m_items.at(index.row()).text();
    return {};
}

QStringList TAttachmentList::Texts() const
{
    QStringList texts;
    texts.reserve(m_items.size());
    for (const TAttachmentItem &item : m_items)
        texts.append(item.text());
    return texts;
}

QStringList TAttachmentList::Paths() const
{
    QStringList paths;
    paths.reserve(m_items.size());
    for (const TAttachmentItem &item : m_items)
        paths.append(item.path);
    return paths;
}

void TAttachmentList::Add(const TAttachmentItem &item)
{
    beginInsertRows(QModelIndex(), Count(), Count());
    m_items.append(item);
    endInsertRows();
}

void TAttachmentList::Remove(int row)
{
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_items.removeAt(row);
    endRemoveRows();
    if (m_items.isEmpty())
        setReceiving(false);
}

void TAttachmentList::Clear()
{
    if (!m_items.isEmpty()) {
        beginResetModel();
        m_items.clear();
        endResetModel();
    }
    setReceiving(false);
}

void TAttachmentList::ReceiveOffer(const QStringList &items, const QHostAddress &host)
{
    m_offerHost = host;
    if (!items.isEmpty()) {
        beginInsertRows(QModelIndex(), Count(), Count() + static_cast<int>(items.size()) - 1);
        for (const QString &text : items)
            m_items.append(parseAttachmentItem(text));
        endInsertRows();
    }
    setReceiving(true);
}

void TAttachmentList::setReceiving(bool receiving)
{
    if (m_receiving == receiving)
        return;
    m_receiving = receiving;
    Q_EMIT receivingChanged(receiving);
}

} // namespace notavo
