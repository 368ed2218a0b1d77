/*
 * Writes a log import into two SQLite tables: trip rows into "records" and alert rows into
 * "records_alertbook". kvTripBuilder takes records one at a time through addRecord. Via entries,
 * pit stops and alerts gather in the current TripGroup. Each trip summary closes that group and
 * holds it until the next summary shows whether a pit stop joins it to the following trip.
 * insertTripRecord then writes the trip row, followed by the group's alerts, which carry the
 * trip's row id. prepare must succeed before any record is added, and flush writes whatever is
 * still held at the end.
 */
#include "library/kvtripbuilder.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QVariant>
#include <QtDebug>

#include <algorithm>

namespace {

// Heading value that direction() turns into a null column.
constexpr quint8 NoHeading = 255;

// Trip columns in the order of the insert.
enum TripColumn {
    // Each value is the index of its QVariant in the array bound to the trip insert, so the order
    // must match TripColumnNames: execute binds value c to placeholder c.
    TSortId,
    TDate,
    TNumber,
    TType,
    TStartTime,
    TEndTime,
    TDuration,
    TStartKm,
    TFinishKm,
    TDistance,
    TZipFrom,
    TStreetFrom,
    TLocationFrom,
    TCountryFrom,
    TZipTo,
    TStreetTo,
    TLocationTo,
    TCountryTo,
    TVisitAddress,
    TPitStopInfo,
    TRouteVia,
    TRemarks,
    TStartGps,
    TStopGps,
    TDirection,
    TSpeed,
    TTzCorrection,
    TId,
    TripColumnCount
};
enum AlertColumn {
    ADate,
    ANumber,
    ATime,
    AType,
    ASpeed,
    AInfo,
    AStreet,
    ALocation,
    ACountry,
    ADirection,
    AGps,
    AAmplitude,
    ASortId,
    ARefId,
    ATzCorrection,
    AlertColumnCount
};

// The columns of the two inserts in the order of the enums above.
constexpr const char *TripColumnNames[TripColumnCount] = {
    "sortid",       "date",        "number",        "type",     "starttime",  "endtime",
    "duration",     "startkm",     "finishkm",      "distance", "zipfrom",    "streetfrom",
    "locationfrom", "countryfrom", "zipto",         "streetto", "locationto", "countryto",
    "visitaddress", "pitstopinfo", "routevia",      "remarks",  "startgps",   "stopgps",
    "direction",    "speed",       "tz_correction", "id"};
// Must list the names in AlertColumn order, for the same positional binding as the trip columns.
constexpr const char *AlertColumnNames[AlertColumnCount] = {
    "date",    "number",    "time", "type",      "speed",  "info",  "street",       "location",
    "country", "direction", "gps",  "amplitude", "sortid", "refid", "tz_correction"};

// N comes from the array, so there is one placeholder per column name; {"a", "b"} on table t gives
// "INSERT INTO t (a, b) VALUES (?,?)".
template<int N>
QString insertStatement(const char *table, const char *const (&columns)[N])
{
    QStringList names;
    QStringList placeholders;
    for (const char *column : columns) {
        names.append(QLatin1String(column));
        placeholders.append(QStringLiteral("?"));
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), names.join(QLatin1String(", ")), placeholders.join(u','));
}

