#include <QApplication>

#include "TestEnvironment.h"
#include "gui/shell/Application.h"
#include "gui/widgets/PadTabSet.h"

#include <QAccessible>
#include <QMenu>
#include <QSignalSpy>

#include <functional>

using namespace notavo;

namespace {

// Captions measure 10 pixels per character, so which tabs fit does not depend on the fonts.
class FixedWidthTabSet : public TPadTabSet
{
public:
    using TPadTabSet::TPadTabSet;

protected:
    int captionWidth(const QString &caption) const override
    {
        return 10 * static_cast<int>(caption.size());
    }
};

// What the strip told assistive programs, one line per event: the kind, the tab, and what
// the tab's interface says at that moment ("Selected 1 生活 on").
QStringList g_events;
const QObject *g_watched = nullptr;

void recordEvent(QAccessibleEvent *event)
{
    if (event->object() != g_watched)
        return;
    QString line;
    switch (event->type()) {
    case QAccessible::ObjectCreated:
        line = QStringLiteral("Created");
        break;
    case QAccessible::ObjectDestroyed:
        line = QStringLiteral("Destroyed");
        break;
    case QAccessible::NameChanged:
        line = QStringLiteral("Name");
        break;
    case QAccessible::ObjectReorder:
        line = QStringLiteral("Reorder");
        break;
    case QAccessible::Selection:
        line = QStringLiteral("Selection");
        break;
    case QAccessible::StateChanged:
        if (!static_cast<QAccessibleStateChangeEvent *>(event)->changedStates().selected)
            return;
        line = QStringLiteral("Selected");
        break;
    default:
        return; // shown, hidden, moved: Qt's own bookkeeping of the widget
    }
    if (event->child() >= 0) {
        QAccessibleInterface *tab = event->accessibleInterface();
        line += QStringLiteral(" %1 %2")
                        .arg(event->child())
                        .arg(tab ? tab->text(QAccessible::Name) : QStringLiteral("?"));
        if (event->type() == QAccessible::StateChanged)
            line += tab && tab->state().selected ? QStringLiteral(" on") : QStringLiteral(" off");
    }
    g_events << line;
}

QStringList names(QAccessibleInterface *iface)
{
    QStringList list;
    for (int i = 0; i < iface->childCount(); ++i)
        list << iface->child(i)->text(QAccessible::Name);
    return list;
}

using Operation = std::function<void(TPadTabSet &)>;

} // namespace

Q_DECLARE_METATYPE(Operation)

class TestPadTabSetAccessible : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void treeOfTheStrip();
    void statesAndPlaces();
    void actions();
    void vetoedPress();
    void events_data();
    void events();
    void tabInterfaceFollowsItsTab();
};

void TestPadTabSetAccessible::initTestCase()
{
    InstallAccessibility();
    QAccessible::installUpdateHandler(recordEvent);
    // Qt hands out events only while a screen reader listens: on xcb once the bridge has
    // found the accessibility bus (scripts/atspi-session.sh), never offscreen.
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        !QTest::qWaitFor([] { return QAccessible::isActive(); }, 5000))
        qWarning("no accessibility bus: the events are not checked");
}

void TestPadTabSetAccessible::cleanup()
{
    g_watched = nullptr;
    g_events.clear();
}

void TestPadTabSetAccessible::treeOfTheStrip()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.SetTabs({QStringLiteral("工作"), QStringLiteral("生活"), QStringLiteral("草稿")});
    strip.SetTabIndex(1);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&strip);
    QVERIFY(list);
    QCOMPARE(list->role(), QAccessible::PageTabList);
    QCOMPARE(list->text(QAccessible::Name), QStringLiteral("页面"));
    QCOMPARE(names(list),
             QStringList({"工作", "生活", "草稿", "标签列表", "向左滚动", "向右滚动"}));

    const QList<QAccessible::Role> roles = {QAccessible::PageTab,    QAccessible::PageTab,
                                            QAccessible::PageTab,    QAccessible::PushButton,
                                            QAccessible::PushButton, QAccessible::PushButton};
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *child = list->child(i);
        QCOMPARE(child->role(), roles.at(i));
        QCOMPARE(list->indexOfChild(child), i);
        QCOMPARE(child->parent(), list);
        // Asked again, the same interface: an assistive program holds on to it.
        QCOMPARE(list->child(i), child);
    }
    QCOMPARE(list->child(6), nullptr);
    QCOMPARE(list->child(-1), nullptr);
    QCOMPARE(list->child(3)->object(), strip.PickButton());
    QCOMPARE(list->child(5)->object(), strip.ScrollRightButton());
}

