#include "gui/widgets/PadTabSet.h"

#include "gui/shell/GuiErrors.h"
#include "gui/widgets/SkinBitmaps.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QWheelEvent>

#include <algorithm>

namespace notavo {

namespace {

// Strip geometry, in pixels.
constexpr int kTabAreaLeft = 26;
constexpr int kTabAreaRightReserve = 35;
constexpr int kTabCap = 100;
constexpr int kTabPadding = 9;
constexpr int kTabGap = 2;
constexpr int kTabTop = 2;
constexpr int kTabHeight = 23;
constexpr int kTabSliceWidth = 10;
constexpr int kCaptionTop = 5;
constexpr int kPageMenuCaptionWidth = 200;

const QString kEllipsis = QStringLiteral("...");

// Tab i of a strip is child i of the strip's accessible interface.
void notifyAccessible(QWidget *strip, QAccessible::Event type, int tab = -1)
{
    // Qt looks the tab's interface up (and keeps it) before it checks whether anybody
    // listens: with no assistive program, a notebook of thousands of pages would make one
    // for every tab.
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(strip, type);
    if (tab >= 0)
        event.setChild(tab);
    QAccessible::updateAccessibility(&event);
}

// The page menu lists every page in one column that scrolls when it is taller than the
// screen; a menu that spreads into columns instead runs off the screen's edge with a few
// hundred pages.
class TScrollingMenuStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == QStyle::SH_Menu_Scrollable)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

QString ShortenMeasuredText(const QString &text, int textWidth, int maxWidth, const QString &suffix,
                            const std::function<int(const QString &)> &width)
{
    if (text.isEmpty() || textWidth <= maxWidth)
        return text;
    const qsizetype n = text.size();
    // A prefix of k characters, stretched by one where it would split a surrogate pair.
    const auto prefixLength = [&text, n](qsizetype k) {
        const bool splitsPair =
                k > 0 && k < n && text.at(k - 1).isHighSurrogate() && text.at(k).isLowSurrogate();
        return splitsPair ? k + 1 : k;
    };
    const auto fits = [&](qsizetype k) {
        return width(text.left(prefixLength(k)) + suffix) <= maxWidth;
    };

    // Wanted: the longest prefix, short of the whole text, that fits with the suffix. Widths
    // grow with the prefix, so the answer is found by doubling the prefix until it no longer
    // fits and halving the gap after that. Only prefixes up to twice the answer are ever
    // measured, so a huge caption costs no more than the part of it that is shown.
    if (n >= 2 && fits(1)) {
        qsizetype fitting = 1;
        qsizetype tooWide = 2;
        while (tooWide < n && fits(tooWide)) {
            fitting = tooWide;
            tooWide = std::min(2 * tooWide, n);
        }
        while (tooWide - fitting > 1) {
            const qsizetype middle = fitting + (tooWide - fitting) / 2;
            if (fits(middle))
                fitting = middle;
            else
                tooWide = middle;
        }
        return text.left(prefixLength(fitting)) + suffix;
    }

    // Not even the first character fits with the suffix: what fits of that (or of the lone
    // character), possibly nothing.
    QString rest = n >= 2 ? text.left(prefixLength(1)) + suffix : text;
    while (!rest.isEmpty() && width(rest) > maxWidth)
        rest.chop(1);
    return rest;
}

QString ShortenText(const QString &text, int maxWidth, const QString &suffix,
                    const std::function<int(const QString &)> &width)
{
    if (text.isEmpty())
        return text;
    return ShortenMeasuredText(text, width(text), maxWidth, suffix, width);
}

QString ShortenText(const QString &text, int maxWidth, const QString &suffix,
                    const QFontMetrics &metrics)
{
    return ShortenText(text, maxWidth, suffix,
                       [&metrics](const QString &s) { return metrics.horizontalAdvance(s); });
}

// ---------------------------------------------------------------------------------------
// TTabList

TTabList::TTabList(TCustomPadTabSet *tabSet)
    : m_tabSet(tabSet)
{}

void TTabList::checkIndex(int index, int size) const
{
    if (index < 0 || index >= size)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

QString TTabList::at(int index) const
{
    checkIndex(index, count());
    return m_items.at(index).caption;
}

QVariant TTabList::objectAt(int index) const
{
    checkIndex(index, count());
    return m_items.at(index).object;
}

int TTabList::indexOf(const QString &caption) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_items.at(i).caption == caption)
            return i;
    }
    return -1;
}

