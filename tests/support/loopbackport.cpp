/*
 * Writes go straight to the deliver callback. Bytes from the unit enter through receive(), collect
 * in m_rx under m_mutex and are drained by readData. setBroken makes both directions fail and
 * drops queued bytes. The read delay, together with the close counter, shows whether a close
 * completed while a read was still in progress.
 */
#include "support/loopbackport.h"

#include <QThread>
#include <QTimer>

namespace kvtest {

LoopbackPort::LoopbackPort(std::function<void(const QByteArray &)> deliver)
    : m_deliver(std::move(deliver))
{
    // Opened in the constructor, so the InterfaceConnected emitted here reaches no slot yet; later
    // opens do announce themselves.
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool LoopbackPort::open(OpenMode mode)
{
    const bool ok = QIODevice::open(mode);
    if (ok)
        Q_EMIT InterfaceConnected();
    return ok;
}

void LoopbackPort::receive(const QByteArray &bytes)
{
    {
        QMutexLocker lock(&m_mutex);
        // Bytes arriving while the port is broken are dropped.
        if (m_broken)
            return;
        m_rx.append(bytes);
    }
    // Emitted outside the lock: a directly connected slot that reads locks m_mutex again in
    // readData.
    Q_EMIT readyRead();
}

void LoopbackPort::receiveLater(const QByteArray &bytes, int delayMs)
{
    // Started in the port's thread: the caller may be a thread without an event loop.
    QMetaObject::invokeMethod(
        this,
        [this, bytes, delayMs] {
            // The timer is made inside the queued call, so it belongs to the port's thread and not
            // the caller's.
            QTimer::singleShot(delayMs, this, [this, bytes] { receive(bytes); });
        },
        Qt::QueuedConnection);
}

void LoopbackPort::setBroken(bool broken)
{
    QMutexLocker lock(&m_mutex);
    m_broken = broken;
    m_rx.clear();
}

qint64 LoopbackPort::bytesAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_rx.size();
}

void LoopbackPort::close()
{
    QIODevice::close();
    ++m_closes;
}

qint64 LoopbackPort::readData(char *data, qint64 maxSize)
{
    // The close count is taken before and after the sleep; a difference means close() finished
    // during this read.
    if (const int delay = m_readDelayMs) {
        const int closes = m_closes;
        QThread::msleep(delay);
        if (m_closes != closes)
            ++m_readsOverClose;
    }
    QMutexLocker lock(&m_mutex);
    // A broken port and an empty queue both return -1.
    if (m_broken || m_rx.isEmpty())
        return -1;
    const qint64 n = qMin<qint64>(maxSize, m_rx.size());
    memcpy(data, m_rx.constData(), size_t(n));
    m_rx.remove(0, n);
    return n;
}

qint64 LoopbackPort::writeData(const char *data, qint64 size)
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_broken)
            return -1;
    }
    // Called without the lock held, so the unit may call receive() from inside it.
    m_deliver(QByteArray(data, qsizetype(size)));
    return size;
}

} // namespace kvtest
