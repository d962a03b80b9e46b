// Page store and settings store over realistic sizes: 1,000 pages of about 2 KB and a
// settings file of 1,000 keys; and damaged settings files of 40,000 keys in one section or
// 100,000 sections. Run: build/bench/core/bench_core
#include "core/BaseConfigMgr.h"
#include "core/DataManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace notavo;

namespace {

// A Data folder of `count` pages of about 2 KB of mixed Chinese and ASCII text each.
QString makeDataFolder(QTemporaryDir &dir, int count)
{
    const QString data = dir.path() + QStringLiteral("/Data/");
    QDir().mkpath(data);
    QString text;
    while (text.size() < 1000) // 1,000 UTF-16 units = 2 KB
        text += QStringLiteral("周报 meeting notes 记事 line of text\r\n");
    for (int i = 0; i < count; ++i) {
        const QString path = TDataManager::NewFileName(data);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(textcodec::encode(TPageFile::format(i, QStringLiteral("页面%1").arg(i), text),
                                  FileEncoding));
    }
    return data;
}

void BM_ScanAndGetPages(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TDataManager store(data);
        TPageItems pages = store.GetPages();
        benchmark::DoNotOptimize(pages);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanAndGetPages)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Scan(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TDataManager store(data);
        benchmark::DoNotOptimize(store);
    }
}
BENCHMARK(BM_Scan)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_GetPages(benchmark::State &state)
{
    QTemporaryDir dir;
    const TDataManager store(makeDataFolder(dir, static_cast<int>(state.range(0))));
    for (auto _ : state) {
        TPageItems pages = store.GetPages();
        benchmark::DoNotOptimize(pages);
    }
}
BENCHMARK(BM_GetPages)->Arg(1000)->Unit(benchmark::kMillisecond);

// Renumbering a store whose files already carry their numbers (the usual case after a
// restart) and one where every number changes (the first of 1,000 tabs dragged to the end).
void BM_Renumber(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir, static_cast<int>(state.range(0)));
    TDataManager store(data);
    for (auto _ : state)
        store.Renumber();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Renumber)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_MoveFirstPageToEnd(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString data = makeDataFolder(dir, static_cast<int>(state.range(0)));
    TDataManager store(data);
    for (auto _ : state)
        store.MovePage(0, store.Count() - 1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MoveFirstPageToEnd)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SettingsLoadSave(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Config.ini");
    {
        TBaseConfigMgr seed;
        for (int i = 0; i < state.range(0); ++i)
            seed.WriteString(QStringLiteral("Section%1").arg(i % 10),
                             QStringLiteral("Key%1").arg(i), QStringLiteral("值 value %1").arg(i));
        seed.SaveToFile(path);
    }
    for (auto _ : state) {
        TBaseConfigMgr cfg;
        cfg.LoadFromFile(path);
        cfg.SaveToFile(path);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SettingsLoadSave)->Arg(1000)->Unit(benchmark::kMillisecond);

// A damaged settings file: one section of many keys, or many sections of one key each.
// Loading and saving must stay linear in the size of the file.
enum class Shape { ManyKeys, ManySections };

QString writeLargeSettings(QTemporaryDir &dir, Shape shape, int count)
{
    const QString path = dir.path() + QStringLiteral("/Config.ini");
    QString text;
    if (shape == Shape::ManyKeys)
        text += QStringLiteral("[Config]\r\n");
    for (int i = 0; i < count; ++i) {
        if (shape == Shape::ManySections)
            text += QStringLiteral("[Section%1]\r\n").arg(i);
        text += QStringLiteral("Key%1=值 value %1\r\n").arg(i);
    }
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(textcodec::encode(text, FileEncoding));
    return path;
}

void largeSettingsLoad(benchmark::State &state, Shape shape)
{
    QTemporaryDir dir;
    const QString path = writeLargeSettings(dir, shape, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TBaseConfigMgr cfg;
        cfg.LoadFromFile(path); // reads and writes the file back
        benchmark::DoNotOptimize(cfg);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void largeSettingsSave(benchmark::State &state, Shape shape)
{
    QTemporaryDir dir;
    const QString path = writeLargeSettings(dir, shape, static_cast<int>(state.range(0)));
    TBaseConfigMgr cfg;
    cfg.LoadFromFile(path);
    for (auto _ : state)
        cfg.SaveToFile(path); // reads the file, replaces every section, writes it
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SettingsLoadManyKeys(benchmark::State &state)
{
    largeSettingsLoad(state, Shape::ManyKeys);
}
void BM_SettingsSaveManyKeys(benchmark::State &state)
{
    largeSettingsSave(state, Shape::ManyKeys);
}
void BM_SettingsLoadManySections(benchmark::State &state)
{
    largeSettingsLoad(state, Shape::ManySections);
}
void BM_SettingsSaveManySections(benchmark::State &state)
{
    largeSettingsSave(state, Shape::ManySections);
}
BENCHMARK(BM_SettingsLoadManyKeys)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsSaveManyKeys)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsLoadManySections)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SettingsSaveManySections)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
