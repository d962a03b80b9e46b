#pragma once

#include <QDialog>

namespace notavo {

// The point a dialog centres itself on: the middle of the owner's window when there is one
// and it is not minimised (a hidden owner counts with the bounds it last had), otherwise
// the middle of the screen.
QPoint dialogAnchor(QWidget *owner);

// Moves a shown, framed window so that its whole frame lies in the work area of its screen,
// shrinking it first when it is larger. Window positions set before the window manager framed
// the window, or rectangles saved on another monitor layout, are mended this way.
void fitFrameOnScreen(QWidget *window);

// Base of the program's dialogs: font "宋体" 9 points, the dialog background, placed once
// when first shown, on the screen's centre or on its owner's.
class TBaseForm : public QDialog
{
    Q_OBJECT

public:
    enum class Position { ScreenCenter, OwnerFormCenter };

    explicit TBaseForm(QWidget *owner = nullptr, Qt::WindowFlags flags = Qt::Dialog);

    Position position() const { return m_position; }
    void setPosition(Position position) { m_position = position; }

    void setVisible(bool visible) override;

private:
    Position m_position = Position::ScreenCenter;
    bool m_placed = false;
};

} // namespace notavo
