// Finding and bringing up a Trelle unit through Device_Api over a simulated bridge: from its
// boot ROM, with its loader already running, and when it fails, falls silent or is unplugged.
#include "devicelink/heximage.h"
#include "devicelink/hexreader.h"
#include "support/kvtestmain.h"
#include "support/trellerig.h"

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>

using namespace kvtest;
using Fault = SimulatedTrelleUnit::Fault;

namespace {
QByteArray loaderImageBytes()
{
    QFile file(":/device_api/TRELLE_BootLoader.hex");
    file.open(QIODevice::ReadOnly);
    HexImage image(0x10000, 1);
    HexReader(&image).readAll(&file);
    return image.data();
}
} // namespace

class TestTrelleBringUp : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fromBootRom();
    void loaderAlreadyRunning();
    void unitInformation_data();
    void unitInformation();
    void failedIdentityIsNotAnnounced();
    void silentUnitIsLostAndFoundAgain();
    void unplugDuringUpload();
    void refusedWithoutUnit();
    void shutdownDuringWrite();
    void refusedRateChange();
};

void TestTrelleBringUp::fromBootRom()
{
    TrelleRig rig;
    rig.unit->setUnitTable(
        {SimulatedTrelleUnit::unitEntry(4, QByteArray("\x00\x04\x01\x02\x03\x00\x00", 7), "TU-ID"),
         SimulatedTrelleUnit::unitEntry(200, "abcdefg", {})});
    rig.unit->setListBlock(16,
                           SimulatedTrelleUnit::listFile({{24, 3, "ABC"}, {25, 1, "XYZ"}}, 4096));
    rig.unit->setFlash(11 * 0x10000, QByteArray(24, 'x')); // a log record
    QVERIFY(rig.startAndWait());

    QCOMPARE(rig.connected->count(), 1);
    QCOMPARE(rig.connected->at(0).at(0).toInt(), 2);
    QCOMPARE(rig.unit->state(), SimulatedTrelleUnit::State::Loader);
    // What reached the unit's RAM is the carried loader image, in one acknowledged segment.
    QCOMPARE(rig.unit->uploadedRam(), loaderImageBytes());
    const QList<QByteArray> steps = rig.unit->steps();
    QVERIFY(steps.contains("W 1073741824 216"));
    QVERIFY(steps.indexOf("U 15774") < steps.indexOf("G 1073741824 A"));
    QCOMPARE(steps.count("<data>"), 5);
    QCOMPARE(steps.count("<sum>"), 1);
    const QList<int> percents = progressValues(*rig.progress);
    QCOMPARE(percents.mid(percents.size() - 3), (QList<int>{97, 98, 99}));
    QVERIFY(std::is_sorted(percents.begin(), percents.end()));

    const ComponentRecords list = rig.api->componentRecords();
    QCOMPARE(list.size(), 4); // the TU module, the unit itself, two lists
    QCOMPARE(list[0].type(), 4);
    QCOMPARE(list[0].versionText(), QString("1.2.03"));
    QCOMPARE(list[1].type(), 9);
    QCOMPARE(list[1].id().toString(), QString("1.2.3.4.5.6.7.8"));
    QCOMPARE(list[1].versionText(), QString("0.0.152"));
    QCOMPARE(list[1].hardwareText(), QString("0.3"));
    QCOMPARE(list[1].byte10(), quint8(1)); // NL_ZRA
    QCOMPARE(list[2].versionText(), QString("ABC2024v3"));
    QCOMPARE(list[3].versionText(), QString("XYZ2025v1"));
    QVERIFY(rig.api->trelleHasLogData());
    QVERIFY(rig.api->supportsNewTrapola());
}

void TestTrelleBringUp::loaderAlreadyRunning()
{
    TrelleRig rig(true);
    QVERIFY(rig.startAndWait());
    QVERIFY(rig.unit->uploadedRam().isEmpty());
    QVERIFY(!rig.unit->steps().contains("U 15774"));
    QVERIFY(!rig.api->trelleHasLogData());
    QVERIFY(findType(rig.api->componentRecords(), 9));
}

void TestTrelleBringUp::unitInformation_data()
{
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<int>("hardware");
    QTest::addColumn<QByteArray>("region");
    QTest::addColumn<QByteArray>("software");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("version");
    QTest::addColumn<int>("regionCode");
    QTest::addColumn<bool>("newTrapola");
    QTest::newRow("nine serial parts")
        << QByteArray("1.2.3.4.5.6.7.8.9") << 3 << QByteArray("UK_FULL") << QByteArray("0.0.151")
        << "1.2.3.4.5.6.7.8"
        << "0.0.151" << 0 << false;
    QTest::newRow("unknown region: version from the table")
        << QByteArray("7.x.300") << 4 << QByteArray("UNKNOWN region") << QByteArray("9.9.9")
        << "7.0.44.0.0.0.0.0"
        << "0.2.05" << 255 << false;
    QTest::newRow("two-part software version")
        << QByteArray("1") << 3 << QByteArray("EU_ZLA x") << QByteArray("1.2") << "1.0.0.0.0.0.0.0"
        << "0.2.05" << 2 << false;
    QTest::newRow("negative parts")
        << QByteArray("1") << 3 << QByteArray("NL_ZRA") << QByteArray("1.-2.3") << "1.0.0.0.0.0.0.0"
        << "1.0.03" << 1 << true;
}

