#include "devicelink/device_api.h"
#include "support/kvtestmain.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/simulatedtrelleunit.h"
#include "support/threadsafespy.h"

#include <QSignalSpy>
#include <thread>

using namespace kvtest;

namespace {

// Every facade call refuses softly while no worker, unit or key is there.
// While the thread runs the LM worker exists, and with no unit initialised it reports -1.
void verifyFacadeRefuses(Device_Api &api, int lmFlashContent = 0)
{
    bool accepted = true;
    QVERIFY(api.lastReadData().isEmpty());
    QVERIFY(!api.isBusy());
    QVERIFY(!api.supportsNewTrapola());
    QVERIFY(api.componentRecords().isEmpty());
    QVERIFY(!api.readTrelleLog());
    QVERIFY(!api.trelleHasLogData());
    QVERIFY(!api.updateTrelleFirmware(":00000001FF\n", &accepted));
    QVERIFY(!api.writeTrelleUpdate("data", "file.bin", &accepted));
    QVERIFY(!api.eraseLm());
    QCOMPARE(api.lmFlashContent(), lmFlashContent);
    QVERIFY(!api.readLmBanks());
    QVERIFY(!api.readLmHeader(100));
    QVERIFY(!api.updateLmFirmware("text", &accepted));
    QVERIFY(!api.writeLmUpdate("data", "file.bin", &accepted));
    QVERIFY(!api.writeZrtUpdate("data", "file.bin", &accepted));
    QVERIFY(!api.readZrtMileageLog());
    QVERIFY(!api.zrtHasMileageLog());
    QVERIFY(!api.clearZrtMileageLog());
}

// The facade's session signals in the order they were emitted, from any thread.
class SessionRecorder : public QObject
{
public:
    explicit SessionRecorder(Device_Api *api)
    {
        const auto direct = Qt::DirectConnection;
        connect(
            api, &Device_Api::deviceConnected, this,
            [this](int type) { add(QString("connected %1").arg(type)); }, direct);
        connect(
            api, &Device_Api::initDone, this, [this] { add("initDone"); }, direct);
        connect(
            api, &Device_Api::deviceDisconnected, this, [this] { add("disconnected"); }, direct);
    }
    QStringList events() const
    {
        QMutexLocker lock(&m_mutex);
        return m_events;
    }

private:
    void add(const QString &event)
    {
        QMutexLocker lock(&m_mutex);
        m_events << event;
    }
    mutable QMutex m_mutex;
    QStringList m_events;
};

// A barrier: a whole detection tick began and ended from now on.
bool nextTick(const Device_Api &api)
{
    const quint64 now = api.tickCount();
    return QTest::qWaitFor([&] { return api.tickCount() >= now + 2; }, 10000);
}

} // namespace

class TestDeviceApi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startAndShutdownWithoutDevice();
    void defaultBackendWithoutBridges();
    void ticksOpenPortsAndNoticeLoss();
    void firstDeviceWins();
    void keyStopsSerialPolling();
    void simultaneousDetectionClaimsOnce();
    void errorEndsOnlyItsOwnSession();
    void initDoneOnlyForCurrentDevice();
    void detectionOvertakenByAnotherDevice();
    void otherUnitFoundWhenSessionEnds();
};

void TestDeviceApi::startAndShutdownWithoutDevice()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    QCOMPARE(api.tickInterval(), 1000); // the product's tick
    api.setTickInterval(TestTickMs);
    api.setLmText(QStringLiteral("Connected to\nKorvane Desktop"));
    verifyFacadeRefuses(api);

    api.start();
    // Each tick with no device lists the bridges once per port.
    QTRY_VERIFY_WITH_TIMEOUT(backend->faults().calls(SimCall::List) >= 2, 5000);
    QCOMPARE(api.deviceType(), int(Device_Api::NoDevice));
    verifyFacadeRefuses(api, -1);

    api.shutdown();
    QVERIFY(api.isFinished());
    verifyFacadeRefuses(api);
}

// The product's backend on a machine without bridges: nothing found, nothing breaks.
void TestDeviceApi::defaultBackendWithoutBridges()
{
    auto backend = defaultBridgeBackend();
    int count = -1;
    if (backend->createDeviceList(&count) && count > 0)
        QSKIP("FTDI bridges are attached to this machine");
    QVERIFY(count <= 0);
    QVERIFY(!backend->open(0));
    QString description;
    QVERIFY(!backend->deviceDescription(0, &description));

    Device_Api api;
    api.setTickInterval(TestTickMs);
    ThreadSafeSpy connected(&api, &Device_Api::interfaceConnected);
    api.start();
    QVERIFY(nextTick(api));
    api.shutdown();
    QVERIFY(api.isFinished());
    QCOMPARE(connected.size(), 0);
}

