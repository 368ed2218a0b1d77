// Server HTML that Qt's own layout takes minutes or more over (tables nested 400 deep, one
// table with cellpadding=100000000, 1 MiB each of nested lists, divs and blockquotes and of
// text without a tag), measured as the GUI thread is held by it: the linear pass alone, and the
// pass with the text shown in a server text view of the dialogs' size, laid out in full and
// painted. Goal: under a second each, with the words visible.
#include "devicepanels/kvserverhtml.h"
#include "devicepanels/kvservertextview.h"
#include "support/hostilehtml.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextDocument>

namespace {

// The licence dialog's view, the narrowest of the three: the most lines.
const QSize ViewSize(461, 201);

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

void shown(benchmark::State &state, const kvtest::HostileHtml &hostile)
{
    const QString html = QString::fromUtf8(hostile.html);
    kvServerTextView view;
    view.resize(ViewSize);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        view.setServerHtml(html);
        benchmark::DoNotOptimize(view.document()->size());
        benchmark::DoNotOptimize(view.grab());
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
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QList<kvtest::HostileHtml> samples = kvtest::hostileHtml();
    for (const kvtest::HostileHtml &hostile : samples) {
        benchmark::RegisterBenchmark((std::string("BM_Pass/") + hostile.name).c_str(), pass,
                                     hostile)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("BM_Shown/") + hostile.name).c_str(), shown,
                                     hostile)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
