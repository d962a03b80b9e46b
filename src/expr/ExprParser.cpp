#include "expr/ExprParser.h"

#include "expr/ExprFloat.h"
#include "expr/ExprFunctions.h"

using namespace Qt::Literals::StringLiterals;

namespace notavo {

namespace {

bool isNumeric(TExprValueType type)
{
    return type == TExprValueType::Integer || type == TExprValueType::Float;
}

// The type of "left op right", or None when the operand types do not fit the operator.
TExprValueType resultType(TExprOperator op, TExprValueType left, TExprValueType right)
{
    const bool numbers = isNumeric(left) && isNumeric(right);
    const bool strings = left == TExprValueType::String && right == TExprValueType::String;
    const bool booleans = left == TExprValueType::Boolean && right == TExprValueType::Boolean;
    const bool integers = left == TExprValueType::Integer && right == TExprValueType::Integer;
    switch (op) {
    case TExprOperator::Add:
        if (strings)
            return TExprValueType::String;
        [[fallthrough]];
    case TExprOperator::Subtract:
    case TExprOperator::Multiply:
        if (numbers)
            return integers ? TExprValueType::Integer : TExprValueType::Float;
        break;
    case TExprOperator::Divide:
        if (numbers)
            return TExprValueType::Float;
        break;
    case TExprOperator::Equal:
    case TExprOperator::NotEqual:
        if (numbers || strings || booleans)
            return TExprValueType::Boolean;
        break;
    case TExprOperator::GreaterEqual:
    case TExprOperator::LessEqual:
    case TExprOperator::Greater:
    case TExprOperator::Less:
        if (numbers || strings)
            return TExprValueType::Boolean;
        break;
    case TExprOperator::And:
    case TExprOperator::Or:
        if (booleans)
            return TExprValueType::Boolean;
        break;
    default:
        break;
    }
    return TExprValueType::None;
}

TExprOperator comparisonOperator(TExprToken token)
{
    switch (token) {
    case TExprToken::Equal:
        return TExprOperator::Equal;
    case TExprToken::NotEqual:
        return TExprOperator::NotEqual;
    case TExprToken::GreaterEqual:
        return TExprOperator::GreaterEqual;
    case TExprToken::LessEqual:
        return TExprOperator::LessEqual;
    case TExprToken::Greater:
        return TExprOperator::Greater;
    case TExprToken::Less:
        return TExprOperator::Less;
    default:
        return TExprOperator::None;
    }
}

// An optional "-" and decimal digits with a value in the 32-bit signed range.
bool toInt32(QStringView text, qint64 *value)
{
    qsizetype i = 0;
    const bool negative = !text.isEmpty() && text[0] == u'-';
    if (negative)
        ++i;
    if (i == text.size())
        return false;
    qint64 result = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        result = result * 10 + (c - u'0');
        if (result > 2147483648LL)
            return false;
    }
    if (negative)
        result = -result;
    if (result > 2147483647LL)
        return false;
    *value = result;
    return true;
}

// Counts one level of parentheses or call for as long as it lives.
class TNestingGuard
{
public:
    explicit TNestingGuard(int &nesting)
        : m_nesting(nesting)
    {
        if (++m_nesting > EExprLimitError::MaxNesting)
            throw EExprLimitError(EExprLimitError::Kind::Nesting);
    }
    ~TNestingGuard() { --m_nesting; }
    TNestingGuard(const TNestingGuard &) = delete;
    TNestingGuard &operator=(const TNestingGuard &) = delete;

private:
    int &m_nesting;
};

} // namespace

TExprParser::TExprParser()
    : TExprParser(TExprLocale::system())
{}

TExprParser::TExprParser(const TExprLocale &locale)
    : TExprParser(std::make_unique<TExprScanner>(), locale)
{}

TExprParser::TExprParser(std::unique_ptr<TExprScanner> scanner, const TExprLocale &locale)
    : m_scanner(std::move(scanner))
{
    Q_ASSERT_X(m_scanner, "ExprParser", "a parser needs a scanner");
    setLocale(locale);
}

TExprParser::~TExprParser() = default;

void TExprParser::setLocale(const TExprLocale &locale)
{
    m_context.locale = locale;
    m_scanner->setDecimalSeparator(locale.decimalSeparator());
}

void TExprParser::Parse(const QString &text)
{
    m_hasTree = false;
    m_result = TExprValue();
    m_nodes.Clear();
    m_nesting = 0;
    m_arguments.clear();
    m_scanner->SetText(text);
    m_scanner->NextToken();
    const int root = parseExpression();
    if (m_scanner->token() != TExprToken::End)
        throw EExprException(EExprException::TrailingText);
    m_nodes.setRoot(root);
    m_hasTree = true;
}

void TExprParser::Evaluate()
{
    Q_ASSERT_X(m_hasTree, "ExprParser", "Evaluate needs a successfully parsed expression");
    m_result = TExprValue();
    if (!m_hasTree)
        return;
    m_result = m_nodes.Evaluate(m_nodes.root(), m_context);
}

void TExprParser::Execute(const QString &text)
{
    Parse(text);
    Evaluate();
}

QString TExprParser::ResultText() const
{
    return m_result.text(m_context.locale);
}

QString TExprParser::ResultDisplayText() const
{
    return m_result.displayText(m_context.locale);
}

int TExprParser::binary(TExprOperator op, int left, int right)
{
    const TExprValueType type = resultType(op, m_nodes.node(left).type, m_nodes.node(right).type);
    if (type == TExprValueType::None)
        throw EExprException(EExprException::TypeMismatch);
    return m_nodes.NewOperator(op, type, left, right);
}

