#include "gui/widgets/ClipboardPaste.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>

namespace notavo {

void pasteThroughClipboard(QPlainTextEdit *editor, const QString &text)
{
    if (!editor)
        return;
    QGuiApplication::clipboard()->setText(text);
    editor->paste();
}

} // namespace notavo
