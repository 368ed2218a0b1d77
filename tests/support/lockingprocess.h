#pragma once
// Another program on a library file as a process of its own (a second window of the application,
// a database browser): its locks are the kernel's record locks of another process, as the
// window meets them in use. It takes the lock when told and keeps it until let go or destroyed.
#include "support/lockingprogram.h"

#include <QProcess>
#include <QString>

namespace kvtest {

class LockingProcess
{
public:
    explicit LockingProcess(const QString &path);
    ~LockingProcess();
    LockingProcess(const LockingProcess &) = delete;
    LockingProcess &operator=(const LockingProcess &) = delete;

    // Returns once the lock is held; false when it could not be taken.
    bool take(LockingProgram::Lock lock);
    // Returns once the process has let go and ended; nothing when it holds nothing.
    void letGo();

private:
    const QString m_path;
    QProcess m_process;
};

} // namespace kvtest
