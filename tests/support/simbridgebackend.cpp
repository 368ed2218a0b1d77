/*
 * Simulates USB serial bridges for tests. SimBridgeBackend keeps the plugged bridges, snapshots
 * them in createDeviceList and opens them by index from that snapshot. Each open yields a
 * SimHandle whose calls first ask the shared SimFaults whether to fail, then act on the bridge.
 * Host writes go synchronously to the bridge's device model, whose answers pass through reply()
 * into a queue. A delivery thread moves them, at once or byte by byte at the current baud rate,
 * into the receive buffer that read() drains and that sets an armed RxEvent.
 */
#include "support/simbridgebackend.h"

#include "devicelink/rxevent.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

namespace kvtest {

using Clock = std::chrono::steady_clock;

namespace {
qint64 threadCpuNs()
{
    timespec t{};
    // CPU time of the calling thread only, so waits and other threads stay out of the model's
    // figure.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}
} // namespace

void EchoModel::received(SimBridge &bridge, const QByteArray &bytes)
{
    // Echoes each write back unchanged and without delay, paced or at once as m_paced says.
    bridge.reply(bytes, 0, m_paced);
}

// --- faults -----------------------------------------------------------------------------

void SimFaults::failNext(SimCall call, int times)
{
    std::lock_guard lock(m_mutex);
    // Replaces any count left from an earlier call instead of adding to it.
    m_next[call] = times;
}

void SimFaults::setFailing(SimCall call, bool failing)
{
    std::lock_guard lock(m_mutex);
    m_always[call] = failing;
}

int SimFaults::calls(SimCall call) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_calls.find(call);
    return it == m_calls.end() ? 0 : it->second;
}

bool SimFaults::take(SimCall call)
{
    std::lock_guard lock(m_mutex);
    // Every call is counted, failed or not. A call marked as always failing does not use up its
    // countdown.
    ++m_calls[call];
    if (m_always[call])
        return true;
    int &next = m_next[call];
    if (next > 0) {
        --next;
        return true;
    }
    return false;
}

// --- bridge -----------------------------------------------------------------------------

SimBridge::SimBridge(const QString &description, std::shared_ptr<SimDeviceModel> model)
    : m_description(description)
    , m_model(std::move(model))
{
    // Started in the body, so every member the loop reads is already initialised.
    m_delivery = std::thread([this] { deliveryLoop(); });
    // Named, so that measurements of the host's threads can leave the simulation out.
    pthread_setname_np(m_delivery.native_handle(), "sim bridge");
}

SimBridge::~SimBridge()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so the loop cannot miss it between its check and its wait; segments
        // still queued are dropped.
        m_quit = true;
    }
    m_cond.notify_all();
    m_delivery.join();
}

void SimBridge::reply(const QByteArray &bytes, int delayMs, bool paced)
{
    std::unique_lock lock(m_mutex);
    if (!m_open || !m_plugged)
        return;
    const auto now = Clock::now();
    // Immediate delivery runs on the caller's thread and only when nothing is queued, so a reply
    // never overtakes an earlier delayed or paced one.
    if (delayMs <= 0 && !paced && m_pending.empty()) {
        deliverLocked(bytes);
        return;
    }
    Segment s;
    s.bytes = bytes;
    s.notBefore = now + std::chrono::milliseconds(qMax(0, delayMs));
    s.paced = paced;
    m_pending.push_back(std::move(s));
    // Notified after unlocking, so the woken loop need not wait for the mutex.
    lock.unlock();
    m_cond.notify_all();
}

QByteArray SimBridge::written() const
{
    std::lock_guard lock(m_mutex);
    return m_written;
}

void SimBridge::clearWritten()
{
    std::lock_guard lock(m_mutex);
    m_written.clear();
}

QStringList SimBridge::events() const
{
    std::lock_guard lock(m_mutex);
    return m_events;
}

qint64 SimBridge::queued() const
{
    std::lock_guard lock(m_mutex);
    return m_rx.size();
}

