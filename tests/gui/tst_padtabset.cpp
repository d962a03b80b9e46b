#include <QApplication>

#include "TestEnvironment.h"
#include "gui/shell/GuiErrors.h"
#include "gui/shell/GuiFonts.h"
#include "gui/widgets/PadTabSet.h"
#include "gui/widgets/SkinBitmaps.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace notavo;

namespace {

// Captions measure 10 pixels per character, so the layout arithmetic does not depend on the
// fonts installed on the machine.
class FixedWidthTabSet : public TPadTabSet
{
public:
    using TPadTabSet::tabCaptionText;
    using TPadTabSet::TPadTabSet;

    // How many characters were measured in all.
    mutable qsizetype measuredCharacters = 0;

protected:
    int captionWidth(const QString &caption) const override
    {
        measuredCharacters += caption.size();
        return 10 * static_cast<int>(caption.size());
    }
};

// Captions of the given lengths ("a", "bb", ... style, each distinct).
// Records what the strip asks to be drawn.
class RecordingTabSet : public TPadTabSet
{
public:
    using TPadTabSet::TPadTabSet;
    struct Drawn
    {
        QRect rect;
        QString caption;
        QString shown;
        TabState state;
    };
    QList<Drawn> drawn;

protected:
    void DrawTab(QPainter &painter, const QRect &rect, const QString &caption,
                 TabState state) override
    {
        drawn.append({rect, caption, tabCaptionText(caption, rect.width()), state});
        TPadTabSet::DrawTab(painter, rect, caption, state);
    }
};

QStringList captionsOfLengths(const QList<int> &lengths)
{
    QStringList captions;
    for (int i = 0; i < lengths.size(); ++i)
        captions << QString(lengths[i], QChar(u'a' + i));
    return captions;
}

void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// What a real double click delivers: press, release, double click, release.
void doubleClick(QWidget *w, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, button, button);
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
    sendMouse(w, QEvent::MouseButtonDblClick, pos, button, button);
    sendMouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

void sendWheel(QWidget *w, QPoint pos, int delta)
{
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

QPoint centreOf(const QRect &r)
{
    return {r.left() + r.width() / 2, r.top() + r.height() / 2};
}

QImage renderStrip(QWidget *strip)
{
    QImage image(strip->size(), QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    QPainter painter(&image);
    strip->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class TestPadTabSet : public QObject
{
    Q_OBJECT

private slots:
    void shortenText_data();
    void shortenText();
    void tabWidths_data();
    void tabWidths();
    void layout_data();
    void layout();
    void backFillAfterWidening();
    void tabRectsAndHitTest();
    void deletingCaptions_data();
    void deletingCaptions();
    void insertingAndClearing();
    void settingTabIndex();
    void outOfBoundsTabIndex_data();
    void outOfBoundsTabIndex();
    void vetoedChange();
    void setTabsSelectsFirst();
    void makeTabVisible();
    void mousePressSelects();
    void doubleClicks();
    void dragSwapZone();
    void dragToTheRight();
    void wheelDirection();
    void hoverFollowsPointer();
    void scrollButtons();
    void pageMenu();
    void pageMenuReachesEveryPage_data();
    void pageMenuReachesEveryPage();
    void longCaptionIsMeasuredOnce();
    void captionsInTheParentsFont();
    void paintsShownTabs();
    void paintsSkin();
    void missingSkinLeavesElementsUndrawn();
    void skinNamesIgnoreCase();
};

void TestPadTabSet::shortenText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<QString>("expected");

    // 10 pixels per character
    QTest::newRow("fits") << "abcdef" << 100 << "abcdef";
    QTest::newRow("fits exactly") << "abcdef" << 60 << "abcdef";
    QTest::newRow("prefix and suffix") << "abcdefgh" << 60 << "abc...";
    QTest::newRow("one character left, suffix cut") << "abcdefgh" << 25 << "a.";
    QTest::newRow("nothing fits") << "abcdefgh" << 0 << "";
    QTest::newRow("negative width") << "abc" << -5 << "";
    QTest::newRow("empty") << "" << 10 << "";
    QTest::newRow("single character too wide") << "a" << 5 << "";
    QTest::newRow("chinese") << "工作计划表" << 45 << "工...";
    QTest::newRow("two characters, one fits") << "ab" << 15 << "a";
    QTest::newRow("longest prefix") << "abcdefghij" << 99 << "abcdef...";
    const QString huge = QString(30000, QLatin1Char('x')) + QStringLiteral("end");
    QTest::newRow("30,000 characters in a tab") << huge << 91 << "xxxxxx...";
    QTest::newRow("30,000 characters in the page menu") << huge << 200 << QString(17, 'x') + "...";
    // A character outside the BMP is never cut in half.
    const QString emoji = QStringLiteral("ab\U0001F600cdef");
    QTest::newRow("surrogate pair kept") << emoji << 70 << QStringLiteral("ab\U0001F600...");
    QTest::newRow("surrogate pair not split") << emoji << 60 << QStringLiteral("ab...");
}

void TestPadTabSet::shortenText()
{
    QFETCH(QString, text);
    QFETCH(int, maxWidth);
    QFETCH(QString, expected);
    qsizetype measured = 0;
    const auto width = [&measured](const QString &s) {
        measured += s.size();
        return 10 * static_cast<int>(s.size());
    };
    QCOMPARE(ShortenText(text, maxWidth, QStringLiteral("..."), width), expected);
    // The whole text is measured once; prefixes only up to about twice the result's length
    // (cutting one character at a time measured the text again for every character).
    QVERIFY2(measured <= text.size() + 64 * (expected.size() + 4),
             qPrintable(QStringLiteral("%1 characters measured").arg(measured)));
}

void TestPadTabSet::tabWidths_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("captionLength");
    QTest::addColumn<int>("tabAreaWidth");
    QTest::addColumn<int>("maxTabWidth");
    QTest::addColumn<int>("tabWidth");

    QTest::newRow("narrow strip") << 40 << 3 << 0 << 0 << 0;
    QTest::newRow("61 pixels, still no area") << 61 << 3 << 0 << 0 << 0;
    QTest::newRow("area narrower than a tab") << 100 << 5 << 39 << 39 << 39;
    QTest::newRow("caption plus 9") << 300 << 5 << 239 << 100 << 59;
    QTest::newRow("91 pixel caption just fits the cap") << 161 << 9 << 100 << 100 << 99;
    QTest::newRow("wider caption is capped at 100") << 161 << 20 << 100 << 100 << 100;
    QTest::newRow("empty caption") << 300 << 0 << 239 << 100 << 9;
}

void TestPadTabSet::tabWidths()
{
    QFETCH(int, stripWidth);
    QFETCH(int, captionLength);
    QFETCH(int, tabAreaWidth);
    QFETCH(int, maxTabWidth);
    QFETCH(int, tabWidth);

    FixedWidthTabSet strip;
    strip.resize(stripWidth, 25);
    strip.Tabs()->add(QString(captionLength, u'x'));
    QCOMPARE(strip.TabAreaWidth(), tabAreaWidth);
    QCOMPARE(strip.MaxTabWidth(), maxTabWidth);
    QCOMPARE(strip.TabWidth(0), tabWidth);
    QCOMPARE(strip.TabWidth(1), 0);
    QCOMPARE(strip.TabWidth(-1), 0);
}

void TestPadTabSet::layout_data()
{
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<QList<int>>("lengths");
    QTest::addColumn<int>("scrollRight");
    QTest::addColumn<int>("firstVisible");
    QTest::addColumn<int>("visibleCount");
    QTest::addColumn<bool>("leftEnabled");
    QTest::addColumn<bool>("rightEnabled");

    // At 261 pixels the tab area is 200; a five-letter tab takes 59 + 2.
    const QList<int> five{5, 5, 5, 5, 5};
    QTest::newRow("no tabs") << 261 << QList<int>{} << 0 << 0 << 0 << false << false;
    QTest::newRow("all fit") << 400 << five << 0 << 0 << 5 << false << false;
    QTest::newRow("three of five") << 261 << five << 0 << 0 << 3 << false << true;
    QTest::newRow("scrolled by one") << 261 << five << 1 << 1 << 3 << true << true;
    QTest::newRow("row reaches the end") << 261 << five << 2 << 2 << 3 << true << false;
    QTest::newRow("scrolling past the end has no effect")
            << 261 << five << 4 << 2 << 3 << true << false;
    QTest::newRow("narrow strip shows one tab") << 50 << five << 0 << 0 << 1 << false << true;
    QTest::newRow("narrow strip, one tab") << 50 << QList<int>{5} << 0 << 0 << 1 << false << false;
    QTest::newRow("narrow strip scrolls one by one") << 50 << five << 2 << 2 << 1 << true << true;
    QTest::newRow("a 2-pixel gap too many")
            << 26 + 35 + 120 << QList<int>{5, 5} << 0 << 0 << 1 << false << true;
    QTest::newRow("exactly two") << 26 + 35 + 122 << QList<int>{5, 5} << 0 << 0 << 2 << false
                                 << false;
}

void TestPadTabSet::layout()
{
    QFETCH(int, stripWidth);
    QFETCH(QList<int>, lengths);
    QFETCH(int, scrollRight);
    QFETCH(int, firstVisible);
    QFETCH(int, visibleCount);
    QFETCH(bool, leftEnabled);
    QFETCH(bool, rightEnabled);

    FixedWidthTabSet strip;
    strip.resize(stripWidth, 25);
    strip.Tabs()->addStrings(captionsOfLengths(lengths));
    for (int i = 0; i < scrollRight; ++i)
        strip.ScrollTabsRight();

    QCOMPARE(strip.FirstVisibleTab(), firstVisible);
    QCOMPARE(strip.VisibleTabCount(), visibleCount);
    QCOMPARE(strip.ScrollLeftButton()->isEnabled(), leftEnabled);
    QCOMPARE(strip.ScrollRightButton()->isEnabled(), rightEnabled);
    QCOMPARE(strip.PickButton()->geometry(), QRect(2, 2, 22, 18));
    QCOMPARE(strip.ScrollLeftButton()->geometry(), QRect(stripWidth - 33, 3, 15, 15));
    QCOMPARE(strip.ScrollRightButton()->geometry(), QRect(stripWidth - 18, 3, 15, 15));
}

void TestPadTabSet::backFillAfterWidening()
{
    FixedWidthTabSet strip;
    strip.resize(261, 25);
    strip.show(); // a hidden widget gets its resize events only when shown
    strip.Tabs()->addStrings(captionsOfLengths({5, 5, 5, 5, 5}));
    strip.ScrollTabsRight();
    strip.ScrollTabsRight();
    QCOMPARE(strip.FirstVisibleTab(), 2);

    // Room for one more tab brings back exactly one.
    strip.resize(261 + 61, 25);
    QCOMPARE(strip.FirstVisibleTab(), 1);
    QCOMPARE(strip.VisibleTabCount(), 4);

    strip.resize(800, 25);
    QCOMPARE(strip.FirstVisibleTab(), 0);
    QCOMPARE(strip.VisibleTabCount(), 5);
    QVERIFY(!strip.ScrollLeftButton()->isEnabled());
    QVERIFY(!strip.ScrollRightButton()->isEnabled());

    // Shrinking again keeps the first tab and drops those at the end.
    strip.resize(261, 25);
    QCOMPARE(strip.FirstVisibleTab(), 0);
    QCOMPARE(strip.VisibleTabCount(), 3);
}

void TestPadTabSet::tabRectsAndHitTest()
{
    FixedWidthTabSet strip;
    strip.resize(261, 25);
    strip.show();
    strip.Tabs()->addStrings(captionsOfLengths({3, 8, 20, 5}));
    // widths 39, 89, 100 (capped): 41 + 91 = 132 fit, 132 + 102 does not
    QCOMPARE(strip.VisibleTabCount(), 2);
    QCOMPARE(strip.TabRect(0), QRect(26, 2, 39, 23));
    QCOMPARE(strip.TabRect(1), QRect(26 + 41, 2, 89, 23));
    QCOMPARE(strip.TabRect(2), QRect(0, 0, 0, 0));

    QCOMPARE(strip.TabAtPos(QPoint(26, 2)), 0); // left and top edges are inside
    QCOMPARE(strip.TabAtPos(QPoint(26 + 38, 24)), 0);
    QCOMPARE(strip.TabAtPos(QPoint(26 + 39, 10)), -1); // right edge and the gap are outside
    QCOMPARE(strip.TabAtPos(QPoint(26 + 40, 10)), -1);
    QCOMPARE(strip.TabAtPos(QPoint(26 + 41, 10)), 1);
    QCOMPARE(strip.TabAtPos(QPoint(30, 25)), -1); // bottom edge
    QCOMPARE(strip.TabAtPos(QPoint(30, 1)), -1);

    strip.ScrollTabsRight();
    QCOMPARE(strip.TabRect(0), QRect(0, 0, 0, 0));
    QCOMPARE(strip.TabRect(1), QRect(26, 2, 89, 23));

    // A strip too narrow for any tab still shows one, 0 pixels wide, that no point hits.
    strip.resize(50, 25);
    QCOMPARE(strip.VisibleTabCount(), 1);
    QCOMPARE(strip.TabRect(strip.FirstVisibleTab()).width(), 0);
    QCOMPARE(strip.TabAtPos(QPoint(26, 10)), -1);
}

void TestPadTabSet::deletingCaptions_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<int>("expectedIndex");
    QTest::addColumn<int>("expectedClicks");

    QTest::newRow("selected last tab") << 4 << 3 << 3 << 2 << 1;
    QTest::newRow("selected middle tab") << 4 << 1 << 1 << 1 << 1;
    QTest::newRow("selected first tab") << 4 << 0 << 0 << 0 << 1;
    QTest::newRow("left of the selected tab") << 4 << 2 << 0 << 2 << 0;
    QTest::newRow("right of the selected tab") << 4 << 1 << 3 << 1 << 0;
    QTest::newRow("the only tab") << 1 << 0 << 0 << -1 << 1;
    QTest::newRow("nothing selected") << 3 << -1 << 1 << -1 << 0;
}

void TestPadTabSet::deletingCaptions()
{
    QFETCH(int, count);
    QFETCH(int, selected);
    QFETCH(int, deleted);
    QFETCH(int, expectedIndex);
    QFETCH(int, expectedClicks);

    FixedWidthTabSet strip;
    strip.resize(400, 25);
    QList<int> lengths(count, 3);
    strip.Tabs()->addStrings(captionsOfLengths(lengths));
    if (selected >= 0)
        strip.SetTabIndex(selected);
    const QString deletedCaption = strip.Tabs()->at(deleted);

    int changes = 0;
    strip.OnChange = [&changes](TCustomPadTabSet *, int, bool &) { ++changes; };
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);
    strip.Tabs()->removeAt(deleted);

