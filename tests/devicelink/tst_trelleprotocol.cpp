/*
 * Checks the pure helpers of the trelle protocol against fixed examples and against the inverse
 * routines of the simulated unit. Covered are the line encoding used for uploads, the scrambling
 * of 8-byte list entries, the layout of list files, the parsing of serial, software and region
 * answers, unit-table and directory records, framing of read replies, and the order in which log
 * ring blocks are read. Each data-driven test has a _data slot that fills a table of rows. The
 * matching slot fetches one row per run, so every row is checked on its own.
 */
#include "devicelink/trelleprotocol.h"
#include "support/hexbuilder.h"
#include "support/kvtestmain.h"
#include "support/simulatedtrelleunit.h"

using namespace kvtest;

class TestTrelleProtocol : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void uuLines_data();
    void uuLines();
    void uuRoundTrip();
    void scrambleRoundTrip();
    void listDirectory();
    void serialNumbers_data();
    void serialNumbers();
    void softwareVersions_data();
    void softwareVersions();
    void regions_data();
    void regions();
    void unitTable_data();
    void unitTable();
    void directoryRecords();
    void readReplies_data();
    void readReplies();
    void ringOrder_data();
    void ringOrder();
};

void TestTrelleProtocol::uuLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("line");
    // The first character is the byte count (32 + 3 gives '#'). A zero value is written as '`'
    // rather than a space, which is why three zero bytes become four backticks.
    QTest::newRow("three zero bytes") << QByteArray(3, 0) << QByteArray("#````");
    QTest::newRow("no bytes") << QByteArray() << QByteArray("`");
    // A single byte still fills a whole group of four characters: the count character '!' is 32 +
    // 1, and the missing bytes are padded with zeros that encode as '`'.
    QTest::newRow("one byte, padded") << QByteArray("A") << QByteArray("!00``");
    QTest::newRow("Cat") << QByteArray("Cat") << QByteArray("#0V%T");
    QTest::newRow("0xFF x3") << QByteArray(3, char(0xFF)) << QByteArray("#____");
}

void TestTrelleProtocol::uuLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, line);
    QCOMPARE(trelle::uuEncodeLine(bytes), line);
}

void TestTrelleProtocol::uuRoundTrip()
{
    // The lengths cover a partial first group, group boundaries and the 45-byte maximum of a line.
    for (int n : {1, 2, 25, 36, 44, 45}) {
        const QByteArray bytes = patternBytes(n, quint32(n));
        const QByteArray line = trelle::uuEncodeLine(bytes);
        QVERIFY(!line.contains(' '));
        // Each started group of three bytes adds four characters. For example, n = 25 gives 1 + 9
        // * 4 = 37.
        QCOMPARE(line.size(), 1 + (n + 2) / 3 * 4);
        bool ok = false;
        QCOMPARE(SimulatedTrelleUnit::uuDecodeLine(line, &ok), bytes);
        QVERIFY(ok);
    }
    // At the 45-byte maximum a line is 1 + 15 * 4 = 61 characters.
    QCOMPARE(trelle::uuEncodeLine(patternBytes(45)).size(), 61);
}

// The routine must restore what the unit stores, entry after entry with the chain carried.
void TestTrelleProtocol::scrambleRoundTrip()
{
    const QByteArray plain = patternBytes(64 * 8, 99);
    QByteArray stored = plain;
    // The chain starts at zero and is carried from one entry to the next, so entries must be
    // processed in order. Each call also receives the entry's byte offset (i * 8).
    quint8 chain = 0;
    for (int i = 0; i < 64; ++i)
        scrambleEntry(reinterpret_cast<quint8 *>(stored.data() + i * 8), i * 8, chain);
    QVERIFY(stored != plain);
    // Equal plain entries at different positions are stored differently.
    QByteArray same(16, char(0x11));
    chain = 0;
    scrambleEntry(reinterpret_cast<quint8 *>(same.data()), 0, chain);
    scrambleEntry(reinterpret_cast<quint8 *>(same.data() + 8), 8, chain);
    QVERIFY(same.left(8) != same.mid(8));

    QByteArray restored = stored;
    // Descrambling restarts the chain at zero, matching the scrambling pass above.
    chain = 0;
    for (int i = 0; i < 64; ++i)
        descrambleEntry(reinterpret_cast<quint8 *>(restored.data() + i * 8), i * 8, chain);
    QCOMPARE(restored, plain);
}

