#pragma once
// The pagination of the print job done the plain way: after every row the whole page is laid
// out again and measured. Slow (quadratic per page), but obviously right; the job's own
// layout must give exactly the same pages.
#include "library/kvdatabase.h"

#include <QRect>
#include <QSizeF>
#include <QStringList>

class kvPrintRecords;

namespace kvtest {

// The pages of rows laid out with the parts (headers, rows, summary) of job, which carries
// the print type, owner data and unit. layouts, when given, receives the number of page
// layouts made.
QStringList referencePrintLayout(const kvPrintRecords &job, const QList<RecordRow> &rows,
                                 const QSizeF &pageSize, const QRect &pageRect,
                                 int *layouts = nullptr);

} // namespace kvtest
