/*
 * Finds the postal-code point nearest to a position in device units. Each added database gets a
 * cache under its lower-cased connection name, holding its points, its radius and a grid of them.
 * nearestPoint() picks the cache named zipdb_ plus the country the world map gives, or the default
 * country, and searches only the grid cells the search box touches. nearestByScan() is the linear
 * scan. The grid search shares its box test, its truncated distance and its preference for the
 * earlier point on ties. findNearestPostalCode() then reads the found id's row through a RowReader
 * and always sets the country.
 */
#include "kvpostalcodelookup.h"

#include "kvdatabase.h"
#include "kvhelpers.h"
#include "kvlocationinfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

namespace {

// Cell size of a database without a radius of its own; the import's default radius.
constexpr quint32 FallbackCellSize = 8000;
// Above this many cells per point the grid is kept in a hash instead of an array.
constexpr quint64 DenseCellsPerPoint = 8;
// Beyond this many cells to visit a plain scan is cheaper.
constexpr quint64 MaxCellsVisited = 64;

quint64 cellKey(quint32 latCell, quint32 lonCell)
{
    // The latitude cell goes in the high 32 bits and the longitude cell in the low, so keys are
    // unique per cell and sort by latitude cell, then longitude cell. Example: (3, 5) becomes 3 <<
    // 32 | 5.
    return (quint64(latCell) << 32) | lonCell;
}

// The box test of the plain scan, literally: strict, on wrapping unsigned values.
inline bool inBox(const PostalCodePoint &p, quint32 longitude, quint32 latitude, quint32 r)
{
    // A point exactly r away on an axis fails. Example: latitude 100 and r 10 pass latitudes 91 to
    // 109.
    return p.latitude < latitude + r && p.latitude > latitude - r && p.longitude < longitude + r &&
           p.longitude > longitude - r;
}

inline qint64 truncatedDistance(const PostalCodePoint &p, quint32 longitude, quint32 latitude)
{
    // The unsigned difference read as a signed 32-bit value gives the signed offset. Example:
    // p.longitude 5 and longitude 8 give 0xFFFFFFFD, read as -3, so 3.
    const double dLon = std::abs(double(qint32(p.longitude - longitude)));
    const double dLat = std::abs(double(qint32(p.latitude - latitude)));
    // The cast truncates. Offsets 3 and 4 give 5; offsets 1 and 1 give 1.414, which becomes 1.
    return qint64(std::sqrt(dLon * dLon + dLat * dLat));
}

} // namespace

KvPostalCodeLookup::KvPostalCodeLookup(const KvLocationInfo *worldMap)
    : m_worldMap(worldMap)
{}

qsizetype KvPostalCodeLookup::nearestByScan(const QList<PostalCodePoint> &points, quint32 longitude,
                                            quint32 latitude, int radius)
{
    // A radius below 1 finds nothing, and so does a radius not set at all.
    if (radius < 1)
        return -1;
    const quint32 r = quint32(radius);
    // Starting at radius accepts only distances strictly below it. Example: with radius 10, a
    // point 6 and 8 away is in the box but at distance 10, so it is rejected. The strict < also
    // keeps the first of equally near points.
    qint64 best = radius;
    qsizetype found = -1;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const PostalCodePoint &p = points.at(i);
        if (!inBox(p, longitude, latitude, r))
            continue;
        const qint64 distance = truncatedDistance(p, longitude, latitude);
        if (distance < best) {
            best = distance;
            found = i;
        }
    }
    return found;
}

