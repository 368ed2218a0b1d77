#pragma once
// The content of a log import: odometer correction, the walk that groups records into trips
// (joining trips split by a pit stop), and the trip and alert rows written for them.
#include "library/kvlocation.h"
#include "library/logrecord.h"
#include "library/sqlitestatement.h"
#include "library/tripgroup.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <functional>
#include <optional>

class QAbstractItemModel;

// Numbers an import continues from, read from the library's table models before it starts.
// The builder raises them to what the file holds when it begins to write (another program may
// have added rows, and a search may hide alerts from the model).
struct TripCounters
{
    int tripSortId = 1;  // next sortid of "records"
    int alertSortId = 1; // next sortid of "records_alertbook"
    // Next id of "records": above every trip the model holds, the new ones not yet stored
    // included, so an imported trip never takes the id of a trip the user added.
    qint64 tripId = 1;
    QHash<qint64, int> highestTripNumbers; // date as the number of its "yyyyMMdd" text

    // Trip model: column 0 id, 1 sortid, 2 date, 3 number; alert model: column 13 sortid.
    static TripCounters fromModels(const QAbstractItemModel *tripModel,
                                   const QAbstractItemModel *alertModel);
    int nextTripNumber(qint64 date) const { return highestTripNumbers.value(date, 0) + 1; }
};

// Rescales the corrected odometer of the trip summaries between two odometer references so
// the last trip before a reference reads the reference's value.
void correctOdometer(QList<LogRecord> &records);

// "hhmmss" with at least two digits each; hours may exceed 99.
QString formatDuration(quint32 seconds);

class kvTripBuilder
{
public:
    // Longitude, latitude (device coordinates) → postal-code location with its country.
    using Locator = std::function<kvLocation(quint32 longitude, quint32 latitude)>;

    kvTripBuilder(QSqlDatabase db, Locator locate, const TripCounters &counters, int alertMode);

    // Prepares its statements once; false when one cannot be prepared.
    bool prepare();
    // One record of the walk at its input position; false when a row could not be written.
    bool addRecord(const LogRecord &record, int position);
    // Writes what is still held after the last record: standalone alerts, then the last trip.
    bool flush();

    int tripsWritten() const { return m_tripsWritten; }
    // Why the last statement that failed did (SQLite's code kept); none before a failure.
    QSqlError lastError() const { return m_error; }
    int alertsWritten() const { return m_alertsWritten; }

private:
    bool insertTripRecord(const TripGroup &g);
    bool insertAlertRecord(const LogRecord &a, int number, qint64 tripId);
    kvLocation locate(const LogRecord &r) const { return m_locate(r.longitude(), r.latitude()); }
    // The time as the rows show it: local time for records the device kept in UTC.
    QDateTime shownTime(const LogRecord &r, const QDateTime &t);

    Locator m_locate;
    TripCounters m_counters;
    int m_alertMode = 0;
    QSqlDatabase m_database;
    // The highest trip number of a day in the file.
    SqliteStatement m_dayNumber;
    SqliteStatement m_tripInsert;
    SqliteStatement m_alertInsert;

    // Walk state.
    TripGroup m_group;
    QList<TripGroup> m_heldGroups;
    QList<LogRecord> m_pendingAlerts;
    std::optional<LogRecord> m_lastOdometerReference;
    bool m_mergePending = false;
    bool m_firstTrip = true;

    // Row-writer state.
    kvLocation m_lastLocation;
    LogRecord m_lastPoint;
    int m_lastTripNumber = -1;
    QString m_lastTripDate;
    // UTC offset of local time per UTC day, none on a day with a change of offset: the C
    // library reads the zone again on every conversion when TZ is not set, which would cost
    // more than the rest of a row.
    QHash<qint64, std::optional<int>> m_localOffsets;
    int m_tripsWritten = 0;
    int m_alertsWritten = 0;
    QSqlError m_error;
};
