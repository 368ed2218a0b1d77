// The Trelle unit's part of Device_Api: its worker on the "Korvane Trelle interface" port.
// Until the worker exists the unit is never found, and every call that needs it refuses.
#include "devicelink/device_api.h"
#include "devicelink/kvftd_layer.h"
#include "devicelink/trelle_layer.h"
#include "devicelink/validateupdatefile.h"

// As with the LM unit, a null pointer outside run() makes every hook do nothing or return false or
// empty.
struct Device_Api::TrelleUnit
{
    QPointer<Trelle_Layer> worker; // set while the thread runs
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
    // Unlike the LM worker, this one is given no greeting.
    m_trelle->worker = new Trelle_Layer(port);
}

void Device_Api::trelleConnect()
{
    Trelle_Layer *worker = m_trelle->worker;
    if (!worker)
        return;
    const auto direct = Qt::DirectConnection;
    connect(worker, &Trelle_Layer::initReady, this, &Device_Api::process_TrelleInitReady, direct);
    connect(worker, &Trelle_Layer::trelleProgress, this, &Device_Api::dataProgress, direct);
    connect(worker, &Trelle_Layer::trelleDone, this, &Device_Api::done, direct);
    connect(worker, &Trelle_Layer::initBegin, this, &Device_Api::initStart, direct);
    connect(worker, &Trelle_Layer::trelleFound, this, &Device_Api::process_TrelleDetected, direct);
    connect(worker, &Trelle_Layer::trelleError, this, &Device_Api::process_TrelleError, direct);
    // Only this unit relays updateError.
    connect(worker, &Trelle_Layer::updateError, this, &Device_Api::updateError, direct);
}

void Device_Api::trellePoll()
{
    if (Trelle_Layer *worker = m_trelle->worker)
        worker->poll();
}

void Device_Api::trelleSetEnabled(bool enabled)
{
    if (Trelle_Layer *worker = m_trelle->worker)
        worker->setEnabled(enabled);
}

void Device_Api::trelleStop()
{
    if (Trelle_Layer *worker = m_trelle->worker)
        worker->stopWorker();
}

void Device_Api::trelleDestroy()
{
    // Called by run() after trelleStop() and after the port monitor has stopped, and before the
    // port is deleted.
    delete m_trelle->worker.data();
    m_trelle->worker = nullptr;
}

bool Device_Api::trelleIsBusy() const
{
    Trelle_Layer *worker = m_trelle->worker;
    return worker && worker->isBusy();
}

QByteArray Device_Api::trelleLastReadData() const
{
    Trelle_Layer *worker = m_trelle->worker;
    return worker ? worker->data() : QByteArray();
}

bool Device_Api::trelleSupportsNewTrapola() const
{
    Trelle_Layer *worker = m_trelle->worker;
    return worker && worker->supportsNewTrapola();
}

ComponentRecords Device_Api::trelleComponentRecords() const
{
    Trelle_Layer *worker = m_trelle->worker;
    return worker ? worker->components() : ComponentRecords();
}

bool Device_Api::updateTrelleFirmware(const QByteArray &hexText, bool *accepted)
{
    Trelle_Layer *worker = m_trelle->worker;
    // accepted is set here only when there is no worker; otherwise it is left to the worker and
    // not cleared beforehand, unlike in updateLmFirmware.
    if (!worker) {
        if (accepted)
            *accepted = false;
        return false;
    }
    return worker->updateTrelleFirmware(hexText, accepted);
}

bool Device_Api::readTrelleLog()
{
    Trelle_Layer *worker = m_trelle->worker;
    return worker && worker->requestLogDownload();
}

bool Device_Api::eraseTrelleLog()
{
    Trelle_Layer *worker = m_trelle->worker;
    return worker && worker->requestLogErase();
}

bool Device_Api::trelleHasLogData() const
{
    Trelle_Layer *worker = m_trelle->worker;
    return worker && worker->hasLogData();
}

bool Device_Api::writeTrelleUpdate(const QByteArray &data, const QString &fileName, bool *accepted)
{
    // The file is checked before the worker, so accepted can be true while the call returns false
    // for a missing worker or a refused update.
    const bool valid = validateUpdateFile(data, fileName);
    if (accepted)
        *accepted = valid;
    if (!valid)
        return false;
    Trelle_Layer *worker = m_trelle->worker;
    return worker && worker->startFileUpdate(data);
}