// The decimal digits of value, zero-padded to at least width digits; the same text as
// QString::arg(value, width, 10, u'0') gives, at a fraction of its cost.
void appendNumber(QString &text, quint64 value, int width)
{
    // Twenty places hold every quint64. Digits fill from the end backwards, so width must not
    // exceed 20. Example: value 7, width 2 writes '7' at 19 and pads '0' at 18, appending "07".
    char16_t digits[20];
    int count = 0;
    // A do-while, so a value of 0 still yields the single digit "0".
    do {
        digits[19 - count++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value);
    for (; count < width; ++count)
        digits[19 - count] = u'0';
    text.append(QStringView(digits + 20 - count, count));
}

// Three zero-padded numbers back to back, the later two of two digits: "yyyyMMdd" and "hhmmss"
// as QDateTime::toString gives them, without its format parser.
QString threeNumbers(quint64 first, int firstWidth, quint64 second, quint64 third)
{
    QString text;
    // Exact size whenever first has no more digits than firstWidth.
    text.reserve(firstWidth + 4);
    appendNumber(text, first, firstWidth);
    appendNumber(text, second, 2);
    appendNumber(text, third, 2);
    return text;
}

// Only years 0 to 9999 take the fast path, where four padded digits match the format; invalid
// times and other years go through toString.
QString dateText(const QDateTime &t)
{
    const QDate d = t.date();
    if (!t.isValid() || d.year() < 0 || d.year() > 9999)
        return t.toString(QStringLiteral("yyyyMMdd"));
    return threeNumbers(d.year(), 4, d.month(), d.day());
}

// Hours local time is ahead of UTC at that moment; 0 for records kept in local time.
QVariant tzCorrection(const LogRecord &r, const QDateTime &shown)
{
    // offsetFromUtc is in seconds and the division truncates, so an offset of 19800 s gives 5.
    return r.isUtc() ? QVariant(shown.offsetFromUtc() / 3600) : QVariant(0);
}

QVariant direction(const LogRecord &r)
{
    // The stored heading doubled, e.g. 45 becomes 90.
    return r.heading() == NoHeading ? QVariant() : QVariant(int(r.heading()) * 2);
}

// "longitude:latitude" in unpadded decimal; the 21 reserved places cover two ten-digit numbers and
// the colon.
QString gpsText(const LogRecord &r)
{
    QString text;
    text.reserve(21);
    appendNumber(text, r.longitude(), 1);
    text.append(u':');
    appendNumber(text, r.latitude(), 1);
    return text;
}

// Invalid times keep whatever toString gives for them.
QString hhmmss(const QDateTime &t)
{
    if (!t.isValid())
        return t.toString(QStringLiteral("hhmmss"));
    const QTime time = t.time();
    return threeNumbers(time.hour(), 2, time.minute(), time.second());
}

// A negative span clamps to 0, so the unsigned cast cannot wrap.
quint32 secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return quint32(qMax<qint64>(0, from.secsTo(to)));
}

// A statement of the import that failed, SQLite's code kept.
QSqlError importError(const SqliteStatement &statement)
{
    // The numeric code goes into the native-error field as text.
    return QSqlError(QStringLiteral("Log import"), statement.errorText(), QSqlError::StatementError,
                     QString::number(statement.errorCode()));
}

// Binds every value by position, then runs the statement; on failure it logs and leaves the error
// in error.
template<int N>
bool execute(SqliteStatement &insert, const QVariant (&values)[N], const char *what,
             QSqlError &error)
{
    for (int c = 0; c < N; ++c)
        insert.bind(c, values[c]);
    if (insert.exec())
        return true;
    qWarning() << "Log import:" << what << "insert failed:" << insert.errorText();
    error = importError(insert);
    return false;
}

} // namespace

// Scans every row of both models; null models leave all counters at 1. Cells that are not numbers
// read as 0. Example: trip ids 3 and 7 give tripId 8.
TripCounters TripCounters::fromModels(const QAbstractItemModel *tripModel,
                                      const QAbstractItemModel *alertModel)
{
    TripCounters c;
    int highest = 0;
    qint64 highestId = 0;
    if (tripModel) {
        for (int row = 0, rows = tripModel->rowCount(); row < rows; ++row) {
            highestId = qMax(highestId, tripModel->index(row, 0).data().toLongLong());
            highest = qMax(highest, tripModel->index(row, 1).data().toInt());
            const qint64 date = tripModel->index(row, 2).data().toLongLong();
            const int number = tripModel->index(row, 3).data().toInt();
            // operator[] inserts 0 the first time a date appears, so qMax starts from zero.
            int &known = c.highestTripNumbers[date];
            known = qMax(known, number);
        }
    }
    c.tripSortId = highest + 1;
    c.tripId = highestId + 1;
    highest = 0;
    if (alertModel) {
        for (int row = 0, rows = alertModel->rowCount(); row < rows; ++row)
            highest = qMax(highest, alertModel->index(row, 13).data().toInt());
    }
    c.alertSortId = highest + 1;
    return c;
}

