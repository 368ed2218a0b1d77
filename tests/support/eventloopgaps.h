#pragma once
// How long the GUI thread's event loop went without running a timer (20 ms unless given): the
// longest time the window would not have answered the user, from start() on.
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace kvtest {

class EventLoopGaps
{
public:
    explicit EventLoopGaps(int intervalMs = 20)
        : m_intervalMs(intervalMs)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }

    void start()
    {
        m_sinceTick.start();
        m_timer.start(m_intervalMs);
    }
    bool isActive() const { return m_timer.isActive(); }
    // In ms, the time since the last tick included.
    qint64 longest() const
    {
        return m_timer.isActive() ? std::max(m_longest, m_sinceTick.elapsed()) : m_longest;
    }

private:
    int m_intervalMs;
    QTimer m_timer;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

} // namespace kvtest
