/*
 * Checks how LogRecord decodes fixed-size records from device log dumps and from MIL mileage
 * files, and how parseLogDump and parseMileageLogFile split whole buffers into records. The
 * support builders dumpRecord, milRecord, dumpPages and milFile turn field structs into bytes, and
 * each test decodes them and compares the result field by field. Cases cover the kind each type
 * byte maps to, trip start and end from the date and time words, local versus UTC time, alert
 * frequencies, page padding, empty slots and truncated input. A failed decode must leave the
 * record as its constructor set it.
 */
#include "library/logrecord.h"
#include "support/kvtestmain.h"
#include "support/logrecordbuilder.h"


using namespace kvtest;

namespace {
// Nonzero device coordinates, so records built with them carry a position; the no-fix row of
// dumpTripSummaryTimes uses latitude 0 instead.
constexpr quint32 Lat = 85500000; // N 52 30.0000
constexpr quint32 Lon = 110880000; // E 4 48.0000
}

class TestLogRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defaults();
    void rejectsWrongSize_data();
    void rejectsWrongSize();
    void dumpKinds_data();
    void dumpKinds();
    void dumpTripSummaryTimes_data();
    void dumpTripSummaryTimes();
    void dumpAlertFrequency_data();
    void dumpAlertFrequency();
    void dateAndTimeWords_data();
    void dateAndTimeWords();
    void dumpLocalVersusUtc();
    void dumpLocalDurationAcrossDst();
    void dumpPagesSkipPadding();
    void dumpSkipsEmptySlots();
    void dumpTruncatedYieldsWholeRecords_data();
    void dumpTruncatedYieldsWholeRecords();
    void milRecordTypes_data();
    void milRecordTypes();
    void milFiles_data();
    void milFiles();
};

// A fresh record keeps only the index given to the constructor; heading 255 and alert code 0xFFFF
// are the same values the decoders leave for kinds that carry no heading or alert code.
void TestLogRecord::defaults()
{
    const LogRecord r(7);
    QCOMPARE(r.index(), 7);
    QCOMPARE(r.kind(), 0);
    QCOMPARE(r.heading(), quint8(255));
    QCOMPARE(r.alertCode(), quint16(0xFFFF));
    QVERIFY(r.start().isNull());
    QVERIFY(r.end().isNull());
    QVERIFY(!r.isUtc());
    QVERIFY(!r.gpsValid());
    QCOMPARE(r.odometer(), 0.0);
}

// Sizes around one dump record's length of 24 bytes: nothing, one byte short and one byte long.
void TestLogRecord::rejectsWrongSize_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("empty") << 0;
    QTest::newRow("23") << 23;
    QTest::newRow("25") << 25;
}

void TestLogRecord::rejectsWrongSize()
{
    QFETCH(int, size);
    // Starts from a valid trip summary so that only the length can make the decode fail; resize
    // cuts it or grows it.
    QByteArray data = dumpRecord({.type = TripSummaryType, .latitude = Lat, .longitude = Lon});
    data.resize(size);
    LogRecord r(3);
    // Both decoders must refuse the wrong length, and the record must stay as constructed, index 3
    // included.
    QVERIFY(!r.decodeLogDumpRecord(data, true));
    QVERIFY(!r.decodeMileageLogRecord(data));
    QCOMPARE(r.kind(), 0);
    QCOMPARE(r.index(), 3);
    QVERIFY(!r.isUtc());
    QCOMPARE(r.heading(), quint8(255));
}

// Maps each type byte of a dump to the kind the record reports; 0 and 10 lie outside the codes 2
// to 9 and give kind 0. The last column marks alert kinds, which read frequency, alert code and
// amplitude instead of trip type and odometer.
void TestLogRecord::dumpKinds_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("alert");
    QTest::newRow("trip summary") << 2 << 1 << false;
    QTest::newRow("entry") << 6 << 2 << false;
    QTest::newRow("pit stop") << 7 << 3 << false;
    QTest::newRow("odometer") << 8 << 4 << false;
    QTest::newRow("radar") << 3 << 5 << true;
    QTest::newRow("trapola") << 4 << 6 << true;
    QTest::newRow("specs") << 5 << 7 << true;
    QTest::newRow("laser") << 9 << 8 << true;
    QTest::newRow("unknown 0") << 0 << 0 << false;
    QTest::newRow("unknown 10") << 10 << 0 << false;
}