    QCOMPARE(strip.Tabs()->count(), count - 1);
    QVERIFY(!strip.Tabs()->toStringList().contains(deletedCaption));
    QCOMPARE(strip.TabIndex(), expectedIndex);
    QCOMPARE(clicks.count(), expectedClicks);
    QCOMPARE(changes, 0);
}

void TestPadTabSet::insertingAndClearing()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings({"a", "b", "c"});
    strip.SetTabIndex(1);
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);

    strip.Tabs()->insert(1, "new");
    QCOMPARE(strip.TabIndex(), 2);
    QCOMPARE(strip.Tabs()->at(2), QString("b"));
    strip.Tabs()->insert(4, "end");
    QCOMPARE(strip.TabIndex(), 2);
    QCOMPARE(strip.Tabs()->add("x"), 5);
    QCOMPARE(strip.TabIndex(), 2);
    strip.Tabs()->replace(2, "bee");
    QCOMPARE(strip.TabIndex(), 2);
    QCOMPARE(clicks.count(), 0);
    QVERIFY_THROWS_EXCEPTION(EListError, strip.Tabs()->insert(7, "too far"));

    strip.Tabs()->clear();
    QCOMPARE(strip.TabIndex(), -1);
    QCOMPARE(strip.VisibleTabCount(), 0);
    QCOMPARE(clicks.count(), 0);
}

