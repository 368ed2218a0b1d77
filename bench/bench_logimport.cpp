// Importing a full Trelle log ring (16,380 records: trips with route points, pit stops and
// alerts over the Netherlands and Germany) into a library of 10k trips, with the compiled-in
// world map and synthetic postal-code databases of 500k points in all:
// the import thread from startImport to its end (model snapshot, odometer correction, lookups,
// inserts, commit). Counters: run_ms the thread's run, split into lookup_ms (country, nearest
// postal point, its row, city and street) and insert_ms (the rest: walk, row texts, inserts,
// commit). Postal points are looked up by id through an index on zipcodes.id.
// BM_PitStopChain imports crafted logs (generated here) that join every trip to the next.
// BM_ImportBesideReader imports 20,000 trips of a USB key log while another program reads the
// file every millisecond: lockout_ms is the longest time that reader was kept out.
#include "benchmain.h"
#include "library/devicecoordinates.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvtablemodel.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/triplogbuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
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

// Another program that reads the library file every millisecond, on a connection of its own
// that does not wait for locks, from its start until it is destroyed: how long at most its reads
// were refused because the file was locked.
class OutsideReader
{
public:
    explicit OutsideReader(const QString &path)
        : m_thread(QThread::create([this, path] { poll(path); }))
    {
        m_thread->start();
        while (!m_started.load())
            QThread::yieldCurrentThread();
    }
    ~OutsideReader()
    {
        m_stop = true;
        m_thread->wait();
    }
    qint64 longestLockoutNs() const { return m_longestNs.load(); }

private:
    void poll(const QString &path)
    {
        const QString name = QStringLiteral("bench_outside_reader");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            db.open();
            QSqlQuery read(db);
            read.prepare(QStringLiteral("SELECT value FROM settings WHERE name = 'dbversion'"));
            QElapsedTimer clock;
            clock.start();
            qint64 lockedSince = -1;
            m_started = true;
            while (!m_stop.load()) {
                const bool ok = read.exec() && read.next();
                read.finish();
                const qint64 now = clock.nsecsElapsed();
                if (!ok && lockedSince < 0)
                    lockedSince = now;
                if (ok && lockedSince >= 0) {
                    m_longestNs = std::max(m_longestNs.load(), now - lockedSince);
                    lockedSince = -1;
                }
                QThread::usleep(1000);
            }
            if (lockedSince >= 0)
                m_longestNs = std::max(m_longestNs.load(), clock.nsecsElapsed() - lockedSince);
            // Not a new QSqlQuery(): that one would ask for the GUI thread's connection.
            read.clear();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_started{false};
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_longestNs{0};
};

// Imports log into a fresh copy of the base library once per iteration and reports the
// import thread's own timings; with outsideReader, another program reads the file meanwhile.
void measureImport(benchmark::State &state, const QList<LogRecord> &log, int alertMode,
                   bool outsideReader = false)
{
    Fixture &f = fixture();
    int trips = 0, alerts = 0;
    double runMs = 0, lookupMs = 0, lockoutMs = 0;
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
        std::unique_ptr<OutsideReader> reader;
        if (outsideReader)
            reader = std::make_unique<OutsideReader>(f.workLibrary);
        state.ResumeTiming();

        const bool started = f.import->startImport();
        f.import->wait();

        state.PauseTiming();
        if (reader)
            lockoutMs = std::max(lockoutMs, reader->longestLockoutNs() / 1e6);
        reader.reset();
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
    if (outsideReader)
        state.counters["lockout_ms"] = lockoutMs; // the longest of all iterations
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

// 20,000 trips of a USB key log, into the library of 10k trips, while another program reads.
void BM_ImportBesideReader(benchmark::State &state)
{
    static const QList<LogRecord> log = parseMileageLogFile(kvtest::tripsKeyLog(20000));
    measureImport(state, log, 0, true);
}
BENCHMARK(BM_ImportBesideReader)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

KV_BENCHMARK_MAIN()
