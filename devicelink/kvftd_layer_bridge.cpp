#include "devicelink/kvftd_layer_bridge.h"

bool KvFTD_Layer_Bridge::terminateMonitorEvent()
{
    m_rxEvent.set();
    return true;
}

bool KvFTD_Layer_Bridge::waitForRxEvent()
{
    m_rxEvent.reset();
    if (monitorStopRequested())
        return true;
    if (!armRxNotification(&m_rxEvent))
        return false;
    m_rxEvent.wait();
    if (!monitorStopRequested())
        Q_EMIT readyRead();
    return true;
}
