/*
 * Tests LinuxVolumeSource: which mount roots it lists, which root and device pairs count as keys,
 * and what a rescan emits. listsMountedRoots checks the static listing against QStorageInfo and
 * against a default-built source. keysOnlyOnBlockDevices builds rows from the temporary folder's
 * volume plus fixed cases that are not block devices, and feeds them to isOnBlockDevice.
 * rescanReportsChanges builds a source from a lambda over a captured list, changes the list, calls
 * rescan and checks the removed and arrived signals in their order.
 */
#include "devicelink/linuxvolumesource.h"
#include "support/kvtestmain.h"

#include <QDir>
#include <QDirIterator>
#include <QSignalSpy>
#include <QStorageInfo>

#include <sys/stat.h>

using namespace kvtest;

namespace {

// True only when stat succeeds and the node is a block device, so a missing path gives false.
bool isBlockDevice(const QByteArray &path)
{
    struct stat info = {};
    return ::stat(path.constData(), &info) == 0 && S_ISBLK(info.st_mode);
}

// A block device of this machine that the folder is not on; empty when there is none.
QByteArray otherBlockDevice(const QByteArray &notThis)
{
    struct stat mine = {};
    // The given device must stat; otherwise no comparison is possible and empty is returned.
    if (::stat(notThis.constData(), &mine) != 0)
        return {};
    // QDir::System is needed for device nodes to be listed at all.
    QDirIterator it(QStringLiteral("/dev"), QDir::System | QDir::Files);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        struct stat info = {};
        // Comparing st_rdev rather than the path skips any other name for the same device, because
        // stat follows links.
        if (::stat(path.constData(), &info) == 0 && S_ISBLK(info.st_mode) &&
            info.st_rdev != mine.st_rdev)
            return path;
    }
    return {};
}

} // namespace

class TestLinuxVolumeSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsMountedRoots();
    void keysOnlyOnBlockDevices_data();
    void keysOnlyOnBlockDevices();
    void rescanReportsChanges_data();
    void rescanReportsChanges();
};

void TestLinuxVolumeSource::listsMountedRoots()
{
    const QStringList roots = LinuxVolumeSource::mountedRoots();
    const QStorageInfo temporary(QDir::tempPath());
    // The temporary folder's root is listed exactly when isOnBlockDevice accepts it, whichever way
    // that goes on this machine.
    QCOMPARE(roots.contains(temporary.rootPath()),
             LinuxVolumeSource::isOnBlockDevice(temporary.rootPath(), temporary.device()));
    // No tmpfs (/dev/shm, the system's lock folder) is taken for a key.
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.fileSystemType() == "tmpfs")
            QVERIFY2(!roots.contains(volume.rootPath()), qPrintable(volume.rootPath()));
    }
    QStringList sorted = roots;
    sorted.sort();
    sorted.removeDuplicates();
    // The list must equal its sorted, deduplicated copy, so roots come sorted and unique.
    QCOMPARE(roots, sorted);
    QVERIFY(!roots.contains(QString()));

    LinuxVolumeSource source;
    // A default-built source reports the same roots as the static listing.
    QCOMPARE(source.roots(), roots);
}

void TestLinuxVolumeSource::keysOnlyOnBlockDevices_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<bool>("taken");
    const QStorageInfo temporary(QDir::tempPath());
    if (isBlockDevice(temporary.device())) {
        QTest::newRow("on its block device") << temporary.rootPath() << temporary.device() << true;
        const QByteArray other = otherBlockDevice(temporary.device());
        // A FUSE mount may give itself any device name.
        if (!other.isEmpty())
            QTest::newRow("names a block device it is not on")
                << temporary.rootPath() << other << false;
    }
    // Here the device is the bare word "tmpfs", not a path.
    QTest::newRow("tmpfs") << QStringLiteral("/dev/shm") << QByteArray("tmpfs") << false;
    QTest::newRow("a character device") << QDir::tempPath() << QByteArray("/dev/null") << false;
    QTest::newRow("no such device") << QDir::tempPath() << QByteArray("/dev/absent-disk") << false;
    // A regular folder's path as the device: neither under /dev nor a block device.
    QTest::newRow("outside /dev") << QDir::tempPath() << QFile::encodeName(QDir::tempPath())
                                  << false;
}

void TestLinuxVolumeSource::keysOnlyOnBlockDevices()
{
    QFETCH(QString, root);
    QFETCH(QByteArray, device);
    QFETCH(bool, taken);
    QCOMPARE(LinuxVolumeSource::isOnBlockDevice(root, device), taken);
}

void TestLinuxVolumeSource::rescanReportsChanges_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("arrived");
    // Order in the lists does not matter; "swapped" also has a duplicate /media/b that yields a
    // single arrival.
    QTest::newRow("unchanged") << QStringList{"/", "/media/a"} << QStringList{"/media/a", "/"}
                               << QStringList{} << QStringList{};
    QTest::newRow("one arrives") << QStringList{"/"} << QStringList{"/media/b", "/", "/media/a"}
                                 << QStringList{} << QStringList{"/media/a", "/media/b"};
    QTest::newRow("one goes") << QStringList{"/", "/media/a"} << QStringList{"/"}
                              << QStringList{"/media/a"} << QStringList{};
    QTest::newRow("swapped") << QStringList{"/", "/media/a"}
                             << QStringList{"/", "/media/b", "/media/b"} << QStringList{"/media/a"}
                             << QStringList{"/media/b"};
}

void TestLinuxVolumeSource::rescanReportsChanges()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, removed);
    QFETCH(QStringList, arrived);

    QStringList listed = before;
    // The lambda captures listed by reference, so the assignment before rescan is what the source
    // reads.
    LinuxVolumeSource source([&] { return listed; });
    QStringList events;
    connect(&source, &VolumeSource::removed, this,
            [&](const QString &root) { events << "-" + root; });
    connect(&source, &VolumeSource::arrived, this, [&](const QString &root) {
        events << "+" + root;
        QVERIFY(source.roots().contains(root)); // already listed when announced
    });

    listed = after;
    source.rescan();

    // All removals come before any arrival, each group in sorted order; for "one arrives" that is
    // "+/media/a" then "+/media/b".
    QStringList expected;
    for (const QString &root : removed)
        expected << "-" + root;
    for (const QString &root : arrived)
        expected << "+" + root;
    QCOMPARE(events, expected);
    // After rescan, roots equals the new listing sorted with duplicates dropped.
    after.sort();
    after.removeDuplicates();
    QCOMPARE(source.roots(), after);
}

KV_TEST_MAIN(TestLinuxVolumeSource)
#include "tst_linuxvolumesource.moc"