void TestPadTabSetAccessible::statesAndPlaces()
{
    // 30 + 9 + 2 pixels per tab in a 150 - 61 pixel area: two tabs show, the third is
    // scrolled out of the strip.
    FixedWidthTabSet strip;
    strip.resize(150, 25);
    strip.SetTabs({QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("ghi")});
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QCOMPARE(strip.VisibleTabCount(), 2);

    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&strip);
    QAccessibleInterface *first = list->child(0);
    QAccessibleInterface *third = list->child(2);
    QVERIFY(first->state().selected);
    QVERIFY(first->state().selectable);
    QVERIFY(!first->state().offscreen);
    QVERIFY(!list->child(1)->state().selected);
    QVERIFY(third->state().offscreen);
    QVERIFY(third->rect().isEmpty());

    const QRect shown = first->rect();
    QCOMPARE(shown, QRect(strip.mapToGlobal(strip.TabRect(0).topLeft()), strip.TabRect(0).size()));
    QCOMPARE(list->childAt(shown.center().x(), shown.center().y()), first);
    const QPoint scroll = strip.ScrollRightButton()->mapToGlobal(QPoint(5, 5));
    QCOMPARE(list->childAt(scroll.x(), scroll.y()), list->child(5));
    // The left scroll button has nothing to do yet: no press offered.
    QVERIFY(list->child(4)->state().disabled);
    QVERIFY(list->child(4)->actionInterface()->actionNames().isEmpty());

    strip.setEnabled(false);
    QVERIFY(first->state().disabled);
    QVERIFY(first->actionInterface()->actionNames().isEmpty());
    strip.hide();
    strip.setEnabled(true);
    QVERIFY(first->state().invisible);
}

void TestPadTabSetAccessible::actions()
{
    FixedWidthTabSet strip;
    strip.resize(150, 25);
    strip.SetTabs({QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("ghi")});
    strip.show();
    QVERIFY(QTest::qWaitForWindowExposed(&strip));
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&strip);

    // Pressing a scrolled-off tab shows its page and brings the tab into view, as a click
    // on it in the page menu does.
    QAccessibleActionInterface *third = list->child(2)->actionInterface();
    QVERIFY(third);
    QCOMPARE(third->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    third->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(strip.TabIndex(), 2);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(list->child(2)->state().selected);
    QVERIFY(!list->child(2)->state().offscreen);
    // Pressing the selected tab again changes nothing; an unknown action is ignored.
    third->doAction(QAccessibleActionInterface::pressAction());
    list->child(0)->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(strip.TabIndex(), 2);

    // The scroll buttons scroll, the pick button opens the page menu.
    QCOMPARE(strip.FirstVisibleTab(), 1);
    list->child(4)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(strip.FirstVisibleTab(), 0);
    list->child(5)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(strip.FirstVisibleTab(), 1);
    list->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_VERIFY(strip.PickButton()->PageMenu()->isVisible());
    QCOMPARE(strip.PickButton()->PageMenu()->actions().size(), 3);
    strip.PickButton()->PageMenu()->close();
}

void TestPadTabSetAccessible::vetoedPress()
{
    FixedWidthTabSet strip;
    strip.SetTabs({QStringLiteral("a"), QStringLiteral("b")});
    strip.OnChange = [](TCustomPadTabSet *, int, bool &allow) { allow = false; };
    g_watched = &strip;
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&strip);
    list->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(strip.TabIndex(), 0);
    QVERIFY(!list->child(1)->state().selected);
    QCOMPARE(g_events, QStringList());
}

