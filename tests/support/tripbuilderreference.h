#pragma once
// The trip building and row writing of a log import done the plain way: every pit-stop merge
// copies the lists of both trips, every pit stop looks through all summaries of its trip,
// times and numbers are formatted by QDateTime::toString and QString::arg, values are bound by
// position, and UTC times are turned local by QDateTime::toLocalTime. Slow (quadratic on a
// log of trips joined by pit stops), but obviously right; kvTripBuilder must write exactly the
// same rows.
#include "library/kvtripbuilder.h"

#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace kvtest {

class ReferenceTripBuilder
{
public:
    ReferenceTripBuilder(QSqlDatabase db, kvTripBuilder::Locator locate,
                         const TripCounters &counters, int alertMode);

    bool prepare();
    bool addRecord(const LogRecord &record, int position);
    bool flush();

private:
    struct Group
    {
        QList<LogRecord> trips;
        QList<int> tripIndexes;
        QList<LogRecord> viaEntries;
        QList<LogRecord> pitStops;
        QList<int> pitStopIndexes;
        QList<LogRecord> alerts;
        LogRecord reference;
    };

    bool insertTrip(const Group &g);
    bool insertAlert(const LogRecord &a, int number, qint64 tripId);
    kvLocation locate(const LogRecord &r) const { return m_locate(r.longitude(), r.latitude()); }

    kvTripBuilder::Locator m_locate;
    TripCounters m_counters;
    int m_alertMode;
    QSqlQuery m_tripInsert;
    QSqlQuery m_alertInsert;

    Group m_group;
    QList<Group> m_heldGroups;
    QList<LogRecord> m_pendingAlerts;
    QList<LogRecord> m_odometerReferences;
    bool m_mergePending = false;
    bool m_firstTrip = true;

    kvLocation m_lastLocation;
    LogRecord m_lastPoint;
    int m_lastTripNumber = -1;
    QString m_lastTripDate;
};

// Imports log (odometer correction, walk, flush) through builder; false when a row failed.
template<typename Builder>
bool importWith(Builder &builder, QList<LogRecord> log)
{
    correctOdometer(log);
    if (!builder.prepare())
        return false;
    for (int i = 0; i < log.size(); ++i) {
        if (!builder.addRecord(log.at(i), i))
            return false;
    }
    return builder.flush();
}

} // namespace kvtest
