#include "devicelink/device_api.h"
#include "support/kvtestmain.h"
#include "support/simbridgebackend.h"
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
};

void TestDeviceApi::startAndShutdownWithoutDevice()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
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
    ThreadSafeSpy connected(&api, &Device_Api::interfaceConnected);
    api.start();
    QTest::qWait(1200); // at least one detection tick
    api.shutdown();
    QVERIFY(api.isFinished());
    QCOMPARE(connected.size(), 0);
}

void TestDeviceApi::ticksOpenPortsAndNoticeLoss()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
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
    api.start();
    QTRY_VERIFY_WITH_TIMEOUT(backend->faults().calls(SimCall::List) >= 2, 5000);

    api.process_ZRTDetected();
    const int listed = backend->faults().calls(SimCall::List);
    auto lm = backend->plug(Device_Api::LmPortDescription);
    QTest::qWait(2200); // two detection ticks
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

KV_TEST_MAIN(TestDeviceApi)
#include "tst_device_api.moc"
