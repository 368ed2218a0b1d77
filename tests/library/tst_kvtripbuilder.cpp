/*
 * Tests the trip builder, its duration text and the odometer correction against small hand-made
 * logs of device records. Every test opens a new library in init, then turns a log into rows
 * through import: it corrects the odometer readings, prepares the builder, adds each record with
 * its index and flushes. The written trip and alert rows are then read back in sort-id order.
 * fakeLocation is given to the builder as its location lookup and puts the offsets of the asked
 * position into the zip, city and street texts, so an expected text such as Z4 or City3 shows
 * which record's position filled a column. Times are given in UTC, while the expected texts are
 * the local times.
 */
#include "library/kvdatabase.h"
#include "library/kvtripbuilder.h"
#include "support/kvtestmain.h"
#include "support/triplogbuilder.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

constexpr quint32 Lat = 85500000;  // N 52 30.0000
constexpr quint32 Lon = 110880000; // E 4 48.0000

// A location that names the position it was asked for, so a test can tell which record's
// position went into a column.
kvLocation fakeLocation(quint32 longitude, quint32 latitude)
{
    // For latitude Lat + 4 and longitude Lon + 4 this gives zip Z4, city City4 and street Street4.
    kvLocation l(1, QStringLiteral("Z%1").arg(latitude - Lat), longitude, latitude,
                 QStringLiteral("City%1").arg(longitude - Lon),
                 QStringLiteral("Street%1").arg(latitude - Lat));
    l.setCountry(QStringLiteral("NL"));
    return l;
}

QDateTime utc(int day, int h, int m, int s = 0)
{
    // The day of the month is the only part that varies; every time is built in UTC.
    return QDateTime(QDate(2026, 7, day), QTime(h, m, s), Qt::UTC);
}

// Rows are returned in sortid order, each as a map from column name to value.
QList<QVariantMap> rows(const QString &table)
{
    QList<QVariantMap> result;
    QSqlQuery q(QSqlDatabase::database());
    // The result of exec is not checked, so a failed query gives an empty list.
    q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY sortid").arg(table));
    while (q.next()) {
        QVariantMap row;
        for (int c = 0; c < q.record().count(); ++c)
            row.insert(q.record().fieldName(c), q.value(c));
        result.append(row);
    }
    return result;
}

// Odometer kinds in a compact form: "r100" a reference reading 100, "t110" a trip summary.
QList<LogRecord> odometerLog(const QString &text)
{
    QList<LogRecord> log;
    // Items starting with 'r' become references; every other item becomes a trip summary with the
    // same fixed times and position.
    for (const QString &item : text.split(u' ', Qt::SkipEmptyParts)) {
        // The text after the first character is read as the reading; text that is not a number
        // reads as 0.
        const quint32 value = item.mid(1).toUInt();
        log.append(item.startsWith(u'r')
                       ? logRecord(odometerReference(value))
                       : logRecord(tripSummary(utc(10, 9, 0), utc(10, 10, 0), value, Lat, Lon)));
    }
    return log;
}

} // namespace

class TestKvTripBuilder : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Counts the libraries opened so far; each gets its own file name.
    int m_libraries = 0;
    // Builds the rows of a log in a new library with the fake locations.
    bool import(const QList<LogRecord> &log, int alertMode = 0, const TripCounters &counters = {});

private Q_SLOTS:
    void init();
    void formatDuration_data();
    void formatDuration();
    void correctOdometer_data();
    void correctOdometer();
    void pitStopJoinsTwoTrips();
    void pitStopBeforeFirstTrip();
    void startFromOdometerReference_data();
    void startFromOdometerReference();
    void tripNumbersAcrossDates();
    void alertsHeldForNextTrip();
    void alertsWrittenAtOnce();
    void recordsWithoutPosition();
    void localTimes_data();
    void localTimes();
    void direction_data();
    void direction();
    void alertColumns_data();
    void alertColumns();
    void routeSkipsEntriesWithoutPosition();
    void sortIdsFollowWriteOrder();
};

