/*
 * Holds the lists of a trip being built. merge() moves a later group's lists onto an earlier
 * group, and tripBefore() finds a summary by its input position.
 */
#include "library/tripgroup.h"

#include <algorithm>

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

void TripGroup::merge(TripGroup &&earlier)
{
    // The earlier trip's last summary becomes a route point ahead of this group's own route
    // points.
    if (!earlier.trips.isEmpty())
        earlier.viaEntries.append(earlier.trips.last());
    earlier.viaEntries.append(std::move(viaEntries));
    earlier.trips.append(std::move(trips));
    earlier.tripIndexes.append(std::move(tripIndexes));
    earlier.pitStops.append(std::move(pitStops));
    earlier.pitStopIndexes.append(std::move(pitStopIndexes));
    earlier.alerts.append(std::move(alerts));
    *this = std::move(earlier);
}

const LogRecord *TripGroup::tripBefore(int position) const
{
    // The summaries are in input order, so their positions ascend.
    const auto after = std::lower_bound(tripIndexes.cbegin(), tripIndexes.cend(), position);
    const qsizetype count = after - tripIndexes.cbegin();
    return count > 0 && count <= trips.size() ? &trips.at(count - 1) : nullptr;
}
