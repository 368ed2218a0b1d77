/*
 * Builds trip rows and alert rows from log records taken in log order, holding each finished trip
 * back until the next trip summary shows whether a pit stop joins the two. addRecord() sorts
 * records into the open group, pending alerts and odometer references; a trip summary closes the
 * group, writes any unmerged held group and holds the new one. flush() writes what is still
 * pending at the end. insertTrip() and insertAlert() fill positional value lists in the column
 * order of the statements prepare() readies, so prepare() must succeed first. Trip numbers, the
 * last located point and sort ids carry over from one written row to the next.
 */
#include "tripbuilderreference.h"

#include <QVariant>

namespace kvtest {
namespace {

QDateTime shown(const LogRecord &r, const QDateTime &t)
{
    return r.isUtc() && t.isValid() ? t.toLocalTime() : t;
}

QString hhmmss(const QDateTime &t)
{
    return t.toString(QStringLiteral("hhmmss"));
}

QString gps(const LogRecord &r)
{
    return QStringLiteral("%1:%2").arg(r.longitude()).arg(r.latitude());
}

QVariant tzCorrection(const LogRecord &r, const QDateTime &t)
{
    return r.isUtc() ? QVariant(t.offsetFromUtc() / 3600) : QVariant(0);
}

QVariant direction(const LogRecord &r)
{
    return r.heading() == 255 ? QVariant() : QVariant(int(r.heading()) * 2);
}

quint32 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return quint32(qMax<qint64>(0, from.secsTo(to)));
}

} // namespace

ReferenceTripBuilder::ReferenceTripBuilder(QSqlDatabase db, kvTripBuilder::Locator locate,
                                           const TripCounters &counters, int alertMode)
    : m_locate(std::move(locate))
    , m_counters(counters)
    , m_alertMode(alertMode)
    , m_tripInsert(db)
    , m_alertInsert(db)
{}

bool ReferenceTripBuilder::prepare()
{
    return m_tripInsert.prepare(QStringLiteral(
               "INSERT INTO records (sortid, date, number, type, starttime, endtime, duration, "
               "startkm, finishkm, distance, zipfrom, streetfrom, locationfrom, countryfrom, "
               "zipto, streetto, locationto, countryto, visitaddress, pitstopinfo, routevia, "
               "remarks, startgps, stopgps, direction, speed, tz_correction) VALUES "
               "(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")) &&
           m_alertInsert.prepare(QStringLiteral(
               "INSERT INTO records_alertbook (date, number, time, type, speed, info, street, "
               "location, country, direction, gps, amplitude, sortid, refid, tz_correction) "
               "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"));
}

bool ReferenceTripBuilder::addRecord(const LogRecord &record, int position)
{
    switch (record.kind()) {
    case LogRecord::TripSummary: {
        // Only the first trip takes its start from an odometer reference: the latest one seen, or
        // the summary itself when none came before. Later trips start at the previous summary, set
        // at the end of this case.
        if (m_firstTrip) {
            m_firstTrip = false;
            m_group.reference =
                m_odometerReferences.isEmpty() ? record : m_odometerReferences.last();
        }
        // Alerts seen since the last summary belong to the trip this summary ends.
        m_group.alerts += m_pendingAlerts;
        m_pendingAlerts.clear();
        // A pit stop since the last summary joins this trip to the held one: the earlier reference
        // stays the start, lists are concatenated in order, and the earlier group's last summary
        // becomes a via point between the two routes. Example: held trips [A], current vias [v],
        // then summary B gives trips [A, B] and vias [A, v].
        if (m_mergePending) {
            m_mergePending = false;
            if (!m_heldGroups.isEmpty()) {
                const Group earlier = m_heldGroups.takeLast();
                Group merged;
                merged.reference = earlier.reference;
                merged.trips = earlier.trips + m_group.trips;
                merged.tripIndexes = earlier.tripIndexes + m_group.tripIndexes;
                merged.pitStops = earlier.pitStops + m_group.pitStops;
                merged.pitStopIndexes = earlier.pitStopIndexes + m_group.pitStopIndexes;
                merged.alerts = earlier.alerts + m_group.alerts;
                merged.viaEntries = earlier.viaEntries;
                if (!earlier.trips.isEmpty())
                    merged.viaEntries.append(earlier.trips.last());
                merged.viaEntries += m_group.viaEntries;
                m_group = merged;
            }
        }
        // After a summary at most one group is held, so this writes the previous trip only when no
        // merge took it.
        for (const Group &held : std::as_const(m_heldGroups)) {
            if (!insertTrip(held))
                return false;
        }
        m_heldGroups.clear();
        m_group.trips.append(record);
        m_group.tripIndexes.append(position);
        m_heldGroups.append(m_group);
        m_group = Group();
        m_group.reference = record;
        return true;
    }
    case LogRecord::TripEntry:
        m_group.viaEntries.append(record);
        return true;
    case LogRecord::PitStop:
        m_group.pitStops.append(record);
        m_group.pitStopIndexes.append(position);
        // The merge itself happens at the next summary; the pit stop stays in the current group so
        // it is written with the joined trip.
        m_mergePending = true;
        return true;
    case LogRecord::OdometerReference:
        m_odometerReferences.append(record);
        return true;
    case LogRecord::RadarAlert:
    case LogRecord::TrapolaAlert:
    case LogRecord::SpecsAlert:
    case LogRecord::LaserAlert:
        // In alert mode 1 alerts are written at once, with no trip number and a trip id of -1;
        // otherwise they wait for the next summary.
        if (m_alertMode == 1)
            return insertAlert(record, 0, -1);
        m_pendingAlerts.append(record);
        return true;
    default:
        return true;
    }
}

