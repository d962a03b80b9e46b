#include "core/Errors.h"
#include "gui/shell/GuiErrors.h"
#include "gui/shell/SysHotKey.h"
#include "platform/fake/FakePlatform.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace notavo;

namespace {

TVirtualKey keyNamed(const QString &name)
{
    for (int i = 0; i < VirtualKeyCount; ++i)
        if (VirtualKeyName(static_cast<TVirtualKey>(i)) == name)
            return static_cast<TVirtualKey>(i);
    qFatal("no key %s", qPrintable(name));
}

// Each item as its display name, "(off)" when disabled, "*" when registered.
QString itemStates(const TSysHotKey &component)
{
    QStringList states;
    for (int i = 0; i < component.HotKeys().Count(); ++i) {
        const THotKeyItem *item = component.HotKeys().Items(i);
        states << item->DisplayName() + (item->Enabled() ? QString() : QStringLiteral("(off)")) +
                          (item->IsRegistered() ? QStringLiteral("*") : QString());
    }
    return states.join(QLatin1Char(' '));
}

} // namespace

class TestSysHotKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registration_data();
    void registration();
    void ownerIsChecked_data();
    void ownerIsChecked();
    void pressReachesItemThenComponent();
    void assignCopiesItems();
    void indexOutOfBounds();
    void outlivesItsService();
};

void TestSysHotKey::registration_data()
{
    // Steps, separated by ";": "add" (a new item), "<i> key <name>", "<i> mods <bits>",
    // "<i> on", "<i> off", "<i> delete", "enableall", "disableall", "loaded", "destroy",
    // "take <bits> <code>" / "free <bits> <code>" (another program holds / lets go of it).
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("calls");
    QTest::addColumn<QString>("states");
    QTest::newRow("a new item registers nothing") << "add"
                                                  << ""
                                                  << "None";
    QTest::newRow("modifiers, then the key: one registration") << "add; 0 mods 2; 0 key D"
                                                               << "register 0 2 68 ok"
                                                               << "Control_D*";
    QTest::newRow("key, then modifiers: registered again")
            << "add; 0 key D; 0 mods 2"
            << "register 0 0 68 ok; unregister 0; register 0 2 68 ok"
            << "Control_D*";
    QTest::newRow("unchanged values change nothing") << "add; 0 key F5; 0 key F5; 0 mods 0"
                                                     << "register 0 0 116 ok"
                                                     << "F5*";
    QTest::newRow("no key with modifiers registers nothing") << "add; 0 mods 2; 0 key None"
                                                             << ""
                                                             << "Control_None";
    QTest::newRow("no key disables the item") << "add; 0 key D; 0 key None; 0 key E"
                                              << "register 0 0 68 ok; unregister 0"
                                              << "E(off)";
    QTest::newRow("disabled items change quietly, enabling registers")
            << "add; 0 off; 0 key D; 0 mods 2; 0 on"
            << "register 0 2 68 ok"
            << "Control_D*";
    QTest::newRow("disabling releases") << "add; 0 key D; 0 off"
                                        << "register 0 0 68 ok; unregister 0"
                                        << "D(off)";
    QTest::newRow("settings changed while all are disabled")
            << "add; 0 mods 2; 0 key D; disableall; 0 key E; 0 mods 4; enableall"
            << "register 0 2 68 ok; unregister 0; register 0 4 69 ok"
            << "Alt_E*";
    QTest::newRow("held by another program") << "take 2 68; add; 0 mods 2; 0 key D"
                                             << "register 0 2 68 taken"
                                             << "Control_D";
    QTest::newRow("refused, then another key") << "take 2 68; add; 0 mods 2; 0 key D; 0 key E"
                                               << "register 0 2 68 taken; register 0 2 69 ok"
                                               << "Control_E*";
    QTest::newRow("refused, then enabled again")
            << "take 2 68; add; 0 mods 2; 0 key D; free 2 68; 0 off; 0 on"
            << "register 0 2 68 taken; register 0 2 68 ok"
            << "Control_D*";
    QTest::newRow("loading tries the refused again")
            << "take 2 68; add; 0 mods 2; 0 key D; add; 1 key F5; free 2 68; loaded"
            << "register 0 2 68 taken; register 1 0 116 ok; register 0 2 68 ok"
            << "Control_D* F5*";
    QTest::newRow("loading leaves disabled items") << "add; 0 off; 0 key D; loaded"
                                                   << ""
                                                   << "D(off)";
    QTest::newRow("ids are positions") << "add; add; 1 key F5; 0 key D"
                                       << "register 1 0 116 ok; register 0 0 68 ok"
                                       << "D* F5*";
    QTest::newRow("removing renumbers the items after it")
            << "add; add; add; 0 key A; 1 key B; 2 key C; 1 delete"
            << "register 0 0 65 ok; register 1 0 66 ok; register 2 0 67 ok; "
               "unregister 2; unregister 1; register 1 0 67 ok"
            << "A* C*";
    QTest::newRow("the end of the component releases everything")
            << "add; add; add; 0 key A; 2 key C; destroy"
            << "register 0 0 65 ok; register 2 0 67 ok; unregister 2; unregister 0"
            << "";
}

