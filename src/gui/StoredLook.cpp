#include "gui/StoredLook.h"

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

QFont fontOfSpec(const TFontSpec &spec)
{
    QFont font(spec.Name);
    if (spec.Size > 0)
        font.setPointSize(spec.Size);
    font.setBold(spec.Style & 1);
    font.setItalic(spec.Style & 2);
    font.setUnderline(spec.Style & 4);
    font.setStrikeOut(spec.Style & 8);
    return font;
}

void specOfFont(const QFont &font, TFontSpec &spec)
{
    spec.Name = font.family();
    if (font.pointSize() > 0)
        spec.Size = font.pointSize();
    spec.Style = (font.bold() ? 1 : 0) | (font.italic() ? 2 : 0) | (font.underline() ? 4 : 0) |
                 (font.strikeOut() ? 8 : 0);
}

} // namespace notavo::look
