#pragma once
// A Trelle unit on a simulated bridge with a Device_Api over it: plug, start, wait for the
// unit, pull it out and plug it in again.
#include "devicelink/device_api.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"

#include <QSignalSpy>
#include <memory>

namespace kvtest {

class TrelleRig
{
public:
    // The unit starts at its boot ROM, or with its loader already running.
    explicit TrelleRig(bool loaderRunning = false);
    ~TrelleRig();

    // Starts Device_Api and waits until the unit is connected and initialised.
    bool startAndWait(int timeoutMs = 15000);
    // Waits for the next initDone() (after a re-detection).
    bool waitForInit(int timeoutMs = 15000);
    // Runs one facade request and waits for done(); false when refused or no done().
    bool runAndWait(const std::function<bool()> &request, int timeoutMs = 60000);
    // A barrier: the detection tick's next keep-alive ping reached the unit, so whatever was
    // requested before it has run (the worker takes one action at a time).
    bool nextPing(int timeoutMs = 15000);

    void unplug();
    // Plugs the bridge in again with the unit freshly powered (boot ROM).
    void replug();

    std::shared_ptr<SimBridgeBackend> backend;
    std::shared_ptr<SimulatedTrelleUnit> unit;
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Device_Api> api;
    std::unique_ptr<QSignalSpy> connected;
    std::unique_ptr<QSignalSpy> disconnected;
    std::unique_ptr<QSignalSpy> initDone;
    std::unique_ptr<QSignalSpy> done;
    std::unique_ptr<QSignalSpy> progress;
    std::unique_ptr<QSignalSpy> updateError;
};

// Progress values a spy saw, in order.
QList<int> progressValues(const QSignalSpy &spy);

// The first component of that type in a list, or null.
const ComponentRecord *findType(const ComponentRecords &list, int type);

} // namespace kvtest
