#pragma once

#include "core/AppConfigMgr.h"

#include <QColor>
#include <QFont>
#include <QPalette>

namespace notavo::look {

// A stored colour (0x00BBGGRR) as a QColor. Values whose top byte is FF name system
// colours; the settings only use the window background among them, which is the palette's
// Base colour.
QColor colorOfStored(int value, const QPalette &palette);
// A QColor as the settings store it (0x00BBGGRR).
int storedOfColor(const QColor &color);

// A stored font as a QFont: face, size in points (when positive) and the style bits
// (bold 1, italic 2, underline 4, strike-out 8). Colour and character set stay outside.
QFont fontOfStored(const TFontSpec &stored);
// Copies face, size (when the font has one in points) and style bits of a QFont into a
// stored font; its colour and character set stay as they are.
void storeFont(const QFont &font, TFontSpec &stored);

} // namespace notavo::look
