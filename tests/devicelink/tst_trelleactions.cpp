// The Trelle unit's actions end to end through Device_Api against the simulated unit: log
// download and erase, list and module writes, software update, and their failures.
#include "devicelink/validateupdatefile.h"
#include "support/hexbuilder.h"
#include "support/kvtestmain.h"
#include "support/trellerig.h"

#include <atomic>

using namespace kvtest;
using Fault = SimulatedTrelleUnit::Fault;

namespace {
constexpr quint32 Block = 0x10000;
constexpr quint32 LastRecord = Block - 40;

// A log block: records from the start, and the last record slot filled when full.
QByteArray logBlock(int k, bool full)
{
    QByteArray b(Block, char(0xFF));
    b.replace(0, 24 * 100, patternBytes(24 * 100, quint32(k + 1)));
    if (full)
        b.replace(LastRecord, 24, patternBytes(24, quint32(k + 50)));
    return b;
}

QByteArray firmwareText(const QByteArray &tag, qsizetype size)
{
    QByteArray text = tag + " eerste regel\r\n";
    while (text.size() < size - kvFirmwareTrailerLineSize)
        text += "0123456789ABCDEF\r\n";
    text.truncate(size - kvFirmwareTrailerLineSize);
    return text + kvFirmwareTrailerLine;
}
// What the unit was asked besides the detection tick's keep-alive ping, which may fall into
// any wait.
QList<QByteArray> stepsBesidesPings(const TrelleRig &rig)
{
    QList<QByteArray> steps = rig.unit->steps();
    steps.removeAll("?");
    return steps;
}
} // namespace

class TestTrelleActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void logDownload_data();
    void logDownload();
    void eraseTakesOnlyDownloadedBlocks();
    void eraseNeedsACompletedDownload();
    void requestFromCompletionSlotIsTaken();
    void failedLogReadErasesNothing();
    void listWrite_data();
    void listWrite();
    void listProgressAndSlowListCommand();
    void listTooLargeIsRefused();
    void moduleWrites_data();
    void moduleWrites();
    void cauOnLargeUnit();
    void softwareUpdate();
    void softwareImageChecks_data();
    void softwareImageChecks();
    void lineRetries();
    void unplugMidWrite();
    void requestWhileBusy();
    void requestDuringPollRunsAfterIt();

private:
    bool ensureConnected();
    std::unique_ptr<TrelleRig> m_rig;
};

void TestTrelleActions::initTestCase()
{
    m_rig = std::make_unique<TrelleRig>(true);
    QVERIFY(m_rig->startAndWait());
}

void TestTrelleActions::cleanupTestCase()
{
    m_rig.reset();
}

bool TestTrelleActions::ensureConnected()
{
    // After a failure the unit is found again by its loader's ping at one of the next ticks.
    TrelleRig &rig = *m_rig;
    return QTest::qWaitFor(
        [&] { return rig.api->deviceType() == Device_Api::TrelleDevice && !rig.api->isBusy(); },
        15000);
}

void TestTrelleActions::init()
{
    TrelleRig &rig = *m_rig;
    rig.unit->clearFaults();
    rig.unit->setSilent(false);
    QVERIFY(ensureConnected());
    // A clean memory for every test: blank log ring and list blocks.
    for (int b = 10; b < 32; ++b)
        rig.unit->setListBlock(b, {});
    rig.unit->clearSteps();
    rig.progress->clear();
    rig.updateError->clear();
    rig.disconnected->clear();
}

// Ring blocks 10..15 as k = 0..5: which are used, which full, and the download order.
void TestTrelleActions::logDownload_data()
{
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<QList<int>>("full");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<QList<int>>("progress");
    QTest::newRow("all blank") << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("only block 10")
        << QList<int>{0} << QList<int>{} << QList<int>{0} << QList<int>{};
    QTest::newRow("12, 13 full, 14 current")
        << QList<int>{2, 3, 4} << QList<int>{2, 3} << QList<int>{2, 3, 4} << QList<int>{33, 66, 99};
    QTest::newRow("15, 10 full, 11 current")
        << QList<int>{5, 0, 1} << QList<int>{5, 0} << QList<int>{5, 0, 1} << QList<int>{};
    QTest::newRow("11, 12 full, none current")
        << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{};
    QTest::newRow("wrapped ring") << QList<int>{3, 4, 5, 0, 1} << QList<int>{3, 4, 5, 0}
                                  << QList<int>{3, 4, 5, 0, 1} << QList<int>{};
    QTest::newRow("all full") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 4, 5}
                              << QList<int>{1, 2, 3, 4, 5, 0} << QList<int>{};
}

