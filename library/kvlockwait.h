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