void TestSysHotKey::registration()
{
    QFETCH(QString, steps);
    QFETCH(QString, calls);
    QFETCH(QString, states);
    TFakeGlobalHotKeys service;
    QObject form;
    auto *component = new TSysHotKey(&form, service);
    QString finalStates;
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList w = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        THotKeys &keys = component->HotKeys();
        if (w[0] == QLatin1String("add"))
            keys.Add();
        else if (w[0] == QLatin1String("enableall"))
            component->EnableAll();
        else if (w[0] == QLatin1String("disableall"))
            component->DisableAll();
        else if (w[0] == QLatin1String("loaded"))
            component->Loaded();
        else if (w[0] == QLatin1String("destroy"))
            delete std::exchange(component, nullptr);
        else if (w[0] == QLatin1String("take"))
            service.taken.insert({w[1].toInt(), w[2].toInt()});
        else if (w[0] == QLatin1String("free"))
            service.taken.remove({w[1].toInt(), w[2].toInt()});
        else if (w[1] == QLatin1String("key"))
            keys.Items(w[0].toInt())->SetVirtualKey(keyNamed(w[2]));
        else if (w[1] == QLatin1String("mods"))
            keys.Items(w[0].toInt())->SetModifiers(HotKeyModifiersOfMask(w[2].toInt()));
        else if (w[1] == QLatin1String("on") || w[1] == QLatin1String("off"))
            keys.Items(w[0].toInt())->SetEnabled(w[1] == QLatin1String("on"));
        else if (w[1] == QLatin1String("delete"))
            keys.Delete(w[0].toInt());
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
    if (component)
        finalStates = itemStates(*component);
    QCOMPARE(service.log.join(QStringLiteral("; ")), calls);
    QCOMPARE(finalStates, states);
    // What the service holds is exactly what the items say is registered.
    for (int i = 0; component && i < component->HotKeys().Count(); ++i)
        QCOMPARE(service.registered.contains(i), component->HotKeys().Items(i)->IsRegistered());
    if (!component)
        QVERIFY(service.registered.isEmpty());
}

void TestSysHotKey::ownerIsChecked_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("error");
    QTest::newRow("no owner") << "none"
                              << "The owner of TSysHotKey cannot be nil";
    QTest::newRow("a second one on the form") << "second"
                                              << "No more than one TSysHotKey component on a form";
    QTest::newRow("one on another form") << "other"
                                         << "";
    QTest::newRow("after the first one is gone") << "replaced"
                                                 << "";
}

