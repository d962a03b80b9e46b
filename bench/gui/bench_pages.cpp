// The notes window's pages at sizes people reach: a page of 50 MB (1.6 million short lines)
// opened, typed into and saved, against Qt's plain editor given the same text; and a
// notebook of 1,000 to 100,000 pages of 2 KB opened (the page store's scan and every page's
// tab and layer), which should grow linearly. Run offscreen, in an optimised build:
//   QT_QPA_PLATFORM=offscreen build/bench/gui/bench_pages
// Memory is measured on the real program: bench/app/big_page.sh.
#include "core/AppConfigMgr.h"
#include "core/DataManager.h"
#include "core/FileUtils.h"
#include "gui/notes/Notebook.h"
#include "gui/widgets/LayerList.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTextBlock>

#include <benchmark/benchmark.h>

#include <memory>

using namespace notavo;

namespace {

QTemporaryDir *g_home = nullptr;

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// A Data folder holding one page file of about megabytes MB of short lines.
QString largePageFolder(int megabytes)
{
    static QHash<int, QString> made;
    if (made.contains(megabytes))
        return made.value(megabytes);
    const QString folder = g_home->path() + QStringLiteral("/large%1/").arg(megabytes);
    QString text;
    const qsizetype lines = qsizetype(megabytes) * 1024 * 1024 / 32;
    text.reserve(lines * 16);
    for (qsizetype i = 0; i < lines; ++i)
        text += QStringLiteral("%1 记事 abc\r\n").arg(i, 7, 10, QLatin1Char('0'));
    QDir().mkpath(folder);
    fileutils::writeAtomic(TDataManager::NewFileName(folder),
                           TPageFile::encode(0, QStringLiteral("大页面"), text));
    made.insert(megabytes, folder);
    return folder;
}

// A Data folder of count pages of about 2 KB.
QString manyPagesFolder(int count)
{
    static QHash<int, QString> made;
    if (made.contains(count))
        return made.value(count);
    const QString folder = g_home->path() + QStringLiteral("/pages%1/").arg(count);
    QDir().mkpath(folder);
    QString text;
    while (text.size() < 950)
        text += QStringLiteral("会议记录：周四下午三点讨论预算 meeting notes\r\n");
    for (int i = 0; i < count; ++i)
        fileutils::writeAtomic(TDataManager::NewFileName(folder),
                               TPageFile::encode(i, QStringLiteral("页面%1").arg(i + 1), text));
    made.insert(count, folder);
    return folder;
}

// The page store reads the page and its editor shows it, on screen and idle.
void BM_OpenLargePage(benchmark::State &state)
{
    const QString folder = largePageFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TDataManager store(folder);
        auto memo = std::make_unique<TPadMemo>();
        memo->resize(560, 400);
        memo->SetPageText(store.GetPage(0).Content);
        memo->show();
        settle();
        state.PauseTiming();
        memo.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargePage)->Arg(50)->Iterations(3)->Unit(benchmark::kMillisecond);

// The comparator: the same file read whole and given to Qt's editor as it comes (a block
// per line), on screen and idle.
void BM_OpenLargePageInQtEditor(benchmark::State &state)
{
    const QString folder = largePageFolder(static_cast<int>(state.range(0)));
    const QString path = TDataManager(folder).Files().at(0);
    for (auto _ : state) {
        auto memo = std::make_unique<QPlainTextEdit>();
        memo->resize(560, 400);
        QString text = fileutils::readText(path);
        memo->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        memo->show();
        settle();
        state.PauseTiming();
        memo.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenLargePageInQtEditor)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);

// One character typed in the middle of the page, laid out and painted.
void BM_TypeIntoLargePage(benchmark::State &state)
{
    const QString folder = largePageFolder(50);
    TDataManager store(folder);
    TPadMemo memo;
    memo.resize(560, 400);
    if (state.range(0))
        memo.SetPageText(store.GetPage(0).Content);
    else
        memo.SetPageText(QStringLiteral("a short page\r\nof two lines\r\n"));
    memo.show();
    QTextCursor middle(memo.document());
    middle.setPosition(memo.document()->characterCount() / 2);
    memo.setTextCursor(middle);
    settle();
    for (auto _ : state) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(&memo, &press);
        memo.viewport()->repaint();
    }
    state.SetLabel(state.range(0) ? "50 MB page" : "two-line page");
}
BENCHMARK(BM_TypeIntoLargePage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Saving the typed page: its text out of the editor, encoded, written atomically.
void BM_SaveLargePage(benchmark::State &state)
{
    const QString folder = largePageFolder(50);
    TDataManager store(folder);
    TPadMemo memo;
    memo.SetPageText(store.GetPage(0).Content);
    memo.insertPlainText(QStringLiteral("x"));
    for (auto _ : state)
        store.SavePage(0, QStringLiteral("大页面"), memo.PageText());
}
BENCHMARK(BM_SaveLargePage)->Iterations(3)->Unit(benchmark::kMillisecond);

// A notebook opening: the page store scans and sorts the folder, and the notebook makes a
// tab and a layer per page (editors are made when a page is first shown), then shows the
// first page. Time per page should stay flat from 1,000 to 100,000 pages.
void BM_OpenNotebook(benchmark::State &state)
{
    const auto count = static_cast<int>(state.range(0));
    const QString folder = manyPagesFolder(count);
    TAppConfigMgr config(g_home->path() + QStringLiteral("/Config.ini"));
    for (auto _ : state) {
        QWidget window;
        window.resize(560, 430);
        auto *tabs = new TPadTabSet(&window);
        tabs->setGeometry(0, 0, 560, 25);
        auto *layers = new TLayerList(&window);
        layers->setGeometry(0, 25, 560, 405);
        TDataManager store(folder);
        TNotebook notebook(store, config, *tabs, *layers, window);
        notebook.LoadPages();
        window.show();
        settle();
        benchmark::DoNotOptimize(notebook.PageCount());
    }
    state.counters["per page"] = benchmark::Counter(static_cast<double>(count),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
    state.SetComplexityN(count);
}
// The parts of opening a notebook: the store's scan alone (numbers and titles from the heads
// of the files), and reading every page's text, as a search across all pages does.
void BM_ScanNotebook(benchmark::State &state)
{
    const QString folder = manyPagesFolder(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TDataManager store(folder);
        benchmark::DoNotOptimize(store.Count());
    }
}
BENCHMARK(BM_ScanNotebook)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReadNotebookPages(benchmark::State &state)
{
    const QString folder = manyPagesFolder(static_cast<int>(state.range(0)));
    TDataManager store(folder);
    for (auto _ : state) {
        for (int i = 0; i < store.Count(); ++i)
            benchmark::DoNotOptimize(store.GetPage(i).Content.size());
    }
}
BENCHMARK(BM_ReadNotebookPages)->Arg(10000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_OpenNotebook)
        ->Arg(1000)
        ->Arg(10000)
        ->Arg(100000)
        ->Iterations(1)
        ->Complexity(benchmark::oN)
        ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir home;
    g_home = &home;
    qputenv("NOTAVO_HOME", home.path().toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
