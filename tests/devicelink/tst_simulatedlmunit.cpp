// The simulated LM unit answers hand-built frames as the protocol describes, so the
// end-to-end tests of the worker rest on a fixture that is right by itself.
#include "support/kvtestmain.h"
#include "support/simulatedlmunit.h"

using namespace kvtest;

namespace {

// Builds one host request as the unit expects it. Each zero payload byte is followed by a 01 byte.
// Then come the header 00 00 66 01, a length byte, the command and the escaped payload. The length
// is the escaped size plus 7, so it counts the whole frame: an empty payload gives 7 bytes.
QByteArray hostFrame(quint8 cmd, const QByteArray &payload)
{
    QByteArray wire;
    for (char c : payload) {
        wire.append(c);
        if (c == 0)
            wire.append(char(1));
    }
    QByteArray f = QByteArray::fromHex("00006601");
    f.append(char(wire.size() + 7)).append(char(cmd)).append(wire);
    // The closing XOR runs over every byte before it; the leading zeros leave it unchanged.
    quint8 x = 0;
    for (char c : f)
        x ^= quint8(c);
    return f.append(char(x));
}

struct Harness
{
    SimulatedLmUnit unit;
    QByteArray received;
    bool unplugged = false;
    Harness()
    {
        // Replies are appended rather than replaced, so several replies produced by one write
        // arrive concatenated.
        unit.setReplySink([this](const QByteArray &b) { received += b; });
        unit.setUnplugHook([this] { unplugged = true; });
    }
    QByteArray ask(quint8 cmd, const QByteArray &payload = {})
    {
        // Cleared first so the result holds only what this write produced, plus any reply the unit
        // held back earlier.
        received.clear();
        unit.hostWrote(hostFrame(cmd, payload));
        return received;
    }
};

} // namespace

class TestSimulatedLmUnit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pingReply();
    void readReplyRunLengthAndFit();
    void writeEraseAndContents();
    void switches();
    void loader();
};

void TestSimulatedLmUnit::pingReply()
{
    Harness h;
    // 00 00 01 66 08 0C 80 and the XOR of 01 66 08 0C 80.
    QCOMPARE(h.ask(12).toHex(), QByteArray("0000016608 0c80 e3").replace(' ', ""));
    h.unit.setAcceptsHost(false);
    // With host requests refused, the status byte at offset 6 becomes 0.
    QCOMPARE(h.ask(12).mid(6, 1), QByteArray(1, '\0'));
    // Split writes and leading zeros still make one request.
    h.received.clear();
    const QByteArray f = hostFrame(54, {});
    // Three stray zeros and only the first four frame bytes: the unit must buffer and not answer
    // yet.
    h.unit.hostWrote(QByteArray(3, '\0') + f.left(4));
    QVERIFY(h.received.isEmpty());
    h.unit.hostWrote(f.mid(4));
    // Offset 5 holds the reply's command byte, here 0x36 = 54.
    QCOMPARE(h.received.mid(5, 5).toHex(), QByteArray("3600010710"));
}

void TestSimulatedLmUnit::readReplyRunLengthAndFit()
{
    Harness h;
    QByteArray data(240, '\0');
    data[0] = 'A';
    h.unit.setBankData(2, data);
    const QByteArray r = h.ask(52, QByteArray::fromHex("020000f0"));
    // Status 1, 'A', then 239 zeros as one run.
    QCOMPARE(r.mid(6, 4).toHex(), QByteArray("014100ef"));
    // Alternating zeros cost two wire bytes each: the reply shrinks to fit one frame.
    QByteArray alternating;
    for (int i = 0; i < 240; ++i)
        alternating.append(i % 2 ? 'x' : '\0');
    h.unit.setBankData(3, alternating);
    const QByteArray r2 = h.ask(52, QByteArray::fromHex("030000f0"));
    QVERIFY(quint8(r2.at(4)) <= 255);
    // The reply's own length byte at offset 4 must equal its full size, the same rule hostFrame
    // follows.
    QCOMPARE(int(quint8(r2.at(4))), r2.size());
    // Fewer than 120 'x' bytes means the reply carries only part of the 240 requested bytes.
    QVERIFY(r2.count('x') < 120);
    // Out of range: status 0.
    QCOMPARE(h.ask(52, QByteArray::fromHex("08000010")).mid(6, 1), QByteArray(1, '\0'));
    // The start 0xfff1 plus 0x11 = 17 bytes ends at 0x10002.
    QCOMPARE(h.ask(52, QByteArray::fromHex("01fff111")).mid(6, 1), QByteArray(1, '\0'));
}

