// The LM unit's part of Device_Api: its worker on the "Korvane PC interface" port.
// Until the worker exists the unit is never found, and every call that needs it refuses.
#include "devicelink/device_api.h"
#include "devicelink/kvftd_layer.h"

struct Device_Api::LmUnit
{
    // The worker's guarded pointer goes here; it is set while the thread runs.
};

void Device_Api::UnitDeleter::operator()(LmUnit *unit) const
{
    delete unit;
}

void Device_Api::lmInit()
{
    m_lm.reset(new LmUnit);
}

void Device_Api::lmCreate(KvFTD_Layer *port)
{
    // Creates the worker on the port and hands it m_greeting.
    Q_UNUSED(port);
}

void Device_Api::lmConnect()
{
    // Relays (direct): ready → done, dataProgress → dataProgress, initReady → initDone,
    // initBegin → initStart, displayFound → process_LMDetected,
    // displayError → process_DeviceDisconnected.
}

void Device_Api::lmPoll() {}

void Device_Api::lmSetEnabled(bool enabled)
{
    Q_UNUSED(enabled);
}

void Device_Api::lmStop()
{
    // The worker's stop must end within WorkerStopLimitMs without terminating a thread
    // that may be writing.
}

void Device_Api::lmDestroy() {}

bool Device_Api::lmIsBusy() const
{
    return false;
}

QByteArray Device_Api::lmLastReadData() const
{
    return {};
}

bool Device_Api::lmSupportsNewTrapola() const
{
    return false;
}

ComponentRecords Device_Api::lmComponentRecords() const
{
    return {};
}

bool Device_Api::eraseLm()
{
    return false;
}

int Device_Api::lmFlashContent() const
{
    return 0;
}

bool Device_Api::readLmBanks()
{
    return false;
}

bool Device_Api::readLmHeader(int size)
{
    Q_UNUSED(size);
    return false;
}

bool Device_Api::updateLmFirmware(const QByteArray &text, bool *accepted)
{
    Q_UNUSED(text);
    if (accepted)
        *accepted = false;
    return false;
}

bool Device_Api::writeLmUpdate(const QByteArray &data, const QString &fileName, bool *accepted)
{
    // The update-file check comes first, then the worker's upload request.
    Q_UNUSED(data);
    Q_UNUSED(fileName);
    if (accepted)
        *accepted = false;
    return false;
}
