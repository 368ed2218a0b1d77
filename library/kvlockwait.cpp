#include "library/kvlockwait.h"

#include "library/kvdatabase.h"
#include "library/sqlitestatement.h"

#include <QCoreApplication>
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

int kvLockWait::onBusy(void *self, int)
{
    auto *wait = static_cast<kvLockWait *>(self);
    qint64 left = wait->m_limitMs - wait->m_waitedMs;
    if (wait->m_giveUp.load()) {
        if (!wait->m_sinceGiveUp.isValid())
            wait->m_sinceGiveUp.start();
        left = std::min(left, wait->m_graceMs - wait->m_sinceGiveUp.elapsed());
    }
    if (left <= 0)
        return 0;
    QElapsedTimer slept;
    slept.start();
    QThread::msleep(ulong(std::min<qint64>(SleepMs, left)));
    // What was slept, not what was asked: a loaded machine wakes late.
    wait->m_waitedMs += std::max<qint64>(1, slept.elapsed());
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
    QElapsedTimer other;       // since the last own commit ended, or this lock's wait began
    qint64 actionWaitedMs = 0; // in the action running now
    bool actionRunning = false;
};

int onBusy(void *self, int count)
{
    auto *state = static_cast<State *>(self);
    if (!state->actionRunning) {
        // The action ends when control is back in the event loop (a box's loop included): the
        // next wait is another action's.
        if (QCoreApplication *application = QCoreApplication::instance()) {
            state->actionRunning = true;
            state->actionWaitedMs = 0;
            QMetaObject::invokeMethod(
                application, [state] { state->actionRunning = false; }, Qt::QueuedConnection);
        }
    }
    if (count == 0)
        state->other.start();
    const qint64 actionLeft = ActionLimitMs - state->actionWaitedMs;
    if (actionLeft <= 0)
        return 0;
    qint64 sleepMs = 1;
    if (kvOwnWrites::committing()) {
        state->other.restart();
    } else {
        const qint64 left =
            std::min<qint64>(kvdb::WindowLockWaitMs - state->other.elapsed(), actionLeft);
        if (left <= 0)
            return 0;
        sleepMs = std::min<qint64>(SleepMs, left);
    }
    QElapsedTimer slept;
    slept.start();
    QThread::msleep(ulong(sleepMs));
    state->actionWaitedMs += std::max<qint64>(1, slept.elapsed());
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
