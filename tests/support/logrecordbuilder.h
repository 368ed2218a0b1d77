#pragma once
// Builds device log bytes from named fields: 24-byte memory-dump records, "MIL" records,
// whole dumps laid out in 64 KiB pages and whole "MIL" files.
#include <QByteArray>
#include <QList>
#include <QtGlobal>

namespace kvtest {

quint16 dateWord(int year, int month, int day);
quint16 timeWord(int hours, int minutes, int seconds);

// Record type numbers shared by both formats.
enum RecordType : quint8 {
    TripSummaryType = 2,
    RadarType = 3,
    TrapolaType = 4,
    SpecsType = 5,
    TripEntryType = 6,
    PitStopType = 7,
    OdometerType = 8,
    LaserType = 9,
    EmptyType = 0xFF,
};

struct DumpRecordFields
{
    quint8 type = TripSummaryType;
    quint16 startWord = 0; // trip summaries: start time, or duration without a fix
    quint16 dateWord = 0;
    quint16 timeWord = 0;
    quint32 latitude = 0;
    quint32 longitude = 0;
    quint8 tripTypeCode = 0;
    quint8 heading = 0;
    quint8 speed = 0;
    quint32 odometer = 0;       // non-alert types
    quint16 frequencyWord = 0;  // alert types
    quint8 detail = 0;          // alert types
    quint8 amplitude = 0;       // alert types
    quint16 auxWord = 0;
};
QByteArray dumpRecord(const DumpRecordFields &f);

struct MilRecordFields
{
    quint16 type = TripSummaryType;
    quint16 dateWord = 0;
    quint16 timeWord = 0;
    quint32 latitude = 0;
    quint32 longitude = 0;
    quint32 odometer = 0;  // in 0.1 km (types 2, 6, 7, 8)
    quint32 duration = 0;  // seconds (types 2, 6)
    quint8 tripTypeCode = 0; // type 2
    quint8 heading = 0;    // types 6, 3, 4, 5, 9
    quint16 speed = 0;     // u8 in type 6, u16 in alerts
    quint16 auxWord = 0;   // type 7
    quint32 frequency = 0; // type 3, in 10 kHz
    quint8 amplitude = 0;  // types 3, 9
    quint8 detail = 0;     // type 3
    quint16 alertCode = 0; // types 4, 9
};
QByteArray milRecord(const MilRecordFields &f);

// Lays records into 64 KiB pages of 2730 records each, the rest of each page erased (0xFF)
// and padded; with wholePages false the last page ends after its last record.
QByteArray dumpPages(const QList<QByteArray> &records, bool wholePages = true);
// A "MIL" file: the 64-byte header, then the records.
QByteArray milFile(const QList<QByteArray> &records);

// Trip summaries, 24 a day on the days from 10 March 2026 on, one after the other (after the
// trips of the window tests' libraries), as the USB key writes them.
QByteArray tripsKeyLog(int count);

// Trip summaries as a unit keeps them in its memory: from 1 January 2026 a day apart (a month
// of 28 days), 08:00 to 08:40, each odometer 10 further, somewhere in the Netherlands.
QList<QByteArray> dumpTrips(int count);

} // namespace kvtest
