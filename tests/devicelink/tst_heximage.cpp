/*
 * Tests HexImage and HexReader: the reader parses Intel HEX lines into an image of fixed capacity,
 * and the image keeps the written bytes, the base and offset set by extended address records, the
 * entry from a start record, and a list of segments. Single lines go through parseLine and whole
 * texts through readAll. Data-driven rows list each input with the result expected, and the image
 * is checked afterwards. This shows both what is refused and what a refusal leaves behind.
 */
#include "devicelink/heximage.h"
#include "devicelink/hexreader.h"
#include "support/hexbuilder.h"
#include "support/kvtestmain.h"

#include <QBuffer>

using namespace kvtest;
using Segment = HexImage::Segment;
// Lets QTest columns and QCOMPARE hold a list of segments, which segments_data needs.
Q_DECLARE_METATYPE(QList<Segment>)

namespace {
// The loader image holds 64 KiB and the software image 2 MiB; the rows below test these limits.
constexpr quint32 LoaderCapacity = 0x10000;
constexpr quint32 SoftwareCapacity = 0x200000;

// Wraps the text in a read-only QBuffer for readAll; the files rows show reading stops at the
// first refused line and returns false.
bool readText(HexImage &image, const QByteArray &text)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    return HexReader(&image).readAll(&buffer);
}
} // namespace

class TestHexImage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void singleLines_data();
    void singleLines();
    void files_data();
    void files();
    void extendedAddresses_data();
    void extendedAddresses();
    void segments_data();
    void segments();
    void failedLineLeavesImage();
    void getDataBounds();
    void clearResets();
    void bootLoaderResource();
};

// One line into an empty software image: accepted or not.
void TestHexImage::singleLines_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ok");
    QTest::newRow("data") << hexRecord(0, 0x10, "\x01\x02\x03") << true;
    QTest::newRow("empty data record") << hexRecord(0, 0, {}) << true;
    QTest::newRow("lower-case hex") << hexRecord(0, 0x10, "\xAB").toLower() << true;
    QTest::newRow("end of file") << QByteArray(":00000001FF") << true;
    // The end-of-file record is accepted even with a wrong checksum, unlike the data and address
    // records below.
    QTest::newRow("end of file, wrong checksum") << QByteArray(":0000000100") << true;
    QTest::newRow("start linear address")
        << hexRecord(5, 0, QByteArray::fromHex("00000100")) << true;
    // Type 3 (start segment address) and type 6, which Intel HEX does not define, are refused.
    QTest::newRow("type 3") << hexRecord(3, 0, QByteArray::fromHex("00000100")) << false;
    QTest::newRow("type 6") << hexRecord(6, 0, QByteArray::fromHex("0000")) << false;
    QTest::newRow("no colon") << hexRecord(0, 0, "\x01").mid(1).prepend(';') << false;
    QTest::newRow("blank") << QByteArray() << false;
    // Eleven characters is the shortest line: colon, two for count, four for address, two for
    // type, two for checksum.
    QTest::newRow("shorter than 11") << QByteArray(":00000001F") << false;
    QTest::newRow("shorter than count says") << hexRecord(0, 0, "\x01\x02").chopped(2) << false;
    QTest::newRow("wrong checksum") << QByteArray(":0100000001FD") << false;
    QTest::newRow("non-hex data") << QByteArray(":01000000G1FE") << false;
    QTest::newRow("non-hex count") << QByteArray(":0X000000011E") << false;
    QTest::newRow("non-hex address") << QByteArray(":01000Z0001FE") << false;
    QTest::newRow("non-hex checksum") << QByteArray(":0100000001FZ") << false;
    // Address records must carry exactly their own byte count: two for types 4 and 2, four for
    // type 5.
    QTest::newRow("linear address, count 1") << hexRecord(4, 0, "\x80") << false;
    QTest::newRow("segment address, count 4")
        << hexRecord(2, 0, QByteArray::fromHex("10000000")) << false;
    QTest::newRow("start address, count 2")
        << hexRecord(5, 0, QByteArray::fromHex("0100")) << false;
    QTest::newRow("linear address, bad checksum") << QByteArray(":0200000480007B") << false;
}

