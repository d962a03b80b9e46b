#pragma once

#include <QString>

namespace notavo {

// Pads text with blanks to the given number of character cells, where a character takes
// as many cells as it has bytes in the ANSI code page (a Chinese character two). Text that
// is already as wide or wider is returned unchanged.
QString PadToCells(const QString &text, int cells);

// The text of the shortcut list window: one "keys  -  description" line per shortcut, the
// keys padded to 16 cells, CR LF after every line, an empty line between the groups.
QString ShortcutListText();

} // namespace notavo
