#include "deskhook/DeskTextWindow.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace deskhook {

namespace {

constexpr int kPad = 3; // window area around the text, for overhanging glyphs
constexpr int kMaxTopMargin = 40;
constexpr int kMaxDrawnLength = 2000; // no screen shows more of one line
constexpr int kSeparatorMinChars = 10;
constexpr int kMaxLowersPerSecond = 20;
constexpr int kTextFlags = Qt::TextSingleLine | Qt::TextExpandTabs;

struct TFreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template<typename T>
using Reply = std::unique_ptr<T, TFreeDeleter>;

xcb_connection_t *connection()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

bool isSeparator(const QString &line)
{
    return line.size() == 1 && line.at(0) == QLatin1Char('-');
}

QString lineAt(const TEssayState &state, int index)
{
    if (index >= state.lines.size())
        return {};
    const QString &line = state.lines.at(index);
    if (line.size() <= kMaxDrawnLength)
        return line;
    int length = kMaxDrawnLength;
    if (line.at(length - 1).isHighSurrogate())
        --length;
    return line.left(length);
}

Qt::Alignment horizontalAlignment(int alignment)
{
    if (alignment < 0)
        return Qt::AlignLeft;
    return alignment > 0 ? Qt::AlignRight : Qt::AlignHCenter;
}

// The number of the screen with this root window; else the default screen of $DISPLAY.
int screenNumber(xcb_connection_t *c, std::uint32_t root)
{
    int number = 0;
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem;
         xcb_screen_next(&it), ++number) {
        if (it.data->root == root)
            return number;
    }
    int display = 0, screen = 0;
    char *host = nullptr;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0)
        screen = 0;
    std::free(host);
    return screen;
}

xcb_atom_t atom(xcb_connection_t *c, const QByteArray &name, bool onlyIfExists)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, onlyIfExists, std::uint16_t(name.size()), name.constData()),
            nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A compositing manager holds the selection _NET_WM_CM_S<screen>.
bool hasCompositor(xcb_connection_t *c, std::uint32_t root)
{
    const xcb_atom_t selection =
            atom(c, "_NET_WM_CM_S" + QByteArray::number(screenNumber(c, root)), false);
    if (selection == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

// The part of the root window's background picture (set by wallpaper programs in
// _XROOTPMAP_ID) under area; null when there is none or it cannot be read.
QImage readRootPicture(xcb_connection_t *c, std::uint32_t root, xcb_atom_t property,
                       const QRect &area, QPoint *at)
{
    if (property == XCB_ATOM_NONE)
        return {};
    Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, property, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!value || value->format != 32 || xcb_get_property_value_length(value.get()) != 4)
        return {};
    const xcb_pixmap_t pixmap =
            *static_cast<const xcb_pixmap_t *>(xcb_get_property_value(value.get()));
    Reply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c, xcb_get_geometry(c, pixmap), nullptr));
    if (!geometry || (geometry->depth != 24 && geometry->depth != 32))
        return {};
    const QRect part = area.intersected(QRect(0, 0, geometry->width, geometry->height));
    if (part.isEmpty() || xcb_get_setup(c)->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return {};
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(
            c,
            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, std::int16_t(part.x()),
                          std::int16_t(part.y()), std::uint16_t(part.width()),
                          std::uint16_t(part.height()), ~0u),
            nullptr));
    if (!image ||
        qint64(xcb_get_image_data_length(image.get())) != qint64(part.width()) * part.height() * 4)
        return {};
    *at = part.topLeft() - area.topLeft();
    return QImage(xcb_get_image_data(image.get()), part.width(), part.height(), part.width() * 4,
                  QImage::Format_RGB32)
            .copy();
}

// The child of the root window that holds the highest desktop window of the window manager's
// stacking list, or 0.
xcb_window_t desktopWindow(xcb_connection_t *c, xcb_window_t root, xcb_atom_t stacking,
                           xcb_atom_t type, xcb_atom_t desktopType)
{
    if (stacking == XCB_ATOM_NONE || type == XCB_ATOM_NONE || desktopType == XCB_ATOM_NONE)
        return 0;
    Reply<xcb_get_property_reply_t> list(xcb_get_property_reply(
            c, xcb_get_property(c, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr));
    if (!list || list->format != 32)
        return 0;
    const auto *clients = static_cast<const xcb_window_t *>(xcb_get_property_value(list.get()));
    const int count = xcb_get_property_value_length(list.get()) / 4;
    std::vector<xcb_get_property_cookie_t> types;
    types.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        types.push_back(xcb_get_property(c, 0, clients[i], type, XCB_ATOM_ATOM, 0, 16));
    xcb_window_t found = 0;
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_property_reply_t> value(xcb_get_property_reply(c, types[i], nullptr));
        if (!value || value->format != 32)
            continue;
        const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(value.get()));
        const int atomCount = xcb_get_property_value_length(value.get()) / 4;
        if (std::find(atoms, atoms + atomCount, desktopType) != atoms + atomCount)
            found = clients[i]; // the list runs from the bottom up
    }
    // The window manager may have put it into a frame.
    for (int depth = 0; found != 0 && depth < 16; ++depth) {
        Reply<xcb_query_tree_reply_t> tree(
                xcb_query_tree_reply(c, xcb_query_tree(c, found), nullptr));
        if (!tree)
            return 0;
        if (tree->parent == root)
            return found;
        found = tree->parent;
    }
    return 0;
}

} // namespace

