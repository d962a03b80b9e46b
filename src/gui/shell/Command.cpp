#include "gui/shell/Command.h"

#include <QAction>
#include <QKeySequence>

namespace notavo {

QAction *makeCommand(QObject *parent, const TCommandSpec &command)
{
    auto *action = new QAction(QString::fromUtf16(command.caption), parent);
    action->setObjectName(QLatin1String(command.name));
    QList<QKeySequence> keys;
    for (const QKeyCombination key : {command.key, command.otherKey})
        if (key.key() != Qt::Key(0) && key.key() != Qt::Key_unknown) // none: a menu-only command
            keys << QKeySequence(key);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(command.checkable);
    return action;
}

QList<QAction *> makeCommands(QObject *parent, std::span<const TCommandSpec> table)
{
    QList<QAction *> actions;
    actions.reserve(static_cast<qsizetype>(table.size()));
    for (const TCommandSpec &command : table)
        actions.append(makeCommand(parent, command));
    return actions;
}

} // namespace notavo
