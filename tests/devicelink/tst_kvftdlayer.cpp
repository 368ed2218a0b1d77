#include "devicelink/kvftd_layer.h"
#include "support/kvtestmain.h"
#include "support/simbridgebackend.h"
#include "support/threadsafespy.h"

#include <QElapsedTimer>
#include <QSignalSpy>

using namespace kvtest;

namespace {

const QString LmName = QStringLiteral("Korvane PC interface");
const QStringList ConfigEvents = {"open", "reset", "baud 57600", "8N1", "noflow 11 13", "purge"};

// One port on a simulated driver with a unit that echoes what it gets.
struct Fixture
{
    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    std::shared_ptr<SimBridge> bridge;
    KvFTD_Layer port{backend, LmName};
    // The monitor emits in its own thread.
    ThreadSafeSpy connected{&port, &KvFTD_Layer::InterfaceConnected};
    ThreadSafeSpy disconnected{&port, &KvFTD_Layer::InterfaceDisconnected};
    ThreadSafeSpy readyRead{&port, &QIODevice::readyRead};
    ThreadSafeSpy aboutToClose{&port, &QIODevice::aboutToClose};

    explicit Fixture(bool plug = true)
    {
        if (plug)
            bridge = backend->plug(LmName, std::make_shared<EchoModel>());
    }
    ~Fixture() { port.stopMonitorAndWait(); }
    bool open() { return port.open(QIODevice::ReadWrite); }
    // Waits until n bytes are queued and reads them.
    QByteArray readAll(qint64 n)
    {
        QByteArray got;
        QDeadlineTimer deadline(5000);
        while (port.bytesAvailable() < n && !deadline.hasExpired())
            QTest::qWait(1);
        got.resize(n);
        if (port.read(got.data(), n) != n)
            return {};
        return got;
    }
};

enum class Step { Read, ReadAll, Write, Open, Monitor };

} // namespace

Q_DECLARE_METATYPE(SimCall)
Q_DECLARE_METATYPE(Step)

class TestKvFtdLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void baudIndexRates_data();
    void baudIndexRates();
    void openConfiguresBridge();
    void storedBaudAppliesAtNextOpen();
    void baudChangeOnOpenBridge();
    void firstMatchingBridgeWins();
    void descriptionMatchIsExact();
    void readAndWriteRoundTrip();
    void unplugAndReplug();
    void linkLossFaults_data();
    void linkLossFaults();
    void configurationFaults_data();
    void configurationFaults();
    void closeAndMonitorRestart();
    void bytesWhileNoMonitorRuns();
    void delayedAndPacedReplies();
    void readsFromAnotherThread();
    void awaitedReplyAnnouncedWhole();
    void shortReplyStillAnnounced();
    void stopEndsAwaitAtOnce();
};

void TestKvFtdLayer::baudIndexRates_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("rate");
    QTest::newRow("0") << 0 << 300;
    QTest::newRow("3") << 3 << 2400;
    QTest::newRow("4 has none") << 4 << 0;
    QTest::newRow("5") << 5 << 9600;
    QTest::newRow("8") << 8 << 38400;
    QTest::newRow("9") << 9 << 57600;
    QTest::newRow("10") << 10 << 115200;
    QTest::newRow("13") << 13 << 921600;
    QTest::newRow("14") << 14 << 0;
    QTest::newRow("-1") << -1 << 0;
}

void TestKvFtdLayer::baudIndexRates()
{
    QFETCH(int, index);
    QFETCH(int, rate);
    QCOMPARE(KvFTD_Layer_Base::rateOfBaudIndex(index), rate);
}

void TestKvFtdLayer::openConfiguresBridge()
{
    Fixture f;
    QVERIFY(!f.port.isOpen());
    QCOMPARE(f.port.baudRate(), 9);
    QVERIFY(f.bridge->events().isEmpty()); // construction touches no bridge

    QVERIFY(f.open());
    QVERIFY(f.port.isConnected());
    QVERIFY(f.port.isOpen());
    QVERIFY(f.port.isSequential());
    QCOMPARE(f.connected.size(), 1);
    QCOMPARE(f.bridge->events(), ConfigEvents);
    QCOMPARE(f.bridge->baudRate(), 57600);
    QTRY_VERIFY(f.port.isMonitorRunning());

    // An open port whose bridge is still listed: presence check only.
    QVERIFY(f.open());
    QCOMPARE(f.connected.size(), 1);
    QCOMPARE(f.bridge->events(), ConfigEvents);
    QVERIFY(f.port.isMonitorRunning());
}

