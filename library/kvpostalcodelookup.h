#pragma once
// Nearest postal-code point of a position, over the points of every opened postal-code
// database held in memory. Each database's points are also sorted into a grid whose cells are
// as wide as its search radius, so a lookup looks at the few cells around the position
// instead of every point; the answer is the plain scan's (nearestByScan): the smallest
// truncated distance below the radius, the point first in list order on a tie.
#include "library/kvlocation.h"
#include "library/postalcodedatabase.h"

#include <QMap>
#include <functional>
#include <unordered_map>
#include <vector>

class KvLocationInfo;

struct PostalCodeGrid
{
    quint32 cellSize = 0;
    quint32 firstLatCell = 0, firstLonCell = 0;
    quint32 latCells = 0, lonCells = 0; // dense layout when non-zero
    std::vector<quint32> offsets;       // dense: per cell its range in `order`
    std::unordered_map<quint64, std::pair<quint32, quint32>> sparse;
    std::vector<quint32> order; // point positions grouped by cell, ascending within a cell
    std::vector<PostalCodePoint> cellPoints; // the points in that same order, read in sequence
};

struct PostalCodeCache
{
    QSqlDatabase database;
    QList<PostalCodePoint> points;
    int radius = 0; // 0 when the database has none
    PostalCodeGrid grid;
};

class KvPostalCodeLookup
{
public:
    // The world map gives each position its country; without one the default country is used.
    explicit KvPostalCodeLookup(const KvLocationInfo *worldMap = nullptr);

    // Opens every postal-code database of the folder (by default the application folder) and
    // adds it.
    void loadDatabases();
    void loadDatabases(const QString &folder);
    // Reads the database's points and its "radius" setting (0 when missing or no number)
    // and builds its grid.
    void addDatabase(const QSqlDatabase &database);
    void addDatabase(const QSqlDatabase &database, int radius);
    // The same for a database whose connection may belong to another thread: its points and
    // "radius" are read through a connection of the calling thread cloned from it, which is
    // removed again. The cache keeps the database given.
    void addDatabaseThroughClone(const QSqlDatabase &database);
    const QMap<QString, PostalCodeCache> &caches() const { return m_caches; }

    kvLocation findNearestPostalCode(quint32 longitude, quint32 latitude, int defaultRadius,
                                     const QString &defaultCountry) const;
    // The same, reading the row found through readRow (cache key, zipcodes.id) instead of the
    // cache's own connection: a thread that has its own connections to the databases.
    using RowReader = std::function<kvLocation(const QString &key, const QVariant &id)>;
    kvLocation findNearestPostalCode(quint32 longitude, quint32 latitude, int defaultRadius,
                                     const QString &defaultCountry, const RowReader &readRow) const;

    // The search without the row read: the cache key of the country's database (empty when
    // there is none), the zipcodes.id of the point found (none: invalid) and the country in
    // upper case, which the location gets whether or not a point was found.
    struct NearestPoint
    {
        QString key;
        QVariant id;
        QString country;
    };
    NearestPoint nearestPoint(quint32 longitude, quint32 latitude, int defaultRadius,
                              const QString &defaultCountry) const;
    // The location of a point nearestPoint found, its row read through readRow.
    static kvLocation locationAt(const NearestPoint &nearest, const RowReader &readRow);

    // Position in the list of the nearest point, or -1.
    static qsizetype nearestByScan(const QList<PostalCodePoint> &points, quint32 longitude,
                                   quint32 latitude, int radius);
    static qsizetype nearestByGrid(const PostalCodeCache &cache, quint32 longitude,
                                   quint32 latitude, int radius);
    static PostalCodeGrid buildGrid(const QList<PostalCodePoint> &points, quint32 cellSize);

private:
    void insertCache(const QSqlDatabase &database, int radius, QList<PostalCodePoint> points);

    const KvLocationInfo *m_worldMap;
    QMap<QString, PostalCodeCache> m_caches; // keyed by lower-case connection name
};