PostalCodeGrid KvPostalCodeLookup::buildGrid(const QList<PostalCodePoint> &points, quint32 cellSize)
{
    PostalCodeGrid grid;
    // A cell size of 0 becomes 1, so the divisions below never divide by zero.
    grid.cellSize = std::max<quint32>(cellSize, 1);
    // An empty list leaves order empty, and nearestByGrid() returns -1 at once.
    if (points.isEmpty())
        return grid;
    quint32 lat0 = std::numeric_limits<quint32>::max(), lon0 = lat0, lat1 = 0, lon1 = 0;
    for (const PostalCodePoint &p : points) {
        lat0 = std::min(lat0, p.latitude / grid.cellSize);
        lat1 = std::max(lat1, p.latitude / grid.cellSize);
        lon0 = std::min(lon0, p.longitude / grid.cellSize);
        lon1 = std::max(lon1, p.longitude / grid.cellSize);
    }
    auto cellOf = [&](const PostalCodePoint &p) {
        return std::pair(p.latitude / grid.cellSize, p.longitude / grid.cellSize);
    };
    // The count is taken in 64 bits so a wide spread cannot overflow. Example: 1000 points over 50
    // by 60 cells give 3000 cells, within 8 * 1000 + 1024, so the array layout is used.
    const quint64 cells = (quint64(lat1) - lat0 + 1) * (quint64(lon1) - lon0 + 1);
    if (cells <= DenseCellsPerPoint * quint64(points.size()) + 1024) {
        // Counting sort by cell; filling in list order keeps each cell in list order.
        grid.firstLatCell = lat0;
        grid.firstLonCell = lon0;
        grid.latCells = lat1 - lat0 + 1;
        grid.lonCells = lon1 - lon0 + 1;
        grid.offsets.assign(cells + 1, 0);
        std::vector<quint32> cellIndex(points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            const auto [latCell, lonCell] = cellOf(points.at(i));
            // Row-major index relative to the lowest occupied cell.
            cellIndex[i] = quint32(quint64(latCell - lat0) * grid.lonCells + (lonCell - lon0));
            ++grid.offsets[cellIndex[i] + 1];
        }
        for (quint64 c = 0; c < cells; ++c)
            grid.offsets[c + 1] += grid.offsets[c];
        // A copy of each cell's start serves as its write cursor, so offsets stays intact.
        std::vector<quint32> next(grid.offsets.begin(), grid.offsets.end() - 1);
        grid.order.resize(points.size());
        for (qsizetype i = 0; i < points.size(); ++i)
            grid.order[next[cellIndex[i]]++] = quint32(i);
    } else {
        // Sparse layout: a stable sort by cell key keeps list order within a cell. Each run of
        // equal keys becomes one hash entry holding its [begin, end) range in order.
        std::vector<std::pair<quint64, quint32>> keyed(points.size());
        for (qsizetype i = 0; i < points.size(); ++i) {
            const auto [latCell, lonCell] = cellOf(points.at(i));
            keyed[i] = {cellKey(latCell, lonCell), quint32(i)};
        }
        std::stable_sort(keyed.begin(), keyed.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        grid.order.resize(keyed.size());
        for (size_t i = 0; i < keyed.size();) {
            size_t end = i;
            while (end < keyed.size() && keyed[end].first == keyed[i].first) {
                grid.order[end] = keyed[end].second;
                ++end;
            }
            grid.sparse.emplace(keyed[i].first, std::pair(quint32(i), quint32(end)));
            i = end;
        }
    }
    // Copies the points in grid order so each cell's points lie together. order[k] maps position k
    // back to the list index.
    grid.cellPoints.reserve(grid.order.size());
    for (quint32 i : grid.order)
        grid.cellPoints.push_back(points.at(i));
    return grid;
}

qsizetype KvPostalCodeLookup::nearestByGrid(const PostalCodeCache &cache, quint32 longitude,
                                            quint32 latitude, int radius)
{
    if (radius < 1)
        return -1;
    const quint32 r = quint32(radius);
    constexpr quint32 Max = std::numeric_limits<quint32>::max();
    // Where the box bounds wrap around, the plain scan's strict box test passes no point.
    if (latitude < r || longitude < r || latitude > Max - r || longitude > Max - r)
        return -1;
    const PostalCodeGrid &grid = cache.grid;
    if (grid.order.empty())
        return -1;
    // A point in the box lies strictly within r of the position on both axes.
    const quint32 latFrom = (latitude - r + 1) / grid.cellSize;
    const quint32 latTo = (latitude + r - 1) / grid.cellSize;
    const quint32 lonFrom = (longitude - r + 1) / grid.cellSize;
    const quint32 lonTo = (longitude + r - 1) / grid.cellSize;
    // A cell size much smaller than the radius means many cells. Example: r 8000 with cell size
    // 1000 gives about 17 by 17 = 289 cells, so the linear scan is cheaper.
    if ((quint64(latTo) - latFrom + 1) * (quint64(lonTo) - lonFrom + 1) > MaxCellsVisited)
        return nearestByScan(cache.points, longitude, latitude, radius);

    qint64 best = radius;
    qsizetype found = -1;
    auto visit = [&](quint32 begin, quint32 end) {
        for (quint32 k = begin; k < end; ++k) {
            const PostalCodePoint &p = grid.cellPoints[k];
            if (!inBox(p, longitude, latitude, r))
                continue;
            const quint32 i = grid.order[k];
            const qint64 distance = truncatedDistance(p, longitude, latitude);
            // Cells come in any order: on equal distances the earlier point wins.
            if (distance < best || (distance == best && found >= 0 && i < found)) {
                best = distance;
                found = i;
            }
        }
    };
    for (quint32 latCell = latFrom; latCell <= latTo; ++latCell) {
        for (quint32 lonCell = lonFrom; lonCell <= lonTo; ++lonCell) {
            // buildGrid() sets latCells only for the array layout; otherwise the hash is searched.
            if (grid.latCells) {
                // Cells outside the occupied range hold no points. Comparing before subtracting
                // keeps row and column from wrapping.
                if (latCell < grid.firstLatCell || lonCell < grid.firstLonCell)
                    continue;
                const quint64 row = latCell - grid.firstLatCell;
                const quint64 column = lonCell - grid.firstLonCell;
                if (row >= grid.latCells || column >= grid.lonCells)
                    continue;
                const quint64 c = row * grid.lonCells + column;
                visit(grid.offsets[c], grid.offsets[c + 1]);
            } else {
                const auto it = grid.sparse.find(cellKey(latCell, lonCell));
                if (it != grid.sparse.end())
                    visit(it->second.first, it->second.second);
            }
        }
    }
    // found is an index into cache.points, because order maps grid positions back to the list.
    return found;
}

void KvPostalCodeLookup::loadDatabases()
{
    // Looks for databases in the application's folder.
    loadDatabases(applicationDir());
}

void KvPostalCodeLookup::loadDatabases(const QString &folder)
{
    for (const QSqlDatabase &database : postalCodeDatabases(folder))
        addDatabase(database);
}

void KvPostalCodeLookup::addDatabase(const QSqlDatabase &database)
{
    // A radius setting that does not convert to a number gives 0. insertCache() then uses
    // FallbackCellSize, and nearestPoint() uses the caller's default radius.
    addDatabase(database, getSetting(QStringLiteral("radius"), database).toInt());
}

void KvPostalCodeLookup::addDatabase(const QSqlDatabase &database, int radius)
{
    // A database already cached under this name is not read again.
    if (m_caches.contains(database.connectionName().toLower()))
        return;
    insertCache(database, radius, loadPostalCodePoints(database));
}

void KvPostalCodeLookup::addDatabaseThroughClone(const QSqlDatabase &database)
{
    // The points are read through a cloned connection created on the calling thread, under a name
    // the atomic counter keeps unique. The cache still keeps the original connection.
    if (m_caches.contains(database.connectionName().toLower()))
        return;
    static std::atomic<int> clones{0};
    const QString name =
        QStringLiteral("%1_reader_%2").arg(database.connectionName()).arg(++clones);
    {
        // The inner scope destroys reader before removeDatabase(), so Qt removes a connection no
        // handle still uses.
        QSqlDatabase reader = QSqlDatabase::cloneDatabase(database.connectionName(), name);
        // If the clone fails to open, no cache is added, and a later call can try again.
        if (reader.open()) {
            const int radius = getSetting(QStringLiteral("radius"), reader).toInt();
            insertCache(database, radius, loadPostalCodePoints(reader));
            reader.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void KvPostalCodeLookup::insertCache(const QSqlDatabase &database, int radius,
                                     QList<PostalCodePoint> points)
{
    // Two files whose codes differ only in case: the first one listed serves the country.
    const QString key = database.connectionName().toLower();
    if (m_caches.contains(key))
        return;
    PostalCodeCache cache;
    cache.database = database;
    cache.points = std::move(points);
    cache.radius = radius;
    // With the cell size equal to the radius, the box of width 2r - 1 spans at most 3 cells per
    // axis. That makes 9 cells, well under MaxCellsVisited, so the grid is searched rather than
    // scanned.
    cache.grid = buildGrid(cache.points, radius >= 1 ? quint32(radius) : FallbackCellSize);
    m_caches.insert(key, cache);
}

kvLocation KvPostalCodeLookup::findNearestPostalCode(quint32 longitude, quint32 latitude,
                                                     int defaultRadius,
                                                     const QString &defaultCountry) const
{
    // Reads the row from the cache's own connection, or from a default QSqlDatabase when the key
    // is not cached.
    return findNearestPostalCode(
        longitude, latitude, defaultRadius, defaultCountry,
        [this](const QString &key, const QVariant &id) {
            // Not value(): a copy of the cache copies its grid.
            const auto it = m_caches.constFind(key);
            return locationById(id, it == m_caches.constEnd() ? QSqlDatabase() : it->database);
        });
}

KvPostalCodeLookup::NearestPoint
KvPostalCodeLookup::nearestPoint(quint32 longitude, quint32 latitude, int defaultRadius,
                                 const QString &defaultCountry) const
{
    NearestPoint nearest;
    // With no world map, or no country there, the default country is used.
    QString country =
        m_worldMap ? m_worldMap->countryAtDevice(longitude, latitude).toLower() : QString();
    if (country.isEmpty())
        country = defaultCountry;
    // Codes are matched in lower case, so "zipcodes_NL.sqlite" serves "nl" too.
    const auto it = m_caches.constFind(QStringLiteral("zipdb_%1").arg(country).toLower());
    if (it != m_caches.constEnd()) {
        nearest.key = it.key();
        // A database without a radius of its own uses the caller's default.
        const int radius = it->radius < 1 ? defaultRadius : it->radius;
        const qsizetype found = nearestByGrid(*it, longitude, latitude, radius);
        if (found >= 0)
            nearest.id = it->points.at(found).id;
    }
    // The country is upper-cased and set even when no cache or point was found.
    nearest.country = country.toUpper();
    return nearest;
}

kvLocation KvPostalCodeLookup::findNearestPostalCode(quint32 longitude, quint32 latitude,
                                                     int defaultRadius,
                                                     const QString &defaultCountry,
                                                     const RowReader &readRow) const
{
    return locationAt(nearestPoint(longitude, latitude, defaultRadius, defaultCountry), readRow);
}

kvLocation KvPostalCodeLookup::locationAt(const NearestPoint &nearest, const RowReader &readRow)
{
    kvLocation result;
    // Without a found id no row is read, and the result carries only the country.
    if (nearest.id.isValid())
        result = readRow(nearest.key, nearest.id);
    result.setCountry(nearest.country);
    return result;
}
