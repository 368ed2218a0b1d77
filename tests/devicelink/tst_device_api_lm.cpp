// Every LM action end to end: Device_Api over the simulated bridge backend, with the
// simulated LM unit behind the "Korvane PC interface" bridge.
#include "devicelink/device_api.h"
#include "devicelink/flashcontent.h"
#include "devicelink/validateupdatefile.h"
#include "support/kvtestmain.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/threadsafespy.h"

#include <QElapsedTimer>
#include <memory>

using namespace kvtest;

namespace {

// Timeout in milliseconds for every wait in this file; re-detection after a reboot, loss or replug
// must fit inside it.
constexpr int Wait = 15000;
// Bytes per memory bank. Sizes are checked in multiples of it; for example, two filled banks read
// back as 2 * 65536 = 131072 bytes.
constexpr int Bank = 65536;

// Builds repeatable filler bytes so that data written and data read back can be compared byte for
// byte, and different seeds give different streams. With seed 1 the bytes start 1, 14, 27, and the
// modulus keeps every value below 251.
QByteArray pattern(qsizetype size, quint8 seed)
{
    QByteArray d(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        d[i] = char((i * 13 + seed) % 251);
    return d;
}

// Puts the tag on the first line, each record on its own CRLF-terminated line, then the trailer
// line. For example, tag "LM3eerste regel" with record "0D0E" gives "LM3eerste regel\r\n0D0E\r\n"
// followed by kvFirmwareTrailerLine.
QByteArray firmwareText(const QByteArray &tag, const QList<QByteArray> &records)
{
    QByteArray t = tag + "\r\n";
    for (const QByteArray &r : records)
        t += r + "\r\n";
    return t + kvFirmwareTrailerLine;
}

// Holds one Device_Api over a fresh simulated backend with a single simulated LM unit, plus spies
// on its signals, so each test starts from nothing.
struct Rig
{
    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    std::shared_ptr<SimulatedLmUnit> unit = std::make_shared<SimulatedLmUnit>();
    // Set by plug(); the unplug hook reads it when it fires, so it always removes the most
    // recently plugged bridge.
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Device_Api> api;
    // These spies record signals emitted from the device and worker threads. Their counts add up
    // over the whole life of the rig.
    std::unique_ptr<ThreadSafeSpy> connected, disconnected, initDone, done, progress;

    Rig()
    {
        // Lets the unit remove its own bridge from the backend.
        unit->setUnplugHook([this] { backend->unplug(bridge); });
        unit->setGeometry(0, 3, 16, 240);
        // The api is created before the spies so they can connect to it.
        api = std::make_unique<Device_Api>(nullptr, backend);
        api->setTickInterval(TestTickMs);
        api->setLmText(QStringLiteral("Connected to\nKorvane Desktop"));
        connected = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::deviceConnected);
        disconnected = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::deviceDisconnected);
        initDone = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::initDone);
        done = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::done);
        progress = std::make_unique<ThreadSafeSpy>(api.get(), &Device_Api::dataProgress);
    }
    ~Rig()
    {
        // Shutting down before the reset stops the worker threads while the api still exists.
        // Bridge, unit and backend are released only after the destructor body.
        api->shutdown();
        api.reset();
    }
    // Each call plugs a new bridge for the same unit and replaces bridge; tests call it again to
    // plug the unit back in after a loss.
    void plug() { bridge = backend->plug(Device_Api::LmPortDescription, unit); }
    // Plugs the unit in and waits until Device_Api reports it ready.
    bool start()
    {
        // The bridge is plugged before start so the first tick can already find it.
        plug();
        api->start();
        // Success needs initDone within Wait and exactly one deviceConnected, whose argument is 1,
        // the type deviceType() reports for the LM unit.
        return QTest::qWaitFor([this] { return initDone->size() >= 1; }, Wait) &&
               connected->size() == 1 && connected->at(0).value(0).toInt() == 1;
    }
    // True once at least n done signals arrived in total, not n more since the call.
    bool waitDone(int n = 1)
    {
        return QTest::qWaitFor([&] { return done->size() >= n; }, Wait);
    }
    bool waitLost(int n = 1)
    {
        return QTest::qWaitFor([&] { return disconnected->size() >= n; }, Wait);
    }
    // A barrier: two more keep-alive pings reached the unit, so whatever was requested
    // before them has run (the worker takes one action at a time).
    bool nextPings()
    {
        // Takes the baseline now, so pings sent before the call do not end the wait.
        const int before = unit->commandCount(12);
        return QTest::qWaitFor([&] { return unit->commandCount(12) >= before + 2; }, Wait);
    }
};

} // namespace

