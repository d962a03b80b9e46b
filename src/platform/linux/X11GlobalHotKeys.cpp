#include "X11GlobalHotKeys.h"

#include <QGuiApplication>
#include <QMetaObject>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <algorithm>
#include <cstdlib>

namespace notavo {

QList<TX11GlobalHotKeys *> TX11GlobalHotKeys::s_services;

namespace {

// Keysyms of the keys that carry modifiers.
constexpr std::uint32_t XK_Num_Lock = 0xff7f;
constexpr std::uint32_t XK_Alt_L = 0xffe9;
constexpr std::uint32_t XK_Super_L = 0xffeb;

// Bits of the program's modifier mask.
constexpr int kShiftBit = 1, kCtrlBit = 2, kAltBit = 4, kWinBit = 8;

} // namespace

std::uint32_t TX11GlobalHotKeys::keysymOfCode(int keyCode)
{
    if (keyCode >= '0' && keyCode <= '9')
        return static_cast<std::uint32_t>(keyCode); // XK_0 .. XK_9
    if (keyCode >= 'A' && keyCode <= 'Z')
        return static_cast<std::uint32_t>(keyCode - 'A' + 'a'); // XK_a .. XK_z
    if (keyCode >= 96 && keyCode <= 105)
        return 0xffb0 + static_cast<std::uint32_t>(keyCode - 96); // XK_KP_0 .. XK_KP_9
    if (keyCode >= 106 && keyCode <= 111)
        return 0xffaa + static_cast<std::uint32_t>(keyCode - 106); // KP_Multiply .. KP_Divide
    if (keyCode >= 112 && keyCode <= 135)
        return 0xffbe + static_cast<std::uint32_t>(keyCode - 112); // XK_F1 .. XK_F24
    switch (keyCode) {
    case 3:
        return 0xff69; // Cancel
    case 8:
        return 0xff08; // BackSpace
    case 9:
        return 0xff09; // Tab
    case 12:
        return 0xff0b; // Clear
    case 13:
        return 0xff0d; // Return
    case 19:
        return 0xff13; // Pause
    case 20:
        return 0xffe5; // Caps_Lock
    case 27:
        return 0xff1b; // Escape
    case 32:
        return 0x0020; // space
    case 33:
        return 0xff55; // Prior (Page Up)
    case 34:
        return 0xff56; // Next (Page Down)
    case 35:
        return 0xff57; // End
    case 36:
        return 0xff50; // Home
    case 37:
        return 0xff51; // Left
    case 38:
        return 0xff52; // Up
    case 39:
        return 0xff53; // Right
    case 40:
        return 0xff54; // Down
    case 41:
        return 0xff60; // Select
    case 43:
        return 0xff62; // Execute
    case 44:
        return 0xff61; // Print
    case 45:
        return 0xff63; // Insert
    case 46:
        return 0xffff; // Delete
    case 47:
        return 0xff6a; // Help
    case 93:
        return 0xff67; // Menu
    case 144:
        return XK_Num_Lock;
    case 145:
        return 0xff14; // Scroll_Lock
    default:
        return 0;
    }
}

TX11GlobalHotKeys::TX11GlobalHotKeys(QObject *parent)
    : IGlobalHotKeys(parent)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return;
    m_connection = x11->connection();
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(m_connection)); it.rem;
         xcb_screen_next(&it))
        m_roots.push_back(it.data->root);
    readModifierMapping();
    // Qt follows the keyboard through the keyboard extension; the server then sends its
    // layout changes as extension events instead of core mapping notices.
    static const char xkbName[] = "XKEYBOARD";
    if (xcb_query_extension_reply_t *xkb = xcb_query_extension_reply(
                m_connection, xcb_query_extension(m_connection, sizeof xkbName - 1, xkbName),
                nullptr)) {
        if (xkb->present)
            m_xkbFirstEvent = xkb->first_event;
        std::free(xkb);
    }
    app->installNativeEventFilter(this);
    s_services.append(this);
}