// Returns false at the first step that fails: prepare, any addRecord or flush.
bool TestKvTripBuilder::import(const QList<LogRecord> &log, int alertMode,
                               const TripCounters &counters)
{
    // The odometer is corrected on a copy before the builder sees it, so the caller's log is left
    // as given.
    QList<LogRecord> records = log;
    ::correctOdometer(records);
    kvTripBuilder builder(QSqlDatabase::database(), fakeLocation, counters, alertMode);
    if (!builder.prepare())
        return false;
    for (int i = 0; i < records.size(); ++i) {
        // Each record is passed with its index in the log.
        if (!builder.addRecord(records.at(i), i))
            return false;
    }
    return builder.flush();
}

void TestKvTripBuilder::init()
{
    // Runs before every test function and every data row, so each starts on an empty library of
    // its own.
    QVERIFY(openDatabase(m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_libraries))));
}

void TestKvTripBuilder::formatDuration_data()
{
    QTest::addColumn<quint32>("seconds");
    QTest::addColumn<QString>("text");
    // The text is hours, minutes and seconds, two digits each.
    QTest::newRow("zero") << 0u << "000000";
    QTest::newRow("seconds") << 59u << "000059";
    QTest::newRow("all parts") << 3661u << "010101";
    QTest::newRow("a day") << 86399u << "235959";
    // 360000 seconds is 100 hours, so the hours take three digits and the text grows to seven
    // characters.
    QTest::newRow("over 99 hours") << 360000u << "1000000";
}

void TestKvTripBuilder::formatDuration()
{
    QFETCH(quint32, seconds);
    QFETCH(QString, text);
    QCOMPARE(::formatDuration(seconds), text);
}

void TestKvTripBuilder::correctOdometer_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<QList<double>>("corrected");
    // Both trips between the references 100 and 130 are stretched by (130 - 100) / (120 - 100) =
    // 1.5: 110 becomes 115 and 120 becomes 130.
    QTest::newRow("stretched between references")
        << "r100 t110 t120 r130" << QList<double>{100, 115, 130, 130};
    // With one trip between 100 and 120 the factor is 2, so 110 becomes 120; 130 comes after the
    // last reference and stays.
    QTest::newRow("trips after the last reference keep their values")
        << "r100 t110 r120 t130" << QList<double>{100, 120, 120, 130};
    QTest::newRow("no trip since the reference")
        << "r100 r150 t160" << QList<double>{100, 150, 160};
    // The leading trip keeps 50, and the trip before the reference lands on the reference, 80.
    QTest::newRow("first record is a trip and stays") << "t50 t60 r80" << QList<double>{50, 80, 80};
    QTest::newRow("trip on the previous reading: no division by zero")
        << "r100 t100 r120 t125 r135" << QList<double>{100, 100, 120, 135, 135};
    QTest::newRow("empty") << "" << QList<double>{};
}

void TestKvTripBuilder::correctOdometer()
{
    QFETCH(QString, log);
    QFETCH(QList<double>, corrected);
    QList<LogRecord> records = odometerLog(log);
    const QList<LogRecord> before = records;
    ::correctOdometer(records);
    QCOMPARE(records.size(), corrected.size());
    for (int i = 0; i < records.size(); ++i) {
        QCOMPARE(records.at(i).correctedOdometer(), corrected.at(i));
        // The raw reading is kept next to the corrected one.
        QCOMPARE(records.at(i).odometer(), before.at(i).odometer());
    }
}

