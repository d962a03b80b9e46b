#pragma once

#include <QKeyCombination>
#include <QList>

#include <span>

class QAction;
class QObject;

namespace notavo {

// What a command of either window or of one of their features is: the QAction's object name
// (the name the program's settings and tests know it by), its caption with the access key,
// up to two keys (the first is shown in menus) and whether it is ticked on and off. Every
// window and feature lists its commands as a table of these.
struct TCommandSpec
{
    const char *name;
    const char16_t *caption;
    QKeyCombination key = QKeyCombination();
    QKeyCombination otherKey = QKeyCombination();
    bool checkable = false;
};

// The command as a QAction child of parent; its keys work while its window is active.
QAction *makeCommand(QObject *parent, const TCommandSpec &command);
// The commands of a table, in table order.
QList<QAction *> makeCommands(QObject *parent, std::span<const TCommandSpec> table);

} // namespace notavo
