/*
 * Tests ZRT_Layer from its static parsers up to its life with a volume source: the system file's
 * exact-size rules and the component fields read from it, which drive becomes the key on a scan or
 * on arrival and removal, and the order of the signals that announce it. The calls that act on the
 * key, namely listing, reading and rotating the mileage log and writing updates, must refuse and
 * change nothing when there is no current key, and where they succeed they emit ready only later.
 * Each test writes key files into the drive folders of a new FakeVolumeSource and hands the source
 * to a new layer. Mounts with false are not announced, so in those tests only scanDrives finds the
 * drives.
 */
#include "devicelink/zrt_layer.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/readonlyfolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <thread>

using namespace kvtest;

namespace {

// A type-11 component entry built from two fixed byte arrays; componentList checks the texts and
// id the layer derives from them.
const QByteArray ZrtSoftware = zrtComponentEntry(11, QByteArray("\x00\x04\x01\x02\x1f\x00\x70", 7),
                                                 QByteArray("\x01\x00\x0c\xff\x00\x00\x00\x07", 8));

QByteArray validSystemFile()
{
    // A one-entry system file, the plain key of these tests, so componentRecords has size 1 for
    // it.
    return zrtSystemFile({ZrtSoftware});
}

// Records the layer's signals in the order they came.
class SignalLog : public QObject
{
public:
    // The connections use this object as context, so they end with it; events keeps the order of
    // emission, which the tests compare whole.
    explicit SignalLog(ZRT_Layer *layer)
    {
        connect(layer, &ZRT_Layer::stickConnected, this, [this] { events << "connected"; });
        connect(layer, &ZRT_Layer::initDone, this, [this] { events << "initDone"; });
        connect(layer, &ZRT_Layer::stickDisconnected, this, [this] { events << "disconnected"; });
    }
    QStringList events;
};

// Every entry, hidden ones such as .Korvane included, sorted by name, so folder contents can be
// compared as lists.
QStringList dirEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class TestZrtLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void systemFileValidity_data();
    void systemFileValidity();
    void componentList();
    void scanAtStart_data();
    void scanAtStart();
    void scanInAnotherThread();
    void arrivalAndRemoval();
    void secondKeyWhileCurrent();
    void emptyRootIsNoKey();
    void keyCallsNeedCurrentKey_data();
    void keyCallsNeedCurrentKey();
    void readMileageLog();
    void rotation_data();
    void rotation();
    void rotationWithoutLog();
    void writeUpdate_data();
    void writeUpdate();
    void writeUpdateReplacesOldFile();
    void writeUpdateToReadOnlyKey();
};

void TestZrtLayer::systemFileValidity_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("count");
    const QByteArray three = zrtSystemFile({ZrtSoftware, ZrtSoftware, zrtListEntry(1, 2, "AB")});
    // The 112 bytes of three entries must match exactly: the rows below with one byte more or one
    // byte less are refused.
    QTest::newRow("three entries, 112 bytes") << three << true << 3;
    QTest::newRow("three entries, 113 bytes") << three + '\0' << false << 0;
    QTest::newRow("three entries, 111 bytes") << three.chopped(1) << false << 0;
    // DEX over the first three bytes keeps the size right, yet the file is refused, so the start
    // is checked as well.
    QTest::newRow("DEX") << QByteArray("DEX") + three.mid(3) << false << 0;
    QTest::newRow("no entries") << zrtSystemFile({}) << true << 0;
    QTest::newRow("empty file") << QByteArray() << false << 0;
    // The three starting bytes alone, without the rest of the file, are refused.
    QTest::newRow("only DEV") << QByteArray("DEV") << false << 0;
    QByteArray big = zrtSystemFile({ZrtSoftware});
    big[5] = 1; // 257 entries claimed, one present
    // The count now disagrees with the one entry present, so the file is refused.
    QTest::newRow("count high byte") << big << false << 0;
}

