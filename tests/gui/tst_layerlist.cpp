#include <QApplication>

#include "TestEnvironment.h"
#include "gui/shell/GuiErrors.h"
#include "gui/widgets/LayerList.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>

using namespace notavo;

class TestLayerList : public QObject
{
    Q_OBJECT

private slots:
    void newContainer();
    void firstLayerBecomesActive();
    void activatingShowsOneLayer();
    void activeLayerIndexOutOfRange_data();
    void activeLayerIndexOutOfRange();
    void removingLayers_data();
    void removingLayers();
    void removingTheLastLayer();
    void moveLayer_data();
    void moveLayer();
    void invalidLayerIndex_data();
    void invalidLayerIndex();
    void layersAtInvalidPositions();
    void changingContainers();
    void layerWithoutContainer();
    void focusGoesToTheEditor();
    void borderWidthInsetsChildren();
    void showControlActivatesItsLayer();
    void destroyingFreesLayersQuietly();
    void destroyingALayerRemovesIt();
    void layersMadeWhenAskedFor();
};

namespace {

// Names layers "0", "1", ... so orders read well in failures.
QStringList names(const TLayerList &list)
{
    QStringList result;
    for (int i = 0; i < list.LayerCount(); ++i)
        result << (list.MadeLayer(i) ? list.MadeLayer(i)->objectName() : QStringLiteral("-"));
    return result;
}

void addNamedLayers(TLayerList &list, int count)
{
    for (int i = 0; i < count; ++i)
        list.AddLayer()->setObjectName(QString::number(i));
}

int visibleLayers(const TLayerList &list)
{
    int visible = 0;
    for (int i = 0; i < list.LayerCount(); ++i)
        visible += list.MadeLayer(i) && list.MadeLayer(i)->isVisibleTo(&list) ? 1 : 0;
    return visible;
}

} // namespace

void TestLayerList::newContainer()
{
    TLayerList list;
    QCOMPARE(list.LayerCount(), 0);
    QCOMPARE(list.ActiveLayer(), nullptr);
    QCOMPARE(list.ActiveLayerIndex(), -1);
    QCOMPARE(list.size(), QSize(80, 80));

    TLayer layer;
    QVERIFY(layer.isHidden());
    QCOMPARE(layer.LayerList(), nullptr);
    QCOMPARE(layer.LayerIndex(), -1);
    QCOMPARE(layer.BorderWidth(), 0);
    QCOMPARE(layer.focusPolicy(), Qt::NoFocus);
}

void TestLayerList::firstLayerBecomesActive()
{
    TLayerList list;
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);
    TLayer *layer = list.AddLayer();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(list.ActiveLayer(), layer);
    QCOMPARE(list.ActiveLayerIndex(), 0);
    QCOMPARE(layer->LayerList(), &list);
    QCOMPARE(layer->parentWidget(), &list);
    QVERIFY(layer->objectName().isEmpty());
    QVERIFY(layer->isVisibleTo(&list));
    QCOMPARE(layer->geometry(), list.rect());

    // Each new layer is appended and takes over.
    TLayer *second = list.AddLayer();
    QCOMPARE(changed.count(), 2);
    QCOMPARE(list.ActiveLayer(), second);
    QCOMPARE(second->LayerIndex(), 1);
    QCOMPARE(visibleLayers(list), 1);
}

void TestLayerList::activatingShowsOneLayer()
{
    TLayerList list;
    list.resize(300, 200);
    addNamedLayers(list, 3);
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);

    list.SetActiveLayerIndex(0);
    QCOMPARE(list.ActiveLayerIndex(), 0);
    QCOMPARE(changed.count(), 1);
    QVERIFY(list.Layers(0)->isVisibleTo(&list));
    QCOMPARE(visibleLayers(list), 1);
    QCOMPARE(list.Layers(0)->geometry(), QRect(0, 0, 300, 200));

    // Activating the active layer again: no event.
    list.SetActiveLayer(list.Layers(0));
    QCOMPARE(changed.count(), 1);

    // A layer of another container is ignored.
    TLayerList other;
    TLayer *foreign = other.AddLayer();
    list.SetActiveLayer(foreign);
    QCOMPARE(list.ActiveLayerIndex(), 0);
    QCOMPARE(changed.count(), 1);

    list.SetActiveLayer(list.Layers(2));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(visibleLayers(list), 1);
    QVERIFY(list.Layers(2)->isVisibleTo(&list));
}