void TestDeviceApi::ticksOpenPortsAndNoticeLoss()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    api.setTickInterval(TestTickMs);
    // Emitted in the device thread and the monitor threads.
    ThreadSafeSpy connected(&api, &Device_Api::interfaceConnected);
    ThreadSafeSpy disconnected(&api, &Device_Api::interfaceDisconnected);
    ThreadSafeSpy deviceGone(&api, &Device_Api::deviceDisconnected);
    api.start();

    auto lm = backend->plug(Device_Api::LmPortDescription);
    auto trelle = backend->plug(Device_Api::TrellePortDescription);
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, 5000);
    QCOMPARE((QList<int>{connected.at(0).at(0).toInt(), connected.at(1).at(0).toInt()}),
             (QList<int>{1, 2}));
    QVERIFY(lm->isOpen());
    QVERIFY(trelle->isOpen());
    QCOMPARE(lm->baudRate(), 57600);

    backend->unplug(trelle);
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, 5000);
    QCOMPARE(disconnected.at(0).at(0).toInt(), 2);
    QCOMPARE(deviceGone.size(), 0); // it was not the current device
    QVERIFY(lm->isOpen());

    api.shutdown();
    QVERIFY(!lm->isOpen()); // the ports are closed with the thread
}

void TestDeviceApi::firstDeviceWins()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    QSignalSpy found(&api, &Device_Api::deviceConnected);
    QSignalSpy gone(&api, &Device_Api::deviceDisconnected);
    QSignalSpy portGone(&api, &Device_Api::interfaceDisconnected);

    api.process_TrelleDetected();
    api.process_LMDetected();
    api.process_ZRTDetected();
    QCOMPARE(api.deviceType(), int(Device_Api::TrelleDevice));
    QCOMPARE(found.size(), 1);
    QCOMPARE(found.at(0).at(0).toInt(), int(Device_Api::TrelleDevice));

    // Losing another port's bridge leaves the current device alone.
    api.process_LMInterfaceDisconnected();
    QCOMPARE(api.deviceType(), int(Device_Api::TrelleDevice));
    QCOMPARE(gone.size(), 0);
    QCOMPARE(portGone.size(), 1);

    api.process_TrelleInterfaceDisconnected();
    QCOMPARE(api.deviceType(), int(Device_Api::NoDevice));
    QCOMPARE(gone.size(), 1);
    QCOMPARE(portGone.size(), 2);
    QCOMPARE(portGone.at(1).at(0).toInt(), 2);

    // After a return to no device, the next found device becomes current.
    api.process_LMDetected();
    QCOMPARE(api.deviceType(), int(Device_Api::LmDevice));
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(1).at(0).toInt(), int(Device_Api::LmDevice));

    // A worker error reports a disconnection even when repeated.
    api.process_DeviceDisconnected();
    api.process_DeviceDisconnected();
    QCOMPARE(api.deviceType(), int(Device_Api::NoDevice));
    QCOMPARE(gone.size(), 3);

    api.process_ZRTDetected();
    QCOMPARE(api.deviceType(), int(Device_Api::ZrtDevice));
    QVERIFY(api.supportsNewTrapola());
    QVERIFY(!api.isBusy());
}

void TestDeviceApi::keyStopsSerialPolling()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    api.setTickInterval(TestTickMs);
    api.start();
    QTRY_VERIFY_WITH_TIMEOUT(backend->faults().calls(SimCall::List) >= 2, 5000);

    api.process_ZRTDetected();
    QVERIFY(nextTick(api)); // a tick begun before the key became current has ended
    const int listed = backend->faults().calls(SimCall::List);
    auto lm = backend->plug(Device_Api::LmPortDescription);
    QVERIFY(nextTick(api));
    QVERIFY(nextTick(api));
    QCOMPARE(backend->faults().calls(SimCall::List), listed);
    QVERIFY(lm->events().isEmpty());

    api.process_DeviceDisconnected();
    QTRY_VERIFY_WITH_TIMEOUT(lm->isOpen(), 5000);
    api.shutdown();
}