void TestLogRecord::dumpKinds()
{
    QFETCH(int, type);
    QFETCH(int, kind);
    QFETCH(bool, alert);
    // Every field is filled for every type, so the checks show which fields each kind reads and
    // which it ignores.
    DumpRecordFields f{.type = quint8(type), .dateWord = dateWord(2022, 4, 15),
                       .timeWord = timeWord(12, 0, 0), .latitude = Lat, .longitude = Lon,
                       .tripTypeCode = 2, .heading = 45, .speed = 120, .odometer = 123456,
                       .frequencyWord = 10525, .detail = 200, .amplitude = 77, .auxWord = 0xBEEF};
    // Only a trip summary has a start word, and setting it here keeps its start valid.
    if (type == 2)
        f.startWord = timeWord(11, 0, 0);
    LogRecord r;
    QVERIFY(r.decodeLogDumpRecord(dumpRecord(f), true));
    QCOMPARE(r.kind(), kind);
    QVERIFY(r.gpsValid());
    QCOMPARE(r.latitude(), Lat);
    QCOMPARE(r.longitude(), Lon);
    QCOMPARE(r.heading(), quint8(45));
    QCOMPARE(r.speed(), quint16(120));
    QCOMPARE(r.auxWord(), quint16(0xBEEF));
    // With the utc argument true, the end is the date word and time word read as UTC.
    QCOMPARE(r.end(), QDateTime(QDate(2022, 4, 15), QTime(12, 0), Qt::UTC));
    if (alert) {
        // Frequency word 10525 with detail 200 gives 10525 times 100, as dumpAlertFrequency also
        // expects.
        QCOMPARE(r.frequency(), 1052500u);
        QCOMPARE(r.alertCode(), quint16(200));
        QCOMPARE(r.amplitude(), quint8(77));
        // Alert kinds ignore the trip type code and odometer written into the record.
        QCOMPARE(r.tripType(), 0);
        QCOMPARE(r.odometer(), 0.0);
    } else {
        QCOMPARE(r.tripType(), 2);
        QCOMPARE(r.odometer(), 123456.0); // a dump's odometer is not scaled
        QCOMPARE(r.correctedOdometer(), 123456.0);
        // Non-alert kinds keep the no-code value even though detail is 200.
        QCOMPARE(r.alertCode(), quint16(0xFFFF));
    }
}

// The end is the date word plus the time word. The start takes the end's date and moves back one
// day when the start time is later than the end time. With latitude 0 the first word is read as a
// duration in seconds, and neither time is set.
void TestLogRecord::dumpTripSummaryTimes_data()
{
    QTest::addColumn<quint32>("latitude");
    QTest::addColumn<quint16>("startWord");
    QTest::addColumn<quint16>("endTime");
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("duration");

    const QDate day(2022, 4, 15);
    // 11:30:20 minus 10:00:00 is 5420 seconds.
    QTest::newRow("same day") << Lat << timeWord(10, 0, 0) << timeWord(11, 30, 20)
                              << QDateTime(day, QTime(10, 0), Qt::UTC)
                              << QDateTime(day, QTime(11, 30, 20), Qt::UTC) << 5420;
    // 23:50 is later than 00:10, so the start falls on 14 April and the trip lasts 1200 seconds.
    QTest::newRow("across midnight")
        << Lat << timeWord(23, 50, 0) << timeWord(0, 10, 0)
        << QDateTime(day.addDays(-1), QTime(23, 50), Qt::UTC)
        << QDateTime(day, QTime(0, 10), Qt::UTC) << 1200;
    // Only a start time that is strictly later moves to the day before; equal times give duration
    // 0.
    QTest::newRow("equal times stay on the day")
        << Lat << timeWord(8, 0, 0) << timeWord(8, 0, 0)
        << QDateTime(day, QTime(8, 0), Qt::UTC) << QDateTime(day, QTime(8, 0), Qt::UTC)
        << 0;
    QTest::newRow("no fix: first word is the duration")
        << 0u << quint16(0x0842) << timeWord(11, 30, 20) << QDateTime() << QDateTime() << 3724;
}

