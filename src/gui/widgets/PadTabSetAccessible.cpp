#include "gui/widgets/PadTabSetAccessible.h"

#include "gui/widgets/PadTabSet.h"

#include <QWidget>
#include <QWindow>

namespace notavo {

// ---------------------------------------------------------------------------------------
// TPadTabSetAccessible

TPadTabSetAccessible::TPadTabSetAccessible(TCustomPadTabSet *tabSet)
    : QAccessibleWidget(tabSet, QAccessible::PageTabList)
{}

TPadTabSetAccessible::~TPadTabSetAccessible()
{
    for (const QAccessible::Id id : std::as_const(m_tabIds))
        QAccessible::deleteAccessibleInterface(id);
}

TCustomPadTabSet *TPadTabSetAccessible::tabSet() const
{
    return static_cast<TCustomPadTabSet *>(widget());
}

QAccessible::Role TPadTabSetAccessible::role() const
{
    return QAccessible::PageTabList;
}

QList<QWidget *> TPadTabSetAccessible::buttons() const
{
    const TCustomPadTabSet *strip = tabSet();
    return {strip->PickButton(), strip->ScrollLeftButton(), strip->ScrollRightButton()};
}

int TPadTabSetAccessible::childCount() const
{
    return tabSet()->Tabs()->count() + static_cast<int>(buttons().size());
}

QAccessibleInterface *TPadTabSetAccessible::child(int index) const
{
    const TTabList *tabs = tabSet()->Tabs();
    if (index < 0)
        return nullptr;
    if (index >= tabs->count()) {
        const QList<QWidget *> list = buttons();
        const qsizetype button = index - tabs->count();
        return button < list.size() ? QAccessible::queryAccessibleInterface(list.at(button))
                                    : nullptr;
    }

    // Interfaces of deleted tabs are let go here rather than when the tab goes, since the
    // strip does not know whether anybody ever asked for one.
    if (m_tabIds.size() > 2 * tabs->count() + 16) {
        for (auto it = m_tabIds.begin(); it != m_tabIds.end();) {
            if (tabs->indexOfKey(it.key()) < 0) {
                QAccessible::deleteAccessibleInterface(it.value());
                it = m_tabIds.erase(it);
            } else {
                ++it;
            }
        }
    }

    const int key = tabs->keyAt(index);
    const auto found = m_tabIds.constFind(key);
    if (found != m_tabIds.constEnd())
        return QAccessible::accessibleInterface(*found);
    auto *tab = new TPadTabAccessible(tabSet(), key);
    m_tabIds.insert(key, QAccessible::registerAccessibleInterface(tab));
    return tab;
}

int TPadTabSetAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->role() == QAccessible::PageTab) {
        const auto *tab = static_cast<const TPadTabAccessible *>(child);
        for (auto it = m_tabIds.constBegin(); it != m_tabIds.constEnd(); ++it) {
            if (QAccessible::accessibleInterface(it.value()) == tab)
                return tab->tabIndex();
        }
        return -1;
    }
    const int button =
            static_cast<int>(buttons().indexOf(qobject_cast<QWidget *>(child->object())));
    return button < 0 ? -1 : tabSet()->Tabs()->count() + button;
}

QAccessibleInterface *TPadTabSetAccessible::childAt(int x, int y) const
{
    const TCustomPadTabSet *strip = tabSet();
    const QPoint pos = strip->mapFromGlobal(QPoint(x, y));
    const QList<QWidget *> list = buttons();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i)->isVisible() && list.at(i)->geometry().contains(pos))
            return child(strip->Tabs()->count() + static_cast<int>(i));
    }
    const int tab = strip->TabAtPos(pos);
    return tab >= 0 ? child(tab) : nullptr;
}

// ---------------------------------------------------------------------------------------
// TPadTabAccessible

TPadTabAccessible::TPadTabAccessible(TCustomPadTabSet *tabSet, int key)
    : m_tabSet(tabSet)
    , m_key(key)
{}