// Every slot builds its own Rig, so no unit or thread state carries from one test to the next.
class TestDeviceApiLm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void detectionAndInitDone();
    void readLog();
    void readHeader();
    void erase();
    void upload_data();
    void upload();
    void uploadRejectedAndRefused();
    void firmwareLoad();
    void silenceLosesUnitAfterTwoPings();
    void refusals();
    void badCheckByte();
    void unplugMidTransfer();
    void replugWhileIdle();
    void shutdownDuringFirmwareLoadIsBounded();
};

void TestDeviceApiLm::detectionAndInitDone()
{
    Rig rig;
    // This table entry supplies records[1] (ComponentKos). records[0] is the firmware record built
    // from the identity set on the next line.
    SimulatedLmUnit::Component kos{1, {7, 2, 2, 1, 12, 0, 0x17}, {9, 9, 9, 9, 1, 2, 3, 4}};
    rig.unit->setComponentTable({kos});
    rig.unit->setIdentity(QByteArray::fromHex("0102030405060708"));
    rig.unit->fillBanks(1, 2);
    QCOMPARE(rig.api->lmFlashContent(), 0); // no worker yet
    QVERIFY(rig.start());
    QCOMPARE(rig.api->deviceType(), 1);
    QCOMPARE(rig.bridge->baudRate(), 57600);
    QCOMPARE(rig.unit->greeting(), QList<SimulatedLmUnit::GreetingLine>(
                                       {{28, 24, "Connected to"}, {19, 32, "Korvane Desktop"}}));
    const ComponentRecords records = rig.api->componentRecords();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].type(), int(ComponentLmFirmware));
    // Each identity byte is shown in decimal and joined with dots: 01..08 becomes
    // "1.2.3.4.5.6.7.8".
    QCOMPARE(records[0].id().toString(), QString("1.2.3.4.5.6.7.8"));
    QCOMPARE(records[1].type(), int(ComponentKos));
    QVERIFY(rig.api->supportsNewTrapola());
    // With banks 1 and 2 filled, the worker reports FlashMileageLog.
    QCOMPARE(rig.api->lmFlashContent(), int(FlashMileageLog));
    QVERIFY(!rig.api->isBusy());
    // Kept alive by pings, one per tick.
    const int pings = rig.unit->commandCount(12);
    QTRY_VERIFY_WITH_TIMEOUT(rig.unit->commandCount(12) >= pings + 2, Wait);
    QCOMPARE(rig.disconnected->size(), 0);
    QCOMPARE(rig.connected->size(), 1);
}

void TestDeviceApiLm::readLog()
{
    Rig rig;
    rig.unit->fillBanks(1, 2);
    QVERIFY(rig.start());
    QVERIFY(rig.api->readLmBanks());
    QVERIFY(rig.waitDone());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.api->isBusy(), Wait);
    const QByteArray log = rig.api->lastReadData();
    // The log is banks 1 and 2 joined in bank order.
    QCOMPARE(log.size(), 2 * Bank);
    QVERIFY(log == rig.unit->bankData(1) + rig.unit->bankData(2));
    // The final progress report is 100.
    QCOMPARE(rig.progress->at(rig.progress->size() - 1).value(0).toInt(), 100);
}

void TestDeviceApiLm::readHeader()
{
    Rig rig;
    rig.unit->fillBanks(1, 1);
    QVERIFY(rig.start());
    QVERIFY(rig.api->readLmHeader(100));
    QVERIFY(rig.waitDone());
    // A header read of 100 bytes returns the first 100 bytes of bank 1.
    QCOMPARE(rig.api->lastReadData(), rig.unit->bankData(1).left(100));
}

