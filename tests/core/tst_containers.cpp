#include "TestEnvironment.h"
#include "core/Containers.h"
#include "core/Errors.h"

#include <QCoreApplication>

using namespace notavo;
using notavo::test::bytes;

class TestContainers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hashOf();
    void caseInsensitiveKeys();
    void caseSensitiveKeys();
    void enumerationFollowsHash();
    void growsAtTheBucketCount();
    void assignCopiesShape();
    void propertyList();
    void propertyListIndex();
};

static void *tag(intptr_t n)
{
    return reinterpret_cast<void *>(n);
}

void TestContainers::hashOf()
{
    TStrHashTable t(1, true);
    QCOMPARE(t.HashOf(QString()), 0u);
    QCOMPARE(t.HashOf(QStringLiteral("A")), 65u);
    QCOMPARE(t.HashOf(QStringLiteral("AB")), 65u * 5 + 66);
    // wraps modulo 2^32
    QString longKey(40, QChar(0xFFFF));
    std::uint32_t h = 0;
    for (int i = 0; i < 40; ++i)
        h = h * 5u + 0xFFFFu;
    QCOMPARE(t.HashOf(longKey), h);
}

void TestContainers::caseInsensitiveKeys()
{
    TStrHashTable t(256, false);
    QVERIFY(t.Add(QStringLiteral("Config"), tag(1)));
    QVERIFY(!t.Add(QStringLiteral("CONFIG"), tag(2)));
    void *v = nullptr;
    QVERIFY(t.Find(QStringLiteral("config"), &v));
    QCOMPARE(v, tag(1));
    QCOMPARE(t.GetItems().first().Key, QStringLiteral("Config")); // kept as first written
    QCOMPARE(t.Count(), 1);
    QVERIFY(t.Add(QStringLiteral("配置"), tag(3)));
    QVERIFY(t.Find(QStringLiteral("配置")));
}

void TestContainers::caseSensitiveKeys()
{
    TStrHashTable t(0, true);
    QCOMPARE(t.BucketCount(), 1);
    QVERIFY(t.Add(QStringLiteral("a"), tag(1)));
    QVERIFY(t.Add(QStringLiteral("A"), tag(2)));
    QVERIFY(!t.Find(QStringLiteral("b")));
    QCOMPARE(t.Count(), 2);
}

void TestContainers::enumerationFollowsHash()
{
    // With 4 buckets: "A" (65) -> 1, "B" (66) -> 2, "E" (69) -> 1, "C" (67) -> 3.
    TStrHashTable t(4, true);
    t.Add(QStringLiteral("A"), tag(1));
    t.Add(QStringLiteral("B"), tag(2));
    t.Add(QStringLiteral("E"), tag(3));
    t.Add(QStringLiteral("C"), tag(4));
    QStringList order;
    t.ForEach([&](const QString &k, void *) { order << k; });
    // bucket 1 holds E before A (new items head their chain), then bucket 2, then 3
    QCOMPARE(order, (QStringList{"E", "A", "B", "C"}));
}

void TestContainers::growsAtTheBucketCount()
{
    TStrHashTable t(256, false);
    for (int i = 0; i < 256; ++i)
        QVERIFY(t.Add(QStringLiteral("Section%1").arg(i), tag(i + 1)));
    QCOMPARE(t.BucketCount(), 256);
    QVERIFY(t.Add(QStringLiteral("Section256"), tag(257)));
    QCOMPARE(t.BucketCount(), 512);
    QCOMPARE(t.Count(), 257);
    for (int i = 0; i <= 256; ++i) {
        void *v = nullptr;
        QVERIFY(t.Find(QStringLiteral("SECTION%1").arg(i), &v));
        QCOMPARE(v, tag(i + 1));
    }
}

void TestContainers::assignCopiesShape()
{
    TStrHashTable a(8, false);
    for (const char *k : {"x", "y", "z", "xx"})
        a.Add(QLatin1String(k), tag(1));
    TStrHashTable b(1, true);
    b.Assign(a);
    QCOMPARE(b.BucketCount(), 8);
    QCOMPARE(b.Count(), 4);
    QCOMPARE(b.CaseSensitive(), false);
    QStringList ka, kb;
    for (const auto &i : a.GetItems())
        ka << i.Key;
    for (const auto &i : b.GetItems())
        kb << i.Key;
    QCOMPARE(kb, ka);
    b.Clear();
    QCOMPARE(b.Count(), 0);
    QVERIFY(!b.Find(QStringLiteral("x")));
    QVERIFY(a.Find(QStringLiteral("X")));
}

void TestContainers::propertyList()
{
    TPropertyList l;
    l.Add(QStringLiteral("Name"), QStringLiteral("1"));
    l.Add(QStringLiteral("name"), QStringLiteral("2")); // Add appends, duplicates and all
    QCOMPARE(l.Count(), 2);
    QCOMPARE(l.IndexOf(QStringLiteral("NAME")), 0);
    l.SetValue(QStringLiteral("nAmE"), QStringLiteral("3"));
    QCOMPARE(l.Items(0).Value, QStringLiteral("3"));
    QCOMPARE(l.Items(1).Value, QStringLiteral("2"));
    l.SetValue(QStringLiteral("Other"), QString());
    QCOMPARE(l.Count(), 3);
    QString v = QStringLiteral("x");
    QVERIFY(l.FindValue(QStringLiteral("other"), &v));
    QCOMPARE(v, QString());
    // Only A-Z fold: other letters must match exactly.
    l.Add(QStringLiteral("Ä"), QString());
    QCOMPARE(l.IndexOf(QStringLiteral("ä")), -1);
    try {
        l.Add(QStringLiteral("a=b"), QString());
        QFAIL("a name holding = was accepted");
    } catch (const EArgumentError &e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid name in property list (a=b)"));
    }
    QCOMPARE(l.Count(), 4);
    l.Clear();
    QCOMPARE(l.Count(), 0);
}

void TestContainers::propertyListIndex()
{
    // Lookups go through an index: the first pair of a name must win however far apart the
    // duplicates are, only A-Z fold, and Clear and a refused Add leave it consistent.
    TPropertyList l;
    for (int i = 0; i < 3000; ++i)
        l.Add(QStringLiteral("Key%1").arg(i), QString::number(i));
    l.Add(QStringLiteral("KEY7"), QStringLiteral("late"));
    QCOMPARE(l.IndexOf(QStringLiteral("key7")), 7);
    QCOMPARE(l.IndexOf(QStringLiteral("kEY2999")), 2999);
    QCOMPARE(l.IndexOf(QStringLiteral("Key3000")), -1);
    l.SetValue(QStringLiteral("key7"), QStringLiteral("set"));
    QCOMPARE(l.Items(7).Value, QStringLiteral("set"));
    QCOMPARE(l.Items(3000).Value, QStringLiteral("late"));
    l.SetValue(QStringLiteral("Ärger"), QStringLiteral("a"));
    QCOMPARE(l.IndexOf(QStringLiteral("äRGER")), -1);
    QCOMPARE(l.IndexOf(QStringLiteral("ÄRGER")), 3001);
    QVERIFY_THROWS_EXCEPTION(EArgumentError, l.Add(QStringLiteral("x=y"), QString()));
    QCOMPARE(l.IndexOf(QStringLiteral("x=y")), -1);
    l.Clear();
    QCOMPARE(l.IndexOf(QStringLiteral("key7")), -1);
    l.Add(QStringLiteral("key7"), QString());
    QCOMPARE(l.IndexOf(QStringLiteral("KEY7")), 0);
}

NOTAVO_TEST_CORE_MAIN(TestContainers)
#include "tst_containers.moc"
