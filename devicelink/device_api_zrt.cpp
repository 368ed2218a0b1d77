// The ZRT key's part of Device_Api: the key handler, a child of Device_Api in the GUI thread.
// Until the handler exists no key is ever found, and its calls refuse.
#include "devicelink/device_api.h"

struct Device_Api::ZrtUnit
{
    // The key handler's guarded pointer goes here.
};

void Device_Api::UnitDeleter::operator()(ZrtUnit *unit) const
{
    delete unit;
}

void Device_Api::zrtCreate()
{
    m_zrt.reset(new ZrtUnit);
}

void Device_Api::zrtConnect()
{
    // stickConnected → process_ZRTDetected, initDone → initDone,
    // stickDisconnected → process_DeviceDisconnected (direct); ready → done (automatic).
}

void Device_Api::zrtScanDrives() {}

QByteArray Device_Api::zrtLastReadData() const
{
    return {};
}

ComponentRecords Device_Api::zrtComponentRecords() const
{
    return {};
}

bool Device_Api::writeZrtUpdate(const QByteArray &data, const QString &fileName, bool *accepted)
{
    // The update-file check comes first, then the key handler's writeUpdate.
    Q_UNUSED(data);
    Q_UNUSED(fileName);
    if (accepted)
        *accepted = false;
    return false;
}

bool Device_Api::readZrtMileageLog()
{
    return false;
}

bool Device_Api::zrtHasMileageLog() const
{
    return false;
}

bool Device_Api::clearZrtMileageLog()
{
    return false;
}