void TestKvTripBuilder::pitStopJoinsTwoTrips()
{
    // Local time is UTC + 2 in July.
    const QList<LogRecord> log = {
        logRecord(odometerReference(1000)),
        logRecord(tripSummary(utc(10, 8, 0), utc(10, 8, 30), 1030, Lat + 1, Lon + 1)),
        logRecord(pitStop(utc(10, 8, 45), Lat + 2, Lon + 2, 7)),
        logRecord(routePoint(utc(10, 9, 0), Lat + 3, Lon + 3)),
        logRecord(tripSummary(utc(10, 8, 45), utc(10, 9, 30), 1080, Lat + 4, Lon + 4)),
    };
    // The pit stop comes between the two trip summaries, so the two are written as one row.
    QVERIFY(import(log));
    const auto trips = rows("records");
    QCOMPARE(trips.size(), 1);
    const QVariantMap t = trips.first();
    // 08:00 UTC plus the two-hour correction is 10:00; the row runs from the first trip's start to
    // the second one's end.
    QCOMPARE(t["starttime"].toString(), "100000");
    QCOMPARE(t["endtime"].toString(), "113000");
    QCOMPARE(t["date"].toString(), "20260710");
    // 08:00 to 09:30 is one and a half hours, whatever time the pit stop took.
    QCOMPARE(t["duration"].toString(), "013000");
    QCOMPARE(t["startkm"].toDouble(), 1000.0);
    QCOMPARE(t["finishkm"].toDouble(), 1080.0);
    // The start comes from the reference reading of 1000 and the end from the second summary,
    // 1080.
    QCOMPARE(t["distance"].toDouble(), 80.0);
    QCOMPARE(t["zipto"].toString(), "Z4");
    // stopgps gives longitude before latitude; routevia and pitstopinfo list latitude first.
    QCOMPARE(t["stopgps"].toString(), QStringLiteral("%1:%2").arg(Lon + 4).arg(Lat + 4));
    // The reference has no position: no start location.
    QVERIFY(t["zipfrom"].isNull());
    QVERIFY(t["startgps"].isNull());
    // The route lists the first trip's end position at 10:30 local and then the route point at
    // 11:00 local.
    QCOMPARE(t["routevia"].toString(),
             QStringLiteral("(103000,City1,Street1,%1,%2,NL):(110000,City3,Street3,%3,%4,NL)")
                 .arg(Lat + 1)
                 .arg(Lon + 1)
                 .arg(Lat + 3)
                 .arg(Lon + 3));
    // 7 is the pit stop's own value; 103000 is the end of the first trip and 001500 the quarter
    // hour until the pit stop at 08:45 UTC.
    QCOMPARE(t["pitstopinfo"].toString(),
             QStringLiteral("(7,103000,001500,City2,Street2,%1,%2,NL)").arg(Lat + 2).arg(Lon + 2));
    QCOMPARE(t["tz_correction"].toInt(), 2);
    QVERIFY(t["visitaddress"].isNull());
    QVERIFY(t["remarks"].isNull());
}

void TestKvTripBuilder::pitStopBeforeFirstTrip()
{
    const QList<LogRecord> log = {
        logRecord(pitStop(utc(10, 7, 50), Lat + 2, Lon + 2, 3)),
        logRecord(tripSummary(utc(10, 8, 0), utc(10, 8, 30), 1030, Lat + 1, Lon + 1)),
        logRecord(tripSummary(utc(10, 9, 0), utc(10, 9, 30), 1060, Lat + 5, Lon + 5)),
    };
    QVERIFY(import(log));
    const auto trips = rows("records");
    QCOMPARE(trips.size(), 2);
    // With no trip before the pit stop, its time and duration fields are left empty; it is kept on
    // the first trip written.
    QCOMPARE(trips[0]["pitstopinfo"].toString(),
             QStringLiteral("(3,,,City2,Street2,%1,%2,NL)").arg(Lat + 2).arg(Lon + 2));
    // The first trip has no route point, so routevia is null.
    QVERIFY(trips[0]["routevia"].isNull());
    QVERIFY(trips[1]["pitstopinfo"].isNull());
    // The second trip starts where the first ended.
    QCOMPARE(trips[1]["startkm"].toDouble(), 1030.0);
    QCOMPARE(trips[1]["zipfrom"].toString(), "Z1");
    QCOMPARE(trips[1]["locationfrom"].toString(), "City1");
    QCOMPARE(trips[1]["countryfrom"].toString(), "NL");
}

void TestKvTripBuilder::startFromOdometerReference_data()
{
    QTest::addColumn<bool>("withReference");
    QTest::addColumn<double>("startKm");
    // Of the two references 900 and 990, the later one is used as the start reading.
    QTest::newRow("last reference before the first trip") << true << 990.0;
    // Without a reference the trip starts at 1030, its own reading, so the distance is 0.
    QTest::newRow("no reference: the trip itself") << false << 1030.0;
}

