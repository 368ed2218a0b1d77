#include "devicelink/kvftd_layer_bridge.h"

#include <QDeadlineTimer>
#include <algorithm>

namespace {
// What a reply may lag behind its line time before it is announced as it stands.
constexpr qint64 AwaitSlackNs = 1'000'000;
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
    // waking it every few bytes, sleep through the time the rest needs on the line (10 bits a
    // byte) up to its last delivery, follow that one arrival by arrival so that the end is
    // announced on time, and announce the reply once. A delivery is taken to be as large as
    // the first one (a bridge hands bytes over in steps of its own). Bytes that do not come
    // within their line time (a shorter answer, a unit that stopped) are announced as they
    // stand; a stop or a link loss sets the event and ends the wait at once.
    const int rate = rateOfBaudIndex(baudRate());
    if (rate <= 0)
        return;
    const auto lineNs = [rate](qint64 bytes) { return bytes * 10 * 1'000'000'000 / rate; };
    QDeadlineTimer limit(QDeadlineTimer::Forever);
    qint64 deliveryNs = 0;
    for (;;) {
        // Nothing queued: the reader has taken the bytes that woke us already.
        const qint64 queued = bytesAvailable();
        const qint64 missing = awaitedBytes() - queued;
        if (queued == 0 || missing <= 0 || !isConnected())
            return;
        const qint64 restNs = lineNs(missing);
        if (limit.isForever()) {
            limit =
                QDeadlineTimer(std::chrono::nanoseconds(restNs + AwaitSlackNs), Qt::PreciseTimer);
            deliveryNs = lineNs(queued);
        }
        if (limit.hasExpired())
            return;
        m_rxEvent.reset();
        if (monitorStopRequested())
            return;
        if (restNs > deliveryNs) {
            const qint64 sleepNs =
                std::min({restNs - deliveryNs, limit.remainingTimeNSecs(), LookAgainNs});
            if (m_rxEvent.wait(QDeadlineTimer(std::chrono::nanoseconds(sleepNs), Qt::PreciseTimer)))
                return;
        } else if (!armRxNotification(&m_rxEvent) || !m_rxEvent.wait(limit)) {
            return;
        }
    }
}