int TExprParser::parseExpression()
{
    int left = parseOrTerm();
    while (m_scanner->IsKeyword("OR"_L1)) {
        m_scanner->NextToken();
        const int right = parseOrTerm();
        left = binary(TExprOperator::Or, left, right);
    }
    return left;
}

int TExprParser::parseOrTerm()
{
    int left = parseAndTerm();
    while (m_scanner->IsKeyword("AND"_L1)) {
        m_scanner->NextToken();
        const int right = parseAndTerm();
        left = binary(TExprOperator::And, left, right);
    }
    return left;
}

int TExprParser::parseAndTerm()
{
    if (!m_scanner->IsKeyword("NOT"_L1))
        return parseComparison();
    m_scanner->NextToken();
    const int operand = parseComparison();
    if (m_nodes.node(operand).type != TExprValueType::Boolean)
        throw EExprException(EExprException::TypeMismatch);
    return m_nodes.NewOperator(TExprOperator::Not, TExprValueType::Boolean, operand);
}

int TExprParser::parseComparison()
{
    int left = parseSum();
    for (;;) {
        const TExprOperator op = comparisonOperator(m_scanner->token());
        if (op == TExprOperator::None)
            return left;
        m_scanner->NextToken();
        const int right = parseSum();
        left = binary(op, left, right);
    }
}

int TExprParser::parseSum()
{
    int left = parseProduct();
    for (;;) {
        TExprOperator op;
        if (m_scanner->token() == TExprToken::Plus)
            op = TExprOperator::Add;
        else if (m_scanner->token() == TExprToken::Minus)
            op = TExprOperator::Subtract;
        else
            return left;
        m_scanner->NextToken();
        const int right = parseProduct();
        left = binary(op, left, right);
    }
}

int TExprParser::parseProduct()
{
    int left = parsePrimary();
    for (;;) {
        TExprOperator op;
        if (m_scanner->token() == TExprToken::Star)
            op = TExprOperator::Multiply;
        else if (m_scanner->token() == TExprToken::Slash)
            op = TExprOperator::Divide;
        else
            return left;
        m_scanner->NextToken();
        const int right = parsePrimary();
        left = binary(op, left, right);
    }
}

int TExprParser::parsePrimary()
{
    TExprScanner &scanner = *m_scanner;
    int node = TExprNode::NoNode;
    switch (scanner.token()) {
    case TExprToken::Name: {
        if (scanner.PeekToken() == TExprToken::LeftParen) {
            if (const int function = TExprFunctions::FindFunction(scanner.tokenString()))
                return parseFunctionCall(function);
        }
        if (scanner.IsKeyword("TRUE"_L1))
            node = m_nodes.NewConstant(TExprValue::fromBoolean(true));
        else if (scanner.IsKeyword("FALSE"_L1))
            node = m_nodes.NewConstant(TExprValue::fromBoolean(false));
        else
            throw EExprException(EExprException::SyntaxError, scanner.TokenText());
        break;
    }
    case TExprToken::Number:
        node = parseNumber();
        break;
    case TExprToken::String:
        node = m_nodes.NewConstant(TExprValue::fromString(scanner.tokenString()));
        break;
    case TExprToken::LeftParen: {
        TNestingGuard guard(m_nesting);
        scanner.NextToken();
        node = parseExpression();
        if (scanner.token() != TExprToken::RightParen)
            throw EExprException(EExprException::ExpectedRightParen, scanner.TokenText());
        break;
    }
    default:
        throw EExprException(EExprException::SyntaxError, scanner.TokenText());
    }
    scanner.NextToken();
    return node;
}

int TExprParser::parseFunctionCall(int function)
{
    TExprScanner &scanner = *m_scanner;
    TNestingGuard guard(m_nesting);
    scanner.NextToken();
    if (scanner.token() != TExprToken::LeftParen)
        throw EExprException(EExprException::ExpectedLeftParen, scanner.TokenText());
    scanner.NextToken();
    // The arguments of nested calls are collected above ours on the same stack.
    const size_t base = m_arguments.size();
    if (scanner.token() != TExprToken::RightParen) {
        for (;;) {
            const int argument = parseExpression();
            m_arguments.push_back(argument);
            if (scanner.token() == TExprToken::RightParen)
                break;
            if (scanner.token() != TExprToken::Comma)
                throw EExprException(EExprException::ExpectedParenOrComma, scanner.TokenText());
            scanner.NextToken();
        }
    }
    const std::span<const int> arguments = std::span<const int>(m_arguments).subspan(base);
    m_argumentTypes.clear();
    for (int argument : arguments)
        m_argumentTypes.push_back(m_nodes.node(argument).type);
    TExprFunctions::CheckArguments(function, m_argumentTypes);
    const int node = m_nodes.NewFunction(function, arguments);
    m_arguments.resize(base);
    scanner.NextToken();
    return node;
}

int TExprParser::parseNumber()
{
    const QString &text = m_scanner->tokenString();
    qint64 integer = 0;
    if (toInt32(text, &integer))
        return m_nodes.NewConstant(TExprValue::fromInteger(integer));
    double value = 0;
    if (!exprfloat::parse(text, m_context.locale.decimalSeparator(), &value))
        throw EExprConvertError(text);
    return m_nodes.NewConstant(TExprValue::fromFloat(value));
}

} // namespace notavo
