#pragma once
// What the two serial workers (LM and Trelle) share: the hand-over of numbered actions, the
// worker loop, a bounded stop, guarded access to the port, request/reply exchanges that never
// take a late reply for the next request, and completion signals that are emitted only once
// the worker takes requests again.
#include <QByteArray>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <atomic>
#include <functional>

class QIODevice;
class SerialIODevice;

class KvDeviceWorker : public QThread
{
    Q_OBJECT
public:
    static constexpr int NoAction = 0;
    // Longest a stop may take.
    static constexpr int StopLimitMs = 5000;
    // Part of it a running action gets to end on its own before it is aborted.
    static constexpr int StopGraceMs = 3500;

    ~KvDeviceWorker() override;

    // Disabling refuses every exchange and forgets the unit; a detection under way when it is
    // disabled announces nothing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    bool isBusy() const { return m_busy; }
    bool isFound() const { return m_found; }
    // No action is pending or running, and what the last one signals has been emitted.
    bool isIdle() const;

    // Refuses every further request, lets a running action end (reads and uploads stop at
    // their next block), aborts it when it is not done within the grace time, and ends the
    // thread. Returns within StopLimitMs; the thread is never terminated, since it might be
    // writing to the unit.
    void stopWorker();

public Q_SLOTS:
    // The port's data-ready notification (receive-monitor thread).
    void processDataReady();

protected:
    enum class Check { More, Done, Fail };

    // quietMs: the unit's slowest reply. After an exchange without its answer, whatever
    // arrives is dropped until the line has been quiet that long, before the next request.
    KvDeviceWorker(QIODevice *port, int quietMs);

    // Subclass destructors call this first: run() uses their virtual functions.
    void finishThread();

    // Hands an action over: false when stopping or another action is pending. A request made
    // while only a poll is pending runs right after it. prepare runs only when it is taken,
    // under the request lock.
    bool takeAction(int code, const std::function<void()> &prepare = {});
    int pendingAction() const;

    // The worker thread's part, in this order for every action: runAction, then actionFailed
    // when it returned false, then the worker takes requests again and emits what was queued
    // with whenIdle().
    virtual bool isPoll(int code) const = 0;
    virtual bool runAction(int code) = 0;
    virtual void actionFailed(int code) = 0;
    // Last words to the unit when the worker ends without having been aborted.
    virtual void finalWords() {}
    // The port closed (link loss included), in whichever thread closed it.
    virtual void portClosed() {}

    // Queues a completion signal: emitted once the worker takes requests again.
    void whenIdle(std::function<void()> emitter);
    // Marks the unit found and emits its found signal in one step with the enabled check;
    // false (nothing emitted) when the worker was disabled meanwhile.
    bool announceFound(const std::function<void()> &emitFound);
    void forgetFound() { m_found = false; }

    // One request and its reply: false when refused, on timeout, on Fail, or when aborted.
    // check sees everything received so far. minReply: the fewest bytes the reply can have;
    // a serial port then wakes the worker once they are there rather than every few bytes.
    bool exchange(const QByteArray &request, int timeoutMs,
                  const std::function<Check(const QByteArray &)> &check, qsizetype minReply = 0);
    // Bytes without a reply.
    bool writeRaw(const QByteArray &bytes);
    bool portUsable();
    // Whatever the port holds now.
    QByteArray readPort();
    bool cancelRequested() const { return m_cancel; }
    bool abortRequested() const { return m_abort; }

    std::atomic<bool> m_busy{false};

private Q_SLOTS:
    void portOpened();

private:
    void run() override;
    bool writePort(const QByteArray &bytes);
    // Drops what the port holds; after a failed exchange also waits for a quiet line.
    void settleLine();
    void wakeWaiters();
    void emitQueued();
    void awaitBytes(qint64 bytes);
    // Call with the I/O mutex held.
    bool portOpenLocked() const;

    QIODevice *const m_port;
    SerialIODevice *const m_serialPort; // the same port when it is a serial one
    const int m_quietMs;
    std::atomic<bool> m_enabled{false};
    std::atomic<bool> m_found{false};
    QMutex m_enableMutex;

    mutable QMutex m_requestMutex;
    int m_action = NoAction;     // guarded by the request mutex
    int m_nextAction = NoAction; // guarded by the request mutex
    // An action talks only to the port as it was when the action was taken: once the port has
    // closed (the unit unplugged), the action's exchanges fail even after the port opened
    // again, since whatever is behind it now is another unit or the same one restarted.
    std::atomic<quint64> m_portCloses{0}; // changed under the I/O mutex
    quint64 m_actionCloses = 0;           // m_portCloses when m_action was taken; request mutex
    quint64 m_nextActionCloses = 0;       // the same for m_nextAction
    quint64 m_runCloses = 0;              // the running action's; worker thread only
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_working{false};
    QMutex m_wakeMutex;
    QWaitCondition m_wakeCondition;

    QMutex m_replyMutex;
    QWaitCondition m_replyCondition;
    bool m_dataReady = false; // guarded by the reply mutex

    // Recursive: a read that finds the link lost closes the port within the same call.
    QRecursiveMutex m_ioMutex;
    bool m_portClosed = true; // guarded by the I/O mutex

    // Worker thread only.
    bool m_lineDirty = false;
    qint64 m_lastActivityMs = 0;
    QList<std::function<void()>> m_queued;
};
