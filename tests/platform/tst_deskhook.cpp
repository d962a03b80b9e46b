// The desktop library through its loader. On a real X server (run it inside
// scripts/xsession.sh) the text is checked on screen grabs; without X11 only the refusals run.
#include "TestEnvironment.h"
#include "platform/linux/DeskHookLoader.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace notavo;

namespace {

constexpr std::uint32_t kWhite = 0xffffff, kGreen = 65280;
constexpr QRgb kRootColour = 0xff203040;
constexpr int kMargin = 10;
const QStringList kLines{QStringLiteral("桌面 Notes"), QStringLiteral("-"),
                         QStringLiteral("第二行 WWW")};

QString libraryPath()
{
    return QStringLiteral(NOTAVO_DESKHOOK_PATH);
}

bool onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

DeskLogFont boldFont(int pixels)
{
    DeskLogFont font;
    font.height = -pixels;
    font.weight = 700;
    const QString family = QStringLiteral("DejaVu Sans");
    std::memcpy(font.faceName, family.utf16(), sizeof(char16_t) * std::size_t(family.size()));
    return font;
}

// Sends a whole display set-up as the notes program does.
void sendText(IDeskHook &hook, const QStringList &lines, int alignment, bool wallPaper = false)
{
    hook.SetShowClock(false);
    hook.SetShowDesktopWallPaper(wallPaper);
    hook.SetEssayColor(kGreen, kWhite);
    hook.SetEssayFont(boldFont(28));
    for (int i = 0; i < lines.size(); ++i)
        hook.SetEssay(i, lines.at(i));
    hook.SetEssayCount(int(lines.size()));
    hook.SetEssayAligment(alignment, kMargin);
}

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// What is drawn on the screen, above the task bar (or within an area): where the text-coloured
// pixels are, and the widest run of separator-coloured ones.
struct Drawn
{
    QRect text;
    QRect separator;
};

Drawn grabDrawn(const QRect &within = QRect())
{
    const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
            QImage::Format_RGB32);
    const QRect area = (within.isNull() ? available() : within).intersected(shot.rect());
    Drawn drawn;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        int run = 0;
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = row[x] | 0xff000000;
            if (pixel == 0xffffffff)
                drawn.text |= QRect(x, y, 1, 1);
            run = pixel == 0xff00ff00 ? run + 1 : 0;
            if (run > drawn.separator.width())
                drawn.separator = QRect(x - run + 1, y, run, 1);
        }
    }
    return drawn;
}

QRgb pixelAt(const QPoint &point)
{
    return QGuiApplication::primaryScreen()
                   ->grabWindow(0, point.x(), point.y(), 1, 1)
                   .toImage()
                   .pixel(0, 0) |
           0xff000000;
}

// The library's window lives in this process: found here only to learn where it is.
QWidget *deskWindow()
{
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *widget : windows) {
        if (widget->objectName() == QLatin1String("TDeskTextWindow"))
            return widget;
    }
    return nullptr;
}

