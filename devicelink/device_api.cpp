/*
 * Implements the thread body of Device_Api and the bookkeeping shared by its units. The
 * constructor makes each unit's state. run() then builds the two serial ports and workers inside
 * the device thread, wires their signals with direct connections, starts the detection timer and
 * runs the event loop, and tears everything down when the loop ends. The atomic m_currentType
 * records which unit holds the session: claim() moves it from NoDevice to a unit, and release()
 * and process_DeviceDisconnected() move it back and re-enable both serial workers. The facade
 * calls read m_currentType and forward to the current unit's hooks, returning empty or false when
 * no device is current.
 */
#include "devicelink/device_api.h"

#include "devicelink/kvftd_layer.h"

#include <QDeadlineTimer>
#include <QDebug>
#include <QTimer>

Device_Api::Device_Api(QObject *parent, std::shared_ptr<BridgeBackend> backend)
    : QThread(parent)
    , m_backend(backend ? std::move(backend) : defaultBridgeBackend())
{
    setObjectName(QStringLiteral("Device_Api"));
    // The unit structs are made here rather than in run(), so facade calls made before start()
    // find a null serial worker and refuse, while zrtCreate() already makes the key handler.
    trelleInit();
    lmInit();
    zrtCreate();
}

Device_Api::~Device_Api()
{
    shutdown();
}

void Device_Api::setLmText(const QString &text)
{
    m_greeting = text;
}

void Device_Api::shutdown()
{
    quit();
    // Each serial worker takes at most its stop time, unless a driver call of it hangs: then
    // it is waited for all the same, since it may be writing to the unit.
    const int limitMs = 2 * WorkerStopLimitMs + 2000;
    if (!wait(QDeadlineTimer(limitMs))) {
        qWarning() << "Device_Api::shutdown - the device thread did not end within" << limitMs
                   << "ms; waiting";
        wait();
    }
    zrtWaitForRequests();
}

bool Device_Api::claim(DeviceType type)
{
    // The compare-exchange succeeds only from NoDevice, so when two units are detected together
    // only the first gets the session, and a repeated detection of the current unit also returns
    // false.
    int expected = NoDevice;
    return m_currentType.compare_exchange_strong(expected, type);
}

bool Device_Api::release(DeviceType type)
{
    int expected = type;
    // A disconnect or error from a unit that is not current changes nothing and emits nothing.
    if (!m_currentType.compare_exchange_strong(expected, NoDevice))
        return false;
    Q_EMIT deviceDisconnected();
    enableSerialWorkers();
    // A key's own removal is not followed by a rescan; any other ending lets a key that is still
    // plugged in claim the next session.
    if (type != ZrtDevice)
        zrtAnnounceKey();
    return true;
}

void Device_Api::enableSerialWorkers()
{
    lmSetEnabled(true);
    trelleSetEnabled(true);
}

void Device_Api::run()
{
    QTimer timer;
    timer.setInterval(m_tickIntervalMs);
    // Each start begins with no device, whatever an earlier run left.
    m_currentType = NoDevice;

    // The ports are locals owned by run() and deleted at its end; the QPointer members only let
    // the tick reach them, and they read null outside run().
    auto *lmPort = new KvFTD_Layer(m_backend, LmPortDescription);
    auto *trellePort = new KvFTD_Layer(m_backend, TrellePortDescription);
    m_lmPort = lmPort;
    m_trellePort = trellePort;

    trelleCreate(trellePort);
    lmCreate(lmPort);
    lmPort->setBaudRate(9);
    enableSerialWorkers();

    connect(&timer, &QTimer::timeout, this, &Device_Api::process_checkTimeOut,
            Qt::DirectConnection);
    connect(trellePort, &KvFTD_Layer::InterfaceConnected, this,
            &Device_Api::process_TrelleInterfaceConnected, Qt::DirectConnection);
    connect(trellePort, &KvFTD_Layer::InterfaceDisconnected, this,
            &Device_Api::process_TrelleInterfaceDisconnected, Qt::DirectConnection);
    trelleConnect();
    connect(lmPort, &KvFTD_Layer::InterfaceConnected, this,
            &Device_Api::process_LMInterfaceConnected, Qt::DirectConnection);
    connect(lmPort, &KvFTD_Layer::InterfaceDisconnected, this,
            &Device_Api::process_LMInterfaceDisconnected, Qt::DirectConnection);
    lmConnect();
    // Every connection is made before timer.start(), so the first tick's results already reach the
    // relays.
    zrtConnect();

    timer.start();
    // One scan at start announces a key that was plugged in before the thread ran.
    zrtScanDrives();

    exec();

    timer.stop();
    // A tick may be running in no other thread, but take the mutex so none starts midway.
    QMutexLocker tick(&m_tickMutex);
    // The workers stop before the port monitors, and the workers are deleted before the ports they
    // were given.
    trelleStop();
    lmStop();
    lmPort->stopMonitorAndWait();
    trellePort->stopMonitorAndWait();
    lmDestroy();
    trelleDestroy();
    delete trellePort;
    delete lmPort;
}