void TestTrelleActions::logDownload()
{
    QFETCH(QList<int>, used);
    QFETCH(QList<int>, full);
    QFETCH(QList<int>, order);
    QFETCH(QList<int>, progress);
    TrelleRig &rig = *m_rig;
    for (int k : used)
        rig.unit->setListBlock(10 + k, logBlock(k, full.contains(k)));
    QVERIFY(rig.runAndWait([&] { return rig.api->readTrelleLog(); }));

    QByteArray expected;
    for (int k : order)
        expected += logBlock(k, full.contains(k));
    QCOMPARE(rig.api->lastReadData().size(), expected.size());
    QVERIFY(rig.api->lastReadData() == expected);
    // The read erases nothing: the log stays until it has been imported.
    for (int k = 0; k < 6; ++k)
        QCOMPARE(rig.unit->eraseCount(10 + k), 0);
    QCOMPARE(rig.api->trelleHasLogData(), !used.isEmpty());
    if (used.isEmpty()) {
        QVERIFY(!rig.api->eraseTrelleLog()); // nothing was downloaded
        return;
    }
    QVERIFY(rig.runAndWait([&] { return rig.api->eraseTrelleLog(); }));
    for (int k = 0; k < 6; ++k) {
        QCOMPARE(rig.unit->eraseCount(10 + k), used.contains(k) ? 1 : 0);
        QVERIFY(rig.unit->block(10 + k) == QByteArray(Block, char(0xFF)));
    }
    QVERIFY(!rig.api->trelleHasLogData());
    QVERIFY(!rig.api->eraseTrelleLog()); // once per download
    if (!progress.isEmpty()) {
        const QList<int> seen = progressValues(*rig.progress);
        for (int p : progress)
            QVERIFY2(seen.contains(p), qPrintable(QString::number(p)));
        QVERIFY(!seen.contains(100));
    }
    QCOMPARE(rig.api->deviceType(), int(Device_Api::TrelleDevice));
}

// Records the unit wrote into another block after the download are not erased with it.
void TestTrelleActions::eraseTakesOnlyDownloadedBlocks()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setListBlock(12, logBlock(2, true));
    rig.unit->setListBlock(13, logBlock(3, false));
    QVERIFY(rig.runAndWait([&] { return rig.api->readTrelleLog(); }));
    rig.unit->setListBlock(14, logBlock(4, false));
    QVERIFY(rig.runAndWait([&] { return rig.api->eraseTrelleLog(); }));
    QCOMPARE(rig.unit->eraseCount(12), 1);
    QCOMPARE(rig.unit->eraseCount(13), 1);
    QCOMPARE(rig.unit->eraseCount(14), 0);
    QVERIFY(rig.unit->block(14) == logBlock(4, false));
    QVERIFY(rig.api->trelleHasLogData());
}

// Without a completed download there is nothing the erase may take.
void TestTrelleActions::eraseNeedsACompletedDownload()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setListBlock(10, logBlock(0, false));
    QVERIFY(!rig.api->eraseTrelleLog());
    // A download that failed midway leaves nothing to erase either.
    rig.unit->addFault(Fault::Silence, "r", 8 + 100);
    rig.disconnected->clear();
    QVERIFY(rig.api->readTrelleLog());
    QTRY_VERIFY_WITH_TIMEOUT(rig.disconnected->count() > 0, 30000);
    QVERIFY(ensureConnected());
    QVERIFY(!rig.api->eraseTrelleLog());
    QVERIFY(rig.nextPing());
    QCOMPARE(rig.unit->eraseCount(10), 0);
}