bool ReferenceTripBuilder::flush()
{
    // Alerts after the last summary have no trip; they are written unlinked, before the held trip,
    // so they take the lower alert sort ids.
    for (const LogRecord &alert : std::as_const(m_pendingAlerts)) {
        if (!insertAlert(alert, 0, -1))
            return false;
    }
    for (const Group &held : std::as_const(m_heldGroups)) {
        if (!insertTrip(held))
            return false;
    }
    return true;
}

bool ReferenceTripBuilder::insertTrip(const Group &g)
{
    if (g.trips.isEmpty())
        return true;
    // Indexes follow the column order of the trip INSERT; entries left unset bind as null.
    QVariantList v(27);
    const LogRecord &first = g.trips.first();
    const LogRecord &last = g.trips.last();
    const LogRecord &ref = g.reference;
    if (ref.gpsValid()) {
        // A chained trip starts exactly where the previous one ended, so the cached location is
        // reused instead of locating that point again.
        const kvLocation from =
            ref.latitude() == m_lastPoint.latitude() && ref.longitude() == m_lastPoint.longitude()
                ? m_lastLocation
                : locate(ref);
        v[10] = from.zipcode();
        v[11] = from.street();
        v[12] = from.city();
        v[13] = from.country();
        v[22] = gps(ref);
    }
    // Date, times, trip number and destination need both ends located; otherwise only the summed
    // durations and a running number are written.
    if (first.gpsValid() && last.gpsValid()) {
        // The shown end time decides the date, so a UTC record near midnight can land on the local
        // next day.
        const QDateTime end = shown(last, last.end());
        const QString date = end.toString(QStringLiteral("yyyyMMdd"));
        v[1] = date;
        v[4] = hhmmss(shown(last, first.start()));
        v[5] = hhmmss(end);
        v[26] = tzCorrection(last, end);
        // The duration runs from first start to last end, so pit-stop time inside a merged trip
        // counts; a reversed pair gives 0.
        v[6] = formatDuration(secondsBetween(first.start(), last.end()));
        v[24] = direction(last);
        v[25] = int(last.speed());
        const kvLocation to = locate(last);
        v[14] = to.zipcode();
        v[15] = to.street();
        v[16] = to.city();
        v[17] = to.country();
        v[23] = gps(last);
        m_lastLocation = to;
        m_lastPoint = last;
        // Only the first located trip asks the counters for the next number of its date; after
        // that numbering counts on within a date and restarts at 1 when the end date changes.
        // Example: after number 4 on one day come 5 and 6, then 1 on the next day.
        if (m_lastTripNumber < 1)
            m_lastTripNumber = m_counters.nextTripNumber(date.toUInt());
        else
            m_lastTripNumber = m_lastTripDate == date ? m_lastTripNumber + 1 : 1;
        m_lastTripDate = date;
    } else {
        quint32 seconds = 0;
        for (const LogRecord &t : g.trips)
            seconds += quint32(qMax(0, t.duration()));
        v[6] = formatDuration(seconds);
        // Without located ends the number counts on from the previous trip, starting at 1, and the
        // date stays unset.
        m_lastTripNumber = m_lastTripNumber < 1 ? 1 : m_lastTripNumber + 1;
    }
    v[3] = first.tripType();
    v[2] = m_lastTripNumber;
    v[7] = ref.correctedOdometer();
    v[8] = last.correctedOdometer();
    // The distance is measured from the group's reference, so a merged trip covers every leg.
    v[9] = last.correctedOdometer() - ref.correctedOdometer();
    // The counters are a copy held by this builder; each written trip takes the next sort id.
    v[0] = m_counters.tripSortId++;

    QStringList route;
    // Via points without a valid position are skipped; each located one becomes a parenthesised
    // group, and groups are joined with colons.
    for (const LogRecord &via : g.viaEntries) {
        if (!via.gpsValid())
            continue;
        const kvLocation at = locate(via);
        route << QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                     .arg(hhmmss(shown(via, via.end())), at.city().toString(),
                          at.street().toString(), QString::number(via.latitude()),
                          QString::number(via.longitude()), at.country().toString());
    }
    if (!route.isEmpty())
        v[20] = route.join(QLatin1String(":"));

    if (!g.pitStops.isEmpty()) {
        QString info;
        // For each pit stop the arrival is the end of the last summary logged before it, found by
        // comparing log positions over every summary of the group.
        for (int i = 0; i < g.pitStops.size(); ++i) {
            const LogRecord &stop = g.pitStops.at(i);
            const LogRecord *before = nullptr;
            for (int t = 0; t < g.trips.size(); ++t) {
                if (g.tripIndexes.at(t) < g.pitStopIndexes.at(i))
                    before = &g.trips.at(t);
            }
            QString arrival, duration, city, street, country;
            // Arrival and stay need both the stop and that summary located; otherwise they stay
            // empty, while the stop's coordinates are written anyway.
            if (stop.gpsValid() && before && before->gpsValid()) {
                arrival = hhmmss(shown(*before, before->end()));
                duration = formatDuration(secondsBetween(before->end(), stop.end()));
            }
            if (stop.gpsValid()) {
                const kvLocation at = locate(stop);
                city = at.city().toString();
                street = at.street().toString();
                country = at.country().toString();
            }
            if (i > 0)
                info += QLatin1String(":");
            info += QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8)")
                        .arg(QString::number(stop.auxWord()), arrival, duration, city, street,
                             QString::number(stop.latitude()), QString::number(stop.longitude()),
                             country);
        }
        v[19] = info;
    }

    for (int c = 0; c < v.size(); ++c)
        m_tripInsert.bindValue(c, v.at(c));
    if (!m_tripInsert.exec())
        return false;
    // The trip's alerts link to the new row id, or 0 when none is reported, and carry this trip's
    // number.
    const QVariant id = m_tripInsert.lastInsertId();
    for (const LogRecord &alert : g.alerts) {
        if (!insertAlert(alert, m_lastTripNumber, id.isValid() ? id.toLongLong() : 0))
            return false;
    }
    return true;
}