// Two units found at the same moment in different threads: only one becomes current.
void TestDeviceApi::simultaneousDetectionClaimsOnce()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    std::atomic<int> found{0};
    connect(
        &api, &Device_Api::deviceConnected, &api, [&](int) { ++found; }, Qt::DirectConnection);
    for (int round = 0; round < 200; ++round) {
        std::atomic<bool> go{false};
        std::thread a([&] {
            while (!go) {
            }
            api.process_LMDetected();
        });
        std::thread b([&] {
            while (!go) {
            }
            api.process_TrelleDetected();
        });
        go = true;
        a.join();
        b.join();
        QCOMPARE(found.load(), round + 1);
        QVERIFY(api.deviceType() == Device_Api::LmDevice ||
                api.deviceType() == Device_Api::TrelleDevice);
        api.process_DeviceDisconnected();
    }
}

// A serial worker's error ends its own unit's session, never another device's.
void TestDeviceApi::errorEndsOnlyItsOwnSession()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    QSignalSpy gone(&api, &Device_Api::deviceDisconnected);
    api.process_TrelleDetected();
    api.process_LMError();
    QCOMPARE(api.deviceType(), int(Device_Api::TrelleDevice));
    QCOMPARE(gone.size(), 0);
    api.process_TrelleError();
    QCOMPARE(api.deviceType(), int(Device_Api::NoDevice));
    QCOMPARE(gone.size(), 1);
    api.process_TrelleError(); // a second report of the same loss
    QCOMPARE(gone.size(), 1);

    api.process_ZRTDetected();
    api.process_LMError();
    api.process_TrelleError();
    QCOMPARE(api.deviceType(), int(Device_Api::ZrtDevice));
    QCOMPARE(gone.size(), 1);
}

void TestDeviceApi::initDoneOnlyForCurrentDevice()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    QSignalSpy init(&api, &Device_Api::initDone);
    api.process_LMInitReady();
    api.process_TrelleInitReady();
    QCOMPARE(init.size(), 0);
    api.process_LMDetected();
    api.process_TrelleInitReady();
    QCOMPARE(init.size(), 0);
    api.process_LMInitReady();
    QCOMPARE(init.size(), 1);
}

// An LM detection under way when a key became current: the LM unit is neither announced nor
// reported lost (which would end the key's session), and is found once the key is gone.
void TestDeviceApi::detectionOvertakenByAnotherDevice()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    auto unit = std::make_shared<SimulatedLmUnit>();
    Device_Api api(nullptr, backend);
    api.setTickInterval(TestTickMs);
    api.setLmText(QStringLiteral("Connected to\nKorvane Desktop"));
    SessionRecorder log(&api);
    std::atomic<bool> overtaken{false};
    // While the greeting is drawn, the key becomes current.
    unit->onCommand(15, 1, [&] {
        api.process_ZRTDetected();
        overtaken = true;
    });
    backend->plug(Device_Api::LmPortDescription, unit);
    api.start();
    QTRY_VERIFY_WITH_TIMEOUT(overtaken, 10000);
    api.process_DeviceDisconnected(); // the key goes away
    QTRY_VERIFY_WITH_TIMEOUT(log.events().contains("initDone"), 15000);
    QCOMPARE(log.events(), (QStringList{"connected 3", "disconnected", "connected 1", "initDone"}));
    QCOMPARE(api.deviceType(), int(Device_Api::LmDevice));
    api.shutdown();
}

// Two units on two bridges: the one not chosen is found as soon as the other goes away.
void TestDeviceApi::otherUnitFoundWhenSessionEnds()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    auto lmUnit = std::make_shared<SimulatedLmUnit>();
    auto trelleUnit = std::make_shared<SimulatedTrelleUnit>();
    trelleUnit->startLoader();
    Device_Api api(nullptr, backend);
    api.setTickInterval(TestTickMs);
    SessionRecorder log(&api);
    auto lm = backend->plug(Device_Api::LmPortDescription, lmUnit);
    auto trelle = backend->plug(Device_Api::TrellePortDescription, trelleUnit);
    api.start();
    QTRY_VERIFY_WITH_TIMEOUT(log.events().contains("initDone"), 15000);
    const int first = api.deviceType();
    QVERIFY(first == Device_Api::LmDevice || first == Device_Api::TrelleDevice);
    backend->unplug(first == Device_Api::LmDevice ? lm : trelle);
    const int second =
        first == Device_Api::LmDevice ? Device_Api::TrelleDevice : Device_Api::LmDevice;
    QTRY_VERIFY_WITH_TIMEOUT(log.events().count("initDone") == 2, 20000);
    QCOMPARE(log.events(),
             (QStringList{QString("connected %1").arg(first), "initDone", "disconnected",
                          QString("connected %1").arg(second), "initDone"}));
    QCOMPARE(api.deviceType(), second);
    api.shutdown();
}

KV_TEST_MAIN(TestDeviceApi)
#include "tst_device_api.moc"
