// Opening a library of 100k trips and 100k alerts and loading both table models, and upgrading
// a version-4 library of 100k trips to the current schema.
#include "benchmain.h"
#include "library/kvdatabase.h"
#include "library/kvtablemodel.h"
#include "support/librarybuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>

namespace {

// One temporary directory for the whole run. Every prepared library and the upgrade copy live in
// it until the program ends.
QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Builds each library only once. The file name carries version, trips and alerts, so (8, 100000,
// 100000) becomes "v8_100000_100000.kvdl" and a second call with the same values reuses that file.
QString prepared(int version, int trips, int alerts)
{
    const QString path =
        workDir().filePath(QStringLiteral("v%1_%2_%3.kvdl").arg(version).arg(trips).arg(alerts));
    if (!QFile::exists(path) && !kvtest::buildLibrary(path, version, {trips, alerts}))
        qFatal("cannot build %s", qPrintable(path));
    return path;
}

void closeDefault()
{
    // Passing false fetches the default connection without opening it, then closes it; the
    // connection stays registered for the next openDatabase.
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
}

void BM_OpenAndSelectBothTables(benchmark::State &state)
{
    const QString path = prepared(8, 100000, 100000);
    for (auto _ : state) {
        if (!openDatabase(path))
            state.SkipWithError("openDatabase failed");
        kvTableModel trips(nullptr, QSqlDatabase::database());
        trips.setTable(QStringLiteral("records"));
        trips.setEditStrategy(QSqlTableModel::OnManualSubmit);
        kvTableModel alerts(nullptr, QSqlDatabase::database());
        alerts.setTable(QStringLiteral("records_alertbook"));
        alerts.setEditStrategy(QSqlTableModel::OnManualSubmit);
        const bool ok = trips.select() && alerts.select();
        if (!ok || trips.rowCount() != 100000 || alerts.rowCount() != 100000)
            state.SkipWithError("select did not load every row");
        benchmark::DoNotOptimize(trips.rowCount() + alerts.rowCount());
        // Clearing both models and closing the connection are left out of the time, so each round
        // measures an open and two full selects starting from a closed library.
        state.PauseTiming();
        trips.clear();
        alerts.clear();
        closeDefault();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenAndSelectBothTables)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_UpgradeVersion4(benchmark::State &state)
{
    const QString source = prepared(4, 100000, 10000);
    const QString copy = workDir().filePath(QStringLiteral("upgrade.kvdl"));
    for (auto _ : state) {
        // A fresh copy of the version-4 file for each round, made outside the time, so every timed
        // open starts from version 4 and not from a file already opened once.
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(source, copy);
        state.ResumeTiming();
        if (!openDatabase(copy))
            state.SkipWithError("upgrade failed");
        state.PauseTiming();
        closeDefault();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UpgradeVersion4)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

KV_BENCHMARK_MAIN()
