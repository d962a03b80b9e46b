#pragma once

#include "expr/ExprException.h"

#include <QChar>
#include <QString>
#include <QStringView>

#include <cmath>

namespace notavo::exprfloat {

// The general format: at most 15 significant digits; fixed notation unless more than 15
// digits stand before the separator or more than three zeros after it before the first
// significant digit; otherwise "d.dddE[-]x". No trailing zeros, no separator for whole values.
QString format(double value, QChar decimalSeparator);

// Room formatTo needs: "-d.ddddddddddddddE-308" and then some.
constexpr int MaxFormatted = 32;
// The same text in ASCII, with '.' as separator, written to buffer (MaxFormatted chars);
// returns its length.
int formatTo(double value, char *buffer);

// Reads a number literal: an optional sign, digits with at most one decimal separator (at
// least one digit in all) and an optional exponent "E"/"e" with optional sign and digits.
// False when the text is no such number or its value is beyond the range of a double; a value
// too small for a double reads as zero.
bool parse(QStringView text, QChar decimalSeparator, double *value);

// A float result passes unless the operation faulted: NaN is an invalid operation, an
// infinity an overflow.
inline double checked(double value)
{
    if (std::isnan(value))
        throw EExprMathError(EExprMathError::Kind::Invalid);
    if (std::isinf(value))
        throw EExprMathError(EExprMathError::Kind::Overflow);
    return value;
}

inline double divide(double left, double right)
{
    if (right == 0) {
        throw EExprMathError(left == 0 || std::isnan(left) ? EExprMathError::Kind::Invalid
                                                           : EExprMathError::Kind::DivideByZero);
    }
    return checked(left / right);
}

} // namespace notavo::exprfloat