void TestDeviceApiLm::erase()
{
    Rig rig;
    rig.unit->fillBanks(1, 3);
    QVERIFY(rig.start());
    QVERIFY(rig.api->eraseLm());
    QVERIFY(rig.waitDone());
    for (int b = 1; b <= 3; ++b)
        QVERIFY(rig.unit->bankErased(b));
    // QTRY is used because the content value may update after done.
    QTRY_COMPARE_WITH_TIMEOUT(rig.api->lmFlashContent(), 0, Wait);
    // With the memory empty there is nothing to read, so readLmBanks refuses.
    QVERIFY(!rig.api->readLmBanks());
}

// Each row gives the upload bytes, the file name, and the value lmFlashContent must report once
// the upload ends.
void TestDeviceApiLm::upload_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("content");
    QTest::newRow("KTL") << QByteArray("KTL2012") + pattern(5000, 1) << "list.bin" << 2;
    QTest::newRow("TL2") << QByteArray("TL2 ") + pattern(700, 2) << "tl2.txt" << 4;
    QTest::newRow("TL3 by name") << QByteArray("TL3 ") + pattern(700, 3) << "tl3.bin" << 5;
    // Header "QRI00" plus "2" is 6 bytes, and the filler brings the total to 2 * 32768 = 65536
    // bytes.
    QByteArray qri = QByteArray("QRI00") + QByteArray("2") + pattern(2 * 32768 - 6, 4);
    QTest::newRow("QRI") << qri << "q" << 6;
    // 5 + 41 + 10 = 56 header bytes, then filler up to 1064 bytes in total.
    QByteArray qrx = QByteArray("QRX0*") + pattern(41, 5) + "0000001000";
    qrx += pattern(1064 - qrx.size(), 6);
    QTest::newRow("QRX") << qrx << "x" << 9;
    QTest::newRow("TU") << "TU eerste regel\r\n0A0B\r\n" + QByteArray(kvFirmwareTrailerLine) << "tu"
                        << 10;
    QTest::newRow("RK") << "RK eerste regel\r\n0A0B\r\n" + QByteArray(kvFirmwareTrailerLine) << "rk"
                        << 11;
    // 4 + 131072 + 10 = 131086 bytes, so the data runs into the third bank.
    QTest::newRow("MP3 over banks") << QByteArray("MP3 ") + pattern(2 * Bank + 10, 7) << "s" << 12;
}

void TestDeviceApiLm::upload()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, fileName);
    QFETCH(int, content);
    Rig rig;
    QVERIFY(rig.start());
    QCOMPARE(rig.api->lmFlashContent(), 0);
    bool accepted = false;
    QVERIFY(rig.api->writeLmUpdate(data, fileName, &accepted));
    QVERIFY(accepted);
    QVERIFY(rig.waitDone());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.api->isBusy(), Wait);
    QByteArray stored;
    // Banks 1 to 3 are joined so that rows larger than one bank are checked across bank
    // boundaries.
    for (int b = 1; b <= 3; ++b)
        stored += rig.unit->bankData(b);
    QVERIFY(stored.left(data.size()) == data);
    QCOMPARE(rig.api->lmFlashContent(), content);
    // Nothing more goes over used memory.
    QVERIFY(!rig.api->writeLmUpdate("KTL2012 more", "k", &accepted));
    // accepted stays true: the text passes validation, and the refusal comes from memory already
    // in use.
    QVERIFY(accepted);
}