void TestHexImage::singleLines()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, ok);
    // A fresh image per row, so no row sees another row's base or written bytes.
    HexImage image(SoftwareCapacity, 32);
    QCOMPARE(HexReader(&image).parseLine(line), ok);
}

void TestHexImage::files_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("data");
    // a writes 11 22 at address 0 and b writes 33 at 2, so every complete read yields 11 22 33.
    const QByteArray a = hexRecord(0, 0, "\x11\x22") + "\r\n";
    const QByteArray b = hexRecord(0, 2, "\x33") + "\r\n";
    QTest::newRow("two records") << a + b + ":00000001FF\r\n" << true << QByteArray("\x11\x22\x33");
    QTest::newRow("no final line end") << a + b.trimmed() << true << QByteArray("\x11\x22\x33");
    QTest::newRow("white space around lines")
        << "  " + a + "\t" + b << true << QByteArray("\x11\x22\x33");
    QTest::newRow("end of file with wrong checksum")
        << a + ":0000000100\r\n" + b << true << QByteArray("\x11\x22\x33");
    // An end-of-file record does not stop the read; later records still land.
    QTest::newRow("records after end of file are read")
        << a + ":00000001FF\r\n" + b << true << QByteArray("\x11\x22\x33");
    // For the failing rows, the expected data is what was written before the refused line.
    QTest::newRow("blank line between records")
        << a + "\r\n" + b << false << QByteArray("\x11\x22");
    QTest::newRow("type 3 record")
        << a + hexRecord(3, 0, QByteArray::fromHex("00000100")) + "\r\n" + b << false
        << QByteArray("\x11\x22");
    // Address 1 was already written by a, so the record is an overlap and is refused.
    QTest::newRow("overlapping records") << a + hexRecord(0, 1, "\x44") + "\r\n"
                                         << false << QByteArray("\x11\x22");
    // Empty text succeeds and leaves data() empty, since nothing was written.
    QTest::newRow("empty text") << QByteArray() << true << QByteArray();
}

void TestHexImage::files()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, data);
    HexImage image(LoaderCapacity, 1);
    QCOMPARE(readText(image, text), ok);
    QCOMPARE(image.data(), data);
}

void TestHexImage::extendedAddresses_data()
{
    QTest::addColumn<quint32>("capacity");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<quint32>("base");
    QTest::addColumn<quint32>("offset");
    // Each row pairs an address record with the base it sets and the offset where address 0 then
    // lands. For example, in the 2 MiB image 0x8006 gives offset 0x60000, while 0x8040 comes back
    // round to offset 0.
    QTest::newRow("linear 0") << SoftwareCapacity << QByteArray(":020000040000FA") << 0u << 0u;
    QTest::newRow("linear 0x8000")
        << SoftwareCapacity << QByteArray(":0200000480007A") << 0x80000000u << 0u;
    QTest::newRow("linear 0x8006")
        << SoftwareCapacity << hexRecord(4, 0, "\x80\x06") << 0x80060000u << 0x60000u;
    QTest::newRow("linear 0x8040 wraps")
        << SoftwareCapacity << hexRecord(4, 0, "\x80\x40") << 0x80400000u << 0u;
    QTest::newRow("segment 0x1000")
        << SoftwareCapacity << QByteArray(":020000021000EC") << 0x10000u << 0x10000u;
    QTest::newRow("loader RAM") << LoaderCapacity << hexRecord(4, 0, QByteArray::fromHex("4000"))
                                << 0x40000000u << 0u;
    // Offset 0x10000 equals the loader capacity, so the data record below is refused.
    QTest::newRow("loader 0x4001")
        << LoaderCapacity << hexRecord(4, 0, "\x40\x01") << 0x40010000u << 0x10000u;
}

