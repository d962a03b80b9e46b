// Widgets over hostile sizes: a tab caption of up to 30,000 characters (painting the strip
// and shortening the caption) and a page whose one line is 100 KB to 10 MB long (opening it
// in the editor with word wrap on and off). Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/gui/bench_gui
// The figures measured on the development machine are in docs/gui.md.
#include "gui/dialogs/MsgBox.h"
#include "gui/shell/GuiFonts.h"
#include "gui/widgets/PadMemo.h"
#include "gui/widgets/PadTabSet.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPixmap>

#include <benchmark/benchmark.h>

using namespace notavo;

namespace {

// A caption without spaces, mixing Latin letters and digits.
QString longCaption(qsizetype length)
{
    QString caption;
    caption.reserve(length);
    for (qsizetype i = 0; i < length; ++i)
        caption.append(QChar(u'a' + static_cast<char16_t>(i % 36 < 26 ? i % 36 : 0)));
    return caption;
}

void BM_ShortenText(benchmark::State &state)
{
    const QString caption = longCaption(state.range(0));
    const QFontMetrics metrics(notesWindowFont());
    for (auto _ : state)
        benchmark::DoNotOptimize(ShortenText(caption, 91, QStringLiteral("..."), metrics));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ShortenText)
        ->RangeMultiplier(10)
        ->Range(100, 10000)
        ->Arg(30000)
        ->Unit(benchmark::kMillisecond);

// One repaint of a notes-window strip whose selected tab has the long caption, as a hover
// change causes it.
void BM_TabStripRepaint(benchmark::State &state)
{
    QWidget parent;
    parent.setFont(notesWindowFont());
    TPadTabSet strip(&parent);
    strip.resize(600, 25);
    strip.SetTabs({QStringLiteral("页面1"), longCaption(state.range(0)), QStringLiteral("页面3")});
    strip.SetTabIndex(1);
    QPixmap target(strip.size());
    for (auto _ : state)
        strip.render(&target);
}
BENCHMARK(BM_TabStripRepaint)
        ->RangeMultiplier(10)
        ->Range(100, 10000)
        ->Arg(30000)
        ->Unit(benchmark::kMillisecond);

// Opening a page: the editor gets the text and is shown, until every pending layout and
// paint has run. Arguments: line length in characters, word wrap (1) or not (0).
void BM_OpenLongLine(benchmark::State &state)
{
    const QString text = longCaption(state.range(0));
    for (auto _ : state) {
        TPadMemo memo;
        memo.resize(800, 600);
        memo.SetWrap(state.range(1) != 0);
        memo.setPlainText(text);
        memo.show();
        QApplication::processEvents();
        memo.moveCursor(QTextCursor::End);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_OpenLongLine)
        ->ArgsProduct({{100'000, 1'000'000, 10'000'000}, {1, 0}})
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

// A message box quoting one word of that many characters (a quick-calculation error on a
// long line): building the box and painting it once.
void BM_MessageBoxLongWord(benchmark::State &state)
{
    const QString text =
            QStringLiteral("表达式错误: 此处 '%1' 有语法错误。").arg(longCaption(state.range(0)));
    for (auto _ : state) {
        TMessageForm form(nullptr, text, MsgKind::Information, MsgButton::Ok, 0);
        benchmark::DoNotOptimize(form.grab());
    }
}
BENCHMARK(BM_MessageBoxLongWord)
        ->Arg(5'000)
        ->Arg(100'000)
        ->Arg(1'000'000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
