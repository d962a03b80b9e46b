#include "gui/shell/GuiFonts.h"

#include <QStringList>

namespace notavo {

void installFontSubstitutes()
{
    const QString chinese = QStringLiteral("WenQuanYi Zen Hei");
    for (const QString &family :
         {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体")}) {
        if (!QFont::substitutes(family).contains(chinese))
            QFont::insertSubstitution(family, chinese);
    }
}

QFont dialogFont()
{
    installFontSubstitutes();
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    return font;
}

QFont notesWindowFont()
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    return font;
}

} // namespace notavo
