/*
 * Encodes test records byte by byte. put16 and put32 write little-endian fields into fixed 24-byte
 * buffers. dumpRecord and milRecord choose by record type which fields go where. dumpPages and
 * milFile wrap records into a whole dump or a "MIL" file, and tripsKeyLog and dumpTrips generate
 * series of trip summaries through these.
 */
#include "logrecordbuilder.h"

#include <QDate>

namespace kvtest {
namespace {

// Low byte first: 0x1234 is written as 34 12.
void put16(QByteArray &b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(QByteArray &b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

bool isAlertType(int type)
{
    return type == RadarType || type == TrapolaType || type == SpecsType || type == LaserType;
}

} // namespace

// Year minus 2000 goes in bits 9 and up, the month in bits 5 to 8 and the day in bits 0 to 4. For
// example, 2026-03-10 gives 26<<9 | 3<<5 | 10 = 13312 + 96 + 10 = 13418.
quint16 dateWord(int year, int month, int day)
{
    return quint16(((year - 2000) << 9) | (month << 5) | day);
}

// Hours go in bits 11 and up, minutes in bits 5 to 10 and halved seconds in bits 0 to 4, so an odd
// second is lost. For example, 08:40:00 gives 8<<11 | 40<<5 = 16384 + 1280 = 17664.
quint16 timeWord(int hours, int minutes, int seconds)
{
    return quint16((hours << 11) | (minutes << 5) | (seconds / 2));
}

QByteArray dumpRecord(const DumpRecordFields &f)
{
    QByteArray b(24, '\0');
    put16(b, 0, f.startWord);
    put16(b, 2, f.dateWord);
    put16(b, 4, f.timeWord);
    put32(b, 6, f.latitude);
    put32(b, 10, f.longitude);
    b[14] = char(f.tripTypeCode);
    b[15] = char(f.heading);
    b[16] = char(f.speed);
    b[17] = char(f.type);
    // Bytes 18 to 21 hold frequency, detail and amplitude for alert types, and a 32-bit odometer
    // for every other type.
    if (isAlertType(f.type)) {
        put16(b, 18, f.frequencyWord);
        b[20] = char(f.detail);
        b[21] = char(f.amplitude);
    } else {
        put32(b, 18, f.odometer);
    }
    put16(b, 22, f.auxWord);
    return b;
}

QByteArray milRecord(const MilRecordFields &f)
{
    QByteArray b(24, '\0');
    put16(b, 0, f.type);
    put16(b, 2, f.dateWord);
    put16(b, 4, f.timeWord);
    put32(b, 6, f.latitude);
    put32(b, 10, f.longitude);
    // Bytes 14 to 23 depend on the type; for a type not listed they stay zero after the common
    // header.
    switch (f.type) {
    case TripSummaryType:
        put32(b, 14, f.odometer);
        put32(b, 18, f.duration);
        b[22] = char(f.tripTypeCode);
        break;
    case TripEntryType:
        put32(b, 14, f.odometer);
        put32(b, 18, f.duration);
        b[22] = char(f.heading);
        b[23] = char(f.speed);
        break;
    case PitStopType:
        put32(b, 14, f.odometer);
        put16(b, 18, f.auxWord);
        break;
    case OdometerType:
        // Bytes 14 to 17 stay zero here; the odometer sits at 18, not at 14 as in the trip types.
        put32(b, 18, f.odometer);
        break;
    case RadarType:
        put32(b, 14, f.frequency);
        b[18] = char(f.amplitude);
        b[19] = char(f.detail);
        b[21] = char(f.heading);
        put16(b, 22, f.speed);
        break;
    case TrapolaType:
        put16(b, 14, f.alertCode);
        b[21] = char(f.heading);
        put16(b, 22, f.speed);
        break;
    case SpecsType:
        b[21] = char(f.heading);
        put16(b, 22, f.speed);
        break;
    case LaserType:
        put16(b, 14, f.alertCode);
        b[16] = char(f.amplitude);
        b[21] = char(f.heading);
        put16(b, 22, f.speed);
        break;
    default:
        break;
    }
    return b;
}

QByteArray dumpPages(const QList<QByteArray> &records, bool wholePages)
{
    // 2730 records of 24 bytes take 65520 bytes, so 16 bytes of 0xFF close each 65536-byte page
    // before the next page's first record.
    constexpr int perPage = 2730;
    QByteArray out;
    for (int i = 0; i < records.size(); ++i) {
        if (i > 0 && i % perPage == 0)
            out.append(16, char(0xFF)); // page padding
        out.append(records.at(i));
    }
    // The last page is filled with 0xFF up to 64 KiB. For example, 10 records (240 bytes) get
    // 65296 more bytes. No records give an empty result.
    if (wholePages && !out.isEmpty() && out.size() % 65536 != 0)
        out.append(65536 - out.size() % 65536, char(0xFF));
    return out;
}

QByteArray milFile(const QList<QByteArray> &records)
{
    // The 64-byte header: "MIL" followed by 61 zero bytes.
    QByteArray out("MIL");
    out.append(61, '\0');
    for (const QByteArray &r : records)
        out.append(r);
    return out;
}

QByteArray tripsKeyLog(int count)
{
    const QDate first(2026, 3, 10);
    QList<QByteArray> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        // 24 records a day with the hour i % 24, so record 25 falls on 11 March at 01:10.
        const QDate day = first.addDays(i / 24);
        records << milRecord({.type = TripSummaryType,
                              .dateWord = dateWord(day.year(), day.month(), day.day()),
                              .timeWord = timeWord(i % 24, 10, 0),
                              .latitude = 85260000,
                              .longitude = 111060000,
                              .odometer = quint32(2000 + 10 * i),
                              .duration = 1200,
                              .tripTypeCode = 1});
    }
    return milFile(records);
}

QList<QByteArray> dumpTrips(int count)
{
    constexpr quint32 latitude = 54000000 + 52 * 600000;
    constexpr quint32 longitude = 108000000 + 5 * 600000;
    QList<QByteArray> records;
    records.reserve(count);
    for (int i = 0; i < count; ++i) {
        // The month is 1 + i/28 % 12 and the day 1 + i % 28, so i = 30 gives 2026-02-03. From i =
        // 336 the dates repeat, because the year stays 2026.
        records << dumpRecord({.type = TripSummaryType,
                               .startWord = timeWord(8, 0, 0),
                               .dateWord = dateWord(2026, 1 + i / 28 % 12, 1 + i % 28),
                               .timeWord = timeWord(8, 40, 0),
                               .latitude = latitude,
                               .longitude = longitude,
                               .tripTypeCode = 1,
                               .odometer = quint32(1000 + i * 10)});
    }
    return records;
}

} // namespace kvtest