void TestPadTabSet::settingTabIndex()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings({"a", "b", "c"});

    QList<int> asked;
    strip.OnChange = [&](TCustomPadTabSet *sender, int newTab, bool &allow) {
        QCOMPARE(sender, &strip);
        QCOMPARE(allow, true);
        QCOMPARE(strip.TabIndex(), asked.isEmpty() ? -1 : asked.last());
        asked << newTab;
    };
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);

    strip.SetTabIndex(2);
    QCOMPARE(strip.TabIndex(), 2);
    QCOMPARE(asked, QList<int>{2});
    QCOMPARE(clicks.count(), 1);

    // Setting the same index again changes nothing and asks nobody.
    strip.SetTabIndex(2);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(clicks.count(), 1);

    strip.SetTabIndex(-1);
    QCOMPARE(strip.TabIndex(), -1);
    QCOMPARE(asked, (QList<int>{2, -1}));
    QCOMPARE(clicks.count(), 2);
}

void TestPadTabSet::outOfBoundsTabIndex_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("below -1") << -2;
    QTest::newRow("the count") << 3;
    QTest::newRow("far past the end") << 100;
}

void TestPadTabSet::outOfBoundsTabIndex()
{
    QFETCH(int, value);
    FixedWidthTabSet strip;
    strip.Tabs()->addStrings({"a", "b", "c"});
    strip.SetTabIndex(1);
    bool asked = false;
    strip.OnChange = [&asked](TCustomPadTabSet *, int, bool &) { asked = true; };
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);

    try {
        strip.SetTabIndex(value);
        QFAIL("no error raised");
    } catch (const EListError &e) {
        QCOMPARE(e.message(), QStringLiteral("Tab index out of bounds"));
    }
    QCOMPARE(strip.TabIndex(), 1);
    QVERIFY(!asked);
    QCOMPARE(clicks.count(), 0);
}

