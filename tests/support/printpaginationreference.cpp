/*
 * Builds the expected pages by laying out the whole candidate page in a QTextDocument after each
 * added row and comparing its height with pageRect. When a row overflows, the page closes with the
 * rows before it and a new one starts with that row; the trip summary is then fitted the same way.
 * Headers are measured with page numbers 0 and rendered with the real numbers only once the page
 * count is known.
 */
#include "printpaginationreference.h"

#include "reports/kvprintrecords.h"

#include <QDate>
#include <QTextDocument>

namespace kvtest {

QStringList referencePrintLayout(const kvPrintRecords &job, const QList<RecordRow> &rows,
                                 const QSizeF &pageSize, const QRect &pageRect, int *layouts)
{
    int count = 0;
    QTextDocument document;
    document.setPageSize(pageSize);
    auto overflows = [&](const QString &html) {
        document.setHtml(html);
        ++count;
        return document.size().toSize().height() > pageRect.height();
    };

    QDate first, last;
    job.printPeriod(rows, &first, &last);
    const QString firstHeader = job.firstPageHeader(first, last, 0, 0);
    const QString followingHeader =
        job.columnHeaderRow().isEmpty() ? QString() : job.followingPageHeader(first, last, 0, 0);
    const QString columns = job.columnHeaderRow();
    const QString open = kvPrintRecords::TableOpening;
    const QString close = QStringLiteral("</table>");

    QStringList bodies;
    QString pageText;
    QString previousText;
    bool white = true;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString row = job.rowHtml(rows.at(i), white ? kvPrintRecords::RowColour
                                                          : kvPrintRecords::AlternateRowColour);
        previousText = pageText;
        pageText += row;
        white = !white;
        const QString header = bodies.isEmpty() ? firstHeader : followingHeader;
        if (overflows(header + open + columns + pageText + close)) {
            bodies.append(open + columns + previousText + close);
            // The row that did not fit opens the next page, rendered again in the first row
            // colour.
            pageText = job.rowHtml(rows.at(i), kvPrintRecords::RowColour);
        }
    }

    const bool mileageLog = columns == job.tripColumnHeaderRow() && !columns.isEmpty();
    const bool alertBook = !mileageLog && !columns.isEmpty();
    if (mileageLog) {
        const QString summary = job.tripSummaryHtml(rows);
        const QString header = bodies.isEmpty() ? firstHeader : followingHeader;
        // A summary that would not fit goes alone on a page after the last rows, e.g. three rows
        // on one page plus the summary give two pages.
        if (overflows(header + open + columns + pageText + close + summary)) {
            bodies.append(open + columns + pageText + close);
            bodies.append(summary);
        } else {
            bodies.append(open + columns + pageText + close + summary);
        }
    } else if (alertBook) {
        bodies.append(open + columns + pageText + close);
    } else {
        if (layouts)
            *layouts = count;
        return {};
    }

    QStringList pages;
    const int n = int(bodies.size());
    for (int page = 1; page <= n; ++page) {
        pages.append((page == 1 ? job.firstPageHeader(first, last, page, n)
                                : job.followingPageHeader(first, last, page, n)) +
                     bodies.at(page - 1));
    }
    if (layouts)
        *layouts = count;
    return pages;
}

} // namespace kvtest
