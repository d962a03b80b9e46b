#pragma once

#include <QFont>

namespace notavo {

// Font names the windows ask for that a Linux desktop rarely has; they are mapped once per
// process to fonts with the same character coverage ("宋体" to WenQuanYi Zen Hei, which is
// in the set-up). Everything else falls back through fontconfig.
void installFontSubstitutes();

// The dialogs' font: "宋体", 9 points.
QFont dialogFont();

// The notes window's own font, which its tab strip inherits: Tahoma at 11 pixels (8 points).
QFont notesWindowFont();

} // namespace notavo
