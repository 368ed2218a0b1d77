/*
 * Builds the large benchmark library, its folders and a postal-code database, and measures the
 * floor for reading a library. Each library writer opens its own named Qt SQLite connection inside
 * a block, so the QSqlDatabase handle is gone before removeDatabase. The folder inserts run in one
 * transaction each and stop at the first failure. rawReadNs and quickCheckNs time a read-only
 * sqlite3 connection from open to close through timedOnConnection, which runs readAll over each
 * query. Postal positions come from a generator with a fixed seed, so every build writes the same
 * database.
 */
#include "bench/benchfixtures.h"

#include "library/devicecoordinates.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvrulecodes.h"
#include "tests/support/librarybuilder.h"
#include "tests/support/postalcodedatabasebuilder.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <sqlite3.h>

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
            // Every seventh trip in record order, by the ids the trips have.
            db.transaction();
            QSqlQuery trips(db);
            trips.setForwardOnly(true);
            // Trips with sortid divisible by 7 are split by parity: odd sortid to Work, even to
            // Home. Example: sortid 7 goes to Work, 14 to Home.
            ok = trips.exec(QStringLiteral("SELECT id, sortid FROM records WHERE sortid % 7 = 0"));
            while (ok && trips.next())
                ok = addRecordToCollection(trips.value(1).toInt() % 2 ? work : home,
                                           trips.value(0).toInt(), db);
            // The query is finished before commit so its statement no longer holds the read.
            trips.finish();
            ok = ok && db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

bool buildLargeLibraryWithFolders(const QString &path)
{
    return buildLargeLibrary(path) && addManyFolders(path);
}

bool addManyFolders(const QString &path)
{
    const QString connection = QStringLiteral("kvbench_many_folders");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (db.open()) {
            // One transaction for all folders; ok stops the loops at the first failure and skips
            // the commit.
            ok = db.transaction();
            for (int folder = 1; ok && folder <= ManyFolders; ++folder) {
                const int id = addCollection(QStringLiteral("Client %1").arg(folder), db);
                QSqlQuery fill(db);
                // Folder n takes the trips whose sortid leaves remainder n modulo 100. With n from
                // 1 to 60 every remainder exists, so each folder gets about 1,000 of the 100,000
                // trips. The two values bind in order: the folder's id, then n.
                ok = id > 0 && fill.prepare(QStringLiteral(
                                   "INSERT INTO collections_records (id, collectionid) "
                                   "SELECT id, ? FROM records WHERE sortid % 100 = ?"));
                fill.addBindValue(id);
                fill.addBindValue(folder);
                ok = ok && fill.exec();
            }
            // Longer than a threshold of 0 to 19 km: the stored trips run 12.25 km each, so
            // some of these hold every trip and some none.
            for (int folder = 0; ok && folder < ManySmartFolders; ++folder) {
                const kvCollectionInfo smart(
                    -1, QStringLiteral("Longer than %1 km").arg(folder),
                    {kvSmartFilter(QStringLiteral("distance"), kvRule::GreaterThan, kvRule::Number,
                                   QString::number(folder))},
                    0);
                ok = addSmartCollection(smart, db) > 0;
            }
            ok = ok && db.commit();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

namespace {

// Steps through every row of sql, fetching each value by its type; false on an error.
bool readAll(sqlite3 *db, const char *sql, qint64 *bytes)
{
    // Values are fetched only so SQLite has to produce them; the sum keeps them in use. Integers
    // add their low bit, floats 1 when positive, text and blobs their size, and NULLs nothing.
    // Only a walk that ends in SQLITE_DONE returns true, so an error partway through gives false.
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        // Finalizing a null statement does nothing, so this is harmless when prepare left none.
        sqlite3_finalize(stmt);
        return false;
    }
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        const int columns = sqlite3_column_count(stmt);
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                *bytes += sqlite3_column_int64(stmt, c) & 1;
                break;
            case SQLITE_FLOAT:
                *bytes += sqlite3_column_double(stmt, c) > 0;
                break;
            case SQLITE_TEXT:
                *bytes += sqlite3_column_text(stmt, c) ? sqlite3_column_bytes(stmt, c) : 0;
                break;
            case SQLITE_BLOB:
                *bytes += sqlite3_column_blob(stmt, c) ? sqlite3_column_bytes(stmt, c) : 0;
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return step == SQLITE_DONE;
}

template<typename Work>
qint64 timedOnConnection(const QString &path, Work work)
{
    sqlite3 *db = nullptr;
    QElapsedTimer timer;
    // The timer starts before the open and is read after the close, so both count.
    timer.start();
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY,
                              nullptr) == SQLITE_OK;
    ok = ok && work(db);
    // Close also runs when the open failed, freeing any handle SQLite returned; closing a null
    // handle does nothing.
    sqlite3_close(db);
    return ok ? timer.nsecsElapsed() : -1;
}

} // namespace

qint64 rawReadNs(const QString &path)
{
    qint64 bytes = 0;
    const qint64 ns = timedOnConnection(path, [&bytes](sqlite3 *db) {
        return readAll(db, "SELECT * FROM records ORDER BY sortid", &bytes) &&
               readAll(db, "SELECT * FROM records_alertbook", &bytes);
    });
    // -1 also when nothing was counted, such as when both tables are empty.
    return bytes > 0 ? ns : -1;
}

qint64 quickCheckNs(const QString &path)
{
    return timedOnConnection(path, [](sqlite3 *db) {
        // Only stepping errors fail the check; the text of the check's result row is not examined.
        qint64 ignored = 0;
        return readAll(db, "PRAGMA quick_check(1)", &ignored);
    });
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
    // Fixed seed 3, so the same positions each build.
    QRandomGenerator random(3);
    return kvtest::buildPostalCodeDatabase(
        path, kvtest::numberedRows(netherlandsPositions(PostalPoints, random)), 8000);
}

} // namespace kvbench