int TPadTabAccessible::tabIndex() const
{
    return m_tabSet ? m_tabSet->Tabs()->indexOfKey(m_key) : -1;
}

bool TPadTabAccessible::isValid() const
{
    return tabIndex() >= 0;
}

QObject *TPadTabAccessible::object() const
{
    return nullptr;
}

QWindow *TPadTabAccessible::window() const
{
    return m_tabSet ? m_tabSet->window()->windowHandle() : nullptr;
}

QAccessibleInterface *TPadTabAccessible::parent() const
{
    return m_tabSet ? QAccessible::queryAccessibleInterface(m_tabSet.data()) : nullptr;
}

QAccessibleInterface *TPadTabAccessible::child(int) const
{
    return nullptr;
}

int TPadTabAccessible::childCount() const
{
    return 0;
}

int TPadTabAccessible::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QAccessibleInterface *TPadTabAccessible::childAt(int, int) const
{
    return nullptr;
}

QString TPadTabAccessible::text(QAccessible::Text t) const
{
    const int index = tabIndex();
    if (index < 0 || t != QAccessible::Name)
        return {};
    return m_tabSet->Tabs()->at(index);
}

void TPadTabAccessible::setText(QAccessible::Text, const QString &)
{
    // Renaming a page asks the user for its title; an assistive program does not rename.
}

QRect TPadTabAccessible::rect() const
{
    const int index = tabIndex();
    if (index < 0)
        return {};
    const QRect local = m_tabSet->TabRect(index);
    if (local.isEmpty())
        return {};
    return QRect(m_tabSet->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role TPadTabAccessible::role() const
{
    return QAccessible::PageTab;
}

QAccessible::State TPadTabAccessible::state() const
{
    QAccessible::State s;
    const int index = tabIndex();
    if (index < 0) {
        s.invalid = true;
        return s;
    }
    s.selectable = true;
    s.selected = index == m_tabSet->TabIndex();
    s.disabled = !m_tabSet->isEnabled();
    if (!m_tabSet->isVisible())
        s.invisible = true;
    else if (m_tabSet->TabRect(index).isEmpty())
        s.offscreen = true; // scrolled out of the strip
    return s;
}

void *TPadTabAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ActionInterface)
        return static_cast<QAccessibleActionInterface *>(this);
    return nullptr;
}

QStringList TPadTabAccessible::actionNames() const
{
    if (!isValid() || !m_tabSet->isEnabled())
        return {};
    return {pressAction()};
}

void TPadTabAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !actionNames().contains(actionName))
        return;
    m_tabSet->SetTabIndex(tabIndex());
}

QStringList TPadTabAccessible::keyBindingsForAction(const QString &) const
{
    return {};
}

// ---------------------------------------------------------------------------------------
// TStripButtonAccessible

TStripButtonAccessible::TStripButtonAccessible(QWidget *button)
    : QAccessibleWidget(button, QAccessible::PushButton)
{}

QStringList TStripButtonAccessible::actionNames() const
{
    if (!widget()->isEnabled())
        return {};
    return {pressAction()};
}

void TStripButtonAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || !widget()->isEnabled())
        return;
    if (auto *pick = qobject_cast<TPickButton *>(widget())) {
        pick->TabSet()->ShowPageMenu();
    } else if (auto *scroll = qobject_cast<TScrollButton *>(widget())) {
        if (scroll->Direction() == TScrollButton::ScrollDirection::Left)
            scroll->TabSet()->ScrollTabsLeft();
        else
            scroll->TabSet()->ScrollTabsRight();
    }
}

// ---------------------------------------------------------------------------------------

QAccessibleInterface *CreatePadTabSetAccessible(const QString &, QObject *object)
{
    if (auto *strip = qobject_cast<TCustomPadTabSet *>(object))
        return new TPadTabSetAccessible(strip);
    if (qobject_cast<TPickButton *>(object) || qobject_cast<TScrollButton *>(object))
        return new TStripButtonAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace notavo