void TestPadTabSet::vetoedChange()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings({"a", "b", "c"});
    strip.SetTabIndex(0);
    strip.OnChange = [](TCustomPadTabSet *, int newTab, bool &allow) { allow = newTab != 2; };
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);

    strip.SetTabIndex(2);
    QCOMPARE(strip.TabIndex(), 0);
    QCOMPARE(clicks.count(), 0);

    sendMouse(&strip, QEvent::MouseButtonPress, centreOf(strip.TabRect(2)), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(&strip, QEvent::MouseButtonRelease, centreOf(strip.TabRect(2)), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(strip.TabIndex(), 0);

    strip.SetTabIndex(1);
    QCOMPARE(strip.TabIndex(), 1);
    QCOMPARE(clicks.count(), 1);
}

void TestPadTabSet::setTabsSelectsFirst()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings({"old1", "old2"});
    strip.SetTabIndex(1);
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);

    strip.SetTabs({"x", "y", "z"});
    QCOMPARE(strip.Tabs()->toStringList(), (QStringList{"x", "y", "z"}));
    QCOMPARE(strip.TabIndex(), 0);
    QCOMPARE(clicks.count(), 1);

    strip.SetTabs({});
    QCOMPARE(strip.TabIndex(), -1);
    QCOMPARE(clicks.count(), 1);
}

void TestPadTabSet::makeTabVisible()
{
    FixedWidthTabSet strip;
    strip.resize(261, 25); // three five-letter tabs at a time
    strip.Tabs()->addStrings(captionsOfLengths({5, 5, 5, 5, 5, 5, 5}));

    strip.SetTabIndex(5);
    QCOMPARE(strip.FirstVisibleTab(), 3);
    QCOMPARE(strip.VisibleTabCount(), 3);

    strip.SetTabIndex(1);
    QCOMPARE(strip.FirstVisibleTab(), 1);

    // Already shown: no scrolling.
    strip.MakeTabVisible(3);
    QCOMPARE(strip.FirstVisibleTab(), 1);
    strip.MakeTabVisible(6);
    QCOMPARE(strip.FirstVisibleTab(), 4);
    strip.MakeTabVisible(7);
    strip.MakeTabVisible(-1);
    QCOMPARE(strip.FirstVisibleTab(), 4);

    // Deleting the selected last tab keeps the new last tab in view.
    strip.SetTabIndex(6);
    strip.Tabs()->removeAt(6);
    QCOMPARE(strip.TabIndex(), 5);
    QVERIFY(strip.FirstVisibleTab() <= 5);
    QVERIFY(strip.FirstVisibleTab() + strip.VisibleTabCount() > 5);
    QVERIFY(strip.FirstVisibleTab() + strip.VisibleTabCount() <= strip.Tabs()->count());
}

void TestPadTabSet::mousePressSelects()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings({"aaa", "bbb", "ccc"});
    strip.SetTabIndex(0);
    int changes = 0;
    strip.OnChange = [&changes](TCustomPadTabSet *, int, bool &) { ++changes; };
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);

    // Pressing the selected tab raises nothing.
    sendMouse(&strip, QEvent::MouseButtonPress, centreOf(strip.TabRect(0)), Qt::LeftButton,
              Qt::LeftButton);
    sendMouse(&strip, QEvent::MouseButtonRelease, centreOf(strip.TabRect(0)), Qt::LeftButton,
              Qt::NoButton);
    QCOMPARE(changes, 0);
    QCOMPARE(clicks.count(), 0);

    // The right button does not select.
    sendMouse(&strip, QEvent::MouseButtonPress, centreOf(strip.TabRect(2)), Qt::RightButton,
              Qt::RightButton);
    sendMouse(&strip, QEvent::MouseButtonRelease, centreOf(strip.TabRect(2)), Qt::RightButton,
              Qt::NoButton);
    QCOMPARE(strip.TabIndex(), 0);

    sendMouse(&strip, QEvent::MouseButtonPress, centreOf(strip.TabRect(2)), Qt::LeftButton,
              Qt::LeftButton);
    QCOMPARE(strip.TabIndex(), 2);
    QCOMPARE(changes, 1);
    QCOMPARE(clicks.count(), 1);
    sendMouse(&strip, QEvent::MouseButtonRelease, centreOf(strip.TabRect(2)), Qt::LeftButton,
              Qt::NoButton);

    // Between the tabs nothing is hit.
    sendMouse(&strip, QEvent::MouseButtonPress, QPoint(340, 10), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(strip.TabIndex(), 2);
}

