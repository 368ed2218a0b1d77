// Location lookups on the compiled-in world map and a synthetic postal-code database:
// - country lookup (indexed) against the plain algorithm of box scan then polygon tests
//   (the single-candidate shortcut, records 183 and 239 kept out of the box scan, per-polygon
//   odd-even tests), over 1 million random land points in Europe and 1 million worldwide;
// - nearest postal code (grid) against the linear scan on 500k points over the Netherlands,
//   answers compared for 100k queries;
// - start-up cost: loading the map and its index, loading the points and building the grid.
// The Google Benchmark figures come first; a summary with medians and ratios follows.
#include "bench/benchfixtures.h"
#include "library/devicecoordinates.h"
#include "library/kvlocationinfo.h"
#include "library/kvpostalcodelookup.h"
#include "library/kvshapefile.h"
#include "library/postalcodedatabase.h"
#include "support/postalcodedatabasebuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Each region gets one million land points. The plain algorithm is timed and compared only on the
// first ReferenceSample of them, and the postal scan only on the first 10,000 queries.
constexpr int LandPoints = 1000000;
constexpr int ReferenceSample = 20000;
constexpr int PostalPoints = kvbench::PostalPoints;
constexpr int PostalQueries = 100000;

// Everything the country benchmarks share: the loaded map with its index, a separately opened
// shape file for plainCountryAt, the two point sets, and the time of the first map load.
struct World
{
    std::unique_ptr<KvLocationInfo> map;
    std::unique_ptr<KvShapeFile> plainFile; // read by the plain algorithm
    std::vector<QPointF> europe, worldwide;
    double loadMs = 0;
};

// Members are destroyed in reverse order, so the cache goes before the directory holding its
// database file.
struct Postal
{
    QTemporaryDir dir;
    PostalCodeCache cache;
    std::vector<std::pair<quint32, quint32>> queries; // longitude, latitude
    double loadPointsMs = 0, buildGridMs = 0;
};

// Set in main before any benchmark is registered. The benchmark functions dereference them without
// checks.
World *world = nullptr;
Postal *postal = nullptr;

// The country lookup as first specified: no index, boxes first, one candidate taken
// without a polygon test, 183 and 239 only when no other box holds the point.
QString plainCountryAt(KvShapeFile &file, const QStringList &codes, double lon, double lat)
{
    // Maps longitude −180 to 180 onto x 0 to 360, and latitude 90 to −90 onto y 0 to 180, with y
    // growing southward.
    const QPointF p(lon + 180, 90 - lat);
    QList<int> candidates;
    for (int i = 0; i < file.recordCount(); ++i) {
        // These two records are left out of the box scan and tried only when no other box holds
        // the point.
        if (i == 183 || i == 239)
            continue;
        const KvShapeRecord *r = file.record(i);
        if (!r)
            continue;
        // The height minY − maxY is negative, and normalized() turns the box right side up. For a
        // box of lon 3..7 and lat 50..54, the corners become (183, 36) to (187, 40), and lon 5,
        // lat 52 maps to (185, 38), which lies inside.
        const QRectF box(QPointF(r->minX + 180, 90 - r->minY),
                         QSizeF(r->maxX - r->minX, r->minY - r->maxY));
        if (box.normalized().contains(p))
            candidates.append(i);
    }
    if (candidates.isEmpty())
        candidates << 183 << 239;
    // A lone candidate is answered from its box alone, with no polygon test. This is one of the
    // shortcuts the summary counts as differences from the indexed lookup.
    if (candidates.size() == 1)
        return codes.at(candidates.first());
    for (int i : candidates) {
        const KvShapeRecord *r = file.record(i);
        if (!r)
            continue;
        for (const QPolygonF &part : r->parts)
            if (part.containsPoint(p, Qt::OddEvenFill))
                return codes.at(i);
    }
    // A null QString means no polygon held the point.
    return QString();
}

// Rejection sampling: draw uniformly in the box and keep a point only when the indexed lookup
// gives a country, until LandPoints are kept. The map must be loaded first, and the fixed seed
// makes every run use the same points.
std::vector<QPointF> landPoints(double lon0, double lon1, double lat0, double lat1, quint32 seed)
{
    QRandomGenerator random(seed);
    std::vector<QPointF> points;
    points.reserve(LandPoints);
    while (int(points.size()) < LandPoints) {
        const double lon = lon0 + random.generateDouble() * (lon1 - lon0);
        const double lat = lat0 + random.generateDouble() * (lat1 - lat0);
        if (!world->map->countryAt(lon, lat).isNull())
            points.emplace_back(lon, lat);
    }
    return points;
}

void setUpWorld()
{
    world = new World;
    QElapsedTimer timer;
    timer.start();
    world->map = std::make_unique<KvLocationInfo>();
    if (!world->map->load())
        qFatal("world map does not load");
    // Only the map load and its index are timed; opening the plain shape file comes after.
    world->loadMs = timer.nsecsElapsed() / 1e6;
    world->plainFile =
        std::make_unique<KvShapeFile>(QStringLiteral(":/resources/10m-admin-0-countries.shp"));
    world->plainFile->open();
    // Europe is lon −11 to 40 and lat 35 to 71 with seed 1. Worldwide covers the whole globe with
    // seed 2.
    world->europe = landPoints(-11, 40, 35, 71, 1);
    world->worldwide = landPoints(-180, 180, -90, 90, 2);
}

