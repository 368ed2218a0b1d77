#include "devicelink/kv_deviceprotocolstack.h"
#include "support/kvtestmain.h"

#include <QBuffer>

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// A frame as the unit sends it to the host, built here by hand so the test does not
// rely on the encoder under test.
QByteArray unitFrame(quint8 cmd, const QByteArray &wirePayload, quint8 dst = 0x01)
{
    QByteArray f;
    f.append('\0').append('\0');
    f.append(char(dst)).append(char(0x66)).append(char(wirePayload.size() + 7)).append(char(cmd));
    f.append(wirePayload);
    quint8 x = 0;
    for (char c : f)
        x ^= quint8(c);
    f.append(char(x));
    return f;
}

} // namespace

class TestKvDeviceProtocolStack : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sendFrameWireBytes_data();
    void sendFrameWireBytes();
    void sendFrameRefusesOversizedPayload();
    void sendFrameKeepsReceiveState();
    void receivesPayloads_data();
    void receivesPayloads();
    void dropsBadFrames_data();
    void dropsBadFrames();
    void frameSplitAcrossCalls();
    void keepsBytesAfterFrame();
    void zeroRunCountRestartsFrame();
    void payloadNeverPassesItsBound_data();
    void payloadNeverPassesItsBound();
    void roundTrip_data();
    void roundTrip();
    void resetReceiverForgetsEverything();
};

void TestKvDeviceProtocolStack::sendFrameWireBytes_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QByteArray>("wire");
    QTest::newRow("ping") << 12 << QByteArray() << hex("0000660107 0c6c");
    QTest::newRow("zero stuffed") << 56 << hex("0005") << hex("0000 6601 0a 38 000105 51");
    QTest::newRow("read request") << 52 << hex("01 0400 c8")
                                  << hex("0000 6601 0c 34 01 04 0001 c8 93");
}

void TestKvDeviceProtocolStack::sendFrameWireBytes()
{
    QFETCH(int, cmd);
    QFETCH(QByteArray, payload);
    QFETCH(QByteArray, wire);
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    Kv_DeviceProtocolStack stack(&device, Kv_DeviceProtocolStack::HostMode);
    QVERIFY(stack.sendFrame(0x66, quint8(cmd), payload));
    QCOMPARE(device.data().toHex(' '), wire.toHex(' '));
    QCOMPARE(stack.transmitBuffer(), wire);
    // The length byte counts every byte on the wire.
    QCOMPARE(int(quint8(wire.at(4))), wire.size());
}

void TestKvDeviceProtocolStack::sendFrameRefusesOversizedPayload()
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    Kv_DeviceProtocolStack stack(&device, Kv_DeviceProtocolStack::HostMode);
    QVERIFY(stack.sendFrame(0x66, 51, QByteArray(248, 'x')));
    QCOMPARE(device.data().size(), 255);
    device.buffer().clear();
    device.seek(0);
    // 124 zeros need 248 wire bytes and fit; one more does not.
    QVERIFY(stack.sendFrame(0x66, 51, QByteArray(124, '\0')));
    device.buffer().clear();
    device.seek(0);
    QVERIFY(!stack.sendFrame(0x66, 51, QByteArray(125, '\0')));
    QVERIFY(device.data().isEmpty());
}

void TestKvDeviceProtocolStack::sendFrameKeepsReceiveState()
{
    QBuffer device;
    device.open(QIODevice::WriteOnly);
    Kv_DeviceProtocolStack stack(&device, Kv_DeviceProtocolStack::HostMode);
    const QByteArray reply = unitFrame(12, hex("80"));
    Kv_Frame f;
    QVERIFY(!stack.receiveFrame(reply.left(5), &f));
    QCOMPARE(stack.state(), 5);
    stack.sendFrame(0x66, 12, {});
    QCOMPARE(stack.state(), 5);
    // The half frame's fields were cleared, so the rest no longer checks out.
    QVERIFY(!stack.receiveFrame(reply.mid(5), &f));
    QVERIFY(stack.receiveFrame(reply, &f));
    QCOMPARE(f.payload, hex("80"));
}

void TestKvDeviceProtocolStack::receivesPayloads_data()
{
    QTest::addColumn<QByteArray>("wirePayload");
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain") << hex("010203") << hex("010203");
    QTest::newRow("run of one") << hex("0001") << hex("00");
    QTest::newRow("run of three") << hex("0003") << hex("000000");
    QTest::newRow("runs inside") << hex("05 0002 07 0001") << hex("05 0000 07 00");
    QTest::newRow("long run") << hex("00ff") << QByteArray(255, '\0');
}

void TestKvDeviceProtocolStack::receivesPayloads()
{
    QFETCH(QByteArray, wirePayload);
    QFETCH(QByteArray, payload);
    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    Kv_Frame f;
    // Leading zeros in any number are accepted before the destination.
    QVERIFY(stack.receiveFrame(QByteArray(5, '\0') + unitFrame(52, wirePayload), &f));
    QCOMPARE(f.cmd, quint8(52));
    QCOMPARE(f.src, quint8(0x66));
    QCOMPARE(f.dst, quint8(0x01));
    QCOMPARE(f.payload, payload);
    QCOMPARE(stack.state(), 0);
    QVERIFY(!stack.hasPendingBytes());
}

void TestKvDeviceProtocolStack::dropsBadFrames_data()
{
    QTest::addColumn<QByteArray>("bad");
    QByteArray wrongCheck = unitFrame(12, hex("80"));
    wrongCheck[wrongCheck.size() - 1] = char(wrongCheck.back() ^ 0x40);
    QTest::newRow("wrong check byte") << wrongCheck;
    QTest::newRow("other destination") << unitFrame(12, hex("80"), 0x05);
    QTest::newRow("length below seven") << hex("0000 0166 06 0c 80");
    QTest::newRow("noise") << hex("ff 00 12 34 00 01");
}