void TestZrtLayer::systemFileValidity()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, valid);
    QFETCH(int, count);

    // The list starts with one default record: a refused file must leave it as it is (size 1),
    // while an accepted one replaces it with exactly its entries (0 for the no-entries file)
    // instead of appending.
    QList<ComponentRecord> components{ComponentRecord()};
    QCOMPARE(ZRT_Layer::parseSystemFile(content, &components), valid);
    QCOMPARE(components.size(), valid ? count : 1);

    // The same file on a drive decides whether the drive is a key.
    auto *source = new FakeVolumeSource;
    ZRT_Layer layer(nullptr, source);
    // Mounted silently and found only by scanDrives; even a valid file with no entries makes the
    // drive a key.
    QVERIFY(writeZrtSystemFile(source->mount("c", false), content));
    layer.scanDrives();
    QCOMPARE(layer.keyFound(), valid);
}

void TestZrtLayer::componentList()
{
    const QByteArray kos = zrtComponentEntry(1, QByteArray("\x07\x00\x01\x06\x03\x00\x17", 7),
                                             QByteArray("\x00\x00\x00\x00\x00\x00\x00\x00", 8));
    QList<ComponentRecord> list;
    QVERIFY(ZRT_Layer::parseSystemFile(zrtSystemFile({ZrtSoftware, zrtListEntry(12, 3, "AB"), kos}),
                                       &list));
    QCOMPARE(list.size(), 3);

    // These fields of the type-11 entry all come from ZrtSoftware's two byte arrays; it is not a
    // named entry.
    const ComponentRecord &zrt = list.at(0);
    QCOMPARE(zrt.type(), 11);
    QCOMPARE(zrt.hardwareText(), QString("0.4"));
    QCOMPARE(zrt.versionText(), QString("1.2.31"));
    QCOMPARE(zrt.byte10(), quint8(0x70));
    QCOMPARE(zrt.regionVariant(), 0);
    QCOMPARE(zrt.id().toString(), QString("1.0.12.255.0.0.0.7"));
    QVERIFY(!zrt.isNamed());

    // zrtListEntry(12, 3, "AB") becomes type 200, named, with both numbers kept and a version text
    // of the name, 12, "v" and 3.
    const ComponentRecord &trapList = list.at(1);
    QCOMPARE(trapList.type(), 200);
    QVERIFY(trapList.isNamed());
    QCOMPARE(trapList.listNumberA(), quint16(12));
    QCOMPARE(trapList.listNumberB(), quint16(3));
    QCOMPARE(trapList.versionText(), QString("AB12v3"));

    // kos, third in the file, is third in the list: entries keep file order.
    const ComponentRecord &main = list.at(2);
    QCOMPARE(main.type(), 1);
    QCOMPARE(main.hardwareMajor(), quint8(7));
    QCOMPARE(main.versionText(), QString("1.6.03"));
    QCOMPARE(main.qxRevision(), 2);
}

void TestZrtLayer::scanAtStart_data()
{
    QTest::addColumn<QStringList>("drives");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no drives") << QStringList{} << QStringList{} << QString();
    QTest::newRow("drive without key") << QStringList{"c"} << QStringList{} << QString();
    QTest::newRow("one key") << QStringList{"c", "e"} << QStringList{"e"} << "e";
    // e is mounted first, yet c is the one taken.
    QTest::newRow("two keys, first wins") << QStringList{"e", "c"} << QStringList{"e", "c"} << "c";
}

