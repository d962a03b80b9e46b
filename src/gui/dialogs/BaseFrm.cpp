#include "gui/dialogs/BaseFrm.h"

#include "gui/shell/GuiFonts.h"
#include "gui/shell/WindowPlacement.h"
#include "gui/widgets/OneLineField.h"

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
        keepFieldsOneLine(this);
        placeDialog(this, m_position == Position::OwnerFormCenter ? parentWidget() : nullptr);
    }
    QDialog::setVisible(visible);
}

} // namespace notavo