void TestKvDeviceProtocolStack::dropsBadFrames()
{
    QFETCH(QByteArray, bad);
    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    Kv_Frame f;
    QVERIFY(!stack.receiveFrame(bad, &f));
    // The next good frame in the same chunk is delivered.
    QVERIFY(stack.receiveFrame(bad + unitFrame(54, hex("0001 07 10 c8")), &f));
    QCOMPARE(f.cmd, quint8(54));
    QCOMPARE(f.payload, hex("00 07 10 c8"));
}

void TestKvDeviceProtocolStack::frameSplitAcrossCalls()
{
    const QByteArray frame = unitFrame(203, hex("02 0002 09"));
    for (int cut = 1; cut < frame.size(); ++cut) {
        Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
        Kv_Frame f;
        QVERIFY2(!stack.receiveFrame(frame.left(cut), &f), qPrintable(QString::number(cut)));
        QVERIFY2(stack.receiveFrame(frame.mid(cut), &f), qPrintable(QString::number(cut)));
        QCOMPARE(f.payload, hex("02 00 00 09"));
    }
}

void TestKvDeviceProtocolStack::keepsBytesAfterFrame()
{
    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    const QByteArray first = unitFrame(12, hex("80"));
    const QByteArray second = unitFrame(54, hex("0001 07 10 c8"));
    const QByteArray third = unitFrame(56, hex("02"));
    Kv_Frame f;
    // Two frames and the start of a third in one chunk: none is lost.
    QVERIFY(stack.receiveFrame(first + second + third.left(4), &f));
    QCOMPARE(f.cmd, quint8(12));
    QVERIFY(stack.hasPendingBytes());
    QVERIFY(stack.receiveFrame({}, &f));
    QCOMPARE(f.cmd, quint8(54));
    QCOMPARE(f.payload, hex("00 07 10 c8"));
    QVERIFY(!stack.receiveFrame({}, &f));
    QVERIFY(stack.receiveFrame(third.mid(4), &f));
    QCOMPARE(f.cmd, quint8(56));
    QCOMPARE(f.payload, hex("02"));
    QVERIFY(!stack.hasPendingBytes());
}

void TestKvDeviceProtocolStack::zeroRunCountRestartsFrame()
{
    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    // A payload zero followed by a zero count abandons the frame; the next byte is read as
    // the destination of a new frame.
    const QByteArray good = unitFrame(12, hex("80"));
    QByteArray stream = hex("0000 0166 0c 34 05 00 00") + good.mid(2);
    Kv_Frame f;
    QVERIFY(stack.receiveFrame(stream, &f));
    QCOMPARE(f.cmd, quint8(12));
    QCOMPARE(f.payload, hex("80"));
}

// The remaining count wraps (a run count can take it below zero), so a corrupt stream with a
// good check byte could grow a payload far past what any frame decodes to. The frame is
// dropped however the bytes past the bound arrive, and the next frame is read.
void TestKvDeviceProtocolStack::payloadNeverPassesItsBound_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::newRow("plain bytes after the zero runs") << QByteArray(7, 'A');
    QTest::newRow("a zero run after the zero runs") << hex("00ff 41 41 41 41 41");
}

void TestKvDeviceProtocolStack::payloadNeverPassesItsBound()
{
    QFETCH(QByteArray, tail);
    // Length 254 leaves 247 wire bytes; 248 runs of 255 zeros fill the bound exactly and
    // wrap the count to 7, which the tail uses up.
    QByteArray stream = hex("0000 01 66 fe 10");
    for (int run = 0; run < Kv_DeviceProtocolStack::MaxWirePayload; ++run)
        stream += hex("00ff");
    stream += tail;
    quint8 check = 0;
    for (char c : stream)
        check ^= quint8(c);
    stream.append(char(check));

    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    Kv_Frame f;
    const bool delivered = stack.receiveFrame(stream, &f);
    QVERIFY2(!delivered, qPrintable(QStringLiteral("a payload of %1 bytes").arg(f.payload.size())));
    QVERIFY(stack.receiveFrame(unitFrame(12, hex("80")), &f));
    QCOMPARE(f.cmd, quint8(12));
    QCOMPARE(f.payload, hex("80"));
}

void TestKvDeviceProtocolStack::roundTrip_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("zeros") << QByteArray(100, '\0');
    QTest::newRow("mixed") << hex("00 01 00 00 ff 00 fe");
    QByteArray all;
    for (int i = 0; i < 124; ++i)
        all.append(char(i * 7));
    QTest::newRow("all kinds") << all;
}

void TestKvDeviceProtocolStack::roundTrip()
{
    QFETCH(QByteArray, payload);
    const QByteArray wire = Kv_DeviceProtocolStack::buildFrame(0x01, 0x66, 52, payload);
    QVERIFY(!wire.isEmpty());
    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    Kv_Frame f;
    QVERIFY(stack.receiveFrame(wire, &f));
    QCOMPARE(f.payload, payload);
    QCOMPARE(f.cmd, quint8(52));
}

void TestKvDeviceProtocolStack::resetReceiverForgetsEverything()
{
    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    const QByteArray frame = unitFrame(12, hex("80"));
    Kv_Frame f;
    QVERIFY(stack.receiveFrame(frame + frame + frame.left(3), &f));
    stack.resetReceiver();
    QCOMPARE(stack.state(), 0);
    QVERIFY(!stack.hasPendingBytes());
    QVERIFY(!stack.receiveFrame(frame.mid(3), &f));
}

KV_TEST_MAIN(TestKvDeviceProtocolStack)
#include "tst_kvdeviceprotocolstack.moc"
