#include "devicelink/kvftd_layer_base.h"

#include <QDebug>

namespace {
constexpr int Rates[14] = {300,   600,   1200,  2400,   0,      9600,   14400,
                           19200, 38400, 57600, 115200, 230400, 460800, 921600};
}

KvFTD_Layer_Base::KvFTD_Layer_Base(std::shared_ptr<BridgeBackend> backend,
                                   const QString &description, QObject *parent)
    : SerialIODevice(parent)
    , m_backend(std::move(backend))
    , m_description(description)
{}

KvFTD_Layer_Base::~KvFTD_Layer_Base() = default;

int KvFTD_Layer_Base::rateOfBaudIndex(SIOBaudRateType index)
{
    return index >= 0 && index < 14 ? Rates[index] : 0;
}

bool KvFTD_Layer_Base::setBaudRate(SIOBaudRateType index)
{
    const int rate = rateOfBaudIndex(index);
    if (rate == 0) {
        // A programming error, but never worth ending the application for.
        qCritical("Unknown baudrate: %d", index);
        Q_ASSERT_X(false, "KvFTD_Layer_Base::setBaudRate", "unknown baud index");
        return false;
    }
    if (index == m_baudIndex)
        return true;
    m_baudIndex = index;
    QMutexLocker lock(&m_io);
    if (m_connected && !m_handle->setBaudRate(rate)) {
        qWarning() << "KvFTD_Layer_Base::setBaudRate - Error setting baudrate!";
        return false;
    }
    return true;
}

qint64 KvFTD_Layer_Base::bytesAvailable() const
{
    QMutexLocker lock(&m_io);
    if (!m_connected)
        return 0;
    const qint64 n = m_handle->queueCount();
    return n < 0 ? 0 : n;
}

bool KvFTD_Layer_Base::dropHandleLocked()
{
    if (!m_connected.exchange(false))
        return false;
    m_handle.reset();
    return true;
}

void KvFTD_Layer_Base::announceLinkLoss(bool insideIo)
{
    // The loss may be found in a worker thread while the monitor waits: wake it so that it
    // sees the port closed and ends.
    terminateMonitorEvent();
    Q_EMIT InterfaceDisconnected();
    Q_EMIT aboutToClose();
    if (!insideIo) {
        setOpenMode(NotOpen);
        return;
    }
    // Found inside readData()/writeData(): QIODevice (readAll() in particular) still uses
    // its state after they return, so the open mode is reset from the port's own thread.
    // Until then every read and write fails, as the handle is gone.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_connected)
                setOpenMode(NotOpen);
        },
        Qt::QueuedConnection);
}

qint64 KvFTD_Layer_Base::readData(char *data, qint64 maxSize)
{
    bool lost = false;
    qint64 result = -1;
    {
        QMutexLocker lock(&m_io);
        if (!m_connected)
            return -1;
        const qint64 queued = m_handle->status() ? m_handle->queueCount() : -1;
        if (queued < 0) {
            lost = dropHandleLocked();
        } else if (queued > 0) {
            result = m_handle->read(data, qMin(queued, maxSize));
            if (result < 0) {
                qCritical("KvFTD_Layer_Base - Can't read data!");
                lost = dropHandleLocked();
            }
        }
    }
    if (lost)
        announceLinkLoss(true);
    return result;
}

qint64 KvFTD_Layer_Base::writeData(const char *data, qint64 size)
{
    bool lost = false;
    qint64 result = -1;
    {
        QMutexLocker lock(&m_io);
        if (!m_connected)
            return -1;
        if (!m_handle->status()) {
            lost = dropHandleLocked();
        } else {
            const qint64 written = m_handle->write(data, size);
            // A partial write leaves the unit with a broken message: treat it as a failure.
            if (written != size) {
                qCritical("KvFTD_Layer_Base - Can't write data!");
                lost = dropHandleLocked();
            } else {
                result = written;
            }
        }
    }
    if (lost)
        announceLinkLoss(true);
    return result;
}

bool KvFTD_Layer_Base::configurePort(BridgeHandle *handle, SIOBaudRateType index)
{
    const int rate = rateOfBaudIndex(index);
    if (rate == 0) {
        qCritical("Unknown baudrate: %d", index);
        return false;
    }
    m_baudIndex = index;
    return handle->reset() && handle->setBaudRate(rate) && handle->setDataCharacteristics8N1() &&
           handle->setNoFlowControl(0x11, 0x13) && handle->purge();
}

KvFTD_Layer_Base::Search KvFTD_Layer_Base::openByDescription(OpenMode mode)
{
    bool found = false;
    int count = 0;
    if (!m_backend->createDeviceList(&count)) {
        qCritical("FT_CreateDeviceInfoList failed");
        count = 0;
    }
    for (int i = 0; i < count; ++i) {
        QString description;
        if (!m_backend->deviceDescription(i, &description)) {
            // The list is not trustworthy; like a failed list, an open bridge counts as gone.
            qCritical("FT_GetDeviceInfoDetail failed");
            found = false;
            break;
        }
        if (description != m_description)
            continue;
        found = true;
        if (m_connected)
            continue;
        std::unique_ptr<BridgeHandle> handle = m_backend->open(i);
        // A bridge that opened but failed its configuration is closed again (handle dropped).
        if (!handle || !configurePort(handle.get(), m_baudIndex))
            continue;
        {
            QMutexLocker lock(&m_io);
            m_handle = std::move(handle);
            m_connected = true;
        }
        // Unbuffered: bytes stay in the bridge queue, so bytesAvailable() is the truth.
        setOpenMode(mode | Unbuffered);
        Q_EMIT InterfaceConnected();
        return Search::Opened;
    }
    if (m_connected && found)
        return Search::StillThere;
    if (m_connected) {
        bool lost;
        {
            QMutexLocker lock(&m_io);
            lost = dropHandleLocked();
        }
        if (lost)
            announceLinkLoss();
        return Search::Lost;
    }
    return Search::NotConnected;
}

bool KvFTD_Layer_Base::closeHandle()
{
    if (!m_connected)
        return false;
    Q_EMIT aboutToClose();
    bool wasConnected;
    {
        QMutexLocker lock(&m_io);
        wasConnected = dropHandleLocked();
    }
    setOpenMode(NotOpen);
    return wasConnected;
}

bool KvFTD_Layer_Base::armRxNotification(RxEvent *event)
{
    bool lost = false;
    {
        QMutexLocker lock(&m_io);
        if (!m_connected)
            return false;
        if (m_handle->armRxNotification(event))
            return true;
        lost = dropHandleLocked();
    }
    if (lost)
        announceLinkLoss();
    return false;
}
