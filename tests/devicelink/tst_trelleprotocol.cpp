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
};

void TestTrelleProtocol::uuLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("three zero bytes") << QByteArray(3, 0) << QByteArray("#````");
    QTest::newRow("no bytes") << QByteArray() << QByteArray("`");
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
    for (int n : {1, 2, 25, 36, 44, 45}) {
        const QByteArray bytes = patternBytes(n, quint32(n));
        const QByteArray line = trelle::uuEncodeLine(bytes);
        QVERIFY(!line.contains(' '));
        QCOMPARE(line.size(), 1 + (n + 2) / 3 * 4);
        bool ok = false;
        QCOMPARE(SimulatedTrelleUnit::uuDecodeLine(line, &ok), bytes);
        QVERIFY(ok);
    }
    QCOMPARE(trelle::uuEncodeLine(patternBytes(45)).size(), 61);
}

// The routine must restore what the unit stores, entry after entry with the chain carried.
void TestTrelleProtocol::scrambleRoundTrip()
{
    const QByteArray plain = patternBytes(64 * 8, 99);
    QByteArray stored = plain;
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
    chain = 0;
    for (int i = 0; i < 64; ++i)
        descrambleEntry(reinterpret_cast<quint8 *>(restored.data() + i * 8), i * 8, chain);
    QCOMPARE(restored, plain);
}

void TestTrelleProtocol::listDirectory()
{
    const QByteArray file = SimulatedTrelleUnit::listFile({{24, 3, "ABC"}, {25, 1, "XYZ"}}, 70000);
    QCOMPARE(file.size(), 70000);
    QVERIFY(file.startsWith("KTL"));
    QCOMPARE(file.mid(65536, 3), QByteArray("KTL"));
    quint8 chain = 0;
    QList<QByteArray> entries;
    for (int i = 0; i < 3; ++i) {
        QByteArray e = file.mid(i * 8, 8);
        descrambleEntry(reinterpret_cast<quint8 *>(e.data()), i * 8, chain);
        entries.append(e.mid(3));
    }
    QCOMPARE(entries[0], QByteArray("\x18\x03"
                                    "ABC"));
    QCOMPARE(entries[1], QByteArray("\x19\x01"
                                    "XYZ"));
    QCOMPARE(entries[2], QByteArray(5, char(0xFF)));
}

KV_TEST_MAIN(TestTrelleProtocol)
#include "tst_trelleprotocol.moc"
