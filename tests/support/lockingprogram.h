#pragma once
// Another program on a library file, in a thread of its own: it takes the file's lock when told,
// from any thread (also one that must hold still until the lock is taken, such as an import
// thread at its end), and keeps it until it is let go or destroyed.
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kvtest {

class LockingProgram
{
public:
    enum class Lock {
        Read,      // a read transaction that has read: writers wait at their commit
        Write,     // the write lock (BEGIN IMMEDIATE): other writers wait
        Exclusive, // the whole file: readers wait too
        Open,      // the file open, read once, no transaction (in WAL mode a shared lock stays)
    };

    explicit LockingProgram(const QString &path);
    ~LockingProgram();
    LockingProgram(const LockingProgram &) = delete;
    LockingProgram &operator=(const LockingProgram &) = delete;

    // Returns once the lock is held; false when it could not be taken (another connection
    // holds the file).
    bool take(Lock lock);
    // Returns once the lock is let go (rolled back); nothing when none is held.
    void letGo();
    bool holds() const;

private:
    enum class Command { None, Take, LetGo, Quit };
    bool run(Command command, Lock lock = Lock::Read);
    void serve();

    const QString m_path;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Command m_command = Command::None;
    Lock m_lock = Lock::Read;
    bool m_result = false;
    bool m_holds = false;
    std::thread m_thread;
};

} // namespace kvtest
