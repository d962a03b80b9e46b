// Parse and evaluate of the default insert templates and a small sum, the way quick
// calculation (one parser reused) and insert commands (a parser per template) run them.

#include "expr/ExprParser.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace notavo;

namespace {

const QString separatorTemplate = QStringLiteral("crlf() + chars('-', 80) + crlf()");
const QString dateTimeTemplate = QStringLiteral("date() + ' ' + time()");
const QString separatorDateTimeTemplate =
        QStringLiteral("crlf() + chars('-', 29) + ' ' + date() + ' ' + time() + ' ' + "
                       "chars('-', 30) + crlf()");
const QString smallSum = QStringLiteral("1+2*3");

const QString &expression(int64_t index)
{
    static const QString *const all[] = {&smallSum, &separatorTemplate, &dateTimeTemplate,
                                         &separatorDateTimeTemplate};
    return *all[index];
}

// One parser for every expression, as the editor's quick calculation keeps it.
void sharedParser(benchmark::State &state)
{
    const QString &text = expression(state.range(0));
    TExprParser parser;
    for (auto _ : state) {
        parser.Execute(text);
        QString result = parser.ResultText();
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(text.toStdString());
}

// A new parser per expression, as an insert command makes one.
void freshParser(benchmark::State &state)
{
    const QString &text = expression(state.range(0));
    for (auto _ : state) {
        TExprParser parser;
        parser.Execute(text);
        QString result = parser.ResultText();
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(text.toStdString());
}

// Evaluation alone of a tree parsed once.
void evaluateOnly(benchmark::State &state)
{
    TExprParser parser;
    parser.Parse(expression(state.range(0)));
    for (auto _ : state) {
        parser.Evaluate();
        benchmark::DoNotOptimize(parser.Result());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(sharedParser)->DenseRange(0, 3);
BENCHMARK(freshParser)->DenseRange(0, 3);
BENCHMARK(evaluateOnly)->DenseRange(0, 3);

BENCHMARK_MAIN();
