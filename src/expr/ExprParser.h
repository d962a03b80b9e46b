#pragma once

#include "expr/ExprException.h"
#include "expr/ExprLocale.h"
#include "expr/ExprNodes.h"
#include "expr/ExprScanner.h"
#include "expr/ExprValue.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace notavo {

// Parses an expression text into a typed tree and evaluates it. One parser can be reused any
// number of times; each Parse replaces the previous tree.
//
//     TExprParser parser;
//     try {
//         parser.Execute(text);
//         show(parser.ResultDisplayText());
//     } catch (const EExprError &e) { // every error of parsing or evaluating
//         show(e.message());
//     }
//
// Every failure raises a subclass of EExprError: EExprException (the language's codes
// 4001..4010), EExprConvertError (a bad number literal), EExprMathError (floating-point
// faults) or EExprLimitError (nesting or string-length bounds).
class TExprParser
{
public:
    // Uses the system's regional settings (TExprLocale::system()) and the local clock.
    TExprParser();
    explicit TExprParser(const TExprLocale &locale);
    // Takes ownership of a scanner of one's own (a class derived from TExprScanner).
    TExprParser(std::unique_ptr<TExprScanner> scanner, const TExprLocale &locale);
    ~TExprParser();
    TExprParser(const TExprParser &) = delete;
    TExprParser &operator=(const TExprParser &) = delete;

    // Frees the previous tree, then scans, parses and type-checks text into a new one.
    // Raises on the first error; afterwards there is no tree until the next successful Parse.
    void Parse(const QString &text);
    // Evaluates the tree of the last successful Parse; may be repeated (DATE(), TIME() and
    // NOW() read the clock each time). Raises EExprMathError or EExprLimitError.
    void Evaluate();
    // Parse, then Evaluate.
    void Execute(const QString &text);

    // The result of the last successful Evaluate as plain text (empty when there is none).
    QString ResultText() const;
    // Like ResultText, but a string in single quotes with every inner single quote doubled.
    QString ResultDisplayText() const;
    // The result value itself (None when there is none).
    const TExprValue &Result() const { return m_result; }
    // True from a successful Parse until the next Parse.
    bool hasTree() const { return m_hasTree; }

    const TExprLocale &locale() const { return m_context.locale; }
    void setLocale(const TExprLocale &locale);
    // Replaces the clock read by DATE(), TIME() and NOW(); an empty function restores the
    // local clock.
    void setClock(std::function<QDateTime()> clock) { m_context.clock = std::move(clock); }

    TExprScanner &scanner() { return *m_scanner; }
    const TExprNodes &nodes() const { return m_nodes; }

private:
    int parseExpression();
    int parseOrTerm();
    int parseAndTerm();
    int parseComparison();
    int parseSum();
    int parseProduct();
    int parsePrimary();
    int parseFunctionCall(int function);
    int parseNumber();
    int binary(TExprOperator op, int left, int right);

    std::unique_ptr<TExprScanner> m_scanner;
    TExprNodes m_nodes;
    TExprContext m_context;
    TExprValue m_result;
    std::vector<int> m_arguments; // arguments of the calls being parsed
    std::vector<TExprValueType> m_argumentTypes;
    int m_nesting = 0;
    bool m_hasTree = false;
};

} // namespace notavo