void TestSysHotKey::ownerIsChecked()
{
    QFETCH(QString, situation);
    QFETCH(QString, error);
    TFakeGlobalHotKeys service;
    QObject form, otherForm;
    auto *first = new TSysHotKey(&form, service);
    QObject *owner = &form;
    if (situation == QLatin1String("none"))
        owner = nullptr;
    else if (situation == QLatin1String("other"))
        owner = &otherForm;
    else if (situation == QLatin1String("replaced"))
        delete first;
    QString raised;
    try {
        TSysHotKey component(owner, service);
        QCOMPARE(component.parent(), owner);
    } catch (const EArgumentError &e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
}

void TestSysHotKey::pressReachesItemThenComponent()
{
    TFakeGlobalHotKeys service;
    QObject form;
    TSysHotKey component(&form, service);
    THotKeyItem *ctrlD = component.HotKeys().Add();
    THotKeyItem *f5 = component.HotKeys().Add();
    ctrlD->SetModifiers(moControl);
    ctrlD->SetVirtualKey(vkD);
    f5->SetVirtualKey(vkF5);
    QStringList heard;
    connect(ctrlD, &THotKeyItem::OnHotKey, this, [&](TSysHotKey *sender) {
        heard << QStringLiteral("item 0 from %1").arg(sender == &component);
    });
    connect(f5, &THotKeyItem::OnHotKey, this, [&](TSysHotKey *) { heard << "item 1"; });
    connect(&component, &TSysHotKey::OnHotKeys, this, [&](TSysHotKey *sender, quint16 index) {
        heard << QStringLiteral("component %1 from %2").arg(index).arg(sender == &component);
    });

    service.press(2, 68);
    QCOMPARE(heard, QStringList({"item 0 from 1", "component 0 from 1"}));
    heard.clear();
    service.press(0, 116);
    QCOMPARE(heard, QStringList({"item 1", "component 1 from 1"}));
    heard.clear();
    // Ids the component has not (or no longer) registered are nobody's.
    service.report(2);
    service.report(-1);
    f5->SetEnabled(false);
    service.report(1);
    QCOMPARE(heard, QStringList());
}

void TestSysHotKey::assignCopiesItems()
{
    TFakeGlobalHotKeys serviceA, serviceB;
    QObject formA, formB;
    TSysHotKey a(&formA, serviceA);
    TSysHotKey b(&formB, serviceB);
    a.HotKeys().Add()->SetVirtualKey(vkF5);
    THotKeyItem *second = a.HotKeys().Add();
    second->SetModifiers(moShift | moAlt);
    second->SetVirtualKey(vkD);
    THotKeyItem *third = a.HotKeys().Add();
    third->SetEnabled(false);
    third->SetVirtualKey(vkApps);
    b.HotKeys().Add()->SetVirtualKey(vkZ);

    b.SetHotKeys(a.HotKeys());
    QCOMPARE(itemStates(b), QStringLiteral("F5* ShiftAlt_D* Apps(off)"));
    QCOMPARE(serviceB.log.join(QStringLiteral("; ")),
             QStringLiteral("register 0 0 90 ok; unregister 0; register 0 0 116 ok; "
                            "register 1 5 68 ok"));

    b.HotKeys().Items(0)->Assign(*third);
    QCOMPARE(itemStates(b), QStringLiteral("Apps(off) ShiftAlt_D* Apps(off)"));
    QVERIFY(!serviceB.registered.contains(0));
}

void TestSysHotKey::indexOutOfBounds()
{
    TFakeGlobalHotKeys service;
    QObject form;
    TSysHotKey component(&form, service);
    component.HotKeys().Add();
    QVERIFY_THROWS_EXCEPTION(EListError, component.HotKeys().Items(1));
    QVERIFY_THROWS_EXCEPTION(EListError, component.HotKeys().Delete(-1));
    QCOMPARE(component.HotKeys().Count(), 1);
}

void TestSysHotKey::outlivesItsService()
{
    QObject form;
    auto service = std::make_unique<TFakeGlobalHotKeys>();
    auto *component = new TSysHotKey(&form, *service);
    THotKeyItem *item = component->HotKeys().Add();
    item->SetVirtualKey(vkD);
    QVERIFY(item->IsRegistered());
    service.reset();
    item->SetVirtualKey(vkE);
    QVERIFY(!item->IsRegistered());
    delete component; // the item lets go without a service to tell
}

QTEST_GUILESS_MAIN(TestSysHotKey)

#include "tst_syshotkey.moc"
