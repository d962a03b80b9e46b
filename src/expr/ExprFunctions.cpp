#include "expr/ExprFunctions.h"

#include "expr/ExprException.h"
#include "expr/ExprFloat.h"

#include <array>
#include <cmath>
#include <limits>

namespace notavo {

namespace {

// Argument kinds of a signature: 's' string, 'n' integer, 'x' integer or float.
struct TSignature
{
    QLatin1StringView name;
    const char *arguments;
    TExprValueType result;
};

constexpr TExprValueType S = TExprValueType::String;
constexpr TExprValueType I = TExprValueType::Integer;
constexpr TExprValueType F = TExprValueType::Float;

using namespace Qt::Literals::StringLiterals;

const std::array<TSignature, TExprFunctions::Count> catalogue = {{
        {"UPPER"_L1, "s", S},  {"LOWER"_L1, "s", S},    {"SUBSTR"_L1, "snn", S},
        {"TRIM"_L1, "s", S},   {"TRIMLEFT"_L1, "s", S}, {"TRIMRIGHT"_L1, "s", S},
        {"ASCII"_L1, "s", I},  {"CHAR"_L1, "n", S},     {"LEFT"_L1, "sn", S},
        {"RIGHT"_L1, "sn", S}, {"LEN"_L1, "s", I},      {"CHARS"_L1, "sn", S},
        {"CRLF"_L1, "", S},    {"DATE"_L1, "", S},      {"TIME"_L1, "", S},
        {"NOW"_L1, "", S},     {"ABS"_L1, "x", F},      {"PI"_L1, "", F},
        {"ROUND"_L1, "x", I},  {"POWER"_L1, "xx", F},   {"SQRT"_L1, "x", F},
        {"FLOOR"_L1, "x", I},
}};

enum Index {
    Upper = 1,
    Lower,
    Substr,
    Trim,
    TrimLeft,
    TrimRight,
    Ascii,
    Char,
    Left,
    Right,
    Len,
    Chars,
    Crlf,
    Date,
    Time,
    Now,
    Abs,
    Pi,
    Round,
    Power,
    Sqrt,
    Floor,
};

// Counts and positions use the low 32 bits of an integer as a signed number.
qint32 low32(qint64 value)
{
    return static_cast<qint32>(static_cast<quint32>(static_cast<quint64>(value)));
}

bool isBlank(QChar c)
{
    return c.unicode() <= 32;
}

QString changeCase(QString text, char16_t from, char16_t to)
{
    for (QChar &c : text) {
        if (c.unicode() >= from && c.unicode() < from + 26)
            c = QChar(char16_t(c.unicode() - from + to));
    }
    return text;
}

QString trimmed(const QString &text, bool left, bool right)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    if (left) {
        while (first < last && isBlank(text.at(first)))
            ++first;
    }
    if (right) {
        while (last > first && isBlank(text.at(last - 1)))
            --last;
    }
    return first == 0 && last == text.size() ? text : text.mid(first, last - first);
}

QString substr(const QString &text, qint32 start, qint32 count)
{
    const qsizetype length = text.size();
    if (start < 1)
        start = 1;
    if (count <= 0 || start > length)
        return QString();
    return text.mid(start - 1, qMin<qsizetype>(count, length - start + 1));
}

QString chars(const QString &text, qint32 count)
{
    if (count <= 0 || text.isEmpty())
        return QString();
    if (text.size() > EExprLimitError::MaxStringLength / count)
        throw EExprLimitError(EExprLimitError::Kind::StringLength);
    return text.repeated(count);
}

void appendTwoDigits(QString &text, int value)
{
    text += QChar(char16_t(u'0' + value / 10 % 10));
    text += QChar(char16_t(u'0' + value % 10));
}

// Built from the numbers rather than through a locale, so the digits are always ASCII.
QString dateText(const TExprContext::LocalTime &now)
{
    QString text;
    text.reserve(10);
    appendTwoDigits(text, now.year / 100);
    appendTwoDigits(text, now.year % 100);
    text += QLatin1Char('-');
    appendTwoDigits(text, now.month);
    text += QLatin1Char('-');
    appendTwoDigits(text, now.day);
    return text;
}

QString timeText(const TExprContext::LocalTime &now, QChar separator)
{
    QString text;
    text.reserve(8);
    appendTwoDigits(text, now.hour);
    text += separator;
    appendTwoDigits(text, now.minute);
    text += separator;
    appendTwoDigits(text, now.second);
    return text;
}

qint64 round(const TExprValue &value)
{
    if (value.isInteger())
        return value.asInteger();
    const double x = value.toFloat();
    double nearest = std::floor(x);
    const double fraction = x - nearest;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(nearest, 2.0) != 0))
        nearest += 1;
    // Beyond the 64-bit range there is no integer to give.
    if (!(nearest >= -9223372036854775808.0 && nearest < 9223372036854775808.0))
        throw EExprMathError(EExprMathError::Kind::Invalid);
    return static_cast<qint64>(nearest);
}

qint64 floor(const TExprValue &value)
{
    if (value.isInteger())
        return low32(value.asInteger());
    // The whole number below x taken modulo 2^32 (exact in doubles), then as a signed 32-bit
    // number: the result wraps around outside the 32-bit range.
    constexpr double twoTo32 = 4294967296.0;
    double wrapped = std::fmod(std::floor(value.toFloat()), twoTo32);
    if (wrapped < 0)
        wrapped += twoTo32;
    return static_cast<qint32>(static_cast<quint32>(wrapped));
}

