#pragma once

#include <QDialog>

namespace notavo {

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
