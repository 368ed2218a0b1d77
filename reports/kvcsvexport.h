#pragma once
// The CSV export job: turns the trips of the current trip view into the text of a CSV file in
// the full layout (1) or the tax report layout (2), in its own thread. The window sets the
// inputs, starts the job and, on finished(), takes csvText() when hasResult() says the job
// completed.
#include "library/kvdatabase.h"
#include "reports/kvreportjob.h"

#include <QList>
#include <QString>
#include <QStringList>

class kvCsvExport : public kvReportJob
{
    Q_OBJECT
public:
    enum Layout { NoLayout = 0, FullReport = 1, TaxReport = 2 };

    explicit kvCsvExport(QObject *parent = nullptr);

    // The setters are ignored while a job runs.
    void setRecords(const QList<RecordRow> &rows);
    void setLayoutType(int layout);
    // The distance unit, read by the caller in the GUI thread.
    void setMiles(bool miles);

    // Starts a job; false (and nothing started) while the previous one still runs.
    bool startExport() { return startJob(); }

    // The text of the last completed job.
    QString csvText() const;

    // The two layouts over rows (also called directly, in any thread).
    QString generateFullReportCsv(const QList<RecordRow> &rows);
    QString generateTaxReportCsv(const QList<RecordRow> &rows);

protected:
    void run() override;

private:
    QString unitText() const;
    // The translated names of the trip types, indexed by type (1 to 3).
    QStringList tripTypeNames() const;

    QList<RecordRow> m_rows;
    QString m_resultText;
    int m_layoutType = NoLayout;
    bool m_miles = false;
};