void TestLayerList::activeLayerIndexOutOfRange_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("-1") << -1;
    QTest::newRow("count") << 3;
    QTest::newRow("far off") << 42;
}

void TestLayerList::activeLayerIndexOutOfRange()
{
    QFETCH(int, index);
    TLayerList list;
    addNamedLayers(list, 3);
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);
    list.SetActiveLayerIndex(index);
    QCOMPARE(list.ActiveLayer(), nullptr);
    QCOMPARE(list.ActiveLayerIndex(), -1);
    QCOMPARE(visibleLayers(list), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(list.LayerCount(), 3);
}

void TestLayerList::removingLayers_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("expectedActive");
    QTest::addColumn<int>("expectedEvents");

    QTest::newRow("active middle layer: the first takes over") << 2 << 2 << "0" << 1;
    QTest::newRow("active first layer: the new first takes over") << 0 << 0 << "1" << 1;
    QTest::newRow("active last layer") << 3 << 3 << "0" << 1;
    QTest::newRow("inactive layer") << 2 << 1 << "2" << 0;
    QTest::newRow("inactive first layer") << 3 << 0 << "3" << 0;
}

void TestLayerList::removingLayers()
{
    QFETCH(int, active);
    QFETCH(int, removed);
    QFETCH(QString, expectedActive);
    QFETCH(int, expectedEvents);

    TLayerList list;
    addNamedLayers(list, 4);
    list.SetActiveLayerIndex(active);
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);
    TLayer *layer = list.Layers(removed);

    list.RemoveLayer(layer);
    QCOMPARE(list.LayerCount(), 3);
    QCOMPARE(layer->LayerList(), nullptr);
    QCOMPARE(layer->LayerIndex(), -1);
    QVERIFY(!names(list).contains(layer->objectName()));
    QVERIFY(list.ActiveLayer());
    QCOMPARE(list.ActiveLayer()->objectName(), expectedActive);
    QCOMPARE(changed.count(), expectedEvents);
    delete layer;
    QCOMPARE(list.LayerCount(), 3);
}

void TestLayerList::removingTheLastLayer()
{
    TLayerList list;
    TLayer *only = list.AddLayer();
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);
    list.RemoveLayer(only);
    QCOMPARE(list.LayerCount(), 0);
    QCOMPARE(list.ActiveLayer(), nullptr);
    QCOMPARE(changed.count(), 0);
    // Removing it again is harmless.
    list.RemoveLayer(only);
    QCOMPARE(changed.count(), 0);
    delete only;
}

void TestLayerList::moveLayer_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QStringList>("order");

    QTest::newRow("forward") << 0 << 3 << QStringList{"1", "2", "3", "0"};
    QTest::newRow("backward") << 3 << 1 << QStringList{"0", "3", "1", "2"};
    QTest::newRow("neighbours") << 2 << 1 << QStringList{"0", "2", "1", "3"};
    QTest::newRow("in place") << 2 << 2 << QStringList{"0", "1", "2", "3"};
}

void TestLayerList::moveLayer()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QStringList, order);

    TLayerList list;
    addNamedLayers(list, 4);
    list.SetActiveLayerIndex(from);
    TLayer *active = list.ActiveLayer();
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);

    list.Layers(from)->SetLayerIndex(to);
    QCOMPARE(names(list), order);
    QCOMPARE(list.ActiveLayer(), active);
    QCOMPARE(list.ActiveLayerIndex(), to);
    QCOMPARE(changed.count(), 0);
}

void TestLayerList::invalidLayerIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("count") << 3;
    QTest::newRow("-1") << -1;
}

