#pragma once

#include "core/AttachmentItem.h"

#include <QAbstractListModel>
#include <QHostAddress>
#include <QList>
#include <QStringList>

namespace notavo {

// The messenger's attachment list, shown by the attachment box: the user's own files and
// folders while sending, or the items of an accepted offer while receiving (from OfferHost).
// The list is in the receiving state from an accepted offer until it is cleared or its last
// item was saved.
class TAttachmentList : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    int Count() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    const TAttachmentItem &Item(int row) const { return m_items.at(row); }
    // "File=…" and "Dir=…", in list order: what an offer carries.
    QStringList Texts() const;
    QStringList Paths() const;

    void Add(const TAttachmentItem &item);
    // Removes the row; the receiving state ends with the last received item.
    void Remove(int row);
    // Empties the list and ends the receiving state.
    void Clear();

    bool Receiving() const { return m_receiving; }
    const QHostAddress &OfferHost() const { return m_offerHost; }
    // An accepted offer: its items (texts as they came) join the list, to be saved from host.
    void ReceiveOffer(const QStringList &items, const QHostAddress &host);

Q_SIGNALS:
    void receivingChanged(bool receiving);

private:
    void setReceiving(bool receiving);

    QList<TAttachmentItem> m_items;
    QHostAddress m_offerHost;
    bool m_receiving = false;
};

} // namespace notavo
