#include "devicelink/kvftd_layer_bridge.h"

#include <QDeadlineTimer>

namespace {
// What a reply may lag behind its line time before it is announced as it stands.
constexpr qint64 AwaitSlackNs = 1'000'000;
// Longest sleep before looking again whether the reader still waits (it may have given up).
constexpr qint64 LookAgainNs = 10'000'000;
// A shorter rest is followed arrival by arrival from the start: a sleep would end late.
constexpr qint64 MinSleepNs = 500'000;
} // namespace

bool KvFTD_Layer_Bridge::terminateMonitorEvent()
{
    m_firstWait = true;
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
    // A stopped monitor leaves its arming with the bridge: bytes that came while no monitor
    // ran set the event the reset above cleared, and are announced by no later arrival.
    if (m_firstWait.exchange(false) && bytesAvailable() > 0)
        m_rxEvent.set();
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
    // byte) up to its last delivery, follow the end arrival by arrival so that it is announced
    // on time, and announce the reply once. A delivery is taken to be as large as the first
    // one (a bridge hands bytes over in steps of its own). Bytes that do not come within their
    // line time (a shorter answer, a unit that stopped) are announced as they stand. A stop, or
    // a link loss found by a reader, sets the event and ends the wait at once; a bridge pulled
    // out meanwhile is seen at the next look at the queue.
    // No reader waits for a known size: the driver is not even asked for its queue.
    if (awaitedBytes() <= 0)
        return;
    const int rate = rateOfBaudIndex(baudRate());
    if (rate <= 0)
        return;
    const auto lineNs = [rate](qint64 bytes) { return bytes * 10 * 1'000'000'000 / rate; };
    const auto after = [](qint64 ns) {
        return QDeadlineTimer(std::chrono::nanoseconds(ns), Qt::PreciseTimer);
    };
    QDeadlineTimer limit;
    QDeadlineTimer followFrom;
    for (bool first = true;; first = false) {
        // Nothing queued: the reader has taken the bytes that woke us already.
        const qint64 awaited = awaitedBytes();
        if (awaited <= 0)
            return;
        const qint64 queued = bytesAvailable();
        const qint64 missing = awaited - queued;
        if (queued == 0 || missing <= 0 || !isConnected())
            return;
        if (first) {
            limit = after(lineNs(missing) + AwaitSlackNs);
            const qint64 sleepNs = lineNs(missing) - lineNs(queued);
            followFrom = after(sleepNs >= MinSleepNs ? sleepNs : 0);
        }
        if (limit.hasExpired())
            return;
        m_rxEvent.reset();
        if (monitorStopRequested())
            return;
        if (!followFrom.hasExpired()) {
            const qint64 sleepNs = qMin(followFrom.remainingTimeNSecs(), LookAgainNs);
            if (m_rxEvent.wait(after(sleepNs)))
                return;
        } else if (!armRxNotification(&m_rxEvent) || !m_rxEvent.wait(limit)) {
            return;
        }
    }
}
