/*
 * Tests how postal code databases are found in a folder by file name and how their rows and names
 * are read. It also tests KvPostalCodeLookup's nearest-point search against a small world map of
 * two rectangles named NL and BE. The support builders write the databases to disk, and each is
 * opened under a connection name. The map is loaded once in initTestCase, and every connection is
 * removed after each test. The nearest cases check the strict radius, tie breaking and the
 * per-database radius setting, and a randomized case checks that the grid search returns the same
 * point index as a full scan.
 */
#include "library/devicecoordinates.h"
#include "library/kvlocationinfo.h"
#include "library/kvpostalcodelookup.h"
#include "library/postalcodedatabase.h"
#include "support/kvtestmain.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/shapefilebuilder.h"

#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QTemporaryDir>

using kvtest::PostalRow;

namespace {

// Device coordinates of a point given in degrees.
constexpr quint32 lon(double degrees)
{
    // Degrees times 600000 plus the device offset, computed in 64 bits before narrowing; for
    // example, 5 degrees adds 3000000 to the longitude offset.
    return quint32(qint64(kvcoord::LongitudeOffset) + qint64(degrees * 600000));
}
constexpr quint32 lat(double degrees)
{
    return quint32(qint64(kvcoord::LatitudeOffset) + qint64(degrees * 600000));
}

// Longitude 5, latitude 52 lies inside the NL rectangle, which spans longitudes 3 to 7 and
// latitudes 50 to 54.
const quint32 X = lon(5), Y = lat(52); // a position in the test map's "NL"

} // namespace

class TestPostalCodes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void countries();
    void databases();
    void rowsAndNames();
    void nearest_data();
    void nearest();
    void countryWithoutDatabase();
    void idsNotInScanOrder();
    void upperCaseFileName();
    void gridAgreesWithScan_data();
    void gridAgreesWithScan();

private:
    QSqlDatabase open(const QString &path, const QString &name);
    QTemporaryDir m_dir;
    // Owned by the test object as its Qt parent.
    KvLocationInfo *m_map = nullptr;
};

void TestPostalCodes::initTestCase()
{
    kvtest::ShapefileBuilder b;
    b.addRecord("NL", {kvtest::rectangleRing(3, 50, 7, 54)});
    b.addRecord("BE", {kvtest::rectangleRing(2, 48, 6, 50)});
    QDir().mkpath(m_dir.filePath("map"));
    m_map =
        new KvLocationInfo(b.write(m_dir.filePath("map")), m_dir.filePath("map/isocodes"), this);
    QVERIFY(m_map->load());
}

// Runs after every test, so the next test can reuse connection names such as zipdb_nl.
void TestPostalCodes::cleanup()
{
    for (const QString &name : QSqlDatabase::connectionNames())
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase TestPostalCodes::open(const QString &path, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
    db.setDatabaseName(path);
    db.open();
    return db;
}

void TestPostalCodes::countries()
{
    QTemporaryDir dir;
    // Only names of the form zipcodes_<country> count, with the prefix in any case and the country
    // as written. zipcodes_de_2012 still lists de, a name without an extension counts, and the
    // list comes back in case-insensitive order.
    for (const char *name :
         {"zipcodes_nl.sqlite", "zipcodes.sqlite", "zipcodes_de_2012.sqlite", "ZIPCODES_be.sqlite",
          "zipcodes_FR.sqlite", "other_nl.sqlite", "zipcodes_at"}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir("zipcodes_xx.sqlite")); // a folder, not a file
    QCOMPARE(postalCodeCountries(dir.path()), QStringList({"at", "be", "de", "FR", "nl"}));
    // A folder that does not exist gives an empty list.
    QCOMPARE(postalCodeCountries(dir.filePath("missing")), QStringList());
}

// Only zipcodes_<country>.sqlite files are opened, each under the connection name zipdb_<country>,
// in name order.
void TestPostalCodes::databases()
{
    QTemporaryDir dir;
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("zipcodes_nl.sqlite"), {}));
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("zipcodes_FR.sqlite"), {}));
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("zipcodes_de_2012.sqlite"), {}));
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("zipcodes.sqlite"), {}));
    const QList<QSqlDatabase> dbs = postalCodeDatabases(dir.path());
    QStringList names;
    for (const QSqlDatabase &db : dbs) {
        QVERIFY(db.isOpen());
        names << db.connectionName();
    }
    // de has no "zipcodes_de.sqlite"; zipcodes.sqlite names no country.
    QCOMPARE(names, QStringList({"zipdb_FR", "zipdb_nl"}));
    QCOMPARE(dbs.at(1).databaseName(), dir.filePath("zipcodes_nl.sqlite"));
    // Asking again hands out the same, still open connections.
    const QList<QSqlDatabase> again = postalCodeDatabases(dir.path());
    QCOMPARE(again.size(), 2);
    // The handles from the first call stay open after the second call.
    QVERIFY(dbs.at(1).isOpen());
}

