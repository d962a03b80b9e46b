#pragma once

#include <QPoint>

class QWidget;

namespace notavo {

// The point a dialog centres itself on: the middle of the owner's window when there is one
// and it is not minimised (a hidden owner counts with the bounds it last had), otherwise
// the middle of the screen.
QPoint dialogAnchor(QWidget *owner);

// Moves a shown, framed window so that its whole frame lies in the work area of its screen,
// shrinking it first when it is larger. Window positions set before the window manager framed
// the window, or rectangles saved on another monitor layout, are mended this way.
void fitFrameOnScreen(QWidget *window);

} // namespace notavo
