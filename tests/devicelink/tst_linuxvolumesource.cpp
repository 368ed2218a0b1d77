#include "devicelink/linuxvolumesource.h"
#include "support/kvtestmain.h"

#include <QSignalSpy>
#include <QStorageInfo>

using namespace kvtest;

class TestLinuxVolumeSource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listsMountedRoots();
    void rescanReportsChanges_data();
    void rescanReportsChanges();
};

void TestLinuxVolumeSource::listsMountedRoots()
{
    const QStringList roots = LinuxVolumeSource::mountedRoots();
    QVERIFY(roots.contains(QStorageInfo(QDir::tempPath()).rootPath()));
    QStringList sorted = roots;
    sorted.sort();
    sorted.removeDuplicates();
    QCOMPARE(roots, sorted);
    QVERIFY(!roots.contains(QString()));

    LinuxVolumeSource source;
    QCOMPARE(source.roots(), roots);
}

void TestLinuxVolumeSource::rescanReportsChanges_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<QStringList>("arrived");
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

    QStringList expected;
    for (const QString &root : removed)
        expected << "-" + root;
    for (const QString &root : arrived)
        expected << "+" + root;
    QCOMPARE(events, expected);
    after.sort();
    after.removeDuplicates();
    QCOMPARE(source.roots(), after);
}

KV_TEST_MAIN(TestLinuxVolumeSource)
#include "tst_linuxvolumesource.moc"