void TestPostalCodes::rowsAndNames()
{
    const QString path = m_dir.filePath("rows.sqlite");
    QVERIFY(kvtest::buildPostalCodeDatabase(
        path, {{7, "1011 AB", X, Y, "Amsterdam", "Damrak"}, {3, "1012 CD", X + 5, Y + 6, "", ""}}));
    QSqlDatabase db = open(path, "rows");
    // Points come back in table order, each with its latitude, longitude and id.
    const QList<PostalCodePoint> points = loadPostalCodePoints(db);
    QCOMPARE(points.size(), 2);
    QCOMPARE(points.at(0).latitude, Y);
    QCOMPARE(points.at(0).longitude, X);
    QCOMPARE(points.at(0).id, 7);
    QCOMPARE(points.at(1).longitude, X + 5);

    const kvLocation found = locationById(7, db);
    QCOMPARE(found.id().toInt(), 7);
    QCOMPARE(found.zipcode().toString(), QString("1011 AB"));
    QCOMPARE(found.longitude().toUInt(), X);
    QCOMPARE(found.latitude().toUInt(), Y);
    QCOMPARE(found.city().toString(), QString("Amsterdam"));
    QCOMPARE(found.street().toString(), QString("Damrak"));
    QCOMPARE(found.connectionName(), QString("rows"));
    // locationById fills in no country; the lookup sets it.
    QVERIFY(found.country().isNull());

    const kvLocation noNames = locationById(3, db);
    // A row with empty names gives empty strings, and cityName for an unknown id also gives an
    // empty string.
    QCOMPARE(noNames.city(), QVariant(QString("")));
    QCOMPARE(noNames.street(), QVariant(QString("")));
    QCOMPARE(cityName(999, db), QString(""));

    const kvLocation none = locationById(5, db);
    QVERIFY(none.zipcode().isNull());
    QVERIFY(none.connectionName().isEmpty());

    // After close, every read gives an empty result instead of failing.
    db.close();
    QVERIFY(loadPostalCodePoints(db).isEmpty());
    QVERIFY(locationById(7, db).id().isNull());
    QCOMPARE(streetName(1, db), QString(""));
}

