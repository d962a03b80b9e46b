#include "platform/linux/DeskHookLoader.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace notavo {

namespace {

// The program's record and the library's are the same bytes.
static_assert(sizeof(DeskLogFont) == sizeof(DeskHookLogFont));
static_assert(std::is_trivially_copyable_v<DeskLogFont>);
static_assert(offsetof(DeskLogFont, weight) == offsetof(DeskHookLogFont, weight));
static_assert(offsetof(DeskLogFont, italic) == offsetof(DeskHookLogFont, italic));
static_assert(offsetof(DeskLogFont, pitchAndFamily) == offsetof(DeskHookLogFont, pitchAndFamily));
static_assert(offsetof(DeskLogFont, faceName) == offsetof(DeskHookLogFont, faceName));

QString defaultPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/libdeskhook.so");
}

template<typename Function>
bool resolveOne(QLibrary &library, const char *name, Function &function, QString &error)
{
    function = reinterpret_cast<Function>(library.resolve(name));
    if (!function && error.isEmpty())
        error = QStringLiteral("%1: no function %2")
                        .arg(library.fileName(), QString::fromLatin1(name));
    return function != nullptr;
}

} // namespace

TDeskHookLoader::TDeskHookLoader(const QString &path)
    : m_library(path.isEmpty() ? defaultPath() : path)
{}

bool TDeskHookLoader::resolve()
{
    if (m_tried)
        return m_loaded;
    m_tried = true;
    if (!m_library.load()) {
        m_error = m_library.errorString();
        return false;
    }
    bool all = true;
    all &= resolveOne(m_library, "SetDeskHook", m_setDeskHook, m_error);
    all &= resolveOne(m_library, "SetShowClock", m_setShowClock, m_error);
    all &= resolveOne(m_library, "SetShowDesktopWallPaper", m_setShowDesktopWallPaper, m_error);
    all &= resolveOne(m_library, "SetEssayColor", m_setEssayColor, m_error);
    all &= resolveOne(m_library, "SetEssayFont", m_setEssayFont, m_error);
    all &= resolveOne(m_library, "SetEssay", m_setEssay, m_error);
    all &= resolveOne(m_library, "SetEssayCount", m_setEssayCount, m_error);
    all &= resolveOne(m_library, "SetEssayAligment", m_setEssayAligment, m_error);
    m_loaded = all;
    return m_loaded;
}

quintptr TDeskHookLoader::GetDesktopListView()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return 0;
    // The root window of the display's default screen.
    int display = 0, screen = 0;
    char *host = nullptr;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    quintptr first = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
         xcb_screen_next(&it), --screen) {
        if (first == 0)
            first = it.data->root;
        if (screen == 0)
            return it.data->root;
    }
    return first;
}

quintptr TDeskHookLoader::FindActiveDesktop()
{
    return 0; // no desktop on Linux covers the icons with web content
}

bool TDeskHookLoader::SetDeskHook(quintptr window)
{
    return resolve() && m_setDeskHook(uintptr_t(window));
}

void TDeskHookLoader::SetShowClock(bool show)
{
    if (resolve())
        m_setShowClock(show ? 1 : 0);
}

void TDeskHookLoader::SetShowDesktopWallPaper(bool show)
{
    if (resolve())
        m_setShowDesktopWallPaper(show ? 1 : 0);
}

void TDeskHookLoader::SetEssayColor(std::uint32_t separatorColor, std::uint32_t textColor)
{
    if (resolve())
        m_setEssayColor(separatorColor, textColor);
}

void TDeskHookLoader::SetEssayFont(const DeskLogFont &font)
{
    if (!resolve())
        return;
    DeskHookLogFont record;
    std::memcpy(&record, &font, sizeof record);
    m_setEssayFont(&record);
}

void TDeskHookLoader::SetEssay(int index, const QString &line)
{
    if (resolve())
        m_setEssay(index, reinterpret_cast<const char16_t *>(line.utf16()));
}

void TDeskHookLoader::SetEssayCount(int count)
{
    if (resolve())
        m_setEssayCount(count);
}

void TDeskHookLoader::SetEssayAligment(int alignment, int margin)
{
    if (resolve())
        m_setEssayAligment(std::int8_t(std::clamp(alignment, -1, 1)), margin);
}

} // namespace notavo
