#include "gui/shell/StoredLook.h"

namespace notavo::look {

QColor colorOfStored(int value, const QPalette &palette)
{
    if (static_cast<quint32>(value) >> 24 == 0xFF)
        return palette.color(QPalette::Base);
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int storedOfColor(const QColor &color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QFont fontOfStored(const TFontSpec &stored)
{
    QFont font(stored.Name);
    if (stored.Size > 0)
        font.setPointSize(stored.Size);
    font.setBold(stored.Style & 1);
    font.setItalic(stored.Style & 2);
    font.setUnderline(stored.Style & 4);
    font.setStrikeOut(stored.Style & 8);
    return font;
}

void storeFont(const QFont &font, TFontSpec &stored)
{
    stored.Name = font.family();
    if (font.pointSize() > 0)
        stored.Size = font.pointSize();
    stored.Style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                   (font.strikeOut() ? 8 : 0);
}

} // namespace notavo::look
