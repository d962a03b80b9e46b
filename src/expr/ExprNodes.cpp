#include "ExprNodes.h"

namespace notavo {
int TExprNodes::NewConstant(TExprValue)
{
    return 0;
}
int TExprNodes::NewOperator(TExprOperator, TExprValueType, int, int)
{
    return 0;
}
int TExprNodes::NewFunction(int, std::span<const int>)
{
    return 0;
}
void TExprNodes::Clear() {}
std::span<const int> TExprNodes::arguments(const TExprNode &) const
{
    return {};
}
TExprValue TExprNodes::Evaluate(int, const TExprContext &)
{
    return {};
}
TExprValue TExprNodes::evaluateOperator(const TExprNode &, const TExprContext &)
{
    return {};
}
} // namespace notavo
