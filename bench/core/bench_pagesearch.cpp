// The search across every page: 1,000 pages of 2 KB (about 1,000 characters, 25 lines each),
// in mixed Chinese and ASCII text, searched for a word that stands on a few lines of every
// page, for one that stands nowhere, and with match case or whole word; the goal is well
// under 50 ms for the whole notebook. Run: build/bench/core/bench_pagesearch
#include "core/PageSearch.h"

#include <benchmark/benchmark.h>

using namespace notavo;

namespace {

constexpr int kPages = 1000;
constexpr qsizetype kPageBytes = 2048; // UTF-16: 1,024 characters

const QList<TSearchedPage> &notebook()
{
    static const QList<TSearchedPage> pages = [] {
        QList<TSearchedPage> list;
        for (int p = 0; p < kPages; ++p) {
            QString text;
            for (int line = 0; text.size() * 2 < kPageBytes; ++line) {
                const QString pattern =
                        line % 8 == 3 ? QStringLiteral("周%1 meeting with Kiwi team, 记录 %2\r\n")
                                      : QStringLiteral("第%1行 the quick brown fox 跳过 %2\r\n");
                text += pattern.arg(line).arg(p);
            }
            text.truncate(kPageBytes / 2);
            list.append({QStringLiteral("页面 %1").arg(p), text});
        }
        return list;
    }();
    return pages;
}

void BM_PageSearch(benchmark::State &state, const char *query, bool matchCase, bool wholeWord)
{
    const QList<TSearchedPage> &pages = notebook();
    const QString q = QString::fromUtf8(query);
    qsizetype matches = 0;
    for (auto _ : state) {
        TPageSearchResult result = TPageSearch::search(pages, q, {matchCase, wholeWord});
        matches = result.matches.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["matches"] = static_cast<double>(matches);
    state.SetBytesProcessed(state.iterations() * kPages * kPageBytes);
}

BENCHMARK_CAPTURE(BM_PageSearch, kiwi_ignoreCase, "kiwi", false, false)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageSearch, Kiwi_matchCase, "Kiwi", true, false)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageSearch, fox_wholeWord, "fox", false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageSearch, o_everywhere, "o", false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageSearch, chinese, "跳过", false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PageSearch, none, "zebra", false, false)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