// The panels chain their requests from the completion signal (read, then erase): the worker
// takes requests again before it reports done().
void TestTrelleActions::requestFromCompletionSlotIsTaken()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setListBlock(10, logBlock(0, false));
    std::atomic<int> answers{0};
    std::atomic<bool> taken{false};
    const auto chain = connect(
        rig.api.get(), &Device_Api::done, rig.api.get(),
        [&] {
            if (answers++ == 0)
                taken = rig.api->readTrelleLog();
        },
        Qt::DirectConnection);
    QVERIFY(rig.api->readTrelleLog());
    QTRY_COMPARE_WITH_TIMEOUT(answers.load(), 2, 30000);
    disconnect(chain);
    QVERIFY(taken);
    QVERIFY(rig.api->lastReadData() == logBlock(0, false));
}

// A read that fails midway erases nothing: the log stays on the unit for the next try.
void TestTrelleActions::failedLogReadErasesNothing()
{
    TrelleRig &rig = *m_rig;
    for (int k : {2, 3})
        rig.unit->setListBlock(10 + k, logBlock(k, k == 2));
    // Eight probes (six starts, two ends of used blocks), all of block 12, then into 13.
    rig.unit->addFault(Fault::Silence, "r", 8 + 2048 + 100);
    rig.disconnected->clear();
    const int doneBefore = int(rig.done->count());
    QVERIFY(rig.api->readTrelleLog());
    QTRY_VERIFY_WITH_TIMEOUT(rig.disconnected->count() > 0, 30000);
    QCOMPARE(rig.done->count(), doneBefore);
    QCOMPARE(rig.updateError->count(), 0);
    QCOMPARE(rig.unit->eraseCount(12) + rig.unit->eraseCount(13), 0);
    QVERIFY(rig.unit->block(12) == logBlock(2, true));
    QVERIFY(rig.unit->block(13) == logBlock(3, false));
    // Found again by its loader's ping, log still present.
    QVERIFY(rig.waitForInit());
    QVERIFY(rig.api->trelleHasLogData());
}

void TestTrelleActions::listWrite_data()
{
    QTest::addColumn<QByteArray>("software");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("taken");
    QTest::newRow("KTL on 0.0.151")
        << QByteArray("0.0.151") << QByteArray("KTL") << "a.ktl" << true << true;
    QTest::newRow("TL2 on 0.0.151")
        << QByteArray("0.0.151") << QByteArray("TL2") << "a.tl2" << true << false;
    QTest::newRow("TL2 on 0.0.152")
        << QByteArray("0.0.152") << QByteArray("TL2") << "a.tl2" << true << true;
    QTest::newRow("TL3 named .bin")
        << QByteArray("0.1.0") << QByteArray("TL3") << "a.bin" << true << true;
    QTest::newRow("TL3 not named .bin")
        << QByteArray("0.1.0") << QByteArray("TL3") << "a.tl3" << false << false;
}

