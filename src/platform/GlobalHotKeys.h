#pragma once

#include <QObject>

namespace notavo {

// System-wide key combinations: while one is registered, pressing it anywhere on the desktop
// reports its id, whichever program has the keyboard focus.
//
// A combination is a modifier bit mask (1 Shift, 2 Ctrl, 4 Alt, 8 Win; other bits are
// ignored) and a virtual-key code (68 for D, 116 for F5). Ids belong to the object: each
// user of hotkeys has its own service object and numbers its combinations as it likes.
class IGlobalHotKeys : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IGlobalHotKeys() override = default;

    // Registers the combination under the id, replacing what the id had before. Returns
    // false when it cannot be had: another program (or another service object) holds it,
    // the keyboard has no such key, or the desktop offers no global hotkeys at all. The
    // id is then free.
    virtual bool registerHotKey(int id, int modifiers, int keyCode) = 0;
    // Releases the id's combination; nothing happens when the id has none.
    virtual void unregisterHotKey(int id) = 0;

Q_SIGNALS:
    // A registered combination was pressed.
    void activated(int id);
};

} // namespace notavo
