// Opening a library of 100,000 trips and 10,000 alerts with two folders in the main window,
// until the whole-log view has painted its first screen. Each iteration also reads the same
// rows with SQLite's C interface (not counted in the time): "raw_ms" is that floor, "x_raw" the
// open's time over it (goal: at most 2), and "check_ms" the page check opening runs.
// Beside it the same library with 60 more folders of about 1,000 trips each and 20 more smart
// folders: opening it pays for the page shown as the plain one does (goal: at most 1.25 times
// its time).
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

void measureOpen(benchmark::State &state, bool manyFolders)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvdl"));
    if (!(manyFolders ? kvbench::buildLargeLibraryWithFolders(path)
                      : kvbench::buildLargeLibrary(path)))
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

void BM_LibraryOpen(benchmark::State &state)
{
    measureOpen(state, false);
}
BENCHMARK(BM_LibraryOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LibraryOpenManyFolders(benchmark::State &state)
{
    measureOpen(state, true);
    state.counters["folders"] = kvbench::ManyFolders + kvbench::ManySmartFolders;
}
BENCHMARK(BM_LibraryOpenManyFolders)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

KV_BENCHMARK_WINDOW_MAIN()