void TestZrtLayer::scanAtStart()
{
    QFETCH(QStringList, drives);
    QFETCH(QStringList, keys);
    QFETCH(QString, expected);

    auto *source = new FakeVolumeSource;
    for (const QString &drive : drives) {
        const QString root = source->mount(drive, false);
        if (keys.contains(drive))
            QVERIFY(writeZrtSystemFile(root, validSystemFile()));
    }
    ZRT_Layer layer(nullptr, source);
    SignalLog log(&layer);
    layer.scanDrives();

    if (expected.isEmpty()) {
        QVERIFY(!layer.keyFound());
        QVERIFY(layer.keyRoot().isEmpty());
        // With no key nothing is emitted and the component list stays empty.
        QVERIFY(log.events.isEmpty());
        QVERIFY(layer.componentRecords().isEmpty());
    } else {
        QCOMPARE(layer.keyRoot(), source->drive(expected));
        // stickConnected always precedes initDone.
        QCOMPARE(log.events, (QStringList{"connected", "initDone"}));
        QCOMPARE(layer.componentRecords().size(), 1);
    }
    // A second scan announces the current key again, even with an earlier key added.
    QVERIFY(writeZrtSystemFile(source->mount("a", false), validSystemFile()));
    layer.scanDrives();
    if (expected.isEmpty()) {
        // With no earlier key, the newly added drive a becomes the key and the first pair of
        // signals comes now.
        QCOMPARE(layer.keyRoot(), source->drive("a"));
        QCOMPARE(log.events, (QStringList{"connected", "initDone"}));
    } else {
        QCOMPARE(layer.keyRoot(), source->drive(expected));
        // The current key is kept and its pair of signals comes a second time.
        QCOMPARE(log.events, (QStringList{"connected", "initDone", "connected", "initDone"}));
    }
}

void TestZrtLayer::scanInAnotherThread()
{
    auto *source = new FakeVolumeSource;
    QVERIFY(writeZrtSystemFile(source->mount("c", false), validSystemFile()));
    ZRT_Layer layer(nullptr, source);
    // A receiver in the scanning thread may call back into the layer.
    int componentsSeen = -1;
    // With DirectConnection the lambda runs in the scanner thread during the emit; -1 would remain
    // if it never ran, and 1 shows the record was in place when initDone went out.
    connect(
        &layer, &ZRT_Layer::initDone, &layer,
        [&] { componentsSeen = int(layer.componentRecords().size()); }, Qt::DirectConnection);
    std::thread scanner([&] { layer.scanDrives(); });
    // The thread is joined before the checks, so its writes to componentsSeen are complete.
    scanner.join();
    QVERIFY(layer.keyFound());
    QCOMPARE(componentsSeen, 1);
}

void TestZrtLayer::arrivalAndRemoval()
{
    auto *source = new FakeVolumeSource;
    ZRT_Layer layer(nullptr, source);
    SignalLog log(&layer);
    layer.scanDrives();

    // An announced drive without a system file emits nothing.
    source->mount("d"); // no key on it
    QVERIFY(log.events.isEmpty());

    const QString key = source->drive("e");
    QVERIFY(writeZrtSystemFile(key, validSystemFile()));
    source->mount("e");
    QCOMPARE(log.events, (QStringList{"connected", "initDone"}));
    QCOMPARE(layer.keyRoot(), key);

    source->unmount("d"); // another drive goes: the key stays
    QCOMPARE(log.events.size(), 2);
    QVERIFY(layer.keyFound());

    source->unmount("e");
    // Only removing the key's own drive disconnects it, and the root is then cleared.
    QCOMPARE(log.events, (QStringList{"connected", "initDone", "disconnected"}));
    QVERIFY(!layer.keyFound());
    QVERIFY(layer.keyRoot().isEmpty());

    // Plugged in again, it is found again.
    source->mount("e");
    // Plugged in again, it emits a second connected and initDone pair: 2 + 1 + 2 = 5 events.
    QCOMPARE(log.events.size(), 5);
}