void TestKvTripBuilder::startFromOdometerReference()
{
    QFETCH(bool, withReference);
    QFETCH(double, startKm);
    QList<LogRecord> log;
    if (withReference)
        log << logRecord(odometerReference(900)) << logRecord(odometerReference(990));
    log << logRecord(tripSummary(utc(10, 8, 0), utc(10, 8, 30), 1030, Lat, Lon));
    QVERIFY(import(log));
    const auto trips = rows("records");
    QCOMPARE(trips.size(), 1);
    QCOMPARE(trips[0]["startkm"].toDouble(), startKm);
    QCOMPARE(trips[0]["finishkm"].toDouble(), 1030.0);
    QCOMPARE(trips[0]["distance"].toDouble(), 1030.0 - startKm);
    // Without a reference the trip starts at its own end point.
    QCOMPARE(trips[0]["startgps"].isNull(), withReference);
}

void TestKvTripBuilder::tripNumbersAcrossDates()
{
    // Trip numbers continue from the highest number already stored for a date, and the sort ids
    // from tripSortId.
    TripCounters counters;
    counters.highestTripNumbers.insert(20260710, 4);
    counters.tripSortId = 42;
    const QList<LogRecord> log = {
        logRecord(tripSummary(utc(10, 8, 0), utc(10, 8, 30), 10, Lat, Lon)),
        logRecord(tripSummary(utc(10, 9, 0), utc(10, 9, 30), 20, Lat, Lon)),
        logRecord(tripSummary(utc(11, 9, 0), utc(11, 9, 30), 30, Lat, Lon)),
        logRecord(tripSummary(utc(11, 10, 0), utc(11, 10, 30), 40, Lat, Lon)),
    };
    QVERIFY(import(log, 0, counters));
    const auto trips = rows("records");
    QCOMPARE(trips.size(), 4);
    // The first date already has trips up to 4, so its new trips are 5 and 6; the next date has
    // none stored and starts again at 1.
    const QList<int> numbers = {5, 6, 1, 2};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(trips[i]["number"].toInt(), numbers[i]);
        QCOMPARE(trips[i]["sortid"].toInt(), 42 + i);
    }
}

void TestKvTripBuilder::alertsHeldForNextTrip()
{
    // In mode 0 an alert waits for the next trip summary in the log and takes that trip's id and
    // number; an alert with no later summary gets refid -1 and no number.
    const QList<LogRecord> log = {
        logRecord(alert(RadarType, utc(10, 8, 10), Lat, Lon)),
        logRecord(tripSummary(utc(10, 8, 0), utc(10, 8, 30), 10, Lat, Lon)),
        logRecord(alert(LaserType, utc(10, 9, 10), Lat, Lon)),
        logRecord(tripSummary(utc(10, 9, 0), utc(10, 9, 30), 20, Lat, Lon)),
        logRecord(alert(SpecsType, utc(10, 10, 10), Lat, Lon)),
    };
    QVERIFY(import(log));
    const auto trips = rows("records");
    const auto alerts = rows("records_alertbook");
    QCOMPARE(trips.size(), 2);
    QCOMPARE(alerts.size(), 3);
    // Each trip row is followed by its alerts; the alert after the last trip stands alone and
    // is written before that trip.
    QCOMPARE(alerts[0]["type"].toInt(), 3);
    QCOMPARE(alerts[0]["refid"], trips[0]["id"]);
    QCOMPARE(alerts[0]["number"], trips[0]["number"]);
    QCOMPARE(alerts[1]["type"].toInt(), 5);
    QCOMPARE(alerts[1]["refid"].toInt(), -1);
    QVERIFY(alerts[1]["number"].isNull());
    QCOMPARE(alerts[2]["type"].toInt(), 9);
    QCOMPARE(alerts[2]["refid"], trips[1]["id"]);
    QCOMPARE(alerts[2]["number"].toInt(), 2);
}

void TestKvTripBuilder::alertsWrittenAtOnce()
{
    const QList<LogRecord> log = {
        logRecord(alert(RadarType, utc(10, 8, 10), Lat, Lon)),
        logRecord(tripSummary(utc(10, 8, 0), utc(10, 8, 30), 10, Lat, Lon)),
        logRecord(alert(TrapolaType, utc(10, 9, 10), Lat, Lon)),
        logRecord(tripSummary(utc(10, 9, 0), utc(10, 9, 30), 20, Lat, Lon)),
    };
    // Mode 1 writes each alert as it is read, so no alert refers to a trip, even when one follows.
    QVERIFY(import(log, 1));
    QCOMPARE(rows("records").size(), 2);
    const auto alerts = rows("records_alertbook");
    QCOMPARE(alerts.size(), 2);
    for (const QVariantMap &a : alerts) {
        QCOMPARE(a["refid"].toInt(), -1);
        QVERIFY(a["number"].isNull());
    }
    // Alerts keep their log order: radar type 3, then trapola type 4.
    QCOMPARE(alerts[0]["type"].toInt(), 3);
    QCOMPARE(alerts[1]["type"].toInt(), 4);
}

