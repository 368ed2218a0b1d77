// Server HTML that Qt's own layout takes minutes or more over (tables nested 400 deep, one
// table with cellpadding=100000000, 1 MiB each of nested lists, divs and blockquotes and of
// text without a tag), that it reads as structure (U+FDD0, U+FDD1, U+FFFC, U+2028, U+2029) or
// that is costly to shape (scripts and directions in turn, stacks of combining marks), measured
// as the GUI thread is held by it: the linear pass alone; the pass with the text shown in a
// server text view of the dialogs' size, laid out in full and painted; and that view resized
// to the other size and back, laid out and painted again. Goal: under a second each (the
// longest iteration, "longest_ms"), with the words visible.
#include "devicepanels/kvserverhtml.h"
#include "devicepanels/kvservertextview.h"
#include "support/hostilehtml.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextDocument>

#include <algorithm>

namespace {

// The licence dialog's view, the narrowest of the three: the most lines.
const QSize ViewSize(461, 201);
// A window made larger.
const QSize WideSize(700, 400);

void pass(benchmark::State &state, const kvtest::HostileHtml &hostile)
{
    const QString html = QString::fromUtf8(hostile.html);
    qsizetype kept = 0;
    for (auto _ : state) {
        const QString safe = kvSafeServerHtml(html);
        kept = safe.size();
        benchmark::DoNotOptimize(safe.constData());
    }
    state.counters["input_chars"] = double(html.size());
    state.counters["kept_chars"] = double(kept);
}

// Lays the view out in full and paints it: what the GUI thread does before it answers again.
void layOutAndPaint(kvServerTextView &view)
{
    benchmark::DoNotOptimize(view.document()->size());
    benchmark::DoNotOptimize(view.grab());
}

void shown(benchmark::State &state, const kvtest::HostileHtml &hostile)
{
    const QString html = QString::fromUtf8(hostile.html);
    kvServerTextView view;
    view.resize(ViewSize);
    view.show();
    QCoreApplication::processEvents();
    qint64 longest = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        view.setServerHtml(html);
        layOutAndPaint(view);
        longest = std::max(longest, timer.nsecsElapsed());
        state.PauseTiming();
        const bool visible = view.toPlainText().contains(hostile.word);
        view.clear();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!visible) {
            state.SkipWithError("the word is not shown");
            break;
        }
    }
    view.setServerHtml(html);
    state.counters["blocks"] = view.document()->blockCount();
    state.counters["chars"] = view.document()->characterCount();
    state.counters["longest_ms"] = double(longest) / 1e6;
}

void resized(benchmark::State &state, const kvtest::HostileHtml &hostile)
{
    kvServerTextView view;
    view.resize(ViewSize);
    view.show();
    view.setServerHtml(QString::fromUtf8(hostile.html));
    layOutAndPaint(view);
    QCoreApplication::processEvents();
    qint64 longest = 0;
    bool wide = false;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        wide = !wide;
        const qreal before = view.document()->textWidth();
        view.resize(wide ? WideSize : ViewSize);
        QCoreApplication::sendPostedEvents();
        layOutAndPaint(view);
        longest = std::max(longest, timer.nsecsElapsed());
        if (view.document()->textWidth() == before) {
            state.SkipWithError("the view did not take its new width");
            break;
        }
    }
    state.counters["longest_ms"] = double(longest) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QList<kvtest::HostileHtml> samples = kvtest::hostileHtml();
    for (const kvtest::HostileHtml &hostile : samples) {
        for (const auto &[kind, run] :
             {std::pair{"BM_Pass/", &pass}, std::pair{"BM_Shown/", &shown},
              std::pair{"BM_Resized/", &resized}}) {
            benchmark::RegisterBenchmark((std::string(kind) + hostile.name).c_str(), run, hostile)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
