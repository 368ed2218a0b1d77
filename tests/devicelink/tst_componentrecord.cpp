/*
 * Checks ComponentRecord and ComponentId against fixed rows: how ids and versions print, how
 * version triples order, what hardware text, generation, revision and region variant each record
 * type yields, and which fields construction and headOf keep.
 */
#include "devicelink/componentrecord.h"
#include "support/kvtestmain.h"

namespace {
// Builds an unnamed record with byte 9 zero and a cleared id; each number is narrowed to quint8,
// so letters such as 'A' go in as their character codes.
ComponentRecord record(qint32 type, int major, int minor, int build, int hwMajor = 0,
                       int hwMinor = 0, int byte10 = 0)
{
    return ComponentRecord(type, quint8(major), quint8(minor), quint8(build), quint8(hwMajor),
                           quint8(hwMinor), 0, quint8(byte10), ComponentId());
}
} // namespace

class TestComponentRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void componentIdText_data();
    void componentIdText();
    void versionOrdering_data();
    void versionOrdering();
    void versionText_data();
    void versionText();
    void hardwareTextAndGeneration();
    void qxRevision_data();
    void qxRevision();
    void regionVariant_data();
    void regionVariant();
    void constructionKeepsFieldOrder();
};

void TestComponentRecord::componentIdText_data()
{
    QTest::addColumn<QList<int>>("bytes");
    QTest::addColumn<QString>("text");
    // No setByte call at all, so the id prints as eight zeros.
    QTest::newRow("cleared") << QList<int>{} << "0.0.0.0.0.0.0.0";
    QTest::newRow("mixed") << QList<int>{1, 0, 12, 255, 0, 0, 0, 7} << "1.0.12.255.0.0.0.7";
    // A ninth byte has nowhere to go and must not spill over.
    QTest::newRow("index 8 ignored") << QList<int>{9, 9, 9, 9, 9, 9, 9, 9, 42} << "9.9.9.9.9.9.9.9";
}

void TestComponentRecord::componentIdText()
{
    QFETCH(QList<int>, bytes);
    QFETCH(QString, text);
    ComponentId id;
    // setByte takes the value first and the index second.
    for (int i = 0; i < bytes.size(); ++i)
        id.setByte(quint8(bytes[i]), i);
    QCOMPARE(id.toString(), text);
    ComponentId copy = id;
    QVERIFY(copy == id);
    // Byte 7 of the copy becomes 1, so the two stay equal only if the id had 1 there;
    // bytes.value(7) gives 0 for a shorter list. In the "mixed" row byte 7 is 7, so equality must
    // fail, which also shows the copy does not share the id's bytes.
    copy.setByte(1, 7);
    QCOMPARE(copy == id, bytes.value(7) == 1);
    id.clear();
    QCOMPARE(id.toString(), QStringLiteral("0.0.0.0.0.0.0.0"));
}

void TestComponentRecord::versionOrdering_data()
{
    QTest::addColumn<VersionTriple>("a");
    QTest::addColumn<VersionTriple>("b");
    QTest::addColumn<bool>("less");
    // Triples compare major first, then minor, then build: 0.1.0 is not below 0.0.152 although its
    // build is smaller.
    QTest::newRow("build") << VersionTriple(0, 0, 151) << VersionTriple(0, 0, 152) << true;
    QTest::newRow("minor beats build")
        << VersionTriple(0, 1, 0) << VersionTriple(0, 0, 152) << false;
    QTest::newRow("major beats minor") << VersionTriple(1, 9, 99) << VersionTriple(2, 0, 0) << true;
    QTest::newRow("equal") << VersionTriple(2, 1, 12) << VersionTriple(2, 1, 12) << false;
    QTest::newRow("lm threshold") << VersionTriple(2, 1, 11) << VersionTriple(2, 1, 12) << true;
}

void TestComponentRecord::versionOrdering()
{
    QFETCH(VersionTriple, a);
    QFETCH(VersionTriple, b);
    QFETCH(bool, less);
    QCOMPARE(a < b, less);
    QCOMPARE(a >= b, !less);
}