void SimBridge::setPlugged(bool plugged)
{
    std::lock_guard lock(m_mutex);
    m_plugged = plugged;
    if (!plugged) {
        // Bytes already in the receive buffer stay there; only undelivered replies are lost.
        m_pending.clear();
        // Like a reader that gets a USB error: a waiting monitor wakes and finds the loss.
        if (m_armed) {
            m_armed->set();
            m_armed = nullptr;
        }
    }
}

bool SimBridge::openHandle()
{
    {
        std::lock_guard lock(m_mutex);
        // Only one handle at a time, and none while unplugged.
        if (!m_plugged || m_open)
            return false;
        m_open = true;
        m_rx.clear();
        m_arrivedSinceArm = false;
        m_events << QStringLiteral("open");
    }
    // The model is told outside the lock, since it may call reply(), which takes the same mutex.
    if (m_model)
        m_model->openChanged(*this, true);
    return true;
}

void SimBridge::closeHandle()
{
    {
        std::lock_guard lock(m_mutex);
        m_open = false;
        m_rx.clear();
        m_pending.clear();
        // The armed event is forgotten without being set.
        m_armed = nullptr;
        m_events << QStringLiteral("close");
    }
    if (m_model)
        m_model->openChanged(*this, false);
}

void SimBridge::addEvent(const QString &event)
{
    std::lock_guard lock(m_mutex);
    m_events << event;
}

void SimBridge::setBaud(int rate)
{
    {
        std::lock_guard lock(m_mutex);
        m_baud = rate;
        // The delivery loop reads the rate on every pass, so a change also affects a segment
        // already being paced.
        m_events << QStringLiteral("baud %1").arg(rate);
    }
    if (m_model)
        m_model->baudRateChanged(*this, rate);
}

void SimBridge::purge()
{
    std::lock_guard lock(m_mutex);
    // Clears only bytes already received; queued replies still arrive afterwards.
    m_rx.clear();
    m_arrivedSinceArm = false;
    m_events << QStringLiteral("purge");
}

qint64 SimBridge::take(char *data, qint64 max)
{
    std::lock_guard lock(m_mutex);
    // Returns 0 when nothing is buffered; bytes leave from the front in arrival order.
    const qint64 n = std::min<qint64>(max, m_rx.size());
    memcpy(data, m_rx.constData(), size_t(n));
    m_rx.remove(0, n);
    return n;
}

QHash<qint64, qint64> SimBridge::modelCpuNsByThread() const
{
    std::lock_guard lock(m_mutex);
    return m_modelCpuNs;
}

void SimBridge::hostWrote(const QByteArray &bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_written += bytes;
    }
    if (!m_model)
        return;
    // The model's CPU time is summed under the OS thread id of whichever thread wrote.
    const qint64 before = threadCpuNs();
    m_model->received(*this, bytes);
    const qint64 spent = threadCpuNs() - before;
    std::lock_guard lock(m_mutex);
    m_modelCpuNs[qint64(gettid())] += spent;
}

bool SimBridge::isArmed() const
{
    std::lock_guard lock(m_mutex);
    return m_armed != nullptr;
}

bool SimBridge::arm(RxEvent *event)
{
    std::lock_guard lock(m_mutex);
    // Bytes that arrived while nothing was armed set the event at once instead of storing it. The
    // result is always true.
    if (m_arrivedSinceArm) {
        m_arrivedSinceArm = false;
        m_armed = nullptr;
        event->set();
    } else {
        m_armed = event;
    }
    return true;
}

void SimBridge::deliverLocked(const QByteArray &bytes)
{
    m_rx += bytes;
    // The caller holds m_mutex. An armed event is set once and then dropped, so the host must arm
    // again for the next arrival; without one, the flag remembers the arrival for the next arm.
    if (m_armed) {
        m_armed->set();
        m_armed = nullptr;
    } else {
        m_arrivedSinceArm = true;
    }
}