// Both indexes start at 0, so record 0 serves as the first segment's base whatever its kind.
// Example: base 100, trips decoded 150 and 200, then a reference reading 220 gives factor 1.2 and
// corrected values 160 and 220.
void correctOdometer(QList<LogRecord> &records)
{
    qsizetype lastTrip = 0;
    qsizetype lastRef = 0;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const int kind = records.at(i).kind();
        if (kind == LogRecord::TripSummary) {
            lastTrip = i;
            continue;
        }
        if (kind != LogRecord::OdometerReference)
            continue;
        const double r = records.at(i).odometer();
        const double l = records.at(lastTrip).odometer();
        const double p0 = records.at(lastRef).odometer();
        // A trip that ends on the previous reference's reading gives no scale: the segment
        // keeps its decoded values.
        if (lastTrip > lastRef && l != p0) {
            const double factor = (r - p0) / (l - p0);
            double v = r;
            double p = l;
            // Walks back from the segment's last trip. Each trip summary's value is the next one's
            // corrected value minus its decoded gap times factor; other kinds are skipped.
            for (qsizetype j = lastTrip; j > lastRef; --j) {
                LogRecord &q = records[j];
                if (q.kind() != LogRecord::TripSummary)
                    continue;
                v -= (p - q.odometer()) * factor;
                q.setCorrectedOdometer(v);
                p = q.odometer();
            }
        }
        // Every reference, scaled or not, becomes the base of the next segment.
        lastRef = i;
    }
}

// Example: 3725 gives "010205"; 360000 gives "1000000", with three hour digits.
QString formatDuration(quint32 seconds)
{
    return threeNumbers(seconds / 3600, 2, (seconds % 3600) / 60, seconds % 60);
}

QDateTime kvTripBuilder::shownTime(const LogRecord &r, const QDateTime &t)
{
    if (!r.isUtc() || !t.isValid())
        return t;
    constexpr qint64 Day = 86400;
    const qint64 secs = t.toSecsSinceEpoch();
    // Floor division, so second -1 falls on day -1 rather than day 0.
    const qint64 day = secs >= 0 ? secs / Day : (secs - Day + 1) / Day;
    auto it = m_localOffsets.constFind(day);
    if (it == m_localOffsets.constEnd()) {
        // A UTC day whose first and last second have the same offset has it throughout.
        auto offsetAt = [](qint64 s) {
            return QDateTime::fromSecsSinceEpoch(s, Qt::UTC).toLocalTime().offsetFromUtc();
        };
        const int first = offsetAt(day * Day);
        const int last = offsetAt(day * Day + Day - 1);
        // A day whose offset differs between its first and last second is cached as nullopt, and
        // its times go through the full toLocalTime conversion each time.
        it = m_localOffsets.insert(day, first == last ? std::optional<int>(first) : std::nullopt);
    }
    return it->has_value() ? t.toOffsetFromUtc(**it) : t.toLocalTime();
}

kvTripBuilder::kvTripBuilder(QSqlDatabase db, Locator locate, const TripCounters &counters,
                             int alertMode)
    : m_locate(std::move(locate))
    , m_counters(counters)
    , m_alertMode(alertMode)
    , m_database(std::move(db))
{}

