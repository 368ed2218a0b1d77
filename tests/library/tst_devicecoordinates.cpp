/*
 * Tests conversion of unsigned device coordinate values to hemisphere text and signed degrees, and
 * parsing that text back. The expected values follow one scale: latitude counts up from 54000000
 * and longitude from 108000000, in units of 1/600000 degree, with minutes written to four
 * decimals. roundTrip checks that parsing the text of a value gives the value back across the
 * hemisphere boundaries.
 */
#include "library/devicecoordinates.h"
#include "support/kvtestmain.h"

class TestDeviceCoordinates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void latitude_data();
    void latitude();
    void longitude_data();
    void longitude();
    void parse_data();
    void parse();
    void roundTrip();
};

void TestDeviceCoordinates::latitude_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("degrees");
    // Worked example: 85500000 − 54000000 = 31500000, and 31500000 / 600000 = 52.5 degrees, which
    // is 52 degrees 30 minutes.
    QTest::newRow("52.5 N") << 85500000u << "N 52 30.0000" << 52.5;
    QTest::newRow("equator") << 54000000u << "N 0 0.0000" << 0.0;
    // One unit below the equator is south: 1/600000 degree shows as 0.0001 minutes.
    QTest::newRow("just south") << 53999999u << "S 0 0.0001" << -1.0 / 600000;
    QTest::newRow("zero") << 0u << "S 90 0.0000" << -90.0;
    QTest::newRow("north pole") << 107999999u << "N 89 59.9999" << 53999999.0 / 600000;
    // 108000000 shows the same text as 0; a value past the top of the range is not taken as north.
    QTest::newRow("beyond range is south") << 108000000u << "S 90 0.0000" << -90.0;
    // 108000001 is shown like 1, one unit north of the south pole.
    QTest::newRow("beyond range, remainder") << 108000001u << "S 89 59.9999" << -53999999.0 / 600000;
    QTest::newRow("max") << 0xFFFFFFFFu << QString("S %1 %2.%3").arg((54000000 - 4294967295u % 54000000) / 600000).arg(((54000000 - 4294967295u % 54000000) % 600000) / 10000).arg((54000000 - 4294967295u % 54000000) % 10000, 4, 10, QChar('0'))
                         << -double(54000000 - 4294967295u % 54000000) / 600000;
}

void TestDeviceCoordinates::latitude()
{
    QFETCH(quint32, value);
    QFETCH(QString, text);
    QFETCH(double, degrees);
    QCOMPARE(latitudeText(value), text);
    QCOMPARE(latitudeDegrees(value), degrees);
}

void TestDeviceCoordinates::longitude_data()
{
    QTest::addColumn<quint32>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("degrees");
    // 107400000 is 600000 below the 108000000 meridian, which is one degree west.
    QTest::newRow("1 W") << 107400000u << "W 1 0.0000" << -1.0;
    QTest::newRow("meridian") << 108000000u << "E 0 0.0000" << 0.0;
    // 110880000 − 108000000 = 2880000, which is 4.8 degrees, or 4 degrees 48 minutes east.
    QTest::newRow("4 48 E") << 110880000u << "E 4 48.0000" << 4.8;
    QTest::newRow("zero") << 0u << "W 180 0.0000" << -180.0;
    QTest::newRow("fraction") << 108000123u << "E 0 0.0123" << 123.0 / 600000;
}

void TestDeviceCoordinates::longitude()
{
    QFETCH(quint32, value);
    QFETCH(QString, text);
    QFETCH(double, degrees);
    QCOMPARE(longitudeText(value), text);
    QCOMPARE(longitudeDegrees(value), degrees);
}

void TestDeviceCoordinates::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("latitude");
    QTest::addColumn<int>("longitude");
    // Text for the other axis or with an unknown or lower-case letter gives -1. Text of the wrong
    // shape gives 0 for both axes.
    QTest::newRow("north") << "N 52 30.0000" << 85500000 << -1;
    QTest::newRow("fraction") << "N 52 30.0123" << 85500123 << -1;
    // The digits after the dot are units, not a decimal fraction: 30.5 is 30 * 10000 + 5 = 300005
    // units above 54000000.
    QTest::newRow("fraction is units, not tenths") << "N 0 30.5" << 54300005 << -1;
    QTest::newRow("south") << "S 0 0.0001" << 53999999 << -1;
    QTest::newRow("east") << "E 4 48.0000" << -1 << 110880000;
    QTest::newRow("west") << "W 1 0.0000" << -1 << 107400000;
    QTest::newRow("no dot") << "N 52 30" << 0 << 0;
    QTest::newRow("two parts") << "52 30.0000" << 0 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
    QTest::newRow("double blank") << "N  52 30.0000" << 0 << 0;
    QTest::newRow("two dots") << "N 52 30.00.00" << 0 << 0;
    QTest::newRow("unknown letter") << "X 52 30.0000" << -1 << -1;
    QTest::newRow("lower case") << "n 52 30.0000" << -1 << -1;
    // Non-numeric parts count as 0, so "N x y.z" is the equator value 54000000.
    QTest::newRow("not numbers count as 0") << "N x y.z" << 54000000 << -1;
    QTest::newRow("too large for int") << "N 2000000000 0.0" << -1 << -1;
}

void TestDeviceCoordinates::parse()
{
    QFETCH(QString, text);
    QFETCH(int, latitude);
    QFETCH(int, longitude);
    QCOMPARE(parseLatitude(text), latitude);
    QCOMPARE(parseLongitude(text), longitude);
}

void TestDeviceCoordinates::roundTrip()
{
    // Covers both sides of each hemisphere boundary and the values next to the ends of the range.
    for (quint32 v : {1u, 53999999u, 54000000u, 54000001u, 85512345u, 107999999u})
        QCOMPARE(parseLatitude(latitudeText(v)), int(v));
    for (quint32 v : {1u, 107999999u, 108000000u, 108000001u, 215999999u})
        QCOMPARE(parseLongitude(longitudeText(v)), int(v));
}

KV_TEST_MAIN(TestDeviceCoordinates)
#include "tst_devicecoordinates.moc"
