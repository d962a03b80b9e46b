#include "gui/dialogs/BaseFrm.h"

#include "gui/shell/GuiFonts.h"
#include "gui/shell/WindowPlacement.h"

namespace notavo {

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