void TestLogRecord::dumpTripSummaryTimes()
{
    QFETCH(quint32, latitude);
    QFETCH(quint16, startWord);
    QFETCH(quint16, endTime);
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, duration);
    LogRecord r;
    QVERIFY(r.decodeLogDumpRecord(dumpRecord({.type = TripSummaryType,
                                              .startWord = startWord,
                                              .dateWord = dateWord(2022, 4, 15),
                                              .timeWord = endTime,
                                              .latitude = latitude,
                                              .longitude = Lon}),
                                  true));
    QCOMPARE(r.kind(), 1);
    QCOMPARE(r.start(), start);
    QCOMPARE(r.end(), end);
    QCOMPARE(r.start().isNull(), start.isNull());
    QCOMPARE(r.duration(), duration);
}

// The expected values fit this rule: add a band offset chosen by detail to the frequency word in
// 16 bits, then multiply by 100. Detail 0 adds 24000 (150 becomes 24150, so 2415000), details 1
// and 127 add 34160, and detail 200 adds nothing. 60000 plus 24000 wraps to 18464, giving 1846400.
void TestLogRecord::dumpAlertFrequency_data()
{
    QTest::addColumn<quint16>("word");
    QTest::addColumn<quint8>("detail");
    QTest::addColumn<quint32>("frequency");
    QTest::addColumn<double>("ghz");
    QTest::newRow("K band") << quint16(150) << quint8(0) << 2415000u << 24.15;
    QTest::newRow("Ka band") << quint16(0) << quint8(1) << 3416000u << 34.16;
    QTest::newRow("detail 127 still adds") << quint16(100) << quint8(127) << 3426000u << 34.26;
    QTest::newRow("detail 200 as read") << quint16(10525) << quint8(200) << 1052500u << 10.525;
    QTest::newRow("16-bit wrap") << quint16(60000) << quint8(0) << 1846400u << 18.464;
}

void TestLogRecord::dumpAlertFrequency()
{
    QFETCH(quint16, word);
    QFETCH(quint8, detail);
    QFETCH(quint32, frequency);
    QFETCH(double, ghz);
    LogRecord r;
    QVERIFY(r.decodeLogDumpRecord(
        dumpRecord({.type = RadarType, .frequencyWord = word, .detail = detail}), false));
    QCOMPARE(r.frequency(), frequency);
    // frequencyGHz is the frequency divided by 100000; for example, 2415000 gives 24.15.
    QCOMPARE(r.frequencyGHz(), ghz);
    QCOMPARE(r.alertCode(), quint16(detail));
}

// Feeds the same date and time words through both decoders. An impossible date or time makes the
// end invalid while the decode still succeeds.
void TestLogRecord::dateAndTimeWords_data()
{
    QTest::addColumn<quint16>("date");
    QTest::addColumn<quint16>("time");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("15 April 2022") << quint16(0x2C8F) << timeWord(17, 32, 58)
                                   << QDateTime(QDate(2022, 4, 15), QTime(17, 32, 58), Qt::UTC);
    QTest::newRow("60 seconds is no time") << quint16(0x2C8F) << quint16(0x8C1E) << QDateTime();
    QTest::newRow("month 0") << dateWord(2022, 0, 1) << timeWord(1, 0, 0) << QDateTime();
    QTest::newRow("31 February") << dateWord(2022, 2, 31) << timeWord(1, 0, 0) << QDateTime();
    QTest::newRow("hour 24") << dateWord(2022, 2, 1) << timeWord(24, 0, 0) << QDateTime();
}

