#include "bench/benchfixtures.h"

#include "library/devicecoordinates.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "tests/support/librarybuilder.h"
#include "tests/support/postalcodedatabasebuilder.h"

#include <QRandomGenerator>
#include <QSqlDatabase>

namespace kvbench {

bool buildLargeLibrary(const QString &path)
{
    if (!kvtest::buildLibrary(path, kvdb::SchemaVersion, {LibraryTrips, LibraryAlerts}))
        return false;
    const QString connection = QStringLiteral("kvbench_folders");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            const int work = addCollection(QStringLiteral("Work"), db);
            const int home = addCollection(QStringLiteral("Home"), db);
            db.transaction();
            for (int id = 1; id <= LibraryTrips; id += 7)
                addRecordToCollection(id % 2 ? work : home, id, db);
            ok = db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

DeviceBox netherlandsBox()
{
    // About 3.3-7.2 E, 50.75-53.5 N.
    return {kvcoord::LongitudeOffset + 33 * kvcoord::UnitsPerDegree / 10,
            kvcoord::LongitudeOffset + 72 * kvcoord::UnitsPerDegree / 10,
            kvcoord::LatitudeOffset + 5075 * kvcoord::UnitsPerDegree / 100,
            kvcoord::LatitudeOffset + 535 * kvcoord::UnitsPerDegree / 10};
}

QList<QPair<quint32, quint32>> netherlandsPositions(int count, QRandomGenerator &random)
{
    const DeviceBox box = netherlandsBox();
    QList<QPair<quint32, quint32>> positions;
    positions.reserve(count);
    for (int i = 0; i < count; ++i)
        positions.append({box.lon0 + random.bounded(box.lon1 - box.lon0),
                          box.lat0 + random.bounded(box.lat1 - box.lat0)});
    return positions;
}

bool buildNetherlandsPostalDatabase(const QString &path)
{
    QRandomGenerator random(3);
    return kvtest::buildPostalCodeDatabase(
        path, kvtest::numberedRows(netherlandsPositions(PostalPoints, random)), 8000);
}

} // namespace kvbench
