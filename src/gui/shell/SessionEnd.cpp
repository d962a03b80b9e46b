#include "gui/shell/SessionEnd.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QWidget>

#include <cstdio>

namespace notavo {

namespace {
bool g_ending = false;
}

bool sessionEnding()
{
    return g_ending;
}

void beginSessionEnd()
{
    g_ending = true;
    // A modal dialog runs an event loop of its own; rejecting it lets the code that opened
    // it go on to the end instead of waiting for a click.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!w->isVisible())
            continue;
        if (auto *dialog = qobject_cast<QDialog *>(w))
            dialog->reject();
        else if (auto *menu = qobject_cast<QMenu *>(w))
            menu->close();
    }
}

void reportToUser(QWidget *owner, const QString &text, MsgKind kind)
{
    if (g_ending || !qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "Notavo: %s\n", text.toUtf8().constData());
        std::fflush(stderr);
        return;
    }
    MsgBox(owner, text, kind, MsgButton::Ok, 0);
}

} // namespace notavo
