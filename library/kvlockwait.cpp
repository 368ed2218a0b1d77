#include "library/kvlockwait.h"

#include "library/sqlitestatement.h"

#include <QThread>
#include <algorithm>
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