void TestPadTabSet::doubleClicks()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings({"aaa", "bbb"});
    strip.SetTabIndex(0);
    QSignalSpy doubles(&strip, &TCustomPadTabSet::OnDblClick);

    doubleClick(&strip, centreOf(strip.TabRect(1)));
    QCOMPARE(doubles.count(), 1);
    QCOMPARE(strip.TabIndex(), 1);
    QCOMPARE(strip.DragTab(), -1);

    // Empty part of the strip: still a double click (the host makes a new page then).
    doubleClick(&strip, QPoint(300, 10));
    QCOMPARE(doubles.count(), 2);

    // Not on the buttons, even on the scroll buttons while they are disabled (their
    // clicks then arrive at the strip).
    QVERIFY(!strip.ScrollRightButton()->isEnabled());
    doubleClick(strip.PickButton(), QPoint(5, 5));
    doubleClick(strip.ScrollLeftButton(), QPoint(5, 5));
    doubleClick(strip.ScrollRightButton(), QPoint(5, 5));
    QCOMPARE(doubles.count(), 2);
    strip.Tabs()->addStrings({"ccccccccc", "ddddddddd", "eeeeeeeee", "fffffffff"});
    QVERIFY(strip.ScrollRightButton()->isEnabled());
    doubleClick(strip.ScrollRightButton(), QPoint(5, 5));
    QCOMPARE(doubles.count(), 2);
    QCOMPARE(strip.FirstVisibleTab(), 2); // a double click is two presses
    strip.PickButton()->PageMenu()->close();

    doubleClick(&strip, QPoint(300, 10), Qt::RightButton);
    QCOMPARE(doubles.count(), 2);
}

