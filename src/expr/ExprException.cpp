#include "expr/ExprException.h"

#include <utility>

namespace notavo {

namespace {

const QString &prefix()
{
    static const QString text = QStringLiteral("表达式错误: ");
    return text;
}

// Fills the one "%s" of a message text; a detail that itself holds "%s" stays as it is.
QString fill(const QString &text, const QString &detail)
{
    const qsizetype at = text.indexOf(QLatin1StringView("%s"));
    if (at < 0)
        return text;
    QString result = text;
    result.replace(at, 2, detail);
    return result;
}

} // namespace

EExprError::EExprError(QString message)
    : m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{}

QString EExprError::excerpt(QStringView text)
{
    if (text.size() <= MaxQuoted)
        return text.toString();
    qsizetype cut = MaxQuoted;
    if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
        --cut;
    return text.left(cut).toString() + QChar(u'\u2026');
}

EExprException::EExprException(Code code, const QString &detail)
    : EExprError(prefix() + fill(textFor(code), detail))
    , m_code(code)
{}

QString EExprException::textFor(Code code)
{
    switch (code) {
    case InvalidChar:
        return QStringLiteral("表达式中出现不正确的字符 '%s'。");
    case UnterminatedString:
        return QStringLiteral("字符串缺少终结符。");
    case TrailingText:
        return QStringLiteral("表达式的末尾语法错误。");
    case ExpectedLeftParen:
        return QStringLiteral("此处 \"%s\" 应为 '('。");
    case ExpectedRightParen:
        return QStringLiteral("此处 \"%s\" 应为 ')'。");
    case ExpectedParenOrComma:
        return QStringLiteral("此处 \"%s\" 应为 ')' 或 ','。");
    case SyntaxError:
        return QStringLiteral("此处 %s 有语法错误。");
    case TypeMismatch:
        return QStringLiteral("类型不匹配。");
    case ArgumentCount:
        return QStringLiteral("函数参数个数错误。");
    }
    return QString();
}

namespace {

QString mathText(EExprMathError::Kind kind)
{
    switch (kind) {
    case EExprMathError::Kind::DivideByZero:
        return QStringLiteral("Floating point division by zero");
    case EExprMathError::Kind::Invalid:
        return QStringLiteral("Invalid floating point operation");
    case EExprMathError::Kind::Overflow:
        return QStringLiteral("Floating point overflow");
    }
    return QString();
}

QString limitText(EExprLimitError::Kind kind)
{
    switch (kind) {
    case EExprLimitError::Kind::Nesting:
        return prefix() +
               QStringLiteral("括号和函数调用的嵌套超过 %1 层。").arg(EExprLimitError::MaxNesting);
    case EExprLimitError::Kind::StringLength:
        return prefix() +
               QStringLiteral("字符串结果超过 %1 个字符。").arg(EExprLimitError::MaxStringLength);
    case EExprLimitError::Kind::StringTotal:
        return prefix() + QStringLiteral("计算中生成的字符串共超过 %1 个字符。")
                                  .arg(EExprLimitError::MaxStringTotal);
    }
    return QString();
}

} // namespace

EExprMathError::EExprMathError(Kind kind)
    : EExprError(mathText(kind))
    , m_kind(kind)
{}

EExprConvertError::EExprConvertError(const QString &literal)
    : EExprError(QLatin1Char('\'') + excerpt(literal) +
                 QLatin1StringView("' is not a valid floating point value"))
{}

EExprLimitError::EExprLimitError(Kind kind)
    : EExprError(limitText(kind))
    , m_kind(kind)
{}

} // namespace notavo