// Each row builds zipcodes_nl with the given points and radius setting, then searches from the
// given position with 8000 as the radius argument. Distances are Euclidean in raw device units and
// must be strictly less than the radius.
void TestPostalCodes::nearest_data()
{
    QTest::addColumn<QList<PostalRow>>("rows");
    QTest::addColumn<QVariant>("radius"); // the database's setting
    QTest::addColumn<quint32>("longitude");
    QTest::addColumn<quint32>("latitude");
    QTest::addColumn<QString>("zipcode"); // empty: nothing found
    QTest::addColumn<QString>("country");

    auto row = [](qint64 id, quint32 x, quint32 y) {
        return PostalRow{id, QString("Z%1").arg(id),     x,
                         y,  QString("City %1").arg(id), QString("Street %1").arg(id)};
    };
    // From X, Y the distances are 300, about 141 and about 158, so Z2 is nearest.
    const QList<PostalRow> three = {row(1, X + 300, Y), row(2, X - 100, Y + 100),
                                    row(3, X + 50, Y - 150)};
    QTest::newRow("nearest of three") << three << QVariant(8000) << X << Y << "Z2"
                                      << "NL";
    // Rows 2 and 3 are both 50 away, and the earlier one wins.
    QTest::newRow("tie: first in list wins")
        << QList<PostalRow>{row(1, X + 300, Y), row(2, X + 30, Y + 40), row(3, X - 50, Y)}
        << QVariant(8000) << X << Y << "Z2"
        << "NL";
    // Distances are compared after truncation to whole units, so row 1 at 14.14 ties row 2 and
    // wins as the earlier row.
    QTest::newRow("tie after truncation: first wins")
        << QList<PostalRow>{row(1, X + 10, Y + 10), row(2, X + 14, Y)} // 14.14 and 14
        << QVariant(8000) << X << Y << "Z1"
        << "NL";
    // Offsets of 600 and 800 give exactly 1000, equal to the radius, so the point is not inside.
    QTest::newRow("exactly at the radius: not taken")
        << QList<PostalRow>{row(1, X + 600, Y + 800)} << QVariant(1000) << X << Y << ""
        << "NL";
    // Offsets of 600 and 799 give about 999.6, which is inside.
    QTest::newRow("just inside the radius")
        << QList<PostalRow>{row(1, X + 600, Y + 799)} << QVariant(1000) << X << Y << "Z1"
        << "NL";
    QTest::newRow("on the box edge: not taken")
        << QList<PostalRow>{row(1, X, Y + 1000)} << QVariant(1000) << X << Y << ""
        << "NL";
    QTest::newRow("far from every point") << three << QVariant(100) << X + 100000 << Y << ""
                                          << "NL";
    // A database radius that is zero, missing or not a number is ignored, so a point 7999 away is
    // still found. A positive setting of 100 does apply and hides that point.
    QTest::newRow("radius 0: default applies")
        << QList<PostalRow>{row(1, X + 7999, Y)} << QVariant(0) << X << Y << "Z1"
        << "NL";
    QTest::newRow("radius missing: default applies")
        << QList<PostalRow>{row(1, X + 7999, Y)} << QVariant() << X << Y << "Z1"
        << "NL";
    QTest::newRow("radius not a number: default applies")
        << QList<PostalRow>{row(1, X + 7999, Y)} << QVariant("wide") << X << Y << "Z1"
        << "NL";
    QTest::newRow("radius below default")
        << QList<PostalRow>{row(1, X + 7999, Y)} << QVariant(100) << X << Y << ""
        << "NL";
    // Outside both rectangles, the country falls back to the nl passed in, in upper case.
    QTest::newRow("outside every country: default nl")
        << QList<PostalRow>{row(1, lon(-30) + 5, lat(30))} << QVariant(8000) << lon(-30) << lat(30)
        << "Z1"
        << "NL";
    // Both axes use device units as stored, with no scaling between them, so 5000 beats 5001.
    QTest::newRow("mixed units as they stand") // 3000 east and 4000 north: distance 5000
        << QList<PostalRow>{row(1, X + 3000, Y + 4000), row(2, X + 5001, Y)} << QVariant(8000) << X
        << Y << "Z1"
        << "NL";
    // A query latitude of 40 with a radius of 8000 finds nothing, even a point only 10 units away.
    QTest::newRow("latitude below the radius")
        << QList<PostalRow>{row(1, X, 50)} << QVariant(8000) << X << quint32(40) << ""
        << "NL";
}

