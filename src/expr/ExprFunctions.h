#pragma once

#include "expr/ExprContext.h"
#include "expr/ExprValue.h"

#include <QString>
#include <QStringView>

#include <span>

namespace notavo {

// The catalogue of the 22 built-in functions, by index 1..22.
class TExprFunctions
{
public:
    static constexpr int Count = 22;

    // The catalogue name in upper case for 1..22, empty otherwise.
    static QString FunctionName(int index);
    // The index whose name equals name ignoring case, or 0.
    static int FindFunction(QStringView name);
    static bool IsFunction(QStringView name) { return FindFunction(name) != 0; }
    // The declared result type; None for 0.
    static TExprValueType ResultType(int index);
    // Raises EExprException 4010 when the count differs from the signature, 4009 when an
    // argument's type is not the one the signature asks for.
    static void CheckArguments(int index, std::span<const TExprValueType> types);
    // Computes the function from its evaluated arguments (already checked). Raises
    // EExprMathError or EExprLimitError.
    static TExprValue Call(int index, std::span<const TExprValue> arguments,
                           const TExprContext &context);
};

} // namespace notavo
