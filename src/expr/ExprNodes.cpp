#include "expr/ExprNodes.h"

#include "expr/ExprException.h"
#include "expr/ExprFloat.h"
#include "expr/ExprFunctions.h"

namespace notavo {

static_assert(sizeof(TExprNode) == 16, "a node's size sets the memory a long expression needs");

namespace {

// 64-bit integer arithmetic wraps around on overflow.
qint64 wrap(quint64 value)
{
    return static_cast<qint64>(value);
}

// An operand of a number or boolean operator, read from a value or straight from a constant
// node. Any other type reads as 0 and false, as TExprValue's accessors do.
struct TScalar
{
    TExprValueType type = TExprValueType::None;
    qint64 integer = 0;
    double real = 0;
    bool boolean = false;

    static TScalar ofInteger(qint64 value) { return {TExprValueType::Integer, value, 0, false}; }
    static TScalar ofFloat(double value) { return {TExprValueType::Float, 0, value, false}; }
    static TScalar ofBoolean(bool value) { return {TExprValueType::Boolean, 0, 0, value}; }

    static TScalar of(const TExprValue &value)
    {
        switch (value.type()) {
        case TExprValueType::Integer:
            return ofInteger(value.asInteger());
        case TExprValueType::Float:
            return ofFloat(value.toFloat());
        case TExprValueType::Boolean:
            return ofBoolean(value.asBoolean());
        default:
            return {value.type(), 0, 0, false};
        }
    }

    static TScalar of(const TExprNode &node)
    {
        switch (node.type) {
        case TExprValueType::Integer:
            return ofInteger(node.integer);
        case TExprValueType::Float:
            return ofFloat(node.real);
        case TExprValueType::Boolean:
            return ofBoolean(node.boolean);
        default:
            return {node.type, 0, 0, false};
        }
    }

    bool isInteger() const { return type == TExprValueType::Integer; }
    // An integer converted (exact as far as a double allows).
    double toFloat() const { return isInteger() ? static_cast<double>(integer) : real; }