TEssayLayout layoutEssay(const TEssayState &state, const QRect &available)
{
    TEssayLayout layout;
    if (state.count <= 0 || available.isEmpty())
        return layout;
    const QFontMetrics metrics(state.font);
    layout.lineHeight = std::max(1, metrics.lineSpacing());
    const int margin = std::max(0, state.margin);
    const int top = available.top() + std::min(margin, kMaxTopMargin);
    const int fitting = std::min(state.count, (available.bottom() + 1 - top) / layout.lineHeight);

    int width = 0;
    bool separator = false;
    for (int i = 0; i < fitting; ++i) {
        const QString line = lineAt(state, i);
        if (line.isEmpty())
            continue;
        if (isSeparator(line))
            separator = true;
        else
            width = std::max(width, metrics.size(kTextFlags, line).width());
        if (layout.lastLine < 0)
            layout.firstLine = i;
        layout.lastLine = i;
    }
    if (separator)
        width = std::max(width, metrics.averageCharWidth() * kSeparatorMinChars);
    // A line wider than the screen is cut at the margin: the block stays on the screen, the
    // margin kept on both sides of a text at an edge.
    const int sides = state.alignment == 0 ? 0 : 2 * std::min(margin, available.width() / 4);
    width = std::min(width, available.width() - sides);
    if (layout.lastLine < 0 || width <= 0) {
        layout.lastLine = -1;
        return layout;
    }

    int x = available.left() + (available.width() - width) / 2;
    if (state.alignment < 0)
        x = available.left() + margin;
    else if (state.alignment > 0)
        x = available.right() + 1 - margin - width;
    x = std::clamp(x, available.left(), available.right() + 1 - width);
    layout.block = QRect(x, top + layout.firstLine * layout.lineHeight, width,
                         (layout.lastLine - layout.firstLine + 1) * layout.lineHeight);
    return layout;
}

TDeskTextWindow::TDeskTextWindow(const TEssayState &state, std::uint32_t root)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::WindowStaysOnBottomHint)
    , m_state(state)
    , m_background(wantedBackground(state.wallPaper, root))
{
    setObjectName(QStringLiteral("TDeskTextWindow"));
    // Tools that list windows by title tell it from the notes window.
    setWindowTitle(QStringLiteral("Notavo-桌面显示"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_X11NetWmWindowTypeDesktop);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    if (m_background == Background::Transparent) {
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
    } else {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    m_lowerLater.setSingleShot(true);
    connect(&m_lowerLater, &QTimer::timeout, this, [this] {
        m_lowersInBurst = 0;
        m_lowerBurst.restart();
        if (isVisible())
            placeAtBottom();
    });
    m_lowerBurst.start();

    winId();
    watchRoot();
    auto *app = static_cast<QGuiApplication *>(QCoreApplication::instance());
    connect(app, &QGuiApplication::primaryScreenChanged, this, [this](QScreen *screen) {
        followScreen(screen);
        refresh();
    });
    followScreen(QGuiApplication::primaryScreen());
}

TDeskTextWindow::~TDeskTextWindow()
{
    unwatchRoot();
}

TDeskTextWindow::Background TDeskTextWindow::wantedBackground(bool wallPaper, std::uint32_t root)
{
    if (!wallPaper)
        return Background::Black;
    xcb_connection_t *c = connection();
    return c && hasCompositor(c, root) ? Background::Transparent : Background::RootPicture;
}

void TDeskTextWindow::followScreen(QScreen *screen)
{
    disconnect(m_screenConnection);
    if (screen)
        m_screenConnection = connect(screen, &QScreen::availableGeometryChanged, this,
                                     &TDeskTextWindow::refresh);
}

void TDeskTextWindow::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QMetaObject::invokeMethod(this, &TDeskTextWindow::refresh, Qt::QueuedConnection);
}

void TDeskTextWindow::refresh()
{
    m_refreshScheduled = false;
    QScreen *screen = QGuiApplication::primaryScreen();
    m_layout = screen ? layoutEssay(m_state, screen->availableGeometry()) : TEssayLayout();
    if (m_layout.block.isEmpty()) {
        hide();
        m_rootPicture = QImage();
        return;
    }
    const QRect area = m_layout.block.adjusted(-kPad, -kPad, kPad, kPad);
    setGeometry(area);
    m_rootPicture = QImage();
    if (m_background == Background::RootPicture) {
        if (xcb_connection_t *c = connection())
            m_rootPicture = readRootPicture(c, m_root, m_rootPictureAtom, area, &m_rootPictureAt);
    }
    if (!isVisible()) {
        show();
        placeAtBottom();
    }
    update();
}

void TDeskTextWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    switch (m_background) {
    case Background::Transparent:
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        break;
    case Background::RootPicture:
    case Background::Black:
        painter.fillRect(rect(), Qt::black);
        if (!m_rootPicture.isNull())
            painter.drawImage(m_rootPictureAt, m_rootPicture);
        break;
    }
    if (m_layout.block.isEmpty())
        return;

    painter.setFont(m_state.font);
    painter.setPen(m_state.textColor);
    const QPoint origin = m_layout.block.topLeft() - geometry().topLeft();
    const int width = m_layout.block.width();
    const int height = m_layout.lineHeight;
    const int thickness = height >= 16 ? 2 : 1;
    const Qt::Alignment alignment = horizontalAlignment(m_state.alignment) | Qt::AlignVCenter;
    for (int i = m_layout.firstLine; i <= m_layout.lastLine; ++i) {
        const QRect line(origin.x(), origin.y() + (i - m_layout.firstLine) * height, width, height);
        const QString text = lineAt(m_state, i);
        if (isSeparator(text))
            painter.fillRect(
                    QRect(line.left(), line.center().y() - thickness / 2, width, thickness),
                    m_state.separatorColor);
        else if (!text.isEmpty())
            painter.drawText(line, kTextFlags | int(alignment), text);
    }
}