void Device_Api::process_checkTimeOut()
{
    // When the mutex is held, by a tick still running or by run() tearing down, this tick is
    // skipped and not counted in m_ticks.
    if (!m_tickMutex.tryLock())
        return;
    KvFTD_Layer *lmPort = m_lmPort;
    KvFTD_Layer *trellePort = m_trellePort;
    if (lmPort && trellePort) {
        switch (m_currentType.load()) {
        case NoDevice:
            // With no device, both ports are opened again on every tick and each connected one is
            // polled, so whichever unit answers first claims the session.
            lmPort->open(QIODevice::ReadWrite);
            trellePort->open(QIODevice::ReadWrite);
            if (lmPort->isConnected())
                lmPoll();
            if (trellePort->isConnected())
                trellePoll();
            break;
        case LmDevice:
            // Once a serial unit holds the session, only its port is polled.
            if (lmPort->isConnected())
                lmPoll();
            break;
        case TrelleDevice:
            if (trellePort->isConnected())
                trellePoll();
            break;
        default:
            // While a key is connected the serial ports are left alone.
            break;
        }
    }
    ++m_ticks;
    m_tickMutex.unlock();
}

void Device_Api::process_LMInterfaceConnected()
{
    Q_EMIT interfaceConnected(1);
}

void Device_Api::process_TrelleInterfaceConnected()
{
    Q_EMIT interfaceConnected(2);
}

void Device_Api::process_LMInterfaceDisconnected()
{
    // The session is released before the signal, so listeners already see no device.
    release(LmDevice);
    Q_EMIT interfaceDisconnected(1);
}

void Device_Api::process_TrelleInterfaceDisconnected()
{
    release(TrelleDevice);
    Q_EMIT interfaceDisconnected(2);
}

void Device_Api::process_LMDetected()
{
    if (!claim(LmDevice))
        return;
    // The other serial worker stays disabled for the session; release() enables it again.
    trelleSetEnabled(false);
    Q_EMIT deviceConnected(LmDevice);
}

void Device_Api::process_TrelleDetected()
{
    if (!claim(TrelleDevice))
        return;
    lmSetEnabled(false);
    Q_EMIT deviceConnected(TrelleDevice);
}

void Device_Api::process_ZRTDetected()
{
    // zrtInitDone reads this to emit initDone only for a key whose announcement began the session.
    m_zrtClaimed = claim(ZrtDevice);
    if (!m_zrtClaimed)
        return;
    lmSetEnabled(false);
    trelleSetEnabled(false);
    Q_EMIT deviceConnected(ZrtDevice);
}

void Device_Api::process_LMError()
{
    release(LmDevice);
}

void Device_Api::process_TrelleError()
{
    release(TrelleDevice);
}

void Device_Api::process_LMInitReady()
{
    // A unit that initialises without holding the session, such as one that lost the claim, emits
    // nothing.
    if (m_currentType == LmDevice)
        Q_EMIT initDone();
}

void Device_Api::process_TrelleInitReady()
{
    if (m_currentType == TrelleDevice)
        Q_EMIT initDone();
}

void Device_Api::process_DeviceDisconnected()
{
    // Unlike release(), this ends whatever session is current and emits even when there is none.
    Q_EMIT deviceDisconnected();
    // exchange() reads and clears the type in one step; the key is announced again only when a
    // serial session ended.
    const int previous = m_currentType.exchange(NoDevice);
    enableSerialWorkers();
    if (previous == LmDevice || previous == TrelleDevice)
        zrtAnnounceKey();
}

QByteArray Device_Api::lastReadData() const
{
    switch (m_currentType.load()) {
    case LmDevice:
        return lmLastReadData();
    case TrelleDevice:
        return trelleLastReadData();
    case ZrtDevice:
        return zrtLastReadData();
    default:
        return {};
    }
}

bool Device_Api::isBusy() const
{
    // The key is not among the cases, so it is never reported busy here.
    switch (m_currentType.load()) {
    case LmDevice:
        return lmIsBusy();
    case TrelleDevice:
        return trelleIsBusy();
    default:
        return false;
    }
}

bool Device_Api::supportsNewTrapola() const
{
    switch (m_currentType.load()) {
    case LmDevice:
        return lmSupportsNewTrapola();
    case TrelleDevice:
        return trelleSupportsNewTrapola();
    case ZrtDevice:
        // The key reports support regardless of its contents.
        return true;
    default:
        return false;
    }
}

ComponentRecords Device_Api::componentRecords() const
{
    switch (m_currentType.load()) {
    case LmDevice:
        return lmComponentRecords();
    case TrelleDevice:
        return trelleComponentRecords();
    case ZrtDevice:
        return zrtComponentRecords();
    default:
        return {};
    }
}
