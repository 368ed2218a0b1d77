// The footer's distance totals of a trip page over the start-up library (100,000 trips): the
// whole log in record order (as a library opens), sorted by date descending, and one trip type
// only. Each opening of a library and each edit of a trip asks for them once.
#include "bench/benchfixtures.h"
#include "library/kvdatabase.h"
#include "library/kvproxyfilter.h"
#include "library/kvtablemodel.h"
#include "views/kvmileagelogproxymodel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int SortIdColumn = 1;
constexpr int DateColumn = 2;

struct Library
{
    QTemporaryDir dir;
    kvTableModel *model = nullptr;

    Library()
    {
        const QString path = dir.filePath(QStringLiteral("bench.kvdl"));
        if (!kvbench::buildLargeLibrary(path) || !openDatabase(path))
            qFatal("cannot build the library");
        model = new kvTableModel(nullptr, QSqlDatabase::database());
        model->setTable(QStringLiteral("records"));
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setSort(SortIdColumn, Qt::AscendingOrder);
        model->select();
    }
    ~Library() { delete model; }
};

// Made on first use and removed before the program ends, its temporary folder with it.
std::unique_ptr<Library> &sharedLibrary()
{
    static std::unique_ptr<Library> shared;
    return shared;
}

Library &library()
{
    std::unique_ptr<Library> &shared = sharedLibrary();
    if (!shared)
        shared = std::make_unique<Library>();
    return *shared;
}

enum Page { RecordOrder, DateDescending, OneType };

void BM_DistanceTotals(benchmark::State &state)
{
    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(library().model);
    switch (Page(state.range(0))) {
    case RecordOrder:
        proxy.sort(SortIdColumn, Qt::AscendingOrder);
        break;
    case DateDescending:
        proxy.sort(DateColumn, Qt::DescendingOrder);
        break;
    case OneType:
        proxy.sort(SortIdColumn, Qt::AscendingOrder);
        proxy.setFilters({new kvProxyFilterRule("type", 3, "2", 5)});
        break;
    }
    // The rows filtered and sorted before: only the totals are measured.
    state.counters["rows"] = proxy.rowCount();
    for (auto _ : state) {
        const kvMileagelogProxyModel::DistanceTotals totals = proxy.distanceTotals();
        benchmark::DoNotOptimize(totals.all);
    }
}
BENCHMARK(BM_DistanceTotals)
    ->ArgName("page")
    ->DenseRange(RecordOrder, OneType)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    sharedLibrary().reset();
    return 0;
}
