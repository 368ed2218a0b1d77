#pragma once
// A manual-reset event: once set it stays set (every waiter passes) until reset.
// A bridge backend sets it when bytes arrive; the receive monitor waits on it.
#include <QDeadlineTimer>
#include <QMutex>
#include <QWaitCondition>

class RxEvent
{
public:
    void set()
    {
        QMutexLocker lock(&m_mutex);
        m_set = true;
        m_cond.wakeAll();
    }
    void reset()
    {
        QMutexLocker lock(&m_mutex);
        m_set = false;
    }
    bool isSet() const
    {
        QMutexLocker lock(&m_mutex);
        return m_set;
    }
    // Waits until the event is set; returns false on timeout (-1 waits without limit).
    bool wait(int timeoutMs = -1)
    {
        return wait(timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                                  : QDeadlineTimer(timeoutMs));
    }
    bool wait(QDeadlineTimer deadline)
    {
        QMutexLocker lock(&m_mutex);
        while (!m_set) {
            if (!m_cond.wait(&m_mutex, deadline))
                return m_set;
        }
        return true;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_cond;
    bool m_set = false;
};
