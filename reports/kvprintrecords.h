#pragma once
// The print job: lays the rows of the current record view out as printable HTML pages (trips
// with a summary, or alerts), in its own thread. The window sets the inputs (owner data and
// unit read in the GUI thread), starts the job and, on finished(), draws pages() when
// hasResult() says the job completed.
#include "library/kvdatabase.h"
#include "reports/kvreportjob.h"

#include <QList>
#include <QRect>
#include <QSizeF>
#include <QStringList>

class QTextDocument;

// The owner data of the library that the page headers show.
struct kvPrintOwner
{
    QString driver;
    QString license;
    QString carBrand;
    QString carType;

    // Reads the four settings of the library open on db (call it in the thread that owns db).
    static kvPrintOwner fromLibrary(QSqlDatabase db);
};

class kvPrintRecords : public kvReportJob
{
    Q_OBJECT
public:
    enum PrintType { MileageLog = 0, AlertBook = 1 };

    explicit kvPrintRecords(QObject *parent = nullptr);

    // The setters are ignored while a job runs.
    void setPrintType(int type);
    void setPageSize(const QSizeF &size);
    void setPageRect(const QRect &rect);
    void setRecords(const QList<RecordRow> &rows);
    void setOwner(const kvPrintOwner &owner);
    void setMiles(bool miles);

    // Starts a job; false (and nothing started) while the previous one still runs.
    bool startPrint() { return startJob(); }

    // One complete HTML text per page of the last completed job.
    QStringList pages() const;

    // The parts of a page, built with the owner data and unit set.
    QString tripFirstPageHeader(const QDate &first, const QDate &last, int page, int count) const;
    QString alertFirstPageHeader(const QDate &first, const QDate &last, int page, int count) const;
    QString followingPageHeader(const QDate &first, const QDate &last, int page, int count) const;
    QString tripColumnHeaderRow() const;
    QString alertColumnHeaderRow() const;
    QString tripRowHtml(const RecordRow &row, const QString &colour) const;
    QString alertRowHtml(const RecordRow &row, const QString &colour) const;
    QString tripSummaryHtml(const QList<RecordRow> &rows) const;

    // The first-page header of the print type set (empty for an unknown type).
    QString firstPageHeader(const QDate &first, const QDate &last, int page, int count) const;
    // The column-title row of the print type set (empty for an unknown type).
    QString columnHeaderRow() const;
    // A row of the print type set.
    QString rowHtml(const RecordRow &row, const QString &colour) const;
    // The first and last date of the rows (invalid dates when none is dated).
    void printPeriod(const QList<RecordRow> &rows, QDate *first, QDate *last) const;

    // The layout of the rows set, in the calling thread; an empty list when cancelled.
    QStringList generatePrintLayout();

    // Page-layout measurements of the last layout (for benchmarks).
    int layoutCount() const { return m_layoutCount; }

    static const QString TableOpening;
    static const QString RowColour;
    static const QString AlternateRowColour;

protected:
    void run() override;

private:
    QString title() const;
    QString titledFirstPageHeader(const QString &title, const QDate &first, const QDate &last,
                                  int page, int count) const;
    QString dateText(const QDate &date) const;
    const QStringList &shortMonths() const;

    QStringList m_pages;
    QSizeF m_pageSize{-1.0, -1.0};
    QRect m_pageRect;
    QList<RecordRow> m_rows;
    int m_printType = MileageLog;
    kvPrintOwner m_owner;
    bool m_miles = false;
    int m_layoutCount = 0;
    mutable QStringList m_shortMonths;
    mutable QStringList m_longMonths;
};
