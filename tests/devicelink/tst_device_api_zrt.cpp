#include "devicelink/device_api.h"
#include "devicelink/zrt_layer.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/simbridgebackend.h"
#include "support/zrtkeyfiles.h"

#include <QMutex>
#include <QSignalSpy>

#include <atomic>

using namespace kvtest;

namespace {

QByteArray keySystemFile()
{
    return zrtSystemFile({zrtComponentEntry(11, QByteArray("\x00\x04\x01\x02\x1f\x00\x70", 7),
                                            QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)),
                          zrtListEntry(12, 3, "AB")});
}

// Records the facade's session signals in the order they came.
class SessionLog : public QObject
{
public:
    explicit SessionLog(Device_Api *api)
    {
        connect(api, &Device_Api::deviceConnected, this,
                [this](int type) { events << QString("connected %1").arg(type); });
        connect(api, &Device_Api::initDone, this, [this] { events << "initDone"; });
        connect(api, &Device_Api::deviceDisconnected, this, [this] { events << "disconnected"; });
    }
    QStringList events;
};

// The facade over a simulated bridge and fake volumes, its session signals logged.
struct Rig
{
    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    FakeVolumeSource *volumes = new FakeVolumeSource; // owned by the facade
    Device_Api api{nullptr, backend};
    SessionLog log{&api};

    Rig()
    {
        api.setTickInterval(TestTickMs);
        api.setVolumeSource(volumes);
    }
    // Started with no device: the serial ports were looked at twice.
    bool startIdle()
    {
        api.start();
        return QTest::qWaitFor([this] { return backend->faults().calls(SimCall::List) >= 2; },
                               5000);
    }
};

} // namespace

class TestDeviceApiZrt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void keyPresentAtStart();
    void keyHotPlug();
    void keyAnnouncedAgainWhileCurrent();
    void keyFacadeCalls();
    void keyBesideSerialUnit();
    void keyRequestsRunInOrderAndOutliveTheirRequester();
};

void TestDeviceApiZrt::keyPresentAtStart()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    auto *volumes = new FakeVolumeSource;
    QVERIFY(writeZrtSystemFile(volumes->mount("e", false), keySystemFile()));
    Device_Api api(nullptr, backend);
    api.setTickInterval(TestTickMs);
    api.setVolumeSource(volumes);
    SessionLog log(&api);
    auto lm = backend->plug(Device_Api::LmPortDescription);

    api.start();
    QTRY_COMPARE_WITH_TIMEOUT(log.events, (QStringList{"connected 3", "initDone"}), 5000);
    QCOMPARE(api.deviceType(), int(Device_Api::ZrtDevice));
    const ComponentRecords components = api.componentRecords();
    QCOMPARE(components.size(), 2);
    QCOMPARE(components.at(0).id().toString(), QString("1.2.3.4.5.6.7.8"));
    QCOMPARE(components.at(1).versionText(), QString("AB12v3"));
    QVERIFY(api.supportsNewTrapola());
    QVERIFY(!api.isBusy());

    // While the key is current the serial ports are never opened: ticks run and leave them
    // alone.
    const quint64 ticks = api.tickCount();
    QTRY_VERIFY_WITH_TIMEOUT(api.tickCount() >= ticks + 3, 10000);
    QVERIFY(!lm->isOpen());
    QCOMPARE(backend->faults().calls(SimCall::Open), 0);
    api.shutdown();
}

