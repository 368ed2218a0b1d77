// A USB key made to look like a ZRT key by someone else than its user: files that are symlinks
// to files elsewhere or to devices, FIFOs, folders linked out of the key and files far larger
// than a key's file can be. The key handler takes only the key's own regular files, never
// blocks on them, reads them within their format's bounds and writes nothing through a link.
#include "devicelink/zrt_layer.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/zrtkeyfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kvtest;

namespace {

// The name writeUpdate picks for data starting with "KVU", as the layer's writeUpdate_data rows
// show; the update written below starts so, which puts each row's trap exactly where the write
// goes.
const QString UpdateName = QStringLiteral("Korvane_update.kvsu");

QByteArray mileageLog()
{
    // 3 + 61 + 48 = 112 bytes starting with "MIL", a log well within bounds, so the link row is
    // refused because it is a link and not because of what it points to.
    return QByteArray("MIL") + QByteArray(61 + 2 * 24, '\x5a');
}

bool makeFifo(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // No process ever opens this FIFO for writing, so opening it for reading without O_NONBLOCK
    // would block forever; the FIFO rows expose any handler that opens it. False if mkfifo fails,
    // for example when the name already exists.
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool makeLink(const QString &target, const QString &link)
{
    QDir().mkpath(QFileInfo(link).absolutePath());
    // The target need not exist, which the dangling-link row relies on; only the folder that holds
    // the link is created.
    return QFile::link(target, link);
}

// A file of that size starting with head, its rest a hole.
bool makeSparse(const QString &path, const QByteArray &head, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Resizing past the written head leaves the rest as a hole, so even 480 MB takes almost no
    // disk; false if any of the three steps fails.
    return file.open(QIODevice::WriteOnly) && file.write(head) == head.size() && file.resize(size);
}

} // namespace

class TestZrtHostileKey : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void onlyTheKeysOwnSystemFile_data();
    void onlyTheKeysOwnSystemFile();
    void mileageLogBounds_data();
    void mileageLogBounds();
    void updateReplacesWhatHasItsName_data();
    void updateReplacesWhatHasItsName();

private:
    // One folder outside every volume, shared by all rows of all tests; rows name what they put
    // there after their data tag, so they never meet.
    QTemporaryDir m_elsewhere;
};

// Volume "e" holds what is no key; volume "f" behind it holds a sound key, which is the one
// taken: nothing on "e" stops the scan.
void TestZrtHostileKey::onlyTheKeysOwnSystemFile_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("system file links to a sound one elsewhere") << "link";
    QTest::newRow("system file links to /dev/zero") << "zero";
    QTest::newRow("system file is a FIFO") << "fifo";
    QTest::newRow("system file is a folder") << "folder";
    QTest::newRow("key folder links to a folder elsewhere") << "linked folder";
    // Three entries make a 112-byte system file, a 16-byte head plus 32 bytes each; 0x10000
    // entries of that size give 16 + 2,097,152 = 2,097,168 bytes, one entry more than the row's
    // 65535.
    QTest::newRow("system file larger than 65535 entries") << "large";
}

