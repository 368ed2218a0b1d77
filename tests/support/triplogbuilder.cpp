/*
 * Builds LogRecords for tests by filling dump-record fields and decoding them the way a device
 * dump is decoded, and generates seeded synthetic logs. The field helpers fix headings, speeds and
 * trip types; the generators walk a position inside a rectangle of degrees, advance a UTC clock
 * and an odometer, and emit route points, alerts, trip summaries, pit stops and odometer
 * references in log order. A given seed, count and area give the same log on each run.
 */
#include "support/triplogbuilder.h"

#include "library/devicecoordinates.h"

#include <QRandomGenerator>

namespace kvtest {
namespace {

quint16 dateOf(const QDateTime &t)
{
    return dateWord(t.date().year(), t.date().month(), t.date().day());
}

quint16 timeOf(const QDateTime &t)
{
    return timeWord(t.time().hour(), t.time().minute(), t.time().second());
}

quint32 deviceLatitude(double degrees)
{
    // The degrees are scaled and truncated toward zero before the offset is added.
    return quint32(kvcoord::LatitudeOffset + qint64(degrees * kvcoord::UnitsPerDegree));
}

quint32 deviceLongitude(double degrees)
{
    return quint32(kvcoord::LongitudeOffset + qint64(degrees * kvcoord::UnitsPerDegree));
}

} // namespace

LogRecord logRecord(const DumpRecordFields &fields, bool utc)
{
    LogRecord record;
    // Encoding and then decoding means the record holds exactly what decoding a real dump of those
    // fields yields.
    record.decodeLogDumpRecord(dumpRecord(fields), utc);
    return record;
}

DumpRecordFields tripSummary(const QDateTime &start, const QDateTime &end, quint32 odometer,
                             quint32 latitude, quint32 longitude)
{
    // The start keeps only its time of day; the date word comes from the end.
    return {.type = TripSummaryType,
            .startWord = timeOf(start),
            .dateWord = dateOf(end),
            .timeWord = timeOf(end),
            .latitude = latitude,
            .longitude = longitude,
            .tripTypeCode = 1,
            .heading = 40,
            .speed = 50,
            .odometer = odometer};
}

DumpRecordFields routePoint(const QDateTime &at, quint32 latitude, quint32 longitude,
                            quint32 odometer)
{
    return {.type = TripEntryType,
            .dateWord = dateOf(at),
            .timeWord = timeOf(at),
            .latitude = latitude,
            .longitude = longitude,
            .heading = 90,
            .speed = 80,
            .odometer = odometer};
}

DumpRecordFields pitStop(const QDateTime &at, quint32 latitude, quint32 longitude, quint16 value)
{
    return {.type = PitStopType,
            .dateWord = dateOf(at),
            .timeWord = timeOf(at),
            .latitude = latitude,
            .longitude = longitude,
            .auxWord = value};
}

DumpRecordFields odometerReference(quint32 odometer)
{
    return {.type = OdometerType, .odometer = odometer};
}

DumpRecordFields alert(RecordType type, const QDateTime &at, quint32 latitude, quint32 longitude)
{
    return {.type = type,
            .dateWord = dateOf(at),
            .timeWord = timeOf(at),
            .latitude = latitude,
            .longitude = longitude,
            .heading = 10,
            .speed = 100,
            .frequencyWord = 150,
            .detail = 0,
            .amplitude = 7};
}

QList<LogRecord> syntheticTripLog(int count, quint32 seed, const QList<QRectF> &areas)
{
    QRandomGenerator random(seed);
    QList<LogRecord> log;
    // One pass of the loop can add up to nine records, so the log may end a little past count.
    log.reserve(count + 16);
    QDateTime now(QDate(2026, 3, 2), QTime(6, 0), Qt::UTC);
    quint32 odometer = 100000;
    int trips = 0;
    // Without areas the walk uses a default rectangle; every step is clamped to the current area.
    QRectF area = areas.value(0, QRectF(4, 51, 2, 2));
    QPointF at = area.center();
    auto wander = [&] {
        const QPointF step(random.bounded(0.1) - 0.05, random.bounded(0.1) - 0.05);
        at = QPointF(qBound(area.left(), at.x() + step.x(), area.right()),
                     qBound(area.top(), at.y() + step.y(), area.bottom()));
    };
    auto lat = [&] { return deviceLatitude(at.y()); };
    auto lon = [&] { return deviceLongitude(at.x()); };
    while (log.size() < count) {
        // Every 20th trip, starting with the first, is preceded by an odometer reference 0 to 2
        // above the running odometer.
        if (trips % 20 == 0)
            log.append(logRecord(odometerReference(odometer + random.bounded(3)), true));
        // With several areas the walk jumps to a random one every 50 trips.
        if (trips % 50 == 0 && areas.size() > 1) {
            area = areas.at(random.bounded(areas.size()));
            at = area.center();
        }
        const QDateTime start = now;
        const int minutes = 5 + random.bounded(36);
        const int vias = random.bounded(5);
        const int alerts = random.bounded(3);
        for (int k = 0; k < vias + alerts; ++k) {
            wander();
            // Vias and alerts are spread evenly over the trip, vias first. Example: a 30-minute
            // trip with 2 vias and 1 alert puts them at 450, 900 and 1350 seconds after the start.
            const QDateTime t = start.addSecs(qint64(minutes) * 60 * (k + 1) / (vias + alerts + 1));
            if (k < vias) {
                log.append(logRecord(routePoint(t, lat(), lon(), odometer), true));
            } else {
                static const RecordType types[] = {RadarType, TrapolaType, SpecsType, LaserType};
                log.append(logRecord(alert(types[random.bounded(4)], t, lat(), lon()), true));
            }
        }
        wander();
        now = start.addSecs(minutes * 60);
        // The odometer grows 9 units per minute driven.
        odometer += quint32(minutes * 9);
        log.append(logRecord(tripSummary(start, now, odometer, lat(), lon()), true));
        ++trips;
        // About one trip in ten ends at a pit stop 10 to under 30 minutes later, placed at the
        // summary's position since the walk does not move; the others leave a gap of 30 minutes to
        // under 3.5 hours.
        if (random.bounded(10) == 0) {
            now = now.addSecs(600 + random.bounded(1200));
            log.append(logRecord(pitStop(now, lat(), lon(), quint16(random.bounded(100))), true));
        } else {
            now = now.addSecs(1800 + random.bounded(3 * 3600));
        }
        // A clock at or after 21:00 moves to 06:00 the next day.
        if (now.time().hour() >= 21)
            now = QDateTime(now.date().addDays(1), QTime(6, 0), Qt::UTC);
    }
    return log;
}

QList<LogRecord> pitStopChainLog(int count, quint32 seed, const QRectF &area)
{
    QRandomGenerator random(seed);
    QList<LogRecord> log;
    log.reserve(count);
    QDateTime now(QDate(2026, 3, 2), QTime(6, 0), Qt::UTC);
    quint32 odometer = 100000;
    QPointF at = area.center();
    auto wander = [&] {
        const QPointF step(random.bounded(0.02) - 0.01, random.bounded(0.02) - 0.01);
        at = QPointF(qBound(area.left(), at.x() + step.x(), area.right()),
                     qBound(area.top(), at.y() + step.y(), area.bottom()));
    };
    auto lat = [&] { return deviceLatitude(at.y()); };
    auto lon = [&] { return deviceLongitude(at.x()); };
    // After one odometer reference, summaries and pit stops alternate, so every trip but the first
    // follows a pit stop and the reference builder joins the whole log into one trip.
    if (count > 0)
        log.append(logRecord(odometerReference(odometer), true));
    while (log.size() < count) {
        const QDateTime start = now;
        const int minutes = 5 + random.bounded(16);
        now = start.addSecs(minutes * 60);
        odometer += quint32(minutes * 9);
        wander();
        log.append(logRecord(tripSummary(start, now, odometer, lat(), lon()), true));
        // Leaving right after a summary keeps the log at exactly count records.
        if (log.size() == count)
            break;
        now = now.addSecs(60 + random.bounded(540));
        wander();
        log.append(logRecord(pitStop(now, lat(), lon(), quint16(random.bounded(100))), true));
    }
    return log;
}

} // namespace kvtest
