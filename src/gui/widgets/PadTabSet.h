#pragma once

#include <QHash>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>

class QFontMetrics;
class QPainter;

namespace notavo {

class TCustomPadTabSet;

// Shortens text until it is at most maxWidth pixels wide: the longest prefix that fits with
// the suffix appended, or for very small widths a cut-down remainder (possibly empty).
// width measures a text in pixels.
QString ShortenText(const QString &text, int maxWidth, const QString &suffix,
                    const std::function<int(const QString &)> &width);
QString ShortenText(const QString &text, int maxWidth, const QString &suffix,
                    const QFontMetrics &metrics);
// The same for a text whose full width is known already. Only prefixes up to about twice
// the length of the result are measured, however long the text.
QString ShortenMeasuredText(const QString &text, int textWidth, int maxWidth, const QString &suffix,
                            const std::function<int(const QString &)> &width);

// The captions of a tab strip, one per page, in page order, each with an optional attached
// value. Every change keeps the strip's selection, scroll position and painting up to date.
// Positions outside the list raise EListError.
class TTabList
{
public:
    explicit TTabList(TCustomPadTabSet *tabSet);

    TCustomPadTabSet *TabSet() const { return m_tabSet; }

    int count() const { return static_cast<int>(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    QString at(int index) const;
    QVariant objectAt(int index) const;
    int indexOf(const QString &caption) const;
    QStringList toStringList() const;

    // Appends; the selection does not change. Returns the new position.
    int add(const QString &caption);
    int addObject(const QString &caption, const QVariant &object);
    // Inserts at index (0..count); a selection at or after it moves along with its tab.
    void insert(int index, const QString &caption);
    void replace(int index, const QString &caption);
    // Deletes a caption. When the selected tab goes, the selection moves to the tab now at
    // its place (or the new last tab) and the strip raises OnClick.
    void removeAt(int index);
    // Empties the list; nothing is selected afterwards.
    void clear();
    // Moves a caption and its value; no selection bookkeeping (the dragging code does it).
    void move(int from, int to);
    void addStrings(const QStringList &captions);

    // Every tab keeps one key, unique in this list, for as long as it exists, wherever it
    // moves: what follows one tab (an assistive program reading it) holds the key.
    int keyAt(int index) const;
    // The tab's position, or -1 once it is gone.
    int indexOfKey(int key) const;

private:
    struct Item
    {
        QString caption;
        QVariant object;
        int key;
    };
    void checkIndex(int index, int size) const;
    Item makeItem(const QString &caption, const QVariant &object);

    TCustomPadTabSet *m_tabSet;
    QList<Item> m_items;
    int m_nextKey = 0;
};

// The page-pick button at the left end of a strip; releasing the left button on it opens a
// menu of all pages.
class TPickButton : public QWidget
{
    Q_OBJECT

public:
    explicit TPickButton(TCustomPadTabSet *tabSet);

    TCustomPadTabSet *TabSet() const { return m_tabSet; }
    bool Hover() const { return m_hover; }
    QMenu *PageMenu() const { return m_pageMenu; }

    // Rebuilds the page menu and pops it up under the button.
    void popupPageMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHover(bool hover);
    void rebuildPageMenu();

    TCustomPadTabSet *m_tabSet;
    QMenu *m_pageMenu;
    bool m_hover = false;
};

// One of the two scroll buttons at the right end of a strip.
class TScrollButton : public QWidget
{
    Q_OBJECT

public:
    enum class ScrollDirection { Left, Right };

    TScrollButton(TCustomPadTabSet *tabSet, ScrollDirection direction);

    TCustomPadTabSet *TabSet() const { return m_tabSet; }
    ScrollDirection Direction() const { return m_direction; }
    bool Hover() const { return m_hover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void setHover(bool hover);

    TCustomPadTabSet *m_tabSet;
    ScrollDirection m_direction;
    bool m_hover = false;
};

// A one-row strip of skinned tabs, one per notebook page. It holds only captions; the host
// keeps pages in step with it through OnChange, OnClick, OnDblClick and OnTabMoved.
// Shows as many tabs as fit, scrolls with the buttons and the wheel, highlights the tab
// under the mouse and reorders tabs live while one is dragged.
class TCustomPadTabSet : public QWidget
{
    Q_OBJECT

public:
    enum class TabState { Normal, Hover, Selected };

    // Asked before the selection changes; setting AllowChange to false keeps the old one.
    using ChangeEvent =
            std::function<void(TCustomPadTabSet *Sender, int NewTab, bool &AllowChange)>;

    explicit TCustomPadTabSet(QWidget *parent = nullptr);
    ~TCustomPadTabSet() override;

    TTabList *Tabs() const { return m_tabs.get(); }
    // Replaces all captions and selects the first tab (nothing when the list is empty).
    void SetTabs(const QStringList &captions);

    int TabIndex() const { return m_tabIndex; }
    // Selects a tab (-1 for none): asks OnChange, then raises OnClick and scrolls the tab
    // into view. Throws EListError "Tab index out of bounds" below -1 or past the end.
    void SetTabIndex(int value);

    int FirstVisibleTab() const { return m_firstVisibleTab; }
    int VisibleTabCount() const { return m_visibleTabCount; }
    int HoverTab() const { return m_hoverTab; }
    int DragTab() const { return m_dragTab; }

    TPickButton *PickButton() const { return m_pickButton; }
    TScrollButton *ScrollLeftButton() const { return m_scrollLeftButton; }
    TScrollButton *ScrollRightButton() const { return m_scrollRightButton; }

    // The strip's context menu, shown on a right click (which selects nothing).
    void SetPopupMenu(QMenu *menu) { m_popupMenu = menu; }
    QMenu *PopupMenu() const { return m_popupMenu; }

    int TabAreaWidth() const;
    int MaxTabWidth() const;
    // Width of tab i in pixels (caption plus 9, at most MaxTabWidth); 0 outside the list.
    int TabWidth(int index) const;
    // Where tab i stands; an empty rectangle for a tab that is not shown.
    QRect TabRect(int index) const;
    // The first shown tab containing the point, or -1.
    int TabAtPos(const QPoint &pos) const;

    // The page menu, as if the pick button had been clicked.
    void ShowPageMenu();
    void ScrollTabsLeft();
    void ScrollTabsRight();
    void MakeTabVisible(int index);
    // Works out which tabs are shown and places and enables the buttons.
    void LayoutTabs();

    QSize sizeHint() const override;

    ChangeEvent OnChange;

Q_SIGNALS:
    // After every selection change through TabIndex, and after the selected tab was deleted.
    void OnClick();
    // A left double click on the strip, except on its buttons.
    void OnDblClick();
    // While a tab is dragged, each time it moves; raised before the captions move.
    void OnTabMoved(int OldTabIndex, int NewTabIndex);

protected:
    // Draws one tab with its skin and its caption cut to fit.
    virtual void DrawTab(QPainter &painter, const QRect &rect, const QString &caption,
                         TabState state);
    // Width of a caption in the strip's font (which it takes from its parent).
    virtual int captionWidth(const QString &caption) const;
    // The caption as a tab of that width shows it: cut to the width less 9, with "...",
    // measured with captionWidth.
    QString tabCaptionText(const QString &caption, int tabWidth) const;

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    friend class TTabList;

    int cachedCaptionWidth(const QString &caption) const;
    void tabsChanged();
    void tabInserted(int index);
    void tabDeleted(int index, int oldTabIndex, int lastShownBefore);
    void tabsCleared();
    void repaintAll();
    void cancelMode();
    void setHoverTab(int index);
    // Tells assistive programs that the selection went from one tab to another.
    void announceSelection(int oldIndex, int newIndex);
    void beginDrag();
    void dragOver(const QPoint &pos);
    void endDrag();

    std::unique_ptr<TTabList> m_tabs;
    int m_tabIndex = -1;
    int m_firstVisibleTab = 0;
    int m_visibleTabCount = 0;
    int m_hoverTab = -1;
    int m_dragTab = -1;
    TPickButton *m_pickButton = nullptr;
    TScrollButton *m_scrollLeftButton = nullptr;
    TScrollButton *m_scrollRightButton = nullptr;
    QPointer<QMenu> m_popupMenu;
    mutable QHash<QString, int> m_captionWidths;
    // Caption -> the width it was last cut to and what it shows at that width.
    mutable QHash<QString, QPair<int, QString>> m_shownCaptions;

    // A left press arms dragging; the drag begins once the pointer has moved far enough.
    bool m_dragArmed = false;
    bool m_dragging = false;
    QPoint m_pressPos;
};

// The tab strip the notes window uses.
class TPadTabSet : public TCustomPadTabSet
{
    Q_OBJECT

public:
    explicit TPadTabSet(QWidget *parent = nullptr);
};

} // namespace notavo