void setUpPostal()
{
    postal = new Postal;
    // One generator with seed 3 produces the positions first and the queries after, so both
    // sequences repeat from run to run.
    QRandomGenerator random(3);
    const QList<QPair<quint32, quint32>> positions =
        kvbench::netherlandsPositions(PostalPoints, random);
    const kvbench::DeviceBox box = kvbench::netherlandsBox();
    const quint32 lon0 = box.lon0, lon1 = box.lon1, lat0 = box.lat0, lat1 = box.lat1;
    const QString path = postal->dir.filePath("zipcodes_nl.sqlite");
    // The same 8000 is passed to the database build, the grid, the cache radius and every lookup
    // below.
    if (!kvtest::buildPostalCodeDatabase(path, kvtest::numberedRows(positions), 8000))
        qFatal("cannot build the postal-code database");
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "zipdb_nl");
    db.setDatabaseName(path);
    db.open();

    QElapsedTimer timer;
    timer.start();
    postal->cache.points = loadPostalCodePoints(db);
    postal->loadPointsMs = timer.nsecsElapsed() / 1e6;
    timer.restart();
    postal->cache.grid = KvPostalCodeLookup::buildGrid(postal->cache.points, 8000);
    postal->buildGridMs = timer.nsecsElapsed() / 1e6;
    postal->cache.radius = 8000;
    postal->cache.database = db;
    // Queries fall uniformly in the Netherlands box. bounded(n) gives 0 to n − 1, which is added
    // to the box's lower corner.
    for (int i = 0; i < PostalQueries; ++i)
        postal->queries.emplace_back(lon0 + random.bounded(lon1 - lon0),
                                     lat0 + random.bounded(lat1 - lat0));
}

void BM_CountryIndexed(benchmark::State &state, const std::vector<QPointF> *points)
{
    // Walks the points in order and wraps at the end. With Iterations(LandPoints) set in main,
    // that is exactly one pass.
    size_t i = 0;
    for (auto _ : state) {
        const QPointF &p = (*points)[i];
        benchmark::DoNotOptimize(world->map->countryAt(p.x(), p.y()));
        if (++i == points->size())
            i = 0;
    }
}

void BM_CountryPlain(benchmark::State &state, const std::vector<QPointF> *points)
{
    size_t i = 0;
    for (auto _ : state) {
        const QPointF &p = (*points)[i];
        benchmark::DoNotOptimize(
            plainCountryAt(*world->plainFile, world->map->isoCodes(), p.x(), p.y()));
        // Wraps at ReferenceSample, so only the first 20,000 points are ever asked, once each
        // under Iterations(ReferenceSample).
        if (++i == ReferenceSample)
            i = 0;
    }
}

void BM_PostalGrid(benchmark::State &state)
{
    size_t i = 0;
    for (auto _ : state) {
        const auto &[x, y] = postal->queries[i];
        benchmark::DoNotOptimize(KvPostalCodeLookup::nearestByGrid(postal->cache, x, y, 8000));
        if (++i == postal->queries.size())
            i = 0;
    }
}

void BM_PostalScan(benchmark::State &state)
{
    size_t i = 0;
    for (auto _ : state) {
        const auto &[x, y] = postal->queries[i];
        benchmark::DoNotOptimize(
            KvPostalCodeLookup::nearestByScan(postal->cache.points, x, y, 8000));
        if (++i == postal->queries.size())
            i = 0;
    }
}

void BM_LoadWorldMap(benchmark::State &state)
{
    for (auto _ : state) {
        // A fresh map each round, so every load includes building its index.
        KvLocationInfo map;
        benchmark::DoNotOptimize(map.load());
    }
}

void BM_BuildPostalGrid(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(KvPostalCodeLookup::buildGrid(postal->cache.points, 8000));
}

// Median over batches of `batch` calls of the time per call, in nanoseconds.
template<typename F>
double medianNs(size_t count, size_t batch, F &&call)
{
    // Precondition: count must be at least batch, or perCall stays empty. A remainder shorter than
    // a batch is dropped; for example, 20,000 calls in batches of 100 give 200 batches.
    std::vector<double> perCall;
    for (size_t start = 0; start + batch <= count; start += batch) {
        const auto t0 = std::chrono::steady_clock::now();
        for (size_t i = start; i < start + batch; ++i)
            call(i);
        const auto t1 = std::chrono::steady_clock::now();
        perCall.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / batch);
    }
    // nth_element places the element at size / 2 as if the list were sorted. With 200 batches that
    // is the 101st smallest, the upper of the two middle values.
    std::nth_element(perCall.begin(), perCall.begin() + perCall.size() / 2, perCall.end());
    return perCall[perCall.size() / 2];
}

