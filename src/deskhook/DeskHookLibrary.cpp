// The exported functions of libdeskhook.so. Everything the program sends is kept in one
// state, whether or not the text is shown; the window draws from it.
#include "deskhook/DeskTextWindow.h"
#include "deskhook/deskhook.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <cstring>
#include <string>

using deskhook::TDeskTextWindow;
using deskhook::TEssayState;

namespace {

// Lines beyond this index are dropped: far more than any screen shows, and a stray index
// must not make us allocate gigabytes.
constexpr int kMaxLines = 1 << 20;
constexpr int kMaxPixelSize = 1000;

struct TLibrary
{
    TEssayState state;
    std::uint32_t root = 0;
    QPointer<TDeskTextWindow> window;
    bool cleanupRegistered = false;
};

// Made once and never destroyed, so that it outlives the application object.
TLibrary &library()
{
    static TLibrary *instance = new TLibrary;
    return *instance;
}

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void removeWindow()
{
    delete library().window.data();
}

// Lays out and repaints once the current batch of calls is over (the program sends every
// line and then the count).
void refresh()
{
    if (library().window && onGuiThread())
        library().window->scheduleRefresh();
}

// Made again when the wallpaper setting needs another kind of window (a transparent one
// must be transparent from its creation).
void createWindow()
{
    TLibrary &lib = library();
    if (lib.window && lib.window->background() ==
                              TDeskTextWindow::wantedBackground(lib.state.wallPaper, lib.root))
        return;
    removeWindow();
    lib.window = new TDeskTextWindow(lib.state, lib.root);
    if (!lib.cleanupRegistered) {
        lib.cleanupRegistered = true;
        qAddPostRoutine(removeWindow);
    }
}

QColor colourOf(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

QFont fontOf(const DeskHookLogFont &record)
{
    QFont font = QGuiApplication::font();
    int length = 0;
    while (length < 32 && record.faceName[length] != 0)
        ++length;
    if (length > 0)
        font.setFamilies({QString::fromUtf16(record.faceName, length)});
    const qint64 height = record.height;
    if (height < 0) {
        font.setPixelSize(int(std::min<qint64>(-height, kMaxPixelSize)));
    } else if (height > 0) {
        // A positive height is the whole cell, internal leading included.
        const int cell = int(std::min<qint64>(height, kMaxPixelSize));
        font.setPixelSize(cell);
        const int measured = QFontMetrics(font).height();
        if (measured > cell)
            font.setPixelSize(std::max(1, cell * cell / measured));
    }
    font.setWeight(record.weight > 0 ? QFont::Weight(std::clamp(record.weight, 1, 1000))
                                     : QFont::Normal);
    font.setItalic(record.italic != 0);
    font.setUnderline(record.underline != 0);
    font.setStrikeOut(record.strikeOut != 0);
    return font;
}

} // namespace

extern "C" {

bool SetDeskHook(uintptr_t window)
{
    TLibrary &lib = library();
    if (!onGuiThread())
        return false;
    if (window == 0) {
        removeWindow();
        return false;
    }
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    lib.root = std::uint32_t(window);
    createWindow();
    lib.window->refresh();
    return true;
}

void SetShowClock(int32_t)
{
    // No clock is drawn.
}

void SetShowDesktopWallPaper(int32_t show)
{
    TLibrary &lib = library();
    lib.state.wallPaper = (show & 0xff) != 0;
    if (lib.window && onGuiThread()) {
        createWindow();
        lib.window->refresh();
    }
}

void SetEssayColor(uint32_t separatorColor, uint32_t textColor)
{
    TLibrary &lib = library();
    lib.state.separatorColor = colourOf(separatorColor);
    lib.state.textColor = colourOf(textColor);
    refresh();
}

void SetEssayFont(const DeskHookLogFont *font)
{
    if (!font)
        return;
    DeskHookLogFont record;
    std::memcpy(&record, font, sizeof record);
    library().state.font = fontOf(record);
    refresh();
}

void SetEssay(int32_t index, const char16_t *line)
{
    if (index < 0 || index >= kMaxLines)
        return;
    QList<QString> &lines = library().state.lines;
    if (index >= lines.size())
        lines.resize(index + 1);
    lines[index] =
            line ? QString::fromUtf16(line, qsizetype(std::char_traits<char16_t>::length(line)))
                 : QString();
    refresh();
}

void SetEssayCount(int32_t count)
{
    library().state.count = std::clamp(count, 0, kMaxLines);
    refresh();
}

void SetEssayAligment(int8_t alignment, int32_t margin)
{
    TLibrary &lib = library();
    lib.state.alignment = alignment < 0 ? -1 : (alignment > 0 ? 1 : 0);
    lib.state.margin = std::max(0, margin);
    refresh();
}

} // extern "C"