void TestKvFtdLayer::storedBaudAppliesAtNextOpen()
{
    Fixture f;
    QVERIFY(f.port.setBaudRate(9));
    QVERIFY(f.bridge->events().isEmpty());
    QVERIFY(f.port.setBaudRate(10));
    QCOMPARE(f.port.baudRate(), 10);
    QVERIFY(f.bridge->events().isEmpty());
    QVERIFY(f.open());
    QVERIFY(f.bridge->events().contains("baud 115200"));
    QCOMPARE(f.port.baudRate(), 10);
}

void TestKvFtdLayer::baudChangeOnOpenBridge()
{
    Fixture f;
    QVERIFY(f.open());
    QVERIFY(f.port.setBaudRate(5));
    QCOMPARE(f.bridge->baudRate(), 9600);
    QCOMPARE(f.port.baudRate(), 5);

    // A refused rate keeps the bridge open at its old rate; the new index is stored.
    f.backend->faults().failNext(SimCall::BaudRate);
    QTest::ignoreMessage(QtWarningMsg, "KvFTD_Layer_Base::setBaudRate - Error setting baudrate!");
    QVERIFY(!f.port.setBaudRate(10));
    QCOMPARE(f.port.baudRate(), 10);
    QCOMPARE(f.bridge->baudRate(), 9600);
    QVERIFY(f.port.isConnected());
    QCOMPARE(f.disconnected.size(), 0);
}

void TestKvFtdLayer::firstMatchingBridgeWins()
{
    Fixture f(false);
    auto other = f.backend->plug(QStringLiteral("Korvane Trelle interface"));
    auto first = f.backend->plug(LmName);
    auto second = f.backend->plug(LmName);
    QVERIFY(f.open());
    QVERIFY(first->isOpen());
    QVERIFY(!second->isOpen());
    QVERIFY(!other->isOpen());
    QVERIFY(f.open());
    QVERIFY(!second->isOpen());
    QCOMPARE(f.connected.size(), 1);

    // With the first one busy elsewhere the search goes on to the next match.
    Fixture g(false);
    auto busy = g.backend->plug(LmName);
    auto spare = g.backend->plug(LmName);
    QVERIFY(busy->openHandle());
    QVERIFY(g.open());
    QVERIFY(spare->isOpen());
    busy->closeHandle();
}

void TestKvFtdLayer::descriptionMatchIsExact()
{
    Fixture f(false);
    auto a = f.backend->plug(QStringLiteral("korvane pc interface"));
    auto b = f.backend->plug(LmName + QLatin1Char(' '));
    QVERIFY(!f.open());
    QVERIFY(!a->isOpen());
    QVERIFY(!b->isOpen());
    QCOMPARE(f.connected.size(), 0);
    QVERIFY(!f.port.isMonitorRunning());
}

void TestKvFtdLayer::readAndWriteRoundTrip()
{
    Fixture f;
    char buffer[16];
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::read (KvFTD_Layer): device not open");
    QCOMPARE(f.port.read(buffer, sizeof buffer), qint64(-1)); // not connected
    QCOMPARE(f.port.bytesAvailable(), qint64(0));
    QVERIFY(f.open());
    QCOMPARE(f.port.read(buffer, sizeof buffer), qint64(-1)); // empty queue is -1, not 0

    QCOMPARE(f.port.write("hello"), qint64(5));
    QTRY_VERIFY(!f.readyRead.isEmpty());
    QCOMPARE(f.readAll(5), QByteArray("hello"));
    QCOMPARE(f.bridge->written(), QByteArray("hello"));

    // A read takes no more than asked and leaves the rest queued.
    QCOMPARE(f.port.write("abcdef"), qint64(6));
    QTRY_COMPARE(f.port.bytesAvailable(), qint64(6));
    QCOMPARE(f.port.read(buffer, 4), qint64(4));
    QCOMPARE(QByteArray(buffer, 4), QByteArray("abcd"));
    QCOMPARE(f.port.bytesAvailable(), qint64(2));
    QCOMPARE(f.port.size(), qint64(2));
    QCOMPARE(f.disconnected.size(), 0);
}

