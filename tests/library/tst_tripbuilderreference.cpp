// The import writes exactly the rows of the plain trip building and row writing (the reference
// in tests/support): ordinary logs, logs of trips joined by many pit stops, pit stops at the
// edges, records without positions, UTC and local logs. Through the real import thread the
// locations read ahead of the walk equal those of a plain lookup of every position.
#include "library/devicecoordinates.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvlocationinfo.h"
#include "library/kvpostalcodelookup.h"
#include "library/kvtablemodel.h"
#include "support/kvtestmain.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/shapefilebuilder.h"
#include "support/tripbuilderreference.h"
#include "support/triplogbuilder.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <memory>

using namespace kvtest;

// Both types are declared as metatypes so QTest data columns can carry them.
Q_DECLARE_METATYPE(TripCounters)
Q_DECLARE_METATYPE(QList<LogRecord>)

namespace {

const QRectF Netherlands(3.4, 50.8, 3.6, 2.6); // x longitude, y latitude, width, height
const QRectF Germany(6.2, 47.4, 8.6, 7.4);

// The product is cut towards zero by the qint64 cast, then the offset is added, and the sum is
// narrowed to 32 bits.
quint32 lat(double degrees)
{
    return quint32(kvcoord::LatitudeOffset + qint64(degrees * kvcoord::UnitsPerDegree));
}

quint32 lon(double degrees)
{
    return quint32(kvcoord::LongitudeOffset + qint64(degrees * kvcoord::UnitsPerDegree));
}

QDateTime utc(int day, int h, int m)
{
    return QDateTime(QDate(2026, 10, day), QTime(h, m), Qt::UTC);
}

// A location that depends on the position: sometimes none, sometimes names with '%' in them.
kvLocation fakeLocation(quint32 longitude, quint32 latitude)
{
    // A position whose coordinate sum is a multiple of 7 keeps a default kvLocation with only a
    // country set. Every other position gets names built from its coordinates.
    kvLocation l;
    if ((longitude + latitude) % 7 != 0)
        l = kvLocation(qint64(latitude % 1000), QStringLiteral("Z%1").arg(latitude % 997),
                       longitude, latitude, QStringLiteral("City %1%2").arg(longitude % 13),
                       (latitude % 5) ? QStringLiteral("Street %1").arg(latitude % 31)
                                      : QString(QLatin1String("")));
    l.setCountry((longitude % 3) ? QStringLiteral("NL") : QStringLiteral("DE"));
    return l;
}

// Every row of the table in id order, each value with the type it was stored as.
QList<QVariantList> tableRows(const QSqlDatabase &db, const QString &table)
{
    // Each column adds two entries, the value and then its type name or "null", so a column
    // written with another kind fails the comparison even where the values compare equal.
    QList<QVariantList> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A query that fails gives an empty list, the same as an empty table.
    if (!q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)))
        return rows;
    while (q.next()) {
        QVariantList row;
        for (int c = 0; c < q.record().count(); ++c) {
            row << q.value(c);
            row << QVariant(q.value(c).isNull() ? QStringLiteral("null") : q.value(c).typeName());
        }
        rows << row;
    }
    return rows;
}

// Hand-made logs of pit stops at the edges: before the first trip, several between two trips,
// after the last trip, without position, and trips without position between them.
QList<LogRecord> edgeLog(bool utcLog)
{
    // Every record lies at small offsets from this one position, so each stays distinct while all
    // share a region; 0, 0 marks a record with no position.
    const quint32 y = lat(52.3), x = lon(4.8);
    QList<LogRecord> log;
    auto add = [&](const DumpRecordFields &f) { log.append(logRecord(f, utcLog)); };
    add(pitStop(utc(24, 6, 0), y, x, 1));
    add(pitStop(utc(24, 6, 5), 0, 0, 2));
    add(odometerReference(1000));
    add(alert(RadarType, utc(24, 6, 10), y + 5, x + 5));
    add(routePoint(utc(24, 6, 20), y + 10, x + 10));
    add(tripSummary(utc(24, 6, 0), utc(24, 6, 40), 1020, y + 20, x + 20));
    add(pitStop(utc(24, 6, 50), y + 20, x + 20, 3));
    add(pitStop(utc(24, 7, 0), y + 21, x + 21, 4));
    add(alert(LaserType, utc(24, 7, 5), y + 22, x + 22));
    add(pitStop(utc(24, 7, 10), 0, 0, 5));
    add(tripSummary(utc(24, 7, 10), utc(24, 7, 50), 1050, 0, 0)); // no position
    add(routePoint(utc(24, 8, 0), 0, 0));
    add(pitStop(utc(24, 8, 10), y + 30, x + 30, 6));
    add(tripSummary(utc(24, 8, 10), utc(25, 1, 30), 1090, y + 40, x + 40)); // over midnight
    add(odometerReference(1100));
    add(tripSummary(utc(25, 9, 0), utc(25, 9, 30), 1120, y + 40, x + 40));
    add(alert(SpecsType, utc(25, 9, 40), y + 41, x + 41));
    add(pitStop(utc(25, 9, 45), y + 42, x + 42, 7));
    add(tripSummary(utc(25, 10, 0), utc(25, 10, 30), 1130, y + 50, x + 50));
    add(pitStop(utc(25, 10, 45), y + 60, x + 60, 8)); // after the last trip: dropped
    add(alert(TrapolaType, utc(25, 10, 50), y + 61, x + 61));
    return log;
}

} // namespace