void summary()
{
    std::printf("\n== Summary (medians over batches of 100 lookups)\n");
    for (const auto &[name, points] :
         {std::pair("Europe", &world->europe), std::pair("worldwide", &world->worldwide)}) {
        const double fast = medianNs(points->size(), 100, [&](size_t i) {
            benchmark::DoNotOptimize(world->map->countryAt((*points)[i].x(), (*points)[i].y()));
        });
        const double plain = medianNs(ReferenceSample, 100, [&](size_t i) {
            benchmark::DoNotOptimize(plainCountryAt(*world->plainFile, world->map->isoCodes(),
                                                    (*points)[i].x(), (*points)[i].y()));
        });
        // Each differing answer adds 1, because the bool converts to 0 or 1.
        size_t differFromScan = 0, differFromPlain = 0;
        for (size_t i = 0; i < points->size(); ++i) {
            const QPointF &p = (*points)[i];
            const QString ours = world->map->countryAt(p.x(), p.y());
            if (i < size_t(ReferenceSample)) {
                differFromScan += ours != world->map->countryAtByScan(p.x(), p.y());
                differFromPlain +=
                    ours != plainCountryAt(*world->plainFile, world->map->isoCodes(), p.x(), p.y());
            }
        }
        std::printf("country, %-9s: indexed %8.0f ns/lookup over %zu land points; plain "
                    "%10.0f ns/lookup over %d; ratio %.0fx\n",
                    name, fast, points->size(), plain, ReferenceSample, plain / fast);
        std::printf("  answers on the %d sampled points: %zu differ from the full scan with the "
                    "same rules, %zu from the plain algorithm (its shortcuts)\n",
                    ReferenceSample, differFromScan, differFromPlain);
    }

    const auto &q = postal->queries;
    const double grid = medianNs(q.size(), 100, [&](size_t i) {
        benchmark::DoNotOptimize(
            KvPostalCodeLookup::nearestByGrid(postal->cache, q[i].first, q[i].second, 8000));
    });
    // The scan is timed on only the first 10,000 queries, but it is compared with the grid on all
    // of them below.
    const double scan = medianNs(10000, 100, [&](size_t i) {
        benchmark::DoNotOptimize(
            KvPostalCodeLookup::nearestByScan(postal->cache.points, q[i].first, q[i].second, 8000));
    });
    size_t differ = 0, found = 0;
    for (const auto &[x, y] : q) {
        const qsizetype a = KvPostalCodeLookup::nearestByGrid(postal->cache, x, y, 8000);
        differ += a != KvPostalCodeLookup::nearestByScan(postal->cache.points, x, y, 8000);
        // A negative index counts as no point found for that query.
        found += a >= 0;
    }
    std::printf("postal, %d points: grid %8.0f ns/lookup, linear scan %10.0f ns/lookup; ratio "
                "%.0fx; %zu of %zu answers differ (%zu found a point)\n",
                PostalPoints, grid, scan, scan / grid, differ, q.size(), found);

    // A second load, timed against world->loadMs, which printed as the first load.
    QElapsedTimer timer;
    timer.start();
    KvLocationInfo map;
    map.load();
    const double mapMs = timer.nsecsElapsed() / 1e6;
    std::printf("start-up: world map load + index %.1f ms (first load %.1f ms); postal points "
                "read %.1f ms + grid %.1f ms; total %.1f ms\n",
                mapMs, world->loadMs, postal->loadPointsMs, postal->buildGridMs,
                mapMs + postal->loadPointsMs + postal->buildGridMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Setup comes before registration because the country benchmarks take the addresses of the
    // world's point vectors.
    setUpWorld();
    setUpPostal();
    benchmark::RegisterBenchmark("country/indexed/Europe", BM_CountryIndexed, &world->europe)
        ->Iterations(LandPoints);
    benchmark::RegisterBenchmark("country/indexed/worldwide", BM_CountryIndexed, &world->worldwide)
        ->Iterations(LandPoints);
    benchmark::RegisterBenchmark("country/plain/Europe", BM_CountryPlain, &world->europe)
        ->Iterations(ReferenceSample);
    benchmark::RegisterBenchmark("country/plain/worldwide", BM_CountryPlain, &world->worldwide)
        ->Iterations(ReferenceSample);
    benchmark::RegisterBenchmark("postal/grid", BM_PostalGrid)->Iterations(PostalQueries);
    benchmark::RegisterBenchmark("postal/scan", BM_PostalScan)->Iterations(10000);
    benchmark::RegisterBenchmark("startup/load world map", BM_LoadWorldMap)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("startup/build postal grid", BM_BuildPostalGrid)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after the Google Benchmark figures, while world and postal are still alive.
    summary();
    benchmark::Shutdown();
    // Teardown order matters: close the connection, drop the cache's copy of it, delete the
    // owners, and call removeDatabase last, once no handle to "zipdb_nl" remains.
    QSqlDatabase::database("zipdb_nl", false).close();
    // Resetting the cache releases its copy of the connection, which it was given in setUpPostal.
    postal->cache = PostalCodeCache();
    delete postal; // removes the temporary database
    delete world;
    QSqlDatabase::removeDatabase("zipdb_nl");
    return 0;
}
