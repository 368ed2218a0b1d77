// The ZRT key's part of Device_Api: the key handler, a child of Device_Api in the GUI thread.
#include "devicelink/device_api.h"

#include "devicelink/validateupdatefile.h"
#include "devicelink/volumesource.h"
#include "devicelink/zrt_layer.h"

#include <QPointer>
#include <QThreadPool>

struct Device_Api::ZrtUnit
{
    QPointer<ZRT_Layer> layer;
    // One thread: a key's requests never overlap.
    QThreadPool requests;
};

void Device_Api::UnitDeleter::operator()(ZrtUnit *unit) const
{
    delete unit;
}

void Device_Api::zrtCreate()
{
    m_zrt.reset(new ZrtUnit);
    m_zrt->requests.setMaxThreadCount(1);
    m_zrt->layer = new ZRT_Layer(this);
}

void Device_Api::runKeyRequest(std::function<void()> request, QObject *context,
                               std::function<void()> finished)
{
    // The outcome goes through this object, which outlives every request (the destructor
    // waits for them); the context is looked at only in its own thread.
    m_zrt->requests.start([this, request = std::move(request), context = QPointer(context),
                           finished = std::move(finished)] {
        request();
        QMetaObject::invokeMethod(
            this,
            [context, finished] {
                if (context && finished)
                    finished();
            },
            Qt::QueuedConnection);
    });
}

void Device_Api::zrtWaitForRequests()
{
    m_zrt->requests.waitForDone();
}

void Device_Api::setVolumeSource(VolumeSource *source)
{
    if (ZRT_Layer *layer = m_zrt->layer)
        layer->setVolumeSource(source);
}

void Device_Api::zrtConnect()
{
    ZRT_Layer *layer = m_zrt->layer;
    if (!layer)
        return;
    // Unique: run() may be started again after a shutdown.
    const auto direct = Qt::ConnectionType(Qt::DirectConnection | Qt::UniqueConnection);
    connect(layer, &ZRT_Layer::stickConnected, this, &Device_Api::process_ZRTDetected, direct);
    connect(layer, &ZRT_Layer::initDone, this, &Device_Api::zrtInitDone, direct);
    connect(layer, &ZRT_Layer::stickDisconnected, this, &Device_Api::zrtStickDisconnected, direct);
    connect(layer, &ZRT_Layer::ready, this, &Device_Api::done, Qt::UniqueConnection);
}

void Device_Api::zrtScanDrives()
{
    if (ZRT_Layer *layer = m_zrt->layer)
        layer->scanDrives();
}

void Device_Api::zrtAnnounceKey()
{
    // Runs in the key handler's thread: the serial unit that just went away may have
    // reported it from its worker thread, which must not be re-entered from here.
    if (ZRT_Layer *layer = m_zrt->layer)
        QMetaObject::invokeMethod(layer, &ZRT_Layer::scanDrives, Qt::QueuedConnection);
}

void Device_Api::zrtInitDone()
{
    // A key found while a serial unit is current is not this session's device, and a key
    // announced again while it is current (found by the thread's first scan after its
    // arrival was announced) was already reported.
    if (m_zrtClaimed && m_currentType == ZrtDevice)
        Q_EMIT initDone();
}

void Device_Api::zrtStickDisconnected()
{
    // Only the current key's removal ends a session; a serial unit's stays.
    release(ZrtDevice);
}

QByteArray Device_Api::zrtLastReadData() const
{
    ZRT_Layer *layer = m_zrt->layer;
    return layer ? layer->mileageLogData() : QByteArray();
}

ComponentRecords Device_Api::zrtComponentRecords() const
{
    ZRT_Layer *layer = m_zrt->layer;
    return layer ? layer->componentRecords() : ComponentRecords();
}

bool Device_Api::writeZrtUpdate(const QByteArray &data, const QString &fileName, bool *accepted)
{
    const bool valid = validateUpdateFile(data, fileName);
    if (accepted)
        *accepted = valid;
    ZRT_Layer *layer = m_zrt->layer;
    return valid && layer && layer->writeUpdate(data);
}

bool Device_Api::readZrtMileageLog()
{
    ZRT_Layer *layer = m_zrt->layer;
    return layer && layer->readMileageLog();
}

bool Device_Api::zrtHasMileageLog() const
{
    ZRT_Layer *layer = m_zrt->layer;
    return layer && layer->hasMileageLog();
}

bool Device_Api::clearZrtMileageLog()
{
    ZRT_Layer *layer = m_zrt->layer;
    return layer && layer->rotateMileageLog();
}