void TestPostalCodes::nearest()
{
    QFETCH(QList<PostalRow>, rows);
    QFETCH(QVariant, radius);
    QFETCH(quint32, longitude);
    QFETCH(quint32, latitude);
    QFETCH(QString, zipcode);
    QFETCH(QString, country);
    QTemporaryDir dir;
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("zipcodes_nl.sqlite"), rows, radius));
    KvPostalCodeLookup lookup(m_map);
    lookup.loadDatabases(dir.path());
    // loadDatabases opens the folder's one database under the name zipdb_nl.
    QCOMPARE(lookup.caches().keys(), QStringList{"zipdb_nl"});
    const kvLocation found = lookup.findNearestPostalCode(longitude, latitude, 8000, "nl");
    QCOMPARE(found.country(), QVariant(country));
    // A miss still reports the country but leaves zipcode, city and street null.
    if (zipcode.isEmpty()) {
        QVERIFY(found.zipcode().isNull());
        QVERIFY(found.city().isNull());
        QVERIFY(found.street().isNull());
        return;
    }
    QCOMPARE(found.zipcode().toString(), zipcode);
    // The row helper numbers zipcode, city and street alike, so Z2 pairs with City 2 and Street 2.
    const QString n = zipcode.mid(1);
    QCOMPARE(found.city().toString(), "City " + n);
    QCOMPARE(found.street().toString(), "Street " + n);
    QCOMPARE(found.connectionName(), QString("zipdb_nl"));
}

// The map decides the country before any database is searched.
void TestPostalCodes::countryWithoutDatabase()
{
    QTemporaryDir dir;
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("nl.sqlite"),
                                            kvtest::numberedRows({{lon(4), lat(49)}})));
    KvPostalCodeLookup lookup(m_map);
    lookup.addDatabase(open(dir.filePath("nl.sqlite"), "zipdb_nl"), 8000);
    // In the map's BE, which has no database: the nl points are not searched.
    const kvLocation found = lookup.findNearestPostalCode(lon(4), lat(49), 8000, "nl");
    QCOMPARE(found.country(), QVariant(QString("BE")));
    QVERIFY(found.zipcode().isNull());
    // Without a world map everything goes to the default country, as given.
    KvPostalCodeLookup noMap;
    // The same connection is fetched again by its name.
    noMap.addDatabase(QSqlDatabase::database("zipdb_nl"), 8000);
    QCOMPARE(noMap.findNearestPostalCode(lon(4), lat(49), 8000, "nl").zipcode().toString(),
             QString("Z1"));
    // The default country is only put in upper case, even when no database exists for it.
    QCOMPARE(noMap.findNearestPostalCode(lon(4), lat(49), 8000, "xx").country(),
             QVariant(QString("XX")));
}

void TestPostalCodes::idsNotInScanOrder()
{
    // Ids that do not run 1..N in scan order: each point still finds its own row.
    QTemporaryDir dir;
    // Ids 30, 10 and 20 are stored in that order, and each search starts on its own point, at
    // distance 0.
    const QList<PostalRow> rows = {{30, "A", X + 1000, Y, "Ca", "Sa"},
                                   {10, "B", X, Y + 10, "Cb", "Sb"},
                                   {20, "C", X - 2000, Y, "Cc", "Sc"}};
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("nl.sqlite"), rows));
    KvPostalCodeLookup lookup(m_map);
    lookup.addDatabase(open(dir.filePath("nl.sqlite"), "zipdb_nl"), 8000);
    for (const PostalRow &r : rows) {
        // The id found must be the row's own id, not its position in the table.
        const kvLocation found = lookup.findNearestPostalCode(r.longitude, r.latitude, 8000, "nl");
        QCOMPARE(found.zipcode().toString(), r.zipcode);
        QCOMPARE(found.id().toLongLong(), r.id);
        QCOMPARE(found.city().toString(), r.city);
    }
}