// Another program on the same display, with a connection of its own.
class OtherClient
{
public:
    OtherClient()
        : m_connection(xcb_connect(nullptr, nullptr))
        , m_screen(xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data)
    {}
    ~OtherClient() { xcb_disconnect(m_connection); }
    xcb_window_t root() const { return m_screen->root; }
    // An unmanaged window filled with one colour.
    xcb_window_t showWindow(const QRect &area, std::uint32_t pixel)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        const std::uint32_t values[] = {pixel, 1};
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(),
                          std::int16_t(area.x()), std::int16_t(area.y()),
                          std::uint16_t(area.width()), std::uint16_t(area.height()), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }
    // A file manager's desktop window: managed, covering the screen, kept at the bottom by
    // the window manager.
    xcb_window_t showDesktopWindow(std::uint32_t pixel)
    {
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, root(), 0, 0,
                          m_screen->width_in_pixels, m_screen->height_in_pixels, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL,
                          &pixel);
        const xcb_atom_t desktop = atom("_NET_WM_WINDOW_TYPE_DESKTOP");
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window,
                            atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &desktop);
        xcb_map_window(m_connection, window);
        sync();
        return window;
    }
    void lowerToBottom(xcb_window_t window)
    {
        const std::uint32_t below = XCB_STACK_MODE_BELOW;
        xcb_configure_window(m_connection, window, XCB_CONFIG_WINDOW_STACK_MODE, &below);
        sync();
    }
    void destroy(xcb_window_t window)
    {
        xcb_destroy_window(m_connection, window);
        sync();
    }
    void setRootColour(std::uint32_t pixel)
    {
        xcb_change_window_attributes(m_connection, root(), XCB_CW_BACK_PIXEL, &pixel);
        xcb_clear_area(m_connection, 0, root(), 0, 0, 0, 0);
        sync();
    }
    // Sets (or with pixel 0, removes) the wallpaper picture wallpaper programs publish.
    void setRootPicture(std::uint32_t pixel)
    {
        const xcb_atom_t property = atom("_XROOTPMAP_ID");
        if (pixel == 0) {
            xcb_delete_property(m_connection, root(), property);
        } else {
            const xcb_pixmap_t pixmap = xcb_generate_id(m_connection);
            xcb_create_pixmap(m_connection, m_screen->root_depth, pixmap, root(),
                              m_screen->width_in_pixels, m_screen->height_in_pixels);
            const xcb_gcontext_t gc = xcb_generate_id(m_connection);
            xcb_create_gc(m_connection, gc, pixmap, XCB_GC_FOREGROUND, &pixel);
            const xcb_rectangle_t all{0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels};
            xcb_poly_fill_rectangle(m_connection, pixmap, gc, 1, &all);
            xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, root(), property,
                                XCB_ATOM_PIXMAP, 32, 1, &pixmap);
        }
        sync();
    }
    // The children of the root window from the bottom up.
    QList<xcb_window_t> stack()
    {
        QList<xcb_window_t> children;
        if (xcb_query_tree_reply_t *tree = xcb_query_tree_reply(
                    m_connection, xcb_query_tree(m_connection, root()), nullptr)) {
            const xcb_window_t *list = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
                children << list[i];
            std::free(tree);
        }
        return children;
    }
    // The child of the root window that receives the pointer (0: the root window itself).
    xcb_window_t windowUnderPointer()
    {
        xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(
                m_connection, xcb_query_pointer(m_connection, root()), nullptr);
        const xcb_window_t child = reply ? reply->child : 0;
        std::free(reply);
        return child;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
                m_connection,
                xcb_intern_atom(m_connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : 0;
        std::free(reply);
        return result;
    }
    void sync()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection),
                                            nullptr));
    }

    xcb_connection_t *m_connection;
    const xcb_screen_t *m_screen;
};

} // namespace

class TestDeskHook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void unusableLibrary_data();
    void unusableLibrary();
    void exportsOnlyItsFunctions();
    void refusedWithoutX11();
    void drawsTheLinesAtTheEdge_data();
    void drawsTheLinesAtTheEdge();
    void aLineWiderThanTheScreenKeepsTheMargin_data();
    void aLineWiderThanTheScreenKeepsTheMargin();
    void followsTheFont_data();
    void followsTheFont();
    void background_data();
    void background();
    void otherWindowsStayAbove();
    void staysAboveADesktopWindow_data();
    void staysAboveADesktopWindow();
    void clicksGoThrough();
    void emptyTextAndRemoval();

private:
    TDeskHookLoader m_hook{libraryPath()};
    std::unique_ptr<OtherClient> m_other;
};

void TestDeskHook::initTestCase()
{
    if (!onX11())
        return;
    m_other = std::make_unique<OtherClient>();
    // A plain desktop, so that only the library draws white or green.
    m_other->setRootColour(kRootColour & 0xffffff);
}

void TestDeskHook::cleanup()
{
    m_hook.SetDeskHook(0);
    m_hook.SetEssayCount(0);
}

