// The X11 hotkey service on a real X server: run it inside scripts/xsession.sh. Without an
// X11 display only failsWithoutX11 runs; the others skip.
#include "TestEnvironment.h"
#include "core/HotKeys.h"
#include "platform/linux/X11GlobalHotKeys.h"

#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace notavo;

namespace {

constexpr int Shift = 1, Ctrl = 2, Alt = 4, Win = 8;
constexpr int KeyD = 68, KeyF5 = 116;
constexpr std::uint32_t XK_d = 0x64;

// Another program on the same display, with a connection of its own.
class OtherClient
{
public:
    OtherClient()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        m_symbols = xcb_key_symbols_alloc(m_connection);
    }
    ~OtherClient()
    {
        xcb_key_symbols_free(m_symbols);
        xcb_disconnect(m_connection);
    }
    // Grabs one variant (no lock keys) of a key with X modifiers; false on BadAccess.
    bool grab(std::uint16_t mask, std::uint32_t keysym)
    {
        const xcb_keycode_t key = keycode(keysym);
        xcb_generic_error_t *error = xcb_request_check(
                m_connection, xcb_grab_key_checked(m_connection, 0, m_root, mask, key,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void ungrab(std::uint16_t mask, std::uint32_t keysym)
    {
        xcb_ungrab_key(m_connection, keycode(keysym), m_root, mask);
        sync();
    }
    // Maps a window of this program and gives it the keyboard focus, as if the user worked
    // in it.
    void showFocusedWindow()
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(m_connection, window);
        sync();
        QTest::qWait(300); // framed by the window manager
        xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        sync();
    }
    // The lock and modifier state of the keyboard.
    std::uint16_t state()
    {
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(
                m_connection, xcb_query_pointer(m_connection, m_root), nullptr);
        const std::uint16_t mask = reply ? reply->mask : 0;
        std::free(reply);
        return mask;
    }

private:
    xcb_keycode_t keycode(std::uint32_t keysym)
    {
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(m_symbols, keysym);
        const xcb_keycode_t key = codes ? codes[0] : 0;
        std::free(codes);
        return key;
    }
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                            nullptr));
    }

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_key_symbols_t *m_symbols = nullptr;
};

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// Types keys as the user would, through the X server's test extension.
void type(const QStringList &keys)
{
    QProcess xdotool;
    xdotool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    QVERIFY(xdotool.waitForFinished(10000));
    QCOMPARE(xdotool.exitCode(), 0);
}

} // namespace

class TestX11HotKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyTableKeyHasAKeysym();
    void pressedWithLocks_data();
    void pressedWithLocks();
    void modifiersOnTheServer_data();
    void modifiersOnTheServer();
    void heldByAnotherProgram();
    void unregisterReleasesTheKey();
    void oneOwnerPerProgram();
    void followsTheKeyboardLayout_data();
    void followsTheKeyboardLayout();
    void frontWindowStaysActive();
    void hiddenWindowComesToTheFront();
    void failsWithoutX11();
};

void TestX11HotKeys::initTestCase()
{
    if (onX11() && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
}

void TestX11HotKeys::everyTableKeyHasAKeysym()
{
    for (int i = 1; i < VirtualKeyCount; ++i) {
        const int code = CodeOfVirtualKey(static_cast<TVirtualKey>(i));
        QVERIFY2(TX11GlobalHotKeys::keysymOfCode(code) != 0,
                 qPrintable(VirtualKeyName(static_cast<TVirtualKey>(i))));
    }
    QCOMPARE(TX11GlobalHotKeys::keysymOfCode(0), 0u);
    QCOMPARE(TX11GlobalHotKeys::keysymOfCode(42), 0u);
}

void TestX11HotKeys::pressedWithLocks_data()
{
    QTest::addColumn<QStringList>("locks");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<QString>("keys");
    QTest::newRow("Ctrl+D") << QStringList() << Ctrl << KeyD << "ctrl+d";
    QTest::newRow("Num Lock on") << QStringList{"Num_Lock"} << Ctrl << KeyD << "ctrl+d";
    QTest::newRow("Caps Lock on") << QStringList{"Caps_Lock"} << Ctrl << KeyD << "ctrl+d";
    QTest::newRow("both locks on")
            << QStringList{"Num_Lock", "Caps_Lock"} << Ctrl << KeyD << "ctrl+d";
    QTest::newRow("bare F5") << QStringList() << 0 << KeyF5 << "F5";
    QTest::newRow("Shift+Ctrl+F5") << QStringList() << (Shift | Ctrl) << KeyF5 << "shift+ctrl+F5";
}

void TestX11HotKeys::pressedWithLocks()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    QFETCH(QStringList, locks);
    QFETCH(int, modifiers);
    QFETCH(int, keyCode);
    QFETCH(QString, keys);
    TX11GlobalHotKeys service;
    QVERIFY(service.isAvailable());
    QSignalSpy activated(&service, &IGlobalHotKeys::activated);
    QVERIFY(service.registerHotKey(7, modifiers, keyCode));

    OtherClient observer;
    if (!locks.isEmpty())
        type(locks);
    const std::uint16_t lockState = observer.state() & (XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2);
    type({keys});
    const bool heard = activated.wait(5000);
    if (!locks.isEmpty())
        type(locks); // off again for the next rows
    QCOMPARE(lockState, std::uint16_t((locks.contains("Caps_Lock") ? XCB_MOD_MASK_LOCK : 0) |
                                      (locks.contains("Num_Lock") ? XCB_MOD_MASK_2 : 0)));
    QVERIFY(heard);
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.at(0).at(0).toInt(), 7);

    // Another combination of the same key is not ours.
    type({QStringLiteral("ctrl+shift+alt+") + keys.section(QLatin1Char('+'), -1)});
    QVERIFY(!activated.wait(300));
}

