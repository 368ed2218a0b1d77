#include "devicelink/kvftd_layer_bridge.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace {
// What a reply may lag behind its line time before it is announced as it stands.
constexpr qint64 AwaitSlackNs = 1'000'000;
// The last part of a reply, by its line time, that is followed arrival by arrival.
constexpr qint64 FollowNs = 1'000'000;
// Longest sleep before looking again whether the reader still waits (it may have given up).
constexpr qint64 LookAgainNs = 10'000'000;
} // namespace

bool KvFTD_Layer_Bridge::terminateMonitorEvent()
{
    m_rxEvent.set();
    return true;
}

bool KvFTD_Layer_Bridge::waitForRxEvent()
{
    m_rxEvent.reset();
    if (monitorStopRequested())
        return true;
    if (!armRxNotification(&m_rxEvent))
        return false;
    m_rxEvent.wait();
    awaitRestOfReply();
    if (!monitorStopRequested())
        Q_EMIT readyRead();
    return true;
}

void KvFTD_Layer_Bridge::awaitRestOfReply()
{
    // A reader that waits for a reply of known size cannot use its first bytes: rather than
    // waking it every few bytes, sleep through most of the time the rest needs on the line
    // (10 bits a byte), follow the last bytes arrival by arrival so that the end is announced
    // on time, and announce the reply once. Bytes that do not come within their line time (a
    // shorter answer, a unit that stopped) are announced as they stand; a stop or a link loss
    // sets the event and ends the wait at once.
    const int rate = rateOfBaudIndex(baudRate());
    if (rate <= 0)
        return;
    QDeadlineTimer limit(QDeadlineTimer::Forever);
    for (;;) {
        // Nothing queued: the reader has taken the bytes that woke us already.
        const qint64 queued = bytesAvailable();
        const qint64 missing = awaitedBytes() - queued;
        if (queued == 0 || missing <= 0 || !isConnected())
            return;
        const qint64 lineNs = missing * 10 * 1'000'000'000 / rate;
        if (limit.isForever())
            limit =
                QDeadlineTimer(std::chrono::nanoseconds(lineNs + AwaitSlackNs), Qt::PreciseTimer);
        if (limit.hasExpired())
            return;
        m_rxEvent.reset();
        if (monitorStopRequested())
            return;
        if (lineNs > FollowNs) {
            const qint64 sleepNs =
                std::min({lineNs - FollowNs / 2, limit.remainingTimeNSecs(), LookAgainNs});
            if (m_rxEvent.wait(QDeadlineTimer(std::chrono::nanoseconds(sleepNs), Qt::PreciseTimer)))
                return;
        } else if (!armRxNotification(&m_rxEvent) || !m_rxEvent.wait(limit)) {
            return;
        }
    }
}