void TestZrtHostileKey::onlyTheKeysOwnSystemFile()
{
    QFETCH(QString, setup);
    auto *source = new FakeVolumeSource;
    const QString hostile = source->drive("e");
    const QString sound = source->drive("f");
    // A sound system file outside any volume, the target of the link rows; its folder is named per
    // row.
    const QString outside = m_elsewhere.filePath(QTest::currentDataTag());
    QVERIFY(writeZrtSystemFile(outside, zrtKeySystemFile()));
    // On drive e each row puts something other than the key's own regular file at this path, or
    // links the folder above it out of the volume.
    const QString system = QDir(hostile).filePath(ZrtKeySystem);
    if (setup == "link")
        QVERIFY(makeLink(QDir(outside).filePath(ZrtKeySystem), system));
    else if (setup == "zero")
        QVERIFY(makeLink(QStringLiteral("/dev/zero"), system));
    else if (setup == "fifo")
        QVERIFY(makeFifo(system));
    else if (setup == "folder")
        QVERIFY(QDir().mkpath(system));
    else if (setup == "linked folder")
        QVERIFY(makeLink(QDir(outside).filePath(".Korvane"), QDir(hostile).filePath(".Korvane")));
    else
        QVERIFY(makeSparse(system, zrtKeySystemFile().left(16), 16 + 32 * 0x10000));
    // Drive f is a plain sound key in every row, written only after e's setup.
    QVERIFY(writeZrtSystemFile(sound, zrtKeySystemFile()));
    // Mounted with false, neither arrival is announced, so the layer learns of both volumes only
    // from scanDrives below.
    source->mount("e", false);
    source->mount("f", false);

    ZRT_Layer layer(nullptr, source);
    QSignalSpy connected(&layer, &ZRT_Layer::stickConnected);
    layer.scanDrives();
    // Exactly one announcement: e comes first in the scan, is passed over, and the scan goes on to
    // f.
    QCOMPARE(connected.size(), 1);
    QCOMPARE(layer.keyRoot(), sound);

    // Nor is it taken when it arrives on its own.
    source->unmount("f");
    // With f gone there is no key: e is not taken as a fallback.
    QVERIFY(!layer.keyFound());
    // e is removed quietly and mounted again with its arrival announced, so it is judged on its
    // own as a newcomer.
    source->unmount("e", false);
    source->mount("e");
    QVERIFY(!layer.keyFound());
    QCOMPARE(connected.size(), 1);
}

void TestZrtHostileKey::mileageLogBounds_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("listed");     // hasMileageLog
    QTest::addColumn<qint64>("readSize"); // what readMileageLog delivers; -1: refused
    // The layer's bound on a log's size; the last three rows sit far over it, one byte over it and
    // exactly at it.
    const qint64 cap = ZRT_Layer::MaxMileageLogSize;
    // The link rows and the FIFO are not even listed by hasMileageLog, and their read is refused.
    QTest::newRow("links to a log elsewhere") << "link" << false << qint64(-1);
    QTest::newRow("links to /dev/zero") << "zero" << false << qint64(-1);
    QTest::newRow("FIFO") << "fifo" << false << qint64(-1);
    // The sparse files are listed, as regular files on the key; only the read weighs their size,
    // and only the one at the bound is delivered.
    QTest::newRow("sparse, 480 MB") << "sparse 480" << true << qint64(-1);
    QTest::newRow("one byte over the bound") << "sparse over" << true << qint64(-1);
    QTest::newRow("at the bound") << "sparse at" << true << cap;
}

void TestZrtHostileKey::mileageLogBounds()
{
    QFETCH(QString, setup);
    QFETCH(bool, listed);
    QFETCH(qint64, readSize);
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
    const QString log = QDir(root).filePath(ZrtKeyLog);
    // The sound log that the link row points to, outside the volume and named per row.
    const QString outside = m_elsewhere.filePath(QStringLiteral("log-") + QTest::currentDataTag());
    QVERIFY(writeFileAt(outside, "mileagelog", mileageLog()));
    const qint64 cap = ZRT_Layer::MaxMileageLogSize;
    if (setup == "link")
        QVERIFY(makeLink(QDir(outside).filePath("mileagelog"), log));
    else if (setup == "zero")
        QVERIFY(makeLink(QStringLiteral("/dev/zero"), log));
    else if (setup == "fifo")
        QVERIFY(makeFifo(log));
    else if (setup == "sparse 480")
        QVERIFY(makeSparse(log, "MIL", qint64(480) * 1000 * 1000));
    else if (setup == "sparse over")
        QVERIFY(makeSparse(log, "MIL", cap + 1));
    else
        QVERIFY(makeSparse(log, "MIL", cap));

    ZRT_Layer layer(nullptr, source);
    QSignalSpy ready(&layer, &ZRT_Layer::ready);
    // This mount is announced, so the key is taken on arrival without a scanDrives call.
    source->mount("k");
    QVERIFY(layer.keyFound());
    QCOMPARE(layer.hasMileageLog(), listed);
    // readMileageLog succeeds only in the row with a size, and mileageLogData then holds exactly
    // cap bytes; after a refusal it holds none.
    QCOMPARE(layer.readMileageLog(), readSize >= 0);
    QCOMPARE(layer.mileageLogData().size(), qMax<qint64>(readSize, 0));
    if (readSize >= 0) {
        QVERIFY(layer.mileageLogData().startsWith("MIL"));
        // ready follows a successful read later, so it is waited for here rather than counted at
        // once.
        QVERIFY(ready.wait(5000));
    } else {
        // After a refusal, waiting past the delay after which ready would have come shows that it
        // never comes.
        QVERIFY(waitPastZrtReadyDelay());
        QCOMPARE(ready.size(), 0);
    }
}