bool kvTripBuilder::prepare()
{
    // The numbers go on from the highest in the file too, whatever the models showed. The query
    // is gone before the inserts are prepared (a QSqlQuery made without a connection would take
    // the default one, another thread's).
    {
        QSqlQuery highest(m_database);
        if (!highest.exec(QStringLiteral("SELECT max(id), max(sortid) FROM records")) ||
            !highest.next()) {
            m_error = highest.lastError();
            return false;
        }
        // max() over an empty table is NULL, which reads as 0, so the counters never drop below 1.
        m_counters.tripId = std::max(m_counters.tripId, highest.value(0).toLongLong() + 1);
        m_counters.tripSortId = std::max(m_counters.tripSortId, highest.value(1).toInt() + 1);
        if (!highest.exec(QStringLiteral("SELECT max(sortid) FROM records_alertbook")) ||
            !highest.next()) {
            m_error = highest.lastError();
            return false;
        }
        m_counters.alertSortId = std::max(m_counters.alertSortId, highest.value(0).toInt() + 1);
    }
    // && stops at the first statement that fails to prepare.
    return m_dayNumber.prepare(m_database,
                               QStringLiteral("SELECT max(number) FROM records WHERE date = ?")) &&
           m_tripInsert.prepare(m_database, insertStatement("records", TripColumnNames)) &&
           m_alertInsert.prepare(m_database,
                                 insertStatement("records_alertbook", AlertColumnNames));
}

// Alerts without alert mode 1 wait for the next trip summary and join that trip's group. Kinds not
// listed are ignored.
bool kvTripBuilder::addRecord(const LogRecord &record, int position)
{
    switch (record.kind()) {
    // Between calls at most one group is held, since the list is cleared before each append. When
    // a pit stop came since the last summary, that held group is taken out and merged with the
    // current group. The held group is written only once the following summary, or flush, shows no
    // pit stop joins it.
    case LogRecord::TripSummary: {
        if (m_firstTrip) {
            m_firstTrip = false;
            // The first trip starts from the last odometer reference seen, or from itself when
            // there was none.
            m_group.reference = m_lastOdometerReference.value_or(record);
        }
        if (!m_pendingAlerts.isEmpty()) {
            m_group.alerts += m_pendingAlerts;
            m_pendingAlerts.clear();
        }
        if (m_mergePending) {
            m_mergePending = false;
            if (!m_heldGroups.isEmpty())
                m_group.merge(m_heldGroups.takeLast());
        }
        for (const TripGroup &held : std::as_const(m_heldGroups)) {
            if (!insertTripRecord(held))
                return false;
        }
        m_heldGroups.clear();
        m_group.trips.append(record);
        m_group.tripIndexes.append(position);
        // Moved, not copied: the held group must own its lists alone so that a merge can
        // extend them in place.
        m_heldGroups.append(std::move(m_group));
        m_group = TripGroup();
        // The closing summary is the next group's reference, whose corrected odometer becomes that
        // trip's start km.
        m_group.reference = record;
        return true;
    }
    case LogRecord::TripEntry:
        m_group.viaEntries.append(record);
        return true;
    case LogRecord::PitStop:
        m_group.pitStops.append(record);
        m_group.pitStopIndexes.append(position);
        m_mergePending = true;
        return true;
    case LogRecord::OdometerReference:
        m_lastOdometerReference = record;
        return true;
    case LogRecord::RadarAlert:
    case LogRecord::TrapolaAlert:
    case LogRecord::SpecsAlert:
    case LogRecord::LaserAlert:
        // Mode 1 writes each alert at once with no trip number and refid -1.
        if (m_alertMode == 1)
            return insertAlertRecord(record, 0, -1);
        m_pendingAlerts.append(record);
        return true;
    default:
        return true;
    }
}

// Pending alerts have no following trip, so they go in standalone with refid -1 before the last
// held group.
bool kvTripBuilder::flush()
{
    for (const LogRecord &alert : std::as_const(m_pendingAlerts)) {
        if (!insertAlertRecord(alert, 0, -1))
            return false;
    }
    m_pendingAlerts.clear();
    for (const TripGroup &held : std::as_const(m_heldGroups)) {
        if (!insertTripRecord(held))
            return false;
    }
    m_heldGroups.clear();
    return true;
}

