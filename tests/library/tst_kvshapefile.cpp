/*
 * Checks KvShapeFile against shapefile pairs that ShapefileBuilder builds in memory and writes to
 * a temporary directory. Each pair is a .shp file and a .shx index with the same base name. Each
 * test writes the bytes, constructs KvShapeFile on the .shp path, calls open() and then reads
 * recordCount() or record(i). The data-driven cases change single fields of a valid two-record
 * map. Header and index fields are written big-endian and record content little-endian. The cases
 * show which damage makes open() fail and which makes record() return null or shorter polygons.
 */
#include "library/kvshapefile.h"
#include "support/kvtestmain.h"
#include "support/shapefilebuilder.h"

#include <QTemporaryDir>
#include <QtEndian>

using kvtest::rectangleRing;
using kvtest::ShapefileBuilder;

class TestKvShapeFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void open_data();
    void open();
    void readsRecordsInMapCoordinates();
    void recordsOutOfRangeOrDamaged_data();
    void recordsOutOfRangeOrDamaged();
    void failedOpenCanBeRetried();

private:
    // Record 0 is one 10-by-10 square. Record 1 is a square from (20,-5) to (30,5) with a smaller
    // ring inside it, so record 1 has two parts.
    static ShapefileBuilder twoRecords();
    static void save(const QString &path, const QByteArray &data);
};

ShapefileBuilder TestKvShapeFile::twoRecords()
{
    ShapefileBuilder b;
    b.addRecord("AA", {rectangleRing(0, 0, 10, 10)});
    b.addRecord("BB", {rectangleRing(20, -5, 30, 5), rectangleRing(22, -3, 24, -1)});
    return b;
}

// Writes the bytes as the whole file; a failed open or a short write fails the current test.
void TestKvShapeFile::save(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

void TestKvShapeFile::open_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("shp");
    QTest::addColumn<QByteArray>("shx");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("count");

    const ShapefileBuilder b = twoRecords();
    const QByteArray shp = b.shp(), shx = b.shx();
    // Byte 3 is the last byte of the big-endian word that starts the index header. Setting it to
    // 0x0D must still open, while 0x0B must not.
    QByteArray magic0D = shx, magic0B = shx;
    magic0D[3] = 0x0D;
    magic0B[3] = 0x0B;
    QByteArray longerLength = shx; // header claims one pair more than the file holds
    // Offset 24 holds the file length counted in 16-bit words, which is why the byte count is
    // halved.
    qToBigEndian<quint32>(quint32((shx.size() + 8) / 2), longerLength.data() + 24);
    QByteArray huge = shx;
    // A length close to 2^32 words, which open() must reject instead of deriving a record count
    // from it.
    qToBigEndian<quint32>(0xFFFFFFF0u, huge.data() + 24);

    QTest::newRow("good") << "map.shp" << shp << shx << true << 2;
    QTest::newRow("upper-case suffix") << "map.SHP" << shp << shx << true << 2;
    QTest::newRow("index magic 0D") << "map.shp" << shp << magic0D << true << 2;
    QTest::newRow("index magic 0B") << "map.shp" << shp << magic0B << false << 0;
    QTest::newRow("not a .shp path") << "map.dat" << shp << shx << false << 0;
    // 99 bytes is one short of the 100-byte header, so the header is incomplete.
    QTest::newRow("short shp header") << "map.shp" << shp.left(99) << shx << false << 0;
    QTest::newRow("short index header") << "map.shp" << shp << shx.left(99) << false << 0;
    QTest::newRow("length disagrees with pairs") << "map.shp" << shp << longerLength << false << 0;
    QTest::newRow("too many records") << "map.shp" << shp << huge << false << 0;
    // An empty index is never saved (see open()), so no .shx file exists at all.
    QTest::newRow("no index") << "map.shp" << shp << QByteArray() << false << 0;
    QTest::newRow("empty map") << "map.shp" << ShapefileBuilder().shp() << ShapefileBuilder().shx()
                               << true << 0;
}

void TestKvShapeFile::open()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, shp);
    QFETCH(QByteArray, shx);
    QFETCH(bool, opens);
    QFETCH(int, count);
    QTemporaryDir dir;
    const QString path = dir.filePath(fileName);
    save(path, shp);
    // The index name is built from completeBaseName, so "map.SHP" is paired with "map.shx".
    if (!shx.isEmpty())
        save(dir.filePath(QFileInfo(fileName).completeBaseName() + ".shx"), shx);
    KvShapeFile file(path);
    QCOMPARE(file.open(), opens);
    QCOMPARE(file.recordCount(), count);
    if (opens)
        QVERIFY(file.open()); // already open
}

void TestKvShapeFile::readsRecordsInMapCoordinates()
{
    QTemporaryDir dir;
    KvShapeFile file(twoRecords().write(dir.path()));
    QVERIFY(file.open());
    KvShapeRecord *second = file.record(1);
    QVERIFY(second);
    // The bounding box keeps the file's own coordinates, while the points of each part are
    // converted.
    QCOMPARE(second->minX, 20.0);
    QCOMPARE(second->maxX, 30.0);
    QCOMPARE(second->minY, -5.0);
    QCOMPARE(second->maxY, 5.0);
    // Corner (20,-5) becomes (200,95) and corner (30,5) becomes (210,85); the ring closes by
    // repeating its first point.
    QCOMPARE(second->parts.size(), 2);
    // x = longitude + 180, y = 90 - latitude; the hole stays a ring of its own.
    QCOMPARE(second->parts.at(0),
             QPolygonF({{200, 95}, {200, 85}, {210, 85}, {210, 95}, {200, 95}}));
    QCOMPARE(second->parts.at(1).size(), 5);
    // The hole's first corner (22,-3) maps to (202, 93).
    QCOMPARE(second->parts.at(1).first(), QPointF(202, 93));
    // boxContains works in map coordinates (x 200..210, y 85..95) even though minX..maxY hold
    // 20..30 and -5..5. So 199.999 falls just outside on the left.
    QVERIFY(second->boxContains(QPointF(200, 85))); // edges count as inside
    QVERIFY(second->boxContains(QPointF(210, 95)));
    QVERIFY(!second->boxContains(QPointF(199.999, 90)));
    // A repeated call returns the same object rather than a new parse.
    QCOMPARE(file.record(1), second); // cached
    QCOMPARE(file.record(0)->parts.size(), 1);
}