QStringList TTabList::toStringList() const
{
    QStringList list;
    list.reserve(count());
    for (const Item &item : m_items)
        list.append(item.caption);
    return list;
}

TTabList::Item TTabList::makeItem(const QString &caption, const QVariant &object)
{
    return {caption, object, m_nextKey++};
}

int TTabList::keyAt(int index) const
{
    checkIndex(index, count());
    return m_items.at(index).key;
}

int TTabList::indexOfKey(int key) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_items.at(i).key == key)
            return i;
    }
    return -1;
}

int TTabList::add(const QString &caption)
{
    return addObject(caption, QVariant());
}

int TTabList::addObject(const QString &caption, const QVariant &object)
{
    m_items.append(makeItem(caption, object));
    m_tabSet->tabsChanged();
    notifyAccessible(m_tabSet, QAccessible::ObjectCreated, count() - 1);
    return count() - 1;
}

void TTabList::insert(int index, const QString &caption)
{
    checkIndex(index, count() + 1);
    m_items.insert(index, makeItem(caption, QVariant()));
    m_tabSet->tabInserted(index);
    notifyAccessible(m_tabSet, QAccessible::ObjectCreated, index);
}

void TTabList::replace(int index, const QString &caption)
{
    checkIndex(index, count());
    m_items[index].caption = caption;
    m_tabSet->tabsChanged();
    notifyAccessible(m_tabSet, QAccessible::NameChanged, index);
}

void TTabList::removeAt(int index)
{
    checkIndex(index, count());
    const int oldTabIndex = m_tabSet->m_tabIndex;
    const int lastShown = m_tabSet->m_firstVisibleTab + m_tabSet->m_visibleTabCount - 1;
    // Told while the tab still exists, so that the listener can still say which one goes.
    notifyAccessible(m_tabSet, QAccessible::ObjectDestroyed, index);
    m_items.removeAt(index);
    m_tabSet->tabDeleted(index, oldTabIndex, lastShown);
}

void TTabList::clear()
{
    for (int i = count() - 1; i >= 0; --i)
        notifyAccessible(m_tabSet, QAccessible::ObjectDestroyed, i);
    m_items.clear();
    m_tabSet->tabsCleared();
}

void TTabList::move(int from, int to)
{
    if (from == to)
        return;
    checkIndex(from, count());
    checkIndex(to, count());
    m_items.move(from, to);
    notifyAccessible(m_tabSet, QAccessible::ObjectReorder);
}

void TTabList::addStrings(const QStringList &captions)
{
    m_tabSet->setUpdatesEnabled(false);
    const int first = count();
    for (const QString &caption : captions)
        m_items.append(makeItem(caption, QVariant()));
    m_tabSet->setUpdatesEnabled(true);
    m_tabSet->tabsChanged();
    for (int i = first; i < count(); ++i)
        notifyAccessible(m_tabSet, QAccessible::ObjectCreated, i);
}

// ---------------------------------------------------------------------------------------
// TPickButton

