#include "expr/ExprFloat.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <memory>
#include <system_error>

namespace notavo::exprfloat {

namespace {

// The first 15 significant digits of a finite positive value, correctly rounded, without
// trailing zeros (at least one digit), and the decimal exponent of the first one.
struct TDigits
{
    char digits[16];
    int count = 0;
    int exponent = 0;
};

// Reads "d[.ddd]e[+-]x" as std::to_chars writes it in scientific form.
void readScientific(const char *p, const char *end, TDigits &out, char *all, int *allCount)
{
    int count = 0;
    while (p < end && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            all[count++] = *p;
        ++p;
    }
    *allCount = count;
    int exponent = 0;
    if (p < end)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
    out.exponent = exponent;
}

// The digits rounded to 15 by the exact value of the double (to_chars does the rounding).
void exactDigits(double value, TDigits &out)
{
    char buffer[64];
    const auto converted =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    char all[32];
    int count = 0;
    readScientific(buffer, converted.ptr, out, all, &count);
    out.count = qMin(count, 15);
    std::copy_n(all, out.count, out.digits);
}

TDigits significantDigits(double value)
{
    TDigits out;
    // A subnormal double has fewer significant bits than the argument below needs.
    if (value < std::numeric_limits<double>::min()) {
        exactDigits(value, out);
        while (out.count > 1 && out.digits[out.count - 1] == '0')
            --out.count;
        return out;
    }
    // The shortest digits that read back as the same double come much faster than a rounding
    // to a fixed count, and they decide it. Within one unit in the last place of a (normal)
    // double there is at most one number of 15 significant digits (they lie more than four
    // units apart), so when the shortest form has up to 15 digits it is the rounded one. When it
    // has 16 or 17, a halfway point between two 15-digit numbers cannot lie strictly between it and
    // the exact value: that point would be a shorter (or, at 16 digits, a closer) form reading back
    // as the same double. So rounding the shortest digits gives the same 15 digits, except when
    // they are themselves such a halfway point ("...5" as the 16th digit): then only the exact
    // value can tell.
    char buffer[64];
    const auto converted =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    char all[32];
    int count = 0;
    readScientific(buffer, converted.ptr, out, all, &count);
    if (count == 16 && all[15] == '5') {
        exactDigits(value, out);
    } else {
        if (count > 15) {
            const bool up = all[15] >= '5';
            count = 15;
            if (up) {
                int i = 14;
                while (i >= 0 && all[i] == '9')
                    all[i--] = '0';
                if (i >= 0) {
                    ++all[i];
                } else {
                    all[0] = '1'; // 9.99…9 rounded up: 10 with the exponent one higher
                    ++out.exponent;
                }
            }
        }
        out.count = count;
        std::copy_n(all, count, out.digits);
    }
    while (out.count > 1 && out.digits[out.count - 1] == '0')
        --out.count;
    return out;
}

char *copy(const char *text, char *out)
{
    while (*text)
        *out++ = *text++;
    return out;
}

} // namespace

int formatTo(double value, char *buffer)
{
    if (std::isnan(value))
        return int(copy("NAN", buffer) - buffer);
    if (std::isinf(value))
        return int(copy(value < 0 ? "-INF" : "INF", buffer) - buffer);
    if (value == 0) {
        buffer[0] = '0'; // also for -0
        return 1;
    }

    char *out = buffer;
    if (value < 0) {
        *out++ = '-';
        value = -value;
    }
    const TDigits d = significantDigits(value);
    const int exponent = d.exponent;
    if (exponent >= -4 && exponent < 15) {
        if (exponent < 0) {
            *out++ = '0';
            *out++ = '.';
            for (int i = -1; i > exponent; --i)
                *out++ = '0';
            out = std::copy_n(d.digits, d.count, out);
        } else {
            for (int i = 0; i <= exponent; ++i)
                *out++ = i < d.count ? d.digits[i] : '0';
            if (d.count > exponent + 1) {
                *out++ = '.';
                out = std::copy_n(d.digits + exponent + 1, d.count - exponent - 1, out);
            }
        }
    } else {
        *out++ = d.digits[0];
        if (d.count > 1) {
            *out++ = '.';
            out = std::copy_n(d.digits + 1, d.count - 1, out);
        }
        *out++ = 'E';
        out = std::to_chars(out, buffer + MaxFormatted, exponent).ptr;
    }
    return int(out - buffer);
}

QString format(double value, QChar decimalSeparator)
{
    char buffer[MaxFormatted];
    const int length = formatTo(value, buffer);
    QString text(length, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < length; ++i)
        out[i] = buffer[i] == '.' ? decimalSeparator : QLatin1Char(buffer[i]);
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
    // (It is never longer than the literal.)
    char local[64];
    std::unique_ptr<char[]> allocated;
    char *first = local;
    if (text.size() > qsizetype(sizeof local)) {
        allocated = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(text.size()));
        first = allocated.get();
    }
    char *last = first;
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        if (negative)
            *last++ = '-';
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
        *last++ = char(text[i].unicode());
        ++integerDigits;
        ++i;
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        *last++ = '.';
        ++i;
        while (i < text.size() && isDigit(text[i])) {
            if (firstNonZero < 0 && text[i] != u'0')
                firstNonZero = integerDigits + fractionDigits;
            *last++ = char(text[i].unicode());
            ++fractionDigits;
            ++i;
        }
    }
    if (integerDigits + fractionDigits == 0)
        return false;
    long long exponent = 0;
    if (i < text.size() && (text[i] == u'E' || text[i] == u'e')) {
        *last++ = 'e';
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            negativeExponent = text[i] == u'-';
            *last++ = char(text[i].unicode());
            ++i;
        }
        const qsizetype exponentStart = i;
        while (i < text.size() && isDigit(text[i])) {
            if (exponent < 1000000000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
            *last++ = char(text[i].unicode());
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