TX11GlobalHotKeys::~TX11GlobalHotKeys()
{
    if (!m_connection)
        return;
    s_services.removeOne(this);
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (const Grab &g : std::as_const(m_grabs))
        ungrab(g);
    xcb_flush(m_connection);
    xcb_key_symbols_free(m_keySymbols);
}

void TX11GlobalHotKeys::readModifierMapping()
{
    // The usual layout, unless the server says otherwise.
    m_numLock = XCB_MOD_MASK_2;
    m_alt = XCB_MOD_MASK_1;
    m_super = XCB_MOD_MASK_4;
    xcb_get_modifier_mapping_reply_t *reply = xcb_get_modifier_mapping_reply(
            m_connection, xcb_get_modifier_mapping(m_connection), nullptr);
    if (!reply)
        return;
    const xcb_keycode_t *mods = xcb_get_modifier_mapping_keycodes(reply);
    const int perModifier = reply->keycodes_per_modifier;
    const auto find = [&](std::uint32_t keysym, std::uint16_t &mask) {
        const std::vector<std::uint8_t> keys = keycodesOf(keysym);
        for (int m = 0; m < 8; ++m)
            for (int k = 0; k < perModifier; ++k) {
                const xcb_keycode_t code = mods[m * perModifier + k];
                if (code && std::find(keys.begin(), keys.end(), code) != keys.end()) {
                    mask = static_cast<std::uint16_t>(1u << m);
                    return;
                }
            }
    };
    find(XK_Num_Lock, m_numLock);
    find(XK_Alt_L, m_alt);
    find(XK_Super_L, m_super);
    std::free(reply);
}

std::vector<std::uint8_t> TX11GlobalHotKeys::keycodesOf(std::uint32_t keysym) const
{
    std::vector<std::uint8_t> result;
    if (!keysym)
        return result;
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_keySymbols, keysym);
    for (xcb_keycode_t *c = codes; c && *c != XCB_NO_SYMBOL; ++c)
        result.push_back(*c);
    std::free(codes);
    return result;
}

std::uint16_t TX11GlobalHotKeys::maskOf(int modifiers) const
{
    std::uint16_t mask = 0;
    if (modifiers & kShiftBit)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & kCtrlBit)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & kAltBit)
        mask |= m_alt;
    if (modifiers & kWinBit)
        mask |= m_super;
    return mask;
}

bool TX11GlobalHotKeys::grab(Grab &g)
{
    g.mask = maskOf(g.modifiers);
    g.keycodes = keycodesOf(keysymOfCode(g.keyCode));
    if (g.keycodes.empty())
        return false;
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, m_numLock,
                                   static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_numLock)};
    std::vector<xcb_void_cookie_t> cookies;
    for (std::uint32_t root : m_roots)
        for (std::uint8_t key : g.keycodes)
            for (std::uint16_t lock : locks)
                cookies.push_back(xcb_grab_key_checked(
                        m_connection, 0, root, static_cast<std::uint16_t>(g.mask | lock), key,
                        XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
    // Every grab is checked (BadAccess: another client holds that variant); the replies are
    // collected after all requests went out, in one round trip.
    bool ok = true;
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            ok = false;
            std::free(error);
        }
    }
    if (!ok) {
        // Our own variants go again; releasing one that another client holds does nothing.
        ungrab(g);
        xcb_flush(m_connection);
    }
    return ok;
}

void TX11GlobalHotKeys::ungrab(const Grab &g)
{
    const std::uint16_t locks[] = {0, XCB_MOD_MASK_LOCK, m_numLock,
                                   static_cast<std::uint16_t>(XCB_MOD_MASK_LOCK | m_numLock)};
    for (std::uint32_t root : m_roots)
        for (std::uint8_t key : g.keycodes)
            for (std::uint16_t lock : locks)
                xcb_ungrab_key(m_connection, key, root, static_cast<std::uint16_t>(g.mask | lock));
}

bool TX11GlobalHotKeys::heldHere(const Grab &g) const
{
    // By this object under another id, or by another service object of this program: the X
    // server cannot tell us, as it sees one client.
    for (const TX11GlobalHotKeys *service : s_services)
        for (const Grab &other : service->m_grabs)
            if (other.mask == g.mask &&
                std::find_first_of(other.keycodes.begin(), other.keycodes.end(), g.keycodes.begin(),
                                   g.keycodes.end()) != other.keycodes.end())
                return true;
    return false;
}