void TestLogRecord::dateAndTimeWords()
{
    QFETCH(quint16, date);
    QFETCH(quint16, time);
    QFETCH(QDateTime, expected);
    LogRecord dump;
    QVERIFY(dump.decodeLogDumpRecord(dumpRecord({.type = TripEntryType, .dateWord = date,
                                                 .timeWord = time, .latitude = Lat,
                                                 .longitude = Lon}),
                                     true));
    LogRecord mil;
    QVERIFY(mil.decodeMileageLogRecord(milRecord({.type = TripEntryType, .dateWord = date,
                                                  .timeWord = time, .latitude = Lat,
                                                  .longitude = Lon})));
    // The mileage decoder must agree with the dump decoder on both validity and value.
    for (const LogRecord &r : {dump, mil}) {
        QCOMPARE(r.end().isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(r.end(), expected);
    }
}

// The second argument of decodeLogDumpRecord chooses whether the words are read as UTC or as local
// time. The clock reading stays the same and only the time spec differs.
void TestLogRecord::dumpLocalVersusUtc()
{
    const QByteArray data = dumpRecord({.type = TripEntryType, .dateWord = dateWord(2022, 7, 1),
                                        .timeWord = timeWord(12, 0, 0), .latitude = Lat,
                                        .longitude = Lon});
    LogRecord local, utc;
    QVERIFY(local.decodeLogDumpRecord(data, false));
    QVERIFY(utc.decodeLogDumpRecord(data, true));
    QVERIFY(!local.isUtc());
    QVERIFY(utc.isUtc());
    QCOMPARE(local.end().timeSpec(), Qt::LocalTime);
    QCOMPARE(utc.end().timeSpec(), Qt::UTC);
    QCOMPARE(local.end().time(), QTime(12, 0));
    // Amsterdam is two hours ahead of UTC in July.
    QCOMPARE(local.end().secsTo(utc.end()), 7200);
}

// Duration is measured between the two datetimes in their own spec. A local trip across the
// spring-forward gap is therefore one hour shorter than the same words read as UTC.
void TestLogRecord::dumpLocalDurationAcrossDst()
{
    // Amsterdam skips 02:00-03:00 on 27 March 2022: 01:30 to 03:30 local is one hour.
    const QByteArray data = dumpRecord({.type = TripSummaryType,
                                        .startWord = timeWord(1, 30, 0),
                                        .dateWord = dateWord(2022, 3, 27),
                                        .timeWord = timeWord(3, 30, 0),
                                        .latitude = Lat,
                                        .longitude = Lon});
    LogRecord local, utc;
    QVERIFY(local.decodeLogDumpRecord(data, false));
    QVERIFY(utc.decodeLogDumpRecord(data, true));
    QCOMPARE(local.duration(), 3600);
    QCOMPARE(utc.duration(), 7200);
    // The local start and end keep the clock readings of the words; a QDateTime built without a
    // spec is local time.
    QCOMPARE(local.start(), QDateTime(QDate(2022, 3, 27), QTime(1, 30)));
    QCOMPARE(local.end(), QDateTime(QDate(2022, 3, 27), QTime(3, 30)));
}

// 2731 records are one more than a 65536-byte page holds. 2730 times 24 is 65520, which leaves 16
// bytes of padding, so the last record starts the second page at offset 65536.
void TestLogRecord::dumpPagesSkipPadding()
{
    QList<QByteArray> records;
    for (int i = 0; i < 2731; ++i)
        records.append(dumpRecord({.type = OdometerType, .odometer = quint32(i)}));
    const QByteArray dump = dumpPages(records);
    // dumpPages pads the last page as well, so the result is two full pages.
    QCOMPARE(dump.size(), 2 * 65536);
    // The 16 bytes of padding at the end of the first page hold no record, whatever they hold.
    QByteArray withJunk = dump;
    // Byte 8 is the odometer type, so the padding would read as records if the parser did not skip
    // to the next page.
    withJunk.replace(65520, 16, QByteArray(16, char(8)));
    for (const QByteArray &data : {dump, withJunk}) {
        const QList<LogRecord> list = parseLogDump(data, true);
        QCOMPARE(list.size(), 2731);
        // Records after the padding keep their order and their numbering.
        QCOMPARE(list.at(2729).odometer(), 2729.0);
        QCOMPARE(list.at(2730).index(), 2730);
        QCOMPARE(list.at(2730).odometer(), 2730.0);
    }
}

// An empty slot yields no record, and the record after it gets index 1, so indices count returned
// records, not slots.
void TestLogRecord::dumpSkipsEmptySlots()
{
    const QByteArray dump = dumpPages({dumpRecord({.type = OdometerType, .odometer = 1}),
                                       dumpRecord({.type = EmptyType}),
                                       dumpRecord({.type = OdometerType, .odometer = 3})});
    const QList<LogRecord> list = parseLogDump(dump, false);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1).index(), 1);
    QCOMPARE(list.at(1).odometer(), 3.0);
    // Empty input and a page of 0xFF bytes both give an empty list.
    QVERIFY(parseLogDump(QByteArray(), true).isEmpty());
    QVERIFY(parseLogDump(QByteArray(65536, char(0xFF)), true).isEmpty());
}