class TestTripBuilderReference : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_libraries = 0;
    QString openLibrary(const QString &connection);

private Q_SLOTS:
    void builderWritesReferenceRows_data();
    void builderWritesReferenceRows();
    void importWritesReferenceRows();
};

// openDatabase creates the library with its schema on the default connection, which is then closed
// so the file is open only through the named connection. An empty string reports failure.
QString TestTripBuilderReference::openLibrary(const QString &connection)
{
    const QString path = m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_libraries));
    if (!openDatabase(path))
        return QString();
    QSqlDatabase::database().close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    return db.open() ? path : QString();
}

void TestTripBuilderReference::builderWritesReferenceRows_data()
{
    QTest::addColumn<QList<LogRecord>>("log");
    QTest::addColumn<int>("alertMode");
    QTest::addColumn<TripCounters>("counters");

    // The same non-default counters go to both builders, so the rows also compare how each one
    // continues from counters it is given.
    TripCounters continued;
    continued.tripSortId = 42;
    continued.alertSortId = 7;
    continued.highestTripNumbers.insert(20260302, 3);

    QTest::newRow("trips joined by pit stops, one after the other")
        << pitStopChainLog(600, 7, Netherlands) << 0 << TripCounters();
    QList<LogRecord> chainAfterStop{logRecord(pitStop(utc(1, 5, 0), lat(52), lon(5), 9))};
    chainAfterStop += pitStopChainLog(301, 8, Netherlands);
    QTest::newRow("chain after a first pit stop, ending on a trip")
        << chainAfterStop << 0 << continued;
    QTest::newRow("ordinary log, alerts with their trips")
        << syntheticTripLog(3000, 11, {Netherlands, Germany}) << 0 << continued;
    QTest::newRow("ordinary log, alerts written at once")
        << syntheticTripLog(3000, 12, {Netherlands, Germany}) << 1 << TripCounters();
    QTest::newRow("pit stops at the edges, UTC") << edgeLog(true) << 0 << TripCounters();
    QTest::newRow("pit stops at the edges, local time") << edgeLog(false) << 0 << continued;
    QTest::newRow("pit stops at the edges, alerts at once") << edgeLog(true) << 1 << continued;
    QTest::newRow("empty log") << QList<LogRecord>() << 0 << TripCounters();
}

void TestTripBuilderReference::builderWritesReferenceRows()
{
    QFETCH(QList<LogRecord>, log);
    QFETCH(int, alertMode);
    QFETCH(TripCounters, counters);
    // Each call makes a new numbered library, so the builder and the reference write into separate
    // files with the same schema.
    QVERIFY(!openLibrary(QStringLiteral("built")).isEmpty());
    QVERIFY(!openLibrary(QStringLiteral("reference")).isEmpty());
    {
        QSqlDatabase built = QSqlDatabase::database(QStringLiteral("built"));
        QSqlDatabase reference = QSqlDatabase::database(QStringLiteral("reference"));
        // Both builders get the same location function, counters and alert mode, so any difference
        // in the rows comes from the building itself.
        kvTripBuilder builder(built, fakeLocation, counters, alertMode);
        ReferenceTripBuilder plain(reference, fakeLocation, counters, alertMode);
        // One transaction each, as the import writes: a commit per row would wait on the disk.
        QVERIFY(built.transaction() && reference.transaction());
        QVERIFY(importWith(builder, log));
        QVERIFY(importWith(plain, log));
        QVERIFY(built.commit() && reference.commit());
        for (const QString &table :
             {QStringLiteral("records"), QStringLiteral("records_alertbook")}) {
            const QList<QVariantList> expected = tableRows(reference, table);
            // An empty reference table is accepted only for the empty log, so the comparison below
            // cannot pass with both sides writing nothing.
            QVERIFY(!log.isEmpty() || expected.isEmpty());
            QCOMPARE(tableRows(built, table), expected);
        }
    }
    // Removed only after the scope above has dropped every handle to the two connections.
    QSqlDatabase::removeDatabase(QStringLiteral("built"));
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
}

