// Archives that would unpack to more than an update may hold, that pack too much into an entry
// or that lie about their entries: refused before or while they are read, leaving the target
// folder as it was.
#include "library/kvhelpers.h"
#include "support/kvtestmain.h"
#include "support/zipbuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

using namespace kvtest;

Q_DECLARE_METATYPE(QList<kvtest::RawZipEntry>)
Q_DECLARE_METATYPE(kvZipLimits)

namespace {

// Bounds below are multiples of this, so the sizes stay exact byte counts.
constexpr qint64 MiB = 1024 * 1024;

// Bytes deflate cannot pack: an entry of them is as large in the archive as unpacked.
QByteArray noise(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    // A fixed seed makes every run build the same archive, so a failing row can be reproduced.
    QRandomGenerator generator(42);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

RawZipEntry zeros(const QString &name, qint64 size)
{
    // The data is one 64 KiB block of zeros, and the third value is how often it repeats, as the
    // final size check reads it. For 16 MiB that is 256 copies, and a size that isn't a multiple
    // of 64 KiB is rounded down.
    return {name, QByteArray(64 * 1024, '\0'), size / (64 * 1024)};
}

QList<RawZipEntry> emptyFiles(int count)
{
    QList<RawZipEntry> entries;
    for (int i = 0; i < count; ++i)
        entries.append({QStringLiteral("f%1.bin").arg(i), {}});
    return entries;
}

QStringList tree(const QString &root)
{
    QStringList entries;
    // Hidden and system entries are included so that a leftover temporary file can't slip past the
    // comparison. Sorting makes the list independent of directory order.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

} // namespace

class TestZipLimits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void hostileArchives_data();
    void hostileArchives();
};

void TestZipLimits::hostileArchives_data()
{
    QTest::addColumn<QList<RawZipEntry>>("entries");
    QTest::addColumn<QByteArray>("archive"); // taken as it is instead of entries
    QTest::addColumn<kvZipLimits>("limits");
    QTest::addColumn<bool>("unpacked");

    // Default-constructed limits, taken as the device's own.
    const kvZipLimits device;
    // Small bounds, so that entries at and just past them stay small.
    const kvZipLimits small{1 * MiB, 4, 16, 64 * 1024};

    // The entry count is tried at its bound and one past it.
    QTest::newRow("as many entries as allowed")
        << emptyFiles(device.maxEntries) << QByteArray() << device << true;
    QTest::newRow("one entry too many")
        << emptyFiles(device.maxEntries + 1) << QByteArray() << device << false;
    QTest::newRow("an entry of the whole total")
        << QList<RawZipEntry>{{"a.bin", noise(small.maxTotalSize)}} << QByteArray() << small
        << true;
    QTest::newRow("an entry a byte over the total")
        << QList<RawZipEntry>{{"a.bin", noise(small.maxTotalSize + 4)}} << QByteArray() << small
        << false;
    // Here the refusal rests on the sum of two entries, 1200 KiB, and not on either one alone.
    QTest::newRow("two entries over the total together")
        << QList<RawZipEntry>{{"a.bin", noise(600 * 1024)}, {"b.bin", noise(600 * 1024)}}
        << QByteArray() << small << false;
    QTest::newRow("packed tightly up to the ratio-free size")
        << QList<RawZipEntry>{zeros("a.bin", device.ratioFreeSize)} << QByteArray() << device
        << true;
    QTest::newRow("a bomb: 16 MiB from 16 KiB")
        << QList<RawZipEntry>{zeros("a.tlx", 16 * MiB)} << QByteArray() << device << false;
    // 96 * 16 = 1536 copies of a 64 KiB block make 96 MiB, led by a TLX marker.
    QTest::newRow("a 96 MiB list in a small archive")
        << QList<RawZipEntry>{{"a.tlx", "TLX" + QByteArray(64 * 1024 - 3, '\0'), 96 * 16}}
        << QByteArray() << device << false;
    // This row and the two below give an entry a declared size that differs from its data, in the
    // way each row name tells.
    QTest::newRow("declares more than its data")
        << QList<RawZipEntry>{{"a.bin", "short data", 1, false, 1000}} << QByteArray() << device
        << false;
    QTest::newRow("declares less than its data")
        << QList<RawZipEntry>{{"a.bin", QByteArray(64 * 1024, 'y'), 256, false, 10}} << QByteArray()
        << device << false;
    QTest::newRow("stored, its two sizes disagree")
        << QList<RawZipEntry>{{"a.bin", "stored data", 1, true, 4000}} << QByteArray() << device
        << false;
    // Raw bytes replace the built archive here, and the entry list stays empty.
    QTest::newRow("a fuzzed archive with headers past its end")
        << QList<RawZipEntry>() << fuzzedZipArchive() << device << false;
}

void TestZipLimits::hostileArchives()
{
    QFETCH(QList<RawZipEntry>, entries);
    QFETCH(QByteArray, archive);
    QFETCH(kvZipLimits, limits);
    QFETCH(bool, unpacked);

    QTemporaryDir dir;
    const QString zip = dir.filePath("update.zip");
    // An empty archive column means the archive is built from the entry list.
    if (archive.isEmpty()) {
        QVERIFY(buildRawZip(zip, entries));
    } else {
        QFile file(zip);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(archive) == archive.size());
    }
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    // The file shares the entries' a.bin name, so a refused archive can be seen not to overwrite
    // it, and an accepted one to replace it.
    QFile kept(out + "/a.bin");
    QVERIFY(kept.open(QIODevice::WriteOnly) && kept.write("kept") == 4);
    kept.close();

    QCOMPARE(extractZip(zip, out, limits), unpacked);
    if (!unpacked) {
        // Nothing written, nothing half-written left behind, the old file as it was.
        QCOMPARE(tree(out), QStringList{"a.bin"});
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        return;
    }
    // Each entry must be on disk at its full unpacked size. Only the first copy of its data is
    // compared, which for repeated blocks checks the start of the file.
    for (const RawZipEntry &e : std::as_const(entries)) {
        QFile file(out + "/" + e.name);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.size(), e.data.size() * e.repeat);
        QCOMPARE(file.read(e.data.size()), e.data);
    }
}

KV_TEST_MAIN(TestZipLimits)
#include "tst_ziplimits.moc"