// A truncated dump yields only the records that fit whole. 47 bytes hold one record. 65535 bytes
// still hold all 2730 of the first page, since its last 16 bytes are padding. 30 bytes into the
// second page hold its first record.
void TestLogRecord::dumpTruncatedYieldsWholeRecords_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("records");
    QTest::newRow("one byte") << 1 << 0;
    QTest::newRow("23 bytes") << 23 << 0;
    QTest::newRow("24 bytes") << 24 << 1;
    QTest::newRow("47 bytes") << 47 << 1;
    QTest::newRow("page less one") << 65535 << 2730;
    QTest::newRow("page and 30") << 65536 + 30 << 2731;
}

void TestLogRecord::dumpTruncatedYieldsWholeRecords()
{
    QFETCH(int, size);
    QFETCH(int, records);
    QList<QByteArray> list;
    for (int i = 0; i < 2731; ++i)
        list.append(dumpRecord({.type = OdometerType, .odometer = 5}));
    QByteArray dump = dumpPages(list);
    dump.truncate(size);
    // A detached copy of exactly that size, so a read past the end is caught by ASan.
    const QByteArray exact(dump.constData(), dump.size());
    QCOMPARE(parseLogDump(exact, true).size(), records);
}

// Each mileage type reads its own fields, and the columns give the expected value of each getter.
// Heading 255 and zeros mark what a kind does not read. Mileage odometers count tenths, unlike
// dumps: 123456 gives 12345.6 and 500 gives 50.0.
void TestLogRecord::milRecordTypes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("kind");
    QTest::addColumn<double>("odometer");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("tripType");
    QTest::addColumn<int>("heading");
    QTest::addColumn<int>("speed");
    QTest::addColumn<quint32>("frequency");
    QTest::addColumn<int>("amplitude");
    QTest::addColumn<int>("alertCode");
    QTest::addColumn<int>("auxWord");

    const quint16 d = dateWord(2023, 5, 2), t = timeWord(9, 15, 0);
    // Every row shares the same date, time and position, and base gives fresh fields for each
    // type.
    auto base = [&](quint16 type) {
        return MilRecordFields{.type = type, .dateWord = d, .timeWord = t, .latitude = Lat,
                               .longitude = Lon};
    };
    MilRecordFields f = base(TripSummaryType);
    f.odometer = 123456; f.duration = 1800; f.tripTypeCode = 3;
    QTest::newRow("trip summary") << milRecord(f) << 1 << 12345.6 << 1800 << 3 << 255 << 0 << 0u << 0 << 0 << 0;
    // Trip type code 7 reads as 0, while code 3 above is kept.
    f.tripTypeCode = 7;
    QTest::newRow("trip summary, unknown trip type") << milRecord(f) << 1 << 12345.6 << 1800 << 0 << 255 << 0 << 0u << 0 << 0 << 0;
    f = base(TripEntryType);
    f.odometer = 500; f.duration = 60; f.heading = 90; f.speed = 88;
    // An entry reads duration, heading and speed, but no trip type or alert fields.
    QTest::newRow("entry") << milRecord(f) << 2 << 50.0 << 60 << 0 << 90 << 88 << 0u << 0 << 0 << 0;
    f = base(PitStopType);
    f.odometer = 10; f.auxWord = 0x1234;
    QTest::newRow("pit stop") << milRecord(f) << 3 << 1.0 << 0 << 0 << 255 << 0 << 0u << 0 << 0 << 0x1234;
    f = base(OdometerType);
    f.odometer = 99999;
    QTest::newRow("odometer") << milRecord(f) << 4 << 9999.9 << 0 << 0 << 255 << 0 << 0u << 0 << 0 << 0;
    f = base(RadarType);
    f.frequency = 2415000; f.amplitude = 9; f.detail = 1; f.heading = 10; f.speed = 300;
    // Mileage radar keeps the frequency as written, unlike dump alerts, and its detail shows up as
    // the alert code.
    QTest::newRow("radar") << milRecord(f) << 5 << 0.0 << 0 << 0 << 10 << 300 << 2415000u << 9 << 1 << 0;
    f = base(TrapolaType);
    f.alertCode = 0x0102; f.heading = 11; f.speed = 50;
    QTest::newRow("trapola") << milRecord(f) << 6 << 0.0 << 0 << 0 << 11 << 50 << 0u << 0 << 0x0102 << 0;
    f = base(SpecsType);
    f.heading = 12; f.speed = 70;
    QTest::newRow("specs") << milRecord(f) << 7 << 0.0 << 0 << 0 << 12 << 70 << 0u << 0 << 0 << 0;
    f = base(LaserType);
    f.alertCode = 77; f.amplitude = 200; f.heading = 13; f.speed = 130;
    QTest::newRow("laser") << milRecord(f) << 8 << 0.0 << 0 << 0 << 13 << 130 << 0u << 200 << 77 << 0;
    // Bytes 14 to 23 of an unknown type are set to 0x55, so any field read from them would show.
    // The record still decodes, with kind 0 and every type-specific field at its default.
    QByteArray unknown = milRecord(base(42));
    unknown.replace(14, 10, QByteArray(10, char(0x55)));
    QTest::newRow("unknown type reads nothing more") << unknown << 0 << 0.0 << 0 << 0 << 255 << 0 << 0u << 0 << 0 << 0;
}

