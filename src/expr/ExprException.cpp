#include "ExprException.h"

namespace notavo {
EExprError::EExprError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}
EExprException::EExprException(Code code, const QString &detail)
    : EExprError(detail)
    , m_code(code)
{}
QString EExprException::textFor(Code)
{
    return QString();
}
EExprMathError::EExprMathError(Kind kind)
    : EExprError(QString())
    , m_kind(kind)
{}
EExprConvertError::EExprConvertError(const QString &literal)
    : EExprError(literal)
{}
EExprLimitError::EExprLimitError(Kind kind)
    : EExprError(QString())
    , m_kind(kind)
{}
} // namespace notavo
