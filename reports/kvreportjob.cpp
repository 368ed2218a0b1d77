/*
 * Each start clears the cancel flag, marks the request that run() takes and starts the thread;
 * destruction cancels and waits.
 */
#include "reports/kvreportjob.h"

kvReportJob::kvReportJob(QObject *parent)
    : QThread(parent)
{}

kvReportJob::~kvReportJob()
{
    cancel();
    wait();
}

void kvReportJob::cancel()
{
    m_cancel = true;
}

bool kvReportJob::startJob()
{
    if (isRunning())
        return false;
    m_cancel = false;
    m_runMode = 1;
    start(QThread::InheritPriority);
    return true;
}