void TestKvFtdLayer::unplugAndReplug()
{
    Fixture f;
    QVERIFY(f.open());
    f.backend->unplug(f.bridge);
    // The waiting monitor notices at once, with no read or write needed.
    QTRY_COMPARE(f.disconnected.size(), 1);
    QCOMPARE(f.aboutToClose.size(), 1);
    QVERIFY(!f.port.isConnected());
    QVERIFY(!f.port.isOpen());
    QTRY_VERIFY(!f.port.isMonitorRunning());
    char c;
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::read (KvFTD_Layer): device not open");
    QCOMPARE(f.port.read(&c, 1), qint64(-1));
    QVERIFY(!f.open());
    QCOMPARE(f.disconnected.size(), 1);

    auto again = f.backend->plug(LmName, std::make_shared<EchoModel>());
    QVERIFY(f.open());
    QCOMPARE(f.connected.size(), 2);
    QCOMPARE(again->events(), ConfigEvents);
    QCOMPARE(f.port.write("x"), qint64(1));
    QCOMPARE(f.readAll(1), QByteArray("x"));
}

void TestKvFtdLayer::linkLossFaults_data()
{
    QTest::addColumn<SimCall>("call");
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("critical");
    QTest::newRow("status before read") << SimCall::Status << Step::Read << QString();
    QTest::newRow("queue count") << SimCall::QueueCount << Step::Read << QString();
    QTest::newRow("read") << SimCall::Read << Step::Read << "KvFTD_Layer_Base - Can't read data!";
    // readAll() loops inside QIODevice around the read that finds the loss.
    QTest::newRow("status before readAll") << SimCall::Status << Step::ReadAll << QString();
    QTest::newRow("read in readAll")
        << SimCall::Read << Step::ReadAll << "KvFTD_Layer_Base - Can't read data!";
    QTest::newRow("status before write") << SimCall::Status << Step::Write << QString();
    QTest::newRow("write") << SimCall::Write << Step::Write
                           << "KvFTD_Layer_Base - Can't write data!";
    QTest::newRow("list on open port")
        << SimCall::List << Step::Open << "FT_CreateDeviceInfoList failed";
    QTest::newRow("description on open port")
        << SimCall::Description << Step::Open << "FT_GetDeviceInfoDetail failed";
    QTest::newRow("receive arming") << SimCall::Notification << Step::Monitor << QString();
}

// Every failure of the driver on an open bridge closes the port once, with
// InterfaceDisconnected(), and the next open finds the bridge again.
void TestKvFtdLayer::linkLossFaults()
{
    QFETCH(SimCall, call);
    QFETCH(Step, step);
    QFETCH(QString, critical);

    Fixture f;
    QVERIFY(f.open());
    QTRY_VERIFY(f.port.isMonitorRunning());
    if (step == Step::Read || step == Step::ReadAll) {
        QCOMPARE(f.port.write("ab"), qint64(2));
        QTRY_COMPARE(f.port.bytesAvailable(), qint64(2));
    }
    f.backend->faults().failNext(call);
    if (!critical.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, critical.toLatin1());
    char buffer[4];
    switch (step) {
    case Step::Read:
        QCOMPARE(f.port.read(buffer, sizeof buffer), qint64(-1));
        break;
    case Step::ReadAll:
        QCOMPARE(f.port.readAll(), QByteArray());
        break;
    case Step::Write:
        QCOMPARE(f.port.write("cd"), qint64(-1));
        QCOMPARE(f.bridge->written(), QByteArray());
        break;
    case Step::Open:
        QVERIFY(!f.open());
        break;
    case Step::Monitor:
        // Arriving bytes make the monitor arm again, which fails.
        f.bridge->reply("z");
        break;
    }
    QTRY_COMPARE(f.disconnected.size(), 1);
    QVERIFY(!f.port.isConnected());
    // A loss found inside a read or write closes the port from its own thread's event loop.
    QTRY_VERIFY(!f.port.isOpen());
    QVERIFY(!f.bridge->isOpen()); // the handle is closed, not left idle
    QTRY_VERIFY(!f.port.isMonitorRunning());

    // The new bridge wakes a fresh monitor, not one left waiting on the old handle.
    QVERIFY(f.open());
    QCOMPARE(f.connected.size(), 2);
    f.readyRead.clear();
    QCOMPARE(f.port.write("e"), qint64(1));
    QTRY_VERIFY(!f.readyRead.isEmpty());
    QCOMPARE(f.readAll(1), QByteArray("e"));
    QCOMPARE(f.disconnected.size(), 1);
}

void TestKvFtdLayer::configurationFaults_data()
{
    QTest::addColumn<SimCall>("call");
    QTest::newRow("list") << SimCall::List;
    QTest::newRow("description") << SimCall::Description;
    QTest::newRow("open") << SimCall::Open;
    QTest::newRow("reset") << SimCall::Reset;
    QTest::newRow("baud rate") << SimCall::BaudRate;
    QTest::newRow("data characteristics") << SimCall::DataCharacteristics;
    QTest::newRow("flow control") << SimCall::FlowControl;
    QTest::newRow("purge") << SimCall::Purge;
}