void TestPadTabSet::dragSwapZone()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    // widths 39, 89, 39: the wide middle tab is where the swap zone matters
    strip.Tabs()->addStrings(captionsOfLengths({3, 8, 3}));
    const QStringList before = strip.Tabs()->toStringList();
    QSignalSpy moved(&strip, &TCustomPadTabSet::OnTabMoved);
    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);

    const QRect middle = strip.TabRect(1);
    const QPoint start = centreOf(strip.TabRect(2));
    sendMouse(&strip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(strip.TabIndex(), 2);
    QCOMPARE(clicks.count(), 1);

    // A small movement is no drag yet.
    sendMouse(&strip, QEvent::MouseMove, start + QPoint(-2, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(strip.DragTab(), -1);

    // Over the wide tab but outside its left 39 pixels: no swap.
    const QPoint outsideZone(middle.left() + 50, 10);
    sendMouse(&strip, QEvent::MouseMove, outsideZone, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(strip.DragTab(), 2);
    QCOMPARE(moved.count(), 0);
    QCOMPARE(strip.Tabs()->toStringList(), before);

    const QPoint insideZone(middle.left() + 38, 10);
    sendMouse(&strip, QEvent::MouseMove, insideZone, Qt::NoButton, Qt::LeftButton);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 2);
    QCOMPARE(moved.at(0).at(1).toInt(), 1);
    QCOMPARE(strip.Tabs()->toStringList(), (QStringList{before[0], before[2], before[1]}));
    QCOMPARE(strip.TabIndex(), 1);
    QCOMPARE(strip.DragTab(), 1);
    QCOMPARE(clicks.count(), 1); // moved without events

    // The pointer rests on the dragged tab in its new place: nothing swaps back.
    sendMouse(&strip, QEvent::MouseMove, insideZone + QPoint(-1, 0), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(moved.count(), 1);

    // Outside the strip the drop is not accepted; nothing moves.
    sendMouse(&strip, QEvent::MouseMove, QPoint(30, 60), Qt::NoButton, Qt::LeftButton);
    QCOMPARE(moved.count(), 1);

    sendMouse(&strip, QEvent::MouseButtonRelease, insideZone, Qt::LeftButton, Qt::NoButton);
    QCOMPARE(strip.DragTab(), -1);
    QCOMPARE(strip.Tabs()->toStringList(), (QStringList{before[0], before[2], before[1]}));
}

void TestPadTabSet::dragToTheRight()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings(captionsOfLengths({3, 3, 8}));
    QSignalSpy moved(&strip, &TCustomPadTabSet::OnTabMoved);

    const QPoint start = centreOf(strip.TabRect(0));
    sendMouse(&strip, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    const QRect wide = strip.TabRect(2);
    // Over the wide tab, left of the zone at its right end (its last 39 pixels).
    sendMouse(&strip, QEvent::MouseMove, QPoint(wide.left() + 10, 10), Qt::NoButton,
              Qt::LeftButton);
    QCOMPARE(moved.count(), 0);
    sendMouse(&strip, QEvent::MouseMove, QPoint(wide.left() + wide.width() - 39, 10), Qt::NoButton,
              Qt::LeftButton);
    QCOMPARE(moved.count(), 1);
    QCOMPARE(moved.at(0).at(0).toInt(), 0);
    QCOMPARE(moved.at(0).at(1).toInt(), 2);
    QCOMPARE(strip.Tabs()->at(2), QString("aaa"));
    QCOMPARE(strip.TabIndex(), 2);
    sendMouse(&strip, QEvent::MouseButtonRelease, QPoint(wide.right(), 10), Qt::LeftButton,
              Qt::NoButton);
}

void TestPadTabSet::wheelDirection()
{
    FixedWidthTabSet strip;
    strip.resize(261, 25);
    strip.Tabs()->addStrings(captionsOfLengths({5, 5, 5, 5, 5, 5}));
    sendMouse(&strip, QEvent::MouseMove, centreOf(strip.TabRect(0)), Qt::NoButton, Qt::NoButton);
    QCOMPARE(strip.HoverTab(), 0);

    // Rolled toward the user: later tabs come into view.
    sendWheel(&strip, QPoint(50, 10), -120);
    QCOMPARE(strip.FirstVisibleTab(), 1);
    QCOMPARE(strip.HoverTab(), -1);
    sendWheel(&strip, QPoint(50, 10), -120);
    QCOMPARE(strip.FirstVisibleTab(), 2);

    sendWheel(&strip, QPoint(50, 10), 120);
    QCOMPARE(strip.FirstVisibleTab(), 1);
    sendWheel(&strip, QPoint(50, 10), 120);
    sendWheel(&strip, QPoint(50, 10), 120);
    QCOMPARE(strip.FirstVisibleTab(), 0);
}

void TestPadTabSet::hoverFollowsPointer()
{
    FixedWidthTabSet strip;
    strip.resize(400, 25);
    strip.Tabs()->addStrings({"aaa", "bbb"});
    sendMouse(&strip, QEvent::MouseMove, centreOf(strip.TabRect(1)), Qt::NoButton, Qt::NoButton);
    QCOMPARE(strip.HoverTab(), 1);
    sendMouse(&strip, QEvent::MouseMove, QPoint(300, 10), Qt::NoButton, Qt::NoButton);
    QCOMPARE(strip.HoverTab(), -1);
    sendMouse(&strip, QEvent::MouseMove, centreOf(strip.TabRect(0)), Qt::NoButton, Qt::NoButton);
    QCOMPARE(strip.HoverTab(), 0);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&strip, &leave);
    QCOMPARE(strip.HoverTab(), -1);
}

void TestPadTabSet::scrollButtons()
{
    FixedWidthTabSet strip;
    strip.resize(261, 25);
    strip.Tabs()->addStrings(captionsOfLengths({5, 5, 5, 5, 5}));
    TScrollButton *right = strip.ScrollRightButton();
    TScrollButton *left = strip.ScrollLeftButton();
    QCOMPARE(right->Direction(), TScrollButton::ScrollDirection::Right);
    QCOMPARE(left->Direction(), TScrollButton::ScrollDirection::Left);

    QTest::mousePress(right, Qt::LeftButton, {}, QPoint(7, 7));
    QTest::mouseRelease(right, Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(strip.FirstVisibleTab(), 1);
    QVERIFY(left->isEnabled());

    sendMouse(right, QEvent::MouseMove, QPoint(7, 7), Qt::NoButton, Qt::NoButton);
    QVERIFY(right->Hover());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(right, &leave);
    QVERIFY(!right->Hover());

    QTest::mousePress(left, Qt::LeftButton, {}, QPoint(7, 7));
    QCOMPARE(strip.FirstVisibleTab(), 0);
    QVERIFY(!left->isEnabled());
}

void TestPadTabSet::pageMenu()
{
    QWidget host;
    host.setFont(notesWindowFont());
    TPadTabSet strip(&host);
    strip.resize(185, 25);
    const QString longTitle =
            QStringLiteral("一个非常非常长的页面标题，长到在页面菜单里也放不下，只好截短");
    strip.Tabs()->addStrings({"便签", "A&B", longTitle, "四", "五", "六"});
    strip.SetTabIndex(4);
    QVERIFY(strip.FirstVisibleTab() > 0); // some pages are scrolled out of view
    QCOMPARE(strip.PickButton()->toolTip(), QStringLiteral("标签列表"));

    strip.ShowPageMenu();
    QMenu *menu = strip.PickButton()->PageMenu();
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), 6);
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions[i]->isChecked(), i == 4);
        QCOMPARE(actions[i]->data().toInt(), i);
    }
    QCOMPARE(actions[0]->text(), QStringLiteral("便签"));
    QCOMPARE(actions[1]->text(), QStringLiteral("A&&B")); // shown as "A&B"
    const QFontMetrics metrics(strip.font());
    const QString shortened = actions[2]->text();
    QVERIFY(shortened.endsWith(QStringLiteral("...")));
    QVERIFY(longTitle.startsWith(shortened.chopped(3)));
    QVERIFY(metrics.horizontalAdvance(shortened) <= 200);
    QVERIFY(metrics.horizontalAdvance(longTitle.left(shortened.size() - 2) + "...") > 200);

    QSignalSpy clicks(&strip, &TCustomPadTabSet::OnClick);
    actions[0]->trigger();
    QCOMPARE(strip.TabIndex(), 0);
    QCOMPARE(strip.FirstVisibleTab(), 0);
    QCOMPARE(clicks.count(), 1);
    menu->close();

    // Releasing the left button on the pick button opens the menu again, rebuilt.
    strip.Tabs()->add("七");
    QTest::mousePress(strip.PickButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!menu->isVisible()); // the menu opens on release
    QTest::mouseRelease(strip.PickButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(menu->isVisible());
    QCOMPARE(menu->actions().size(), 7);
    QVERIFY(menu->actions()[0]->isChecked());
    menu->close();
}