TPickButton::TPickButton(TCustomPadTabSet *tabSet)
    : QWidget(tabSet)
    , m_tabSet(tabSet)
    , m_pageMenu(new QMenu(this))
{
    Q_ASSERT_X(tabSet, "PadTabSet", "a pick button belongs to a tab strip");
    setObjectName(QStringLiteral("PickButton"));
    m_pageMenu->setObjectName(QStringLiteral("PageMenu"));
    auto *menuStyle = new TScrollingMenuStyle;
    menuStyle->setParent(this);
    m_pageMenu->setStyle(menuStyle);
    resize(22, 18);
    setToolTip(QStringLiteral("标签列表"));
    setAccessibleName(QStringLiteral("标签列表"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(m_pageMenu, &QMenu::triggered, this, [this](QAction *action) {
        const int index = action->data().toInt();
        if (index >= 0 && index < m_tabSet->Tabs()->count())
            m_tabSet->SetTabIndex(index);
    });
}

void TPickButton::rebuildPageMenu()
{
    m_pageMenu->clear();
    const QFontMetrics metrics(m_tabSet->font());
    const TTabList *tabs = m_tabSet->Tabs();
    for (int i = 0; i < tabs->count(); ++i) {
        QString caption = ShortenText(tabs->at(i), kPageMenuCaptionWidth, kEllipsis, metrics);
        // Captions are shown as they are: no "&" turns into an accelerator.
        caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction *action = m_pageMenu->addAction(caption);
        action->setCheckable(true);
        action->setChecked(i == m_tabSet->TabIndex());
        action->setData(i);
    }
}

void TPickButton::popupPageMenu()
{
    rebuildPageMenu();
    m_pageMenu->popup(mapToGlobal(QPoint(0, height())));
    // The menu opens scrolled to the current page, which the keys then move from.
    const QList<QAction *> actions = m_pageMenu->actions();
    const int current = m_tabSet->TabIndex();
    if (current >= 0 && current < actions.size())
        m_pageMenu->setActiveAction(actions.at(current));
}

void TPickButton::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
}

void TPickButton::paintEvent(QPaintEvent *)
{
    const QPixmap bitmap = loadSkinBitmap(m_hover ? QStringLiteral("TabSet_PickButton_Hover")
                                                  : QStringLiteral("TabSet_PickButton_Up"));
    if (bitmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), bitmap);
}

void TPickButton::mouseMoveEvent(QMouseEvent *event)
{
    setHover(rect().contains(event->position().toPoint()));
}

void TPickButton::mousePressEvent(QMouseEvent *event)
{
    // Taken here so the press neither selects a tab nor starts dragging the strip.
    event->accept();
}

void TPickButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_tabSet->ShowPageMenu();
}

void TPickButton::leaveEvent(QEvent *)
{
    setHover(false);
}

// ---------------------------------------------------------------------------------------
// TScrollButton

TScrollButton::TScrollButton(TCustomPadTabSet *tabSet, ScrollDirection direction)
    : QWidget(tabSet)
    , m_tabSet(tabSet)
    , m_direction(direction)
{
    Q_ASSERT_X(tabSet, "PadTabSet", "a scroll button belongs to a tab strip");
    setObjectName(direction == ScrollDirection::Left ? QStringLiteral("ScrollLeftButton")
                                                     : QStringLiteral("ScrollRightButton"));
    resize(15, 15);
    setAccessibleName(direction == ScrollDirection::Left ? QStringLiteral("向左滚动")
                                                         : QStringLiteral("向右滚动"));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TScrollButton::setHover(bool hover)
{
    if (m_hover == hover)
        return;
    m_hover = hover;
    update();
}

void TScrollButton::paintEvent(QPaintEvent *)
{
    QString name = m_direction == ScrollDirection::Left
                           ? QStringLiteral("TabSet_ScrollLeftButton")
                           : QStringLiteral("TabSet_ScrollRightButton");
    if (!isEnabled())
        name += QStringLiteral("_Disabled");
    else if (m_hover)
        name += QStringLiteral("_Hover");
    else
        name += QStringLiteral("_Up");
    const QPixmap bitmap = loadSkinBitmap(name);
    if (bitmap.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), bitmap);
}

void TScrollButton::mouseMoveEvent(QMouseEvent *event)
{
    setHover(rect().contains(event->position().toPoint()));
}

void TScrollButton::mousePressEvent(QMouseEvent *event)
{
    // One step per press; holding the button does not repeat. A double click arrives here
    // a second time and scrolls once more.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (m_direction == ScrollDirection::Left)
        m_tabSet->ScrollTabsLeft();
    else
        m_tabSet->ScrollTabsRight();
}

void TScrollButton::leaveEvent(QEvent *)
{
    setHover(false);
}