void TestZrtHostileKey::updateReplacesWhatHasItsName_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("written");
    // A link, a dangling link and a FIFO under the update's name are all replaced by a regular
    // file; a folder with contents is left alone and the write fails.
    QTest::newRow("symlink to a user's file") << "link" << true;
    QTest::newRow("dangling symlink") << "dangling" << true;
    QTest::newRow("FIFO") << "fifo" << true;
    QTest::newRow("folder") << "folder" << false;
}

void TestZrtHostileKey::updateReplacesWhatHasItsName()
{
    QFETCH(QString, setup);
    QFETCH(bool, written);
    auto *source = new FakeVolumeSource;
    const QString root = source->drive("k");
    QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
    const QString target = QDir(root).filePath(UpdateName);
    // One file per row outside the key, standing for the user's own file that the link row points
    // to.
    const QString usersName = QStringLiteral("thesis-") + QTest::currentDataTag();
    const QString usersFile = m_elsewhere.filePath(usersName);
    QVERIFY(writeFileAt(m_elsewhere.path(), usersName, "the user's own words"));
    if (setup == "link")
        QVERIFY(makeLink(usersFile, target));
    else if (setup == "dangling")
        QVERIFY(makeLink(m_elsewhere.filePath("absent/new"), target));
    else if (setup == "fifo")
        QVERIFY(makeFifo(target));
    else
        QVERIFY(QDir().mkpath(QDir(target).filePath("inside")));

    ZRT_Layer layer(nullptr, source);
    source->mount("k");
    QVERIFY(layer.keyFound());
    // 203 bytes; the "KVU" start makes writeUpdate target UpdateName.
    const QByteArray update = QByteArray("KVU") + QByteArray(200, 'u');
    QCOMPARE(layer.writeUpdate(update), written);

    // The user's file keeps its words and the dangling link's folder "absent" never appears: the
    // write replaced the entry on the key and did not go through it.
    QCOMPARE(readFileAt(m_elsewhere.path(), usersName), QByteArray("the user's own words"));
    QVERIFY(!QFile::exists(m_elsewhere.filePath("absent")));
    const QFileInfo entry(target);
    // In no row does the name stay a link afterwards.
    QCOMPARE(entry.isSymLink(), false);
    if (written) {
        QVERIFY(entry.isFile());
        QCOMPARE(readFileAt(root, UpdateName), update);
    } else {
        // The folder is not removed: its contents survive and writeUpdate reported failure.
        QVERIFY(QFileInfo(QDir(target).filePath("inside")).isDir());
    }
    // No temporary file is left beside it.
    QCOMPARE(
        QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
        (QStringList{".Korvane", UpdateName}));
}

KV_TEST_MAIN(TestZrtHostileKey)
#include "tst_zrt_hostilekey.moc"