void TDeskTextWindow::watchRoot()
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(winId())), nullptr));
    if (!tree)
        return;
    m_root = tree->root;
    Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr));
    if (!attributes)
        return;
    // Qt listens on the root window too: add to its event mask, and put it back at the end.
    m_rootMask = attributes->your_event_mask;
    const std::uint32_t mask =
            m_rootMask | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    m_rootPictureAtom = atom(c, "_XROOTPMAP_ID", false);
    m_stackingAtom = atom(c, "_NET_CLIENT_LIST_STACKING", false);
    m_typeAtom = atom(c, "_NET_WM_WINDOW_TYPE", false);
    m_desktopTypeAtom = atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP", false);
    QCoreApplication::instance()->installNativeEventFilter(this);
    m_watching = true;
}

void TDeskTextWindow::unwatchRoot()
{
    if (!m_watching)
        return;
    m_watching = false;
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
    if (xcb_connection_t *c = connection()) {
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &m_rootMask);
        xcb_flush(c);
    }
}

void TDeskTextWindow::lowerToBottom()
{
    if (!isVisible() || m_lowerLater.isActive())
        return;
    if (m_lowerBurst.elapsed() > 1000) {
        m_lowerBurst.restart();
        m_lowersInBurst = 0;
    }
    if (++m_lowersInBurst > kMaxLowersPerSecond) {
        m_lowerLater.start(1000);
        return;
    }
    placeAtBottom();
}

void TDeskTextWindow::placeAtBottom()
{
    xcb_connection_t *c = connection();
    m_desktopBelow =
            c ? desktopWindow(c, m_root, m_stackingAtom, m_typeAtom, m_desktopTypeAtom) : 0;
    if (!c || m_desktopBelow == 0 || m_desktopBelow == internalWinId()) {
        m_desktopBelow = 0;
        lower();
        return;
    }
    const std::uint32_t values[] = {m_desktopBelow, XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, xcb_window_t(internalWinId()),
                         XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

bool TDeskTextWindow::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const auto self = xcb_window_t(internalWinId());
    switch (event->response_type & 0x7f) {
    case XCB_CONFIGURE_NOTIFY: {
        // Someone raised us, or another window went to the bottom, below us.
        const auto *e = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
        if (e->event == m_root && (e->window == self ? e->above_sibling != XCB_WINDOW_NONE
                                                     : e->above_sibling == XCB_WINDOW_NONE))
            lowerToBottom();
        break;
    }
    case XCB_CIRCULATE_NOTIFY: {
        const auto *e = reinterpret_cast<const xcb_circulate_notify_event_t *>(event);
        if (e->event == m_root)
            lowerToBottom();
        break;
    }
    case XCB_PROPERTY_NOTIFY: {
        // A new wallpaper; a new stacking order, maybe with a desktop window.
        const auto *e = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (e->window != m_root || e->atom == XCB_ATOM_NONE || !isVisible())
            break;
        if (e->atom == m_rootPictureAtom && m_background == Background::RootPicture)
            refresh();
        else if (e->atom == m_stackingAtom)
            lowerToBottom();
        break;
    }
    default:
        break;
    }
    return false;
}

} // namespace deskhook