    TExprValue value() const
    {
        switch (type) {
        case TExprValueType::Integer:
            return TExprValue::fromInteger(integer);
        case TExprValueType::Float:
            return TExprValue::fromFloat(real);
        case TExprValueType::Boolean:
            return TExprValue::fromBoolean(boolean);
        default:
            return TExprValue();
        }
    }
};

bool equal(const TScalar &left, const TScalar &right)
{
    if (left.type == TExprValueType::Boolean)
        return left.boolean == right.boolean;
    if (left.isInteger() && right.isInteger())
        return left.integer == right.integer;
    return left.toFloat() == right.toFloat();
}

bool less(const TScalar &left, const TScalar &right)
{
    if (left.isInteger() && right.isInteger())
        return left.integer < right.integer;
    return left.toFloat() < right.toFloat();
}

// 64-bit integer arithmetic wraps around on overflow; float faults raise EExprMathError.
TScalar arithmetic(TExprOperator op, const TScalar &left, const TScalar &right)
{
    if (op == TExprOperator::Divide)
        return TScalar::ofFloat(exprfloat::divide(left.toFloat(), right.toFloat()));
    if (left.isInteger() && right.isInteger()) {
        const auto a = static_cast<quint64>(left.integer);
        const auto b = static_cast<quint64>(right.integer);
        switch (op) {
        case TExprOperator::Add:
            return TScalar::ofInteger(wrap(a + b));
        case TExprOperator::Subtract:
            return TScalar::ofInteger(wrap(a - b));
        default:
            return TScalar::ofInteger(wrap(a * b));
        }
    }
    const double a = left.toFloat();
    const double b = right.toFloat();
    switch (op) {
    case TExprOperator::Add:
        return TScalar::ofFloat(exprfloat::checked(a + b));
    case TExprOperator::Subtract:
        return TScalar::ofFloat(exprfloat::checked(a - b));
    default:
        return TScalar::ofFloat(exprfloat::checked(a * b));
    }
}

// Every binary operator on numbers and booleans.
TScalar apply(TExprOperator op, const TScalar &left, const TScalar &right)
{
    switch (op) {
    case TExprOperator::Equal:
        return TScalar::ofBoolean(equal(left, right));
    case TExprOperator::NotEqual:
        return TScalar::ofBoolean(!equal(left, right));
    case TExprOperator::Less:
        return TScalar::ofBoolean(less(left, right));
    case TExprOperator::Greater:
        return TScalar::ofBoolean(less(right, left));
    case TExprOperator::GreaterEqual:
        return TScalar::ofBoolean(!less(left, right));
    case TExprOperator::LessEqual:
        return TScalar::ofBoolean(!less(right, left));
    case TExprOperator::And:
        return TScalar::ofBoolean(left.boolean && right.boolean);
    case TExprOperator::Or:
        return TScalar::ofBoolean(left.boolean || right.boolean);
    default:
        return arithmetic(op, left, right);
    }
}

// Strings compare by UTF-16 code units; a prefix is less than the longer string.
bool lessString(const TExprValue &left, const TExprValue &right)
{
    return QStringView(left.asString()).compare(QStringView(right.asString()), Qt::CaseSensitive) <
           0;
}

// A binary operator other than AND and OR (string concatenation is done in place by the
// evaluator).
TExprValue apply(TExprOperator op, const TExprValue &left, const TExprValue &right)
{
    if (left.isString()) {
        switch (op) {
        case TExprOperator::Equal:
            return TExprValue::fromBoolean(left.asString() == right.asString());
        case TExprOperator::NotEqual:
            return TExprValue::fromBoolean(left.asString() != right.asString());
        case TExprOperator::Less:
            return TExprValue::fromBoolean(lessString(left, right));
        case TExprOperator::Greater:
            return TExprValue::fromBoolean(lessString(right, left));
        case TExprOperator::GreaterEqual:
            return TExprValue::fromBoolean(!lessString(left, right));
        case TExprOperator::LessEqual:
            return TExprValue::fromBoolean(!lessString(right, left));
        default:
            break;
        }
    }
    return apply(op, TScalar::of(left), TScalar::of(right)).value();
}

} // namespace

int TExprNodes::NewConstant(TExprValue value)
{
    TExprNode &node = m_nodes.emplace_back();
    node.kind = TExprNodeKind::Constant;
    node.type = value.type();
    switch (node.type) {
    case TExprValueType::String:
        node.left = static_cast<int>(m_strings.size());
        m_strings.push_back(value.asString());
        break;
    case TExprValueType::Integer:
        node.integer = value.asInteger();
        break;
    case TExprValueType::Float:
        node.real = value.toFloat();
        break;
    case TExprValueType::Boolean:
        node.boolean = value.asBoolean();
        break;
    case TExprValueType::None:
        break;
    }
    return count() - 1;
}

TExprValue TExprNodes::constant(const TExprNode &node) const
{
    switch (node.type) {
    case TExprValueType::String:
        return TExprValue::fromString(m_strings[static_cast<size_t>(node.left)]);
    case TExprValueType::Integer:
        return TExprValue::fromInteger(node.integer);
    case TExprValueType::Float:
        return TExprValue::fromFloat(node.real);
    case TExprValueType::Boolean:
        return TExprValue::fromBoolean(node.boolean);
    case TExprValueType::None:
        break;
    }
    return TExprValue();
}

int TExprNodes::fold(TExprOperator op, int left, int right)
{
    // Only the newest nodes can be replaced: operands built just before their operator.
    const int last = count() - 1;
    const bool unary = right == TExprNode::NoNode;
    if (unary ? left != last : (right != last || left != last - 1))
        return TExprNode::NoNode;
    const TExprNode &l = node(left);
    if (l.kind != TExprNodeKind::Constant || l.type == TExprValueType::String)
        return TExprNode::NoNode;
    const TScalar a = TScalar::of(l);
    TScalar result;
    if (unary) {
        if (op != TExprOperator::Not)
            return TExprNode::NoNode;
        result = TScalar::ofBoolean(!a.boolean);
    } else {
        const TExprNode &r = node(right);
        if (r.kind != TExprNodeKind::Constant || r.type == TExprValueType::String)
            return TExprNode::NoNode;
        const TScalar b = TScalar::of(r);
        if (op == TExprOperator::Divide && b.toFloat() == 0) // a fault, for the evaluation
            return TExprNode::NoNode;
        try {
            result = apply(op, a, b);
        } catch (const EExprError &) { // an overflow: left to the evaluation as well
            return TExprNode::NoNode;
        }
    }
    m_nodes.resize(static_cast<size_t>(left));
    TExprNode &folded = m_nodes.emplace_back();
    folded.kind = TExprNodeKind::Constant;
    folded.type = result.type;
    switch (result.type) {
    case TExprValueType::Integer:
        folded.integer = result.integer;
        break;
    case TExprValueType::Float:
        folded.real = result.real;
        break;
    default:
        folded.boolean = result.boolean;
        break;
    }
    return count() - 1;
}

int TExprNodes::NewOperator(TExprOperator op, TExprValueType type, int left, int right)
{
    if (const int folded = fold(op, left, right); folded != TExprNode::NoNode)
        return folded;
    TExprNode &node = m_nodes.emplace_back();
    node.kind = TExprNodeKind::Operator;
    node.type = type;
    node.op = op;
    node.left = left;
    node.right = right;
    return count() - 1;
}

int TExprNodes::NewFunction(int function, std::span<const int> arguments)
{
    TExprNode &node = m_nodes.emplace_back();
    node.kind = TExprNodeKind::Function;
    node.type = TExprFunctions::ResultType(function);
    node.function = static_cast<std::uint8_t>(function);
    node.left = static_cast<int>(m_arguments.size());
    node.argumentCount = static_cast<int>(arguments.size());
    m_arguments.insert(m_arguments.end(), arguments.begin(), arguments.end());
    return count() - 1;
}

void TExprNodes::Clear()
{
    // clear() keeps the capacity, so parsing the next expression allocates nothing here;
    // only the memory of an unusually large expression is given back.
    constexpr size_t keptNodes = 4096;
    if (m_nodes.capacity() > keptNodes || m_arguments.capacity() > keptNodes ||
        m_strings.capacity() > keptNodes) {
        m_nodes = std::vector<TExprNode>();
        m_arguments = std::vector<int>();
        m_strings = std::vector<QString>();
        m_stack = std::vector<TExprValue>();
        m_spine = std::vector<int>();
    }
    m_nodes.clear();
    m_arguments.clear();
    m_strings.clear();
    m_stack.clear();
    m_spine.clear();
    m_root = TExprNode::NoNode;
}

std::span<const int> TExprNodes::arguments(const TExprNode &node) const
{
    return std::span<const int>(m_arguments)
            .subspan(static_cast<size_t>(node.left), static_cast<size_t>(node.argumentCount));
}

TExprValue TExprNodes::Evaluate(int index, const TExprContext &context)
{
    // Left over from an evaluation that an error ended.
    m_stack.clear();
    m_spine.clear();
    m_built = 0;
    return evaluateNode(index, context);
}

void TExprNodes::countBuilt(qsizetype length)
{
    m_built += length;
    if (m_built > EExprLimitError::MaxStringTotal)
        throw EExprLimitError(EExprLimitError::Kind::StringTotal);
}

TExprValue TExprNodes::evaluateNode(int index, const TExprContext &context)
{
    const TExprNode &node = m_nodes[static_cast<size_t>(index)];
    switch (node.kind) {
    case TExprNodeKind::Constant:
        return constant(node);
    case TExprNodeKind::Function: {
        const size_t base = m_stack.size();
        for (int argument : arguments(node)) {
            TExprValue value = evaluateNode(argument, context);
            m_stack.push_back(std::move(value));
        }
        TExprValue result = TExprFunctions::Call(
                node.function, std::span<const TExprValue>(m_stack).subspan(base), context);
        m_stack.resize(base);
        if (result.isString())
            countBuilt(result.asString().size());
        return result;
    }
    case TExprNodeKind::Operator:
        break;
    }

    if (node.op == TExprOperator::Not)
        return TExprValue::fromBoolean(!evaluateNode(node.left, context).asBoolean());

    // A chain such as a+b+c+... is a tree as deep as it is long, down its left side. Walk that
    // side with an explicit stack, so the depth of recursion depends only on the nesting of
    // parentheses and calls, which the parser bounds.
    const size_t base = m_spine.size();
    int current = index;
    while (m_nodes[static_cast<size_t>(current)].kind == TExprNodeKind::Operator &&
           m_nodes[static_cast<size_t>(current)].op != TExprOperator::Not) {
        m_spine.push_back(current);
        current = m_nodes[static_cast<size_t>(current)].left;
    }
    TExprValue value = evaluateNode(current, context);
    while (m_spine.size() > base) {
        const TExprNode &op = m_nodes[static_cast<size_t>(m_spine.back())];
        m_spine.pop_back();
        switch (op.op) {
        case TExprOperator::And:
            if (value.asBoolean())
                value = evaluateNode(op.right, context);
            break;
        case TExprOperator::Or:
            if (!value.asBoolean())
                value = evaluateNode(op.right, context);
            break;
        case TExprOperator::Add:
            if (value.isString()) {
                const TExprValue tail = evaluateNode(op.right, context);
                if (value.asString().size() + tail.asString().size() >
                    EExprLimitError::MaxStringLength)
                    throw EExprLimitError(EExprLimitError::Kind::StringLength);
                countBuilt(tail.asString().size());
                value.appendString(tail.asString());
                break;
            }
            value = apply(op.op, value, evaluateNode(op.right, context));
            break;
        default:
            value = apply(op.op, value, evaluateNode(op.right, context));
            break;
        }
    }
    return value;
}

} // namespace notavo
