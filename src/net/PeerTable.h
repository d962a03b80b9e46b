#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace notavo {

// One known peer: the user list row.
struct TPeerRow
{
    QString Name;    // column "姓名"
    QString Address; // "IP地址": dotted IP for a LAN row, "IP:port" for a remote row
    QString Mac;     // "计算机名": the network-card address
    QString Type;    // "类型": "内网" or "外网"
    bool Checked = false;
    qint64 LastSeen = 0; // when the colleague was last heard of, in the engine's own count
};

// The messenger's table of known peers, as a model the user list shows: four columns, a check
// box on the first. Rows are kept sorted by the sort column (name, ascending at first),
// compared code unit by code unit; adding or updating a row puts it into place, after rows
// that compare equal. "First row" below means first in this order.
class TPeerTable : public QAbstractTableModel
{
    Q_OBJECT

public:
    static QString LanType();    // "内网"
    static QString RemoteType(); // "外网"

    explicit TPeerTable(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Makes column the sort column with that order and sorts the rows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }

    int Count() const { return static_cast<int>(m_rows.size()); }
    const TPeerRow &Row(int row) const { return m_rows.at(row); }

    // The first row whose address or network-card address equals the text exactly; -1 if
    // none.
    int FindRowByAddress(const QString &address) const;
    int FindRowByMac(const QString &mac) const;
    // How a name is looked for among the rows.
    enum class NameMatch {
        Exact,                // the same code units
        IgnoringCase,         // the same ignoring case
        ContainedIgnoringCase // the text occurs in the name, ignoring case; empty text: none
    };
    // The first row whose name matches the text; -1 if none.
    int FindRowByName(const QString &text, NameMatch match) const;
    // The most rows the table keeps: a flood of made-up colleagues must not fill the memory
    // or slow every lookup down.
    static constexpr int MaxRows = 1000;
    // Adds an unchecked row heard of at seen; returns where it went. A full table first lets
    // go of its longest-silent row (an unticked one when there is any).
    int AddPeerRow(const QString &name, const QString &address, const QString &mac,
                   const QString &type, qint64 seen = 0);
    // The colleague of the row was heard of at seen.
    void Touch(int row, qint64 seen);
    // Overwrites the four columns of a row (its check mark stays); returns where it went.
    int UpdatePeerRow(int row, const QString &name, const QString &address, const QString &mac,
                      const QString &type);
    bool IsRemoteRow(int row) const;
    void DeletePeerRow(int row);
    void Clear();

    bool IsChecked(int row) const { return m_rows.at(row).Checked; }
    void SetChecked(int row, bool checked);
    void SetAllChecked(bool checked);
    // True when every row is checked, also when there is none.
    bool AllChecked() const;
    QList<int> CheckedRows() const;
    // When no row is checked, checks the last row named name and returns it; -1 otherwise.
    // An incoming line so picks its sender as the recipient of the answer.
    int CheckSenderIfNoneChecked(const QString &name);

Q_SIGNALS:
    // A row's check mark changed, by the user or by the program.
    void checkChanged(int row);

private:
    bool lessThan(const TPeerRow &a, const TPeerRow &b) const;
    // Where a row goes among the rows other than skip (-1: among all).
    int insertPosition(const TPeerRow &row, int skip) const;

    QList<TPeerRow> m_rows;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace notavo