void TestDeskHook::unusableLibrary_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no such file") << QStringLiteral("/nonexistent/libdeskhook.so")
                                  << QStringLiteral("/nonexistent/libdeskhook.so");
    QTest::newRow("not the desktop library")
            << QLibraryInfo::path(QLibraryInfo::LibrariesPath) + QStringLiteral("/libQt6Core.so.6")
            << QStringLiteral("SetDeskHook");
}

void TestDeskHook::unusableLibrary()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    TDeskHookLoader hook(path);
    QVERIFY(hook.loadError().isEmpty()); // nothing tried yet
    sendText(hook, kLines, 1);
    QVERIFY(!hook.SetDeskHook(hook.GetDesktopListView() ? hook.GetDesktopListView() : 1));
    QVERIFY2(hook.loadError().contains(reason), qPrintable(hook.loadError()));
    hook.SetDeskHook(0);
    QCOMPARE(hook.FindActiveDesktop(), quintptr(0));
}

void TestDeskHook::exportsOnlyItsFunctions()
{
    if (QStandardPaths::findExecutable(QStringLiteral("nm")).isEmpty())
        QSKIP("nm is not installed");
    QProcess nm;
    nm.start(QStringLiteral("nm"),
             {"-D", "--defined-only", "--format=just-symbols", libraryPath()});
    QVERIFY(nm.waitForFinished(10000));
    QStringList symbols = QString::fromLatin1(nm.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    symbols.sort();
    QCOMPARE(symbols, (QStringList{"SetDeskHook", "SetEssay", "SetEssayAligment", "SetEssayColor",
                                   "SetEssayCount", "SetEssayFont", "SetShowClock",
                                   "SetShowDesktopWallPaper"}));
}

void TestDeskHook::refusedWithoutX11()
{
    if (onX11())
        QSKIP("runs without an X11 display");
    QCOMPARE(m_hook.GetDesktopListView(), quintptr(0));
    sendText(m_hook, kLines, 1);
    QVERIFY(!m_hook.SetDeskHook(1));
    QVERIFY(m_hook.loadError().isEmpty());
    sendText(m_hook, kLines, -1); // and later calls are harmless
    QTest::qWait(50);
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
}

void TestDeskHook::drawsTheLinesAtTheEdge_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("right") << 1;
    QTest::newRow("left") << -1;
}

void TestDeskHook::drawsTheLinesAtTheEdge()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    QFETCH(int, alignment);
    const QRect screen = available();
    // Sent before the display is installed, and kept for it; then the other side, changed
    // while shown.
    sendText(m_hook, kLines, -alignment);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    QTRY_VERIFY_WITH_TIMEOUT(grabDrawn().separator.width() > 40, 5000);
    m_hook.SetEssayAligment(alignment, kMargin);
    const int edge = alignment > 0 ? screen.right() - kMargin : screen.left() + kMargin;
    Drawn drawn;
    QTRY_VERIFY_WITH_TIMEOUT((drawn = grabDrawn(), alignment > 0 ? drawn.separator.right() == edge
                                                                 : drawn.separator.left() == edge),
                             5000);
    // The text runs up to the margin, the separator spans the text block between the lines.
    QVERIFY2(!drawn.text.isEmpty(), "no text-coloured pixels");
    if (alignment > 0) {
        QVERIFY2(drawn.text.right() <= edge && drawn.text.right() >= edge - 6,
                 qPrintable(QString::number(drawn.text.right())));
        QVERIFY(drawn.text.left() > screen.center().x());
    } else {
        QVERIFY2(drawn.text.left() >= edge && drawn.text.left() <= edge + 6,
                 qPrintable(QString::number(drawn.text.left())));
        QVERIFY(drawn.text.right() < screen.center().x());
    }
    QVERIFY(drawn.text.top() >= screen.top() + kMargin);
    QVERIFY(drawn.separator.width() >= drawn.text.width() - 12);
    QVERIFY(drawn.separator.top() > drawn.text.top() + 20);
    QVERIFY(drawn.separator.top() < drawn.text.bottom() - 20);
}

void TestDeskHook::aLineWiderThanTheScreenKeepsTheMargin_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("right") << 1;
    QTest::newRow("left") << -1;
    QTest::newRow("centre") << 0;
}

