#include "devicelink/kvdeviceworker.h"

#include "devicelink/serialiodevice.h"

#include <QDeadlineTimer>
#include <QIODevice>
#include <QMetaMethod>
#include <QtDebug>
#include <chrono>

namespace {
qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

KvDeviceWorker::KvDeviceWorker(QIODevice *port, int quietMs)
    : QThread(nullptr)
    , m_port(port)
    , m_serialPort(qobject_cast<SerialIODevice *>(port))
    , m_quietMs(quietMs)
{
    if (!m_port)
        return;
    connect(m_port, &QIODevice::readyRead, this, &KvDeviceWorker::processDataReady,
            Qt::DirectConnection);
    // The port may close in any thread (link loss is found by whoever touches it). The close
    // waits here until no read or write of this worker runs, and the port is not touched
    // again until it is open anew: QIODevice is not safe against that race.
    connect(
        m_port, &QIODevice::aboutToClose, this,
        [this] {
            {
                QMutexLocker lock(&m_ioMutex);
                m_portClosed = true;
                ++m_portCloses;
            }
            portClosed();
        },
        Qt::DirectConnection);
    // A port that announces its (re)opening; the serial port class does.
    const QMetaObject *meta = m_port->metaObject();
    const int opened = meta->indexOfSignal("InterfaceConnected()");
    if (opened >= 0) {
        const QMetaMethod signal = meta->method(opened);
        const QMetaMethod slot =
            staticMetaObject.method(staticMetaObject.indexOfSlot("portOpened()"));
        connect(m_port, signal, this, slot, Qt::DirectConnection);
    }
    m_portClosed = !m_port->isOpen();
}

KvDeviceWorker::~KvDeviceWorker()
{
    // finishThread() has run in the subclass destructor.
    Q_ASSERT(!isRunning());
}

void KvDeviceWorker::portOpened()
{
    QMutexLocker lock(&m_ioMutex);
    m_portClosed = false;
}

void KvDeviceWorker::finishThread()
{
    if (isRunning())
        stopWorker();
    // The subclass is going away: a late close of the port must not reach its portClosed().
    if (m_port)
        disconnect(m_port, nullptr, this, nullptr);
}

// ---- flags and requests (any thread) ----------------------------------------------------

void KvDeviceWorker::setEnabled(bool enabled)
{
    QMutexLocker lock(&m_enableMutex);
    m_enabled = enabled;
    if (!enabled)
        m_found = false;
}

bool KvDeviceWorker::announceFound(const std::function<void()> &emitFound)
{
    QMutexLocker lock(&m_enableMutex);
    if (!m_enabled)
        return false;
    m_found = true;
    emitFound();
    return true;
}

bool KvDeviceWorker::isIdle() const
{
    QMutexLocker lock(&m_requestMutex);
    return m_action == NoAction && m_nextAction == NoAction && !m_working;
}

int KvDeviceWorker::pendingAction() const
{
    QMutexLocker lock(&m_requestMutex);
    return m_action;
}

bool KvDeviceWorker::takeAction(int code, const std::function<void()> &prepare)
{
    {
        // Checking and setting the code is one step, so two callers never both get it;
        // the caller's data is handed over only when the request is taken.
        QMutexLocker lock(&m_requestMutex);
        if (m_stopRequested || code == NoAction)
            return false;
        if (m_action == NoAction) {
            if (prepare)
                prepare();
            m_action = code;
            m_actionCloses = m_portCloses;
        } else if (isPoll(m_action) && !isPoll(code) && m_nextAction == NoAction) {
            // The detection tick's own poll does not refuse the caller: the request runs
            // right after it.
            if (prepare)
                prepare();
            m_nextAction = code;
            m_nextActionCloses = m_portCloses;
            return true;
        } else {
            return false;
        }
    }
    QMutexLocker wake(&m_wakeMutex);
    m_wakeCondition.wakeAll();
    return true;
}

void KvDeviceWorker::wakeWaiters()
{
    {
        QMutexLocker lock(&m_replyMutex);
        m_replyCondition.wakeAll();
    }
    QMutexLocker wake(&m_wakeMutex);
    m_wakeCondition.wakeAll();
}

void KvDeviceWorker::stopWorker()
{
    if (!isRunning())
        return;
    {
        QMutexLocker lock(&m_requestMutex);
        m_stopRequested = true;
        m_cancel = true;
        m_nextAction = NoAction;
    }
    wakeWaiters();
    const QDeadlineTimer limit(StopLimitMs);
    if (wait(QDeadlineTimer(StopGraceMs)))
        return;
    // Every exchange and wait of the worker gives up at once from here on.
    m_abort = true;
    wakeWaiters();
    if (!wait(limit)) {
        qWarning("%s: worker did not stop within %d ms; waiting", metaObject()->className(),
                 StopLimitMs);
        wait();
    }
}

void KvDeviceWorker::processDataReady()
{
    QMutexLocker lock(&m_replyMutex);
    m_dataReady = true;
    m_replyCondition.wakeAll();
}

// ---- worker loop ------------------------------------------------------------------------

void KvDeviceWorker::whenIdle(std::function<void()> emitter)
{
    m_queued.append(std::move(emitter));
}

void KvDeviceWorker::emitQueued()
{
    const QList<std::function<void()>> queued = std::exchange(m_queued, {});
    for (const auto &emitter : queued)
        emitter();
}

void KvDeviceWorker::run()
{
    for (;;) {
        int code = NoAction;
        {
            // Tested under the wake mutex, so a request made while an action ran is not lost.
            QMutexLocker wake(&m_wakeMutex);
            while (!m_stopRequested && (code = pendingAction()) == NoAction)
                m_wakeCondition.wait(&m_wakeMutex);
            m_working = true;
        }
        if (m_stopRequested)
            break;
        {
            // Only this thread changes a pending action, so the stamp is the code's.
            QMutexLocker lock(&m_requestMutex);
            m_runCloses = m_actionCloses;
        }
        if (!runAction(code))
            actionFailed(code);
        if (!m_stopRequested)
            m_cancel = false;
        {
            QMutexLocker lock(&m_requestMutex);
            int next = std::exchange(m_nextAction, NoAction);
            // A poll that lost the unit takes the request behind it along: the session ends.
            if (next != NoAction && isPoll(code) && !m_found) {
                qWarning("%s: the unit was lost; request %d dropped", metaObject()->className(),
                         next);
                next = NoAction;
            }
            m_action = m_stopRequested ? NoAction : next;
            m_actionCloses = m_nextActionCloses;
        }
        m_busy = false;
        emitQueued();
        m_working = false;
    }
    {
        QMutexLocker lock(&m_requestMutex);
        m_action = NoAction;
        m_nextAction = NoAction;
    }
    m_busy = false;
    m_working = false;
    // The last words go to the port as it is now.
    m_runCloses = m_portCloses;
    if (!m_abort)
        finalWords();
}

// ---- port and exchanges (worker thread) --------------------------------------------------

bool KvDeviceWorker::portOpenLocked() const
{
    return m_port && !m_portClosed && m_portCloses == m_runCloses && m_port->isOpen();
}

bool KvDeviceWorker::portUsable()
{
    QMutexLocker lock(&m_ioMutex);
    return portOpenLocked();
}

QByteArray KvDeviceWorker::readPort()
{
    QMutexLocker lock(&m_ioMutex);
    if (!portOpenLocked())
        return {};
    // Only what the port holds, in one read: a read that finds the link lost closes the
    // port from inside QIODevice, which readAll() does not survive.
    const qint64 queued = m_port->bytesAvailable();
    if (queued <= 0)
        return {};
    QByteArray bytes(qsizetype(queued), Qt::Uninitialized);
    const qint64 got = m_port->read(bytes.data(), queued);
    bytes.resize(qsizetype(qMax<qint64>(got, 0)));
    return bytes;
}

bool KvDeviceWorker::writePort(const QByteArray &bytes)
{
    QMutexLocker lock(&m_ioMutex);
    if (!portOpenLocked())
        return false;
    return m_port->write(bytes) == bytes.size();
}

bool KvDeviceWorker::writeRaw(const QByteArray &bytes)
{
    if (!m_enabled || m_abort)
        return false;
    return writePort(bytes);
}

void KvDeviceWorker::settleLine()
{
    if (!m_lineDirty) {
        readPort();
        return;
    }
    // The request that went unanswered may still be answered: that answer must not be taken
    // for the next request's.
    qint64 last = m_lastActivityMs;
    for (;;) {
        {
            QMutexLocker lock(&m_replyMutex);
            m_dataReady = false;
        }
        if (!readPort().isEmpty())
            last = nowMs();
        const qint64 left = last + m_quietMs - nowMs();
        if (left <= 0 || m_abort || !portUsable())
            break;
        QMutexLocker lock(&m_replyMutex);
        if (!m_dataReady && !m_abort)
            m_replyCondition.wait(&m_replyMutex, QDeadlineTimer(left));
    }
    m_lineDirty = false;
}

void KvDeviceWorker::awaitBytes(qint64 bytes)
{
    if (m_serialPort)
        m_serialPort->setAwaitedBytes(qMax<qint64>(bytes, 0));
}

bool KvDeviceWorker::exchange(const QByteArray &request, int timeoutMs,
                              const std::function<Check(const QByteArray &)> &check,
                              qsizetype minReply)
{
    if (!m_enabled || m_abort || !portUsable())
        return false;
    settleLine();
    if (m_abort)
        return false;
    {
        QMutexLocker lock(&m_replyMutex);
        m_dataReady = false;
    }
    const QDeadlineTimer deadline(qMax(timeoutMs, 0));
    QByteArray received;
    // Set before the request goes out, so that the first bytes of the reply already count.
    awaitBytes(minReply);
    if (writePort(request)) {
        for (;;) {
            {
                QMutexLocker lock(&m_replyMutex);
                m_dataReady = false;
            }
            const QByteArray bytes = readPort();
            if (!bytes.isEmpty()) {
                received += bytes;
                const Check c = check(received);
                if (c == Check::Done) {
                    awaitBytes(0);
                    return true;
                }
                if (c == Check::Fail)
                    break;
                awaitBytes(minReply - received.size());
            }
            if (m_abort || !m_enabled || deadline.hasExpired() || !portUsable())
                break;
            if (bytes.isEmpty()) {
                QMutexLocker lock(&m_replyMutex);
                if (!m_dataReady && !m_abort)
                    m_replyCondition.wait(&m_replyMutex, deadline);
            }
        }
    }
    awaitBytes(0);
    // Whatever this request still gets as its answer arrives later.
    m_lineDirty = true;
    m_lastActivityMs = nowMs();
    return false;
}
