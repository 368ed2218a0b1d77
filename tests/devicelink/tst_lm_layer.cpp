// The LM worker against the simulated unit, wired straight to a loopback port.
#include "devicelink/flashcontent.h"
#include "devicelink/lm_layer.h"
#include "devicelink/validateupdatefile.h"
#include "support/kvtestmain.h"
#include "support/loopbackport.h"
#include "support/simulatedlmunit.h"

#include <QElapsedTimer>
#include <atomic>
#include <memory>
#include <thread>

using namespace kvtest;

namespace {

constexpr int Wait = 10000;
constexpr int Bank = 65536;

// The worker's signals as the GUI thread sees them: queued into this thread.
class Events : public QObject
{
public:
    QStringList log;
    QList<int> progress;
    int initContent = -2;

    explicit Events(LM_Layer *layer)
    {
        connect(layer, &LM_Layer::displayFound, this, [this] { log << "found"; });
        connect(layer, &LM_Layer::displayError, this, [this] { log << "error"; });
        connect(layer, &LM_Layer::initBegin, this, [this] { log << "initBegin"; });
        connect(layer, &LM_Layer::initReady, this, [this](int c) {
            initContent = c;
            log << "initReady";
        });
        connect(layer, &LM_Layer::ready, this, [this] { log << "ready"; });
        connect(layer, &LM_Layer::dataProgress, this, [this](int p) { progress << p; });
    }
    int count(const QString &e) const { return int(log.count(e)); }
};

struct Rig
{
    SimulatedLmUnit unit;
    LoopbackPort port{[this](const QByteArray &b) { unit.hostWrote(b); }};
    std::unique_ptr<LM_Layer> layer;
    std::unique_ptr<Events> events;

    Rig()
    {
        unit.setReplySink([this](const QByteArray &b, int lateMs) {
            if (lateMs > 0)
                port.receiveLater(b, lateMs);
            else
                port.receive(b);
        });
        unit.setUnplugHook([this] { port.setBroken(true); });
        layer = std::make_unique<LM_Layer>(&port);
        events = std::make_unique<Events>(layer.get());
        layer->setGreeting(QStringLiteral("Connected to\nKorvane Desktop"));
        layer->setEnabled(true);
    }
    ~Rig() { layer->stopWorker(); }

    // One detection tick; true when the unit was found and initialised.
    bool connectUnit()
    {
        events->log.clear();
        layer->poll_LM_Connected();
        return QTest::qWaitFor(
                   [this] { return events->count("initReady") || events->count("error"); }, Wait) &&
               events->count("initReady") == 1;
    }
    bool waitFor(const QString &event, int n = 1)
    {
        return QTest::qWaitFor([&] { return events->count(event) >= n; }, Wait);
    }
    // A barrier: one more ping round trip, so whatever was requested before it has run and
    // its signals have arrived. The ping is asked for only while the worker is idle and none
    // has been sent yet: a poll made right before the idle check would start a new round that
    // the check then sees pending (unless the worker had already run it, which on a loaded
    // machine it has not).
    bool nextPing()
    {
        const int before = unit.commandCount(LM_Layer::CmdPing);
        return QTest::qWaitFor(
            [&] {
                if (unit.commandCount(LM_Layer::CmdPing) > before)
                    return layer->isIdle();
                if (layer->isIdle())
                    layer->poll_LM_Connected();
                return false;
            },
            Wait);
    }
};

QByteArray codesTable(const QList<int> &codes)
{
    QByteArray t;
    for (int c : codes)
        t.append(char(c));
    return t;
}

QByteArray headFor(int code)
{
    switch (code) {
    case FlashMileageLog:
        return QByteArray::fromHex("0203040506070809");
    case FlashKtl:
        return "KTL20120";
    case FlashTl2:
        return "TL2 0000";
    case FlashQri:
        return "QRI00400";
    case FlashMp3:
        return "MP3 0000";
    case FlashTu:
        return "TU eerst";
    default:
        return {};
    }
}

QByteArray firmwareText(const QByteArray &tag, const QList<QByteArray> &records)
{
    QByteArray t = tag + "\r\n";
    for (const QByteArray &r : records)
        t += r + "\r\n";
    return t + kvFirmwareTrailerLine;
}

QByteArray pattern(qsizetype size, quint8 seed)
{
    QByteArray d(size, '\0');
    for (qsizetype i = 0; i < size; ++i)
        d[i] = char((i * 13 + seed) % 251);
    return d;
}

} // namespace

class TestLmLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void greetingLayout_data();
    void greetingLayout();
    void loaderRecordBytes_data();
    void loaderRecordBytes();
    void detectionAndInitialisation();
    void refusedHost();
    void bankCodes_data();
    void bankCodes();
    void unsupportedGeometry_data();
    void unsupportedGeometry();
    void identityReadFailureFailsInit();
    void legacyComponentTable();
    void emptyComponentTable();
    void readBanksChunking();
    void readBanksStartsAtFirstUsedBank();
    void readHeader_data();
    void readHeader();
    void erase();
    void upload_data();
    void upload();
    void uploadRefusals();
    void shortUploadMarksBankUsed();
    void firmware_data();
    void firmware();
    void firmwareRefusals();
    void pingFailures();
    void corruptCheckBytes();
    void lateReplyIsNotTakenForNext();
    void replyCommandIsNotCompared();
    void shortReadReplyFailsTheAttempt();
    void disabledMidDetectionAnnouncesNothing();
    void requestFromCompletionSlotIsTaken();
    void requestDuringPingRunsAfterIt();
    void stopIsNotLostToConcurrentPolls();
    void closeWaitsForReadInProgress();
    void unplugMidTransfer();
    void stopCancelsRead();
    void closedPortMeansDetectAgain();
    void portClosedMidFirmwareEndsTheLoad();
};