void TestKvTripBuilder::recordsWithoutPosition()
{
    // Position 0, 0 is read as a record without a fix.
    DumpRecordFields first = tripSummary(utc(10, 8, 0), utc(10, 8, 30), 10, 0, 0);
    first.startWord = timeWord(0, 20, 0); // without a fix the word holds the duration
    DumpRecordFields second = first;
    // This record's start word is 1 h 5 min 10 s.
    second.startWord = timeWord(1, 5, 10);
    DumpRecordFields alone = alert(RadarType, utc(10, 8, 10), 0, 0);
    const QList<LogRecord> log = {logRecord(first), logRecord(pitStop(utc(10, 8, 40), 0, 0, 9)),
                                  logRecord(second), logRecord(first), logRecord(alone)};
    QVERIFY(import(log));
    const auto trips = rows("records");
    QCOMPARE(trips.size(), 2);
    // The pit stop joined the first two.
    QCOMPARE(trips[0]["duration"].toString(), "012510");
    QCOMPARE(trips[0]["number"].toInt(), 1);
    // The pit stop's time, duration and location texts are empty and its coordinates are 0.
    QCOMPARE(trips[0]["pitstopinfo"].toString(), "(9,,,,,0,0,)");
    // The third record repeats the first, so its trip lasts 20 minutes and gets the next number.
    QCOMPARE(trips[1]["duration"].toString(), "002000");
    QCOMPARE(trips[1]["number"].toInt(), 2);
    // Without a fix, neither the time nor the place of a trip can be written, so these columns
    // stay null.
    for (const char *column :
         {"date", "starttime", "endtime", "tz_correction", "direction", "speed", "zipto",
          "locationto", "countryto", "stopgps", "startgps", "zipfrom", "routevia"})
        QVERIFY2(trips[0][column].isNull(), column);
    const auto alerts = rows("records_alertbook");
    QCOMPARE(alerts.size(), 1);
    for (const char *column : {"date", "time", "gps", "country", "speed", "direction"})
        QVERIFY2(alerts[0][column].isNull(), column);
    // The radar alert without a position still writes its info text.
    QCOMPARE(alerts[0]["info"].toString(), "24.1500");
}

void TestKvTripBuilder::localTimes_data()
{
    QTest::addColumn<bool>("isUtc");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("endTime");
    QTest::addColumn<QString>("viaTime");
    QTest::addColumn<int>("tzCorrection");
    // 23:30 UTC is 01:30 local on the next day, so the date moves on too; the route point 20
    // minutes earlier is at 01:10 local.
    QTest::newRow("UTC across midnight (summer)") << true << utc(10, 23, 30) << "20260711"
                                                  << "013000"
                                                  << "011000" << 2;
    // In winter the correction is one hour: 12:00 UTC becomes 13:00 local.
    QTest::newRow("UTC in winter")
        << true << QDateTime(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC) << "20260115"
        << "130000"
        << "124000" << 1;
    // Summer time begins at 01:00 UTC on 29 March 2026.
    QTest::newRow("UTC on the day summer time begins, before")
        << true << QDateTime(QDate(2026, 3, 29), QTime(0, 30), Qt::UTC) << "20260329"
        << "013000"
        << "011000" << 1;
    QTest::newRow("UTC on the day summer time begins, after")
        << true << QDateTime(QDate(2026, 3, 29), QTime(1, 30), Qt::UTC) << "20260329"
        << "033000"
        << "031000" << 2;
    // Records not marked as UTC are written as they are held, with a correction of 0.
    QTest::newRow("local time kept as held") << false << utc(10, 23, 30) << "20260710"
                                             << "233000"
                                             << "231000" << 0;
}

