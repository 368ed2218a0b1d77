// The trip views over a library of 100,000 trips: sorting, the first screen of a new view, the
// distance column, re-filtering by folder, smart folder and cleared search, inserting a trip
// before the first one with five folder views open, and taking the rows for print and export.
#include "library/kvcollectioninfo.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "tests/support/recordinserter.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Trips = 100000;
constexpr int FolderTrips = 10000;
constexpr int Folders = 5;
constexpr int DateColumn = 2;
constexpr int StartKmColumn = 8;
constexpr int DistanceColumn = 10;
constexpr int RemarksColumn = 22;

struct Library
{
    QTemporaryDir dir;
    kvTableModel *model = nullptr;
    QList<kvCollectionInfo> folders;
    kvCollectionInfo smart;

    Library()
    {
        if (!openDatabase(dir.filePath("bench.kvdl")))
            qFatal("cannot create the library");
        QList<QVariantMap> trips;
        trips.reserve(Trips);
        double km = 10000;
        for (int i = 1; i <= Trips; ++i) {
            // Distances cycle from 0.0 to 199.9: i = 1 gives 3.7, and i = 100 gives 3700 % 2000 /
            // 10 = 170.0. Because km grows by each distance, every trip starts where the one
            // before it finished.
            const double distance = (i * 37 % 2000) / 10.0;
            // The date is "20" followed by 10 to 23, then two digits from 01 to 12, then two
            // digits from 01 to 28; i = 1 gives "20110202". Every fifth trip carries the work
            // remark, 20,000 trips in all.
            trips << QVariantMap{{"id", i},
                                 {"sortid", i},
                                 {"date", QString("20%1%2%3")
                                              .arg(10 + i % 14)
                                              .arg(1 + i % 12, 2, 10, QChar('0'))
                                              .arg(1 + i % 28, 2, 10, QChar('0'))},
                                 {"number", 1 + i % 4},
                                 {"type", 1 + i % 3},
                                 {"starttime", "083000"},
                                 {"endtime", "091500"},
                                 {"duration", "004500"},
                                 {"startkm", km},
                                 {"finishkm", km + distance},
                                 {"distance", distance},
                                 {"startgps", "108600000:54600000"},
                                 {"remarks", i % 5 == 0 ? "Work: client visit" : "private"}};
            km += distance;
        }
        if (!kvtest::insertTrips(trips))
            qFatal("cannot fill the library");
        QSqlDatabase db = QSqlDatabase::database();
        for (int f = 0; f < Folders; ++f) {
            const int id = addCollection(QString("Folder %1").arg(f), db);
            // Each folder's 10,000 memberships go in one transaction. The ids are 1 + f + 10·i, so
            // folder f holds 1 + f, 11 + f, … up to 99,991 + f, and no two folders share a trip.
            db.transaction();
            for (int i = 0; i < FolderTrips; ++i)
                addRecordToCollection(id, 1 + f + i * (Trips / FolderTrips), db);
            db.commit();
            folders << loadCollection(id, db);
        }
        // The smart folder has three rules, on remarks, distance and date, and gets no memberships
        // here; BM_Refilter times it beside the plain folder.
        const int smartId =
            addSmartCollection(kvCollectionInfo(-1, "Long work trips",
                                                {kvSmartFilter("remarks", 1, 1, "work"),
                                                 kvSmartFilter("distance", 12, 2, "50.5"),
                                                 kvSmartFilter("date", 15, 3, "20150301")},
                                                0),
                               db);
        smart = loadSmartCollection(smartId, db);
        model = new kvTableModel(nullptr, db);
        model->setTable("records");
        // Edits stay in the model until submitAll, which BM_InsertBeforeFirst times on its own.
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setSort(1, Qt::AscendingOrder);
        model->select();
    }
};

Library &library()
{
    // It is built on the first call only, and main makes that call before any benchmark runs.
    static Library *shared = nullptr;
    if (!shared) {
        shared = new Library;
        // Gone with the application object, its temporary folder with it.
        qAddPostRoutine([] {
            // The model was created without a parent, so it is deleted here, before the Library
            // whose temporary folder holds the file it reads.
            delete shared->model;
            delete shared;
            shared = nullptr;
        });
    }
    return *shared;
}

void readFirstRows(const QAbstractItemModel *model, int rows)
{
    // Reads up to rows rows, fewer if the model has fewer, across 27 columns as text.
    for (int r = 0; r < rows && r < model->rowCount(); ++r) {
        for (int c = 0; c < 27; ++c)
            benchmark::DoNotOptimize(model->index(r, c).data().toString());
    }
}