void TestLmLayer::greetingLayout_data()
{
    using Lines = QList<LM_Layer::ScreenLine>;
    QTest::addColumn<QString>("greeting");
    QTest::addColumn<Lines>("lines");
    QTest::newRow("product greeting")
        << "Connected to\nKorvane Desktop"
        << Lines{{28, 24, "Connected to"}, {19, 32, "Korvane Desktop"}};
    QTest::newRow("blank lines collapse") << "A\n\n\nB" << Lines{{61, 24, "A"}, {61, 32, "B"}};
    QTest::newRow("wrapped") << "Verbonden met de Korvane Desktop software"
                             << Lines{{13, 20, "Verbonden met de "},
                                      {16, 28, "Korvane Desktop "},
                                      {37, 36, "software "}};
    QTest::newRow("letters beyond ASCII")
        << "Verbindung für Korvane Desktop"
        << Lines{{19, 24, "Verbindung für "}, {16, 32, "Korvane Desktop "}};
    QTest::newRow("long word cut")
        << "x Abcdefghijklmnopqrstuvwxyz"
        << Lines{{58, 20, "x "}, {1, 28, "Abcdefghijklmnopqrstu"}, {46, 36, "vwxyz "}};
}

void TestLmLayer::greetingLayout()
{
    QFETCH(QString, greeting);
    QFETCH(QList<LM_Layer::ScreenLine>, lines);
    const auto got = LM_Layer::layoutGreetingLines(greeting);
    QCOMPARE(got.size(), lines.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].text, lines[i].text);
        QCOMPARE(got[i].x, lines[i].x);
        QCOMPARE(got[i].y, lines[i].y);
        QVERIFY(got[i].text.size() <= 21);
    }
}

void TestLmLayer::loaderRecordBytes_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("odd count between blanks")
        << QByteArray("  0A1B2 \r\n") << QByteArray::fromHex("0a1b02");
    QTest::newRow("lower case") << QByteArray("ff00\n") << QByteArray::fromHex("ff00");
    QTest::newRow("not hex gives 0") << QByteArray("zz10") << QByteArray::fromHex("0010");
    QTest::newRow("blank") << QByteArray(" \r\n") << QByteArray();
}

void TestLmLayer::loaderRecordBytes()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, bytes);
    QCOMPARE(LM_Layer::loaderRecordBytes(line), bytes);
}

void TestLmLayer::detectionAndInitialisation()
{
    Rig rig;
    SimulatedLmUnit::Component kos{1, {7, 2, 2, 1, 12, 0, 0x17}, {9, 9, 9, 9, 1, 2, 3, 4}};
    SimulatedLmUnit::Component tu{4, {1, 0, 3, 4, 5, 6, 7}, {1, 1, 1, 1, 1, 1, 1, 1}};
    rig.unit.setComponentTable({kos, tu});
    rig.unit.setFirmwareVersion(2, 0, 7);
    rig.unit.setHardwareVersion(1, 4);
    rig.unit.setIdentity(QByteArray::fromHex("0a0b0c0d0e0f1011"));
    rig.unit.setTypeByte(9);
    rig.unit.setBankData(1, headFor(FlashKtl));

    QCOMPARE(rig.layer->flashContent(), -1);
    QVERIFY(!rig.layer->supportsNewTrapola());
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.events->log, QStringList({"found", "initBegin", "initReady"}));
    QCOMPARE(rig.events->initContent, int(FlashKtl));
    QCOMPARE(rig.events->progress.last(), 100);
    QVERIFY(rig.layer->isFound());
    QVERIFY(rig.layer->isInitialised());
    QCOMPARE(rig.layer->flashContent(), int(FlashKtl));
    QVERIFY(rig.layer->supportsNewTrapola());

    const QList<quint8> cmds = rig.unit.commands();
    QCOMPARE(cmds.mid(0, 9), QList<quint8>({12, 19, 11, 11, 45, 209, 16, 15, 15}));
    QCOMPARE(rig.unit.requestPayloads(11),
             QList<QByteArray>({QByteArray(2, '\0'), QByteArray("\x01\x00", 2)}));
    QCOMPARE(rig.unit.requestPayloads(45).first(), QByteArray("\x00\x02", 2));
    QCOMPARE(rig.unit.greeting(), QList<SimulatedLmUnit::GreetingLine>(
                                      {{28, 24, "Connected to"}, {19, 32, "Korvane Desktop"}}));
    QCOMPARE(rig.unit.commandCount(56), 7);

    const ComponentRecords records = rig.layer->componentRecords();
    QCOMPARE(records.size(), 3);
    QCOMPARE(records[0].type(), int(ComponentLmFirmware));
    QCOMPARE(records[0].versionText(), QString("2.0.07"));
    QCOMPARE(records[0].hardwareText(), QString("1.4"));
    QCOMPARE(records[0].byte9(), quint8(9));
    QCOMPARE(records[0].id().toString(), QString("10.11.12.13.14.15.16.17"));
    QCOMPARE(records[1].type(), int(ComponentKos));
    QCOMPARE(records[1].versionText(), QString("2.1.12"));
    QCOMPARE(records[1].hardwareText(), QString("7.2"));
    QCOMPARE(records[1].byte10(), quint8(0x17));
    QCOMPARE(records[1].id().toString(), QString("9.9.9.9.1.2.3.4"));
    QCOMPARE(records[2].type(), int(ComponentTu));

    // A found unit is pinged, not detected again.
    rig.unit.clearLog();
    rig.layer->poll_LM_Connected();
    QTRY_COMPARE_WITH_TIMEOUT(rig.unit.commands(), QList<quint8>({12}), Wait);
}