// ---------------------------------------------------------------------------------------
// TCustomPadTabSet

TCustomPadTabSet::TCustomPadTabSet(QWidget *parent)
    : QWidget(parent)
    , m_tabs(std::make_unique<TTabList>(this))
{
    // The strip paints every pixel itself and never erases first, so hover changes do not
    // flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("页面"));
    resize(185, 25);
    m_pickButton = new TPickButton(this);
    m_scrollLeftButton = new TScrollButton(this, TScrollButton::ScrollDirection::Left);
    m_scrollRightButton = new TScrollButton(this, TScrollButton::ScrollDirection::Right);
    LayoutTabs();
}

TCustomPadTabSet::~TCustomPadTabSet() = default;

QSize TCustomPadTabSet::sizeHint() const
{
    return {185, 25};
}

void TCustomPadTabSet::SetTabs(const QStringList &captions)
{
    m_tabs->clear();
    m_tabs->addStrings(captions);
    m_tabIndex = -1;
    if (m_tabs->count() > 0)
        SetTabIndex(0);
    else
        repaintAll();
}

void TCustomPadTabSet::SetTabIndex(int value)
{
    if (value == m_tabIndex)
        return;
    if (value < -1 || value >= m_tabs->count())
        throw EListError(QStringLiteral("Tab index out of bounds"));
    bool allowChange = true;
    if (OnChange)
        OnChange(this, value, allowChange);
    if (!allowChange)
        return;
    if (isVisible())
        cancelMode();
    const int oldIndex = m_tabIndex;
    m_tabIndex = value;
    announceSelection(oldIndex, value);
    Q_EMIT OnClick();
    MakeTabVisible(value);
    repaintAll();
}