// A failure while finding or configuring leaves the port closed, the bridge not held
// open, and the next open succeeds.
void TestKvFtdLayer::configurationFaults()
{
    QFETCH(SimCall, call);
    Fixture f;
    f.backend->faults().failNext(call);
    if (call == SimCall::List)
        QTest::ignoreMessage(QtCriticalMsg, "FT_CreateDeviceInfoList failed");
    if (call == SimCall::Description)
        QTest::ignoreMessage(QtCriticalMsg, "FT_GetDeviceInfoDetail failed");
    QVERIFY(!f.open());
    QVERIFY(!f.port.isConnected());
    QVERIFY(!f.port.isOpen());
    QVERIFY(!f.bridge->isOpen());
    QCOMPARE(f.connected.size(), 0);
    QCOMPARE(f.disconnected.size(), 0);
    QVERIFY(!f.port.isMonitorRunning());

    QVERIFY(f.open());
    QCOMPARE(f.connected.size(), 1);
    const QStringList events = f.bridge->events();
    QCOMPARE(events.mid(events.size() - ConfigEvents.size()), ConfigEvents);
}

void TestKvFtdLayer::closeAndMonitorRestart()
{
    Fixture f;
    QVERIFY(f.open());
    QTRY_VERIFY(f.port.isMonitorRunning());

    f.port.StopEventMonitor();
    QTRY_VERIFY(!f.port.isMonitorRunning());
    // A monitor started again on the connected port runs and wakes readers again.
    f.port.StartEventMonitor();
    QTRY_VERIFY(f.port.isMonitorRunning());
    f.readyRead.clear();
    QCOMPARE(f.port.write("q"), qint64(1));
    QTRY_VERIFY(!f.readyRead.isEmpty());

    // A stop asked while no monitor runs does not affect the next start.
    f.port.stopMonitorAndWait();
    f.port.StopEventMonitor();
    f.port.StartEventMonitor();
    QTRY_VERIFY(f.port.isMonitorRunning());

    f.aboutToClose.clear();
    f.port.close();
    QCOMPARE(f.aboutToClose.size(), 1);
    QCOMPARE(f.disconnected.size(), 0);
    QVERIFY(!f.port.isOpen());
    QVERIFY(!f.bridge->isOpen());
    QCOMPARE(f.bridge->events().last(), QStringLiteral("close"));
    QTRY_VERIFY(!f.port.isMonitorRunning());
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (KvFTD_Layer): device not open");
    QCOMPARE(f.port.write("x"), qint64(-1));
}

void TestKvFtdLayer::bytesWhileNoMonitorRuns()
{
    Fixture f;
    QVERIFY(f.open());
    QTRY_VERIFY(f.port.isMonitorRunning());
    // A monitor stopped while it waits leaves its event with the bridge.
    QTRY_VERIFY(f.bridge->isArmed());
    f.port.StopEventMonitor();
    QTRY_VERIFY(!f.port.isMonitorRunning());

    // The reply lands while no monitor waits; the next monitor must still announce it.
    QCOMPARE(f.port.write("q"), qint64(1));
    QTRY_VERIFY(f.port.bytesAvailable() > 0);
    f.readyRead.clear();
    f.port.StartEventMonitor();
    QTRY_VERIFY(!f.readyRead.isEmpty());
}

void TestKvFtdLayer::delayedAndPacedReplies()
{
    Fixture f(false);
    f.bridge = f.backend->plug(LmName);
    QVERIFY(f.port.setBaudRate(5)); // 9600 baud: 960 bytes a second
    QVERIFY(f.open());

    f.bridge->reply("late", 300);
    QCOMPARE(f.port.bytesAvailable(), qint64(0));
    QCOMPARE(f.readAll(4), QByteArray("late"));

    // Half a second of line time: not all there at once, then complete and in order.
    const QByteArray block(480, 'p');
    f.bridge->replyPaced(block);
    f.bridge->reply("!");
    QVERIFY(f.port.bytesAvailable() < 480);
    QByteArray got;
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 char buf[256];
                                 const qint64 n = f.port.read(buf, sizeof buf);
                                 if (n > 0)
                                     got.append(buf, n);
                                 return got.size() >= 481;
                             }()),
                             5000);
    QCOMPARE(got, block + "!");
}

