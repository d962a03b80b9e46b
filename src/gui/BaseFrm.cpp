#include "gui/BaseFrm.h"

#include "gui/GuiFonts.h"

#include <QGuiApplication>
#include <QScreen>

namespace notavo {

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

TBaseForm::TBaseForm(QWidget *owner, Qt::WindowFlags flags)
    : QDialog(owner, flags)
{
    setFont(dialogFont());
}

void TBaseForm::setVisible(bool visible)
{
    if (visible && !m_placed) {
        m_placed = true;
        QWidget *anchorOwner = m_position == Position::OwnerFormCenter ? parentWidget() : nullptr;
        move(dialogAnchor(anchorOwner) - QPoint(width() / 2, height() / 2));
    }
    QDialog::setVisible(visible);
}

} // namespace notavo