void TestZrtLayer::secondKeyWhileCurrent()
{
    auto *source = new FakeVolumeSource;
    ZRT_Layer layer(nullptr, source);
    SignalLog log(&layer);
    const QString first = source->drive("f");
    const QString second = source->drive("g");
    QVERIFY(writeZrtSystemFile(first, validSystemFile()));
    // The second key carries two entries, so componentRecords tells the keys apart: 1 for f, 2 for
    // g.
    QVERIFY(writeZrtSystemFile(second, zrtSystemFile({ZrtSoftware, zrtListEntry(1, 1, "NL")})));

    source->mount("f");
    source->mount("g");
    // g arriving while f is the key emits nothing and does not change the key.
    QCOMPARE(log.events, (QStringList{"connected", "initDone"}));
    QCOMPARE(layer.keyRoot(), first);
    QCOMPARE(layer.componentRecords().size(), 1);

    source->unmount("g");
    // Removing a drive that is not the key emits nothing.
    QCOMPARE(log.events.size(), 2);
    QCOMPARE(layer.keyRoot(), first);

    // The second key, still present when the first goes, becomes the key.
    source->mount("g");
    // g was passed over while f was the key; f's removal emits disconnected and then g's own pair.
    source->unmount("f");
    QCOMPARE(log.events,
             (QStringList{"connected", "initDone", "disconnected", "connected", "initDone"}));
    QCOMPARE(layer.keyRoot(), second);
    QCOMPARE(layer.componentRecords().size(), 2);
}

void TestZrtLayer::emptyRootIsNoKey()
{
    auto *source = new FakeVolumeSource;
    ZRT_Layer layer(nullptr, source);
    SignalLog log(&layer);
    // Emitted by hand with an empty path; neither arrival nor removal of it may change the layer.
    Q_EMIT source->arrived(QString());
    Q_EMIT source->removed(QString());
    QVERIFY(log.events.isEmpty());
    QVERIFY(!layer.keyFound());
    QVERIFY(!layer.hasMileageLog());
    QVERIFY(!layer.writeUpdate("KVU data"));
}

void TestZrtLayer::keyCallsNeedCurrentKey_data()
{
    QTest::addColumn<QString>("situation");
    QTest::newRow("never found") << "never found";
    QTest::newRow("system file gone") << "system file gone";
    QTest::newRow("key removed") << "key removed";
}

void TestZrtLayer::keyCallsNeedCurrentKey()
{
    QFETCH(QString, situation);
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    // The log and a backup exist in every situation, so a call that ignored the key state would
    // find something to act on.
    QVERIFY(writeFileAt(root, ".Korvane/mileagelog", "LOG"));
    QVERIFY(writeFileAt(root, ".Korvane/mileagelog.bckup1", "B1"));
    ZRT_Layer layer(nullptr, source);
    QSignalSpy ready(&layer, &ZRT_Layer::ready);

    // In the two later situations the key was real and a read had succeeded before it stopped
    // being current.
    if (situation != "never found") {
        QVERIFY(writeZrtSystemFile(root, validSystemFile()));
        source->mount("k");
        QVERIFY(layer.keyFound());
        QVERIFY(layer.readMileageLog()); // leaves data that a refused read must clear
        QVERIFY(ready.wait(5000));
        // The first ready is dropped, so only emissions after this point are counted.
        ready.clear();
        if (situation == "system file gone")
            QVERIFY(QFile::remove(root + "/.Korvane/system"));
        else
            source->unmount("k");
    }
    // Snapshot of both folders after the situation is set up; nothing below may change them.
    const QStringList before = dirEntries(root) + dirEntries(root + "/.Korvane");

    // Every call refuses; in the system file gone case the volume is still mounted, so the missing
    // system file alone is enough to refuse.
    QVERIFY(!layer.hasMileageLog());
    QVERIFY(!layer.readMileageLog());
    QVERIFY(layer.mileageLogData().isEmpty());
    QVERIFY(!layer.rotateMileageLog());
    QVERIFY(!layer.writeUpdate("KVU update"));

    QCOMPARE(dirEntries(root) + dirEntries(root + "/.Korvane"), before);
    QCOMPARE(readFileAt(root, ".Korvane/mileagelog"), QByteArray("LOG"));
    QCOMPARE(readFileAt(root, ".Korvane/mileagelog.bckup1"), QByteArray("B1"));
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(ready.size(), 0);
}