void TestTrelleActions::listWrite()
{
    QFETCH(QByteArray, software);
    QFETCH(QByteArray, tag);
    QFETCH(QString, fileName);
    QFETCH(bool, accepted);
    QFETCH(bool, taken);
    TrelleRig &rig = *m_rig;
    // The software version is read again after every list write.
    rig.unit->setSoftwareAnswer(software);
    QVERIFY(rig.runAndWait([&] {
        bool ok = false;
        return rig.api->writeTrelleUpdate(SimulatedTrelleUnit::listFile({}, 100), "x.ktl", &ok);
    }));
    rig.unit->setListBlock(16, SimulatedTrelleUnit::listFile({{20, 1, "OLD"}}, 1000));
    rig.unit->setListBlock(24, SimulatedTrelleUnit::listFile({{20, 2, "OLD"}}, 1000));
    rig.unit->clearSteps();

    const QByteArray file =
        SimulatedTrelleUnit::listFile({{24, 3, "ABC"}, {25, 1, "XYZ"}}, 100000, tag);
    bool ok = !accepted;
    const int before = int(rig.done->count());
    const bool result = rig.api->writeTrelleUpdate(file, fileName, &ok);
    QCOMPARE(ok, accepted);
    QCOMPARE(result, taken);
    if (!taken) {
        QVERIFY(rig.nextPing());
        QCOMPARE(rig.done->count(), before);
        QVERIFY(stepsBesidesPings(rig).isEmpty());
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(rig.done->count() > before, 60000);
    QCOMPARE(rig.updateError->count(), 0);
    // Old lists in writable and erase-only blocks are gone; the new one is in 16 and 17,
    // every 64 KiB piece tagged "KTL".
    const QByteArray expected =
        SimulatedTrelleUnit::listFile({{24, 3, "ABC"}, {25, 1, "XYZ"}}, 100000, "KTL");
    QVERIFY(rig.unit->block(16) == expected.left(Block));
    QVERIFY(rig.unit->block(17).left(100000 - Block) == expected.mid(Block));
    QVERIFY(rig.unit->block(24) == QByteArray(Block, char(0xFF)));
    QCOMPARE(rig.unit->eraseCount(24), 1);
    QVERIFY(rig.unit->steps().contains("cg"));
    QStringList lists;
    for (const ComponentRecord &r : rig.api->componentRecords()) {
        if (r.type() == 200)
            lists << r.versionText();
    }
    QCOMPARE(lists, (QStringList{"ABC2024v3", "XYZ2025v1"}));
}

void TestTrelleActions::listProgressAndSlowListCommand()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setListCommandDelay(2700);
    const QByteArray file = SimulatedTrelleUnit::listFile({{24, 3, "ABC"}}, 100000);
    QVERIFY(rig.runAndWait([&] {
        bool ok = false;
        return rig.api->writeTrelleUpdate(file, "a.ktl", &ok);
    }));
    rig.unit->setListCommandDelay(0);
    const QList<int> seen = progressValues(*rig.progress);
    // The simulated progress ticks while the unit works on "cg"; the two blocks' spans
    // are 52 and 9 above the 20 points of the preparation.
    QVERIFY2(seen.contains(6) && seen.contains(7), qPrintable(QString::number(seen.size())));
    QVERIFY(seen.contains(72));
    QCOMPARE(seen.last(), 81);
}

// A list larger than the writable list blocks is refused before anything is changed.
void TestTrelleActions::listTooLargeIsRefused()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setListBlock(16, SimulatedTrelleUnit::listFile({{20, 1, "OLD"}}, 1000));
    bool ok = false;
    QVERIFY(!rig.api->writeTrelleUpdate(SimulatedTrelleUnit::listFile({}, 8 * Block + 1), "a.ktl",
                                        &ok));
    QVERIFY(ok);
    QVERIFY(rig.nextPing());
    QCOMPARE(rig.unit->eraseCount(16), 0);

    // Blocks whose start is not blank (not a list) shrink the room: refused before writing.
    for (int b = 17; b < 24; ++b)
        rig.unit->setListBlock(b, QByteArray(16, 'z'));
    QVERIFY(
        rig.api->writeTrelleUpdate(SimulatedTrelleUnit::listFile({}, Block + 10), "a.ktl", &ok));
    QTRY_COMPARE_WITH_TIMEOUT(rig.updateError->count(), 1, 30000);
    // The unit is given up after the error is told; the next test must not find it still
    // announced and take it for found.
    QTRY_VERIFY_WITH_TIMEOUT(rig.disconnected->count() > 0, 5000);
    QVERIFY(!rig.unit->steps().contains("<data>"));
    QCOMPARE(rig.unit->eraseCount(16), 0); // the old list is still there
}

void TestTrelleActions::moduleWrites_data()
{
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("first");
    QTest::addColumn<bool>("taken");
    QTest::newRow("TU") << QByteArray("TU") << 100000 << 26 << true;
    QTest::newRow("RK") << QByteArray("RK") << 70000 << 28 << true;
    QTest::newRow("TU exactly two blocks") << QByteArray("TU") << int(2 * Block) << 26 << true;
    QTest::newRow("TU over two blocks") << QByteArray("TU") << int(2 * Block + 1) << 26 << false;
    QTest::newRow("CAU on a 2 MiB unit") << QByteArray("CAU") << 5000 << 32 << false;
}

