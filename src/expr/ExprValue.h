#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <string>
#include <variant>

namespace notavo {

class TExprLocale;

// The four value types of the language. None only marks "no value yet" (a node whose
// evaluation has not run, or a failed evaluation); it never reaches an operator.
enum class TExprValueType : std::uint8_t {
    None,
    String,
    Integer,
    Float,
    Boolean,
};

// One value of the language: a UTF-16 string, a 64-bit signed integer, a double or a boolean.
class TExprValue
{
public:
    TExprValue() = default;

    static TExprValue fromString(QString value)
    {
        return TExprValue(std::in_place_type<QString>, std::move(value));
    }
    static TExprValue fromInteger(qint64 value)
    {
        return TExprValue(std::in_place_type<qint64>, value);
    }
    static TExprValue fromFloat(double value)
    {
        return TExprValue(std::in_place_type<double>, value);
    }
    static TExprValue fromBoolean(bool value)
    {
        return TExprValue(std::in_place_type<bool>, value);
    }

    TExprValueType type() const { return static_cast<TExprValueType>(m_value.index()); }
    bool isNone() const { return type() == TExprValueType::None; }
    bool isString() const { return type() == TExprValueType::String; }
    bool isInteger() const { return type() == TExprValueType::Integer; }
    bool isFloat() const { return type() == TExprValueType::Float; }
    bool isBoolean() const { return type() == TExprValueType::Boolean; }
    // Integer or float.
    bool isNumeric() const { return isInteger() || isFloat(); }

    // The stored value of the matching type; the empty string, 0 or false for any other type.
    const QString &asString() const;
    qint64 asInteger() const;
    bool asBoolean() const;
    // A float as is, an integer converted (exact as far as a double allows), anything else 0.
    double toFloat() const;

    // The value as plain text: a string as is, integers in decimal, floats in the general
    // format with 15 significant digits and the locale's decimal separator, "True"/"False".
    QString text(const TExprLocale &locale) const;
    // Like text(), but a string is put in single quotes with inner single quotes doubled.
    QString displayText(const TExprLocale &locale) const;
    // displayText() in UTF-8, appended to out; a number or boolean is written straight from
    // the value, without a QString in between.
    void appendDisplayUtf8(const TExprLocale &locale, std::string &out) const;

    bool operator==(const TExprValue &other) const = default;

    // Appends to a string value in place (a chain of concatenations then grows one buffer).
    void appendString(QStringView tail);

private:
    // The alternatives are in the order of TExprValueType.
    using Storage = std::variant<std::monostate, QString, qint64, double, bool>;
    template<typename T>
    TExprValue(std::in_place_type_t<T> type, T value)
        : m_value(type, std::move(value))
    {}

    Storage m_value;
};

} // namespace notavo