void TCustomPadTabSet::cancelMode()
{
    // Whatever holds the mouse or shows a menu lets go before the page changes under it.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

int TCustomPadTabSet::TabAreaWidth() const
{
    return std::max(width() - kTabAreaLeft - kTabAreaRightReserve, 0);
}

int TCustomPadTabSet::MaxTabWidth() const
{
    return std::min(TabAreaWidth(), kTabCap);
}

int TCustomPadTabSet::captionWidth(const QString &caption) const
{
    return fontMetrics().horizontalAdvance(caption);
}

int TCustomPadTabSet::TabWidth(int index) const
{
    if (index < 0 || index >= m_tabs->count())
        return 0;
    return std::min(cachedCaptionWidth(m_tabs->at(index)) + kTabPadding, MaxTabWidth());
}

int TCustomPadTabSet::cachedCaptionWidth(const QString &caption) const
{
    // Measuring text is the costly part of laying out many tabs; a caption's width only
    // changes with the font, so it is measured once per font.
    auto it = m_captionWidths.constFind(caption);
    if (it == m_captionWidths.constEnd())
        it = m_captionWidths.insert(caption, captionWidth(caption));
    return *it;
}

QRect TCustomPadTabSet::TabRect(int index) const
{
    if (index < m_firstVisibleTab || index >= m_firstVisibleTab + m_visibleTabCount)
        return QRect(0, 0, 0, 0);
    int left = kTabAreaLeft;
    for (int j = m_firstVisibleTab; j < index; ++j)
        left += TabWidth(j) + kTabGap;
    return QRect(left, kTabTop, TabWidth(index), kTabHeight);
}

int TCustomPadTabSet::TabAtPos(const QPoint &pos) const
{
    const int last = std::min(m_firstVisibleTab + m_visibleTabCount, m_tabs->count());
    for (int i = m_firstVisibleTab; i < last; ++i) {
        if (TabRect(i).contains(pos))
            return i;
    }
    return -1;
}

void TCustomPadTabSet::LayoutTabs()
{
    const int count = m_tabs->count();
    const int area = TabAreaWidth();
    // A first visible tab past the end (left over from a cleared or shortened list) would
    // make the strip show a tab that does not exist.
    m_firstVisibleTab = std::clamp(m_firstVisibleTab, 0, std::max(count - 1, 0));

    // Only the tabs of the shown row (and those brought back) are ever measured.
    QList<int> measured(count, -1);
    auto widthOf = [&](int i) {
        if (measured[i] < 0)
            measured[i] = TabWidth(i);
        return measured[i];
    };

    m_visibleTabCount = 0;
    int sum = 0;
    for (int i = m_firstVisibleTab; i < count; ++i) {
        sum += widthOf(i) + kTabGap;
        if (sum > area)
            break;
        ++m_visibleTabCount;
    }
    if (count > 0 && m_visibleTabCount == 0)
        m_visibleTabCount = 1;

    // When the row reaches the last tab, bring back earlier tabs while they fit, so the row
    // never ends with room to spare while tabs are scrolled off to the left.
    while (m_firstVisibleTab > 0 && m_firstVisibleTab + m_visibleTabCount == count) {
        int needed = 0;
        for (int j = m_firstVisibleTab - 1; j < count; ++j)
            needed += widthOf(j) + kTabGap;
        if (needed > area)
            break;
        --m_firstVisibleTab;
        ++m_visibleTabCount;
    }

    m_pickButton->move(2, 2);
    m_scrollLeftButton->move(width() - 33, 3);
    m_scrollRightButton->move(width() - 18, 3);
    m_scrollLeftButton->setEnabled(m_firstVisibleTab > 0);
    m_scrollRightButton->setEnabled(m_firstVisibleTab + m_visibleTabCount < count);
}

void TCustomPadTabSet::ScrollTabsLeft()
{
    if (m_tabs->isEmpty())
        return;
    m_firstVisibleTab = std::max(m_firstVisibleTab - 1, 0);
    LayoutTabs();
    repaintAll();
}

void TCustomPadTabSet::ScrollTabsRight()
{
    if (m_tabs->isEmpty())
        return;
    m_firstVisibleTab = std::min(m_firstVisibleTab + 1, m_tabs->count() - 1);
    LayoutTabs();
    repaintAll();
}

void TCustomPadTabSet::MakeTabVisible(int index)
{
    const int count = m_tabs->count();
    if (index < 0 || index >= count)
        return;
    if (m_firstVisibleTab <= index && index < m_firstVisibleTab + m_visibleTabCount)
        return;
    // Each pass moves the row by one tab, so neither loop can run longer than the list.
    for (int guard = 0; index >= m_firstVisibleTab + m_visibleTabCount && guard <= count; ++guard) {
        ++m_firstVisibleTab;
        LayoutTabs();
    }
    for (int guard = 0; index < m_firstVisibleTab && guard <= count; ++guard) {
        --m_firstVisibleTab;
        LayoutTabs();
    }
    repaintAll();
}

void TCustomPadTabSet::ShowPageMenu()
{
    m_pickButton->popupPageMenu();
}

void TCustomPadTabSet::repaintAll()
{
    update();
    m_pickButton->update();
    m_scrollLeftButton->update();
    m_scrollRightButton->update();
}

void TCustomPadTabSet::tabsChanged()
{
    LayoutTabs();
    repaintAll();
}

void TCustomPadTabSet::tabInserted(int index)
{
    if (m_tabIndex >= index)
        ++m_tabIndex;
    LayoutTabs();
    repaintAll();
}

void TCustomPadTabSet::tabDeleted(int index, int oldTabIndex, int lastShownBefore)
{
    const int count = m_tabs->count();
    if (oldTabIndex >= count)
        m_tabIndex = count - 1;
    if (count > 0 && lastShownBefore == count - 1)
        m_firstVisibleTab = std::max(m_firstVisibleTab - 1, 0);
    MakeTabVisible(m_tabIndex);
    LayoutTabs();
    repaintAll();
    if (index == oldTabIndex) {
        announceSelection(-1, m_tabIndex);
        Q_EMIT OnClick();
    } else if (index < oldTabIndex && m_tabIndex != oldTabIndex - 1) {
        // The position stayed while the tabs moved up under it: another tab is selected now.
        announceSelection(oldTabIndex - 1, m_tabIndex);
    }
}

void TCustomPadTabSet::tabsCleared()
{
    m_tabIndex = -1;
    LayoutTabs();
    repaintAll();
}

void TCustomPadTabSet::setHoverTab(int index)
{
    if (m_hoverTab == index)
        return;
    m_hoverTab = index;
    update();
}

void TCustomPadTabSet::announceSelection(int oldIndex, int newIndex)
{
    const int count = m_tabs->count();
    for (int tab : {oldIndex, newIndex}) {
        if (tab < 0 || tab >= count)
            continue;
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        event.setChild(tab);
        QAccessible::updateAccessibility(&event);
    }
    if (newIndex >= 0 && newIndex < count)
        notifyAccessible(this, QAccessible::Selection, newIndex);
}

void TCustomPadTabSet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap background = loadSkinBitmap(QStringLiteral("TabSet_Background"));
    if (!background.isNull())
        painter.drawTiledPixmap(rect(), background);

    const int last = std::min(m_firstVisibleTab + m_visibleTabCount, m_tabs->count());
    for (int i = m_firstVisibleTab; i < last; ++i) {
        TabState state = TabState::Normal;
        if (i == m_tabIndex)
            state = TabState::Selected;
        else if (i == m_hoverTab)
            state = TabState::Hover;
        DrawTab(painter, TabRect(i), m_tabs->at(i), state);
    }
}