void SimBridge::deliveryLoop()
{
    std::unique_lock lock(m_mutex);
    while (!m_quit) {
        if (m_pending.empty()) {
            // Every wait loops back to the top, which also absorbs spurious wake-ups and picks up
            // new segments.
            m_cond.wait(lock);
            continue;
        }
        Segment &s = m_pending.front();
        const auto now = Clock::now();
        if (!s.started) {
            // Fixed once: a segment begins no earlier than its delay allows and not before the
            // previous one has left the line.
            s.start = std::max(s.notBefore, m_lineFreeAt);
            s.started = true;
        }
        if (now < s.start) {
            m_cond.wait_until(lock, s.start);
            continue;
        }
        const int baud = std::max(1, m_baud.load());
        if (!s.paced) {
            deliverLocked(s.bytes);
            // An unpaced segment takes no line time.
            m_lineFreeAt = now;
            m_pending.pop_front();
            continue;
        }
        // 10 bits per byte: start bit, 8 data bits, stop bit.
        const qint64 elapsedUs =
            std::chrono::duration_cast<std::chrono::microseconds>(now - s.start).count();
        // Bytes due so far: 10 ms after the start at 9600 baud, 10000 * 9600 / 10 / 1000000 = 9.6,
        // so 9 bytes.
        const qint64 due = std::min<qint64>(s.bytes.size(), elapsedUs * baud / 10 / 1000000);
        if (due > s.sent) {
            deliverLocked(s.bytes.mid(s.sent, due - s.sent));
            s.sent = due;
        }
        if (s.sent >= s.bytes.size()) {
            // The line stays busy until the last byte's time: 96 bytes at 9600 baud end 100000 µs
            // after the start.
            m_lineFreeAt =
                s.start + std::chrono::microseconds(s.bytes.size() * 10 * 1000000 / baud);
            m_pending.pop_front();
            continue;
        }
        // The time the next byte becomes due. The added microsecond lands past the integer
        // truncation above, so that byte counts as due on waking.
        const auto nextByte =
            s.start + std::chrono::microseconds((s.sent + 1) * 10 * 1000000 / baud + 1);
        // Wake in steps of at least 0.5 ms, but deliver the last byte on time: a late tail
        // would count against the next exchange.
        const auto segmentEnd =
            s.start + std::chrono::microseconds(s.bytes.size() * 10 * 1000000 / baud + 1);
        // At 115200 baud about 5.76 bytes fall due per 0.5 ms, so each wake delivers five or six
        // bytes.
        m_cond.wait_until(
            lock, std::min(segmentEnd, std::max(nextByte, now + std::chrono::microseconds(500))));
    }
}

// --- handle -----------------------------------------------------------------------------

namespace {

// The host's view of one bridge. Its lifetime is the bridge's open period, because the destructor
// closes the bridge.
class SimHandle : public BridgeHandle
{
public:
    SimHandle(std::shared_ptr<SimBridge> bridge, std::shared_ptr<SimFaults> faults)
        : m_bridge(std::move(bridge))
        , m_faults(std::move(faults))
    {}
    ~SimHandle() override { m_bridge->closeHandle(); }