void TestKvShapeFile::recordsOutOfRangeOrDamaged_data()
{
    QTest::addColumn<QByteArray>("shp");
    QTest::addColumn<QByteArray>("shx");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("parts"); // -1: null record
    QTest::addColumn<QList<int>>("partSizes");

    const ShapefileBuilder b = twoRecords();
    const QByteArray shp = b.shp(), shx = b.shx();
    QTest::newRow("negative index") << shp << shx << -1 << -1 << QList<int>();
    QTest::newRow("index past the end") << shp << shx << 2 << -1 << QList<int>();

    QByteArray offsetPastEnd = shx;
    // The index header is 100 bytes and each entry is 8 bytes, so offset 108 is record 1's offset.
    // It is counted in 16-bit words, so size/2 points exactly at the end of the .shp file.
    qToBigEndian<quint32>(quint32(shp.size() / 2), offsetPastEnd.data() + 108);
    QTest::newRow("offset past the end") << shp << offsetPastEnd << 1 << -1 << QList<int>();

    // Record 0's content starts at 108: type, box, then part count at 144, point count at 148.
    QByteArray hugeCounts = shp;
    // A count of 0x7FFFFFFF points would need far more bytes than the file holds.
    qToLittleEndian<qint32>(0x7FFFFFFF, hugeCounts.data() + 148);
    QTest::newRow("point count beyond the file") << hugeCounts << shx << 0 << -1 << QList<int>();
    QByteArray negativeParts = shp;
    qToLittleEndian<qint32>(-1, negativeParts.data() + 144);
    QTest::newRow("negative part count") << negativeParts << shx << 0 << -1 << QList<int>();

    // Record 1 has two parts starting at 0 and 5 (10 points): a start of 7 for the second part
    // leaves 3 points; a start of 11 (past the points) an empty polygon; a first start of 6
    // (past the second start) an empty first polygon.
    const qsizetype starts1 = 100 + (8 + 4 + 32 + 8 + 4 + 5 * 16) + 8 + 4 + 32 + 8;
    // starts1 is worked out as follows. The file header takes 100 bytes. Record 0 then takes 8 for
    // its record header, 4 for the type, 32 for the box, 8 for the counts, 4 for one part start
    // and 5×16 for its points. Record 1's header, type, box and counts come next. The sum is where
    // record 1's part-start array begins.
    QByteArray laterStart = shp;
    // +4 selects the second part's start.
    qToLittleEndian<qint32>(7, laterStart.data() + starts1 + 4);
    QTest::newRow("part starts later") << laterStart << shx << 1 << 2 << QList<int>{7, 3};
    QByteArray startPastPoints = shp;
    qToLittleEndian<qint32>(11, startPastPoints.data() + starts1 + 4);
    QTest::newRow("part starts past the points")
        << startPastPoints << shx << 1 << 2 << QList<int>{0, 0};
    QByteArray startsReversed = shp;
    qToLittleEndian<qint32>(6, startsReversed.data() + starts1);
    QTest::newRow("first start after second")
        << startsReversed << shx << 1 << 2 << QList<int>{0, 5};
    QByteArray nanPoint = shp;
    // starts1 + 8 skips both 4-byte part starts and lands on the first point's x, which is set to
    // a NaN.
    qToLittleEndian<quint64>(0x7FF8000000000000ull, nanPoint.data() + starts1 + 8);
    QTest::newRow("not-a-number coordinate") << nanPoint << shx << 1 << -1 << QList<int>();
    // Dropping 8 bytes removes the y value of record 1's last point.
    QTest::newRow("truncated file") << shp.left(shp.size() - 8) << shx << 1 << -1 << QList<int>();
}

void TestKvShapeFile::recordsOutOfRangeOrDamaged()
{
    QFETCH(QByteArray, shp);
    QFETCH(QByteArray, shx);
    QFETCH(int, index);
    QFETCH(int, parts);
    QFETCH(QList<int>, partSizes);
    QTemporaryDir dir;
    save(dir.filePath("m.shp"), shp);
    save(dir.filePath("m.shx"), shx);
    KvShapeFile file(dir.filePath("m.shp"));
    QVERIFY(file.open());
    KvShapeRecord *record = file.record(index);
    if (parts < 0) {
        QVERIFY(!record);
        return;
    }
    QVERIFY(record);
    QCOMPARE(record->parts.size(), parts);
    for (int k = 0; k < parts; ++k)
        QCOMPARE(record->parts.at(k).size(), partSizes.at(k));
}

void TestKvShapeFile::failedOpenCanBeRetried()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("m.shp");
    save(path, twoRecords().shp());
    KvShapeFile file(path);
    QVERIFY(!file.open()); // index missing
    QVERIFY(!file.open()); // not mistaken for "already open"
    // Once the index exists, the same object opens without being constructed again.
    save(dir.filePath("m.shx"), twoRecords().shx());
    QVERIFY(file.open());
    QCOMPARE(file.recordCount(), 2);
    QVERIFY(file.record(1));
}

KV_TEST_MAIN(TestKvShapeFile)
#include "tst_kvshapefile.moc"