void TCustomPadTabSet::DrawTab(QPainter &painter, const QRect &rect, const QString &caption,
                               TabState state)
{
    QString name;
    switch (state) {
    case TabState::Selected:
        name = QStringLiteral("TabSet_Tab_Down");
        break;
    case TabState::Hover:
        name = QStringLiteral("TabSet_Tab_Hover");
        break;
    case TabState::Normal:
        name = QStringLiteral("TabSet_Tab_Up");
        break;
    }
    const QPixmap bitmap = loadSkinBitmap(name);
    if (!bitmap.isNull() && rect.width() > 0) {
        // Three slices: the edges unscaled, the middle tiled and cut off at its end.
        painter.save();
        painter.setClipRect(rect);
        const int slice = std::min(kTabSliceWidth, bitmap.width() / 2);
        const int h = bitmap.height();
        const int middleSource = bitmap.width() - 2 * slice;
        painter.drawPixmap(QPoint(rect.left(), rect.top()), bitmap, QRect(0, 0, slice, h));
        painter.drawPixmap(QPoint(rect.left() + rect.width() - slice, rect.top()), bitmap,
                           QRect(bitmap.width() - slice, 0, slice, h));
        if (middleSource > 0) {
            const int middleLeft = rect.left() + slice;
            const int middleRight = rect.left() + rect.width() - slice;
            for (int x = middleLeft; x < middleRight; x += middleSource) {
                const int w = std::min(middleSource, middleRight - x);
                painter.drawPixmap(QPoint(x, rect.top()), bitmap, QRect(slice, 0, w, h));
            }
        }
        painter.restore();
    }

    if (caption.isEmpty())
        return;
    const QFontMetrics metrics(font());
    const QString text = tabCaptionText(caption, rect.width());
    const int textWidth = metrics.horizontalAdvance(text);
    const int x = rect.left() + 1 + (rect.width() - textWidth) / 2;
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QPoint(x, kCaptionTop + metrics.ascent()), text);
}

QString TCustomPadTabSet::tabCaptionText(const QString &caption, int tabWidth) const
{
    const int maxWidth = tabWidth - kTabPadding;
    const int fullWidth = cachedCaptionWidth(caption);
    if (fullWidth <= maxWidth)
        return caption;
    // Every repaint (each hover change) draws the caption again; the cut is worked out once
    // per caption, width and font.
    const auto it = m_shownCaptions.constFind(caption);
    if (it != m_shownCaptions.constEnd() && it->first == maxWidth)
        return it->second;
    const QString shown =
            ShortenMeasuredText(caption, fullWidth, maxWidth, kEllipsis,
                                [this](const QString &text) { return captionWidth(text); });
    m_shownCaptions.insert(caption, {maxWidth, shown});
    return shown;
}