// A worker reads and writes while the monitor wakes it: the shape the serial workers use.
void TestKvFtdLayer::readsFromAnotherThread()
{
    Fixture f;
    QVERIFY(f.open());
    std::atomic<int> replies{0};
    QByteArray received;
    QMutex mutex;
    QWaitCondition wake;
    bool pending = false;
    QObject::connect(
        &f.port, &QIODevice::readyRead, &f.port,
        [&] {
            QMutexLocker lock(&mutex);
            pending = true;
            wake.wakeAll();
        },
        Qt::DirectConnection);
    QThread *worker = QThread::create([&] {
        for (int i = 0; i < 200; ++i) {
            const char c = char('a' + i % 26);
            if (f.port.write(&c, 1) != 1)
                return;
            for (;;) {
                char in;
                if (f.port.read(&in, 1) == 1) {
                    received.append(in);
                    ++replies;
                    break;
                }
                QMutexLocker lock(&mutex);
                // The wake flag is tested under the mutex, so a wake-up is never lost.
                while (!pending)
                    if (!wake.wait(&mutex, 5000))
                        return;
                pending = false;
            }
        }
    });
    worker->start();
    QVERIFY(worker->wait(20000));
    delete worker;
    QCOMPARE(replies.load(), 200);
    QCOMPARE(received.size(), 200);
    QCOMPARE(received.left(3), QByteArray("abc"));
}

// A reader that awaits a reply of known size is woken once for it, not every few bytes.
void TestKvFtdLayer::awaitedReplyAnnouncedWhole()
{
    Fixture f(false);
    f.bridge = f.backend->plug(LmName);
    QVERIFY(f.port.setBaudRate(5)); // 9600 baud: about a millisecond a byte
    QVERIFY(f.open());
    const QByteArray reply(200, 'r');

    auto announcements = [&](qint64 awaited) {
        f.port.setAwaitedBytes(awaited);
        f.readyRead.clear();
        f.bridge->replyPaced(reply);
        // Every byte is there and announced: the last announcement follows the last arrival.
        if (!QTest::qWaitFor(
                [&] { return !f.readyRead.isEmpty() && f.port.bytesAvailable() == reply.size(); },
                5000))
            return -1;
        const int n = f.readyRead.size();
        const QByteArray got = f.readAll(reply.size());
        f.port.setAwaitedBytes(0);
        return got == reply ? n : -1;
    };
    const int everyArrival = announcements(0);
    const int awaited = announcements(reply.size());
    QVERIFY2(everyArrival > 0 && awaited > 0, "reply lost or changed");
    QVERIFY2(
        awaited * 4 <= everyArrival,
        qPrintable(
            QStringLiteral("%1 announcements awaited, %2 without").arg(awaited).arg(everyArrival)));
}

// An answer shorter than awaited (an error reply) is announced as it stands, not held back
// for good.
void TestKvFtdLayer::shortReplyStillAnnounced()
{
    Fixture f(false);
    f.bridge = f.backend->plug(LmName);
    QVERIFY(f.port.setBaudRate(5));
    QVERIFY(f.open());
    f.port.setAwaitedBytes(100);
    f.bridge->reply("XERR\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(!f.readyRead.isEmpty(), 5000);
    QCOMPARE(f.readAll(6), QByteArray("XERR\r\n"));
}

// A monitor holding an announcement back for a long reply still stops at once.
void TestKvFtdLayer::stopEndsAwaitAtOnce()
{
    Fixture f(false);
    f.bridge = f.backend->plug(LmName);
    QVERIFY(f.port.setBaudRate(5));
    QVERIFY(f.open());
    QTRY_VERIFY(f.port.isMonitorRunning());
    // A million bytes would need some 17 minutes on the line.
    f.port.setAwaitedBytes(1'000'000);
    const int looksBefore = f.backend->faults().calls(SimCall::QueueCount);
    f.bridge->reply("x");
    // The monitor looks at the queue again and again while it waits for the rest.
    QTRY_VERIFY_WITH_TIMEOUT(f.backend->faults().calls(SimCall::QueueCount) >= looksBefore + 3,
                             5000);
    QElapsedTimer timer;
    timer.start();
    f.port.stopMonitorAndWait();
    QVERIFY2(timer.elapsed() < 5000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY(!f.port.isMonitorRunning());
    QVERIFY(f.readyRead.isEmpty());
}

KV_TEST_MAIN(TestKvFtdLayer)
#include "tst_kvftdlayer.moc"