void TestLmLayer::refusedHost()
{
    Rig rig;
    rig.unit.setAcceptsHost(false);
    rig.layer->poll_LM_Connected();
    QTRY_COMPARE_WITH_TIMEOUT(rig.unit.commands(), QList<quint8>({12, 207}), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(rig.layer->isIdle(), Wait);
    QCoreApplication::processEvents(); // what the detection emitted has arrived
    QVERIFY(rig.events->log.isEmpty());
    QVERIFY(rig.unit.greeting().isEmpty());
    QVERIFY(!rig.layer->isFound());
}

void TestLmLayer::bankCodes_data()
{
    QTest::addColumn<QList<int>>("banks");
    QTest::addColumn<QList<int>>("table");
    QTest::addColumn<int>("content");
    QTest::newRow("runs continue")
        << QList<int>{0, 6, 1, 1, 0, 2} << QList<int>{0, 6, 6, 6, 0, 2} << 6;
    QTest::newRow("log after list") << QList<int>{6, 1, 0} << QList<int>{6, 6, 0} << 6;
    QTest::newRow("log alone") << QList<int>{1, 1, 2, 1} << QList<int>{1, 1, 2, 2} << 1;
    QTest::newRow("empty") << QList<int>{0, 0} << QList<int>{0, 0} << 0;
}

void TestLmLayer::bankCodes()
{
    QFETCH(QList<int>, banks);
    QFETCH(QList<int>, table);
    QFETCH(int, content);
    Rig rig;
    rig.unit.setGeometry(0, quint8(banks.size()), 16, 240);
    for (int b = 0; b < banks.size(); ++b) {
        if (banks[b])
            rig.unit.setBankData(b + 1, headFor(banks[b]));
    }
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.layer->bankTable().mid(1), codesTable(table));
    QCOMPARE(rig.layer->flashContent(), content);
    QCOMPARE(rig.events->initContent, content);
}

void TestLmLayer::unsupportedGeometry_data()
{
    QTest::addColumn<QByteArray>("geometry");
    QTest::newRow("32 KiB banks") << QByteArray::fromHex("00070ff0");
    QTest::newRow("128 KiB banks") << QByteArray::fromHex("000711f0");
    QTest::newRow("zero read chunk") << QByteArray::fromHex("00071000");
    QTest::newRow("no banks") << QByteArray::fromHex("000010f0");
    QTest::newRow("short reply") << QByteArray::fromHex("000710");
}

void TestLmLayer::unsupportedGeometry()
{
    QFETCH(QByteArray, geometry);
    Rig rig;
    rig.unit.setReplyPayload(54, geometry);
    QVERIFY(!rig.connectUnit());
    QTRY_COMPARE_WITH_TIMEOUT(rig.events->log, QStringList({"found", "initBegin", "error"}), Wait);
    QCOMPARE(rig.unit.commandCount(56), 0);
    QVERIFY(!rig.layer->isFound());
    QCOMPARE(rig.layer->flashContent(), -1);
    QVERIFY(!rig.layer->startDataUpload("KTL20120"));
}

void TestLmLayer::identityReadFailureFailsInit()
{
    Rig rig;
    rig.unit.setReplyPayload(206, QByteArray::fromHex("0102"));
    QVERIFY(!rig.connectUnit());
    QTRY_COMPARE_WITH_TIMEOUT(rig.events->count("error"), 1, Wait);
    QCOMPARE(rig.unit.commandCount(206), 3);
    QVERIFY(rig.layer->componentRecords().isEmpty());
    QCOMPARE(rig.layer->flashContent(), -1);
    // The next tick tries again from detection.
    rig.unit.setReplyPayload(206, QByteArray::fromHex("0102030405060708"));
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.layer->componentRecords().first().id().toString(), QString("1.2.3.4.5.6.7.8"));
}

