#include "TestEnvironment.h"
#include "net/PeerTable.h"

#include <QCoreApplication>
#include <QPersistentModelIndex>
#include <QSignalSpy>

using namespace notavo;

namespace {

QStringList names(const TPeerTable &t)
{
    QStringList out;
    for (int i = 0; i < t.Count(); ++i)
        out << t.Row(i).Name;
    return out;
}

} // namespace

class TestPeerTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void model();
    void order_data();
    void order();
    void findAndUpdate();
    void checks();
};

void TestPeerTable::model()
{
    TPeerTable t;
    QCOMPARE(t.columnCount(), 4);
    QStringList headers;
    for (int c = 0; c < 4; ++c)
        headers << t.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"姓名", "IP地址", "计算机名", "类型"}));
    t.AddPeerRow("张三", "198.51.100.20", "0A0B0C0D0E0F", TPeerTable::LanType());
    QCOMPARE(t.data(t.index(0, 1)).toString(), QStringLiteral("198.51.100.20"));
    QCOMPARE(t.data(t.index(0, 3)).toString(), QStringLiteral("内网"));
    QVERIFY(t.flags(t.index(0, 0)).testFlag(Qt::ItemIsUserCheckable));
    QVERIFY(!t.flags(t.index(0, 1)).testFlag(Qt::ItemIsUserCheckable));
    QCOMPARE(t.data(t.index(0, 0), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!t.IsRemoteRow(0));
    t.AddPeerRow("Li", "203.0.113.7:1", "X", TPeerTable::RemoteType());
    QVERIFY(t.IsRemoteRow(t.FindRowByMac("X")));
    t.Clear();
    QCOMPARE(t.rowCount(), 0);
}

// Rows go into place by the sort column, code unit by code unit, after equal ones.
void TestPeerTable::order_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("descending");
    QTest::addColumn<QStringList>("expected");
    // Added in this order: (name, address): (b, 3) (B, 1) (a, 2) (b, 0)
    QTest::newRow("name ascending, upper case first")
            << 0 << false << QStringList{"B1", "a2", "b3", "b0"};
    QTest::newRow("name descending") << 0 << true << QStringList{"b3", "b0", "a2", "B1"};
    QTest::newRow("address ascending") << 1 << false << QStringList{"b0", "B1", "a2", "b3"};
}

void TestPeerTable::order()
{
    QFETCH(int, column);
    QFETCH(bool, descending);
    TPeerTable t;
    t.sort(column, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    for (const auto &[name, address] : {std::pair{"b", "3"}, {"B", "1"}, {"a", "2"}, {"b", "0"}})
        t.AddPeerRow(name, address, QString(), TPeerTable::LanType());
    QStringList got;
    for (int i = 0; i < t.Count(); ++i)
        got << t.Row(i).Name + t.Row(i).Address;
    QTEST(got, "expected");
}

void TestPeerTable::findAndUpdate()
{
    TPeerTable t;
    t.AddPeerRow("c", "10.0.0.3", "M3", TPeerTable::LanType());
    t.AddPeerRow("a", "10.0.0.1", "M1", TPeerTable::LanType());
    t.AddPeerRow("b", "10.0.0.2", "M1", TPeerTable::LanType());
    QCOMPARE(names(t), (QStringList{"a", "b", "c"}));
    QCOMPARE(t.FindRowByMac("M1"), 0); // first in list order
    QCOMPARE(t.FindRowByAddress("10.0.0.3"), 2);
    QCOMPARE(t.FindRowByAddress("10.0.0"), -1);

    // A renamed row moves to its place; a persistent index (the view's current row) follows.
    t.SetChecked(0, true);
    QPersistentModelIndex current(t.index(0, 0));
    QCOMPARE(t.UpdatePeerRow(0, "d", "10.0.0.9", "M9", TPeerTable::RemoteType()), 2);
    QCOMPARE(names(t), (QStringList{"b", "c", "d"}));
    QCOMPARE(current.row(), 2);
    QVERIFY(t.IsChecked(2));
    QVERIFY(t.IsRemoteRow(2));
    QCOMPARE(t.UpdatePeerRow(2, "0", "x", "y", "z"), 0);
    QCOMPARE(current.row(), 0);

    t.sort(0, Qt::DescendingOrder);
    QCOMPARE(names(t), (QStringList{"c", "b", "0"}));
    QCOMPARE(current.row(), 2);
    t.DeletePeerRow(1);
    QCOMPARE(names(t), (QStringList{"c", "0"}));
}

void TestPeerTable::checks()
{
    TPeerTable t;
    QVERIFY(t.AllChecked()); // an empty list counts as everyone
    t.AddPeerRow("a", "1", "M1", TPeerTable::LanType());
    t.AddPeerRow("b", "2", "M2", TPeerTable::LanType());
    t.AddPeerRow("b", "3", "M3", TPeerTable::LanType());
    QSignalSpy changed(&t, &TPeerTable::checkChanged);

    // An incoming line from "b" checks the last "b" while nothing is checked.
    QCOMPARE(t.CheckSenderIfNoneChecked("b"), 2);
    QCOMPARE(t.CheckedRows(), QList<int>{2});
    QCOMPARE(t.CheckSenderIfNoneChecked("a"), -1);
    QCOMPARE(t.CheckedRows(), QList<int>{2});

    QVERIFY(t.setData(t.index(0, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!t.setData(t.index(0, 1), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(!t.AllChecked());
    t.SetAllChecked(true);
    QVERIFY(t.AllChecked());
    QCOMPARE(changed.size(), 3); // rows 2, 0, 1: no signal for a mark that did not change
    QCOMPARE(changed.at(2).at(0).toInt(), 1);
}

NOTAVO_TEST_CORE_MAIN(TestPeerTable)
#include "tst_peertable.moc"