void TestTrelleActions::moduleWrites()
{
    QFETCH(QByteArray, tag);
    QFETCH(int, size);
    QFETCH(int, first);
    QFETCH(bool, taken);
    TrelleRig &rig = *m_rig;
    const QByteArray file = tag == "CAU" ? "CAU" + patternBytes(size - 3) : firmwareText(tag, size);
    // Old content in the target blocks must not shine through.
    rig.unit->setFlash(quint32(26) * Block, QByteArray(4 * Block, char(0x0F)));
    bool ok = false;
    if (!taken) {
        QVERIFY(!rig.api->writeTrelleUpdate(file, "m.txt", &ok));
        QVERIFY(ok);
        QVERIFY(rig.nextPing());
        QVERIFY(!rig.unit->steps().contains("lb"));
        return;
    }
    QVERIFY(rig.runAndWait([&] { return rig.api->writeTrelleUpdate(file, "m.txt", &ok); }));
    QCOMPARE(rig.updateError->count(), 0);
    QVERIFY(rig.unit->flash().mid(qsizetype(first) * Block, size) == file);
    QCOMPARE(rig.unit->eraseCount(first), 1);
    QCOMPARE(rig.unit->eraseCount(first + 1), size > int(Block) ? 1 : 0);
    QCOMPARE(progressValues(*rig.progress).last(),
             size > int(Block) && size < int(2 * Block) ? 99 : 100);
}

void TestTrelleActions::cauOnLargeUnit()
{
    TrelleRig rig(true);
    rig.unit->setHardwareVersion(4);
    QVERIFY(rig.startAndWait());
    const QByteArray file = "CAU" + patternBytes(3 * Block);
    bool ok = false;
    QVERIFY(rig.runAndWait([&] { return rig.api->writeTrelleUpdate(file, "c.bin", &ok); }));
    QVERIFY(rig.unit->flash().mid(32 * Block, file.size()) == file);
    QCOMPARE(rig.unit->eraseCount(35), 1); // the last 3 bytes
    QCOMPARE(rig.unit->eraseCount(36), 0);
}

// Software from a HEX image: a segment over two blocks and two segments in one block keep
// every byte; each touched block is erased exactly once; the new version is read back.
void TestTrelleActions::softwareUpdate()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setFlash(0, QByteArray(7 * Block, char(0x33)));
    const QByteArray a = patternBytes(0x10000 + 0x100, 1); // block 0 into block 1
    const QByteArray b = patternBytes(0x200, 2);           // block 1 again, after a gap
    const QByteArray c = patternBytes(0x300, 3);           // block 6
    const QByteArray hex = hexData(0x80000000, a) + hexData(0x80018000, b) +
                           hexData(0x80060000, c) + ":00000001FF\r\n";
    rig.unit->setSoftwareAnswer("0.0.160");
    bool accepted = false;
    QVERIFY(rig.runAndWait([&] { return rig.api->updateTrelleFirmware(hex, &accepted); }));
    QVERIFY(accepted);
    QCOMPARE(rig.updateError->count(), 0);
    const QByteArray flash = rig.unit->flash();
    QVERIFY(flash.mid(0, a.size()) == a);
    QVERIFY(flash.mid(0x18000, b.size()) == b);
    QVERIFY(flash.mid(0x60000, c.size()) == c);
    QVERIFY(flash.mid(a.size(), 0x18000 - a.size()) == QByteArray(0x18000 - a.size(), char(0xFF)));
    for (int block : {0, 1, 6})
        QCOMPARE(rig.unit->eraseCount(block), 1);
    for (int block : {2, 3, 4, 5})
        QCOMPARE(rig.unit->eraseCount(block), 0);
    QVERIFY(flash.mid(2 * Block, Block) == QByteArray(Block, char(0x33)));
    QCOMPARE(findType(rig.api->componentRecords(), 9)->versionText(), QString("0.0.160"));
    rig.unit->setSoftwareAnswer("0.0.152");
}

void TestTrelleActions::softwareImageChecks_data()
{
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("accepted");
    const QByteArray data = patternBytes(64);
    QTest::newRow("last extended address 0x80060000") << hexFile(0x80060000, data) << true;
    QTest::newRow("last extended address 0x80070000") << hexFile(0x80070000, data) << false;
    QTest::newRow("below 0x80000000") << hexFile(0x7FFF0000, data) << false;
    QTest::newRow("an earlier address out of range")
        << hexData(0x80070000, data) + hexFile(0x80000000, data) << false;
    QTest::newRow("aliased beyond the image")
        << hexData(0x80400000, data) + hexFile(0x80010000, data) << false;
    QTest::newRow("no extended address")
        << QByteArray(":0400000001020304F2\r\n:00000001FF\r\n") << false;
    QTest::newRow("bad checksum") << QByteArray(":020000048000FA\r\n") << false;
    QTest::newRow("empty image")
        << QByteArray(":020000048000FA\r\n:00000001FF\r\n").replace("FA", "7A") << false;
}

