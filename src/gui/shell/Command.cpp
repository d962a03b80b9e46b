#include "gui/shell/Command.h"

#include <QAction>
#include <QKeySequence>

namespace notavo {

QAction *makeCommand(QObject *parent, const TCommandSpec &spec)
{
    auto *action = new QAction(QString::fromUtf16(spec.caption), parent);
    action->setObjectName(QLatin1String(spec.name));
    QList<QKeySequence> keys;
    for (const QKeyCombination key : {spec.key, spec.otherKey})
        if (key.key() != Qt::Key(0) && key.key() != Qt::Key_unknown) // none: a menu-only command
            keys << QKeySequence(key);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setCheckable(spec.checkable);
    return action;
}

QList<QAction *> makeCommands(QObject *parent, std::span<const TCommandSpec> table)
{
    QList<QAction *> actions;
    actions.reserve(static_cast<qsizetype>(table.size()));
    for (const TCommandSpec &spec : table)
        actions.append(makeCommand(parent, spec));
    return actions;
}

} // namespace notavo
