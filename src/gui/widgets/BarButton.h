#pragma once

#include <QString>

class QPushButton;
class QWidget;

namespace notavo {

// A button of a bar of buttons: named, never the dialog's default, and allowed to shrink to
// its caption (with the style's wider minimum, a bar alone would make its window wider than
// it is meant to be).
QPushButton *makeBarButton(QWidget *parent, const char *name, const QString &caption);

} // namespace notavo
