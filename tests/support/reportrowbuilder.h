#pragma once
// Rows of "records" and "records_alertbook" as the record views hand them to the print job
// and the CSV export, built by column name.
#include "library/kvdatabase.h"

#include <QList>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace kvtest {

using Cells = std::initializer_list<std::pair<const char *, QVariant>>;

// A trip row holding only the named columns of "records" (e.g. {"date", "20120305"}).
RecordRow tripRow(Cells cells);
// An alert row holding only the named columns of "records_alertbook".
RecordRow alertRow(Cells cells);

// count trips of a realistic mix (dates, times, places, two route points, a pit stop, short
// notes, positions), the same for the same seed; for layouts and benchmarks.
QList<RecordRow> sampleTrips(int count, quint32 seed = 1);
// count alerts of a realistic mix.
QList<RecordRow> sampleAlerts(int count, quint32 seed = 1);

} // namespace kvtest