void TestDeskHook::aLineWiderThanTheScreenKeepsTheMargin()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    QFETCH(int, alignment);
    const QRect screen = available();
    sendText(m_hook, {QString(400, u'W')}, alignment);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    Drawn drawn;
    QTRY_VERIFY_WITH_TIMEOUT((drawn = grabDrawn(), drawn.text.width() > screen.width() / 2), 5000);
    QTest::qWait(100);
    drawn = grabDrawn();
    const int margin = alignment == 0 ? 0 : kMargin;
    QVERIFY2(drawn.text.left() >= screen.left() + margin,
             qPrintable(QString::number(drawn.text.left())));
    QVERIFY2(drawn.text.right() <= screen.right() - margin,
             qPrintable(QString::number(drawn.text.right())));
}

void TestDeskHook::followsTheFont_data()
{
    // DejaVu Sans: capitals are 0.73 of the pixel size, a cell 1.16 of it.
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("minCapitals");
    QTest::addColumn<int>("maxCapitals");
    QTest::newRow("20 px characters") << -20 << 12 << 17;
    QTest::newRow("60 px characters") << -60 << 40 << 47;
    QTest::newRow("60 px cells") << 60 << 33 << 41;
}

void TestDeskHook::followsTheFont()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    QFETCH(int, height);
    QFETCH(int, minCapitals);
    QFETCH(int, maxCapitals);
    sendText(m_hook, {QStringLiteral("HWH")}, 1);
    DeskLogFont font = boldFont(0);
    font.height = height;
    m_hook.SetEssayFont(font);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    Drawn drawn;
    QTRY_VERIFY_WITH_TIMEOUT((drawn = grabDrawn(), !drawn.text.isEmpty()), 5000);
    QTest::qWait(100);
    drawn = grabDrawn();
    QVERIFY2(drawn.text.height() >= minCapitals && drawn.text.height() <= maxCapitals,
             qPrintable(QString::number(drawn.text.height())));
}

void TestDeskHook::background_data()
{
    QTest::addColumn<bool>("wallPaper");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("wallpaper off") << false << false << QRgb(0xff000000);
    QTest::newRow("wallpaper off, a picture on the root") << false << true << QRgb(0xff000000);
    QTest::newRow("wallpaper on, no picture") << true << false << QRgb(0xff000000);
    QTest::newRow("wallpaper on, a picture on the root") << true << true << QRgb(0xff806040);
}

void TestDeskHook::background()
{
    // No compositor here: the text stands on an opaque block, black or the wallpaper.
    if (!onX11())
        QSKIP("needs an X11 display");
    QFETCH(bool, wallPaper);
    QFETCH(bool, picture);
    QFETCH(QRgb, expected);
    m_other->setRootPicture(picture ? 0x806040 : 0);
    sendText(m_hook, kLines, 1, !wallPaper);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    m_hook.SetShowDesktopWallPaper(wallPaper); // switched while shown
    QTRY_VERIFY_WITH_TIMEOUT(deskWindow() && deskWindow()->isVisible(), 5000);
    const QPoint corner = deskWindow()->geometry().topLeft() + QPoint(1, 1);
    QTRY_COMPARE_WITH_TIMEOUT(pixelAt(corner), expected, 5000);
    QCOMPARE(pixelAt(corner - QPoint(3, 3)), kRootColour); // and only under the text
    m_other->setRootPicture(0);
}