double power(double x, double y)
{
    if (y == std::trunc(y) && std::fabs(y) <= 2147483647.0) {
        // Whole exponents by repeated squaring, with the extended range of long double for the
        // intermediate products, so that x^-n for a small x overflows rather than dividing by
        // an underflowed zero.
        auto n = static_cast<quint32>(std::fabs(y));
        long double base = x;
        long double result = 1;
        while (n != 0) {
            if (n & 1)
                result *= base;
            n >>= 1;
            if (n != 0)
                base *= base;
        }
        if (y < 0) {
            if (result == 0) {
                if (x == 0)
                    throw EExprMathError(EExprMathError::Kind::DivideByZero);
                throw EExprMathError(EExprMathError::Kind::Overflow);
            }
            result = 1 / result;
        }
        return exprfloat::checked(static_cast<double>(result));
    }
    if (x == 0)
        return 0;
    if (x < 0)
        throw EExprMathError(EExprMathError::Kind::Invalid);
    return exprfloat::checked(static_cast<double>(
            std::exp(static_cast<long double>(y) * std::log(static_cast<long double>(x)))));
}

} // namespace

QString TExprFunctions::FunctionName(int index)
{
    if (index < 1 || index > Count)
        return QString();
    return catalogue[static_cast<size_t>(index - 1)].name;
}

int TExprFunctions::FindFunction(QStringView name)
{
    for (int i = 0; i < Count; ++i) {
        const QLatin1StringView candidate = catalogue[static_cast<size_t>(i)].name;
        if (candidate.size() == name.size() && name.compare(candidate, Qt::CaseInsensitive) == 0)
            return i + 1;
    }
    return 0;
}

TExprValueType TExprFunctions::ResultType(int index)
{
    if (index < 1 || index > Count)
        return TExprValueType::None;
    return catalogue[static_cast<size_t>(index - 1)].result;
}

void TExprFunctions::CheckArguments(int index, std::span<const TExprValueType> types)
{
    Q_ASSERT_X(index >= 1 && index <= Count, "ExprParser", "unknown function index");
    const char *kinds = catalogue[static_cast<size_t>(index - 1)].arguments;
    if (qstrlen(kinds) != types.size())
        throw EExprException(EExprException::ArgumentCount);
    for (size_t i = 0; i < types.size(); ++i) {
        bool allowed = false;
        switch (kinds[i]) {
        case 's':
            allowed = types[i] == TExprValueType::String;
            break;
        case 'n':
            allowed = types[i] == TExprValueType::Integer;
            break;
        case 'x':
            allowed = types[i] == TExprValueType::Integer || types[i] == TExprValueType::Float;
            break;
        }
        if (!allowed)
            throw EExprException(EExprException::TypeMismatch);
    }
}

TExprValue TExprFunctions::Call(int index, std::span<const TExprValue> arguments,
                                const TExprContext &context)
{
    const auto string = [&](size_t i) -> const QString & { return arguments[i].asString(); };
    const auto integer = [&](size_t i) { return low32(arguments[i].asInteger()); };
    const auto number = [&](size_t i) { return arguments[i].toFloat(); };

    switch (index) {
    case Upper:
        return TExprValue::fromString(changeCase(string(0), u'a', u'A'));
    case Lower:
        return TExprValue::fromString(changeCase(string(0), u'A', u'a'));
    case Substr:
        return TExprValue::fromString(substr(string(0), integer(1), integer(2)));
    case Trim:
        return TExprValue::fromString(trimmed(string(0), true, true));
    case TrimLeft:
        return TExprValue::fromString(trimmed(string(0), true, false));
    case TrimRight:
        return TExprValue::fromString(trimmed(string(0), false, true));
    case Ascii: {
        const QString text = string(0);
        return TExprValue::fromInteger(text.isEmpty() ? 0 : text.at(0).unicode());
    }
    case Char: {
        // A string holds no code 0, so CHAR(0) is empty.
        const auto code = static_cast<char16_t>(arguments[0].asInteger() & 0xFFFF);
        return TExprValue::fromString(code == 0 ? QString() : QString(QChar(code)));
    }
    case Left: {
        const qint32 count = integer(1);
        return TExprValue::fromString(count <= 0 ? QString() : string(0).left(count));
    }
    case Right: {
        const qint32 count = integer(1);
        return TExprValue::fromString(count <= 0 ? QString() : string(0).right(count));
    }
    case Len:
        return TExprValue::fromInteger(string(0).size());
    case Chars:
        return TExprValue::fromString(chars(string(0), integer(1)));
    case Crlf:
        return TExprValue::fromString(QStringLiteral("\r\n"));
    case Date:
        return TExprValue::fromString(dateText(context.now()));
    case Time:
        return TExprValue::fromString(timeText(context.now(), context.locale.timeSeparator()));
    case Now: {
        const TExprContext::LocalTime now = context.now();
        return TExprValue::fromString(dateText(now) + QLatin1Char(' ') +
                                      timeText(now, context.locale.timeSeparator()));
    }
    case Abs:
        return TExprValue::fromFloat(std::fabs(number(0)));
    case Pi:
        return TExprValue::fromFloat(3.141592653589793);
    case Round:
        return TExprValue::fromInteger(round(arguments[0]));
    case Power:
        return TExprValue::fromFloat(power(number(0), number(1)));
    case Sqrt: {
        const double x = number(0);
        if (x < 0)
            throw EExprMathError(EExprMathError::Kind::Invalid);
        return TExprValue::fromFloat(std::sqrt(x));
    }
    case Floor:
        return TExprValue::fromInteger(floor(arguments[0]));
    }
    Q_ASSERT_X(false, "ExprParser", "call of an unknown function");
    return TExprValue();
}

} // namespace notavo
