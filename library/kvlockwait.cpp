#include "library/kvlockwait.h"

#include "library/kvdatabase.h"
#include "library/sqlitestatement.h"

#include <QThread>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>

namespace {
// Short enough that giving up follows the request at once.
constexpr int SleepMs = 5;
} // namespace

kvLockWait::kvLockWait(int limitMs, const std::atomic<bool> &giveUp, int graceMs)
    : m_limitMs(limitMs)
    , m_graceMs(graceMs)
    , m_giveUp(giveUp)
{}

bool kvLockWait::install(const QSqlDatabase &db)
{
    sqlite3 *connection = SqliteStatement::connectionOf(db);
    return connection && sqlite3_busy_handler(connection, &kvLockWait::onBusy, this) == SQLITE_OK;
}

int kvLockWait::onBusy(void *self, int count)
{
    auto *wait = static_cast<kvLockWait *>(self);
    // SQLite counts the calls for one lock from 0.
    if (count == 0)
        wait->m_waiting.start();
    qint64 left = wait->m_limitMs - wait->m_waiting.elapsed();
    if (wait->m_giveUp.load()) {
        if (!wait->m_sinceGiveUp.isValid())
            wait->m_sinceGiveUp.start();
        left = std::min(left, wait->m_graceMs - wait->m_sinceGiveUp.elapsed());
    }
    if (left <= 0)
        return 0;
    QThread::msleep(ulong(std::min<qint64>(SleepMs, left)));
    return 1;
}

namespace kvOwnWrites {

namespace {
std::atomic<int> runningImports{0};
std::atomic<int> runningSaves{0};
std::atomic<int> commits{0};

std::atomic<int> &counter(Kind kind)
{
    return kind == Kind::Import ? runningImports : runningSaves;
}
} // namespace

Running::Running(Kind kind)
    : m_kind(kind)
{
    ++counter(m_kind);
}

Running::~Running()
{
    --counter(m_kind);
}

Committing::Committing()
{
    ++commits;
}

Committing::~Committing()
{
    --commits;
}

bool running(Kind kind)
{
    return counter(kind).load() > 0;
}

bool committing()
{
    return commits.load() > 0;
}

} // namespace kvOwnWrites

namespace kvWindowLockWait {

namespace {

struct State
{
    QElapsedTimer waiting; // for this lock
    QElapsedTimer other;   // since the last own commit ended, or the wait began
};

int onBusy(void *self, int count)
{
    auto *state = static_cast<State *>(self);
    if (count == 0) {
        state->waiting.start();
        state->other.start();
    }
    if (kvOwnWrites::committing()) {
        if (state->waiting.elapsed() >= OwnCommitLimitMs)
            return 0;
        QThread::msleep(1);
        state->other.restart();
        return 1;
    }
    const qint64 left = kvdb::WindowLockWaitMs - state->other.elapsed();
    if (left <= 0)
        return 0;
    QThread::msleep(ulong(std::min<qint64>(SleepMs, left)));
    return 1;
}

} // namespace

bool install(const QSqlDatabase &db)
{
    // One GUI thread, one wait at a time.
    static State state;
    sqlite3 *connection = SqliteStatement::connectionOf(db);
    return connection && sqlite3_busy_handler(connection, &onBusy, &state) == SQLITE_OK;
}

} // namespace kvWindowLockWait