// A group without trips writes nothing and still succeeds.
bool kvTripBuilder::insertTripRecord(const TripGroup &g)
{
    if (g.trips.isEmpty())
        return true;
    QVariant v[TripColumnCount];
    const LogRecord &first = g.trips.first();
    const LogRecord &last = g.trips.last();
    const LogRecord &ref = g.reference;

    if (ref.gpsValid()) {
        const bool samePoint =
            ref.latitude() == m_lastPoint.latitude() && ref.longitude() == m_lastPoint.longitude();
        // Reuses the previous destination when the start point equals it, sparing one lookup.
        const kvLocation from = samePoint ? m_lastLocation : locate(ref);
        v[TZipFrom] = from.zipcode();
        v[TLocationFrom] = from.city();
        v[TStreetFrom] = from.street();
        v[TCountryFrom] = from.country();
        v[TStartGps] = gpsText(ref);
    }

    if (first.gpsValid() && last.gpsValid()) {
        const QDateTime end = shownTime(last, last.end());
        // Both ends are converted with the last trip's UTC flag.
        const QDateTime start = shownTime(last, first.start());
        const QString date = dateText(end);
        v[TDate] = date;
        v[TEndTime] = hhmmss(end);
        v[TStartTime] = hhmmss(start);
        v[TTzCorrection] = tzCorrection(last, end);
        v[TDuration] = formatDuration(secondsBetween(first.start(), last.end()));
        v[TDirection] = direction(last);
        v[TSpeed] = int(last.speed());

        const kvLocation to = locate(last);
        v[TZipTo] = to.zipcode();
        v[TLocationTo] = to.city();
        v[TStreetTo] = to.street();
        v[TCountryTo] = to.country();
        v[TStopGps] = gpsText(last);
        m_lastLocation = to;
        m_lastPoint = last;

        // The first trip takes the larger of the models' next number for the date and the stored
        // maximum plus one. Example: models know 2 and the file holds 3, giving 4. Later trips
        // count up on the same date and restart at 1 on a new one.
        if (m_lastTripNumber < 1) {
            // On from the day's trips in the file too: the models may show none of them (their
            // load failed) or not those another program added.
            m_dayNumber.bind(0, date);
            const bool read = m_dayNumber.next();
            if (!read && m_dayNumber.errorCode() != 0) {
                m_error = importError(m_dayNumber);
                return false;
            }
            // A day without trips yields NULL, which reads as 0.
            const int stored = read ? m_dayNumber.value(0).toInt() : 0;
            m_dayNumber.reset();
            // toUInt turns the "yyyyMMdd" text into the key of highestTripNumbers.
            m_lastTripNumber = std::max(m_counters.nextTripNumber(date.toUInt()), stored + 1);
        } else if (m_lastTripDate == date)
            ++m_lastTripNumber;
        else
            m_lastTripNumber = 1;
        m_lastTripDate = date;
    } else {
        // Without GPS times, the trips' own durations are summed (negatives count as 0), and the
        // number counts up regardless of date.
        quint32 seconds = 0;
        for (const LogRecord &t : g.trips)
            seconds += quint32(qMax(0, t.duration()));
        v[TDuration] = formatDuration(seconds);
        m_lastTripNumber = m_lastTripNumber < 1 ? 1 : m_lastTripNumber + 1;
    }

    v[TType] = first.tripType();
    v[TNumber] = m_lastTripNumber;
    // Start km comes from the reference (the previous summary or an odometer reference), finish km
    // from the last trip, and both are corrected values.
    const double startKm = ref.correctedOdometer();
    const double finishKm = last.correctedOdometer();
    v[TStartKm] = startKm;
    v[TFinishKm] = finishKm;
    v[TDistance] = finishKm - startKm;
    v[TSortId] = m_counters.tripSortId++;
    v[TId] = m_counters.tripId++;

    // One "(time,city,street,lat,lon,country)" group per via entry with GPS, joined by ':'. The
    // column stays null when no entry has GPS.
    if (!g.viaEntries.isEmpty()) {
        QStringList groups;
        for (const LogRecord &via : g.viaEntries) {
            if (!via.gpsValid())
                continue;
            const kvLocation at = locate(via);
            groups.append(QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                              .arg(hhmmss(shownTime(via, via.end())), at.city().toString(),
                                   at.street().toString(), QString::number(via.latitude()),
                                   QString::number(via.longitude()), at.country().toString()));
        }
        if (!groups.isEmpty())
            v[TRouteVia] = groups.join(u':');
    }

    // Every stop gets a group, even without GPS. Arrival is the end of the trip before it, and the
    // stop lasts from that end to the stop's own end.
    if (!g.pitStops.isEmpty()) {
        QStringList groups;
        for (qsizetype i = 0; i < g.pitStops.size(); ++i) {
            const LogRecord &stop = g.pitStops.at(i);
            const LogRecord *before = g.tripBefore(g.pitStopIndexes.value(i));
            QString arrival, stopDuration, city, street, country;
            if (stop.gpsValid() && before && before->gpsValid()) {
                arrival = hhmmss(shownTime(*before, before->end()));
                stopDuration = formatDuration(secondsBetween(before->end(), stop.end()));
            }
            if (stop.gpsValid()) {
                const kvLocation at = locate(stop);
                city = at.city().toString();
                street = at.street().toString();
                country = at.country().toString();
            }
            groups.append(QStringLiteral("(%1,%2,%3,%4,%5,%6,%7,%8)")
                              .arg(QString::number(stop.auxWord()), arrival, stopDuration, city,
                                   street, QString::number(stop.latitude()),
                                   QString::number(stop.longitude()), country));
        }
        v[TPitStopInfo] = groups.join(u':');
    }

    if (!execute(m_tripInsert, v, "trip", m_error))
        return false;
    ++m_tripsWritten;
    // The new row's id becomes the refid of the group's alerts, which also take this trip's
    // number.
    const qint64 tripId = m_tripInsert.lastInsertRowId();

    for (const LogRecord &alert : g.alerts) {
        if (!insertAlertRecord(alert, m_lastTripNumber, tripId))
            return false;
    }
    return true;
}