void TestLmLayer::legacyComponentTable()
{
    Rig rig;
    SimulatedLmUnit::Component kos{1, {6, 1, 1, 6, 3}, {1, 2, 3, 4, 5, 6, 7, 8}};
    SimulatedLmUnit::Component lm{2, {1, 1, 2, 0, 0}, {}};
    SimulatedLmUnit::Component wen{3, {2, 0, 4, 5, 6}, {8, 7, 6, 5, 4, 3, 2, 1}};
    rig.unit.setLegacyComponentTable({kos, lm, wen}, 0x42);
    QVERIFY(rig.connectUnit());
    const ComponentRecords records = rig.layer->componentRecords();
    QCOMPARE(records.size(), 3); // own record, then the table without its type-2 entry
    QCOMPARE(records[1].type(), 1);
    QCOMPARE(records[1].versionText(), QString("1.6.03"));
    QCOMPARE(records[1].hardwareText(), QString("6.1"));
    QCOMPARE(records[1].byte9(), quint8(0x42));
    QCOMPARE(records[1].byte10(), quint8(0));
    QCOMPARE(records[1].id().toString(), QString("1.2.3.4.5.6.7.8"));
    QCOMPARE(records[2].type(), 3);
    QVERIFY(!rig.layer->supportsNewTrapola()); // main unit 1.6.3
}

void TestLmLayer::emptyComponentTable()
{
    Rig rig;
    rig.unit.setComponentTable({});
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.layer->componentRecords().size(), 1);
    // A unit that leaves its own record out reports no record of its own.
    Rig bare;
    bare.unit.setReplyPayload(208, {});
    QVERIFY(bare.connectUnit());
    QVERIFY(bare.layer->componentRecords().isEmpty());
}

void TestLmLayer::readBanksChunking()
{
    Rig rig;
    rig.unit.setGeometry(0, 3, 16, 200);
    rig.unit.fillBanks(1, 2);
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.layer->bankTable().mid(1), codesTable({1, 1, 0}));
    rig.unit.clearLog();
    QVERIFY(rig.layer->requestReadBanks());
    QVERIFY(rig.waitFor("ready"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.layer->isBusy(), Wait);
    QCOMPARE(rig.layer->data().size(), 2 * Bank);
    QVERIFY(rig.layer->data() == rig.unit.bankData(1) + rig.unit.bankData(2));
    // 1024-byte blocks in reads of at most 200 bytes: 200 x 5 + 24.
    const QList<QByteArray> reads = rig.unit.requestPayloads(52);
    QCOMPARE(reads.size(), 128 * 6);
    QCOMPARE(reads[0], QByteArray::fromHex("010000c8"));
    QCOMPARE(reads[5], QByteArray::fromHex("0103e818"));
    QCOMPARE(reads[6], QByteArray::fromHex("010400c8"));
    QCOMPARE(rig.events->progress.last(), 100);
}

void TestLmLayer::readBanksStartsAtFirstUsedBank()
{
    Rig rig;
    rig.unit.setGeometry(0, 6, 16, 240);
    rig.unit.fillBanks(2, 4);
    rig.unit.setBankData(6, headFor(FlashKtl));
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.layer->bankTable().mid(1), codesTable({0, 1, 1, 1, 0, 2}));
    QVERIFY(rig.layer->requestReadBanks());
    QVERIFY(rig.waitFor("ready"));
    QCOMPARE(rig.layer->data().size(), 3 * Bank);
    QVERIFY(rig.layer->data() ==
            rig.unit.bankData(2) + rig.unit.bankData(3) + rig.unit.bankData(4));
}

void TestLmLayer::readHeader_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<int>("received");
    QTest::newRow("100") << 100 << QList<QByteArray>{QByteArray::fromHex("01000064")} << 100;
    // Blocks of 256 bytes, each in reads of at most 200 bytes.
    QTest::newRow("600") << 600 << QList<QByteArray>{QByteArray::fromHex("010000c8"),
                                                     QByteArray::fromHex("0100c838"),
                                                     QByteArray::fromHex("010100c8"),
                                                     QByteArray::fromHex("0101c838"),
                                                     QByteArray::fromHex("010200c8"),
                                                     QByteArray::fromHex("0102c838")}
                         << 768;
}

void TestLmLayer::readHeader()
{
    QFETCH(int, size);
    QFETCH(QList<QByteArray>, reads);
    QFETCH(int, received);
    Rig rig;
    rig.unit.setGeometry(0, 3, 16, 200);
    rig.unit.fillBanks(1, 1);
    QVERIFY(rig.connectUnit());
    QVERIFY(!rig.layer->requestReadHeader(Bank + 1));
    rig.unit.clearLog();
    QVERIFY(rig.layer->requestReadHeader(size));
    QVERIFY(rig.waitFor("ready"));
    QCOMPARE(rig.unit.requestPayloads(52), reads);
    QCOMPARE(rig.layer->data(), rig.unit.bankData(1).left(received));
}

void TestLmLayer::erase()
{
    Rig rig;
    rig.unit.setGeometry(0, 4, 16, 240);
    rig.unit.fillBanks(1, 4);
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.layer->flashContent(), 1);
    QVERIFY(rig.layer->requestErase());
    QVERIFY(rig.waitFor("ready"));
    QCOMPARE(rig.unit.requestPayloads(53), QList<QByteArray>({"\x01", "\x02", "\x03", "\x04"}));
    for (int b = 1; b <= 4; ++b)
        QVERIFY(rig.unit.bankErased(b));
    QTRY_COMPARE_WITH_TIMEOUT(rig.layer->flashContent(), 0, Wait);
    QVERIFY(!rig.layer->requestReadBanks());
    QCOMPARE(rig.events->count("error"), 0);
}