void TestComponentRecord::versionText_data()
{
    QTest::addColumn<ComponentRecord>("record");
    QTest::addColumn<QString>("text");
    // Dotted versions pad the build to two digits (5 gives "05", 152 stays), also for an unknown
    // type. List records print their three bytes as letters, then "20" and the hardware major
    // padded to two digits, then "v" and the hardware minor: K, T, L, 5, 14 gives "KTL2005v14".
    QTest::newRow("lm 2.1.12") << record(ComponentLmFirmware, 2, 1, 12) << "2.1.12";
    QTest::newRow("lm 2.1.5 padded") << record(ComponentLmFirmware, 2, 1, 5) << "2.1.05";
    QTest::newRow("trelle 0.0.152") << record(ComponentTrelle, 0, 0, 152) << "0.0.152";
    QTest::newRow("unknown type") << record(77, 10, 20, 0) << "10.20.00";
    QTest::newRow("list letters") << record(ComponentSpeedTrapList, 'A', 'B', 'C', 12, 3)
                                  << "ABC2012v3";
    QTest::newRow("list year padded")
        << record(ComponentSpeedTrapList, 'K', 'T', 'L', 5, 14) << "KTL2005v14";
    // Named records take number, number and name. They print at most two name bytes up to the
    // first zero byte, then the first number, "v" and the second, with numbers beyond a byte kept
    // whole.
    QTest::newRow("named list") << ComponentRecord(12, 3, "AB") << "AB12v3";
    QTest::newRow("named cut to two") << ComponentRecord(1, 2, "XYZ") << "XY1v2";
    QTest::newRow("named stops at zero") << ComponentRecord(7, 0, QByteArray("Q\0", 2)) << "Q7v0";
    QTest::newRow("named large numbers") << ComponentRecord(65535, 1000, "NL") << "NL65535v1000";
    // Names are device bytes: placeholders in them stay as they are.
    QTest::newRow("named percent one") << ComponentRecord(12, 3, "%1") << "%112v3";
    QTest::newRow("named percent two") << ComponentRecord(4, 5, "%2") << "%24v5";
}

void TestComponentRecord::versionText()
{
    QFETCH(ComponentRecord, record);
    QFETCH(QString, text);
    QCOMPARE(record.versionText(), text);
}

void TestComponentRecord::hardwareTextAndGeneration()
{
    // Hardware text is the two hardware bytes dotted without padding, and empty for list and named
    // records; LM generation is 0 below major 2 and 2 from there on.
    QCOMPARE(record(ComponentKos, 1, 2, 3, 0, 4).hardwareText(), QStringLiteral("0.4"));
    QCOMPARE(record(ComponentTrelle, 1, 2, 3, 12, 10).hardwareText(), QStringLiteral("12.10"));
    QVERIFY(record(ComponentSpeedTrapList, 'A', 'B', 'C', 12, 3).hardwareText().isEmpty());
    QVERIFY(ComponentRecord(1, 2, "AB").hardwareText().isEmpty());
    QCOMPARE(record(ComponentLmFirmware, 1, 9, 0).lmGeneration(), 0);
    QCOMPARE(record(ComponentLmFirmware, 2, 0, 0).lmGeneration(), 2);
    QCOMPARE(record(ComponentLmFirmware, 3, 0, 0).lmGeneration(), 2);
}

void TestComponentRecord::qxRevision_data()
{
    QTest::addColumn<ComponentRecord>("record");
    QTest::addColumn<int>("revision");
    // Only the kos type has a revision. The low four bits of byte 10 decide first (7, 6 and 8 give
    // 2, 1 and 3, even over hardware 8), then hardware major 7 or 8, and only then the version.
    // 1.0 and 1.1 give 1, 1.2 and 1.4 give 2, 1.6 gives 3, and 1.5, 1.7, 2.0 and 0.1 give 4.
    QTest::newRow("not kos") << record(ComponentLmFirmware, 1, 6, 0, 7, 0, 0x07) << 0;
    QTest::newRow("byte10 low 7") << record(ComponentKos, 1, 0, 0, 0, 0, 0x17) << 2;
    QTest::newRow("byte10 low 6 beats hw") << record(ComponentKos, 1, 0, 0, 8, 0, 0x06) << 1;
    QTest::newRow("byte10 low 8") << record(ComponentKos, 2, 0, 0, 0, 0, 0x78) << 3;
    QTest::newRow("hardware 7") << record(ComponentKos, 1, 0, 0, 7, 0, 0x05) << 2;
    QTest::newRow("hardware 8") << record(ComponentKos, 3, 0, 0, 8) << 3;
    QTest::newRow("1.0") << record(ComponentKos, 1, 0, 9) << 1;
    QTest::newRow("1.1") << record(ComponentKos, 1, 1, 9) << 1;
    QTest::newRow("1.2") << record(ComponentKos, 1, 2, 0) << 2;
    QTest::newRow("1.4") << record(ComponentKos, 1, 4, 0) << 2;
    QTest::newRow("1.5") << record(ComponentKos, 1, 5, 0) << 4;
    QTest::newRow("1.6") << record(ComponentKos, 1, 6, 0) << 3;
    QTest::newRow("1.7") << record(ComponentKos, 1, 7, 0) << 4;
    QTest::newRow("2.0") << record(ComponentKos, 2, 0, 0) << 4;
    QTest::newRow("0.1") << record(ComponentKos, 0, 1, 0) << 4;
}