void TestTrelleProtocol::listDirectory()
{
    const QByteArray file = SimulatedTrelleUnit::listFile({{24, 3, "ABC"}, {25, 1, "XYZ"}}, 70000);
    // The file is padded to the requested size, and its "KTL" header appears again at the 64 KiB
    // boundary (offset 65536).
    QCOMPARE(file.size(), 70000);
    QVERIFY(file.startsWith("KTL"));
    QCOMPARE(file.mid(65536, 3), QByteArray("KTL"));
    quint8 chain = 0;
    QList<QByteArray> entries;
    for (int i = 0; i < 3; ++i) {
        QByteArray e = file.mid(i * 8, 8);
        // After descrambling, bytes 3..7 of an entry hold a type byte, a count byte and a
        // three-character name. For example, {24, 3, "ABC"} gives 0x18 0x03 "ABC".
        descrambleEntry(reinterpret_cast<quint8 *>(e.data()), i * 8, chain);
        entries.append(e.mid(3));
    }
    QCOMPARE(entries[0], QByteArray("\x18\x03"
                                    "ABC"));
    QCOMPARE(entries[1], QByteArray("\x19\x01"
                                    "XYZ"));
    // After the listed entries comes an entry of 0xFF bytes.
    QCOMPARE(entries[2], QByteArray(5, char(0xFF)));
}

void TestTrelleProtocol::serialNumbers_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("id");
    // At most eight parts make up the id, so the ninth part is dropped.
    QTest::newRow("nine parts") << QByteArray("1.2.3.4.5.6.7.8.9") << "1.2.3.4.5.6.7.8";
    // Parts that are missing are filled with zeros, up to eight.
    QTest::newRow("short") << QByteArray("12.34") << "12.34.0.0.0.0.0.0";
    // A part that is not a number becomes 0, and the parts after it keep their places.
    QTest::newRow("no number") << QByteArray("1.x.3") << "1.0.3.0.0.0.0.0";
    QTest::newRow("empty") << QByteArray() << "0.0.0.0.0.0.0.0";
}

void TestTrelleProtocol::serialNumbers()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, id);
    QCOMPARE(trelle::serialNumberId(answer).toString(), id);
}

void TestTrelleProtocol::softwareVersions_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("version");
    QTest::newRow("plain") << QByteArray("0.0.152") << true << "0.0.152";
    // A negative part is taken as 0, so "1.-2.3" reads as 1.0.3.
    QTest::newRow("negative") << QByteArray("1.-2.3") << true << "1.0.3";
    QTest::newRow("two parts") << QByteArray("1.2") << false << "";
    QTest::newRow("four parts") << QByteArray("1.2.3.4") << false << "";
    QTest::newRow("letter") << QByteArray("1.2.b") << false << "";
}

void TestTrelleProtocol::softwareVersions()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QFETCH(QString, version);
    // The value 9.9.9 stays in place when parsing fails, which proves that a rejected answer
    // leaves the output untouched.
    VersionTriple v(9, 9, 9);
    QCOMPARE(trelle::softwareVersion(answer, &v), ok);
    if (ok)
        QCOMPARE(QString("%1.%2.%3").arg(v.major()).arg(v.minor()).arg(v.build()), version);
    else
        QCOMPARE(v, VersionTriple(9, 9, 9));
}