void TestLmLayer::upload_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QList<int>>("table");
    QTest::newRow("KTL") << QByteArray("KTL2012") + pattern(3000, 1) << QList<int>{2, 0, 0};
    QTest::newRow("TL2") << QByteArray("TL2 ") + pattern(100, 2) << QList<int>{4, 0, 0};
    QTest::newRow("TL3") << QByteArray("TL3 ") + pattern(100, 3) << QList<int>{5, 0, 0};
    QTest::newRow("QRI two banks") << QByteArray("QRI00") + pattern(Bank, 4) << QList<int>{6, 6, 0};
    QTest::newRow("QRX") << QByteArray("QRX0*") + pattern(500, 5) << QList<int>{9, 0, 0};
    QTest::newRow("TU") << QByteArray("TU eerste regel\r\n") + kvFirmwareTrailerLine
                        << QList<int>{10, 0, 0};
    QTest::newRow("RK") << QByteArray("RK eerste regel\r\n") + kvFirmwareTrailerLine
                        << QList<int>{11, 0, 0};
    QTest::newRow("MP3 fills all")
        << QByteArray("MP3 ") + pattern(3 * Bank - 4, 6) << QList<int>{12, 12, 12};
    QTest::newRow("65537 bytes") << pattern(Bank + 1, 7) << QList<int>{1, 1, 0};
}

