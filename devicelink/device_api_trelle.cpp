// The Trelle unit's part of Device_Api: its worker on the "Korvane Trelle interface" port.
// Until the worker exists the unit is never found, and every call that needs it refuses.
#include "devicelink/device_api.h"
#include "devicelink/kvftd_layer.h"

struct Device_Api::TrelleUnit
{
    // The worker's guarded pointer goes here; it is set while the thread runs.
};

void Device_Api::UnitDeleter::operator()(TrelleUnit *unit) const
{
    delete unit;
}

void Device_Api::trelleInit()
{
    m_trelle.reset(new TrelleUnit);
}

void Device_Api::trelleCreate(KvFTD_Layer *port)
{
    Q_UNUSED(port);
}

void Device_Api::trelleConnect()
{
    // Relays (direct): initReady → initDone, trelleProgress → dataProgress,
    // trelleDone → done, initBegin → initStart, trelleFound → process_TrelleDetected,
    // trelleError → process_DeviceDisconnected, updateError → updateError.
}

void Device_Api::trellePoll() {}

void Device_Api::trelleSetEnabled(bool enabled)
{
    Q_UNUSED(enabled);
}

void Device_Api::trelleStop()
{
    // The worker's stop must end within WorkerStopLimitMs without terminating a thread
    // that may be writing.
}

void Device_Api::trelleDestroy() {}

bool Device_Api::trelleIsBusy() const
{
    return false;
}

QByteArray Device_Api::trelleLastReadData() const
{
    return {};
}

bool Device_Api::trelleSupportsNewTrapola() const
{
    return false;
}

ComponentRecords Device_Api::trelleComponentRecords() const
{
    return {};
}

bool Device_Api::updateTrelleFirmware(const QByteArray &hexText, bool *accepted)
{
    Q_UNUSED(hexText);
    if (accepted)
        *accepted = false;
    return false;
}

bool Device_Api::readTrelleLog()
{
    return false;
}

bool Device_Api::trelleHasLogData() const
{
    return false;
}

bool Device_Api::writeTrelleUpdate(const QByteArray &data, const QString &fileName, bool *accepted)
{
    // The update-file check comes first, then the worker's file update request.
    Q_UNUSED(data);
    Q_UNUSED(fileName);
    if (accepted)
        *accepted = false;
    return false;
}
