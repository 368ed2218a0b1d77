// Opening a library of 100,000 trips and 10,000 alerts with two folders in the main window,
// until the whole-log view has painted its first screen. Each iteration also reads the same
// rows with SQLite's C interface (not counted in the time): "raw_ms" is that floor, "x_raw" the
// open's time over it (goal: at most 2), and "check_ms" the page check opening runs.
#include "bench/benchfixtures.h"
#include "bench/benchwidgetsmain.h"
#include "bench/benchwindow.h"
#include "shell/korvanedesktop.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QStackedLayout>
#include <QTemporaryDir>

namespace {

constexpr int Trips = kvbench::LibraryTrips;
constexpr int Alerts = kvbench::LibraryAlerts;

void BM_LibraryOpen(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvdl"));
    if (!kvbench::buildLargeLibrary(path))
        qFatal("cannot build the library");

    KorvaneDesktop window(nullptr, kvbench::simulatedWindowSetup(dir.path()));
    window.show();
    QCoreApplication::processEvents();

    double openNs = 0;
    double rawNs = 0;
    double checkNs = 0;
    for (auto _ : state) {
        rawNs += double(kvbench::rawReadNs(path));
        checkNs += double(kvbench::quickCheckNs(path));
        QElapsedTimer timer;
        timer.start();
        if (!window.libraryOpen(path))
            qFatal("the library did not open");
        // The first screen of the shown page, painted.
        QWidget *page = window.pageStack()->currentWidget();
        benchmark::DoNotOptimize(page->grab());
        const qint64 ns = timer.nsecsElapsed();
        openNs += double(ns);
        state.SetIterationTime(double(ns) / 1e9);
        window.libraryClose();
    }
    const double runs = double(state.iterations());
    state.counters["raw_ms"] = rawNs / runs / 1e6;
    state.counters["x_raw"] = openNs / rawNs;
    state.counters["check_ms"] = checkNs / runs / 1e6;
    state.counters["trips"] = Trips;
    state.counters["alerts"] = Alerts;
}
BENCHMARK(BM_LibraryOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

KV_BENCHMARK_WINDOW_MAIN()
