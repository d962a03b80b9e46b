#include "gui/shell/WindowPlacement.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMargins>
#include <QPointer>
#include <QScreen>
#include <QTimer>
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

QPoint centredWithin(const QRect &area, const QSize &frameSize, const QPoint &anchor)
{
    QPoint topLeft = anchor - QPoint(frameSize.width() / 2, frameSize.height() / 2);
    topLeft.setX(
            std::max(area.left(), std::min(topLeft.x(), area.right() - frameSize.width() + 1)));
    topLeft.setY(
            std::max(area.top(), std::min(topLeft.y(), area.bottom() - frameSize.height() + 1)));
    return topLeft;
}

void placeDialog(QWidget *dialog, QWidget *owner)
{
    if (QLayout *layout = dialog->layout())
        layout->activate();
    if (!dialog->testAttribute(Qt::WA_Resized))
        dialog->adjustSize();
    const QPoint anchor = dialogAnchor(owner);
    QMargins frame;
    if (QWidget *window = owner ? owner->window() : nullptr; window && window->isVisible()) {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QScreen *screen = QGuiApplication::screenAt(anchor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QSize outerSize = dialog->size().grownBy(frame);
    dialog->move(screen ? centredWithin(screen->availableGeometry(), outerSize, anchor)
                        : anchor - QPoint(outerSize.width() / 2, outerSize.height() / 2));
    // Once framed, a frame larger than the estimate is brought in as well.
    QTimer::singleShot(200, dialog, [dialog = QPointer<QWidget>(dialog)] {
        if (dialog)
            fitFrameOnScreen(dialog);
    });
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
