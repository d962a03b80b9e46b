#include "ExprParser.h"

namespace notavo {
TExprParser::TExprParser()
    : TExprParser(TExprLocale::system())
{}
TExprParser::TExprParser(const TExprLocale &locale)
    : TExprParser(std::make_unique<TExprScanner>(), locale)
{}
TExprParser::TExprParser(std::unique_ptr<TExprScanner> scanner, const TExprLocale &locale)
    : m_scanner(std::move(scanner))
{
    setLocale(locale);
}
TExprParser::~TExprParser() = default;
void TExprParser::setLocale(const TExprLocale &locale)
{
    m_context.locale = locale;
    m_scanner->setDecimalSeparator(locale.decimalSeparator());
}
void TExprParser::Parse(const QString &) {}
void TExprParser::Evaluate() {}
void TExprParser::Execute(const QString &text)
{
    Parse(text);
    Evaluate();
}
QString TExprParser::ResultText() const
{
    return QString();
}
QString TExprParser::ResultDisplayText() const
{
    return QString();
}
int TExprParser::parseExpression()
{
    return 0;
}
int TExprParser::parseOrTerm()
{
    return 0;
}
int TExprParser::parseAndTerm()
{
    return 0;
}
int TExprParser::parseComparison()
{
    return 0;
}
int TExprParser::parseSum()
{
    return 0;
}
int TExprParser::parseProduct()
{
    return 0;
}
int TExprParser::parsePrimary()
{
    return 0;
}
int TExprParser::parseFunctionCall(int)
{
    return 0;
}
int TExprParser::parseNumber()
{
    return 0;
}
int TExprParser::binary(TExprOperator, int, int)
{
    return 0;
}
} // namespace notavo
