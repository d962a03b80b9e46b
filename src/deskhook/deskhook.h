/* The desktop library's interface (libdeskhook.so): the eight functions the notes program
 * calls to draw lines of text on the desktop, under every window.
 *
 * Calling convention: booleans are passed as 32-bit integers of which only the low byte
 * counts (0 false, anything else true); the result of SetDeskHook is a C/C++ bool. Integers
 * are 32-bit, colours 0x00BBGGRR. Pointed-to data belongs to the caller and is read only
 * during the call; the library copies what it keeps. Every function is called on the thread
 * of the program's QApplication.
 */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#include <uchar.h>
#endif

/* The font record, laid out like the wide-character logical font (92 bytes): height in
 * pixels (negative: the character height without the internal leading; positive: the cell
 * height; 0: the default size), weight 1..1000 (400 normal, 700 bold; 0 normal), the family
 * name as UTF-16, NUL-terminated unless it fills all 32 units. */
typedef struct DeskHookLogFont
{
    int32_t height;
    int32_t width;
    int32_t escapement;
    int32_t orientation;
    int32_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char16_t faceName[32];
} DeskHookLogFont;

#if defined(DESKHOOK_BUILDING)
#define DESKHOOK_API __attribute__((visibility("default")))
#else
#define DESKHOOK_API
#endif

/* Shows the text on the desktop of the display the program runs on (window: the root
 * window), or removes it (window 0). Returns whether the text is shown; false as well when
 * the program does not run on X11 with Qt Widgets. */
DESKHOOK_API bool SetDeskHook(uintptr_t window);
/* Accepted and ignored: no clock is drawn. */
DESKHOOK_API void SetShowClock(int32_t show);
/* Off: the text stands on an opaque black block. On: on the wallpaper (transparent with a
 * compositor, else the root window's background picture, else black). */
DESKHOOK_API void SetShowDesktopWallPaper(int32_t show);
DESKHOOK_API void SetEssayColor(uint32_t separatorColor, uint32_t textColor);
DESKHOOK_API void SetEssayFont(const DeskHookLogFont *font);
/* Line index (0-based) of the text; a line holding only "-" is drawn as a separator. */
DESKHOOK_API void SetEssay(int32_t index, const char16_t *line);
/* Lines 0 .. count-1 are drawn. */
DESKHOOK_API void SetEssayCount(int32_t count);
/* alignment: -1 left, 0 centre, 1 right; margin: pixels from the screen's left or right
 * edge (and from its top, up to 40). */
DESKHOOK_API void SetEssayAligment(int8_t alignment, int32_t margin);

/* The functions as the loader resolves them. */
typedef bool (*DeskHookSetDeskHookFn)(uintptr_t);
typedef void (*DeskHookSetShowClockFn)(int32_t);
typedef void (*DeskHookSetShowDesktopWallPaperFn)(int32_t);
typedef void (*DeskHookSetEssayColorFn)(uint32_t, uint32_t);
typedef void (*DeskHookSetEssayFontFn)(const DeskHookLogFont *);
typedef void (*DeskHookSetEssayFn)(int32_t, const char16_t *);
typedef void (*DeskHookSetEssayCountFn)(int32_t);
typedef void (*DeskHookSetEssayAligmentFn)(int8_t, int32_t);

#ifdef __cplusplus
}
#endif
