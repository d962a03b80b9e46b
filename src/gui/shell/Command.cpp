#include "gui/shell/Command.h"

#include <QAction>

namespace notavo {

QAction *makeCommand(QObject *parent, const char *name, const QString &caption,
                     const QList<QKeySequence> &shortcuts)
{
    auto *action = new QAction(caption, parent);
    action->setObjectName(QLatin1String(name));
    QList<QKeySequence> keys;
    for (const QKeySequence &key : shortcuts)
        if (!key.isEmpty() && key[0].key() != Qt::Key_unknown) // no key: a menu-only command
            keys << key;
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    return action;
}

} // namespace notavo
