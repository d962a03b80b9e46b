#pragma once

#include "platform/GlobalHotKeys.h"

#include <QAbstractNativeEventFilter>
#include <QList>
#include <QMap>

#include <cstdint>
#include <vector>

struct xcb_connection_t;
struct _XCBKeySymbols; // xcb_key_symbols_t
struct xcb_key_press_event_t;

namespace notavo {

// Global hotkeys on an X11 display: a passive key grab on the root window for each
// combination, taken four times so that it works with Num Lock and Caps Lock on or off.
// The X server refuses a grab that another client holds; that, a key the keyboard does not
// have, or a desktop without X11 (Wayland, offscreen) makes the registration fail. Two
// service objects of one program are kept apart the same way, although the X server would
// let one client grab a combination twice. After a change of the keyboard layout every
// combination is grabbed again on the keys that now carry it. Create it after the
// application object (it uses the application's X connection) and end it before.
class TX11GlobalHotKeys final : public IGlobalHotKeys, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit TX11GlobalHotKeys(QObject *parent = nullptr);
    ~TX11GlobalHotKeys() override;

    bool registerHotKey(int id, int modifiers, int keyCode) override;
    void unregisterHotKey(int id) override;

    // Whether the program runs on an X11 display, where global hotkeys exist.
    bool isAvailable() const { return m_connection != nullptr; }
    // The X keysym a virtual-key code stands for; 0 when it has none.
    static std::uint32_t keysymOfCode(int keyCode);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Grab
    {
        int modifiers = 0; // as registered
        int keyCode = 0;
        std::uint16_t mask = 0; // X modifier mask
        std::vector<std::uint8_t> keycodes;
    };

    void readModifierMapping();
    std::vector<std::uint8_t> keycodesOf(std::uint32_t keysym) const;
    std::uint16_t maskOf(int modifiers) const;
    // Grabs every Num Lock / Caps Lock variant of the keys; all or nothing.
    bool grab(Grab &g);
    void ungrab(const Grab &g);
    bool heldHere(const Grab &g) const;
    // The keyboard layout changed: waits for the last of the burst of notices, then grabs
    // every combination again.
    void keyboardChanged();
    void regrabAll();
    void keyPressed(const xcb_key_press_event_t *event);

    xcb_connection_t *m_connection = nullptr;
    _XCBKeySymbols *m_keySymbols = nullptr;
    std::vector<std::uint32_t> m_roots;
    std::uint16_t m_numLock = 0;
    std::uint16_t m_alt = 0;
    std::uint16_t m_super = 0;
    std::uint8_t m_xkbFirstEvent = 0; // 0: the server has no keyboard extension
    bool m_regrabPending = false;
    QMap<int, Grab> m_grabs;

    static QList<TX11GlobalHotKeys *> s_services;
};

} // namespace notavo