void TestZrtLayer::readMileageLog()
{
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, validSystemFile()));
    // 51 bytes starting with MIL.
    const QByteArray mil = QByteArray("MIL") + QByteArray(48, '\x5a');
    QVERIFY(writeFileAt(root, ".Korvane/mileagelog", mil));
    ZRT_Layer layer(nullptr, source);
    QSignalSpy ready(&layer, &ZRT_Layer::ready);
    source->mount("k");

    QVERIFY(layer.hasMileageLog());
    QVERIFY(layer.readMileageLog());
    QCOMPARE(layer.mileageLogData(), mil);
    QCOMPARE(ready.size(), 0); // announced later, not during the call
    QVERIFY(ready.wait(5000));
    QCOMPARE(ready.size(), 1);

    // Without a log: false, the old data is gone and nothing is announced.
    QVERIFY(QFile::remove(root + "/.Korvane/mileagelog"));
    // hasMileageLog reflects the file as it is now, not as it was at mount.
    QVERIFY(!layer.hasMileageLog());
    QVERIFY(!layer.readMileageLog());
    QVERIFY(layer.mileageLogData().isEmpty());
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(ready.size(), 1);
}

void TestZrtLayer::rotation_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::newRow("no backups") << QList<int>{};
    QTest::newRow("1") << QList<int>{1};
    QTest::newRow("1, 2") << QList<int>{1, 2};
    QTest::newRow("1, 2, 3") << QList<int>{1, 2, 3};
    QTest::newRow("all four") << QList<int>{1, 2, 3, 4};
    // Worked case {1, 4}: the log becomes bckup1 and the old bckup1 becomes bckup2, while bckup3
    // and bckup4 end up absent.
    QTest::newRow("1 and 4") << QList<int>{1, 4};
    // Worked case {1, 3}: bckup1 is the log, bckup2 the old 1, bckup3 absent, bckup4 the old 3;
    // each backup moves up one and no gap is closed.
    QTest::newRow("gap at 2") << QList<int>{1, 3};
}

void TestZrtLayer::rotation()
{
    QFETCH(QList<int>, existing);
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, validSystemFile()));
    QVERIFY(writeFileAt(root, ".Korvane/mileagelog", "current log"));
    for (int n : existing)
        QVERIFY(writeFileAt(root, QString(".Korvane/mileagelog.bckup%1").arg(n),
                            QByteArray::number(n)));
    ZRT_Layer layer(nullptr, source);
    QSignalSpy ready(&layer, &ZRT_Layer::ready);
    source->mount("k");

    QVERIFY(layer.rotateMileageLog());
    QVERIFY(ready.wait(5000));

    // Expected result: the log as backup 1, each backup n below 4 moved to n + 1, and the old
    // backup 4 dropped.
    QMap<int, QByteArray> expected{{1, "current log"}};
    for (int n : existing) {
        if (n < 4)
            expected[n + 1] = QByteArray::number(n);
    }
    // After rotation the log itself is gone, so it is no longer listed.
    QVERIFY(!QFile::exists(root + "/.Korvane/mileagelog"));
    QVERIFY(!layer.hasMileageLog());
    for (int n = 1; n <= 4; ++n) {
        const QString name = QString(".Korvane/mileagelog.bckup%1").arg(n);
        QCOMPARE(QFile::exists(QDir(root).filePath(name)), expected.contains(n));
        if (expected.contains(n))
            QCOMPARE(readFileAt(root, name), expected.value(n));
    }
}

void TestZrtLayer::rotationWithoutLog()
{
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, validSystemFile()));
    QVERIFY(writeFileAt(root, ".Korvane/mileagelog.bckup1", "B1"));
    ZRT_Layer layer(nullptr, source);
    QSignalSpy ready(&layer, &ZRT_Layer::ready);
    source->mount("k");

    // With no log nothing shifts: bckup1 keeps its content, no bckup2 appears and ready is not
    // emitted.
    QVERIFY(!layer.rotateMileageLog());
    QCOMPARE(readFileAt(root, ".Korvane/mileagelog.bckup1"), QByteArray("B1"));
    QVERIFY(!QFile::exists(root + "/.Korvane/mileagelog.bckup2"));
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(ready.size(), 0);
}