void TestTripBuilderReference::importWritesReferenceRows()
{
    // A map of two countries and postal points dense enough that about half of the positions
    // find one within the radius; some points share a position, some rows have no names.
    const QString mapFolder = m_dir.filePath(QStringLiteral("map"));
    QVERIFY(QDir().mkpath(mapFolder));
    ShapefileBuilder map;
    // The two country shapes are rectangles that meet at longitude 7.0, so a position's country
    // depends only on which side of that line it lies.
    map.addRecord(QStringLiteral("NL"), {rectangleRing(3.4, 50.8, 7.0, 53.4)});
    map.addRecord(QStringLiteral("DE"), {rectangleRing(7.0, 47.4, 14.8, 54.8)});
    const QString shapePath = map.write(mapFolder);
    const QString isoPath = mapFolder + QStringLiteral("/isocodes");
    const QString postal = m_dir.filePath(QStringLiteral("postal"));
    QVERIFY(QDir().mkpath(postal));
    // A fixed seed makes the postal points the same on every run.
    QRandomGenerator random(5);
    for (const auto &[code, area, points] : {std::tuple(QStringLiteral("nl"), Netherlands, 20000),
                                             std::tuple(QStringLiteral("de"), Germany, 5000)}) {
        QList<QPair<quint32, quint32>> positions;
        for (int i = 0; i < points; ++i) {
            positions.append({lon(area.left() + random.bounded(area.width())),
                              lat(area.top() + random.bounded(area.height()))});
            // Every 50th point is repeated, giving postal rows that share a position.
            if (i % 50 == 0)
                positions.append(positions.last());
        }
        QList<PostalRow> rows = numberedRows(positions);
        // Every ninth row loses its city, giving the rows without names.
        for (int i = 0; i < rows.size(); i += 9)
            rows[i].city.clear();
        QVERIFY(buildPostalCodeDatabase(postal + QStringLiteral("/zipcodes_%1.sqlite").arg(code),
                                        rows));
    }

    // An ordinary log and a pit-stop chain are imported together in one run.
    QList<LogRecord> log = syntheticTripLog(2500, 21, {Netherlands, Germany});
    log += pitStopChainLog(500, 22, Netherlands);

    const QString path = openLibrary(QStringLiteral("reference"));
    QVERIFY(!path.isEmpty());
    // The import writes through the two models into this library on the default connection, while
    // the reference library stays on its named connection.
    QVERIFY(openDatabase(m_dir.filePath(QStringLiteral("imported.kvdl"))));
    auto trips = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    trips->setTable(QStringLiteral("records"));
    QVERIFY(trips->select());
    auto alerts = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    alerts->setTable(QStringLiteral("records_alertbook"));
    QVERIFY(alerts->select());
    {
        kvImportRecords import(shapePath, isoPath, postal);
        import.setMileageLogModel(trips.get());
        import.setAlertBookModel(alerts.get());
        import.setRecords(log);
        QSignalSpy finished(&import, &kvImportRecords::importFinished);
        QVERIFY(import.startImport());
        // The import runs on a thread of its own. QSignalSpy::wait keeps this thread's event loop
        // running for up to two minutes until importFinished arrives.
        QVERIFY(finished.wait(120000));
        QVERIFY(import.importSucceeded());
        // Requiring over 1000 lookups keeps the comparison from passing on a run that looked up
        // almost nothing.
        QVERIFY(import.lastTimings().lookups > 1000);

        // The plain lookup: every position searched and its row read on its own, through the
        // connections the import thread object opened in this thread.
        KvLocationInfo worldMap(shapePath, isoPath);
        QVERIFY(worldMap.load());
        KvPostalCodeLookup lookup(&worldMap);
        for (const QString &code : {QStringLiteral("nl"), QStringLiteral("de")})
            lookup.addDatabase(QSqlDatabase::database(QStringLiteral("zipdb_") + code));
        QCOMPARE(lookup.caches().size(), 2);
        int found = 0;
        // found counts the positions whose nearest postal code has a valid zipcode, so the check
        // below shows that located positions were compared and not only empty locations.
        auto locate = [&](quint32 longitude, quint32 latitude) {
            const kvLocation l = lookup.findNearestPostalCode(longitude, latitude, 8000, "nl");
            found += l.zipcode().isValid();
            return l;
        };
        QSqlDatabase reference = QSqlDatabase::database(QStringLiteral("reference"));
        QVERIFY(reference.transaction());
        // The reference walk writes on a fresh library with default counters and alert mode 0.
        ReferenceTripBuilder plain(reference, locate, TripCounters(), 0);
        QVERIFY(importWith(plain, log));
        QVERIFY(reference.commit());
        QVERIFY(found > 500);
    }
    // The import object has been destroyed by now, and each table is read from the default
    // connection and from the reference connection in id order.
    for (const QString &table : {QStringLiteral("records"), QStringLiteral("records_alertbook")}) {
        const QList<QVariantList> expected =
            tableRows(QSqlDatabase::database(QStringLiteral("reference")), table);
        // More than 100 rows in each table keeps the comparison from passing on tables that are
        // almost empty.
        QVERIFY(expected.size() > 100);
        QCOMPARE(tableRows(QSqlDatabase::database(), table), expected);
    }
    trips.reset();
    alerts.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("reference"));
}

KV_TEST_MAIN(TestTripBuilderReference)
#include "tst_tripbuilderreference.moc"
