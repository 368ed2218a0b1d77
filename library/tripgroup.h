#pragma once
// The trip under construction during a log import: its summaries (several after pit-stop
// merges), route points, pit stops and alerts, and the record its start is taken from.
#include "library/logrecord.h"

#include <QList>

struct TripGroup
{
    QList<LogRecord> trips;
    QList<int> tripIndexes; // input positions of the summaries, ascending
    QList<LogRecord> viaEntries;
    QList<LogRecord> pitStops;
    QList<int> pitStopIndexes;
    QList<LogRecord> alerts;
    LogRecord reference;

    void clear();
    // Joins the earlier trip in front of this one: its start becomes this trip's start and its
    // end point a route point. The earlier group's lists are taken over and extended, so a
    // chain of trips joined one after the other costs only what each trip adds.
    void merge(TripGroup &&earlier);
    // The last summary whose input position is before the given one; null when there is none.
    const LogRecord *tripBefore(int position) const;
};
