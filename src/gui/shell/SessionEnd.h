#pragma once

#include "gui/dialogs/MsgBox.h"

#include <QString>

class QWidget;

namespace notavo {

// At the end of a session (log-out, a termination signal) nobody is there to click: the
// program saves what it can and ends at once. From then on no dialog waits for an answer.

// True once the session's end has begun.
bool sessionEnding();

// Begins the end of the session: every open dialog is rejected, so that nothing the program
// is waiting in returns a click, and later reports go to standard error.
void beginSessionEnd();

// Tells the user: a message box while they are there, a line on standard error at the end
// of a session.
void reportToUser(QWidget *owner, const QString &text, MsgKind kind);

} // namespace notavo