void TestDeviceApiLm::uploadRejectedAndRefused()
{
    Rig rig;
    QVERIFY(rig.start());
    bool accepted = true;
    QVERIFY(!rig.api->writeLmUpdate("not an update", "notes.txt", &accepted));
    QVERIFY(!accepted);
    // Unlike the 65536-byte QRI row, this 106-byte one fails validation.
    QVERIFY(!rig.api->writeLmUpdate(QByteArray("QRI001") + pattern(100, 1), "q.bin", &accepted));
    QVERIFY(!accepted);
    // Larger than the three banks: refused before anything is written.
    QVERIFY(!rig.api->writeLmUpdate(QByteArray("MP3 ") + pattern(3 * Bank, 1), "s", &accepted));
    // It passes validation but is refused: 4 + 196608 = 196612 bytes exceeds three banks.
    QVERIFY(accepted);
    // The barrier makes sure any wrongly started write would already have reached the unit.
    QVERIFY(rig.nextPings());
    QCOMPARE(rig.unit->commandCount(51), 0);
    QCOMPARE(rig.done->size(), 0);
}

void TestDeviceApiLm::firmwareLoad()
{
    Rig rig;
    // versionText pads the last part to two digits: (2, 0, 7) shows as "2.0.07" and (2, 1, 0) as
    // "2.1.00".
    rig.unit->setFirmwareVersion(2, 0, 7);
    rig.unit->setFirmwareAfterReboot(2, 1, 0);
    QVERIFY(rig.start());
    QCOMPARE(rig.api->componentRecords().first().versionText(), QString("2.0.07"));
    bool accepted = true;
    QVERIFY(!rig.api->updateLmFirmware(firmwareText("LM eerste regel", {"0A0B"}), &accepted));
    QVERIFY(!accepted); // a generation-3 unit takes only generation-3 texts
    const QByteArray text = firmwareText("LM3eerste regel", {"0A1B2C", "0D0E", "00000001FF"});
    QVERIFY(rig.api->updateLmFirmware(text, &accepted));
    QVERIFY(accepted);
    QVERIFY(rig.waitDone());
    // Hex records arrive as bytes, and the last one is compared with the simulator's end record.
    QCOMPARE(rig.unit->loaderRecords(),
             QList<QByteArray>({QByteArray::fromHex("0a1b2c"), QByteArray::fromHex("0d0e"),
                                SimulatedLmUnit::endRecord()}));
    // The restarted unit goes away and is found again with its new firmware.
    QVERIFY(rig.waitLost());
    // Two initDone signals: the first detection and the one after the reboot.
    QTRY_COMPARE_WITH_TIMEOUT(rig.initDone->size(), 2, Wait);
    QCOMPARE(rig.connected->size(), 2);
    QCOMPARE(rig.api->componentRecords().first().versionText(), QString("2.1.00"));
}

void TestDeviceApiLm::silenceLosesUnitAfterTwoPings()
{
    Rig rig;
    QVERIFY(rig.start());
    // The log is cleared so only pings sent after the unit falls silent are counted.
    rig.unit->clearLog();
    rig.unit->setSilent(true);
    QVERIFY(rig.waitLost());
    QCOMPARE(rig.unit->commandCount(12), 2);
    QCOMPARE(rig.api->deviceType(), 0);
    // -1 means the worker runs but no unit is initialised.
    QCOMPARE(rig.api->lmFlashContent(), -1);
    QVERIFY(rig.api->componentRecords().isEmpty());
    QVERIFY(!rig.api->eraseLm());
    // Answering again, it is found again.
    rig.unit->setSilent(false);
    QTRY_COMPARE_WITH_TIMEOUT(rig.initDone->size(), 2, Wait);
}

void TestDeviceApiLm::refusals()
{
    Rig rig;
    rig.unit->setAcceptsHost(false);
    rig.plug();
    rig.api->start();
    // Detection reaches the unit, but while it refuses the host it is neither announced nor
    // greeted.
    QTRY_VERIFY_WITH_TIMEOUT(rig.unit->commandCount(207) >= 1, Wait);
    QCOMPARE(rig.connected->size(), 0);
    QVERIFY(rig.unit->greeting().isEmpty());
    rig.unit->setAcceptsHost(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.initDone->size(), 1, Wait);

    // A unit that refuses to erase: the action fails and the unit counts as lost.
    rig.unit->setRefused(53, true);
    QVERIFY(rig.api->eraseLm());
    QVERIFY(rig.waitLost());
    // The command is tried three times before the unit counts as lost, and done never comes.
    QCOMPARE(rig.unit->commandCount(53), 3);
    QCOMPARE(rig.done->size(), 0);
}

