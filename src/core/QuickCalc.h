#pragma once

#include <QString>

#include <functional>

namespace notavo {

// The window-free half of the editor's quick calculation (Ctrl+Enter): which text is
// evaluated and what is inserted. Texts here have CR LF line breaks and positions count
// every character, both halves of a line break included.

// The current line from its first character up to the caret (a 0-based offset). At the very
// start of a line the caret first steps back over the line break(s) before it, so the
// previous line is taken, followed by the breaks stepped over.
QString lineTextBeforeCaret(const QString &text, int caret);

// What evaluating an expression gave: the result's display text, or the error message.
struct TQuickCalcEvaluation
{
    bool ok = false;
    QString text;
};
using QuickCalcEvaluator = std::function<TQuickCalcEvaluation(const QString &expression)>;

// What quick calculation does with a line.
struct TQuickCalcOutcome
{
    enum class Kind {
        Nothing, // no expression before the caret: nothing happens, silently
        Insert,  // insert text at the caret (replacing the selection)
        Error,   // show text (the error message) and change nothing
    };
    Kind kind = Kind::Nothing;
    QString text;
};

// The expression of a line: the line without leading and trailing control characters and
// blanks, and without one trailing "=" (*endsWithEquals tells whether there was one).
QString quickCalcExpression(const QString &line, bool *endsWithEquals);

// The text inserted after a line: a blank unless the line already ends with one, "= "
// unless the line ends with "=", the result, and CR LF.
QString quickCalcInsertion(const QString &line, bool endsWithEquals, const QString &result);

// The whole decision for the text before the caret; evaluate is called once, and only
// when there is something to evaluate.
TQuickCalcOutcome quickCalculate(const QString &line, const QuickCalcEvaluator &evaluate);

} // namespace notavo