void TestDeviceApiZrt::keyHotPlug()
{
    Rig rig;
    auto &[backend, volumes, api, log] = rig;
    QVERIFY(rig.startIdle());
    QVERIFY(log.events.isEmpty());

    volumes->mount("d"); // a drive that is no key
    QVERIFY(writeZrtSystemFile(volumes->drive("e"), keySystemFile()));
    volumes->mount("e");
    QTRY_COMPARE_WITH_TIMEOUT(log.events, (QStringList{"connected 3", "initDone"}), 5000);
    QCOMPARE(api.deviceType(), int(Device_Api::ZrtDevice));

    volumes->unmount("d");
    QVERIFY(drainPostedEvents());
    QCOMPARE(log.events.size(), 2);

    volumes->unmount("e");
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 3, 5000);
    QCOMPARE(log.events.last(), QString("disconnected"));
    QCOMPARE(api.deviceType(), int(Device_Api::NoDevice));
    QVERIFY(api.componentRecords().isEmpty());

    // Serial detection resumes once the key is gone.
    auto lm = backend->plug(Device_Api::LmPortDescription);
    QTRY_VERIFY_WITH_TIMEOUT(lm->isOpen(), 5000);
    api.shutdown();
}

// The device thread's first scan can come just after a key's arrival was announced; the layer
// then announces the current key again, which must not report it initialised a second time
// (the window would ask its questions twice).
void TestDeviceApiZrt::keyAnnouncedAgainWhileCurrent()
{
    Rig rig;
    auto &[backend, volumes, api, log] = rig;
    QVERIFY(rig.startIdle());

    QVERIFY(writeZrtSystemFile(volumes->drive("e"), keySystemFile()));
    volumes->mount("e");
    const QStringList session{"connected 3", "initDone"};
    QTRY_COMPARE_WITH_TIMEOUT(log.events, session, 5000);
    auto *layer = api.findChild<ZRT_Layer *>();
    QVERIFY(layer);
    layer->scanDrives();
    QVERIFY(drainPostedEvents());
    QCOMPARE(log.events, session);

    // Gone and back, it is a session again.
    volumes->unmount("e");
    volumes->mount("e");
    QTRY_COMPARE_WITH_TIMEOUT(log.events, session + QStringList{"disconnected"} + session, 5000);
    api.shutdown();
}

void TestDeviceApiZrt::keyFacadeCalls()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    auto *volumes = new FakeVolumeSource;
    const QString root = volumes->mount("e", false);
    QVERIFY(writeZrtSystemFile(root, keySystemFile()));
    const QByteArray mil = QByteArray("MIL") + QByteArray(48, '\x11');
    QVERIFY(writeFileAt(root, ".Korvane/mileagelog", mil));
    Device_Api api(nullptr, backend);
    api.setTickInterval(TestTickMs);
    api.setVolumeSource(volumes);
    QSignalSpy done(&api, &Device_Api::done);
    api.start();
    QTRY_COMPARE_WITH_TIMEOUT(api.deviceType(), int(Device_Api::ZrtDevice), 5000);

    QVERIFY(api.zrtHasMileageLog());
    QVERIFY(api.readZrtMileageLog());
    QVERIFY(done.wait(5000));
    QCOMPARE(api.lastReadData(), mil);

    QVERIFY(api.clearZrtMileageLog());
    QVERIFY(done.wait(5000));
    QVERIFY(!api.zrtHasMileageLog());
    QCOMPARE(readFileAt(root, ".Korvane/mileagelog.bckup1"), mil);

    bool accepted = false;
    const QByteArray tlx = "TLX speed-trap list";
    QVERIFY(api.writeZrtUpdate(tlx, "list.tlx", &accepted));
    QVERIFY(accepted);
    QVERIFY(done.wait(5000));
    QCOMPARE(readFileAt(root, "Korvane_update.tlx"), tlx);

    // A file that fails the content check goes nowhere.
    accepted = true;
    QVERIFY(!api.writeZrtUpdate("QRI9xsoftware", "main.qri", &accepted));
    QVERIFY(!accepted);
    // One that passes it but has no name on the key is refused by the key.
    accepted = false;
    QVERIFY(!api.writeZrtUpdate("TL3 list", "list.bin", &accepted));
    QVERIFY(accepted);
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(done.size(), 3);
    QCOMPARE(QDir(root).entryList(QDir::Files), QStringList{"Korvane_update.tlx"});
    api.shutdown();
}

