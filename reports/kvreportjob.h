#pragma once
// What the print job and the CSV export share: one job per start in the object's own thread,
// a cancel flag checked as the job goes, whether the last job completed, and the progress
// signal with its rule.
#include <QString>
#include <QThread>

#include <atomic>

class kvReportJob : public QThread
{
    Q_OBJECT
public:
    // Cancels a running job and waits for it.
    ~kvReportJob() override;

    // Asks a running job to stop; it then ends without result.
    void cancel();
    // Whether the last job ended with a new result (not cancelled).
    bool hasResult() const { return m_hasResult; }

signals:
    void actionProgress(int percent, const QString &tag);

protected:
    explicit kvReportJob(QObject *parent);

    // Starts a job; false (and nothing started) while the previous one still runs.
    bool startJob();
    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }
    // For run(): whether a job was requested; clears the request.
    bool takeRequest() { return m_runMode.exchange(0) == 1; }
    void setHasResult(bool done) { m_hasResult = done; }

private:
    std::atomic<int> m_runMode{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_hasResult{false};
};
