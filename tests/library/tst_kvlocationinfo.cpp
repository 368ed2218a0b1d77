/*
 * Tests KvLocationInfo, which answers the country code at a longitude and latitude from a
 * shapefile and a matching codes file. A small map built by ShapefileBuilder covers overlaps, a
 * box larger than its polygon, a hole, an enclave, a second island and a triangle. Each point is
 * checked through both countryAt and countryAtByScan, which must agree. initTestCase writes that
 * map once into m_dir for the test-map cases and loads the default world map into m_world, which
 * the world-map cases then read.
 */
#include "library/devicecoordinates.h"
#include "library/kvlocationinfo.h"
#include "support/kvtestmain.h"
#include "support/shapefilebuilder.h"

#include <QRandomGenerator>
#include <QTemporaryDir>

using kvtest::rectangleRing;
using kvtest::Ring;
using kvtest::ShapefileBuilder;

class TestKvLocationInfo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void load_data();
    void load();
    void countryOnTestMap_data();
    void countryOnTestMap();
    void wideNorthernRecordsAreTestedLikeOthers();
    void indexAgreesWithScan();
    void farDamagedRingDoesNotFlipTheAnswer();
    void notLoadedFindsNothing();
    void worldMapRecords();
    void worldMapPlaces_data();
    void worldMapPlaces();
    void worldMapDeviceCoordinates();
    void worldMapIndexAgreesWithScan();

private:
    // Lives for the whole run; write() puts the shapefile and an "isocodes" file here, and the
    // test-map cases reopen both by path.
    QTemporaryDir m_dir;
    QString m_testMap;
    // Constructed with no paths and loaded once in initTestCase, so every world-map case reads
    // this one loaded instance.
    KvLocationInfo m_world;
};

// Map coordinates in degrees (longitude, latitude).
static ShapefileBuilder testMap()
{
    ShapefileBuilder b;
    // AA spans 0..10 on both axes; BB covers 5..15, so the square 5..10 lies in both records.
    b.addRecord("AA", {rectangleRing(0, 0, 10, 10)});
    b.addRecord("BB", {rectangleRing(5, 5, 15, 15)}); // overlaps AA
    // Box far larger than its polygon.
    b.addRecord("CC", {rectangleRing(20, 0, 30, 10)}, QRectF(QPointF(20, 0), QPointF(40, 10)));
    // A country with a hole, an enclave in the hole, and a second island.
    b.addRecord("DD", {rectangleRing(40, 40, 50, 50), rectangleRing(44, 44, 46, 46),
                       rectangleRing(60, 40, 62, 42)});
    // EE sits inside DD's hole (44..46) and is smaller than it, leaving a strip of hole around it.
    b.addRecord("EE", {rectangleRing(44.5, 44.5, 45.5, 45.5)});
    // A triangle, so boxes and polygons differ.
    b.addRecord("FF", {Ring{{-20, -20}, {-10, -20}, {-20, -10}, {-20, -20}}});
    return b;
}

void TestKvLocationInfo::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // write() returns the shapefile path; the codes file sits beside it as "isocodes".
    m_testMap = testMap().write(m_dir.path());
    QVERIFY(m_world.load());
}

