// Re-filtering the trip view of a library of 100,000 trips: a folder of 10,000 trips (the
// folder's id group, answered by one lookup per row, against the same group asked rule by rule)
// and a smart folder of three rules. Source model: kvTableModel over a temporary library.
#include "benchmain.h"
#include "library/kvcollectioninfo.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvproxyfilter.h"
#include "library/kvtablemodel.h"
#include "tests/support/filterproxymodel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// One folder trip in every ten: Trips / FolderTrips is 10, so the folder holds ids 1, 11, 21, …,
// 99991, which are exactly FolderTrips rows and all of them exist in the table.
constexpr int Trips = 100000;
constexpr int FolderTrips = 10000;

// One shared library, built once through library(). It holds the temporary directory, a table
// model over every trip, and the loaded folder and smart folder that the benchmarks turn into
// proxy filters.
struct Library
{
    // Declared first so it is constructed before the constructor body asks it for the file path.
    QTemporaryDir dir;
    kvTableModel *model = nullptr;
    kvCollectionInfo folder;
    kvCollectionInfo smart;

    Library()
    {
        if (!openDatabase(dir.filePath("bench.kvdl")))
            qFatal("cannot create the library");
        // Every query below goes through the default connection.
        QSqlDatabase db = QSqlDatabase::database();
        // One transaction around all 100,000 inserts, committed once after the loop instead of
        // after each statement.
        db.transaction();
        QSqlQuery insert(db);
        // The thirteen bound values below follow this column order one for one.
        insert.prepare("INSERT INTO records (id, sortid, date, number, type, starttime, "
                       "endtime, duration, startkm, finishkm, distance, zipto, remarks) "
                       "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)");
        double km = 10000;
        for (int i = 1; i <= Trips; ++i) {
            // Distance runs from 0.0 to 199.9 km. For example, i = 1 gives 37 / 10 = 3.7, and i =
            // 100 gives 3700 % 2000 = 1700, which is 170.0.
            const double distance = (i * 37 % 2000) / 10.0;
            insert.addBindValue(i);
            insert.addBindValue(i);
            // Date as "2024MMDD", with month 1 + i % 12 and day 1 + i % 28, both zero-padded; i =
            // 1 gives "20240202".
            insert.addBindValue(QString("2024%1%2")
                                    .arg(1 + i % 12, 2, 10, QChar('0'))
                                    .arg(1 + i % 28, 2, 10, QChar('0')));
            // Number cycles 1 to 4 and type cycles 1 to 3.
            insert.addBindValue(1 + i % 4);
            insert.addBindValue(1 + i % 3);
            insert.addBindValue("083000");
            insert.addBindValue("091500");
            insert.addBindValue("004500");
            // The odometer runs on: each trip starts at the previous finish, and km advances by
            // the same distance after the insert.
            insert.addBindValue(km);
            insert.addBindValue(km + distance);
            insert.addBindValue(distance);
            insert.addBindValue(QString("%1 AB").arg(1000 + i % 9000));
            // Every fifth trip carries the work remark, which the smart folder's remarks rule can
            // match.
            insert.addBindValue(i % 5 == 0 ? "Work: client visit" : "private");
            insert.exec();
            km += distance;
        }
        db.commit();

        // The folder's members are written in their own transaction, after the trips they point to
        // are committed.
        const int folderId = addCollection("Ten thousand", db);
        db.transaction();
        for (int i = 0; i < FolderTrips; ++i)
            addRecordToCollection(folderId, 1 + i * (Trips / FolderTrips), db);
        db.commit();
        folder = loadCollection(folderId, db);

        // Three rules, on the remarks, distance and date columns, with the values the generated
        // trips above can take.
        const int smartId =
            addSmartCollection(kvCollectionInfo(-1, "Long work trips",
                                                {kvSmartFilter("remarks", 1, 1, "work"),
                                                 kvSmartFilter("distance", 12, 2, "50.5"),
                                                 kvSmartFilter("date", 15, 3, "20240301")},
                                                0),
                               db);
        smart = loadSmartCollection(smartId, db);

        model = new kvTableModel(nullptr, db);
        model->setTable("records");
        // The check below makes sure the model holds every row before any benchmark runs, so
        // filters never see a partly loaded table.
        model->select();
        if (model->rowCount() != Trips)
            qFatal("model holds %d rows", model->rowCount());
    }
};

// A function-local static, built on the first call. Each benchmark calls it before its timing
// loop, so the build is never timed.
Library &library()
{
    static Library lib;
    return lib;
}

