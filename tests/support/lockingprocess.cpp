/*
 * Drives the lock-holder program as a child process on the file and talks to it in lines: take()
 * ends any earlier child, starts a new one with the lock's name and waits for "held"; letGo()
 * sends a line and waits until the child has ended.
 */
#include "support/lockingprocess.h"

namespace kvtest {

namespace {
constexpr int Wait = 20000;
}

LockingProcess::LockingProcess(const QString &path)
    : m_path(path)
{}

LockingProcess::~LockingProcess()
{
    letGo();
}

bool LockingProcess::take(LockingProgram::Lock lock)
{
    letGo();
    const char *kind = lock == LockingProgram::Lock::Read    ? "read"
                       : lock == LockingProgram::Lock::Write ? "write"
                       : lock == LockingProgram::Lock::Open  ? "open"
                                                             : "exclusive";
    m_process.start(QStringLiteral(KV_TEST_LOCK_HOLDER), {m_path, QString::fromLatin1(kind)});
    if (!m_process.waitForStarted(Wait))
        return false;
    // A child that exited without answering, having failed to take the lock, or that stayed silent
    // for Wait ms, ends the wait with false.
    while (!m_process.canReadLine()) {
        if (m_process.state() != QProcess::Running || !m_process.waitForReadyRead(Wait))
            return false;
    }
    return m_process.readLine().trimmed() == "held";
}

void LockingProcess::letGo()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write("\n");
    m_process.closeWriteChannel();
    // A child still running after Wait ms is killed, then waited for again, so the file is free on
    // return.
    if (!m_process.waitForFinished(Wait))
        m_process.kill();
    m_process.waitForFinished(Wait);
}

} // namespace kvtest
