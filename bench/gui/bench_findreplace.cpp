// Replace All on a page of 10 million characters in a shown editor, the whole command: the
// dialog's button, the replacement, the one undoable edit and the editor's layout and
// painting until it is idle again; the undo that brings the old text back; and Find Next. Cases:
// one occurrence per line and four per line (the same text as bench_searchreplace). The page
// is held as the notes window holds a loaded page (its 180,000 lines in groups, see
// TPadMemo::GroupedPageLines) or a pasted one ("pasted", grouped the same way). The
// "block_per_line" cases hold it one block per line, as QPlainTextEdit::setPlainText would;
// there Replace All and its undo take several times longer. Run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/gui/bench_findreplace
#include "gui/dialogs/FindFrm.h"
#include "gui/notes/FindReplace.h"
#include "gui/notes/NotesHost.h"
#include "gui/widgets/PadMemo.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>

#include <benchmark/benchmark.h>

using namespace notavo;

namespace {

constexpr qsizetype kPageLength = 10'000'000;

// The page in the editor's own form (line feeds); the CR LF text is as long, less the CRs.
QString pageText()
{
    QString t;
    t.reserve(kPageLength + 100);
    for (int i = 0; t.size() < kPageLength; ++i)
        t += QStringLiteral("line %1: the quick brown fox jumps over the lazy dog\n").arg(i);
    t.truncate(kPageLength);
    return t;
}

class OnePageHost : public INotesHost
{
public:
    OnePageHost()
        : m_editor(new TPadMemo(&m_window))
    {
        m_window.resize(800, 600);
        m_editor->resize(800, 600);
        m_window.show();
    }
    TPadMemo *ActiveEditor() const override { return m_editor; }
    TPadMemo *EditorAt(int) const override { return m_editor; }
    int PageCount() const override { return 1; }
    QWidget *OwnerWindow() override { return &m_window; }

private:
    QWidget m_window;
    TPadMemo *m_editor;
};

void settle()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// How the page comes into the editor.
enum class Held { Loaded, Pasted, BlockPerLine };

void showPage(TPadMemo *editor, const QString &text, Held held)
{
    switch (held) {
    case Held::Loaded:
        editor->SetPageText(text);
        break;
    case Held::Pasted:
        editor->setPlainText(QString());
        QApplication::clipboard()->setText(text);
        editor->paste();
        editor->document()->clearUndoRedoStacks();
        break;
    case Held::BlockPerLine:
        editor->setPlainText(text);
        break;
    }
}

void BM_ReplaceAllCommand(benchmark::State &state, const char *search, const char *replacement,
                          bool undo, Held held)
{
    static const QString text = pageText();
    OnePageHost host;
    TFindReplace feature(host);
    feature.replace();
    TReplaceForm *form = feature.ReplaceDialog();
    form->FindEdit()->setText(QString::fromLatin1(search));
    form->ReplaceEdit()->setText(QString::fromLatin1(replacement));
    for (auto _ : state) {
        state.PauseTiming();
        showPage(host.ActiveEditor(), text, held);
        settle();
        if (undo) {
            form->ReplaceAllButton()->click();
            settle();
        }
        state.ResumeTiming();
        if (undo)
            host.ActiveEditor()->undo();
        else
            form->ReplaceAllButton()->click();
        settle();
    }
}

BENCHMARK_CAPTURE(BM_ReplaceAllCommand, fox, "FOX", "cat", false, Held::Loaded)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAllCommand, o, "O", "0", false, Held::Loaded)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAllCommand, fox_undo, "FOX", "cat", true, Held::Loaded)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAllCommand, fox_pasted, "FOX", "cat", false, Held::Pasted)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAllCommand, fox_undo_pasted, "FOX", "cat", true, Held::Pasted)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAllCommand, fox_block_per_line, "FOX", "cat", false, Held::BlockPerLine)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReplaceAllCommand, fox_undo_block_per_line, "FOX", "cat", true,
                  Held::BlockPerLine)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);

// Find Next (F3) from the top of the same page to its last line, without regard to case.
void BM_FindNextCommand(benchmark::State &state, Held held)
{
    static const QString text = pageText() + QStringLiteral("\nneedle");
    OnePageHost host;
    TFindReplace feature(host);
    feature.find();
    feature.FindDialog()->FindEdit()->setText(QStringLiteral("NEEDLE"));
    showPage(host.ActiveEditor(), text, held);
    feature.FindDialog()->FindNextButton()->click(); // the search state F3 repeats
    settle();
    for (auto _ : state) {
        host.ActiveEditor()->moveCursor(QTextCursor::Start);
        feature.findNext();
        settle();
    }
}
BENCHMARK_CAPTURE(BM_FindNextCommand, page, Held::Loaded)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindNextCommand, block_per_line, Held::BlockPerLine)
        ->Iterations(3)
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