// The folder group as it is built, plus a last child that is no id rule: the group is then
// asked child by child, as the rules alone would be without the lookup.
QList<kvProxyFilter *> literalFolderFilters(const kvCollectionInfo &folder)
{
    // A child that rejects every row. BM_FolderRefilterRuleByRule still expects exactly 10,000
    // rows, so adding it must leave the group's answer unchanged while making the group ask each
    // child.
    class Never : public kvProxyFilter
    {
    public:
        Never()
            : kvProxyFilter("never", false)
        {}
        bool accepts(const QAbstractProxyModel *, int, const QModelIndex &) const override
        {
            return false;
        }
    };
    QList<kvProxyFilter *> filters = folder.proxyFilters();
    // This relies on the first filter of the folder being a kvProxyFilterGroup; the cast is
    // unchecked.
    static_cast<kvProxyFilterGroup *>(filters.first())->addFilter(new Never);
    return filters;
}

void BM_FolderRefresh(benchmark::State &state)
{
    Library &lib = library();
    kvtest::FilterProxyModel proxy;
    proxy.setSourceModel(lib.model);
    for (auto _ : state) {
        proxy.setFilters(lib.folder.proxyFilters()); // reads the folder's ids again
        benchmark::DoNotOptimize(proxy.rowCount());  // the proxy filters on first use
    }
    // Checked after the loop, on the last set of filters; SkipWithError marks the run as failed
    // instead of stopping the program.
    if (proxy.rowCount() != FolderTrips)
        state.SkipWithError("wrong row count");
    state.counters["rows"] = proxy.rowCount();
}
BENCHMARK(BM_FolderRefresh)->Unit(benchmark::kMillisecond);

// Reading the folder's trip ids and building its filters, without filtering.
void BM_FolderFiltersBuild(benchmark::State &state)
{
    Library &lib = library();
    for (auto _ : state) {
        // No proxy takes these filters, so each round deletes them itself. DoNotOptimize on the
        // list's data keeps the build from being dropped.
        QList<kvProxyFilter *> filters = lib.folder.proxyFilters();
        benchmark::DoNotOptimize(filters.data());
        qDeleteAll(filters);
    }
}
BENCHMARK(BM_FolderFiltersBuild)->Unit(benchmark::kMillisecond);

void BM_FolderRefilter(benchmark::State &state)
{
    Library &lib = library();
    kvtest::FilterProxyModel proxy;
    proxy.setSourceModel(lib.model);
    // The filters are set once, outside the loop, so only the re-filtering is timed and the
    // folder's ids are not read again. Compare with BM_FolderRefresh.
    proxy.setFilters(lib.folder.proxyFilters());
    for (auto _ : state) {
        proxy.refilter();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["rows"] = proxy.rowCount();
}
BENCHMARK(BM_FolderRefilter)->Unit(benchmark::kMillisecond);

// The proxy's own share: the same re-filtering with no filter (every row passes unasked).
void BM_RefilterWithoutFilters(benchmark::State &state)
{
    // A baseline: what refilter costs with no filters, to subtract from the filtered runs.
    Library &lib = library();
    kvtest::FilterProxyModel proxy;
    proxy.setSourceModel(lib.model);
    for (auto _ : state) {
        proxy.refilter();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["rows"] = proxy.rowCount();
}
BENCHMARK(BM_RefilterWithoutFilters)->Unit(benchmark::kMillisecond);

void BM_FolderRefilterRuleByRule(benchmark::State &state)
{
    Library &lib = library();
    kvtest::FilterProxyModel proxy;
    proxy.setSourceModel(lib.model);
    proxy.setFilters(literalFolderFilters(lib.folder));
    for (auto _ : state) {
        proxy.refilter();
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    if (proxy.rowCount() != FolderTrips)
        state.SkipWithError("wrong row count");
    state.counters["rows"] = proxy.rowCount();
}
// Runs exactly one iteration.
BENCHMARK(BM_FolderRefilterRuleByRule)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SmartFolderThreeRules(benchmark::State &state)
{
    Library &lib = library();
    kvtest::FilterProxyModel proxy;
    proxy.setSourceModel(lib.model);
    for (auto _ : state) {
        // Like BM_FolderRefresh, each round builds and sets new filters and filters on rowCount().
        // No fixed row count is checked here.
        proxy.setFilters(lib.smart.proxyFilters());
        benchmark::DoNotOptimize(proxy.rowCount());
    }
    state.counters["rows"] = proxy.rowCount();
}
BENCHMARK(BM_SmartFolderThreeRules)->Unit(benchmark::kMillisecond);

} // namespace

KV_BENCHMARK_MAIN()
