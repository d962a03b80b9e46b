#pragma once

#include "expr/ExprContext.h"
#include "expr/ExprValue.h"

#include <cstdint>
#include <span>
#include <vector>

namespace notavo {

enum class TExprNodeKind : std::uint8_t {
    Constant,
    Function,
    Operator,
};

// Operator codes; the numbering is fixed.
enum class TExprOperator : std::uint8_t {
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

// One node of an expression tree. Nodes refer to each other by their index in the owning
// TExprNodes, so a tree of any shape is freed without recursion. A node takes 16 bytes: an
// expression of millions of terms needs memory in proportion to its text, not many times it.
struct TExprNode
{
    static constexpr int NoNode = -1;

    TExprNodeKind kind = TExprNodeKind::Constant;
    // The type every evaluation of this node yields, fixed when the node is built.
    TExprValueType type = TExprValueType::None;
    TExprOperator op = TExprOperator::None; // operator nodes
    std::uint8_t function = 0;              // function nodes: catalogue index 1..22
    // Operators: the left operand (NOT: the only one). Functions: the first argument, as a
    // position in TExprNodes::arguments(). String constants: the position of the text in the
    // string table.
    int left = NoNode;
    union
    {
        int right;         // operators (NoNode for NOT)
        int argumentCount; // functions
        qint64 integer;    // integer constants
        double real;       // float constants
        bool boolean;      // boolean constants
    };

    TExprNode()
        : integer(0)
    {}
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
    // An operator node; the caller has checked the operand types. An operator on numeric or
    // boolean constants that cannot fail becomes a constant right away (its evaluation
    // could give nothing else).
    int NewOperator(TExprOperator op, TExprValueType type, int left, int right = TExprNode::NoNode);
    // A function node for catalogue index function (its type is the declared result type),
    // with the given argument nodes.
    int NewFunction(int function, std::span<const int> arguments);
    // Frees every node; the root becomes NoNode.
    void Clear();

    int count() const { return static_cast<int>(m_nodes.size()); }
    const TExprNode &node(int index) const { return m_nodes[static_cast<size_t>(index)]; }
    std::span<const int> arguments(const TExprNode &node) const;
    // The value of a constant node.
    TExprValue constant(const TExprNode &node) const;
    int root() const { return m_root; }
    void setRoot(int index) { m_root = index; }

    // Evaluates the subtree under index, depth first; AND and OR skip their right operand
    // when the left one decides. Raises EExprMathError or EExprLimitError.
    TExprValue Evaluate(int index, const TExprContext &context);

private:
    TExprValue evaluateNode(int index, const TExprContext &context);
    void countBuilt(qsizetype length);
    int addConstant(const TExprValue &value);
    // Replaces "constant op constant" at the end of the tree by its value when that cannot
    // fail and builds no string, so that a long sum of numbers keeps a handful of nodes.
    // Returns the folded node, or NoNode when it does not apply.
    int fold(TExprOperator op, int left, int right);

    std::vector<TExprNode> m_nodes;
    std::vector<QString> m_strings; // texts of the string constants
    std::vector<int> m_arguments;
    std::vector<TExprValue> m_stack; // argument values of the calls being evaluated
    std::vector<int> m_spine;        // operator chains being evaluated
    qsizetype m_built = 0;           // string text built so far in this evaluation
    int m_root = TExprNode::NoNode;
};

} // namespace notavo
