#pragma once
// A simulated bridge driver: bridges {description, device model} are plugged in and pulled
// out at any moment, every driver call can be made to fail, the device model sees the line
// rate, replies can be delayed or paced at 10 bits per byte, and everything written is kept.
#include "devicelink/bridgebackend.h"
#include "support/simdevicemodel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kvtest {

// The detection tick of the device suites; the product keeps its 1000 ms.
constexpr int TestTickMs = 100;

enum class SimCall {
    List,
    Description,
    Open,
    Reset,
    BaudRate,
    DataCharacteristics,
    FlowControl,
    Purge,
    Status,
    QueueCount,
    Read,
    Write,
    Notification,
};

// Fault injection and call counts shared by the backend and its open handles.
class SimFaults
{
public:
    // The next `times` calls fail.
    void failNext(SimCall call, int times = 1);
    // Every call fails until cleared.
    void setFailing(SimCall call, bool failing);
    // Writes accept only half of the bytes (at least one less than asked).
    void setShortWrites(bool shortWrites) { m_shortWrites = shortWrites; }
    bool shortWrites() const { return m_shortWrites; }
    int calls(SimCall call) const;
    // Counts the call and tells whether it must fail.
    bool take(SimCall call);

private:
    mutable std::mutex m_mutex;
    std::map<SimCall, int> m_next;
    std::map<SimCall, bool> m_always;
    std::map<SimCall, int> m_calls;
    std::atomic<bool> m_shortWrites{false};
};

class SimBridge : public std::enable_shared_from_this<SimBridge>
{
public:
    SimBridge(const QString &description, std::shared_ptr<SimDeviceModel> model);
    ~SimBridge();

    QString description() const { return m_description; }
    SimDeviceModel *model() const { return m_model.get(); }
    bool isPlugged() const { return m_plugged; }
    bool isOpen() const { return m_open; }
    // The host's line rate (0 before the first configuration).
    int baudRate() const { return m_baud; }

    // Queues a reply: after delayMs, delivered at once or paced at the line rate. Replies
    // follow one another on the line in the order queued.
    void reply(const QByteArray &bytes, int delayMs = 0, bool paced = false);
    void replyPaced(const QByteArray &bytes, int delayMs = 0) { reply(bytes, delayMs, true); }

    // Everything the host wrote since plugging in (or the last clear).
    QByteArray written() const;
    void clearWritten();
    // Driver calls in order: "open", "reset", "baud 57600", "8N1", "noflow 11 13",
    // "purge", "close".
    QStringList events() const;
    qint64 queued() const;
    // CPU time the device model spent in received(), by the id (gettid) of the host thread
    // that wrote: the model runs in the writer's thread and may spin there to pace the
    // host's bytes, so a benchmark counts it as the simulation's, not the writer's.
    QHash<qint64, qint64> modelCpuNsByThread() const;

    // Used by the simulated driver.
    void setPlugged(bool plugged);
    bool openHandle();
    void closeHandle();
    void addEvent(const QString &event);
    void setBaud(int rate);
    void purge();
    qint64 take(char *data, qint64 max);
    void hostWrote(const QByteArray &bytes);
    bool arm(RxEvent *event);
    // Whether a monitor's event waits for the next arrival.
    bool isArmed() const;

private:
    struct Segment
    {
        QByteArray bytes;
        std::chrono::steady_clock::time_point notBefore;
        bool paced = false;
        bool started = false;
        std::chrono::steady_clock::time_point start;
        qint64 sent = 0;
    };
    void deliverLocked(const QByteArray &bytes);
    void deliveryLoop();

    const QString m_description;
    const std::shared_ptr<SimDeviceModel> m_model;
    std::atomic<bool> m_plugged{true};
    std::atomic<bool> m_open{false};
    std::atomic<int> m_baud{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    QByteArray m_rx;
    QByteArray m_written;
    QStringList m_events;
    QHash<qint64, qint64> m_modelCpuNs;
    std::deque<Segment> m_pending;
    std::chrono::steady_clock::time_point m_lineFreeAt;
    RxEvent *m_armed = nullptr;
    bool m_arrivedSinceArm = false;
    bool m_quit = false;
    std::thread m_delivery;
};

class SimBridgeBackend : public BridgeBackend
{
public:
    SimBridgeBackend();

    // Attaches a bridge at the end of the driver's list.
    std::shared_ptr<SimBridge> plug(const QString &description,
                                    std::shared_ptr<SimDeviceModel> model = {});
    // Pulls it out: it leaves the list and every call on an open handle fails.
    void unplug(const std::shared_ptr<SimBridge> &bridge);
    QList<std::shared_ptr<SimBridge>> bridges() const;

    SimFaults &faults() { return *m_faults; }

    bool createDeviceList(int *count) override;
    bool deviceDescription(int index, QString *description) override;
    std::unique_ptr<BridgeHandle> open(int index) override;

private:
    mutable std::mutex m_mutex;
    QList<std::shared_ptr<SimBridge>> m_plugged;
    QList<std::shared_ptr<SimBridge>> m_listed;
    std::shared_ptr<SimFaults> m_faults;
};

} // namespace kvtest