void TestZrtLayer::writeUpdate_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("target");
    QTest::newRow("KVU") << QByteArray("KVU package") << "Korvane_update.kvsu";
    QTest::newRow("TLX") << QByteArray("TLX list") << "Korvane_update.tlx";
    QTest::newRow("BLT") << QByteArray("BLT data") << "Korvane_data.kvbl";
    // RK and TUN2 data get a name only when a line ends in CRLF; RK data without such a line gets
    // none.
    QTest::newRow("RK") << QByteArray("RK eerste regel\r\n1234\r\n")
                        << "Korvane_firmware_update.qri_wen";
    QTest::newRow("TUN2") << QByteArray("TUN2 eerste regel\r\n")
                          << "Korvane_firmware_update.qri_tun2";
    // TL3 and TU get no name, and neither does empty data.
    QTest::newRow("TL3 has no target") << QByteArray("TL3 list") << QString();
    QTest::newRow("TU has no target") << QByteArray("TU eerste regel\r\n") << QString();
    QTest::newRow("RK without its line") << QByteArray("RK firmware") << QString();
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestZrtLayer::writeUpdate()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, target);
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, validSystemFile()));
    ZRT_Layer layer(nullptr, source);
    QSignalSpy ready(&layer, &ZRT_Layer::ready);
    source->mount("k");

    // updateFileName is the mapping on its own; writeUpdate succeeds exactly when it yields a
    // name.
    QCOMPARE(ZRT_Layer::updateFileName(data), target);
    QCOMPARE(layer.writeUpdate(data), !target.isEmpty());
    if (target.isEmpty()) {
        // An unnamed payload creates nothing beside .Korvane, and no ready follows.
        QCOMPARE(dirEntries(root), QStringList{".Korvane"});
        QVERIFY(waitPastZrtReadyDelay());
        QCOMPARE(ready.size(), 0);
    } else {
        QCOMPARE(dirEntries(root), (QStringList{".Korvane", target}));
        QCOMPARE(readFileAt(root, target), data);
        QVERIFY(ready.wait(5000));
    }
}

void TestZrtLayer::writeUpdateReplacesOldFile()
{
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, validSystemFile()));
    QVERIFY(writeFileAt(root, "Korvane_update.tlx", QByteArray(10000, 'o')));
    ZRT_Layer layer(nullptr, source);
    source->mount("k");
    QVERIFY(layer.writeUpdate("TLX new"));
    // The old 10000-byte file is replaced whole: only the seven new bytes remain, none of the old
    // tail.
    QCOMPARE(readFileAt(root, "Korvane_update.tlx"), QByteArray("TLX new"));
}

void TestZrtLayer::writeUpdateToReadOnlyKey()
{
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, validSystemFile()));
    QVERIFY(writeFileAt(root, "Korvane_update.kvsu", "old update"));
    ZRT_Layer layer(nullptr, source);
    QSignalSpy ready(&layer, &ZRT_Layer::ready);
    source->mount("k");

    // Makes the key's root read-only; where that has no effect the test is skipped instead of
    // passing without checking anything.
    ReadOnlyFolder readOnly(root);
    if (!readOnly.isEffective())
        QSKIP("The folder cannot be made read-only here");
    QVERIFY(!layer.writeUpdate("KVU new update"));
    QVERIFY(!layer.writeUpdate("BLT data"));
    // Both writes fail, the old update keeps its content and no other file, temporary or not,
    // appears beside it.
    QCOMPARE(readFileAt(root, "Korvane_update.kvsu"), QByteArray("old update"));
    QCOMPARE(dirEntries(root), (QStringList{".Korvane", "Korvane_update.kvsu"}));
    QVERIFY(waitPastZrtReadyDelay());
    QCOMPARE(ready.size(), 0);
}

KV_TEST_MAIN(TestZrtLayer)
#include "tst_zrt_layer.moc"