void TestPadTabSet::pageMenuReachesEveryPage_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("title");

    QTest::newRow("600 pages") << 600 << QStringLiteral("页%1");
    QTest::newRow("200 long titles")
            << 200 << QStringLiteral("第%1页 一个很长很长的页面标题，长到菜单里要截短才放得下");
}

void TestPadTabSet::pageMenuReachesEveryPage()
{
    QFETCH(int, pages);
    QFETCH(QString, title);
    QWidget host;
    host.setFont(notesWindowFont());
    TPadTabSet strip(&host);
    strip.resize(400, 25);
    QStringList captions;
    for (int i = 1; i <= pages; ++i)
        captions << title.arg(i);
    strip.SetTabs(captions);
    strip.SetTabIndex(pages - 1);
    host.show();

    strip.ShowPageMenu();
    QMenu *menu = strip.PickButton()->PageMenu();
    QVERIFY(menu->isVisible());
    const QRect screen = menu->screen()->availableGeometry();
    QVERIFY2(screen.contains(menu->geometry()), qPrintable(QStringLiteral("menu at %1,%2 %3x%4")
                                                                   .arg(menu->x())
                                                                   .arg(menu->y())
                                                                   .arg(menu->width())
                                                                   .arg(menu->height())));
    // Every page can be brought into the menu's visible part (scrolling with the keys or the
    // pointer does the same) and chosen there.
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.size(), pages);
    // The menu opens at the current page (the last one), and the keys go round from there.
    QCOMPARE(menu->activeAction(), actions.last());
    QVERIFY(menu->rect().contains(menu->actionGeometry(actions.last())));
    QTest::keyClick(menu, Qt::Key_Down);
    QCOMPARE(menu->activeAction(), actions.first());
    QVERIFY(menu->rect().contains(menu->actionGeometry(actions.first())));
    for (QAction *action : actions) {
        menu->setActiveAction(action);
        const QRect item = menu->actionGeometry(action);
        QVERIFY2(menu->rect().contains(item), qPrintable(action->text()));
        QCOMPARE(menu->actionAt(item.center()), action);
    }
    menu->close();
}

void TestPadTabSet::longCaptionIsMeasuredOnce()
{
    // A caption of 30,000 characters is measured once; painting it again (each hover
    // change) measures nothing new, and the tab shows the caption cut to fit.
    QWidget host;
    FixedWidthTabSet strip(&host);
    strip.resize(300, 25);
    const QString huge = QString(30000, QLatin1Char('w'));
    strip.SetTabs({QStringLiteral("ab"), huge});
    strip.SetTabIndex(1);
    QCOMPARE(strip.TabWidth(1), 100);
    QCOMPARE(strip.tabCaptionText(huge, 100), QStringLiteral("wwwwww..."));
    QCOMPARE(strip.tabCaptionText(huge, 50), QStringLiteral("w..."));
    renderStrip(&strip);
    const qsizetype afterFirstPaint = strip.measuredCharacters;
    QVERIFY2(afterFirstPaint < huge.size() + 1000, qPrintable(QString::number(afterFirstPaint)));
    renderStrip(&strip);
    renderStrip(&strip);
    QCOMPARE(strip.measuredCharacters, afterFirstPaint);
}

void TestPadTabSet::captionsInTheParentsFont()
{
    QWidget host;
    host.setFont(notesWindowFont());
    TPadTabSet strip(&host);
    strip.resize(400, 25);
    QCOMPARE(strip.font().family(), notesWindowFont().family());
    QCOMPARE(strip.font().pixelSize(), 11);
    const QString caption = QStringLiteral("工作 notes");
    strip.Tabs()->add(caption);
    const QFontMetrics metrics(notesWindowFont());
    QCOMPARE(strip.TabWidth(0), metrics.horizontalAdvance(caption) + 9);

    // A bigger font in the window widens the tab at once.
    QFont big = notesWindowFont();
    big.setPixelSize(16);
    host.setFont(big);
    QCOMPARE(strip.TabWidth(0), std::min(QFontMetrics(big).horizontalAdvance(caption) + 9, 100));
}

void TestPadTabSet::paintsShownTabs()
{
    QWidget host;
    host.setFont(notesWindowFont());
    RecordingTabSet strip(&host);
    strip.resize(200, 25);
    const QString wide = QStringLiteral("会议纪要：第三季度预算讨论与人员安排");
    strip.Tabs()->addStrings({"便签", wide, "提醒", "杂项", "其他", "更多"});
    strip.SetTabIndex(1);
    sendMouse(&strip, QEvent::MouseMove, centreOf(strip.TabRect(0)), Qt::NoButton, Qt::NoButton);
    strip.drawn.clear();
    renderStrip(&strip);

    // Only the shown tabs, in order, each in its state.
    QCOMPARE(strip.drawn.size(), strip.VisibleTabCount());
    QCOMPARE(strip.drawn[0].state, TCustomPadTabSet::TabState::Hover);
    QCOMPARE(strip.drawn[1].state, TCustomPadTabSet::TabState::Selected);
    for (int i = 0; i < strip.drawn.size(); ++i) {
        QCOMPARE(strip.drawn[i].rect, strip.TabRect(i));
        if (i >= 2)
            QCOMPARE(strip.drawn[i].state, TCustomPadTabSet::TabState::Normal);
    }
    // The wide caption gets a 100-pixel tab and shows cut, followed by "...".
    QCOMPARE(strip.drawn[1].rect.width(), 100);
    const QString shown = strip.drawn[1].shown;
    QVERIFY(shown.endsWith(QStringLiteral("...")));
    QVERIFY(wide.startsWith(shown.chopped(3)));
    QVERIFY(QFontMetrics(strip.font()).horizontalAdvance(shown) <= 100 - 9);
    QCOMPARE(strip.drawn[0].shown, QStringLiteral("便签"));
}