void TestTrelleProtocol::regions_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("unknown");
    // Only the leading word is compared, so the trailing " x" does not matter.
    QTest::newRow("UK_FULL") << QByteArray("UK_FULL x") << 0 << false;
    QTest::newRow("NL_ZRA") << QByteArray("NL_ZRA") << 1 << false;
    QTest::newRow("EU_ZLA") << QByteArray("EU_ZLA") << 2 << false;
    // A region that is not in the table gives code 255 without setting the unknown flag. Only an
    // answer starting with "UNKNOWN" sets that flag.
    QTest::newRow("other") << QByteArray("DE_ABC") << 255 << false;
    QTest::newRow("UNKNOWN") << QByteArray("UNKNOWN 5") << 255 << true;
}

void TestTrelleProtocol::regions()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, code);
    QFETCH(bool, unknown);
    // The flag starts as the opposite of the expected value, so the comparison below proves that
    // regionCode writes it.
    bool isUnknown = !unknown;
    QCOMPARE(int(trelle::regionCode(answer, &isUnknown)), code);
    QCOMPARE(isUnknown, unknown);
}

void TestTrelleProtocol::unitTable_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<int>("count");
    // The header is "DEV", the version bytes 1 and 1, and then the count byte.
    QTest::newRow("two") << QByteArray("DEV\x01\x01\x02", 6) << 2;
    QTest::newRow("count 0x7F") << QByteArray("DEV\x01\x01\x7F", 6) << 127;
    // A count byte of 0x80 or more gives zero entries.
    QTest::newRow("count 0x80") << QByteArray("DEV\x01\x01\x80", 6) << 0;
    // Blank flash (all 0xFF) and a header with other version bytes (1, 2) both give a count of
    // zero.
    QTest::newRow("blank") << QByteArray(16, char(0xFF)) << 0;
    QTest::newRow("wrong version") << QByteArray("DEV\x01\x02\x02", 6) << 0;
}

void TestTrelleProtocol::unitTable()
{
    QFETCH(QByteArray, header);
    QFETCH(int, count);
    QCOMPARE(trelle::unitTableCount(header), count);
    // Entry bytes 1..7 are hardware major, minor, version major, minor, build, byte 9, 10.
    const ComponentRecord r = trelle::unitTableRecord(
        SimulatedTrelleUnit::unitEntry(3, "\x01\x02\x03\x04\x05\x06\x07", "\x0A\x0B"));
    QCOMPARE(r.type(), 3);
    QCOMPARE(r.hardwareText(), QString("1.2"));
    // The build number is printed with two digits, so 5 becomes "05".
    QCOMPARE(r.versionText(), QString("3.4.05"));
    QCOMPARE(r.byte9(), quint8(6));
    QCOMPARE(r.byte10(), quint8(7));
    // The id is taken from the entry's trailing bytes (0x0A, 0x0B), and the rest of the eight
    // parts are zero.
    QCOMPARE(r.id().toString(), QString("10.11.0.0.0.0.0.0"));
}

void TestTrelleProtocol::directoryRecords()
{
    ComponentRecord r;
    // An entry whose bytes 3..7 are all 0xFF is rejected, whatever its first three bytes are.
    QVERIFY(!trelle::directoryRecord(QByteArray(8, char(0xFF)), &r));
    QVERIFY(!trelle::directoryRecord(QByteArray("\0\0\0", 3) + QByteArray(5, char(0xFF)), &r));
    QVERIFY(trelle::directoryRecord(QByteArray("\0\0\0\x18\x02XYZ", 8), &r));
    // Every directory record gets type 200. Byte 3 (0x18 = 24) and byte 4 (2) give the text
    // "XYZ2024v2".
    QCOMPARE(r.type(), 200);
    QCOMPARE(r.versionText(), QString("XYZ2024v2"));
    // A year byte of 0xFF is still accepted: the record then holds ' ' as its version major and
    // 0xFF for both hardware parts.
    QVERIFY(trelle::directoryRecord(QByteArray("\0\0\0\xFF\x02XYZ", 8), &r));
    QCOMPARE(r.versionMajor(), quint8(' '));
    QCOMPARE(r.hardwareMajor(), quint8(0xFF));
    QCOMPARE(r.hardwareMinor(), quint8(0xFF));
}

