// Replace All over a page of 10 million characters (10 MB as the UTF-8 file sed reads,
// 20 MB as a page file): one occurrence per line, four per line, and with and without
// regard to case. bench/core/replace_all_vs_sed.sh runs sed over the same text for
// comparison. Run: build/bench/core/bench_searchreplace
#include "core/SearchReplace.h"

#include <benchmark/benchmark.h>

using namespace notavo;

namespace {

constexpr qsizetype kPageLength = 10'000'000;

// Lines "line N: the quick brown fox jumps over the lazy dog" with CR LF, up to the length;
// replace_all_vs_sed.sh writes the same lines.
const QString &pageText()
{
    static const QString text = [] {
        QString t;
        t.reserve(kPageLength + 100);
        for (int i = 0; t.size() < kPageLength; ++i)
            t += QStringLiteral("line %1: the quick brown fox jumps over the lazy dog\r\n").arg(i);
        t.truncate(kPageLength);
        return t;
    }();
    return text;
}

void BM_ReplaceAll(benchmark::State &state, const char *search, const char *replacement,
                   bool matchCase)
{
    const QString &text = pageText();
    const QString s = QString::fromLatin1(search);
    const QString r = QString::fromLatin1(replacement);
    int count = 0;
    for (auto _ : state) {
        const TReplaceAllResult result = replaceAll(text, s, r, matchCase);
        QString whole = result.applyTo(text);
        benchmark::DoNotOptimize(whole);
        count = result.count;
    }
    state.counters["replaced"] = count;
    state.SetBytesProcessed(state.iterations() * text.size());
}

BENCHMARK_CAPTURE(BM_ReplaceAll, fox_matchCase, "fox", "cat", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAll, FOX_ignoreCase, "FOX", "cat", false)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAll, o_matchCase, "o", "0", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAll, O_ignoreCase, "O", "0", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAll, none_ignoreCase, "zebra", "cat", false)
        ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
