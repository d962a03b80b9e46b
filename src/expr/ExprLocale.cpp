#include "expr/ExprLocale.h"

#include <QLocale>
#include <QString>

namespace notavo {

namespace {

// Qt names no time separator of its own; the one in the locale's short time format (the
// character after the hour field, as in "HH:mm" or "H.mm") is the one users see.
QChar timeSeparatorOf(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::ShortFormat);
    qsizetype i = 0;
    while (i < format.size() && format.at(i) != u'h' && format.at(i) != u'H')
        ++i;
    while (i < format.size() && (format.at(i) == u'h' || format.at(i) == u'H'))
        ++i;
    if (i < format.size()) {
        const QChar c = format.at(i);
        if (!c.isLetterOrNumber() && !c.isSpace() && c != u'\'')
            return c;
    }
    return QLatin1Char(':');
}

} // namespace

TExprLocale TExprLocale::system()
{
    const QLocale locale = QLocale::system();
    const QString point = locale.decimalPoint();
    const QChar decimal = point.size() == 1 ? point.at(0) : QLatin1Char('.');
    return TExprLocale(decimal, timeSeparatorOf(locale));
}

} // namespace notavo