    bool reset() override { return config(SimCall::Reset, QStringLiteral("reset")); }
    bool setBaudRate(int rate) override
    {
        if (!usable(SimCall::BaudRate))
            return false;
        m_bridge->setBaud(rate);
        return true;
    }
    bool setDataCharacteristics8N1() override
    {
        return config(SimCall::DataCharacteristics, QStringLiteral("8N1"));
    }
    bool setNoFlowControl(char xon, char xoff) override
    {
        // With xon 0x11 and xoff 0x13 the logged event reads "noflow 11 13".
        return config(SimCall::FlowControl, QStringLiteral("noflow %1 %2")
                                                .arg(int(xon), 2, 16, QLatin1Char('0'))
                                                .arg(int(xoff), 2, 16, QLatin1Char('0')));
    }
    bool purge() override
    {
        if (!usable(SimCall::Purge))
            return false;
        m_bridge->purge();
        return true;
    }
    bool status() override { return usable(SimCall::Status); }
    qint64 queueCount() override { return usable(SimCall::QueueCount) ? m_bridge->queued() : -1; }
    qint64 read(char *data, qint64 max) override
    {
        return usable(SimCall::Read) ? m_bridge->take(data, max) : -1;
    }
    qint64 write(const char *data, qint64 size) override
    {
        if (!usable(SimCall::Write))
            return -1;
        qint64 n = size;
        // A short write accepts half: 7 bytes give 3, and a single byte gives 0.
        if (m_faults->shortWrites() && size > 0)
            n = size / 2;
        m_bridge->hostWrote(QByteArray(data, n));
        return n;
    }
    bool armRxNotification(RxEvent *event) override
    {
        return usable(SimCall::Notification) && m_bridge->arm(event);
    }

private:
    // The fault check comes first, so calls are counted and can fail even on an unplugged bridge;
    // a fault skips the plug check.
    bool usable(SimCall call) { return !m_faults->take(call) && m_bridge->isPlugged(); }
    bool config(SimCall call, const QString &event)
    {
        if (!usable(call))
            return false;
        m_bridge->addEvent(event);
        return true;
    }

    std::shared_ptr<SimBridge> m_bridge;
    std::shared_ptr<SimFaults> m_faults;
};

} // namespace

// --- backend ----------------------------------------------------------------------------

SimBridgeBackend::SimBridgeBackend()
    : m_faults(std::make_shared<SimFaults>())
{}

std::shared_ptr<SimBridge> SimBridgeBackend::plug(const QString &description,
                                                  std::shared_ptr<SimDeviceModel> model)
{
    // The bridge's delivery thread starts here. The new bridge joins the listing only at the next
    // createDeviceList.
    auto bridge = std::make_shared<SimBridge>(description, std::move(model));
    std::lock_guard lock(m_mutex);
    m_plugged.append(bridge);
    return bridge;
}

void SimBridgeBackend::unplug(const std::shared_ptr<SimBridge> &bridge)
{
    {
        std::lock_guard lock(m_mutex);
        m_plugged.removeAll(bridge);
    }
    // Done outside the backend lock. An open handle keeps the bridge alive through its shared
    // pointer, but every call on it now fails.
    bridge->setPlugged(false);
}

QList<std::shared_ptr<SimBridge>> SimBridgeBackend::bridges() const
{
    std::lock_guard lock(m_mutex);
    return m_plugged;
}

bool SimBridgeBackend::createDeviceList(int *count)
{
    std::lock_guard lock(m_mutex);
    if (m_faults->take(SimCall::List)) {
        // A failed listing empties the snapshot, so deviceDescription and open fail for every
        // index until the next successful call; count is left untouched.
        m_listed.clear();
        return false;
    }
    m_listed = m_plugged;
    *count = int(m_listed.size());
    return true;
}

bool SimBridgeBackend::deviceDescription(int index, QString *description)
{
    std::lock_guard lock(m_mutex);
    if (m_faults->take(SimCall::Description) || index < 0 || index >= m_listed.size())
        return false;
    *description = m_listed.at(index)->description();
    return true;
}

std::unique_ptr<BridgeHandle> SimBridgeBackend::open(int index)
{
    std::shared_ptr<SimBridge> bridge;
    {
        std::lock_guard lock(m_mutex);
        // The index refers to the last listing, which may still hold a bridge unplugged since;
        // openHandle then refuses it.
        if (m_faults->take(SimCall::Open) || index < 0 || index >= m_listed.size())
            return nullptr;
        bridge = m_listed.at(index);
    }
    // Called outside the backend lock because openHandle runs the model.
    if (!bridge->openHandle())
        return nullptr;
    return std::make_unique<SimHandle>(bridge, m_faults);
}

} // namespace kvtest
