#pragma once
// The print job: lays the rows of the current record view out as printable HTML pages (trips
// with a summary, or alerts), in its own thread. The window sets the inputs (owner data and
// unit read in the GUI thread), starts the job and, on finished(), draws the pages one by one
// when hasResult() says the job completed.
#include "library/kvdatabase.h"
#include "reports/kvreportjob.h"

#include <QDate>
#include <QList>
#include <QRect>
#include <QSizeF>
#include <QStringList>

// The owner data of the library that the page headers show.
struct kvPrintOwner
{
    QString driver;
    QString license;
    QString carBrand;
    QString carType;

    // Reads the four settings of the library open on db into owner (call it in the thread that
    // owns db); missing settings are empty, and so is everything when no library is open. False
    // when the read failed (another program holding the file, say): error then tells why and
    // owner is empty, which is no owner without vehicle data.
    static bool read(QSqlDatabase db, kvPrintOwner *owner, QSqlError *error = nullptr);
};

// What the texts of a printout are built with: the print type, the owner data, the unit and the
// month names of the job's language.
struct kvPrintStyle
{
    int printType = 0;
    kvPrintOwner owner;
    bool miles = false;
    QStringList shortMonths;
    QStringList longMonths;
};

// The pages of a completed layout. It keeps where each page breaks and what the page texts are
// built from, and makes a page's HTML only when that page is asked for, so that a printout of
// any length is never held as text all at once. A copy is cheap and stays valid whatever the
// job is given or does afterwards.
class kvPrintPages
{
public:
    int count() const { return int(m_breaks.size()); }
    // The complete HTML text of page index (0 is the first page); empty out of range.
    QString page(int index) const;
    // Every page, in order.
    QStringList toList() const;

private:
    friend class kvPrintRecords;
    // A page: its rows (count from start; the first one opens the page after an overflow when
    // opened is set), whether it has the table of rows and whether the summary closes it.
    struct Break
    {
        qsizetype start = 0;
        qsizetype rows = 0;
        bool opened = false;
        bool table = true;
        bool summary = false;
    };

    kvPrintStyle m_style;
    QList<RecordRow> m_rows;
    QList<Break> m_breaks;
    QDate m_first;
    QDate m_last;
    QString m_columns;
    QString m_summary;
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

    // Starts a job on the inputs set now; false (and nothing started) while the previous one
    // still runs.
    bool startPrint();

    // The pages of the last completed job, each made when it is asked for.
    kvPrintPages printPages() const { return m_result; }
    // One complete HTML text per page of the last completed job.
    QStringList pages() const { return m_result.toList(); }

    // The parts of a page, built with the owner data and unit set.
    QString tripFirstPageHeader(const QDate &first, const QDate &last, int page, int count) const;
    QString alertFirstPageHeader(const QDate &first, const QDate &last, int page, int count) const;
    QString followingPageHeader(const QDate &first, const QDate &last, int page, int count) const;
    static QString tripColumnHeaderRow();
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

    // The layout of the rows set, in the calling thread; no pages when cancelled.
    kvPrintPages generatePrintPages();
    // The same, every page as text.
    QStringList generatePrintLayout() { return generatePrintPages().toList(); }

    // Page-layout measurements of the last layout (for benchmarks).
    int layoutCount() const { return m_layoutCount; }

    static const QString TableOpening;
    static const QString RowColour;
    static const QString AlternateRowColour;

protected:
    void run() override;

private:
    friend class kvPrintPages;

    // What one job works on: a copy of the inputs taken when it starts.
    struct Job
    {
        kvPrintStyle style;
        QList<RecordRow> rows;
        QSizeF pageSize;
        QRect pageRect;
    };

    Job prepareJob();
    kvPrintPages layOut(const Job &job);
    // The style of the inputs set, with the month names.
    const kvPrintStyle &style() const;

    static QString title(const kvPrintStyle &style);
    static QString dateText(const kvPrintStyle &style, const QDate &date);
    static QString titledFirstPageHeader(const kvPrintStyle &style, const QString &title,
                                         const QDate &first, const QDate &last, int page,
                                         int count);
    static QString firstPageHeader(const kvPrintStyle &style, const QDate &first, const QDate &last,
                                   int page, int count);
    static QString followingPageHeader(const kvPrintStyle &style, const QDate &first,
                                       const QDate &last, int page, int count);
    static QString alertColumnHeaderRow(const kvPrintStyle &style);
    static QString columnHeaderRow(const kvPrintStyle &style);
    static QString tripRowHtml(const kvPrintStyle &style, const RecordRow &row,
                               const QString &colour);
    static QString alertRowHtml(const kvPrintStyle &style, const RecordRow &row,
                                const QString &colour);
    static QString rowHtml(const kvPrintStyle &style, const RecordRow &row, const QString &colour);
    static QString tripSummaryHtml(const kvPrintStyle &style, const QList<RecordRow> &rows);
    static void printPeriod(int printType, const QList<RecordRow> &rows, QDate *first, QDate *last);

    kvPrintPages m_result;
    QSizeF m_pageSize{-1.0, -1.0};
    QRect m_pageRect;
    QList<RecordRow> m_rows;
    mutable kvPrintStyle m_style;
    Job m_job;
    int m_layoutCount = 0;
};