void TestHexImage::extendedAddresses()
{
    QFETCH(quint32, capacity);
    QFETCH(QByteArray, line);
    QFETCH(quint32, base);
    QFETCH(quint32, offset);
    HexImage image(capacity, capacity == LoaderCapacity ? 1 : 32);
    QVERIFY(HexReader(&image).parseLine(line));
    QCOMPARE(image.base(), base);
    QCOMPARE(image.offset(), offset);
    QVERIFY(image.hasBase());
    // A data record lands at offset + address, or fails when that is beyond the capacity.
    const bool fits = offset + 0x20 <= capacity;
    QCOMPARE(image.addData(0x10, "\xAA"), fits);
    if (fits)
        QCOMPARE(image.getData(offset + 0x10, 1), QByteArray("\xAA"));
}

void TestHexImage::segments_data()
{
    QTest::addColumn<quint32>("capacity");
    QTest::addColumn<int>("split");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QList<Segment>>("expected");

    // Segments are written {length, start}. 0x10010 bytes split into a full 64 KiB segment at 0
    // and 16 bytes at 0x10000.
    QTest::newRow("0..0x1000F in 16-byte records")
        << SoftwareCapacity << 32 << hexData(0x80000000, patternBytes(0x10010))
        << QList<Segment>{{0x10000, 0}, {16, 0x10000}};
    // A record that crosses the 64 KiB limit: the new segment starts at the limit.
    QTest::newRow("record crossing the limit")
        << SoftwareCapacity << 32
        << hexData(0x80000000, patternBytes(0xFFF8)) + hexRecord(0, 0xFFF8, patternBytes(16, 7))
        << QList<Segment>{{0x10000, 0}, {8, 0x10000}};
    // The bytes at 0x100 and 0x101 are contiguous and merge, while the gap after 0x01 starts a new
    // segment.
    QTest::newRow("gap starts a segment")
        << SoftwareCapacity << 32
        << hexRecord(0, 0, "\x01\x02") + "\n" + hexRecord(0, 0x100, "\x03") + "\n" +
               hexRecord(0, 0x101, "\x04") + "\n"
        << QList<Segment>{{2, 0}, {2, 0x100}};
    QTest::newRow("first record not at 0")
        << SoftwareCapacity << 32 << hexRecord(0, 0x40, "\x01\x02") + "\n"
        << QList<Segment>{{2, 0x40}};
    // With split 1 the loader's 0xFFF0 bytes stay one segment.
    QTest::newRow("loader: no split")
        << LoaderCapacity << 1 << hexFile(0x40000000, patternBytes(0xFFF0))
        << QList<Segment>{{0xFFF0, 0}};
    // Both blocks lie at or past 0x10000 with a gap between them, giving separate segments at
    // 0x10000 and 0x18000.
    QTest::newRow("two images in one block")
        << SoftwareCapacity << 32
        << hexData(0x80010000, patternBytes(0x20)) + hexData(0x80018000, patternBytes(0x20))
        << QList<Segment>{{0x20, 0x10000}, {0x20, 0x18000}};
    // A record placed below the end, into an earlier gap, gets a segment of its own.
    QTest::newRow("record into an earlier gap")
        << SoftwareCapacity << 32
        << hexRecord(0, 0, "\x01") + "\n" + hexRecord(0, 0x10, "\x02") + "\n" +
               hexRecord(0, 0x08, "\x03") + "\n"
        << QList<Segment>{{1, 0}, {1, 0x10}, {1, 0x08}};
}

void TestHexImage::segments()
{
    QFETCH(quint32, capacity);
    QFETCH(int, split);
    QFETCH(QByteArray, text);
    QFETCH(QList<Segment>, expected);
    HexImage image(capacity, quint16(split));
    QVERIFY(readText(image, text));
    QCOMPARE(image.segments(), expected);
    // The segments cover exactly the written bytes; everything else is filler.
    QByteArray gaps(image.data().size(), char(0xFF));
    for (const Segment &s : expected) {
        const QByteArray bytes = image.getData(s.start, s.length);
        QCOMPARE(quint32(bytes.size()), s.length);
        gaps.replace(s.start, s.length, bytes);
    }
    QCOMPARE(gaps, image.data());
}

