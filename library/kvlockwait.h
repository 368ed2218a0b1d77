#pragma once
// How a worker thread's connection waits for another connection's lock on the library file: in
// short sleeps up to a limit, and only a short grace longer once it is asked to give up. The GUI
// thread waits for such a thread (an abort, the gate of the background writes) and must not be
// kept waiting behind another program's lock meanwhile.
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <atomic>

class kvLockWait
{
public:
    // Waits up to limitMs for each lock, and graceMs in all once giveUp is set.
    kvLockWait(int limitMs, const std::atomic<bool> &giveUp, int graceMs = 0);

    // Takes over the lock waits of the open connection of Qt's SQLite driver; false when it is
    // none. This object must outlive the connection's statements.
    bool install(const QSqlDatabase &db);

private:
    static int onBusy(void *self, int count);

    const int m_limitMs;
    const int m_graceMs;
    const std::atomic<bool> &m_giveUp;
    QElapsedTimer m_waiting;
    QElapsedTimer m_sinceGiveUp;
};

// The writes of this program on connections of their own (the log import, a write in the
// background): they hold the library's write lock from their first change until they end, and
// take the file to themselves (readers locked out) only while they commit. The window waits for
// such a commit, and never tells their lock as another program's. Marks made in any thread.
namespace kvOwnWrites {

enum class Kind { Import, Save };

// Marks one such write from its transaction's start to its end.
class Running
{
public:
    explicit Running(Kind kind);
    ~Running();
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;

private:
    const Kind m_kind;
};

// Marks its commit.
class Committing
{
public:
    Committing();
    ~Committing();
    Committing(const Committing &) = delete;
    Committing &operator=(const Committing &) = delete;
};

bool running(Kind kind);
bool committing();

} // namespace kvOwnWrites

// How the GUI thread's connection to the library waits for another connection's lock: a frame
// or two (kvdb::WindowLockWaitMs) when another program holds it, and for as long as a commit of
// this program's own writes runs (up to ownCommitLimitMs), which locks readers out only for as
// long as it writes.
namespace kvWindowLockWait {

inline constexpr int OwnCommitLimitMs = 1000;
// Installs it on the open connection of Qt's SQLite driver; false when it is none.
bool install(const QSqlDatabase &db);

} // namespace kvWindowLockWait