void TestDeskHook::otherWindowsStayAbove()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    sendText(m_hook, kLines, 1);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    QTRY_VERIFY_WITH_TIMEOUT(!grabDrawn().text.isEmpty(), 5000);
    const QRect text = grabDrawn().text;

    // A managed window of this program over the text.
    QWidget front;
    front.setWindowTitle(QStringLiteral("front"));
    front.setStyleSheet(QStringLiteral("background: #c00000"));
    front.setGeometry(text.adjusted(-20, 0, 20, 0));
    front.show();
    QVERIFY(QTest::qWaitForWindowExposed(&front));
    QTRY_VERIFY_WITH_TIMEOUT(grabDrawn(text).text.isEmpty(), 5000); // the frame may hold white
    front.hide();
    QTRY_VERIFY_WITH_TIMEOUT(!grabDrawn().text.isEmpty(), 5000);

    // Another program's window pushed to the very bottom: the text goes below it again.
    const xcb_window_t other = m_other->showWindow(text.adjusted(-20, -5, 20, 5), 0x00c000);
    m_other->lowerToBottom(other);
    QTRY_COMPARE_WITH_TIMEOUT(m_other->stack().value(0), xcb_window_t(deskWindow()->winId()), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(grabDrawn().text.isEmpty(), 5000);
    m_other->destroy(other);
}

void TestDeskHook::staysAboveADesktopWindow_data()
{
    QTest::addColumn<bool>("desktopFirst");
    QTest::newRow("desktop window there before") << true;
    QTest::newRow("desktop window comes later") << false;
}

void TestDeskHook::staysAboveADesktopWindow()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    QFETCH(bool, desktopFirst);
    const QPoint somewhere = available().center();
    xcb_window_t desktop = 0;
    if (desktopFirst) {
        desktop = m_other->showDesktopWindow(0x505050);
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(somewhere), QRgb(0xff505050), 5000);
    }
    sendText(m_hook, kLines, 1);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    QTRY_VERIFY_WITH_TIMEOUT(!grabDrawn().text.isEmpty(), 5000);
    if (!desktopFirst) {
        desktop = m_other->showDesktopWindow(0x505050);
        QTRY_COMPARE_WITH_TIMEOUT(pixelAt(somewhere), QRgb(0xff505050), 5000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(grabDrawn().separator.width() > 40, 5000);
    QVERIFY(!grabDrawn().text.isEmpty());
    // Still under every other window.
    QWidget front;
    front.setGeometry(grabDrawn().text.adjusted(-20, 0, 20, 0));
    front.show();
    QVERIFY(QTest::qWaitForWindowExposed(&front));
    QTRY_VERIFY_WITH_TIMEOUT(grabDrawn(front.geometry()).text.isEmpty(), 5000);
    m_other->destroy(desktop);
}

void TestDeskHook::clicksGoThrough()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        QSKIP("xdotool is not installed");
    sendText(m_hook, kLines, 1);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    QTRY_VERIFY_WITH_TIMEOUT(!grabDrawn().text.isEmpty(), 5000);
    const QPoint inText = grabDrawn().text.center();
    QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), {"mousemove", QString::number(inText.x()),
                                                           QString::number(inText.y())}),
             0);
    // The pointer is on the desktop itself: a click there reaches the desktop.
    QTRY_COMPARE_WITH_TIMEOUT(m_other->windowUnderPointer(), xcb_window_t(0), 5000);
    QVERIFY(deskWindow()->isVisible());
}

void TestDeskHook::emptyTextAndRemoval()
{
    if (!onX11())
        QSKIP("needs an X11 display");
    sendText(m_hook, kLines, 1);
    QVERIFY(m_hook.SetDeskHook(m_hook.GetDesktopListView()));
    QTRY_VERIFY_WITH_TIMEOUT(!grabDrawn().text.isEmpty(), 5000);
    m_hook.SetEssayCount(0);
    QTRY_VERIFY_WITH_TIMEOUT(grabDrawn().text.isEmpty() && grabDrawn().separator.isEmpty(), 5000);
    m_hook.SetEssayCount(int(kLines.size()));
    QTRY_VERIFY_WITH_TIMEOUT(!grabDrawn().text.isEmpty(), 5000);
    m_hook.SetDeskHook(0);
    QTRY_VERIFY_WITH_TIMEOUT(grabDrawn().text.isEmpty(), 5000);
    QCOMPARE(deskWindow(), nullptr);
}

int main(int argc, char **argv)
{
    notavo::test::TIsolatedEnvironment env;
    QApplication app(argc, argv);
    TestDeskHook tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_deskhook.moc"