void TestLayerList::invalidLayerIndex()
{
    QFETCH(int, index);
    TLayerList list;
    addNamedLayers(list, 3);
    try {
        list.Layers(1)->SetLayerIndex(index);
        QFAIL("no error raised");
    } catch (const EListError &e) {
        QCOMPARE(e.message(), QStringLiteral("%1 is an invalid LayerIndex value. LayerIndex must "
                                             "be between 0 and 2")
                                      .arg(index));
    }
    QCOMPARE(names(list), (QStringList{"0", "1", "2"}));
}

void TestLayerList::layersAtInvalidPositions()
{
    TLayerList list;
    addNamedLayers(list, 2);
    QVERIFY_THROWS_EXCEPTION(EListError, list.Layers(2));
    QVERIFY_THROWS_EXCEPTION(EListError, list.Layers(-1));
}

void TestLayerList::changingContainers()
{
    TLayerList first;
    TLayerList second;
    addNamedLayers(first, 2);
    TLayer *moving = first.Layers(1);
    QSignalSpy firstChanged(&first, &TLayerList::OnLayerChanged);
    QSignalSpy secondChanged(&second, &TLayerList::OnLayerChanged);

    moving->SetLayerList(&second);
    QCOMPARE(first.LayerCount(), 1);
    QCOMPARE(first.ActiveLayerIndex(), 0);
    QCOMPARE(firstChanged.count(), 1);
    QCOMPARE(second.LayerCount(), 1);
    QCOMPARE(second.ActiveLayer(), moving);
    QCOMPARE(moving->parentWidget(), &second);
    QCOMPARE(secondChanged.count(), 1);

    // Setting the same container again does nothing.
    moving->SetLayerList(&second);
    QCOMPARE(second.LayerCount(), 1);
    QCOMPARE(secondChanged.count(), 1);

    // Inserting a layer already in the list does not list it twice.
    second.InsertLayer(moving);
    QCOMPARE(second.LayerCount(), 1);
}

void TestLayerList::layerWithoutContainer()
{
    TLayer layer;
    layer.SetLayerIndex(5); // no container: nothing happens, no error
    QCOMPARE(layer.LayerIndex(), -1);
    layer.SetLayerList(nullptr);
    QCOMPARE(layer.LayerList(), nullptr);
}

void TestLayerList::focusGoesToTheEditor()
{
    QWidget window;
    auto *list = new TLayerList(&window);
    list->resize(300, 200);
    TLayer *a = list->AddLayer();
    auto *editorA = new QPlainTextEdit(a);
    TLayer *b = list->AddLayer();
    auto *editorB = new QPlainTextEdit(b);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    list->SetActiveLayer(a);
    QCOMPARE(window.focusWidget(), editorA);
    list->SetActiveLayer(b);
    QCOMPARE(window.focusWidget(), editorB);
    // The editor fills its layer.
    QCOMPARE(editorB->geometry(), b->rect());
    QCOMPARE(b->rect(), list->rect());
}

void TestLayerList::borderWidthInsetsChildren()
{
    TLayerList list;
    list.resize(200, 100);
    TLayer *layer = list.AddLayer();
    auto *editor = new QPlainTextEdit(layer);
    list.show();
    QCOMPARE(editor->geometry(), QRect(0, 0, 200, 100));
    layer->SetBorderWidth(5);
    QCOMPARE(layer->BorderWidth(), 5);
    QCOMPARE(editor->geometry(), QRect(5, 5, 190, 90));
    list.resize(300, 100);
    QCOMPARE(editor->geometry(), QRect(5, 5, 290, 90));
}

void TestLayerList::showControlActivatesItsLayer()
{
    TLayerList list;
    TLayer *a = list.AddLayer();
    auto *editorA = new QPlainTextEdit(a);
    list.AddLayer();
    QCOMPARE(list.ActiveLayerIndex(), 1);
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);
    list.ShowControl(editorA);
    QCOMPARE(list.ActiveLayer(), a);
    QCOMPARE(changed.count(), 1);
    // A widget outside the container changes nothing.
    QWidget stranger;
    list.ShowControl(&stranger);
    QCOMPARE(list.ActiveLayer(), a);
}