void TestKvTripBuilder::localTimes()
{
    QFETCH(bool, isUtc);
    QFETCH(QDateTime, end);
    QFETCH(QString, date);
    QFETCH(QString, endTime);
    QFETCH(QString, viaTime);
    QFETCH(int, tzCorrection);
    // The trip lasts exactly one hour, so the duration is 010000 in every row.
    const QDateTime start = end.addSecs(-3600);
    // The route point is 20 minutes before the end, so viaTime is the local end time minus 20
    // minutes; the alert is at the end time itself.
    const QList<LogRecord> log = {
        logRecord(routePoint(end.addSecs(-1200), Lat + 1, Lon + 1), isUtc),
        logRecord(alert(RadarType, end, Lat, Lon), isUtc),
        logRecord(tripSummary(start, end, 10, Lat, Lon), isUtc),
    };
    QVERIFY(import(log));
    const auto trips = rows("records");
    QCOMPARE(trips.size(), 1);
    QCOMPARE(trips[0]["date"].toString(), date);
    QCOMPARE(trips[0]["endtime"].toString(), endTime);
    QCOMPARE(trips[0]["duration"].toString(), "010000");
    QCOMPARE(trips[0]["tz_correction"].toInt(), tzCorrection);
    // The route's first entry starts with its six-digit time after the opening parenthesis.
    QCOMPARE(trips[0]["routevia"].toString().mid(1, 6), viaTime);
    const auto alerts = rows("records_alertbook");
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts[0]["date"].toString(), date);
    QCOMPARE(alerts[0]["time"].toString(), endTime);
    QCOMPARE(alerts[0]["tz_correction"].toInt(), tzCorrection);
}

void TestKvTripBuilder::direction_data()
{
    QTest::addColumn<int>("heading");
    QTest::addColumn<QVariant>("direction");
    // The direction is twice the stored heading: 45 gives 90 and 179 gives 358.
    QTest::newRow("north") << 0 << QVariant(0);
    QTest::newRow("east") << 45 << QVariant(90);
    QTest::newRow("largest") << 179 << QVariant(358);
    // A heading of 255 leaves the direction null in both tables.
    QTest::newRow("no heading") << 255 << QVariant();
}

void TestKvTripBuilder::direction()
{
    QFETCH(int, heading);
    QFETCH(QVariant, direction);
    DumpRecordFields trip = tripSummary(utc(10, 8, 0), utc(10, 8, 30), 10, Lat, Lon);
    trip.heading = quint8(heading);
    trip.speed = 77;
    DumpRecordFields radar = alert(RadarType, utc(10, 8, 10), Lat, Lon);
    radar.heading = quint8(heading);
    // The radar alert comes before the trip, so both rows are written and each holds one row.
    QVERIFY(import({logRecord(radar), logRecord(trip)}));
    const auto trips = rows("records");
    const auto alerts = rows("records_alertbook");
    QCOMPARE(trips[0]["direction"].isNull(), direction.isNull());
    QCOMPARE(alerts[0]["direction"].isNull(), direction.isNull());
    if (!direction.isNull()) {
        QCOMPARE(trips[0]["direction"].toInt(), direction.toInt());
        QCOMPARE(alerts[0]["direction"].toInt(), direction.toInt());
    }
    QCOMPARE(trips[0]["speed"].toInt(), 77);
}

void TestKvTripBuilder::alertColumns_data()
{
    QTest::addColumn<int>("recordType");
    QTest::addColumn<quint8>("detail");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("info");
    QTest::addColumn<QVariant>("amplitude");
    // The detail picks the info text of a radar alert; a laser alert writes the detail itself,
    // 200, as its info.
    QTest::newRow("radar K band") << int(RadarType) << quint8(0) << 3 << QVariant("24.1500")
                                  << QVariant(7);
    QTest::newRow("radar Ka band")
        << int(RadarType) << quint8(1) << 3 << QVariant("34.3100") << QVariant(7);
    // Trapola and specs alerts write no info and no amplitude.
    QTest::newRow("trapola") << int(TrapolaType) << quint8(0) << 4 << QVariant() << QVariant();
    QTest::newRow("specs") << int(SpecsType) << quint8(0) << 5 << QVariant() << QVariant();
    QTest::newRow("laser") << int(LaserType) << quint8(200) << 9 << QVariant("200") << QVariant(7);
}