// The key and a serial unit: each session ends only with its own device.
void TestDeviceApiZrt::keyBesideSerialUnit()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    auto *volumes = new FakeVolumeSource;
    QVERIFY(writeZrtSystemFile(volumes->drive("e"), keySystemFile()));
    Device_Api api(nullptr, backend);
    api.setTickInterval(TestTickMs);
    api.setVolumeSource(volumes);
    SessionLog log(&api);
    api.start();
    QTRY_VERIFY_WITH_TIMEOUT(backend->faults().calls(SimCall::List) >= 2, 5000);

    api.process_LMDetected();
    QCOMPARE(log.events, QStringList{"connected 1"});

    // A key arriving and leaving while the unit is current changes nothing.
    volumes->mount("e");
    volumes->unmount("e");
    QVERIFY(drainPostedEvents());
    QCOMPARE(log.events, QStringList{"connected 1"});
    QCOMPARE(api.deviceType(), int(Device_Api::LmDevice));
    QVERIFY(!api.zrtHasMileageLog());

    // A key present when the unit goes away is announced.
    volumes->mount("e");
    api.process_LMInterfaceDisconnected();
    QTRY_COMPARE_WITH_TIMEOUT(
        log.events, (QStringList{"connected 1", "disconnected", "connected 3", "initDone"}), 5000);
    QCOMPARE(api.deviceType(), int(Device_Api::ZrtDevice));

    // The same after a worker error.
    volumes->unmount("e");
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 5, 5000);
    api.process_TrelleDetected();
    volumes->mount("e");
    api.process_DeviceDisconnected();
    QTRY_COMPARE_WITH_TIMEOUT(log.events.size(), 9, 5000);
    QCOMPARE(log.events.mid(5),
             (QStringList{"connected 2", "disconnected", "connected 3", "initDone"}));
    api.shutdown();
}

// A panel hands a key write to the device link and goes (its key pulled out) while the write
// waits for a slow key: the write still ends whole, the next request runs only after it, and
// nothing is delivered to the panel that went.
void TestDeviceApiZrt::keyRequestsRunInOrderAndOutliveTheirRequester()
{
    auto *volumes = new FakeVolumeSource;
    const QString root = volumes->mount("e", false);
    QVERIFY(writeZrtSystemFile(root, keySystemFile()));
    Device_Api api(nullptr, std::make_shared<SimBridgeBackend>());
    api.setVolumeSource(volumes);
    QSignalSpy initDone(&api, &Device_Api::initDone);
    api.start();
    QTRY_COMPARE_WITH_TIMEOUT(initDone.size(), 1, 5000);

    QMutex mutex;
    QStringList ran;
    QStringList delivered;
    std::atomic<bool> written{false};
    const QByteArray update = kvuPackage(100, 'u');
    volumes->holdWrites(true);
    auto *requester = new QObject;
    api.runKeyRequest(
        [&] {
            bool accepted = false;
            written = api.writeZrtUpdate(update, QStringLiteral("u.kvsu"), &accepted);
            QMutexLocker lock(&mutex);
            ran << "write";
        },
        requester, [&] { delivered << "write"; });
    api.runKeyRequest(
        [&] {
            QMutexLocker lock(&mutex);
            ran << "next";
        },
        this, [&] { delivered << "next"; });
    QTRY_COMPARE_WITH_TIMEOUT(volumes->heldWrites(), 1, 5000);
    delete requester;
    volumes->holdWrites(false);

    QTRY_COMPARE_WITH_TIMEOUT(delivered, QStringList{"next"}, 5000);
    QVERIFY(written);
    QCOMPARE(ran, (QStringList{"write", "next"}));
    QCOMPARE(readFileAt(root, "Korvane_update.kvsu"), update);
    api.shutdown();
}

KV_TEST_MAIN(TestDeviceApiZrt)
#include "tst_device_api_zrt.moc"