void TestPadTabSetAccessible::events_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QStringList>("expected");

    // The strip holds 工作, 生活, 草稿 with 生活 selected.
    QTest::newRow("rename") << Operation([](TPadTabSet &s) { s.Tabs()->replace(1, "休息"); })
                            << QStringList{"Name 1 休息"};
    QTest::newRow("add") << Operation([](TPadTabSet &s) { s.Tabs()->add("新建页"); })
                         << QStringList{"Created 3 新建页"};
    QTest::newRow("insert before the selection")
            << Operation([](TPadTabSet &s) { s.Tabs()->insert(0, "新建页"); })
            << QStringList{"Created 0 新建页"};
    QTest::newRow("delete another") << Operation([](TPadTabSet &s) { s.Tabs()->removeAt(2); })
                                    << QStringList{"Destroyed 2 草稿"};
    QTest::newRow("delete the selected")
            << Operation([](TPadTabSet &s) { s.Tabs()->removeAt(1); })
            << QStringList{"Destroyed 1 生活", "Selected 1 草稿 on", "Selection 1 草稿"};
    // The selection keeps its position while the tabs move up under it: 草稿 instead of 生活
    // is selected now, and both changes are told.
    QTest::newRow("delete before the selected")
            << Operation([](TPadTabSet &s) { s.Tabs()->removeAt(0); })
            << QStringList{"Destroyed 0 工作", "Selected 0 生活 off", "Selected 1 草稿 on",
                           "Selection 1 草稿"};
    QTest::newRow("move") << Operation([](TPadTabSet &s) { s.Tabs()->move(0, 2); })
                          << QStringList{"Reorder"};
    QTest::newRow("select") << Operation([](TPadTabSet &s) {
        s.SetTabIndex(2);
    }) << QStringList{"Selected 1 生活 off", "Selected 2 草稿 on", "Selection 2 草稿"};
    QTest::newRow("select none") << Operation([](TPadTabSet &s) { s.SetTabIndex(-1); })
                                 << QStringList{"Selected 1 生活 off"};
    QTest::newRow("clear") << Operation([](TPadTabSet &s) {
        s.Tabs()->clear();
    }) << QStringList{"Destroyed 2 草稿", "Destroyed 1 生活", "Destroyed 0 工作"};
    QTest::newRow("replace all") << Operation([](TPadTabSet &s) {
        s.SetTabs({"一", "二"});
    }) << QStringList{"Destroyed 2 草稿", "Destroyed 1 生活", "Destroyed 0 工作", "Created 0 一",
                      "Created 1 二",     "Selected 0 一 on", "Selection 0 一"};
}

void TestPadTabSetAccessible::events()
{
    QFETCH(Operation, operation);
    QFETCH(QStringList, expected);
    if (!QAccessible::isActive())
        QSKIP("no accessibility events on this platform plugin (tst_padtabsetaccessible_x11)");

    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.SetTabs({QStringLiteral("工作"), QStringLiteral("生活"), QStringLiteral("草稿")});
    strip.SetTabIndex(1);
    g_watched = &strip;
    operation(strip);
    QCOMPARE(g_events, expected);
}

void TestPadTabSetAccessible::tabInterfaceFollowsItsTab()
{
    auto strip = std::make_unique<FixedWidthTabSet>();
    strip->resize(400, 25);
    strip->SetTabs({QStringLiteral("工作"), QStringLiteral("生活"), QStringLiteral("草稿")});
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(strip.get());
    QAccessibleInterface *life = list->child(1);
    const QAccessible::Id lifeId = QAccessible::uniqueId(life);

    strip->Tabs()->insert(0, QStringLiteral("新建页"));
    strip->Tabs()->move(2, 3);
    QCOMPARE(life->text(QAccessible::Name), QStringLiteral("生活"));
    QCOMPARE(list->indexOfChild(life), 3);
    QCOMPARE(list->child(3), life);
    life->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(strip->TabIndex(), 3);

    strip->Tabs()->removeAt(3);
    QVERIFY(!life->isValid());
    QVERIFY(life->actionInterface()->actionNames().isEmpty());
    QCOMPARE(names(list),
             QStringList({"新建页", "工作", "草稿", "标签列表", "向左滚动", "向右滚动"}));

    // Many pages come and go: the interfaces of the deleted ones are let go on the way.
    for (int round = 0; round < 50; ++round) {
        strip->Tabs()->add(QStringLiteral("临时"));
        QVERIFY(list->child(strip->Tabs()->count() - 1));
        strip->Tabs()->removeAt(strip->Tabs()->count() - 1);
    }
    QCOMPARE(QAccessible::accessibleInterface(lifeId), nullptr);

    // Interfaces still held when the strip goes are invalid, not dangling.
    QAccessibleInterface *work = list->child(1);
    const QAccessible::Id workId = QAccessible::uniqueId(work);
    strip.reset();
    QCOMPARE(QAccessible::accessibleInterface(workId), nullptr);
}

NOTAVO_TEST_GUI_MAIN(TestPadTabSetAccessible)
#include "tst_padtabsetaccessible.moc"
