#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>

namespace notavo {

class TCustomPadTabSet;

// What an assistive program (a screen reader) sees of a tab strip: a page-tab list whose
// children are the tabs, in page order, followed by the pick button and the two scroll
// buttons. The strip paints its tabs itself, so without this they would be unnamed pixels.
class TPadTabSetAccessible : public QAccessibleWidget
{
public:
    explicit TPadTabSetAccessible(TCustomPadTabSet *tabSet);
    ~TPadTabSetAccessible() override;

    TCustomPadTabSet *tabSet() const;

    QAccessible::Role role() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

private:
    QList<QWidget *> buttons() const;

    // Tab key -> the interface registered for that tab; made on first request.
    mutable QHash<int, QAccessible::Id> m_tabIds;
};

// One tab: its page title as name, selected when its page is shown, and a press action that
// shows its page as a click does.
class TPadTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    TPadTabAccessible(TCustomPadTabSet *tabSet, int key);

    // Where the tab stands now; -1 once it has been deleted.
    int tabIndex() const;

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text t, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    QPointer<TCustomPadTabSet> m_tabSet;
    int m_key;
};

// The pick button and the scroll buttons: push buttons whose press does what a click does.
class TStripButtonAccessible : public QAccessibleWidget
{
public:
    explicit TStripButtonAccessible(QWidget *button);

    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
};

// For QAccessible::installFactory: the interfaces above for a strip and its buttons.
QAccessibleInterface *CreatePadTabSetAccessible(const QString &className, QObject *object);

} // namespace notavo