void TestHexImage::failedLineLeavesImage()
{
    HexImage image(LoaderCapacity, 1);
    HexReader reader(&image);
    // Bytes 0 and 1 are written; each later refusal must leave them and the written map unchanged.
    QVERIFY(reader.parseLine(hexRecord(0, 0, "\x01\x02")));
    // Wrong checksum, overlap, and a byte at the capacity: each refused without a trace.
    QVERIFY(!reader.parseLine(":0100020001FF"));
    QVERIFY(!reader.parseLine(hexRecord(0, 1, "\x05\x06")));
    // Two bytes from 0xFFFF would reach 0x10000, one past the loader capacity; the single byte at
    // 0xFFFF below fits.
    QVERIFY(!reader.parseLine(hexRecord(0, 0xFFFF, "\x07\x08")));
    QVERIFY(reader.parseLine(hexRecord(0, 0xFFFF, "\x07")));
    // data() runs to the highest written byte; here that is 0xFFFF, so its size is the full
    // capacity.
    QCOMPARE(image.data().size(), qsizetype(LoaderCapacity));
    // Byte 2 is filler, so the refused record at 1 wrote nothing.
    QCOMPARE(image.getData(0, 3), QByteArray("\x01\x02\xFF"));
    QCOMPARE(image.segments(), (QList<Segment>{{2, 0}, {1, 0xFFFF}}));
    // Address 2 is still writable, so the refused overlap marked nothing in the written map.
    QVERIFY(reader.parseLine(hexRecord(0, 2, "\x03")));
}

void TestHexImage::getDataBounds()
{
    HexImage image(LoaderCapacity, 1);
    QVERIFY(image.addData(0, "12345"));
    // A range past the written bytes gives an empty result, not partial data.
    QCOMPARE(image.getData(0, 10), QByteArray());
    QCOMPARE(image.getData(0, 5), QByteArray("12345"));
    QCOMPARE(image.getData(4, 1), QByteArray("5"));
    QCOMPARE(image.getData(5, 0), QByteArray());
    // A start near the top of quint32, where start plus length would wrap, also gives an empty
    // result.
    QCOMPARE(image.getData(0xFFFFFFFFu, 2), QByteArray());
}

void TestHexImage::clearResets()
{
    HexImage image(SoftwareCapacity, 32);
    QVERIFY(readText(image, hexRecord(4, 0, "\x80\x01") + "\n" +
                                hexRecord(5, 0, QByteArray::fromHex("00000100")) + "\n" +
                                hexRecord(0, 0, "\x01")));
    // The entry comes from the type 5 record's value 0x100.
    QCOMPARE(image.entry(), 0x100u);
    image.clear();
    QCOMPARE(image.base(), 0u);
    QCOMPARE(image.offset(), 0u);
    QCOMPARE(image.entry(), 0u);
    QVERIFY(!image.hasBase());
    QVERIFY(image.segments().isEmpty());
    QVERIFY(image.data().isEmpty());
    // Without clearing the written map, address 0 would count as an overlap and be refused.
    QVERIFY(image.addData(0, "\x02")); // the written map was cleared too
}

// The boot-loader image carried as a resource parses into one segment for RAM at 0x40000000.
void TestHexImage::bootLoaderResource()
{
    // Read from the Qt resource; the checks expect 216 bytes in one segment, with base and entry
    // both 0x40000000.
    QFile file(":/device_api/TRELLE_BootLoader.hex");
    QVERIFY(file.open(QIODevice::ReadOnly));
    HexImage image(LoaderCapacity, 1);
    QVERIFY(HexReader(&image).readAll(&file));
    QCOMPARE(image.base(), 0x40000000u);
    QCOMPARE(image.entry(), 0x40000000u);
    QCOMPARE(image.segments(), (QList<Segment>{{216, 0}}));
}

KV_TEST_MAIN(TestHexImage)
#include "tst_heximage.moc"