void TestKvLocationInfo::load_data()
{
    QTest::addColumn<QByteArray>("codes");
    QTest::addColumn<bool>("loads");
    const ShapefileBuilder b = testMap();
    // The map has six records, so 5 and 7 codes each disagree with the record count, and load must
    // refuse both.
    QTest::newRow("one code per record") << b.isoCodes() << true;
    QTest::newRow("count one short") << b.isoCodes(5) << false;
    QTest::newRow("count one more") << b.isoCodes(7) << false;
    // Truncating the bytes leaves the file too short for the codes it announces.
    QTest::newRow("strings missing") << b.isoCodes().left(20) << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

void TestKvLocationInfo::load()
{
    QFETCH(QByteArray, codes);
    QFETCH(bool, loads);
    QTemporaryDir dir;
    QFile f(dir.filePath("codes"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(codes);
    f.close();
    KvLocationInfo info(m_testMap, dir.filePath("codes"));
    QCOMPARE(info.load(), loads);
    // A failed load must leave lookups empty rather than half-filled.
    QCOMPARE(info.countryAt(2, 2), loads ? QString("AA") : QString());
}

void TestKvLocationInfo::countryOnTestMap_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("code");
    QTest::newRow("inside one") << 2.0 << 2.0 << "AA";
    // (7,7) lies in both AA and BB, and the answer follows record order.
    QTest::newRow("overlap: first record wins") << 7.0 << 7.0 << "AA";
    QTest::newRow("second record only") << 12.0 << 12.0 << "BB";
    // CC's box reaches x=40 but its polygon stops at x=30, so x=35 passes only the box test.
    QTest::newRow("only box, not polygon") << 35.0 << 5.0 << QString();
    QTest::newRow("in no box") << 100.0 << -50.0 << QString();
    // x=0 is AA's west edge, and points on that edge count as inside.
    QTest::newRow("west edge of box and polygon") << 0.0 << 5.0 << "AA";
    QTest::newRow("in the ring of a holed country") << 42.0 << 42.0 << "DD";
    // 44.2 lies inside the hole (44..46) but west of EE (44.5..45.5), so neither DD nor EE claims
    // it.
    QTest::newRow("in the hole") << 44.2 << 45.0 << QString();
    QTest::newRow("enclave in the hole") << 45.0 << 45.0 << "EE";
    QTest::newRow("second island") << 61.0 << 41.0 << "DD";
    QTest::newRow("triangle") << -18.0 << -18.0 << "FF";
    // The triangle's long side runs from (-10,-20) to (-20,-10), the line x+y=-30; here x+y=-22,
    // outside the triangle but inside its box.
    QTest::newRow("triangle box, outside") << -11.0 << -11.0 << QString();
}

void TestKvLocationInfo::countryOnTestMap()
{
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(QString, code);
    KvLocationInfo info(m_testMap, m_dir.filePath("isocodes"));
    QVERIFY(info.load());
    QCOMPARE(info.countryAt(longitude, latitude), code);
    QCOMPARE(info.countryAtByScan(longitude, latitude), code);
    // QString compares null and empty as equal, so this line makes sure "no country" comes back as
    // a null string, not merely an empty one.
    QCOMPARE(info.countryAt(longitude, latitude).isNull(), code.isNull());
}

void TestKvLocationInfo::wideNorthernRecordsAreTestedLikeOthers()
{
    // Records 183 and 239 are the wide northern countries. A point in 239's polygon that
    // also lies in the box of a northern neighbour must get 239's code, not the neighbour's.
    ShapefileBuilder b;
    for (int i = 0; i < 240; ++i) {
        // Fillers form 60 columns of 0.5 degrees from -170 and 4 rows from -60; each is only 0.2
        // wide, so they never touch each other or the three big records.
        const double lon = -170 + (i % 60) * 0.5, lat = -60 + (i / 60) * 0.5;
        // CA's box reaches down to 41.7 while its polygon starts at 49, so the box overlaps US
        // land.
        if (i == 50)
            b.addRecord("CA", {rectangleRing(-140, 49, -50, 83)},
                        QRectF(QPointF(-141, 41.7), QPointF(-52, 83)));
        else if (i == 183)
            b.addRecord("RU", {rectangleRing(20, 41, 180, 82)});
        else if (i == 239)
            b.addRecord("US", {rectangleRing(-125, 25, -67, 49)});
        else
            b.addRecord(QString("X%1").arg(i), {rectangleRing(lon, lat, lon + 0.2, lat + 0.2)});
    }
    QTemporaryDir dir;
    KvLocationInfo info(b.write(dir.path()), dir.filePath("isocodes"));
    QVERIFY(info.load());
    // (-100,45) falls in CA's box (41.7..83) but below CA's polygon, and inside US's -125..-67 by
    // 25..49.
    QCOMPARE(info.countryAt(-100, 45), QString("US")); // in CA's box only, but US land
    QCOMPARE(info.countryAt(-100, 55), QString("CA"));
    QCOMPARE(info.countryAt(100, 60), QString("RU"));
    // Latitude 20 lies south of US's 25 and outside every other record.
    QCOMPARE(info.countryAt(-100, 20), QString());
    QCOMPARE(info.countryAtByScan(-100, 45), QString("US"));
}

void TestKvLocationInfo::indexAgreesWithScan()
{
    KvLocationInfo info(m_testMap, m_dir.filePath("isocodes"));
    QVERIFY(info.load());
    QRandomGenerator random(7);
    for (int i = 0; i < 20000; ++i) {
        // Quarter-degree steps hit edges and vertices often.
        const double lon = random.bounded(-100, 300) * 0.25 - 25;
        const double lat = random.bounded(-100, 260) * 0.25 - 25;
        QCOMPARE(info.countryAt(lon, lat), info.countryAtByScan(lon, lat));
    }
}

void TestKvLocationInfo::farDamagedRingDoesNotFlipTheAnswer()
{
    // A damaged record (found by fuzzing): beside a plain square it holds a ring whose points
    // lie near the limits of a double, far east of every query. A ray crosses such a ring an
    // even number of times, but rounding counted it odd in the plain scan only.
    const double x = 1.3824172084878715e+306;
    // The points are the fuzzed values as found; they matter only as being huge and far east of
    // the queries.
    const Ring far{
        {x, x}, {x, x}, {x, x}, {x, x}, {1.3824172084878595e+306, -1.076470454746149e+99}};
    ShapefileBuilder b;
    // The given box is the square alone (x, y, width, height), so the query points pass the box
    // test and reach the ring checks.
    b.addRecord("AA", {rectangleRing(0, 0, 10, 10), far}, QRectF(0, 0, 10, 10));
    QTemporaryDir dir;
    KvLocationInfo info(b.write(dir.path()), dir.filePath("isocodes"));
    QVERIFY(info.load());
    for (const QPointF &p : {QPointF(0.5, 2), QPointF(2, 2), QPointF(5, 5), QPointF(9, 0.5)}) {
        QCOMPARE(info.countryAtByScan(p.x(), p.y()), QString("AA"));
        QCOMPARE(info.countryAt(p.x(), p.y()), QString("AA"));
    }
    // A point west of the square must stay empty in both lookups.
    QCOMPARE(info.countryAtByScan(-5, 5), QString());
    QCOMPARE(info.countryAt(-5, 5), QString());
}

void TestKvLocationInfo::notLoadedFindsNothing()
{
    KvLocationInfo info(m_testMap, m_dir.filePath("isocodes"));
    // No load() was called, so nothing is known yet.
    QCOMPARE(info.countryAt(2, 2), QString());
    KvLocationInfo missing(m_dir.filePath("nothing.shp"), m_dir.filePath("isocodes"));
    // The shapefile path does not exist, so load fails and lookups stay empty.
    QVERIFY(!missing.load());
    QCOMPARE(missing.countryAt(2, 2), QString());
}

void TestKvLocationInfo::worldMapRecords()
{
    // The world map has 251 records; indexes 183 and 239 hold RU and US, the same slots the
    // wide-northern test copies.
    QCOMPARE(m_world.isoCodes().size(), 251);
    QCOMPARE(m_world.isoCodes().at(183), QString("RU"));
    QCOMPARE(m_world.isoCodes().at(239), QString("US"));
}

void TestKvLocationInfo::worldMapPlaces_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("code");
    QTest::newRow("Amsterdam") << 4.9041 << 52.3676 << "NL";
    QTest::newRow("Berlin") << 13.405 << 52.52 << "DE";
    QTest::newRow("Paris") << 2.3522 << 48.8566 << "FR";
    QTest::newRow("Vienna") << 16.3738 << 48.2082 << "AT";
    QTest::newRow("Geneva") << 6.1432 << 46.2044 << "CH";
    QTest::newRow("Strasbourg") << 7.7521 << 48.5734 << "FR";
    QTest::newRow("Kehl, across the Rhine") << 7.8150 << 48.5722 << "DE";
    QTest::newRow("Luxembourg") << 6.1296 << 49.6116 << "LU";
    QTest::newRow("Vaduz") << 9.5209 << 47.1410 << "LI";
    QTest::newRow("Andorra la Vella") << 1.5218 << 42.5063 << "AD";
    QTest::newRow("Monaco") << 7.4246 << 43.7384 << "MC";
    QTest::newRow("San Marino, enclave in Italy") << 12.4578 << 43.9424 << "SM";
    QTest::newRow("Rome") << 12.4964 << 41.9028 << "IT";
    QTest::newRow("Llivia, Spanish exclave in France") << 1.9803 << 42.4636 << "ES";
    QTest::newRow("Kaliningrad") << 20.4522 << 54.7104 << "RU";
    QTest::newRow("Gibraltar") << -5.3536 << 36.1408 << "GI";
    QTest::newRow("Ceuta") << -5.3162 << 35.8894 << "ES";
    QTest::newRow("Pristina") << 21.1655 << 42.6629 << "XK";
    QTest::newRow("Istanbul") << 28.9784 << 41.0082 << "TR";
    QTest::newRow("Moscow") << 37.6173 << 55.7558 << "RU";
    QTest::newRow("Maseru, Lesotho in South Africa") << 27.4833 << -29.3167 << "LS";
    QTest::newRow("Johannesburg") << 28.0473 << -26.2041 << "ZA";
    QTest::newRow("Hargeisa") << 44.065 << 9.56 << "SO";
    QTest::newRow("Singapore") << 103.8198 << 1.3521 << "SG";
    QTest::newRow("Christmas Island") << 105.62 << -10.49 << "CX";
    QTest::newRow("Tokyo") << 139.6917 << 35.6895 << "JP";
    QTest::newRow("Sydney") << 151.2093 << -33.8688 << "AU";
    QTest::newRow("New York") << -74.006 << 40.7128 << "US";
    // Seattle lies inside Canada's bounding box, so only the polygon test can give US.
    QTest::newRow("Seattle, in Canada's box") << -122.3321 << 47.6062 << "US";
    QTest::newRow("Point Roberts") << -123.06 << 48.985 << "US";
    QTest::newRow("Vancouver") << -123.1207 << 49.2827 << "CA";
    QTest::newRow("Detroit") << -83.0458 << 42.3314 << "US";
    QTest::newRow("Windsor, across the river") << -83.0364 << 42.3149 << "CA";
    QTest::newRow("El Paso") << -106.485 << 31.7619 << "US";
    QTest::newRow("Ciudad Juarez") << -106.4245 << 31.6904 << "MX";
    QTest::newRow("Anchorage") << -149.9003 << 61.2181 << "US";
    QTest::newRow("Honolulu") << -157.8583 << 21.3069 << "US";
    // These rows straddle the 180 meridian, where a country's parts lie on both sides.
    QTest::newRow("Attu, west of 180") << 173.0 << 52.9 << "US";
    QTest::newRow("Chukotka, east of 180") << -175.0 << 67.0 << "RU";
    QTest::newRow("Wrangel Island west half") << -179.5 << 71.2 << "RU";
    QTest::newRow("Wrangel Island east half") << 179.5 << 71.2 << "RU";
    QTest::newRow("Taveuni, east of 180") << -179.97 << -16.85 << "FJ";
    QTest::newRow("Suva") << 178.4419 << -18.1416 << "FJ";
    QTest::newRow("Kiritimati") << -157.4 << 1.87 << "KI";
    QTest::newRow("Rio de Janeiro") << -43.1729 << -22.9068 << "BR";
    QTest::newRow("Buenos Aires") << -58.3816 << -34.6037 << "AR";
    QTest::newRow("McMurdo") << 166.67 << -77.85 << "AQ";
    // Points near the pole and by 180 east and west check that Antarctica's polygon covers the far
    // south at the map's edges.
    QTest::newRow("near the South Pole") << 0.0 << -89.9 << "AQ";
    QTest::newRow("Antarctica by 180 east") << 179.999 << -85.0 << "AQ";
    QTest::newRow("Antarctica by 180 west") << -179.999 << -85.0 << "AQ";
    // Open water must give an empty answer, not the nearest country.
    QTest::newRow("North Sea") << 3.0 << 54.0 << QString();
    QTest::newRow("Atlantic") << -30.0 << 30.0 << QString();
    QTest::newRow("Pacific by 180") << 179.9 << 0.0 << QString();
    QTest::newRow("Gulf of Guinea") << 0.0 << 0.0 << QString();
    QTest::newRow("Caspian Sea") << 51.0 << 42.0 << QString();
}

void TestKvLocationInfo::worldMapPlaces()
{
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(QString, code);
    QCOMPARE(m_world.countryAt(longitude, latitude), code);
    // Both lookups must name the same country for every city.
    QCOMPARE(m_world.countryAtByScan(longitude, latitude), code);
}

void TestKvLocationInfo::worldMapDeviceCoordinates()
{
    // Amsterdam: N 52 22.0560, E 4 54.2460 as device units.
    const quint32 latitude = kvcoord::LatitudeOffset + 52 * 600000 + 22 * 10000 + 560;
    const quint32 longitude = kvcoord::LongitudeOffset + 4 * 600000 + 54 * 10000 + 2460;
    // countryAtDevice takes longitude first, then latitude.
    QCOMPARE(m_world.countryAtDevice(longitude, latitude), QString("NL"));
    // Argument order is longitude, latitude: swapped, the values land far from Amsterdam.
    QCOMPARE(m_world.countryAtDevice(latitude, longitude), QString("AQ"));
    // Buenos Aires, south and west of 0.
    QCOMPARE(m_world.countryAtDevice(kvcoord::LongitudeOffset - 58 * 600000 - 229000,
                                     kvcoord::LatitudeOffset - 34 * 600000 - 362000),
             QString("AR"));
}

void TestKvLocationInfo::worldMapIndexAgreesWithScan()
{
    QRandomGenerator random(42);
    for (int i = 0; i < 3000; ++i) {
        // Points are spread uniformly over the whole globe, from -180 to 180 and -90 to 90.
        const double lon = random.generateDouble() * 360 - 180;
        const double lat = random.generateDouble() * 180 - 90;
        // With a fixed seed of 42, any disagreement repeats at the same point on every run.
        QCOMPARE(m_world.countryAt(lon, lat), m_world.countryAtByScan(lon, lat));
    }
}

KV_TEST_MAIN(TestKvLocationInfo)
#include "tst_kvlocationinfo.moc"
