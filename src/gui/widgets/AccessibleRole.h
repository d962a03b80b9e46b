#pragma once

#include <QAccessible>

class QWidget;

namespace notavo {

// Gives a widget the role an assistive program should announce when Qt's guess from its
// class is wrong: a notice window made of labels is a notification, not a plain window.
// Takes effect through CreateRoleAccessible, installed as an accessibility factory, and only
// for widgets whose interface has not been asked for yet.
void SetAccessibleRole(QWidget *widget, QAccessible::Role role);

// For QAccessible::installFactory: a plain widget interface with the role set above.
QAccessibleInterface *CreateRoleAccessible(const QString &className, QObject *object);

} // namespace notavo
