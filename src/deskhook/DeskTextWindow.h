#pragma once

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <cstdint>

class QScreen;

namespace deskhook {

// Everything the program sent, kept whether or not the text is shown.
struct TEssayState
{
    QList<QString> lines;
    int count = 0;
    QFont font;
    QColor textColor = QColor(255, 255, 255);
    QColor separatorColor = QColor(0, 255, 0);
    int alignment = 1; // -1 left, 0 centre, 1 right
    int margin = 10;
    bool wallPaper = true;
};

// Where the lines go on a screen of the given available geometry: the block of text in
// screen coordinates and how many lines of it fit.
struct TEssayLayout
{
    QRect block; // empty: nothing to draw
    int lineHeight = 0;
    int firstLine = 0; // the block runs from the first to the last line with something in it
    int lastLine = -1;
};
TEssayLayout layoutEssay(const TEssayState &state, const QRect &available);

// The window that draws the text: frameless, bypassing the window manager, never taking
// input or focus, kept at the bottom of the stack, and only as large as the block of text
// (without a compositor an X window is opaque). It lowers itself again whenever the server
// reports that another window went below it or that it was raised. A desktop window of a
// file manager (_NET_WM_WINDOW_TYPE_DESKTOP) covers the whole screen at the bottom: then the
// text goes just above it.
class TDeskTextWindow final : public QWidget, public QAbstractNativeEventFilter
{
public:
    enum class Background { Black, Transparent, RootPicture };

    // root: the root window of the screen the text goes on (the desktop window the program
    // named); 0 or an unknown window: the default screen.
    TDeskTextWindow(const TEssayState &state, std::uint32_t root);
    ~TDeskTextWindow() override;

    // Lays the text out again and repaints at once; hides the window when there is nothing
    // to draw.
    void refresh();
    // The same, on the next pass of the event loop; calls before then are merged.
    void scheduleRefresh();
    Background background() const { return m_background; }
    // The background the wallpaper flag asks for on this display right now.
    static Background wantedBackground(bool wallPaper, std::uint32_t root);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void watchRoot();
    void unwatchRoot();
    void followScreen(QScreen *screen);
    void lowerToBottom();
    // Puts the window at the bottom, or just above a file manager's desktop window.
    void placeAtBottom();

    const TEssayState &m_state;
    Background m_background = Background::Black;
    TEssayLayout m_layout;
    QImage m_rootPicture;
    std::uint32_t m_root = 0;
    std::uint32_t m_rootMask = 0;
    bool m_watching = false;
    std::uint32_t m_rootPictureAtom = 0;
    std::uint32_t m_stackingAtom = 0;
    std::uint32_t m_typeAtom = 0;
    std::uint32_t m_desktopTypeAtom = 0;
    std::uint32_t m_desktopBelow = 0; // the window just under ours, when it is a desktop
    QPoint m_rootPictureAt;
    QMetaObject::Connection m_screenConnection;
    // Lowering is rate-limited so that another program that keeps itself at the bottom
    // cannot drag us into a busy loop.
    bool m_refreshScheduled = false;
    QTimer m_lowerLater;
    QElapsedTimer m_lowerBurst;
    int m_lowersInBurst = 0;
};

} // namespace deskhook
