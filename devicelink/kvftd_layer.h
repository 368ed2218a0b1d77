#pragma once
// The port class the device link instantiates: opens by description and runs the receive
// monitor thread while connected.
#include "devicelink/kvftd_layer_bridge.h"

class KvFTD_Layer_Thread;

class KvFTD_Layer : public KvFTD_Layer_Bridge
{
    Q_OBJECT
public:
    KvFTD_Layer(std::shared_ptr<BridgeBackend> backend, const QString &description,
                QObject *parent = nullptr);
    ~KvFTD_Layer() override;

    // Opens the bridge, or on a connected port checks that it is still attached.
    bool open(OpenMode mode) override;
    // Closes without InterfaceDisconnected().
    void close() override;

    // Stops the monitor and waits until its thread has ended.
    void stopMonitorAndWait();
    bool isMonitorRunning() const;

public Q_SLOTS:
    void StartEventMonitor() override;
    void StopEventMonitor() override;

protected:
    bool monitorStopRequested() const override;

private:
    KvFTD_Layer_Thread *m_thread;
};
