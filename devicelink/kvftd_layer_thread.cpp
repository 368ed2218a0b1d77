/*
 * Runs a port's receive monitor, waiting on the port until it is stopped or disconnected, then
 * clears both flags for the next start.
 */
#include "devicelink/kvftd_layer_thread.h"

#include "devicelink/kvftd_layer.h"

KvFTD_Layer_Thread::KvFTD_Layer_Thread(KvFTD_Layer *port)
    : QThread(nullptr)
    , m_port(port)
{
    setObjectName(QStringLiteral("rx monitor ") + port->description());
}

void KvFTD_Layer_Thread::run()
{
    while (!stop) {
        if (!m_port->isConnected())
            break;
        m_port->waitForRxEvent();
    }
    looping = false;
    stop = false;
}
