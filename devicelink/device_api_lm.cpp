// The LM unit's part of Device_Api: its worker on the "Korvane PC interface" port, the
// relays of the worker's signals and the LM facade calls.
#include "devicelink/device_api.h"
#include "devicelink/kvftd_layer.h"
#include "devicelink/lm_layer.h"
#include "devicelink/validateupdatefile.h"

#include <QPointer>

// Only a guarded pointer: it reads null before lmCreate() and after lmDestroy(), and every hook
// checks it and then does nothing or returns false, empty or 0.
struct Device_Api::LmUnit
{
    // Set while the thread runs.
    QPointer<LM_Layer> worker;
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
    // The greeting is copied when the worker is made, so a text passed to setLmText() after
    // start() does not reach this worker.
    auto *worker = new LM_Layer(port);
    worker->setGreeting(m_greeting);
    m_lm->worker = worker;
}

void Device_Api::lmConnect()
{
    LM_Layer *worker = m_lm->worker;
    if (!worker)
        return;
    // With direct connections the relays run in whichever thread emits the worker's signal.
    connect(worker, &LM_Layer::ready, this, &Device_Api::done, Qt::DirectConnection);
    connect(worker, &LM_Layer::dataProgress, this, &Device_Api::dataProgress, Qt::DirectConnection);
    connect(worker, &LM_Layer::initReady, this, &Device_Api::process_LMInitReady,
            Qt::DirectConnection);
    connect(worker, &LM_Layer::initBegin, this, &Device_Api::initStart, Qt::DirectConnection);
    // A found display goes through process_LMDetected, which claims the session.
    connect(worker, &LM_Layer::displayFound, this, &Device_Api::process_LMDetected,
            Qt::DirectConnection);
    connect(worker, &LM_Layer::displayError, this, &Device_Api::process_LMError,
            Qt::DirectConnection);
}

void Device_Api::lmPoll()
{
    if (LM_Layer *worker = m_lm->worker)
        worker->poll_LM_Connected();
}

void Device_Api::lmSetEnabled(bool enabled)
{
    if (LM_Layer *worker = m_lm->worker)
        worker->setEnabled(enabled);
}

void Device_Api::lmStop()
{
    // Reads and uploads end at their next block, anything else within the stop limit; the
    // worker thread is never terminated.
    if (LM_Layer *worker = m_lm->worker)
        worker->stopWorker();
}

void Device_Api::lmDestroy()
{
    // Called by run() after lmStop() and after the port monitor has stopped, and before the port
    // itself is deleted.
    delete m_lm->worker.data();
    m_lm->worker = nullptr;
}

bool Device_Api::lmIsBusy() const
{
    const LM_Layer *worker = m_lm->worker;
    return worker && worker->isBusy();
}

QByteArray Device_Api::lmLastReadData() const
{
    const LM_Layer *worker = m_lm->worker;
    return worker ? worker->data() : QByteArray();
}

bool Device_Api::lmSupportsNewTrapola() const
{
    const LM_Layer *worker = m_lm->worker;
    return worker && worker->supportsNewTrapola();
}

ComponentRecords Device_Api::lmComponentRecords() const
{
    const LM_Layer *worker = m_lm->worker;
    return worker ? worker->componentRecords() : ComponentRecords();
}

bool Device_Api::eraseLm()
{
    LM_Layer *worker = m_lm->worker;
    return worker && worker->requestErase();
}

int Device_Api::lmFlashContent() const
{
    const LM_Layer *worker = m_lm->worker;
    return worker ? worker->flashContent() : 0;
}

bool Device_Api::readLmBanks()
{
    LM_Layer *worker = m_lm->worker;
    return worker && worker->requestReadBanks();
}

bool Device_Api::readLmHeader(int size)
{
    LM_Layer *worker = m_lm->worker;
    return worker && worker->requestReadHeader(size);
}

bool Device_Api::updateLmFirmware(const QByteArray &text, bool *accepted)
{
    // accepted is cleared first, so a missing worker also reports rejection; otherwise the worker
    // may set it.
    if (accepted)
        *accepted = false;
    LM_Layer *worker = m_lm->worker;
    return worker && worker->startFirmwareUpdate(text, accepted);
}

bool Device_Api::lmFirmwareFits(const QByteArray &text) const
{
    const LM_Layer *worker = m_lm->worker;
    return worker && worker->firmwareFits(text);
}

bool Device_Api::writeLmUpdate(const QByteArray &data, const QString &fileName, bool *accepted)
{
    // Validation runs before the worker check; accepted reports only the file's validity, so true
    // with a false result means there is no worker or the upload was not started.
    const bool valid = validateUpdateFile(data, fileName);
    if (accepted)
        *accepted = valid;
    if (!valid)
        return false;
    LM_Layer *worker = m_lm->worker;
    return worker && worker->startDataUpload(data);
}
