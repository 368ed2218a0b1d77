#pragma once
// Device_Api with the simulated LM unit plugged into the simulated bridge, with spies on the
// facade's signals. The unit runs firmware 2.0.7 (a generation-3 Lumet) and restarts with 2.1.0
// after a firmware load.
#include "devicelink/device_api.h"
#include "devicelink/validateupdatefile.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/threadsafespy.h"

#include <QTest>

#include <memory>

namespace kvtest {

// A generation-3 firmware text (the rig's unit runs 2.0.7) with a number of records.
inline QByteArray lmFirmwareText(const QByteArray &tag = "LM3eerste regel", int records = 40)
{
    QByteArray text = tag + "\r\n";
    for (int i = 0; i < records; ++i)
        text += QByteArray::number(0x0A0B0C00 + i, 16).toUpper() + "\r\n";
    text += SimulatedLmUnit::endRecord().toHex().toUpper() + "\r\n";
    return text + kvFirmwareTrailerLine;
}

// A Lumet as the window meets it: the operating system 2.1.12 in its component table and an
// identity, so its panel shows versions and owner rows.
inline std::shared_ptr<SimulatedLmUnit> lmUnit()
{
    auto unit = std::make_shared<SimulatedLmUnit>();
    unit->setGeometry(0, 3, 16, 240);
    SimulatedLmUnit::Component kos{1, {7, 2, 2, 1, 12, 0, 0x17}, {9, 9, 9, 9, 1, 2, 3, 4}};
    unit->setComponentTable({kos});
    unit->setIdentity(QByteArray::fromHex("0102030405060708"));
    return unit;
}

struct LmRig
{
    static constexpr int Wait = 15000;

    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    std::shared_ptr<SimulatedLmUnit> unit = std::make_shared<SimulatedLmUnit>();
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Device_Api> api;
    std::unique_ptr<ThreadSafeSpy> initDone, lost, done;

    LmRig()
    {
        unit->setUnplugHook([this] { backend->unplug(bridge); });
        unit->setGeometry(0, 3, 16, 240);
        unit->setFirmwareVersion(2, 0, 7);
        unit->setFirmwareAfterReboot(2, 1, 0);
        api = std::make_unique<Device_Api>(nullptr, backend);
        initDone = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::initDone);
        lost = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::deviceDisconnected);
        done = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::done);
    }
    ~LmRig()
    {
        api->shutdown();
        api.reset();
    }
    LmRig(const LmRig &) = delete;
    LmRig &operator=(const LmRig &) = delete;

    // Plugs the unit in and waits until the facade initialised it.
    bool start()
    {
        bridge = backend->plug(Device_Api::LmPortDescription, unit);
        api->start();
        return QTest::qWaitFor([this] { return initDone->size() >= 1; }, Wait);
    }
    // Plugs the unit in again after it went away and waits for its next initialisation.
    bool replug()
    {
        const int before = initDone->size();
        bridge = backend->plug(Device_Api::LmPortDescription, unit);
        return QTest::qWaitFor([this, before] { return initDone->size() > before; }, Wait);
    }
};

} // namespace kvtest