void TestX11HotKeys::modifiersOnTheServer_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("mask");
    QTest::newRow("Shift") << Shift << int(XCB_MOD_MASK_SHIFT);
    QTest::newRow("Ctrl") << Ctrl << int(XCB_MOD_MASK_CONTROL);
    QTest::newRow("Alt") << Alt << int(XCB_MOD_MASK_1);
    QTest::newRow("Win") << Win << int(XCB_MOD_MASK_4);
    QTest::newRow("all four") << (Shift | Ctrl | Alt | Win)
                              << int(XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 |
                                     XCB_MOD_MASK_4);
    QTest::newRow("bits above Win mean nothing") << (Ctrl | 0x30) << int(XCB_MOD_MASK_CONTROL);
}

void TestX11HotKeys::modifiersOnTheServer()
{
    // The window manager of the test session takes the Win key for its menu, so Win
    // combinations cannot be typed here; the server shows what is held instead.
    if (!onX11())
        QSKIP("needs an X11 display");
    QFETCH(int, modifiers);
    QFETCH(int, mask);
    constexpr std::uint32_t XK_F5 = 0xffc2;
    TX11GlobalHotKeys service;
    OtherClient other;
    QVERIFY(service.registerHotKey(1, modifiers, KeyF5));
    QVERIFY(!other.grab(std::uint16_t(mask), XK_F5));
    QVERIFY(!other.grab(std::uint16_t(mask | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK), XK_F5));
    service.unregisterHotKey(1);
    QVERIFY(other.grab(std::uint16_t(mask), XK_F5));
    other.ungrab(std::uint16_t(mask), XK_F5);
}

void TestX11HotKeys::heldByAnotherProgram()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    TX11GlobalHotKeys service;
    OtherClient other;
    // Another program holds Ctrl+D (even one lock variant is enough to refuse it).
    QVERIFY(other.grab(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2, XK_d));
    QVERIFY(!service.registerHotKey(0, Ctrl, KeyD));
    // What was refused is not half held: the other program's plain variant is still free.
    QVERIFY(other.grab(XCB_MOD_MASK_CONTROL, XK_d));
    other.ungrab(XCB_MOD_MASK_CONTROL, XK_d);
    other.ungrab(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2, XK_d);
    QVERIFY(service.registerHotKey(0, Ctrl, KeyD));
    // Now ours: the other program is refused, with and without the locks.
    QVERIFY(!other.grab(XCB_MOD_MASK_CONTROL, XK_d));
    QVERIFY(!other.grab(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_LOCK, XK_d));
    QVERIFY(!other.grab(XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK, XK_d));
}

void TestX11HotKeys::unregisterReleasesTheKey()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    OtherClient other;
    {
        TX11GlobalHotKeys service;
        QSignalSpy activated(&service, &IGlobalHotKeys::activated);
        QVERIFY(service.registerHotKey(3, Ctrl, KeyD));
        // Registering the id again moves it: the old key is let go.
        QVERIFY(service.registerHotKey(3, Alt, KeyF5));
        QVERIFY(other.grab(XCB_MOD_MASK_CONTROL, XK_d));
        other.ungrab(XCB_MOD_MASK_CONTROL, XK_d);
        service.unregisterHotKey(3);
        service.unregisterHotKey(3); // twice is harmless
        type({QStringLiteral("alt+F5")});
        QVERIFY(!activated.wait(300));
        QVERIFY(service.registerHotKey(4, Ctrl, KeyD));
    }
    // The end of the service releases what it held.
    QVERIFY(other.grab(XCB_MOD_MASK_CONTROL, XK_d));
    other.ungrab(XCB_MOD_MASK_CONTROL, XK_d);
}

