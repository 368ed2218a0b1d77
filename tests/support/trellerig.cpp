/*
 * Wires a simulated Trelle unit to a simulated bridge backend, builds a Device_Api over that
 * backend and records its signals in spies, then turns those signals into true or false results
 * for tests. Each wait counts spy entries before acting and polls until the count grows, so
 * emissions from earlier steps never satisfy it. Unplug and replug swap the bridge the rig holds,
 * and the unit's unplug handler reaches back into the rig until the destructor clears it.
 */
#include "support/trellerig.h"

#include <QTest>

namespace kvtest {

TrelleRig::TrelleRig(bool loaderRunning)
    : backend(std::make_shared<SimBridgeBackend>())
    , unit(std::make_shared<SimulatedTrelleUnit>())
{
    // The loader is started before the bridge is plugged, so the unit is already in that state
    // when its port appears.
    if (loaderRunning)
        unit->startLoader();
    bridge = backend->plug(Device_Api::TrellePortDescription, unit);
    // The handler captures this, which is why the destructor resets it; it unplugs whatever bridge
    // the rig holds at that moment, including one plugged by replug().
    unit->setUnplugHandler([this] { backend->unplug(bridge); });
    api = std::make_unique<Device_Api>(nullptr, backend);
    api->setTickInterval(TestTickMs);
    connected = std::make_unique<QSignalSpy>(api.get(), &Device_Api::deviceConnected);
    disconnected = std::make_unique<QSignalSpy>(api.get(), &Device_Api::deviceDisconnected);
    initDone = std::make_unique<QSignalSpy>(api.get(), &Device_Api::initDone);
    done = std::make_unique<QSignalSpy>(api.get(), &Device_Api::done);
    progress = std::make_unique<QSignalSpy>(api.get(), &Device_Api::dataProgress);
    updateError = std::make_unique<QSignalSpy>(api.get(), &Device_Api::updateError);
}

TrelleRig::~TrelleRig()
{
    if (api && api->isRunning())
        api->shutdown();
    unit->setUnplugHandler({});
}

bool TrelleRig::startAndWait(int timeoutMs)
{
    api->start();
    return waitForInit(timeoutMs);
}

bool TrelleRig::waitForInit(int timeoutMs)
{
    const int before = int(initDone->count());
    // A new initDone() alone is not enough: a different detected device type also gives false.
    return QTest::qWaitFor([&] { return initDone->count() > before; }, timeoutMs) &&
           api->deviceType() == Device_Api::TrelleDevice;
}

bool TrelleRig::runAndWait(const std::function<bool()> &request, int timeoutMs)
{
    const int before = int(done->count());
    if (!request())
        return false;
    // After done() the worker may still be busy, so a second wait of up to five seconds lets it go
    // idle before the caller sends its next request.
    return QTest::qWaitFor([&] { return done->count() > before; }, timeoutMs) &&
           QTest::qWaitFor([&] { return !api->isBusy(); }, 5000);
}

bool TrelleRig::nextPing(int timeoutMs)
{
    // Each '?' step the unit recorded counts as one ping; success needs one more than at the call.
    const auto pings = [this] { return unit->steps().count("?"); };
    const qsizetype before = pings();
    return QTest::qWaitFor([&] { return pings() > before; }, timeoutMs);
}

void TrelleRig::unplug()
{
    backend->unplug(bridge);
}

void TrelleRig::replug()
{
    // Powering on puts the unit back at its boot ROM before a new bridge replaces the old one in
    // the rig.
    unit->powerOn();
    bridge = backend->plug(Device_Api::TrellePortDescription, unit);
}

QList<int> progressValues(const QSignalSpy &spy)
{
    QList<int> values;
    for (const QList<QVariant> &args : spy)
        values.append(args.value(0).toInt());
    return values;
}

const ComponentRecord *findType(const ComponentRecords &list, int type)
{
    for (const ComponentRecord &r : list) {
        if (r.type() == type)
            return &r;
    }
    return nullptr;
}

} // namespace kvtest