void TestLmLayer::upload()
{
    QFETCH(QByteArray, data);
    QFETCH(QList<int>, table);
    Rig rig;
    rig.unit.setGeometry(0, 3, 16, 240);
    QVERIFY(rig.connectUnit());
    rig.unit.clearLog();
    QVERIFY(rig.layer->startDataUpload(data));
    QVERIFY(rig.waitFor("ready"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.layer->isBusy(), Wait);
    QCOMPARE(rig.layer->bankTable().mid(1), codesTable(table));
    QByteArray stored;
    for (int b = 1; b <= 3; ++b)
        stored += rig.unit.bankData(b);
    QVERIFY(stored.left(data.size()) == data);
    QVERIFY(stored.mid(data.size()).count(char(0xFF)) == stored.size() - data.size());
    for (const QByteArray &w : rig.unit.requestPayloads(51))
        QVERIFY(quint8(w.at(3)) <= 80 && w.size() == 4 + quint8(w.at(3)));
    QCOMPARE(rig.events->progress.last(), 100);
    // Used memory takes no further upload until it is erased.
    QVERIFY(!rig.layer->startDataUpload("KTL20120"));
}

void TestLmLayer::uploadRefusals()
{
    Rig rig;
    rig.unit.setGeometry(0, 2, 16, 240);
    QVERIFY(!rig.layer->startDataUpload("KTL20120")); // not initialised
    QVERIFY(rig.connectUnit());
    // Larger than the unit's two banks: refused before anything is written.
    QVERIFY(!rig.layer->startDataUpload(pattern(2 * Bank + 1, 1)));
    QVERIFY(rig.nextPing());
    QCOMPARE(rig.unit.commandCount(51), 0);
    QVERIFY(rig.layer->startDataUpload(pattern(2 * Bank, 1)));
    QVERIFY(rig.waitFor("ready"));
}

void TestLmLayer::shortUploadMarksBankUsed()
{
    Rig rig;
    QVERIFY(rig.connectUnit());
    QVERIFY(rig.layer->startDataUpload("KTL2012"));
    QVERIFY(rig.waitFor("ready"));
    QTRY_VERIFY_WITH_TIMEOUT(!rig.layer->isBusy(), Wait);
    QCOMPARE(rig.unit.bankData(1).left(8), QByteArray("KTL2012\xff"));
    QCOMPARE(rig.layer->flashContent(), int(FlashMileageLog));
    QVERIFY(!rig.layer->startDataUpload("TL2 0000"));
}

void TestLmLayer::firmware_data()
{
    QTest::addColumn<int>("firmwareBuild");
    QTest::addColumn<int>("naks");
    QTest::addColumn<bool>("rebootEarly");
    QTest::addColumn<int>("loaderCommand");
    QTest::newRow("new loader") << 7 << 0 << false << 233;
    QTest::newRow("old loader") << 5 << 0 << false << 217;
    QTest::newRow("resends after NAK") << 7 << 2 << false << 233;
    QTest::newRow("restart at first record") << 7 << 0 << true << 233;
}

void TestLmLayer::firmware()
{
    QFETCH(int, firmwareBuild);
    QFETCH(int, naks);
    QFETCH(bool, rebootEarly);
    QFETCH(int, loaderCommand);
    Rig rig;
    rig.unit.setFirmwareVersion(2, 0, quint8(firmwareBuild));
    rig.unit.setLoaderNaks(naks);
    QVERIFY(rig.connectUnit());
    const QByteArray first =
        rebootEarly ? SimulatedLmUnit::endRecord().toHex() : QByteArray("0A1B2");
    const QByteArray text = firmwareText("LM3eerste regel", {first, "  0C0D  ", "00000001FF"});
    bool accepted = false;
    QVERIFY(rig.layer->startFirmwareUpdate(text, &accepted));
    QVERIFY(accepted);
    QVERIFY(rig.waitFor("ready"));
    QVERIFY(rig.waitFor("error"));
    QCOMPARE(rig.unit.commandCount(quint8(loaderCommand)), 1);
    QVERIFY(rig.unit.handshakes() >= 2);
    QList<QByteArray> expected;
    for (int i = 0; i < naks; ++i)
        expected << QByteArray::fromHex("0a1b02");
    if (rebootEarly)
        expected << SimulatedLmUnit::endRecord();
    else
        expected << QByteArray::fromHex("0a1b02") << QByteArray::fromHex("0c0d")
                 << SimulatedLmUnit::endRecord();
    QCOMPARE(rig.unit.loaderRecords(), expected);
    QCOMPARE(rig.unit.reboots(), 1);
    // The restarted unit counts as lost until the next detection.
    QVERIFY(!rig.layer->isFound());
    QCOMPARE(rig.layer->flashContent(), -1);
    QVERIFY(rig.layer->componentRecords().isEmpty());
    QCOMPARE(rig.events->log.indexOf("ready") < rig.events->log.indexOf("error"), true);
}

void TestLmLayer::firmwareRefusals()
{
    Rig rig;
    const QByteArray gen3 = firmwareText("LM3eerste regel", {"0A0B"});
    bool accepted = true;
    QVERIFY(!rig.layer->startFirmwareUpdate(gen3.left(gen3.size() - 1), &accepted));
    QVERIFY(!accepted);
    // Right text, unit not initialised: accepted but refused.
    rig.unit.setFirmwareVersion(2, 0, 7);
    QVERIFY(rig.connectUnit());
    QVERIFY(!rig.layer->startFirmwareUpdate(firmwareText("LM eerste regel", {"0A0B"}), &accepted));
    QVERIFY(!accepted);

    // A loader that never takes a record: bounded resends, no ready(), unit lost.
    rig.unit.setLoaderNaks(1000);
    QVERIFY(rig.layer->startFirmwareUpdate(gen3, &accepted));
    QVERIFY(accepted);
    QVERIFY(rig.waitFor("error"));
    QCOMPARE(rig.unit.loaderRecords().size(), LM_Layer::MaxLineSends);
    QCOMPARE(rig.events->count("ready"), 0);

    // A loader that takes everything but never restarts: no ready() either.
    Rig quiet;
    quiet.unit.setFirmwareVersion(1, 9, 0);
    quiet.unit.setLoaderReboots(false);
    QVERIFY(quiet.connectUnit());
    QVERIFY(quiet.layer->startFirmwareUpdate(
        firmwareText("LM eerste regel", {"0A0B", "00000001FF"}), &accepted));
    QVERIFY(quiet.waitFor("error"));
    QCOMPARE(quiet.unit.loaderRecords().size(), 2);
    QCOMPARE(quiet.events->count("ready"), 0);
    QVERIFY(
        !quiet.layer->startFirmwareUpdate(firmwareText("LM eerste regel", {"0A0B"}), &accepted));
    QVERIFY(accepted); // text right, unit lost
}

void TestLmLayer::pingFailures()
{
    Rig rig;
    QVERIFY(rig.connectUnit());
    rig.unit.setSilent(true);
    rig.layer->poll_LM_Connected();
    QTRY_COMPARE_WITH_TIMEOUT(rig.unit.commandCount(12), 2, Wait);
    // The next poll is taken once the first ping has failed: the unit is still found.
    QVERIFY(QTest::qWaitFor(
        [&] {
            rig.layer->poll_LM_Connected();
            return rig.unit.commandCount(12) >= 3;
        },
        Wait));
    QCOMPARE(rig.events->count("error"), 0);
    QVERIFY(rig.waitFor("error"));
    QVERIFY(!rig.layer->isFound());
    QCOMPARE(rig.layer->flashContent(), -1);
    QVERIFY(rig.layer->componentRecords().isEmpty());
    QVERIFY(rig.layer->bankTable().isEmpty());
    QVERIFY(!rig.layer->requestErase());
}

void TestLmLayer::corruptCheckBytes()
{
    Rig rig;
    rig.unit.fillBanks(1, 1);
    QVERIFY(rig.connectUnit());
    // One bad reply in a read is retried; the read completes with the right data.
    rig.unit.setCorruptChecks(1);
    QVERIFY(rig.layer->requestReadHeader(100));
    QVERIFY(rig.waitFor("ready"));
    QCOMPARE(rig.layer->data(), rig.unit.bankData(1).left(100));
    // Every reply bad: two pings fail and the unit is lost.
    rig.unit.setCorruptChecks(-1);
    QVERIFY(QTest::qWaitFor(
        [&] {
            rig.layer->poll_LM_Connected();
            return rig.events->count("error") >= 1;
        },
        Wait));
    QVERIFY(rig.unit.commandCount(12) >= 2);
}

// A read answered after its timeout: its late reply must not be taken for the retry's. With
// reads of 128 bytes, the second read of the first block (offset 128) is answered 600 ms late;
// the retry from the block's start gets its answer 300 ms after asking, so the stale reply,
// as long as the one asked for, would arrive first.
void TestLmLayer::lateReplyIsNotTakenForNext()
{
    Rig rig;
    rig.unit.setGeometry(0, 3, 16, 128);
    rig.unit.fillBanks(1, 1);
    QVERIFY(rig.connectUnit());
    rig.unit.delayReply(LM_Layer::CmdRead, 2, 600);
    rig.unit.delayReply(LM_Layer::CmdRead, 3, 300);
    QVERIFY(rig.layer->requestReadHeader(512));
    QVERIFY(rig.waitFor("ready"));
    QCOMPARE(rig.layer->data(), rig.unit.bankData(1).left(512));
    QCOMPARE(rig.events->count("error"), 0);
}

// A unit need not echo the request's command in its reply.
void TestLmLayer::replyCommandIsNotCompared()
{
    Rig rig;
    rig.unit.fillBanks(1, 1);
    rig.unit.setReplyCommand(0x7F);
    QVERIFY(rig.connectUnit());
    QVERIFY(rig.layer->requestReadHeader(100));
    QVERIFY(rig.waitFor("ready"));
    QCOMPARE(rig.layer->data(), rig.unit.bankData(1).left(100));
}

// Fewer bytes than a read asked for fail the attempt instead of shifting the data.
void TestLmLayer::shortReadReplyFailsTheAttempt()
{
    Rig rig;
    rig.unit.fillBanks(1, 1);
    QVERIFY(rig.connectUnit());
    rig.unit.setReplyPayload(LM_Layer::CmdRead, QByteArray::fromHex("01aabb"));
    QVERIFY(rig.layer->requestReadHeader(8));
    QVERIFY(rig.waitFor("error"));
    QCOMPARE(rig.unit.commandCount(LM_Layer::CmdRead) >= 3, true);
    QCOMPARE(rig.events->count("ready"), 0);
}

// Another device became current while the detection ran: the worker was disabled and must
// neither announce the unit nor report it lost.
void TestLmLayer::disabledMidDetectionAnnouncesNothing()
{
    Rig rig;
    std::atomic<bool> disabled{false};
    rig.unit.onCommand(LM_Layer::CmdText, 1, [&] {
        rig.layer->setEnabled(false);
        disabled = true;
    });
    rig.layer->poll_LM_Connected();
    QTRY_VERIFY_WITH_TIMEOUT(disabled && rig.layer->isIdle(), Wait);
    QCoreApplication::processEvents(); // what the detection emitted has arrived
    QCOMPARE(rig.events->log, QStringList());
    QVERIFY(!rig.layer->isFound());
    QCOMPARE(rig.unit.commandCount(LM_Layer::CmdGeometry), 0);
    // Enabled again, the next poll finds it.
    rig.layer->setEnabled(true);
    QVERIFY(rig.connectUnit());
}

// The panels chain their requests from the completion signals: the worker takes requests
// again before it emits them.
void TestLmLayer::requestFromCompletionSlotIsTaken()
{
    Rig rig;
    rig.unit.fillBanks(1, 1);
    std::atomic<int> taken{0};
    connect(
        rig.layer.get(), &LM_Layer::initReady, rig.layer.get(),
        [&] { taken += rig.layer->requestReadHeader(8) ? 1 : 0; }, Qt::DirectConnection);
    connect(
        rig.layer.get(), &LM_Layer::ready, rig.layer.get(),
        [&] {
            if (rig.layer->data().size() == 8)
                taken += rig.layer->requestReadHeader(16) ? 1 : 0;
        },
        Qt::DirectConnection);
    QVERIFY(rig.connectUnit());
    QVERIFY(rig.waitFor("ready", 2));
    QCOMPARE(taken.load(), 2);
    QCOMPARE(rig.layer->data(), rig.unit.bankData(1).left(16));
}

// The detection tick's ping does not refuse a request: it runs right after it.
void TestLmLayer::requestDuringPingRunsAfterIt()
{
    Rig rig;
    rig.unit.fillBanks(1, 1);
    QVERIFY(rig.connectUnit());
    rig.unit.delayReply(LM_Layer::CmdPing, 1, 100);
    std::atomic<bool> pinging{false};
    rig.unit.onCommand(LM_Layer::CmdPing, 1, [&] { pinging = true; });
    rig.layer->poll_LM_Connected();
    QTRY_VERIFY_WITH_TIMEOUT(pinging, Wait);
    QVERIFY(rig.layer->requestReadHeader(8));
    QVERIFY(rig.waitFor("ready"));
    QCOMPARE(rig.layer->data(), rig.unit.bankData(1).left(8));
}

// Polls arriving all the time (the detection tick) cannot make a stop lose its way.
void TestLmLayer::stopIsNotLostToConcurrentPolls()
{
    Rig rig;
    QVERIFY(rig.connectUnit());
    std::atomic<bool> polling{true};
    std::thread poller([&] {
        while (polling)
            rig.layer->poll_LM_Connected();
    });
    QTRY_VERIFY_WITH_TIMEOUT(rig.unit.commandCount(LM_Layer::CmdPing) >= 5, Wait);
    QElapsedTimer timer;
    timer.start();
    rig.layer->stopWorker();
    const qint64 took = timer.elapsed();
    polling = false;
    poller.join();
    QVERIFY(rig.layer->isFinished());
    QVERIFY2(took <= KvDeviceWorker::StopLimitMs, qPrintable(QString::number(took)));
    // Nothing is taken after the stop.
    QVERIFY(!rig.layer->requestErase());
}

// A link loss closes the port in another thread (the monitor or the device thread): the close
// waits until the worker's read in progress has ended, and the port is not read again until
// it is open anew.
void TestLmLayer::closeWaitsForReadInProgress()
{
    Rig rig;
    rig.unit.fillBanks(1, 1);
    QVERIFY(rig.connectUnit());
    rig.port.setReadDelay(2);
    for (int round = 0; round < 30; ++round) {
        rig.layer->poll_LM_Connected();
        (void)QTest::qWaitFor([&] { return rig.unit.commands().size() > 0; }, 10);
        rig.port.close();
        rig.port.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
        rig.unit.clearLog();
    }
    rig.port.setReadDelay(0);
    QCOMPARE(rig.port.readsOverClose(), 0);
    // The port is used again once it is open: the unit is detected anew.
    QVERIFY(QTest::qWaitFor([&] { return rig.layer->isIdle(); }, Wait));
    rig.port.close();
    rig.port.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    QCoreApplication::processEvents(); // what the rounds emitted has arrived
    QVERIFY(rig.connectUnit());
}

void TestLmLayer::unplugMidTransfer()
{
    Rig rig;
    rig.unit.fillBanks(1, 2);
    QVERIFY(rig.connectUnit());
    rig.unit.unplugOn(52, 40);
    QVERIFY(rig.layer->requestReadBanks());
    QVERIFY(rig.waitFor("error"));
    QCOMPARE(rig.events->count("ready"), 0);
    QVERIFY(!rig.layer->isFound());
    QCOMPARE(rig.layer->flashContent(), -1);
}

void TestLmLayer::stopCancelsRead()
{
    Rig rig;
    rig.unit.setGeometry(0, 7, 16, 240);
    rig.unit.fillBanks(1, 7);
    QVERIFY(rig.connectUnit());
    rig.events->progress.clear();
    QVERIFY(rig.layer->requestReadBanks());
    QTRY_VERIFY_WITH_TIMEOUT(!rig.events->progress.isEmpty() && rig.events->progress.last() > 0,
                             Wait);
    // One action at a time.
    QVERIFY(!rig.layer->requestErase());
    QVERIFY(!rig.layer->requestReadHeader(8));
    rig.layer->stopWorker();
    QVERIFY(rig.layer->isFinished());
    QCoreApplication::processEvents();
    QCOMPARE(rig.events->count("ready"), 0);
    QCOMPARE(rig.events->count("error"), 0);
    QVERIFY(rig.layer->data().size() < 7 * Bank);
    QCOMPARE(rig.unit.commands().last(), quint8(16));
}

void TestLmLayer::closedPortMeansDetectAgain()
{
    Rig rig;
    QVERIFY(rig.connectUnit());
    // The bridge went away and came back between two pings: the unit must be announced
    // again, so the next poll detects instead of pinging.
    rig.port.close();
    QVERIFY(!rig.layer->isFound());
    QCOMPARE(rig.layer->flashContent(), -1);
    QVERIFY(rig.layer->componentRecords().isEmpty());
    rig.port.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    QVERIFY(rig.connectUnit());
    QCOMPARE(rig.events->log, QStringList({"found", "initBegin", "initReady"}));
}

// The bridge goes away during a firmware load and is back before the worker waits for the
// loader's answer. Whatever is behind the port now is not known to be the unit the load began
// with (here it is the same unit, still in its loader, which would take the rest): the load
// goes no further, and the next poll detects the unit anew.
void TestLmLayer::portClosedMidFirmwareEndsTheLoad()
{
    Rig rig;
    rig.unit.setFirmwareVersion(2, 0, 7);
    QVERIFY(rig.connectUnit());
    std::atomic<int> handshakesAtLoss{-1};
    rig.unit.unplugOnLoaderRecord(3);
    rig.unit.setUnplugHook([&rig, &handshakesAtLoss] {
        handshakesAtLoss = rig.unit.handshakes();
        rig.port.close();
        rig.port.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    });
    QList<QByteArray> records;
    for (int i = 0; i < 20; ++i)
        records << "0A0B0C";
    records << "00000001FF";
    bool accepted = false;
    QVERIFY(rig.layer->startFirmwareUpdate(firmwareText("LM3eerste regel", records), &accepted));
    QVERIFY(QTest::qWaitFor([&] { return rig.layer->isIdle(); }, Wait));
    QCoreApplication::processEvents(); // what the load emitted has arrived
    QCOMPARE(rig.unit.loaderRecords().size(), 3);
    QCOMPARE(rig.unit.handshakes(), handshakesAtLoss.load());
    QCOMPARE(rig.unit.reboots(), 0);
    QCOMPARE(rig.events->count("ready"), 0);
    QVERIFY(!rig.layer->isFound());
    rig.unit.restart();
    QVERIFY(rig.connectUnit());
}

KV_TEST_MAIN(TestLmLayer)
#include "tst_lm_layer.moc"