void TestX11HotKeys::oneOwnerPerProgram()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    TX11GlobalHotKeys first, second;
    QSignalSpy firstHeard(&first, &IGlobalHotKeys::activated);
    QSignalSpy secondHeard(&second, &IGlobalHotKeys::activated);
    QVERIFY(first.registerHotKey(0, Ctrl, KeyD));
    // The X server would let the same program grab it twice; we refuse as it refuses others.
    QVERIFY(!second.registerHotKey(0, Ctrl, KeyD));
    QVERIFY(!first.registerHotKey(1, Ctrl, KeyD));
    QVERIFY(second.registerHotKey(0, Ctrl | Shift, KeyD));
    type({QStringLiteral("ctrl+d")});
    QVERIFY(firstHeard.wait(5000));
    QCOMPARE(firstHeard.count(), 1);
    QCOMPARE(firstHeard.at(0).at(0).toInt(), 0);
    QCOMPARE(secondHeard.count(), 0);
}

void TestX11HotKeys::followsTheKeyboardLayout_data()
{
    QTest::addColumn<bool>("registeredBefore");
    QTest::newRow("held while the layout changes") << true;
    QTest::newRow("registered after the change") << false;
}

void TestX11HotKeys::followsTheKeyboardLayout()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    if (QStandardPaths::findExecutable(QStringLiteral("setxkbmap")).isEmpty())
        QSKIP("setxkbmap is not installed");
    QFETCH(bool, registeredBefore);
    TX11GlobalHotKeys service;
    QSignalSpy activated(&service, &IGlobalHotKeys::activated);
    if (registeredBefore)
        QVERIFY(service.registerHotKey(0, Ctrl, KeyD));
    // In this layout D lies on another key.
    QCOMPARE(
            QProcess::execute(QStringLiteral("setxkbmap"), {"-layout", "us", "-variant", "dvorak"}),
            0);
    QTest::qWait(300); // the layout change reaches us through the event loop
    if (!registeredBefore)
        QVERIFY(service.registerHotKey(0, Ctrl, KeyD));
    type({QStringLiteral("ctrl+d")});
    const bool heard = activated.wait(5000);
    QProcess::execute(QStringLiteral("setxkbmap"), {"-layout", "us"});
    QTest::qWait(300);
    QVERIFY(heard);
}

void TestX11HotKeys::frontWindowStaysActive()
{
    // The notes window hides on the hotkey when it is the active window; the key grab must
    // not take that away before the press is reported.
    if (!onX11())
        QSKIP("needs an X11 display");
    TX11GlobalHotKeys service;
    QVERIFY(service.registerHotKey(0, Ctrl, KeyD));
    QWindow window;
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), &window, 5000);
    QList<bool> active;
    connect(&service, &IGlobalHotKeys::activated, this,
            [&] { active << (QGuiApplication::focusWindow() == &window); });
    type({QStringLiteral("ctrl+d")});
    QTRY_COMPARE_WITH_TIMEOUT(active.size(), 1, 5000);
    QVERIFY(active.at(0));
    QTest::qWait(600); // and it stays so once the grab is over
    QCOMPARE(QGuiApplication::focusWindow(), &window);
}

void TestX11HotKeys::hiddenWindowComesToTheFront()
{
    // Another program has the focus; the hotkey shows our window and the window manager lets
    // it take the focus, as the press was the user's latest action.
    if (!onX11())
        QSKIP("needs an X11 display");
    OtherClient other;
    other.showFocusedWindow();
    TX11GlobalHotKeys service;
    QVERIFY(service.registerHotKey(0, Ctrl, KeyD));
    QWindow window;
    window.resize(200, 100);
    connect(&service, &IGlobalHotKeys::activated, this, [&] {
        window.show();
        window.raise();
        window.requestActivate();
    });
    QCOMPARE(QGuiApplication::focusWindow(), nullptr);
    type({QStringLiteral("ctrl+d")});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), &window, 5000);
}

void TestX11HotKeys::failsWithoutX11()
{
    if (onX11())
        QSKIP("runs without an X11 display");
    TX11GlobalHotKeys service;
    QVERIFY(!service.isAvailable());
    QVERIFY(!service.registerHotKey(0, Ctrl, KeyD));
    service.unregisterHotKey(0);
}

int main(int argc, char **argv)
{
    notavo::test::TIsolatedEnvironment env;
    QGuiApplication app(argc, argv);
    TestX11HotKeys tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_x11hotkeys.moc"