bool ReferenceTripBuilder::insertAlert(const LogRecord &a, int number, qint64 tripId)
{
    QVariantList v(15);
    // An unlocated alert gets no date, time, place, speed, direction or GPS text, only its type,
    // detail and links.
    if (a.gpsValid()) {
        const kvLocation at = locate(a);
        v[8] = at.country();
        v[7] = at.city();
        v[6] = at.street();
        const QDateTime t = shown(a, a.end());
        v[0] = t.toString(QStringLiteral("yyyyMMdd"));
        v[2] = hhmmss(t);
        v[14] = tzCorrection(a, t);
        v[4] = int(a.speed());
        v[9] = direction(a);
        v[10] = gps(a);
    }
    switch (a.kind()) {
    case LogRecord::RadarAlert:
        v[3] = 3;
        v[5] = QString::number(a.frequencyGHz(), 'f', 4);
        v[11] = int(a.amplitude());
        break;
    case LogRecord::TrapolaAlert:
        v[3] = 4;
        break;
    case LogRecord::SpecsAlert:
        v[3] = 5;
        break;
    case LogRecord::LaserAlert:
        v[3] = 9;
        v[5] = int(a.alertCode());
        v[11] = int(a.amplitude());
        break;
    default:
        break;
    }
    // Only a positive trip number is written, so unlinked alerts leave the number null.
    if (number > 0)
        v[1] = number;
    v[13] = tripId;
    v[12] = m_counters.alertSortId++;
    for (int c = 0; c < v.size(); ++c)
        m_alertInsert.bindValue(c, v.at(c));
    return m_alertInsert.exec();
}

} // namespace kvtest