// The connection name keeps the file's upper-case NL, and a search that the map places in NL still
// uses that database.
void TestPostalCodes::upperCaseFileName()
{
    QTemporaryDir dir;
    QVERIFY(kvtest::buildPostalCodeDatabase(dir.filePath("zipcodes_NL.sqlite"),
                                            kvtest::numberedRows({{X, Y}})));
    const QList<QSqlDatabase> dbs = postalCodeDatabases(dir.path());
    QCOMPARE(dbs.size(), 1);
    QCOMPARE(dbs.at(0).connectionName(), QString("zipdb_NL"));
    KvPostalCodeLookup lookup(m_map);
    lookup.addDatabase(dbs.at(0), 8000);
    const kvLocation found = lookup.findNearestPostalCode(X + 1, Y, 8000, "nl");
    QCOMPARE(found.zipcode().toString(), QString("Z1"));
    QCOMPARE(found.connectionName(), QString("zipdb_NL"));
    QCOMPARE(found.country(), QVariant(QString("NL")));
}

// Pairs grid cell sizes with radii and spreads; the near-zero row puts points and queries at the
// bottom of the coordinate range.
void TestPostalCodes::gridAgreesWithScan_data()
{
    QTest::addColumn<int>("cellSize");
    QTest::addColumn<int>("radius");
    QTest::addColumn<quint32>("spread");
    QTest::newRow("cell = radius") << 8000 << 8000 << 400000u;
    QTest::newRow("radius smaller than cells") << 8000 << 3000 << 400000u;
    QTest::newRow("radius larger than cells") << 2000 << 9000 << 200000u;
    QTest::newRow("radius far larger: scan") << 100 << 50000 << 200000u;
    QTest::newRow("sparse grid") << 50 << 50 << 40000000u;
    QTest::newRow("near zero") << 8000 << 8000 << 30000u;
}

void TestPostalCodes::gridAgreesWithScan()
{
    QFETCH(int, cellSize);
    QFETCH(int, radius);
    QFETCH(quint32, spread);
    // A fixed seed keeps the points and queries the same on every run.
    QRandomGenerator random(11);
    // With a spread of 30000 the points start at 0; otherwise they are centred on X and Y.
    const quint32 base = spread == 30000u ? 0 : X - spread / 2;
    PostalCodeCache cache;
    for (int i = 0; i < 3000; ++i) {
        // Coarse steps give many equal distances; some points repeat exactly.
        const quint32 x = base + random.bounded(spread / 100) * 100;
        const quint32 y =
            (spread == 30000u ? 0 : Y - spread / 2) + random.bounded(spread / 100) * 100;
        // Ids start at 1. Every tenth point is repeated right after itself at the same place under
        // an id from 100000 up, so both searches must also agree on which of two equal points they
        // pick.
        cache.points.append({y, x, i + 1});
        if (i % 10 == 0)
            cache.points.append({y, x, i + 100000});
    }
    // The grid is built from the same point list, so both searches return indices into that list.
    cache.grid = KvPostalCodeLookup::buildGrid(cache.points, quint32(cellSize));
    int found = 0;
    for (int q = 0; q < 1500; ++q) {
        // Queries reach 10000 past each side of the spread. Near zero, values below 0 wrap to the
        // top of the quint32 range, and both searches must agree there too.
        quint32 x = base + random.bounded(spread + 20000) - 10000;
        quint32 y =
            (spread == 30000u ? 0 : Y - spread / 2) + random.bounded(spread + 20000) - 10000;
        if (q % 2) { // close to a point, so sparse data finds something too
            const PostalCodePoint &p = cache.points.at(random.bounded(int(cache.points.size())));
            x = p.longitude + random.bounded(3 * radius) - 3 * radius / 2;
            y = p.latitude + random.bounded(3 * radius) - 3 * radius / 2;
        }
        // A negative index means that no point lies within the radius.
        const qsizetype scan = KvPostalCodeLookup::nearestByScan(cache.points, x, y, radius);
        QCOMPARE(KvPostalCodeLookup::nearestByGrid(cache, x, y, radius), scan);
        found += scan >= 0;
    }
    QVERIFY(found > 100); // the table exercises real answers, not only misses
}

KV_TEST_MAIN(TestPostalCodes)
#include "tst_postalcodes.moc"