void TestLayerList::destroyingFreesLayersQuietly()
{
    auto *list = new TLayerList;
    addNamedLayers(*list, 3);
    list->SetActiveLayerIndex(2);
    QPointer<TLayer> layers[] = {list->Layers(0), list->Layers(1), list->Layers(2)};
    int events = 0;
    QObject::connect(list, &TLayerList::OnLayerChanged, [&events] { ++events; });
    delete list;
    for (const auto &layer : layers)
        QVERIFY(layer.isNull());
    QCOMPARE(events, 0);
}

void TestLayerList::destroyingALayerRemovesIt()
{
    TLayerList list;
    addNamedLayers(list, 3);
    list.SetActiveLayerIndex(1);
    QSignalSpy changed(&list, &TLayerList::OnLayerChanged);
    delete list.Layers(1);
    QCOMPARE(names(list), (QStringList{"0", "2"}));
    QCOMPARE(list.ActiveLayerIndex(), 0);
    QCOMPARE(changed.count(), 1);
    delete list.Layers(1);
    QCOMPARE(names(list), QStringList{"0"});
    QCOMPARE(changed.count(), 1);
}

// A notebook of many pages lists its layers without making them: each is made, hidden, the
// first time it is asked for, and the list behaves the same with made and unmade ones.
void TestLayerList::layersMadeWhenAskedFor()
{
    auto *list = new TLayerList;
    list->resize(200, 100);
    addNamedLayers(*list, 1);
    QSignalSpy changed(list, &TLayerList::OnLayerChanged);
    list->AddLayers(4);
    QCOMPARE(list->LayerCount(), 5);
    QCOMPARE(names(*list), (QStringList{"0", "-", "-", "-", "-"}));
    QCOMPARE(list->ActiveLayerIndex(), 0);
    QCOMPARE(changed.count(), 0);

    TLayer *third = list->Layers(2);
    QVERIFY(third);
    QCOMPARE(list->Layers(2), third);
    third->setObjectName(QStringLiteral("2"));
    QCOMPARE(third->LayerList(), list);
    QCOMPARE(third->LayerIndex(), 2);
    QCOMPARE(third->geometry(), list->rect());
    QVERIFY(!third->isVisibleTo(list));
    QCOMPARE(list->ActiveLayerIndex(), 0);
    QCOMPARE(changed.count(), 0);

    // Activating an unmade layer makes it; moving and deleting keep the positions right.
    list->SetActiveLayerIndex(4);
    QVERIFY(list->MadeLayer(4));
    list->MadeLayer(4)->setObjectName(QStringLiteral("4"));
    QCOMPARE(visibleLayers(*list), 1);
    third->SetLayerIndex(0);
    QCOMPARE(names(*list), (QStringList{"2", "0", "-", "-", "4"}));
    list->DeleteLayer(2);
    list->DeleteLayer(1);
    QCOMPARE(names(*list), (QStringList{"2", "-", "4"}));
    QCOMPARE(list->ActiveLayerIndex(), 2);

    // The active layer going hands over to the first, made for it.
    list->DeleteLayer(0);
    list->DeleteLayer(1);
    QCOMPARE(list->LayerCount(), 1);
    QVERIFY(list->MadeLayer(0));
    QCOMPARE(list->ActiveLayerIndex(), 0);
    QVERIFY_THROWS_EXCEPTION(EListError, list->DeleteLayer(1));
    QVERIFY_THROWS_EXCEPTION(EListError, list->MadeLayer(-1));

    // A list with unmade layers goes away quietly.
    list->AddLayers(3);
    QPointer<TLayer> made = list->Layers(2);
    delete list;
    QVERIFY(made.isNull());
}

NOTAVO_TEST_GUI_MAIN(TestLayerList)
#include "tst_layerlist.moc"