void BM_Sort(benchmark::State &state)
{
    const int column = int(state.range(0));
    const auto order = Qt::SortOrder(state.range(1));
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library().model);
    for (auto _ : state) {
        state.PauseTiming();
        proxy.sort(RemarksColumn); // another column: the keys are read anew
        state.ResumeTiming();
        proxy.sort(column, order);
        benchmark::DoNotOptimize(proxy.index(0, 0).data());
    }
}
// This gives six runs: columns 1, date and start km, each in order 0 (ascending) and 1
// (descending). Reading the first cell makes each run use its sorted result.
BENCHMARK(BM_Sort)
    ->ArgNames({"column", "order"})
    ->ArgsProduct({{1, DateColumn, StartKmColumn}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_NewViewFirstScreen(benchmark::State &state)
{
    for (auto _ : state) {
        // The timed part is building the view, sorting it by date and reading 40 rows; destroying
        // the view is paused out.
        auto view = std::make_unique<kvMileagelogView>(library().model);
        view->resize(1200, 800);
        view->sortByColumn(DateColumn, Qt::DescendingOrder);
        readFirstRows(view->model(), 40);
        state.PauseTiming();
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewViewFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DistanceCell(benchmark::State &state)
{
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library().model);
    proxy.sort(DateColumn, Qt::AscendingOrder);
    int row = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(proxy.index(row, DistanceColumn).data());
        // 7919 is odd and not a multiple of 5, so it is coprime with 100,000. The walk 0, 7919,
        // 15838, … therefore touches every row once per 100,000 iterations, out of order.
        row = (row + 7919) % Trips;
    }
    // With one cell per iteration, items per second are cells per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DistanceCell)->Unit(benchmark::kMicrosecond);

// Re-filtering a view sorted by date, until its row count is known.
void BM_Refilter(benchmark::State &state)
{
    const int which = int(state.range(0)); // 0 folder, 1 smart folder, 2 search cleared
    kvMileagelogView view(library().model);
    view.sortByColumn(DateColumn, Qt::AscendingOrder);
    for (auto _ : state) {
        // Untimed, the view is put back to the state the timed step changes: a work filter for
        // case 2, no folder for cases 0 and 1. Reading the row count here keeps the cost of that
        // reset out of the timed part.
        state.PauseTiming();
        if (which == 2)
            view.setFilters(
                {new kvProxyFilterRule("remarks", kvRule::Contains, "work", kvRule::Text)});
        else
            view.setCollection(kvCollectionInfo());
        benchmark::DoNotOptimize(view.model()->rowCount());
        state.ResumeTiming();
        if (which == 0)
            view.setCollection(library().folders.first());
        else if (which == 1)
            view.setCollection(library().smart);
        else
            view.setFilters({});
        // This is written every iteration, so the last one's count is reported.
        state.counters["rows"] = view.proxyModel()->rowCount();
        readFirstRows(view.model(), 40);
    }
}
BENCHMARK(BM_Refilter)
    ->ArgName("folder_smart_search")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Insert before the first trip with the main view and five folder views open; one model change
// per view, all current again. The renumbering is written on a thread of its own: written_ms is
// the time from the insert's start until the file holds it. Then the next submit of an edit.
void BM_InsertBeforeFirst(benchmark::State &state)
{
    Library &lib = library();
    kvMileagelogView main(lib.model);
    main.sortByColumn(1, Qt::AscendingOrder);
    std::vector<std::unique_ptr<kvMileagelogView>> folderViews;
    for (const kvCollectionInfo &folder : std::as_const(lib.folders)) {
        folderViews.push_back(std::make_unique<kvMileagelogView>(lib.model));
        folderViews.back()->setCollection(folder);
        folderViews.back()->sortByColumn(DateColumn, Qt::DescendingOrder);
        // Each folder view's row count is read once before the loop, so the first timed insert
        // does not pay for its filtering.
        folderViews.back()->model()->rowCount();
    }
    int changes = 0;
    // Every reset, layout, insert, remove and data signal from the six proxies, the main view's
    // and five folder views', adds one; changes_per_view divides the total by six.
    auto count = [&changes] { ++changes; };
    std::vector<QAbstractItemModel *> proxies{main.model()};
    for (auto &v : folderViews)
        proxies.push_back(v->model());
    for (QAbstractItemModel *p : proxies) {
        QObject::connect(p, &QAbstractItemModel::modelReset, count);
        QObject::connect(p, &QAbstractItemModel::layoutChanged, count);
        QObject::connect(p, &QAbstractItemModel::rowsInserted, count);
        QObject::connect(p, &QAbstractItemModel::rowsRemoved, count);
        QObject::connect(p, &QAbstractItemModel::dataChanged, count);
    }
    double submitMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Before each insert, row 0 becomes the only selected row and the current index.
        main.selectionModel()->clear();
        main.selectRow(0);
        main.setCurrentIndex(main.model()->index(0, 0));
        changes = 0;
        QElapsedTimer written;
        state.ResumeTiming();
        written.start();
        // The timed part is the insert plus reading 40 rows from each of the six proxies.
        main.insertRecordBeforeSelection();
        for (QAbstractItemModel *p : proxies)
            readFirstRows(p, 40);
        state.PauseTiming();
        // written_ms runs from before the insert through this wait, so it includes untimed time as
        // well.
        kvTableModel::waitForWrites();
        state.counters["written_ms"] = double(written.nsecsElapsed()) / 1e6;
        state.counters["changes_per_view"] = double(changes) / double(proxies.size());
        // This edit goes through the main view's proxy to its second row and stays pending until
        // the submit below. Counters are overwritten, so the last of the three iterations is the
        // one reported.
        main.model()->setData(main.model()->index(1, RemarksColumn), "edited");
        QElapsedTimer timer;
        timer.start();
        lib.model->submitAll();
        submitMs = double(timer.nsecsElapsed()) / 1e6;
        state.counters["submit_ms"] = submitMs;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InsertBeforeFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_AllRows(benchmark::State &state)
{
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library().model);
    proxy.sort(DateColumn, Qt::DescendingOrder);
    for (auto _ : state) {
        // Each iteration takes the whole 100,000-row list from a proxy sorted by date, descending.
        const QList<RecordRow> rows = proxy.allRows();
        benchmark::DoNotOptimize(rows.size());
    }
}
BENCHMARK(BM_AllRows)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    // The variable is set before QApplication exists, so the views need no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    library(); // built once, outside every measurement
    // Unrecognized flags end the program with status 1 before any benchmark starts.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