// Location, time, speed, direction and coordinates are filled only for alerts with GPS. A number
// of 0 or less leaves the number column null, as standalone alerts do.
bool kvTripBuilder::insertAlertRecord(const LogRecord &a, int number, qint64 tripId)
{
    QVariant v[AlertColumnCount];
    if (a.gpsValid()) {
        const kvLocation at = locate(a);
        v[ACountry] = at.country();
        v[ALocation] = at.city();
        v[AStreet] = at.street();
        const QDateTime shown = shownTime(a, a.end());
        v[ADate] = dateText(shown);
        v[ATime] = hhmmss(shown);
        v[ATzCorrection] = tzCorrection(a, shown);
        v[ASpeed] = int(a.speed());
        v[ADirection] = direction(a);
        v[AGps] = gpsText(a);
    }
    switch (a.kind()) {
    case LogRecord::RadarAlert:
        v[AType] = 3;
        // Frequency as text with four decimals.
        v[AInfo] = QString::number(a.frequencyGHz(), 'f', 4);
        v[AAmplitude] = int(a.amplitude());
        break;
    case LogRecord::TrapolaAlert:
        v[AType] = 4;
        break;
    case LogRecord::SpecsAlert:
        v[AType] = 5;
        break;
    case LogRecord::LaserAlert:
        v[AType] = 9;
        v[AInfo] = int(a.alertCode());
        v[AAmplitude] = int(a.amplitude());
        break;
    default:
        break;
    }
    if (number > 0)
        v[ANumber] = number;
    v[ARefId] = tripId;
    v[ASortId] = m_counters.alertSortId++;

    if (!execute(m_alertInsert, v, "alert", m_error))
        return false;
    ++m_alertsWritten;
    return true;
}
