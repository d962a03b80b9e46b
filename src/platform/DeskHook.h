#pragma once

#include <QString>

#include <cstdint>

namespace notavo {

// The desktop library's font record, laid out like the wide-character logical font of the
// library's interface (LOGFONTW): height in pixels (negative: the character height without
// the internal leading), weight 400 normal and 700 bold, the 134 of GB2312 in charSet, and
// the family name as NUL-terminated UTF-16.
struct DeskLogFont
{
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t escapement = 0;
    std::int32_t orientation = 0;
    std::int32_t weight = 400;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t strikeOut = 0;
    std::uint8_t charSet = 1;
    std::uint8_t outPrecision = 0;
    std::uint8_t clipPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    char16_t faceName[32] = {};
};
static_assert(sizeof(DeskLogFont) == 92, "the LOGFONTW layout");

// Draws lines of text on the desktop, under every window, through the desktop library
// (libdeskhook.so beside the program). The calls are the library's eight functions plus the
// two lookups of the desktop window; colours are 0x00BBGGRR.
class IDeskHook
{
public:
    virtual ~IDeskHook() = default;

    // The window the text is drawn on (the X11 root window); 0 when there is none.
    virtual quintptr GetDesktopListView() = 0;
    // A desktop that shows web content over the icons, where no text can be drawn; 0: none.
    virtual quintptr FindActiveDesktop() = 0;

    // Installs the display on window, or removes it for 0. Returns whether it is installed
    // (false as well when the library could not be loaded).
    virtual bool SetDeskHook(quintptr window) = 0;
    virtual void SetShowClock(bool show) = 0;
    virtual void SetShowDesktopWallPaper(bool show) = 0;
    virtual void SetEssayColor(std::uint32_t separatorColor, std::uint32_t textColor) = 0;
    virtual void SetEssayFont(const DeskLogFont &font) = 0;
    virtual void SetEssay(int index, const QString &line) = 0;
    virtual void SetEssayCount(int count) = 0;
    // alignment: -1 left, 0 centre, 1 right; margin ≥ 0 from the screen edge.
    virtual void SetEssayAligment(int alignment, int margin) = 0;
};

} // namespace notavo
