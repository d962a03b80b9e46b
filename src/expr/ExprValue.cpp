#include "expr/ExprValue.h"

#include "expr/ExprFloat.h"
#include "expr/ExprLocale.h"

#include <charconv>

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

void TExprValue::appendDisplayUtf8(const TExprLocale &locale, std::string &out) const
{
    switch (type()) {
    case TExprValueType::Integer: {
        char buffer[24];
        const auto end = std::to_chars(buffer, buffer + sizeof buffer, std::get<qint64>(m_value));
        out.append(buffer, end.ptr);
        return;
    }
    case TExprValueType::Float: {
        char buffer[exprfloat::MaxFormatted];
        const int length = exprfloat::formatTo(std::get<double>(m_value), buffer);
        const QChar separator = locale.decimalSeparator();
        if (separator.unicode() < 0x80) {
            for (int i = 0; i < length; ++i) {
                if (buffer[i] == '.')
                    buffer[i] = char(separator.unicode());
            }
            out.append(buffer, static_cast<size_t>(length));
            return;
        }
        for (int i = 0; i < length; ++i) {
            if (buffer[i] == '.')
                out += QString(separator).toStdString();
            else
                out += buffer[i];
        }
        return;
    }
    case TExprValueType::Boolean:
        out += std::get<bool>(m_value) ? "True" : "False";
        return;
    case TExprValueType::None:
    case TExprValueType::String:
        break;
    }
    const QByteArray bytes = displayText(locale).toUtf8();
    out.append(bytes.constData(), static_cast<size_t>(bytes.size()));
}

} // namespace notavo