bool TX11GlobalHotKeys::registerHotKey(int id, int modifiers, int keyCode)
{
    unregisterHotKey(id);
    if (!m_connection)
        return false;
    Grab g;
    g.modifiers = modifiers;
    g.keyCode = keyCode;
    g.mask = maskOf(modifiers);
    g.keycodes = keycodesOf(keysymOfCode(keyCode));
    if (g.keycodes.empty() || heldHere(g) || !grab(g))
        return false;
    m_grabs.insert(id, g);
    return true;
}

void TX11GlobalHotKeys::unregisterHotKey(int id)
{
    const auto it = m_grabs.constFind(id);
    if (it == m_grabs.constEnd())
        return;
    ungrab(*it);
    xcb_flush(m_connection);
    m_grabs.erase(it);
}

void TX11GlobalHotKeys::keyboardChanged()
{
    if (m_regrabPending)
        return;
    m_regrabPending = true;
    QMetaObject::invokeMethod(this, &TX11GlobalHotKeys::regrabAll, Qt::QueuedConnection);
}

void TX11GlobalHotKeys::regrabAll()
{
    m_regrabPending = false;
    // The same keysyms may now sit on other keys, and the modifiers on other bits.
    for (Grab &g : m_grabs)
        ungrab(g);
    xcb_key_symbols_free(m_keySymbols);
    m_keySymbols = xcb_key_symbols_alloc(m_connection);
    readModifierMapping();
    for (Grab &g : m_grabs)
        if (!grab(g))
            g.keycodes.clear(); // another client took the keys that carry it now
    xcb_flush(m_connection);
}

void TX11GlobalHotKeys::keyPressed(const xcb_key_press_event_t *event)
{
    if (std::find(m_roots.begin(), m_roots.end(), event->event) == m_roots.end())
        return;
    // Only the eight modifier bits count (not the keyboard group), without the locks.
    const auto state =
            static_cast<std::uint16_t>(event->state & 0xff & ~XCB_MOD_MASK_LOCK & ~m_numLock);
    for (auto it = m_grabs.cbegin(); it != m_grabs.cend(); ++it) {
        if (it->mask != state || std::find(it->keycodes.begin(), it->keycodes.end(),
                                           event->detail) == it->keycodes.end())
            continue;
        // Reported from the event loop, not from inside the reading of X events: what runs
        // on the hotkey may open windows or change the grabs.
        const int id = it.key();
        QMetaObject::invokeMethod(
                this, [this, id] { Q_EMIT activated(id); }, Qt::QueuedConnection);
        return;
    }
}

bool TX11GlobalHotKeys::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    // Layout changes count even while nothing is grabbed: the key table must be current
    // for the next registration.
    if (eventType != "xcb_generic_event_t")
        return false;
    auto *event = static_cast<xcb_generic_event_t *>(message);
    const int type = event->response_type & ~0x80;
    // Every event goes on to Qt as well. A hotkey press belongs to none of its windows, but
    // Qt takes its time as the user's latest action, which the window manager asks for
    // before it gives the focus to a window the hotkey shows.
    if (type == XCB_KEY_PRESS && !m_grabs.isEmpty())
        keyPressed(reinterpret_cast<xcb_key_press_event_t *>(event));
    if (type == XCB_MAPPING_NOTIFY &&
        reinterpret_cast<xcb_mapping_notify_event_t *>(event)->request != XCB_MAPPING_POINTER)
        keyboardChanged();
    // The extension's second byte says which notice it is: a new keyboard (0) or a new
    // key map (1).
    constexpr std::uint8_t NewKeyboardNotify = 0, MapNotify = 1;
    if (m_xkbFirstEvent && type == m_xkbFirstEvent &&
        (event->pad0 == NewKeyboardNotify || event->pad0 == MapNotify))
        keyboardChanged();
    return false;
}

} // namespace notavo