void TestComponentRecord::qxRevision()
{
    QFETCH(ComponentRecord, record);
    QFETCH(int, revision);
    QCOMPARE(record.qxRevision(), revision);
}

void TestComponentRecord::regionVariant_data()
{
    QTest::addColumn<ComponentRecord>("record");
    QTest::addColumn<int>("variant");
    const struct
    {
        int byte10;
        int variant;
    } bits[] = {{0x70, 0}, {0x10, 3}, {0x17, 3}, {0x30, 3}, {0x50, 3},
                {0x20, 1}, {0x60, 3}, {0x40, 3}, {0x00, 2}, {0x8F, 2}};
    for (qint32 type : {qint32(ComponentKos), qint32(ComponentZrt)}) {
        for (const auto &b : bits)
            QTest::addRow("type %d byte10 0x%02x", type, b.byte10)
                << record(type, 1, 0, 0, 0, 0, b.byte10) << b.variant;
    }
    // Trelle uses byte 10 as is up to 2, so 255 also gives 2; LM firmware and list records give 3
    // whatever byte 10 holds.
    QTest::newRow("trelle 0") << record(ComponentTrelle, 0, 0, 1, 0, 0, 0) << 0;
    QTest::newRow("trelle 1") << record(ComponentTrelle, 0, 0, 1, 0, 0, 1) << 1;
    QTest::newRow("trelle 2") << record(ComponentTrelle, 0, 0, 1, 0, 0, 2) << 2;
    QTest::newRow("trelle 255") << record(ComponentTrelle, 0, 0, 1, 0, 0, 255) << 2;
    QTest::newRow("lm firmware") << record(ComponentLmFirmware, 2, 0, 0, 0, 0, 0x70) << 3;
    QTest::newRow("list") << record(ComponentSpeedTrapList, 'A', 'B', 'C', 0, 0, 0x20) << 3;
}

void TestComponentRecord::regionVariant()
{
    QFETCH(ComponentRecord, record);
    QFETCH(int, variant);
    QCOMPARE(record.regionVariant(), variant);
}

void TestComponentRecord::constructionKeepsFieldOrder()
{
    // Bytes 0 and 7 are set, so the id prints "5.0.0.0.0.0.0.6" and a swap of index and value
    // would show.
    ComponentId id;
    id.setByte(5, 0);
    id.setByte(6, 7);
    // Arguments: type, version major/minor/build, hardware major/minor, byte 9, byte 10, id.
    const ComponentRecord full(ComponentTrelle, 1, 2, 3, 4, 5, 6, 7, id);
    QCOMPARE(full.type(), qint32(ComponentTrelle));
    QCOMPARE(full.version(), VersionTriple(1, 2, 3));
    QCOMPARE(full.hardwareText(), QStringLiteral("4.5"));
    QCOMPARE(full.byte9(), quint8(6));
    QCOMPARE(full.byte10(), quint8(7));
    QCOMPARE(full.id().toString(), QStringLiteral("5.0.0.0.0.0.0.6"));
    QVERIFY(!full.isNamed());

    const ComponentRecord named(12, 3, "AB");
    QCOMPARE(named.type(), qint32(ComponentSpeedTrapList));
    QVERIFY(named.isNamed());
    // headOf keeps the type but drops the name and list number; for an unnamed record it keeps the
    // version text and id.
    const ComponentRecord head = ComponentRecord::headOf(named);
    QCOMPARE(head.type(), qint32(ComponentSpeedTrapList));
    QVERIFY(!head.isNamed());
    QCOMPARE(head.listNumberA(), quint16(0));
    QVERIFY(head.name().isEmpty());
    const ComponentRecord fullHead = ComponentRecord::headOf(full);
    QCOMPARE(fullHead.versionText(), full.versionText());
    QCOMPARE(fullHead.id(), full.id());

    // A default record is type 0 with version text 0.0.00 and a cleared id.
    const ComponentRecord empty;
    QCOMPARE(empty.type(), 0);
    QCOMPARE(empty.versionText(), QStringLiteral("0.0.00"));
    QCOMPARE(empty.id(), ComponentId());
}

KV_TEST_MAIN(TestComponentRecord)
#include "tst_componentrecord.moc"
