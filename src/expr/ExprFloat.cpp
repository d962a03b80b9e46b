#include "expr/ExprFloat.h"

#include <charconv>
#include <limits>
#include <string>
#include <system_error>

namespace notavo::exprfloat {

QString format(double value, QChar decimalSeparator)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0"); // also for -0

    // "d.ddddddddddddddde+xx": 15 significant digits, correctly rounded.
    char buffer[64];
    const auto converted =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const char *p = buffer;
    const char *end = converted.ptr;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    char digits[16];
    int count = 0;
    while (p < end && *p != 'e') {
        if (*p >= '0' && *p <= '9' && count < 15)
            digits[count++] = *p;
        ++p;
    }
    int exponent = 0;
    if (p < end) {
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    }
    while (count > 1 && digits[count - 1] == '0')
        --count;

    QString text;
    text.reserve(32);
    if (negative)
        text += QLatin1Char('-');
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            text += QLatin1Char('0');
            text += decimalSeparator;
            for (int i = -1; i > exponent; --i)
                text += QLatin1Char('0');
            text += QLatin1StringView(digits, count);
        } else {
            for (int i = 0; i <= exponent; ++i)
                text += QLatin1Char(i < count ? digits[i] : '0');
            if (count > exponent + 1) {
                text += decimalSeparator;
                text += QLatin1StringView(digits + exponent + 1, count - exponent - 1);
            }
        }
    } else {
        text += QLatin1Char(digits[0]);
        if (count > 1) {
            text += decimalSeparator;
            text += QLatin1StringView(digits + 1, count - 1);
        }
        text += QLatin1Char('E');
        text += QString::number(exponent);
    }
    return text;
}

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

bool parse(QStringView text, QChar decimalSeparator, double *value)
{
    // Check the form first and build the ASCII text std::from_chars reads ('.' as separator,
    // no leading '+', which it does not take).
    std::string ascii;
    ascii.reserve(static_cast<size_t>(text.size()));
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        if (negative)
            ascii += '-';
        ++i;
    }
    qsizetype integerDigits = 0;
    qsizetype fractionDigits = 0;
    // Position (among all mantissa digits) of the first non-zero one, to tell overflow from
    // underflow when the value is out of range.
    qsizetype firstNonZero = -1;
    while (i < text.size() && isDigit(text[i])) {
        if (firstNonZero < 0 && text[i] != u'0')
            firstNonZero = integerDigits;
        ascii += char(text[i].unicode());
        ++integerDigits;
        ++i;
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        ascii += '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            if (firstNonZero < 0 && text[i] != u'0')
                firstNonZero = integerDigits + fractionDigits;
            ascii += char(text[i].unicode());
            ++fractionDigits;
            ++i;
        }
    }
    if (integerDigits + fractionDigits == 0)
        return false;
    long long exponent = 0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        ascii += 'e';
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            negativeExponent = text[i] == u'-';
            ascii += char(text[i].unicode());
            ++i;
        }
        const qsizetype exponentStart = i;
        while (i < text.size() && isDigit(text[i])) {
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            ascii += char(text[i].unicode());
            ++i;
        }
        if (i == exponentStart)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return false;
    if (firstNonZero < 0) {
        *value = negative ? -0.0 : 0.0;
        return true;
    }

    double result = 0;
    const char *first = ascii.data();
    const char *last = first + ascii.size();
    const auto [ptr, ec] = std::from_chars(first, last, result, std::chars_format::general);
    if (ec == std::errc() && ptr == last && std::isfinite(result)) {
        *value = result;
        return true;
    }
    if (ptr != last && ec != std::errc::result_out_of_range)
        return false;
    // Out of range: the exponent of the leading digit tells a number too large (no valid
    // value) from one too small (zero, as an underflow is silent).
    const long long leading = exponent + integerDigits - firstNonZero - 1;
    if (leading >= 0)
        return false;
    *value = negative ? -0.0 : 0.0;
    return true;
}

} // namespace notavo::exprfloat
