#include "library/tripgroup.h"

void TripGroup::clear()
{
    trips.clear();
    tripIndexes.clear();
    viaEntries.clear();
    pitStops.clear();
    pitStopIndexes.clear();
    alerts.clear();
    reference = LogRecord();
}

void TripGroup::merge(const TripGroup &earlier)
{
    reference = earlier.reference;
    trips = earlier.trips + trips;
    tripIndexes = earlier.tripIndexes + tripIndexes;
    pitStops = earlier.pitStops + pitStops;
    pitStopIndexes = earlier.pitStopIndexes + pitStopIndexes;
    alerts = earlier.alerts + alerts;
    QList<LogRecord> via = earlier.viaEntries;
    if (!earlier.trips.isEmpty())
        via.append(earlier.trips.last());
    viaEntries = via + viaEntries;
}
