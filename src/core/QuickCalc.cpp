#include "core/QuickCalc.h"

#include "core/TextCodec.h"

#include <algorithm>

namespace notavo {

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

} // namespace

QString lineTextBeforeCaret(const QString &text, int caret)
{
    if (text.isEmpty())
        return {};
    const qsizetype c = std::clamp<qsizetype>(caret, 0, text.size());
    // Positions below are 1-based: p stands on the character text[p - 1].
    qsizetype p = c;
    while (p > 0 && isLineBreak(text.at(p - 1)))
        --p;
    while (p > 0) {
        if (isLineBreak(text.at(p - 1))) {
            ++p;
            break;
        }
        --p;
    }
    if (p < 1)
        p = 1;
    if (p > c)
        return {};
    return text.mid(p - 1, c - p + 1);
}

QString quickCalcExpression(const QString &line, bool *endsWithEquals)
{
    QString expression = textcodec::trimBlanks(line);
    bool equals = false;
    if (!expression.isEmpty() && expression.endsWith(QLatin1Char('='))) {
        equals = true;
        expression.chop(1);
    }
    if (endsWithEquals)
        *endsWithEquals = equals;
    return expression;
}

QString quickCalcInsertion(const QString &line, bool endsWithEquals, const QString &result)
{
    QString insertion;
    if (!line.endsWith(QLatin1Char(' ')))
        insertion += QLatin1Char(' ');
    if (!endsWithEquals)
        insertion += QStringLiteral("= ");
    insertion += result;
    insertion += QStringLiteral("\r\n");
    return insertion;
}

TQuickCalcOutcome quickCalculate(const QString &line, const QuickCalcEvaluator &evaluate)
{
    // Only a line with nothing but blanks is skipped; a lone "=" is still handed to the
    // evaluator, which reports it as an error like any other bad expression.
    if (textcodec::trimBlanks(line).isEmpty())
        return {};
    bool endsWithEquals = false;
    const QString expression = quickCalcExpression(line, &endsWithEquals);
    const TQuickCalcEvaluation evaluation = evaluate(expression);
    if (!evaluation.ok)
        return {TQuickCalcOutcome::Kind::Error, evaluation.text};
    return {TQuickCalcOutcome::Kind::Insert,
            quickCalcInsertion(line, endsWithEquals, evaluation.text)};
}

} // namespace notavo
