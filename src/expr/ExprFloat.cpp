#include "expr/ExprFloat.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>
#include <memory>
#include <system_error>

namespace notavo::exprfloat {

namespace {

// The first 15 significant digits of a finite positive value, correctly rounded, without
// trailing zeros (at least one digit), and the decimal exponent of the first one.
//
// Three ways to them, fastest first. What the first two rest on: a normal double is
// within half a unit in its last place (ulp) of every decimal that reads back as it, and
// numbers of 15 significant digits lie more than four ulps apart (10^15 < 2^52 / 4). So at
// most one of them reads back as a given double, and that one is the rounded value.
struct TDigits
{
    char digits[16];
    int count = 0;
    int exponent = 0;

    void trim()
    {
        while (count > 1 && digits[count - 1] == '0')
            --count;
    }
};

// Exact powers of ten as doubles.
constexpr double powersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                  1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                  1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// Fixed-notation values from 1E-5 up to 1E15: the 15-digit integer m nearest to value * 10^k
// is the answer when m / 10^k reads back as value (both exact as doubles, so the division
// rounds m * 10^-k correctly). False when it does not: value needs more digits.
bool decimalDigits(double value, TDigits &out)
{
    if (!(value >= 1e-5 && value < 1e15))
        return false;
    // floor(log10(value)), or one less: floor(binary exponent * log10(2)), with 78913 / 2^18
    // for log10(2).
    const int binary = static_cast<int>((std::bit_cast<quint64>(value) >> 52) & 0x7ff) - 1023;
    int exponent = (binary * 78913) >> 18;
    if (exponent < 14 &&
        value >= (exponent + 1 >= 0 ? powersOfTen[exponent + 1] : 1 / powersOfTen[-exponent - 1]))
        ++exponent;
    const int scale = 14 - exponent;
    if (scale < 0 || scale > 22)
        return false;
    const auto m = static_cast<qint64>(value * powersOfTen[scale] + 0.5);
    if (m < 100000000000000LL || m >= 1000000000000000LL ||
        static_cast<double>(m) / powersOfTen[scale] != value)
        return false;
    std::to_chars(out.digits, out.digits + 16, m);
    out.count = 15;
    out.exponent = exponent;
    out.trim();
    return true;
}

// Reads "d[.ddd]e[+-]x" as std::to_chars writes it in scientific form: all its digits and
// the exponent.
int readScientific(const char *p, const char *end, char *digits, int *exponent)
{
    int count = 0;
    while (p < end && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            digits[count++] = *p;
        ++p;
    }
    int value = 0;
    bool negative = false;
    if (p < end) {
        ++p;
        negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;
        for (; p < end; ++p)
            value = value * 10 + (*p - '0');
    }
    *exponent = negative ? -value : value;
    return count;
}

// Normal values: from the shortest digits that read back as the value. With up to 15 they
// are the answer. With 16 or 17, no halfway point between two 15-digit numbers lies strictly
// between them and the value (it would be a shorter, or at 16 digits a closer, form that
// reads back as the value), so rounding them gives the answer; unless they are such a
// halfway point themselves ("5" as the 16th and last digit): false.
bool shortestDigits(double value, TDigits &out)
{
    if (value < std::numeric_limits<double>::min())
        return false; // subnormal: fewer significant bits than the argument needs
    char buffer[64];
    const auto converted =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    char all[32];
    int count = readScientific(buffer, converted.ptr, all, &out.exponent);
    if (count == 16 && all[15] == '5')
        return false;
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
    out.trim();
    return true;
}

// Any value: std::to_chars rounds the exact value to 15 digits.
void exactDigits(double value, TDigits &out)
{
    char buffer[64];
    const auto converted =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    char all[32];
    const int count = readScientific(buffer, converted.ptr, all, &out.exponent);
    out.count = qMin(count, 15);
    std::copy_n(all, out.count, out.digits);
    out.trim();
}

TDigits significantDigits(double value)
{
    TDigits out;
    if (!decimalDigits(value, out) && !shortestDigits(value, out))
        exactDigits(value, out);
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
