#pragma once

#include "expr/ExprLocale.h"
#include "expr/ExprValue.h"

#include <QDateTime>

#include <functional>
#include <span>
#include <vector>

namespace notavo {

enum class TExprNodeKind {
    Constant,
    Function,
    Operator,
};

// Operator codes; the numbering is fixed.
enum class TExprOperator {
    None = 0,
    Equal = 1,
    NotEqual = 2,
    GreaterEqual = 3,
    LessEqual = 4,
    Greater = 5,
    Less = 6,
    Not = 7,
    And = 8,
    Or = 9,
    Add = 10,
    Subtract = 11,
    Multiply = 12,
    Divide = 13,
};

// What an evaluation reads from outside the tree: the regional separators and the clock
// that DATE(), TIME() and NOW() read.
struct TExprContext
{
    TExprLocale locale;
    // Local date and time; empty means the system clock in local time.
    std::function<QDateTime()> clock;

    struct LocalTime
    {
        int year = 0, month = 0, day = 0;
        int hour = 0, minute = 0, second = 0;
    };
    // The clock's reading, to the second.
    LocalTime now() const;
};

// One node of an expression tree. Nodes refer to each other by their index in the owning
// TExprNodes, so a tree of any shape is freed without recursion.
struct TExprNode
{
    static constexpr int NoNode = -1;

    TExprNodeKind kind = TExprNodeKind::Constant;
    // The type every evaluation of this node yields, fixed when the node is built.
    TExprValueType type = TExprValueType::None;
    TExprOperator op = TExprOperator::None; // operator nodes
    int function = 0;                       // function nodes: catalogue index 1..22
    int left = NoNode;                      // operands; NOT uses left only
    int right = NoNode;
    int firstArgument = 0; // function nodes: arguments are argumentIndexes()[first, first+count)
    int argumentCount = 0;
    TExprValue value; // constants: their value
};

// Owns every node of the current expression and knows its root.
class TExprNodes
{
public:
    TExprNodes() = default;
    TExprNodes(const TExprNodes &) = delete;
    TExprNodes &operator=(const TExprNodes &) = delete;

    // A constant node holding value.
    int NewConstant(TExprValue value);
    // An operator node; the caller has checked the operand types.
    int NewOperator(TExprOperator op, TExprValueType type, int left, int right = TExprNode::NoNode);
    // A function node for catalogue index function (its type is the declared result type),
    // with the given argument nodes.
    int NewFunction(int function, std::span<const int> arguments);
    // Frees every node; the root becomes NoNode.
    void Clear();

    int count() const { return static_cast<int>(m_nodes.size()); }
    const TExprNode &node(int index) const { return m_nodes[static_cast<size_t>(index)]; }
    std::span<const int> arguments(const TExprNode &node) const;
    int root() const { return m_root; }
    void setRoot(int index) { m_root = index; }

    // Evaluates the subtree under index, depth first; AND and OR skip their right operand
    // when the left one decides. Raises EExprMathError or EExprLimitError.
    TExprValue Evaluate(int index, const TExprContext &context);

private:
    TExprValue evaluate(int index, const TExprContext &context);
    void countBuilt(qsizetype length);

    std::vector<TExprNode> m_nodes;
    std::vector<int> m_arguments;
    std::vector<TExprValue> m_stack; // argument values of the calls being evaluated
    std::vector<int> m_spine;        // operator chains being evaluated
    qsizetype m_built = 0;           // string text built so far in this evaluation
    int m_root = TExprNode::NoNode;
};

} // namespace notavo
