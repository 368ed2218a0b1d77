#pragma once
// What a simulated unit behind a simulated bridge implements: it sees every byte the host
// writes together with the line rate at that moment, and answers by queueing replies on
// the bridge (at once, after a delay, or paced at the line rate).
#include <QByteArray>

namespace kvtest {

class SimBridge;

class SimDeviceModel
{
public:
    virtual ~SimDeviceModel() = default;

    // Bytes the host wrote, called in the writer's thread without any bridge lock held,
    // so the model may call bridge.reply() and friends. bridge.baudRate() is the host's
    // current rate; a model may ignore bytes sent at a rate it is not listening on.
    virtual void received(SimBridge &bridge, const QByteArray &bytes) = 0;
    // The host changed the line rate (also called by the configuration after opening).
    virtual void baudRateChanged(SimBridge &bridge, int rate)
    {
        Q_UNUSED(bridge);
        Q_UNUSED(rate);
    }
    // The host opened (true) or closed (false) the bridge.
    virtual void openChanged(SimBridge &bridge, bool open)
    {
        Q_UNUSED(bridge);
        Q_UNUSED(open);
    }
};

// Answers every write with the same bytes, optionally paced: a ready-made model for
// transport tests and benchmarks.
class EchoModel : public SimDeviceModel
{
public:
    explicit EchoModel(bool paced = false)
        : m_paced(paced)
    {}
    void received(SimBridge &bridge, const QByteArray &bytes) override;

private:
    bool m_paced;
};

} // namespace kvtest
