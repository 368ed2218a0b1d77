#pragma once
// Decoded log records for import tests and benchmarks: single records from named fields, and
// long synthetic logs of trips with route points, pit stops, alerts and odometer references.
#include "library/logrecord.h"
#include "support/logrecordbuilder.h"

#include <QDateTime>
#include <QList>
#include <QRectF>

namespace kvtest {

// The record a memory dump with these fields decodes to.
LogRecord logRecord(const DumpRecordFields &fields, bool utc = true);

// Dump fields of the common kinds at a date-time (as the device keeps it) and position.
DumpRecordFields tripSummary(const QDateTime &start, const QDateTime &end, quint32 odometer,
                             quint32 latitude, quint32 longitude);
DumpRecordFields routePoint(const QDateTime &at, quint32 latitude, quint32 longitude,
                            quint32 odometer = 0);
DumpRecordFields pitStop(const QDateTime &at, quint32 latitude, quint32 longitude,
                         quint16 value = 0);
DumpRecordFields odometerReference(quint32 odometer);
DumpRecordFields alert(RecordType type, const QDateTime &at, quint32 latitude, quint32 longitude);

// A log of about `count` records in device order, UTC, starting on a fixed date: trips of 5 to
// 40 minutes with 0-4 route points and 0-2 alerts each, a pit stop between about one trip in
// ten and the next, an odometer reference every 20 trips. Positions wander inside the areas
// (degrees: x longitude, y latitude), a trip starting where the previous one ended.
QList<LogRecord> syntheticTripLog(int count, quint32 seed, const QList<QRectF> &areas);

// A crafted log of `count` records alternating a trip summary and a pit stop, so that every trip
// joins the one before into a single trip row. Trips of 5 to 20 minutes, stops of 1 to 10;
// positions wander inside the area (degrees), a pit stop somewhat away from where its trip
// ended. From the first trip on every record has a position; the log starts with an odometer
// reference.
QList<LogRecord> pitStopChainLog(int count, quint32 seed, const QRectF &area);

} // namespace kvtest