void TestPadTabSet::paintsSkin()
{
    FixedWidthTabSet strip;
    strip.resize(200, 25); // three of five tabs fit
    strip.Tabs()->addStrings({"aaa", "bbb", "ccc", "ddd", "eee"});
    strip.SetTabIndex(0);
    sendMouse(&strip, QEvent::MouseMove, centreOf(strip.TabRect(1)), Qt::NoButton, Qt::NoButton);
    QCOMPARE(strip.HoverTab(), 1);

    const QImage image = renderStrip(&strip);
    const auto at = [&image](const QRect &tab) {
        return QColor(image.pixel(tab.left() + 3, tab.top() + 20));
    };
    QCOMPARE(at(strip.TabRect(0)), QColor(242, 243, 243));
    QCOMPARE(at(strip.TabRect(1)), QColor(228, 228, 227));
    QCOMPARE(at(strip.TabRect(2)), QColor(199, 199, 197));
    const int gap = strip.TabRect(0).left() + strip.TabRect(0).width();
    QCOMPARE(QColor(image.pixel(gap, 10)), QColor(183, 182, 180)); // the band between tabs
    QCOMPARE(QColor(image.pixel(199, 0)), QColor(208, 207, 205));  // tiled to the edge

    // Nothing to scroll to the left: that triangle is greyed; the right one is dark.
    const auto hasColour = [](const QImage &button, const QColor &colour) {
        for (int y = 0; y < button.height(); ++y) {
            for (int x = 0; x < button.width(); ++x) {
                if (QColor(button.pixel(x, y)) == colour)
                    return true;
            }
        }
        return false;
    };
    const QImage left = image.copy(strip.ScrollLeftButton()->geometry());
    const QImage right = image.copy(strip.ScrollRightButton()->geometry());
    const QColor dark(52, 52, 52);
    const QColor greyed(150, 150, 148);
    QVERIFY(hasColour(left, greyed));
    QVERIFY(!hasColour(left, dark));
    QVERIFY(hasColour(right, dark));
    QVERIFY(!hasColour(right, greyed));
}

void TestPadTabSet::missingSkinLeavesElementsUndrawn()
{
    QTemporaryDir empty;
    setSkinFolder(empty.path());
    FixedWidthTabSet strip;
    strip.resize(300, 25);
    strip.Tabs()->addStrings({"aaa", "bbb"});
    strip.SetTabIndex(0);
    const QImage image = renderStrip(&strip);
    setSkinFolder(QStringLiteral(":/skin"));

    const QColor untouched(255, 0, 255);
    QCOMPARE(QColor(image.pixel(250, 10)), untouched);     // no background
    QCOMPARE(QColor(image.pixel(5, 5)), untouched);        // no pick button
    QCOMPARE(QColor(image.pixel(300 - 30, 8)), untouched); // no scroll button
    const QRect tab = strip.TabRect(0);
    QCOMPARE(QColor(image.pixel(tab.left() + 3, 22)), untouched); // tab bitmap missing
    // ...but the caption is still written.
    bool captionDrawn = false;
    for (int x = tab.left(); x < tab.left() + tab.width(); ++x) {
        for (int y = 5; y < 20; ++y)
            captionDrawn = captionDrawn || QColor(image.pixel(x, y)) != untouched;
    }
    QVERIFY(captionDrawn);
}

void TestPadTabSet::skinNamesIgnoreCase()
{
    for (const char *name :
         {"TabSet_Background", "TabSet_Tab_Up", "TabSet_Tab_Hover", "TabSet_Tab_Down",
          "TabSet_PickButton_Up", "TabSet_PickButton_Hover", "TabSet_ScrollLeftButton_Up",
          "TabSet_ScrollLeftButton_Hover", "TabSet_ScrollLeftButton_Disabled",
          "TabSet_ScrollRightButton_Up", "TabSet_ScrollRightButton_Hover",
          "TabSet_ScrollRightButton_Disabled"}) {
        QVERIFY2(!loadSkinBitmap(QString::fromLatin1(name)).isNull(), name);
    }
    QCOMPARE(loadSkinBitmap("tabset_background").size(), QSize(150, 25));
    QCOMPARE(loadSkinBitmap("TABSET_TAB_DOWN").size(), QSize(60, 23));
    QCOMPARE(loadSkinBitmap("tabset_pickbutton_up").size(), QSize(22, 18));
    QCOMPARE(loadSkinBitmap("TabSet_ScrollRightButton_disabled").size(), QSize(15, 15));
    QVERIFY(loadSkinBitmap("TabSet_Nothing").isNull());
}

NOTAVO_TEST_GUI_MAIN(TestPadTabSet)
#include "tst_padtabset.moc"
