#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QObject;

namespace notavo {

// A command of the notes window or one of its features: a QAction named after the command
// (its objectName), with its caption and keys, whose keys work while its window is active.
QAction *makeCommand(QObject *parent, const char *name, const QString &caption,
                     const QList<QKeySequence> &shortcuts = {});

} // namespace notavo