void TestTrelleActions::softwareImageChecks()
{
    QFETCH(QByteArray, hex);
    QFETCH(bool, accepted);
    TrelleRig &rig = *m_rig;
    bool flag = !accepted;
    const int before = int(rig.done->count());
    const bool taken = rig.api->updateTrelleFirmware(hex, &flag);
    QCOMPARE(flag, accepted);
    QCOMPARE(taken, accepted);
    if (taken)
        QTRY_VERIFY_WITH_TIMEOUT(rig.done->count() > before && !rig.api->isBusy(), 30000);
    else
        QVERIFY(stepsBesidesPings(rig).isEmpty());
}

// A data line answered wrongly is sent again; three wrong answers fail the write.
void TestTrelleActions::lineRetries()
{
    TrelleRig &rig = *m_rig;
    const QByteArray file = firmwareText("TU", 3000);
    rig.unit->addFault(Fault::WrongReply, "<data>", 5);
    bool ok = false;
    QVERIFY(rig.runAndWait([&] { return rig.api->writeTrelleUpdate(file, "t.txt", &ok); }));
    QVERIFY(rig.unit->flash().mid(26 * Block, file.size()) == file);

    for (int i = 0; i < 3; ++i)
        rig.unit->addFault(Fault::WrongReply, "<data>", 7);
    QVERIFY(rig.api->writeTrelleUpdate(file, "t.txt", &ok));
    QTRY_COMPARE_WITH_TIMEOUT(rig.updateError->count(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.disconnected->count() > 0, 5000);
    rig.disconnected->clear();
}

// Pulled out in the middle of a write: updateError and a disconnect, never done().
void TestTrelleActions::unplugMidWrite()
{
    TrelleRig &rig = *m_rig;
    rig.unit->addFault(Fault::Unplug, "<data>", 40);
    const int doneBefore = int(rig.done->count());
    bool ok = false;
    QVERIFY(rig.api->writeTrelleUpdate(firmwareText("RK", 5000), "r.txt", &ok));
    QTRY_COMPARE_WITH_TIMEOUT(rig.updateError->count(), 1, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(rig.disconnected->count() > 0, 5000);
    QCOMPARE(rig.done->count(), doneBefore);
    rig.disconnected->clear();
    rig.replug();
    QVERIFY(rig.waitForInit());
}

// A second request while an action runs is refused at once, without waiting.
void TestTrelleActions::requestWhileBusy()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setListBlock(10, logBlock(0, true));
    rig.unit->setListBlock(11, logBlock(1, false));
    QVERIFY(rig.api->readTrelleLog());
    QTRY_VERIFY_WITH_TIMEOUT(rig.api->isBusy(), 5000);
    bool ok = false;
    QVERIFY(!rig.api->readTrelleLog());
    QVERIFY(!rig.api->writeTrelleUpdate(firmwareText("TU", 100), "t.txt", &ok));
    // Refused while the download still runs (it runs for seconds), not after waiting for it.
    QVERIFY(rig.api->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.api->isBusy(), 30000);
    QCOMPARE(rig.api->lastReadData().size(), qsizetype(2 * Block));
}

// A request made while only a poll runs is taken at once and runs when the poll ends. It is
// made from inside the poll's ping, before the unit answers: the poll certainly runs then,
// and a request that waited for the poll's end would never come back.
void TestTrelleActions::requestDuringPollRunsAfterIt()
{
    TrelleRig &rig = *m_rig;
    rig.unit->setListBlock(10, logBlock(0, false));
    const int before = int(rig.done->count());
    std::atomic<int> taken{-1};
    rig.unit->onNextStep("?", [&] { taken = rig.api->readTrelleLog() ? 1 : 0; });
    QTRY_VERIFY_WITH_TIMEOUT(taken.load() >= 0, 15000);
    QCOMPARE(taken.load(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(rig.done->count() > before, 30000);
    QVERIFY(rig.api->lastReadData() == logBlock(0, false));
}

KV_TEST_MAIN(TestTrelleActions)
#include "tst_trelleactions.moc"
