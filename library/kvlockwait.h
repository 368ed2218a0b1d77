#pragma once
// How a worker thread's connection waits for another connection's lock on the library file: in
// short sleeps up to a limit for all its waits together (a job waits for another program once,
// not once per statement), and only a short grace longer once it is asked to give up. The GUI
// thread waits for such a thread (an abort, the gate of the background writes) and must not be
// kept waiting behind another program's lock meanwhile.
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <atomic>

class kvLockWait
{
public:
    // Waits up to limitMs in all, and graceMs in all once giveUp is set.
    kvLockWait(int limitMs, const std::atomic<bool> &giveUp, int graceMs = 0);

    // Takes over the lock waits of the open connection of Qt's SQLite driver; false when it is
    // none. This object must outlive the connection's statements.
    bool install(const QSqlDatabase &db);

private:
    static int onBusy(void *self, int count);

    const int m_limitMs;
    const int m_graceMs;
    const std::atomic<bool> &m_giveUp;
    qint64 m_waitedMs = 0;
    QElapsedTimer m_sinceGiveUp;
};

// The writes of this program on connections of their own (the log import, a write in the
// background): they hold the library's write lock from the start of their transaction until they
// end, and take the file to themselves (readers locked out) only while they commit. The window
// waits for such a commit, and never tells their lock as another program's; while one still
// waits for its write lock, whoever holds that lock is another program. Marks made in any thread.
namespace kvOwnWrites {

enum class Kind { Import, Save };

// Marks one such write from the moment its transaction holds the write lock to its end.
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
// this program's own writes runs, which locks readers out only for as long as it writes. One
// user action (whatever runs until control is back in the event loop) waits ActionLimitMs in
// all, however many statements it runs: a load that fails runs several.
namespace kvWindowLockWait {

inline constexpr int ActionLimitMs = 1000;
// Installs it on the open connection of Qt's SQLite driver; false when it is none.
bool install(const QSqlDatabase &db);

} // namespace kvWindowLockWait