void TestTrelleProtocol::readReplies_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    const int incomplete = int(trelle::ReadReply::Incomplete);
    const int complete = int(trelle::ReadReply::Complete);
    const int invalid = int(trelle::ReadReply::Invalid);
    // The data of exactly `length` bytes must be followed by "ROK\n". The terminator is looked for
    // only at offset `length`, so data that itself contains "ROK\n" is read correctly.
    QTest::newRow("exact") << QByteArray("abcdROK\n") << 4 << complete;
    QTest::newRow("data holding the terminator") << QByteArray("ROK\nROK\n") << 4 << complete;
    // Fewer bytes than needed means the reply may still be arriving, so the result is Incomplete
    // rather than Invalid.
    QTest::newRow("short, waits") << QByteArray("abROK\n") << 4 << incomplete;
    // A reply that is longer than `length` plus the terminator, or that ends with a wrong
    // terminator, is Invalid.
    QTest::newRow("one byte too many") << QByteArray("abcdeROK\n") << 4 << invalid;
    QTest::newRow("no terminator") << QByteArray("abcdROK\r") << 4 << invalid;
}

void TestTrelleProtocol::readReplies()
{
    QFETCH(QByteArray, received);
    QFETCH(int, length);
    QFETCH(int, result);
    QByteArray data;
    QCOMPARE(int(trelle::readReply(received, length, &data)), result);
    if (result == int(trelle::ReadReply::Complete))
        QCOMPARE(data, received.left(length));
}

void TestTrelleProtocol::ringOrder_data()
{
    // Indices 0..5 stand for ring blocks 10..15, as the row names show. `used` lists blocks
    // holding data, `full` lists blocks that are filled, and `order` is the expected reading
    // order, oldest first.
    QTest::addColumn<QList<int>>("used");
    QTest::addColumn<QList<int>>("full");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("blank") << QList<int>{} << QList<int>{} << QList<int>{};
    QTest::newRow("10 only") << QList<int>{0} << QList<int>{} << QList<int>{0};
    QTest::newRow("12,13 full, 14")
        << QList<int>{2, 3, 4} << QList<int>{2, 3} << QList<int>{2, 3, 4};
    // Here the run wraps around from block 15 to 10 to 11, so reading starts at the full block 15.
    QTest::newRow("10,15 full, 11")
        << QList<int>{0, 1, 5} << QList<int>{0, 5} << QList<int>{5, 0, 1};
    QTest::newRow("11,12 full") << QList<int>{1, 2} << QList<int>{1, 2} << QList<int>{1, 2};
    QTest::newRow("15,10 full") << QList<int>{0, 5} << QList<int>{0, 5} << QList<int>{5, 0};
    // When every block is full, reading starts at block 11 and ends at block 10.
    QTest::newRow("all full") << QList<int>{0, 1, 2, 3, 4, 5} << QList<int>{0, 1, 2, 3, 4, 5}
                              << QList<int>{1, 2, 3, 4, 5, 0};
    // A used full block apart from the current run is still read, oldest first.
    QTest::newRow("stray full block") << QList<int>{0, 3} << QList<int>{3} << QList<int>{3, 0};
}

void TestTrelleProtocol::ringOrder()
{
    QFETCH(QList<int>, used);
    QFETCH(QList<int>, full);
    QFETCH(QList<int>, order);
    QList<bool> u, f;
    // The expected lists are turned into six flags each, one per block, which is the form
    // logRingOrder takes.
    for (int k = 0; k < 6; ++k) {
        u.append(used.contains(k));
        f.append(full.contains(k));
    }
    QCOMPARE(trelle::logRingOrder(u, f), order);
}

KV_TEST_MAIN(TestTrelleProtocol)
#include "tst_trelleprotocol.moc"