void TCustomPadTabSet::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    LayoutTabs();
    repaintAll();
}

void TCustomPadTabSet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Tab widths follow the caption font, which the strip takes from its parent.
    if (event->type() == QEvent::FontChange) {
        m_captionWidths.clear();
        m_shownCaptions.clear();
        LayoutTabs();
        repaintAll();
    }
}

void TCustomPadTabSet::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pos = event->position().toPoint();
    m_dragArmed = true;
    m_pressPos = pos;
    const int tab = TabAtPos(pos);
    if (tab >= 0)
        SetTabIndex(tab);
}

void TCustomPadTabSet::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_dragging) {
        dragOver(pos);
        return;
    }
    if (m_dragArmed && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        beginDrag();
        dragOver(pos);
        return;
    }
    setHoverTab(TabAtPos(pos));
}

void TCustomPadTabSet::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragArmed = false;
        if (m_dragging)
            endDrag();
    }
}

void TCustomPadTabSet::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A double click selects like a press but never starts a drag.
    m_dragArmed = false;
    const QPoint pos = event->position().toPoint();
    const int tab = TabAtPos(pos);
    if (tab >= 0)
        SetTabIndex(tab);
    // Clicks on a disabled scroll button reach the strip itself; they are still clicks on
    // the button, not on the strip.
    for (const QWidget *button :
         {static_cast<QWidget *>(m_pickButton), static_cast<QWidget *>(m_scrollLeftButton),
          static_cast<QWidget *>(m_scrollRightButton)}) {
        if (button->geometry().contains(pos))
            return;
    }
    Q_EMIT OnDblClick();
}

void TCustomPadTabSet::leaveEvent(QEvent *)
{
    setHoverTab(-1);
}

void TCustomPadTabSet::wheelEvent(QWheelEvent *event)
{
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        // A sideways wheel: not ours.
        event->ignore();
        return;
    }
    setHoverTab(-1);
    // Rolling toward the user brings later tabs into view.
    if (delta < 1)
        ScrollTabsRight();
    else
        ScrollTabsLeft();
}

void TCustomPadTabSet::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_popupMenu)
        m_popupMenu->popup(event->globalPos());
    else
        event->ignore();
}

void TCustomPadTabSet::beginDrag()
{
    // The dragged tab is the one the button went down on, even when a fast movement has
    // already carried the pointer onto a neighbour by the time the threshold is crossed.
    m_dragging = true;
    m_dragTab = TabAtPos(m_pressPos);
}

void TCustomPadTabSet::dragOver(const QPoint &pos)
{
    const bool accepted = rect().contains(pos) && m_dragTab != -1;
    setCursor(accepted ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
    if (!accepted)
        return;
    const int target = TabAtPos(pos);
    if (target < 0 || target == m_dragTab)
        return;

    // The swap zone is where the dragged tab would stand after the move, so tabs of
    // different widths do not swap back and forth under a resting pointer.
    const QRect dragged = TabRect(m_dragTab);
    const int wd = dragged.width();
    int left;
    int right;
    if (target < m_dragTab) {
        left = TabRect(target).left();
        right = left + wd;
    } else {
        const QRect t = TabRect(target);
        right = t.left() + t.width();
        left = right - wd;
    }
    const bool inside = pos.x() >= left && pos.x() < right && pos.y() >= dragged.top() &&
                        pos.y() < dragged.top() + dragged.height();
    if (!inside)
        return;
    Q_EMIT OnTabMoved(m_dragTab, target);
    m_tabs->move(m_dragTab, target);
    m_tabIndex = target;
    m_dragTab = target;
    repaintAll();
}

void TCustomPadTabSet::endDrag()
{
    // Tabs were reordered while dragging; dropping adds nothing.
    m_dragging = false;
    m_dragTab = -1;
    unsetCursor();
}

// ---------------------------------------------------------------------------------------

TPadTabSet::TPadTabSet(QWidget *parent)
    : TCustomPadTabSet(parent)
{}

} // namespace notavo
