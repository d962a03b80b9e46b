#include "expr/ExprValue.h"

#include "expr/ExprFloat.h"
#include "expr/ExprLocale.h"

namespace notavo {

const QString &TExprValue::asString() const
{
    static const QString empty;
    if (const QString *value = std::get_if<QString>(&m_value))
        return *value;
    return empty;
}

void TExprValue::appendString(QStringView tail)
{
    if (QString *value = std::get_if<QString>(&m_value))
        value->append(tail);
}

qint64 TExprValue::asInteger() const
{
    if (const qint64 *value = std::get_if<qint64>(&m_value))
        return *value;
    return 0;
}

bool TExprValue::asBoolean() const
{
    if (const bool *value = std::get_if<bool>(&m_value))
        return *value;
    return false;
}

double TExprValue::toFloat() const
{
    if (const double *value = std::get_if<double>(&m_value))
        return *value;
    if (const qint64 *value = std::get_if<qint64>(&m_value))
        return static_cast<double>(*value);
    return 0;
}

QString TExprValue::text(const TExprLocale &locale) const
{
    switch (type()) {
    case TExprValueType::None:
        return QString();
    case TExprValueType::String:
        return std::get<QString>(m_value);
    case TExprValueType::Integer:
        return QString::number(std::get<qint64>(m_value));
    case TExprValueType::Float:
        return exprfloat::format(std::get<double>(m_value), locale.decimalSeparator());
    case TExprValueType::Boolean:
        return std::get<bool>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
    }
    return QString();
}

QString TExprValue::displayText(const TExprLocale &locale) const
{
    if (!isString())
        return text(locale);
    QString quoted = std::get<QString>(m_value);
    quoted.replace(QLatin1Char('\''), QLatin1StringView("''"));
    quoted.prepend(QLatin1Char('\''));
    quoted.append(QLatin1Char('\''));
    return quoted;
}

} // namespace notavo