void TestLogRecord::milRecordTypes()
{
    QFETCH(QByteArray, data);
    QFETCH(int, kind);
    QFETCH(double, odometer);
    QFETCH(int, duration);
    QFETCH(int, tripType);
    QFETCH(int, heading);
    QFETCH(int, speed);
    QFETCH(quint32, frequency);
    QFETCH(int, amplitude);
    QFETCH(int, alertCode);
    QFETCH(int, auxWord);
    LogRecord r;
    QVERIFY(r.decodeMileageLogRecord(data));
    QCOMPARE(r.kind(), kind);
    // Mileage records are always UTC, with no argument to choose.
    QVERIFY(r.isUtc());
    QVERIFY(r.gpsValid());
    QCOMPARE(r.odometer(), odometer);
    QCOMPARE(r.correctedOdometer(), odometer);
    QCOMPARE(r.duration(), duration);
    QCOMPARE(r.tripType(), tripType);
    QCOMPARE(int(r.heading()), heading);
    QCOMPARE(int(r.speed()), speed);
    QCOMPARE(r.frequency(), frequency);
    QCOMPARE(int(r.amplitude()), amplitude);
    QCOMPARE(int(r.alertCode()), alertCode);
    QCOMPARE(int(r.auxWord()), auxWord);
    const QDateTime end(QDate(2023, 5, 2), QTime(9, 15), Qt::UTC);
    QCOMPARE(r.end(), end);
    // Only a trip summary has a start, which lies its duration before the end: 09:15 less 1800
    // seconds.
    if (kind == 1)
        QCOMPARE(r.start(), end.addSecs(-1800));
    else
        QVERIFY(r.start().isNull());
}

// parseMileageLogFile needs a MIL header. A short or wrong header gives nothing, and bytes after
// the last whole record are dropped.
void TestLogRecord::milFiles_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("records");
    const QByteArray rec = milRecord({.type = TripEntryType, .latitude = Lat, .longitude = Lon});
    QTest::newRow("two records") << milFile({rec, rec}) << 2;
    QTest::newRow("header only") << milFile({}) << 0;
    // Five bytes are too short for the header that milFile writes, even though they begin with
    // MIL.
    QTest::newRow("short header") << QByteArray("MIL\0\0", 5) << 0;
    QTest::newRow("trailing piece") << milFile({rec, rec}) + QByteArray(23, 'x') << 2;
    QByteArray wrong = milFile({rec, rec});
    wrong[0] = 'X';
    QTest::newRow("not MIL") << wrong << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void TestLogRecord::milFiles()
{
    QFETCH(QByteArray, data);
    QFETCH(int, records);
    const QByteArray exact(data.constData(), data.size());
    const QList<LogRecord> list = parseMileageLogFile(exact);
    QCOMPARE(list.size(), records);
    for (int i = 0; i < list.size(); ++i) {
        // Indices run from 0 upwards in file order.
        QCOMPARE(list.at(i).index(), i);
        QVERIFY(list.at(i).isUtc());
        QCOMPARE(list.at(i).kind(), 2);
    }
}

KV_TEST_MAIN(TestLogRecord)
#include "tst_logrecord.moc"