void TestDeviceApiLm::badCheckByte()
{
    Rig rig;
    rig.unit->fillBanks(1, 1);
    QVERIFY(rig.start());
    // One bad frame is retried.
    rig.unit->setCorruptChecks(1);
    QVERIFY(rig.api->readLmHeader(100));
    QVERIFY(rig.waitDone());
    QCOMPARE(rig.api->lastReadData(), rig.unit->bankData(1).left(100));
    // Bad frames only: the unit is lost.
    rig.unit->setCorruptChecks(-1);
    // No action was requested, so traffic between actions alone loses the unit.
    QVERIFY(rig.waitLost());
}

void TestDeviceApiLm::unplugMidTransfer()
{
    Rig rig;
    rig.unit->fillBanks(1, 3);
    QVERIFY(rig.start());
    rig.unit->unplugOn(52, 100);
    QVERIFY(rig.api->readLmBanks());
    QVERIFY(rig.waitLost());
    // The busy state clears after the loss without a done signal.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.api->isBusy(), Wait);
    QCOMPARE(rig.done->size(), 0);
    QCOMPARE(rig.api->deviceType(), 0);
    // The link loss ends the session at once; the worker forgets the unit when its read fails.
    QTRY_COMPARE_WITH_TIMEOUT(rig.api->lmFlashContent(), -1, Wait);
    // Plugged in again, it is found again.
    rig.plug();
    QTRY_COMPARE_WITH_TIMEOUT(rig.initDone->size(), 2, Wait);
    QCOMPARE(rig.api->deviceType(), 1);
}

void TestDeviceApiLm::replugWhileIdle()
{
    Rig rig;
    QVERIFY(rig.start());
    // The bridge is removed directly rather than through the unit's hook.
    rig.backend->unplug(rig.bridge);
    QVERIFY(rig.waitLost());
    QCOMPARE(rig.api->deviceType(), 0);
    QCOMPARE(rig.api->lmFlashContent(), -1);
    // Back before any ping could fail: announced again, not merely pinged.
    rig.plug();
    QTRY_COMPARE_WITH_TIMEOUT(rig.initDone->size(), 2, Wait);
    QCOMPARE(rig.connected->size(), 2);
    QCOMPARE(rig.api->deviceType(), 1);
}

// Quitting while a long firmware load runs (a slow loader, many records): the worker gives up
// the load and the whole shutdown stays within the stop limit of one worker (the Trelle
// worker, idle, stops at once).
void TestDeviceApiLm::shutdownDuringFirmwareLoadIsBounded()
{
    Rig rig;
    rig.unit->setFirmwareVersion(2, 0, 7);
    // With 300 ms per loader reply, 60 records would need about 18 s, far beyond the stop limit.
    rig.unit->setLoaderReplyDelay(300);
    QVERIFY(rig.start());
    QList<QByteArray> records;
    for (int i = 0; i < 60; ++i)
        records << "0A0B0C";
    bool accepted = false;
    QVERIFY(rig.api->updateLmFirmware(firmwareText("LM3eerste regel", records), &accepted));
    // Waits until the load is really running (two records received) before quitting.
    QTRY_VERIFY_WITH_TIMEOUT(rig.unit->loaderRecords().size() >= 2, Wait);
    QElapsedTimer timer;
    timer.start();
    rig.api->shutdown();
    const qint64 took = timer.elapsed();
    QVERIFY(rig.api->isFinished());
    // Allows 1000 ms of slack over one worker's stop limit; on failure the measured time is
    // printed.
    QVERIFY2(took <= Device_Api::WorkerStopLimitMs + 1000, qPrintable(QString::number(took)));
    // Fewer than 60 records received shows that the load was abandoned.
    QVERIFY(rig.unit->loaderRecords().size() < 60);
}

KV_TEST_MAIN(TestDeviceApiLm)
#include "tst_device_api_lm.moc"
