#pragma once

#include <QString>

class QPlainTextEdit;

namespace notavo {

// Puts text on the system clipboard as plain text and pastes it into editor, replacing its
// selection; the clipboard keeps the text afterwards. The marks and stamps of the Alarm and
// Desktop menus go in this way. Nothing happens without an editor.
void pasteThroughClipboard(QPlainTextEdit *editor, const QString &text);

} // namespace notavo
