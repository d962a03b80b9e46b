#include "ExprValue.h"

namespace notavo {
QString TExprValue::asString() const
{
    return QString();
}
qint64 TExprValue::asInteger() const
{
    return 0;
}
bool TExprValue::asBoolean() const
{
    return false;
}
double TExprValue::toFloat() const
{
    return 0;
}
QString TExprValue::text(const TExprLocale &) const
{
    return QString();
}
QString TExprValue::displayText(const TExprLocale &) const
{
    return QString();
}
} // namespace notavo
