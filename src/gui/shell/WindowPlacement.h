#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace notavo {

// The point a dialog centres itself on: the middle of the owner's window when there is one
// and it is not minimised (a hidden owner counts with the bounds it last had), otherwise
// the middle of the screen.
QPoint dialogAnchor(QWidget *owner);

// The top-left corner of a window's frame of the given size centred on anchor and moved as
// little as needed to lie wholly within area (its top-left corner in the area when larger).
QPoint centredWithin(const QRect &area, const QSize &frameSize, const QPoint &anchor);

// Places a dialog about to be shown for the first time: centred on dialogAnchor(owner), or the
// screen's middle without one, and wholly within the work area of the screen under that point,
// counting the frame the window manager gave the owner. Once the dialog is framed,
// fitFrameOnScreen mends what that estimate missed.
void placeDialog(QWidget *dialog, QWidget *owner);

// Moves a shown, framed window so that its whole frame lies in the work area of its screen,
// shrinking it first when it is larger. Window positions set before the window manager framed
// the window, or rectangles saved on another monitor layout, are mended this way.
void fitFrameOnScreen(QWidget *window);

} // namespace notavo
