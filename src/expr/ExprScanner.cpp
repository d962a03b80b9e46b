#include "ExprScanner.h"

namespace notavo {
void TExprScanner::SetText(const QString &source)
{
    m_source = source;
}
void TExprScanner::NextToken() {}
TExprToken TExprScanner::PeekToken(QString *)
{
    return TExprToken::End;
}
bool TExprScanner::IsKeyword(QLatin1StringView) const
{
    return false;
}
QString TExprScanner::TokenText() const
{
    return QString();
}
qsizetype TExprScanner::SkipBlanks(qsizetype pos) const
{
    return pos;
}
qsizetype TExprScanner::ScanToken(qsizetype start, TExprToken &, QString &)
{
    return start;
}
} // namespace notavo