void TestKvTripBuilder::alertColumns()
{
    QFETCH(int, recordType);
    QFETCH(quint8, detail);
    QFETCH(int, type);
    QFETCH(QVariant, info);
    QFETCH(QVariant, amplitude);
    DumpRecordFields f = alert(RecordType(recordType), utc(10, 8, 10), Lat + 6, Lon + 6);
    f.detail = detail;
    // Mode 1 writes the alert at once; with no trip in the log it would otherwise stand alone
    // anyway.
    QVERIFY(import({logRecord(f)}, 1));
    const auto alerts = rows("records_alertbook");
    QCOMPARE(alerts.size(), 1);
    const QVariantMap a = alerts.first();
    QCOMPARE(a["type"].toInt(), type);
    QCOMPARE(a["info"].isNull(), info.isNull());
    QCOMPARE(a["info"].toString(), info.toString());
    QCOMPARE(a["amplitude"].isNull(), amplitude.isNull());
    QCOMPARE(a["amplitude"].toString(), amplitude.toString());
    QCOMPARE(a["location"].toString(), "City6");
    QCOMPARE(a["street"].toString(), "Street6");
    QCOMPARE(a["country"].toString(), "NL");
    // Speed 100 and amplitude 7 are the values the alert() helper gives its record.
    QCOMPARE(a["speed"].toInt(), 100);
    QCOMPARE(a["gps"].toString(), QStringLiteral("%1:%2").arg(Lon + 6).arg(Lat + 6));
    // With default counters the first alert written gets sort id 1.
    QCOMPARE(a["sortid"].toInt(), 1);
}

void TestKvTripBuilder::routeSkipsEntriesWithoutPosition()
{
    // Route points at 0, 0 are left out of routevia, but those with a position are kept.
    const QList<LogRecord> log = {
        logRecord(routePoint(utc(10, 8, 5), 0, 0)),
        logRecord(routePoint(utc(10, 8, 10), Lat + 1, Lon + 1)),
        logRecord(routePoint(utc(10, 8, 15), 0, 0)),
        logRecord(tripSummary(utc(10, 8, 0), utc(10, 8, 30), 10, Lat, Lon)),
        logRecord(routePoint(utc(10, 9, 5), 0, 0)),
        logRecord(tripSummary(utc(10, 9, 0), utc(10, 9, 30), 20, Lat, Lon)),
    };
    QVERIFY(import(log));
    const auto trips = rows("records");
    // Only the point at 08:10 UTC, 10:10 local, has a position.
    QCOMPARE(trips[0]["routevia"].toString(),
             QStringLiteral("(101000,City1,Street1,%1,%2,NL)").arg(Lat + 1).arg(Lon + 1));
    // The second trip's only route point has no position, so its routevia is null.
    QVERIFY(trips[1]["routevia"].isNull());
}

void TestKvTripBuilder::sortIdsFollowWriteOrder()
{
    TripCounters counters;
    counters.tripSortId = 10;
    counters.alertSortId = 100;
    // A longer generated log with many trips and alerts, so the sort ids are checked over many
    // writes.
    const QList<LogRecord> log = syntheticTripLog(300, 7, {QRectF(4, 51, 2, 2)});
    QVERIFY(import(log, 0, counters));
    const auto trips = rows("records");
    const auto alerts = rows("records_alertbook");
    QVERIFY(trips.size() > 10);
    QVERIFY(alerts.size() > 10);
    // Sort ids are consecutive from the starting counters, in the order the rows are written.
    for (int i = 0; i < trips.size(); ++i)
        QCOMPARE(trips[i]["sortid"].toInt(), 10 + i);
    for (int i = 0; i < alerts.size(); ++i)
        QCOMPARE(alerts[i]["sortid"].toInt(), 100 + i);
    // Every held alert points at a trip row written before it.
    for (const QVariantMap &a : alerts) {
        const int refid = a["refid"].toInt();
        if (refid == -1)
            continue;
        // Each refid other than -1 must be the id of a trip row that is in the library.
        QVERIFY(std::any_of(trips.begin(), trips.end(),
                            [&](const QVariantMap &t) { return t["id"].toInt() == refid; }));
    }
}

KV_TEST_MAIN(TestKvTripBuilder)
#include "tst_kvtripbuilder.moc"
