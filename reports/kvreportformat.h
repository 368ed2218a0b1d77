#pragma once
// Text helpers that the print job and the CSV export share: the stored date and time forms
// read without QDate/QTime parsing (a large log calls them millions of times), the route and
// pit-stop groups, the progress rule of both jobs and the column indices they read.
#include "library/kvdatabase.h"

#include <QString>
#include <QStringList>

namespace kvreport {

// Columns of "records" (CREATE TABLE order).
enum TripColumn {
    TripSortId = 1,
    TripDate = 2,
    TripNumber = 3,
    TripType = 4,
    TripStartTime = 5,
    TripEndTime = 6,
    TripDuration = 7,
    TripStartKm = 8,
    TripFinishKm = 9,
    TripZipFrom = 11,
    TripStreetFrom = 12,
    TripLocationFrom = 13,
    TripCountryFrom = 14,
    TripZipTo = 15,
    TripStreetTo = 16,
    TripLocationTo = 17,
    TripCountryTo = 18,
    TripVisitAddress = 19,
    TripPitstopInfo = 20,
    TripRouteVia = 21,
    TripRemarks = 22,
    TripStartGps = 23,
    TripStopGps = 24,
};

// Columns of "records_alertbook".
enum AlertColumn {
    AlertDate = 1,
    AlertNumber = 2,
    AlertTime = 3,
    AlertType = 4,
    AlertSpeed = 5,
    AlertInfo = 6,
    AlertStreet = 7,
    AlertLocation = 8,
    AlertCountry = 9,
    AlertDirection = 10,
    AlertGps = 11,
};

// A cell as text or number; a missing cell reads as empty text or 0. (No copy of the value:
// these run for every cell of a large export.)
inline QString text(const RecordRow &row, int column)
{
    const auto it = row.constFind(column);
    return it == row.constEnd() ? QString() : it->toString();
}
inline double number(const RecordRow &row, int column)
{
    const auto it = row.constFind(column);
    return it == row.constEnd() ? 0.0 : it->toDouble();
}

// A stored "yyyyMMdd" date; false (and zeros) when it is empty or no valid date.
bool parseDate(const QString &text, int *year, int *month, int *day);
// "dd/MM/yyyy" of a stored date, the empty text when it is none.
QString slashDate(const QString &stored);
// "d month yy": the day without leading zero, the month name of the table (1 to 12) and the
// two-digit year; an unreadable date gives the two blanks alone.
QString dayMonthYear(const QString &stored, const QStringList &monthNames);

// A stored "hhmmss" time written as "hh:mm:ss" (withSeconds) or "hh:mm"; the empty text for
// "000000", an empty or non-numeric text and an impossible time (as formatTimeText).
QString timeText(const QString &stored, bool withSeconds);

// The entries of a route or pit-stop list: the text split at ":" with empty parts kept; no
// entry for an empty text.
QStringList groupEntries(const QString &list);
// The comma-separated fields of one entry inside its parentheses; a text too short to hold
// them gives one empty field.
QStringList groupFields(const QString &entry);

// "longitude:latitude" of a stored position split in its two parts; false when the ":" is
// missing.
bool splitPosition(const QString &stored, QString *longitude, QString *latitude);
// "<latitude>, <longitude>" of a stored position; the empty text when it has no ":".
QString positionText(const QString &stored);

// Month names of the system locale (as the dates are written on the system's own terms), put
// through the translation of the given context and written in lower case.
QStringList monthNames(const char *context, bool longNames);

// Progress of a job over its rows: a report only when the percentage grew by more than 5
// since the last one; 100 is never reached.
class ProgressRule
{
public:
    // The value to report after row i of n, or -1 when nothing is reported.
    int step(qsizetype i, qsizetype n);

private:
    int m_last = 0;
};

} // namespace kvreport
