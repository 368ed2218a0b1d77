// The check a library gets when it is opened, on the library bench/startup opens (100,000
// trips, 10,000 alerts, two folders): SQLite's quick check of its pages alone, and the whole
// openDatabase that runs it.
#include "bench/benchfixtures.h"
#include "benchmain.h"
#include "library/kvdatabase.h"

#include <benchmark/benchmark.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The directory and path are statics set on the first call, and the exists check builds the file
// only once. Both benchmarks therefore share one library that lasts the whole run.
const QString &largeLibrary()
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("startup.kvdl"));
    if (!QFile::exists(path) && !kvbench::buildLargeLibrary(path))
        qFatal("cannot build the library");
    return path;
}

void BM_QuickCheck(benchmark::State &state)
{
    const QString connection = QStringLiteral("bench_quickcheck");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(largeLibrary());
        if (!db.open())
            qFatal("cannot open the library");
        for (auto _ : state) {
            QSqlQuery q(db);
            // quick_check(1) reports at most one problem row and returns the single row "ok" when
            // there is none.
            if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")) || !q.next() ||
                q.value(0).toString() != QLatin1String("ok"))
                state.SkipWithError("the check failed");
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OpenDatabase(benchmark::State &state)
{
    const QString path = largeLibrary();
    for (auto _ : state) {
        if (!openDatabase(path))
            state.SkipWithError("openDatabase failed");
        state.PauseTiming();
        // Closing is left out of the time, so each round's openDatabase starts with the default
        // connection closed.
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

KV_BENCHMARK_MAIN()
