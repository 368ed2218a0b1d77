#include "devicelink/kvftd_layer.h"

#include "devicelink/kvftd_layer_thread.h"

KvFTD_Layer::KvFTD_Layer(std::shared_ptr<BridgeBackend> backend, const QString &description,
                         QObject *parent)
    : KvFTD_Layer_Bridge(std::move(backend), description, parent)
    , m_thread(new KvFTD_Layer_Thread(this))
{}

KvFTD_Layer::~KvFTD_Layer()
{
    stopMonitorAndWait();
    delete m_thread;
    closeHandle();
}

bool KvFTD_Layer::open(OpenMode mode)
{
    switch (openByDescription(mode)) {
    case Search::Opened:
    case Search::StillThere:
        StartEventMonitor();
        return true;
    case Search::Lost:
    case Search::NotConnected:
        break;
    }
    StopEventMonitor();
    return false;
}

void KvFTD_Layer::close()
{
    closeHandle();
    StopEventMonitor();
}

void KvFTD_Layer::StartEventMonitor()
{
    if (!isConnected())
        return;
    // A monitor whose loop has ended may still be on its way out; let it end first so the
    // new start is not mistaken for "already running".
    if (!m_thread->looping && m_thread->isRunning())
        m_thread->wait();
    if (m_thread->isRunning())
        return;
    m_thread->stop = false;
    m_thread->looping = true;
    m_thread->start();
}

void KvFTD_Layer::StopEventMonitor()
{
    if (!m_thread->isRunning())
        return;
    m_thread->stop = true;
    // Our event is a plain condition, so setting it cannot fail and the thread never
    // needs to be terminated.
    terminateMonitorEvent();
}

void KvFTD_Layer::stopMonitorAndWait()
{
    StopEventMonitor();
    m_thread->wait();
}

bool KvFTD_Layer::isMonitorRunning() const
{
    return m_thread->isRunning();
}

bool KvFTD_Layer::monitorStopRequested() const
{
    return m_thread->stop;
}