void TestSimulatedLmUnit::writeEraseAndContents()
{
    Harness h;
    QCOMPARE(h.ask(56, QByteArray(1, 1)).mid(6, 1), QByteArray(1, 1));
    QCOMPARE(h.ask(51, QByteArray::fromHex("01000003") + "KTL").mid(6, 1), QByteArray(1, 1));
    QCOMPARE(h.unit.bankData(1).left(4), QByteArray("KTL\xff"));
    // The same query answers 1 before the write and 2 after it.
    QCOMPARE(h.ask(56, QByteArray(1, 1)).mid(6, 1), QByteArray(1, 2));
    QCOMPARE(h.ask(53, QByteArray(1, 1)).mid(6, 1), QByteArray(1, 1));
    QVERIFY(h.unit.bankErased(1));
}

void TestSimulatedLmUnit::switches()
{
    Harness h;
    h.unit.setSilent(true);
    QVERIFY(h.ask(12).isEmpty());
    h.unit.setSilent(false);
    h.unit.setCorruptChecks(1);
    const QByteArray bad = h.ask(12);
    // Only the bytes after the first seven differ, so the corruption hits the trailing part of the
    // reply.
    QCOMPARE(bad.left(7), h.ask(12).left(7));
    QVERIFY(bad != h.ask(12));
    // The first command 52 is still answered; the second gets no reply and fires the unplug hook.
    h.unit.unplugOn(52, 2);
    QVERIFY(!h.ask(52, QByteArray::fromHex("01000010")).isEmpty());
    QVERIFY(!h.unplugged);
    QVERIFY(h.ask(52, QByteArray::fromHex("01000010")).isEmpty());
    QVERIFY(h.unplugged);
    h.unit.deferReplyTo(12);
    QVERIFY(h.ask(12).isEmpty());
    const QByteArray both = h.ask(54);
    QCOMPARE(both.at(5), char(12));
    // The held-back ping reply is 8 bytes long, so the 54 reply's command byte sits at 8 + 5.
    QCOMPARE(both.at(8 + 5), char(54));
}

void TestSimulatedLmUnit::loader()
{
    Harness h;
    h.unit.setFirmwareVersion(2, 0, 5);
    QCOMPARE(h.ask(233).mid(6, 1), QByteArray(1, '\0'));
    // Command 217 answers 1 and switches the unit into its loader.
    QCOMPARE(h.ask(217).mid(6, 1), QByteArray(1, 1));
    QVERIFY(h.unit.inLoader());
    h.received.clear();
    // In the loader, raw bytes are no longer framed: a lone "Y" is echoed back.
    h.unit.hostWrote("Y");
    QCOMPARE(h.received, QByteArray("Y"));
    h.received.clear();
    h.unit.hostWrote(QByteArray::fromHex("0a1b02"));
    QCOMPARE(h.received.mid(1), QByteArray("ACK"));
    h.received.clear();
    h.unit.hostWrote(SimulatedLmUnit::endRecord());
    // The end record is answered with "REBO" and takes the unit out of the loader.
    QCOMPARE(h.received, QByteArray("REBO"));
    QVERIFY(!h.unit.inLoader());
    QCOMPARE(h.unit.loaderRecords().size(), 2);
}

KV_TEST_MAIN(TestSimulatedLmUnit)
#include "tst_simulatedlmunit.moc"