void TestTrelleBringUp::unitInformation()
{
    QFETCH(QByteArray, serial);
    QFETCH(int, hardware);
    QFETCH(QByteArray, region);
    QFETCH(QByteArray, software);
    QFETCH(QString, id);
    QFETCH(QString, version);
    QFETCH(int, regionCode);
    QFETCH(bool, newTrapola);
    TrelleRig rig(true);
    rig.unit->setSerialAnswer(serial);
    rig.unit->setHardwareVersion(hardware);
    rig.unit->setRegionAnswer(region);
    rig.unit->setSoftwareAnswer(software);
    rig.unit->setUnitTable(
        {SimulatedTrelleUnit::unitEntry(9, QByteArray("\x00\x00\x00\x02\x05\x00\x00", 7), {})});
    QVERIFY(rig.startAndWait());
    const ComponentRecord *own = findType(rig.api->componentRecords(), 9);
    QVERIFY(own);
    QCOMPARE(own->id().toString(), id);
    QCOMPARE(own->versionText(), version);
    QCOMPARE(int(own->byte10()), regionCode);
    QCOMPARE(own->hardwareText(), QString("0.%1").arg(hardware));
    QCOMPARE(rig.api->supportsNewTrapola(), newTrapola);
}

// A unit that cannot tell its serial number is not announced with an all-zero identity;
// the next poll finds it properly.
void TestTrelleBringUp::failedIdentityIsNotAnnounced()
{
    TrelleRig rig(true);
    rig.unit->addFault(Fault::WrongReply, "SN");
    QVERIFY(rig.startAndWait());
    QCOMPARE(rig.connected->count(), 1);
    QCOMPARE(rig.initDone->count(), 1);
    QVERIFY(rig.unit->steps().contains("fault:SN"));
    QCOMPARE(findType(rig.api->componentRecords(), 9)->id().toString(), QString("1.2.3.4.5.6.7.8"));
}

void TestTrelleBringUp::silentUnitIsLostAndFoundAgain()
{
    TrelleRig rig(true);
    QVERIFY(rig.startAndWait());
    rig.unit->setSilent(true);
    QTRY_COMPARE_WITH_TIMEOUT(rig.disconnected->count(), 1, 10000);
    QCOMPARE(rig.api->deviceType(), 0);
    QVERIFY(rig.api->componentRecords().isEmpty());
    rig.unit->setSilent(false);
    QVERIFY(rig.waitForInit());
    QCOMPARE(rig.connected->count(), 2);
}

// Pulled out in the middle of the loader upload: the unit is lost; plugged in again it is
// brought up from its boot ROM.
void TestTrelleBringUp::unplugDuringUpload()
{
    TrelleRig rig;
    rig.unit->addFault(Fault::Unplug, "<data>", 3);
    rig.api->start();
    QTRY_VERIFY_WITH_TIMEOUT(rig.disconnected->count() >= 1, 10000);
    QCOMPARE(rig.initDone->count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(rig.api->deviceType(), 0, 5000);
    rig.replug();
    QVERIFY(rig.waitForInit());
    QCOMPARE(rig.unit->uploadedRam(), loaderImageBytes());
}

void TestTrelleBringUp::refusedWithoutUnit()
{
    auto backend = std::make_shared<SimBridgeBackend>();
    Device_Api api(nullptr, backend);
    bool accepted = true;
    QVERIFY(!api.readTrelleLog());
    QVERIFY(!api.updateTrelleFirmware(":00000001FF\r\n", &accepted));
    QVERIFY(!accepted);
    QVERIFY(!api.trelleHasLogData());
    api.start();
    QVERIFY(!api.readTrelleLog());
    accepted = true;
    QVERIFY(!api.writeTrelleUpdate("KTL", "list.bin", &accepted));
    api.shutdown();
    QVERIFY(!api.readTrelleLog());
}

// Quitting while a write runs: the worker ends the write at its next exchange and the
// thread stops in bounded time, without being terminated.
void TestTrelleBringUp::shutdownDuringWrite()
{
    TrelleRig rig(true);
    QVERIFY(rig.startAndWait());
    rig.unit->setListCommandDelay(1500);
    bool accepted = false;
    QVERIFY(rig.api->writeTrelleUpdate(SimulatedTrelleUnit::listFile({{24, 1, "ABC"}}, 200000),
                                       "list.ktl", &accepted));
    QTRY_VERIFY_WITH_TIMEOUT(rig.unit->steps().contains("cg"), 10000);
    QElapsedTimer timer;
    timer.start();
    rig.api->shutdown();
    QVERIFY(!rig.api->isRunning());
    QVERIFY(timer.elapsed() < 12000);
}

// A bridge that refuses a rate change: the worker does not talk on at a rate it did not set,
// so the unit is not taken as found until rate changes work again.
void TestTrelleBringUp::refusedRateChange()
{
    TrelleRig rig(true);
    QVERIFY(rig.startAndWait());
    rig.unit->setSilent(true);
    QTRY_VERIFY_WITH_TIMEOUT(rig.disconnected->count() > 0, 15000);
    rig.backend->faults().setFailing(SimCall::BaudRate, true);
    rig.unit->setSilent(false);
    // Two polls, each refused at its rate changes.
    const int refused = rig.backend->faults().calls(SimCall::BaudRate);
    QTRY_VERIFY_WITH_TIMEOUT(rig.backend->faults().calls(SimCall::BaudRate) >= refused + 4, 15000);
    QCOMPARE(rig.connected->count(), 1);
    rig.backend->faults().setFailing(SimCall::BaudRate, false);
    QVERIFY(rig.waitForInit());
    QCOMPARE(rig.connected->count(), 2);
}

KV_TEST_MAIN(TestTrelleBringUp)
#include "tst_trellebringup.moc"
