#include "gui/shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace notavo {

void fitFrameOnScreen(QWidget *window)
{
    if (!window->isVisible() || window->isMaximized())
        return;
    const QScreen *s = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    QRect frame = window->frameGeometry();
    if (area.contains(frame))
        return;
    if (frame.width() > area.width() || frame.height() > area.height()) {
        window->resize(
                std::min(window->width(), area.width() - (frame.width() - window->width())),
                std::min(window->height(), area.height() - (frame.height() - window->height())));
        frame = window->frameGeometry();
    }
    QPoint topLeft = frame.topLeft();
    topLeft.setX(std::clamp(topLeft.x(), area.left(), area.right() - frame.width() + 1));
    topLeft.setY(std::clamp(topLeft.y(), area.top(), area.bottom() - frame.height() + 1));
    window->move(topLeft);
}

QPoint dialogAnchor(QWidget *owner)
{
    QWidget *window = owner ? owner->window() : nullptr;
    QRect bounds;
    if (window && !window->isMinimized()) {
        bounds = window->frameGeometry();
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        bounds = screen->geometry();
    }
    return {bounds.left() + bounds.width() / 2, bounds.top() + bounds.height() / 2};
}

} // namespace notavo
