#include "ExprFunctions.h"

namespace notavo {
QString TExprFunctions::FunctionName(int)
{
    return QString();
}
int TExprFunctions::FindFunction(QStringView)
{
    return 0;
}
TExprValueType TExprFunctions::ResultType(int)
{
    return TExprValueType::None;
}
void TExprFunctions::CheckArguments(int, std::span<const TExprValueType>) {}
TExprValue TExprFunctions::Call(int, std::span<const TExprValue>, const TExprContext &)
{
    return {};
}
} // namespace notavo
