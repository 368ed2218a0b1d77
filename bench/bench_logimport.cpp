// Importing a full Trelle log ring (16,380 records: trips with route points, pit stops and
// alerts over the Netherlands and Germany) into a library of 10k trips, with the compiled-in
// world map and synthetic postal-code databases of 500k points in all:
// the import thread from startImport to its end (model snapshot, odometer correction, lookups,
// inserts, commit). Counters: run_ms the thread's run, split into lookup_ms (country, nearest
// postal point, its row, city and street) and insert_ms (the rest: walk, row texts, inserts,
// commit). Postal points are looked up by id through an index on zipcodes.id.
// BM_PitStopChain imports crafted logs (generated here) that join every trip to the next.
#include "benchmain.h"
#include "library/devicecoordinates.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvtablemodel.h"
#include "support/librarybuilder.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/triplogbuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <memory>

namespace {

constexpr int RingRecords = 16380;
constexpr int ExistingTrips = 10000;
constexpr int ExistingAlerts = 10000;

const QRectF Netherlands(3.4, 50.8, 3.6, 2.6); // x longitude, y latitude, width, height
const QRectF Germany(6.2, 47.4, 8.6, 7.4);

struct Fixture
{
    QTemporaryDir dir;
    QString postalFolder;
    QString baseLibrary;
    QString workLibrary;
    QList<LogRecord> log;
    std::unique_ptr<kvImportRecords> import;
};

quint32 deviceLat(double d)
{
    return quint32(kvcoord::LatitudeOffset + qint64(d * 600000));
}
quint32 deviceLon(double d)
{
    return quint32(kvcoord::LongitudeOffset + qint64(d * 600000));
}

// Postal points spread evenly at random over the area; the radius as the real files keep it.
void buildPostal(const QString &path, const QRectF &area, int points, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<QPair<quint32, quint32>> positions;
    positions.reserve(points);
    for (int i = 0; i < points; ++i)
        positions.append({deviceLon(area.left() + random.bounded(area.width())),
                          deviceLat(area.top() + random.bounded(area.height()))});
    if (!kvtest::buildPostalCodeDatabase(path, kvtest::numberedRows(positions), 8000) ||
        !kvtest::execOnFile(path, {QStringLiteral("CREATE INDEX zipcodes_id ON zipcodes (id)")}))
        qFatal("cannot build %s", qPrintable(path));
}

Fixture &fixture()
{
    static Fixture *f = [] {
        auto *f = new Fixture;
        f->postalFolder = f->dir.filePath(QStringLiteral("postal"));
        QDir().mkpath(f->postalFolder);
        buildPostal(f->postalFolder + QStringLiteral("/zipcodes_nl.sqlite"), Netherlands, 150000,
                    1);
        buildPostal(f->postalFolder + QStringLiteral("/zipcodes_de.sqlite"), Germany, 350000, 2);
        f->baseLibrary = f->dir.filePath(QStringLiteral("base.kvdl"));
        f->workLibrary = f->dir.filePath(QStringLiteral("work.kvdl"));
        if (!kvtest::buildLibrary(f->baseLibrary, kvdb::SchemaVersion,
                                  {ExistingTrips, ExistingAlerts}))
            qFatal("cannot build the library");
        f->log = kvtest::syntheticTripLog(RingRecords, 42, {Netherlands, Germany});
        f->log = f->log.mid(0, RingRecords);
        f->import = std::make_unique<kvImportRecords>(
            QStringLiteral(":/resources/10m-admin-0-countries.shp"),
            QStringLiteral(":/resources/isocodes"), f->postalFolder);
        return f;
    }();
    // Gone with the application object, its temporary folder with it.
    static const bool removedAtEnd = [] {
        qAddPostRoutine([] { delete f; });
        return true;
    }();
    Q_UNUSED(removedAtEnd);
    return *f;
}

int rowCount(const char *table)
{
    QSqlQuery q(QSqlDatabase::database());
    q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    return q.next() ? q.value(0).toInt() : -1;
}

bool freshLibrary()
{
    Fixture &f = fixture();
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    QFile::remove(f.workLibrary);
    return QFile::copy(f.baseLibrary, f.workLibrary) && openDatabase(f.workLibrary);
}

// Imports log into a fresh copy of the base library once per iteration and reports the
// import thread's own timings.
void measureImport(benchmark::State &state, const QList<LogRecord> &log, int alertMode)
{
    Fixture &f = fixture();
    int trips = 0, alerts = 0;
    double runMs = 0, lookupMs = 0;
    int lookups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Google Benchmark allows no timing call after an error: the loop ends with it.
        if (!freshLibrary()) {
            state.SkipWithError("cannot open the library");
            break;
        }
        kvTableModel tripModel(nullptr, QSqlDatabase::database());
        tripModel.setTable(QStringLiteral("records"));
        tripModel.select();
        kvTableModel alertModel(nullptr, QSqlDatabase::database());
        alertModel.setTable(QStringLiteral("records_alertbook"));
        alertModel.select();
        f.import->setMileageLogModel(&tripModel);
        f.import->setAlertBookModel(&alertModel);
        f.import->setRecords(log);
        f.import->setAlertMode(alertMode);
        state.ResumeTiming();

        const bool started = f.import->startImport();
        f.import->wait();

        state.PauseTiming();
        // The import counts as running until its end is announced from the event loop, as in
        // the window: the next iteration's start would be refused before.
        while (f.import->isImporting())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!started || !f.import->importSucceeded()) {
            state.SkipWithError(started ? "import failed" : "import refused");
            break;
        }
        const kvImportRecords::Timings timings = f.import->lastTimings();
        runMs += timings.totalNs / 1e6;
        lookupMs += timings.lookupNs / 1e6;
        lookups = timings.lookups;
        trips = rowCount("records") - ExistingTrips;
        alerts = rowCount("records_alertbook") - ExistingAlerts;
        state.ResumeTiming();
    }
    state.counters["trips"] = trips;
    state.counters["alerts"] = alerts;
    state.counters["lookups"] = lookups;
    // Means per import.
    using benchmark::Counter;
    state.counters["run_ms"] = Counter(runMs, Counter::kAvgIterations);
    state.counters["lookup_ms"] = Counter(lookupMs, Counter::kAvgIterations);
    state.counters["insert_ms"] = Counter(runMs - lookupMs, Counter::kAvgIterations);
}

void BM_ImportThread(benchmark::State &state)
{
    measureImport(state, fixture().log, 1); // alert mode 1, as the Trelle panel imports its ring
}
BENCHMARK(BM_ImportThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A crafted log of state.range(0) records alternating trip summaries and pit stops: all of it
// one trip row whose route and pit-stop lists grow with every record. The import must stay
// linear in it.
void BM_PitStopChain(benchmark::State &state)
{
    const QList<LogRecord> log = kvtest::pitStopChainLog(int(state.range(0)), 7, Netherlands);
    measureImport(state, log, 0);
}
BENCHMARK(BM_PitStopChain)
    ->Arg(8000)
    ->Arg(16000)
    ->Arg(32000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

KV_BENCHMARK_MAIN()
