// The libftdi backend against FTDI bridges emulated at the USB level (umockdev): listing,
// descriptions, open, I/O, unplug and a refused open, all through the real libftdi and
// libusb code paths.
#include "devicelink/kvftd_layer.h"
#include "devicelink/libftdibackend.h"
#include "devicelink/rxevent.h"
#include "support/kvtestmain.h"
#include "support/threadsafespy.h"
#include "support/umockdevftdi.h"

#include <QRegularExpression>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace kvtest;

namespace {

const QString LmName = QStringLiteral("Korvane PC interface");
const QString TrelleName = QStringLiteral("Korvane Trelle interface");
constexpr quint16 KorvanePid = 0xe7a1;  // a maker's own product id
constexpr quint16 StandardPid = 0x6001; // FTDI's FT232R id

QStringList descriptions(LibFtdiBackend &backend)
{
    int count = -1;
    if (!backend.createDeviceList(&count))
        return {"<list failed>"};
    QStringList out;
    for (int i = 0; i < count; ++i) {
        QString d;
        out << (backend.deviceDescription(i, &d) ? d : QStringLiteral("<failed>"));
    }
    return out;
}

// Reads until `n` bytes came or five seconds passed, waiting on the receive event.
QByteArray readBytes(BridgeHandle &handle, int n)
{
    QByteArray got;
    RxEvent event;
    // Returns as soon as the bytes are in; the emulated bridge answers late on a loaded machine.
    QDeadlineTimer deadline(30000);
    while (got.size() < n && !deadline.hasExpired()) {
        event.reset();
        if (!handle.armRxNotification(&event))
            break;
        char buf[256];
        const qint64 r = handle.read(buf, sizeof buf);
        if (r < 0)
            break;
        got.append(buf, r);
        if (r == 0)
            event.wait(int(qMax<qint64>(1, deadline.remainingTime())));
    }
    return got;
}

// One answering "Korvane PC interface" bridge and a backend that lists it.
struct OneBridge
{
    UsbTestbed usb;
    EmulatedFtdi *lm;
    std::unique_ptr<LibFtdiBackend> backend;
    explicit OneBridge(const QString &sysName = QStringLiteral("1-2"))
        : lm(usb.plug(sysName, 3, KorvanePid, LmName))
        , backend(std::make_unique<LibFtdiBackend>())
    {}
    bool listed() { return lm && descriptions(*backend) == QStringList({LmName}); }
};

// Takes from the calling thread the capabilities that let root open any file, so a node's
// mode refuses root as it refuses a user (a no-op for a user, who has none).
class NoAccessOverride
{
public:
    NoAccessOverride()
    {
        syscall(SYS_capget, &m_header, m_saved);
        __user_cap_data_struct reduced[2];
        memcpy(reduced, m_saved, sizeof reduced);
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        syscall(SYS_capset, &m_header, reduced);
    }
    ~NoAccessOverride() { syscall(SYS_capset, &m_header, m_saved); }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

} // namespace

class TestLibFtdiBackend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void listsEveryFtdiProductId();
    void descriptionFromTheDeviceItself();
    void hotplugWhileTheBackendLives();
    void openConfigureWriteRead();
    void twoBridgesOpenAtOnce();
    void bridgeOutlivesItsBackend();
    void stalledChipIsNoLoss();
    void unplugWhileOpen();
    void portFindsItsBridgeByDescription();
    void refusedOpenIsReportedOnce();
};

void TestLibFtdiBackend::initTestCase()
{
    QVERIFY2(UsbTestbed::active(),
             "needs libumockdev-preload.so in LD_PRELOAD (the CTest entry sets it)");
}

void TestLibFtdiBackend::listsEveryFtdiProductId()
{
    UsbTestbed usb;
    // Plugged out of port order; the list is in port order.
    QVERIFY(usb.plug("1-3", 4, KorvanePid, LmName, EmulatedFtdi::Vendor, false));
    QVERIFY(usb.plug("1-1", 2, StandardPid, "FT232R USB UART", EmulatedFtdi::Vendor, false));
    QVERIFY(usb.plug("1-2", 3, 0x1234, "Other maker's cable", 0x10c4, false));
    // Behind a hub on the second bus.
    QVERIFY(usb.plug("2-1", 2, 0x0002, "USB hub", 0x1d6b, false));
    QVERIFY(usb.plug("2-1.4", 3, 0xe7a2, TrelleName, EmulatedFtdi::Vendor, false));
    QVERIFY(usb.plug("1-4", 5, 0xe7a3, QString(), EmulatedFtdi::Vendor, false));

    LibFtdiBackend backend;
    QCOMPARE(descriptions(backend),
             QStringList({"FT232R USB UART", LmName, QString(), TrelleName}));
    // A second listing gives the same entries (no stale references, no growth).
    QCOMPARE(descriptions(backend),
             QStringList({"FT232R USB UART", LmName, QString(), TrelleName}));
    QString d;
    QVERIFY(!backend.deviceDescription(4, &d));
    QVERIFY(!backend.deviceDescription(-1, &d));
}

void TestLibFtdiBackend::descriptionFromTheDeviceItself()
{
    // Its hub is missing, so the device's port path names no sysfs folder: the product
    // string has to come from the device.
    OneBridge f(QStringLiteral("3-1.2"));
    QVERIFY(f.listed());
    // Asking did not leave the device claimed.
    QCOMPARE(f.lm->claimedInterfaces(), 0);
    QVERIFY(f.backend->open(0));
}

void TestLibFtdiBackend::hotplugWhileTheBackendLives()
{
    UsbTestbed usb;
    LibFtdiBackend backend;
    QCOMPARE(descriptions(backend), QStringList());
    EmulatedFtdi *lm = usb.plug("1-2", 7, KorvanePid, LmName);
    QVERIFY(lm);
    QTRY_COMPARE(descriptions(backend), QStringList({LmName}));
    usb.unplug(lm);
    QTRY_COMPARE(descriptions(backend), QStringList());
}

void TestLibFtdiBackend::openConfigureWriteRead()
{
    OneBridge f;
    QVERIFY(f.listed());
    EmulatedFtdi *lm = f.lm;
    for (int round = 0; round < 2; ++round) {
        lm->clearControls();
        std::unique_ptr<BridgeHandle> handle = f.backend->open(0);
        QVERIFY(handle);
        QCOMPARE(lm->claimedInterfaces(), 1);
        QVERIFY(handle->reset());
        QVERIFY(handle->setBaudRate(115200));
        QVERIFY(handle->setDataCharacteristics8N1());
        QVERIFY(handle->setNoFlowControl(0x11, 0x13));
        QVERIFY(handle->purge());
        QVERIFY(handle->status());

        // What the chip was told: the prompt latency, 8N1, no flow control.
        bool latency = false, dataBits = false, noFlow = false;
        for (const FtdiControl &c : lm->controls()) {
            latency |= c.request == EmulatedFtdi::SioSetLatencyTimer && c.value == 2;
            dataBits |= c.request == EmulatedFtdi::SioSetData && c.value == 0x0008;
            noFlow |= c.request == EmulatedFtdi::SioSetFlowCtrl && (c.index & 0xff00) == 0;
        }
        QVERIFY(latency);
        QVERIFY(dataBits);
        QVERIFY(noFlow);

        // More than one 64-byte packet each way, so the status bytes of every packet go.
        QByteArray message;
        for (int i = 0; i < 300; ++i)
            message.append(char(i * 7 + round));
        QCOMPARE(handle->write(message.constData(), message.size()), qint64(message.size()));
        QCOMPARE(readBytes(*handle, int(message.size())), message);
        QCOMPARE(handle->queueCount(), qint64(0));

        // Closing releases the device, so it opens again.
        handle.reset();
        QCOMPARE(lm->claimedInterfaces(), 0);
    }
}

void TestLibFtdiBackend::twoBridgesOpenAtOnce()
{
    UsbTestbed usb;
    EmulatedFtdi *lm = usb.plug("1-2", 3, KorvanePid, LmName);
    EmulatedFtdi *trelle = usb.plug("1-3", 4, 0xe7a2, TrelleName);
    QVERIFY(lm && trelle);
    LibFtdiBackend backend;
    QCOMPARE(descriptions(backend), QStringList({LmName, TrelleName}));
    std::unique_ptr<BridgeHandle> a = backend.open(0);
    std::unique_ptr<BridgeHandle> b = backend.open(1);
    QVERIFY(a && b);
    // Listing again while both are open leaves them working.
    QCOMPARE(descriptions(backend), QStringList({LmName, TrelleName}));
    QCOMPARE(a->write("lm", 2), qint64(2));
    QCOMPARE(b->write("trelle", 6), qint64(6));
    QCOMPARE(readBytes(*a, 2), QByteArray("lm"));
    QCOMPARE(readBytes(*b, 6), QByteArray("trelle"));
    QCOMPARE(lm->written(), QByteArray("lm"));
    QCOMPARE(trelle->written(), QByteArray("trelle"));
}

void TestLibFtdiBackend::bridgeOutlivesItsBackend()
{
    OneBridge f;
    QVERIFY(f.listed());
    std::unique_ptr<BridgeHandle> handle = f.backend->open(0);
    QVERIFY(handle);
    f.backend.reset();
    QCOMPARE(handle->write("still here", 10), qint64(10));
    QCOMPARE(readBytes(*handle, 10), QByteArray("still here"));
    handle.reset();
    QCOMPARE(f.lm->claimedInterfaces(), 0);
}

void TestLibFtdiBackend::stalledChipIsNoLoss()
{
    OneBridge f;
    QVERIFY(f.listed());
    std::unique_ptr<BridgeHandle> handle = f.backend->open(0);
    QVERIFY(handle);
    QTest::failOnWarning(QRegularExpression("bridge lost"));
    f.lm->setStalled(true);
    // Two reads timed out: the reader has seen the first one through.
    QTRY_VERIFY(f.lm->discardedReads() >= 2);
    QVERIFY(handle->status());
    f.lm->setStalled(false);
    QCOMPARE(handle->write("awake", 5), qint64(5));
    QCOMPARE(readBytes(*handle, 5), QByteArray("awake"));
}

void TestLibFtdiBackend::unplugWhileOpen()
{
    OneBridge f;
    QVERIFY(f.listed());
    std::unique_ptr<BridgeHandle> handle = f.backend->open(0);
    QVERIFY(handle);
    RxEvent event;
    QVERIFY(handle->armRxNotification(&event));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("libftdi: bridge lost"));
    f.usb.unplug(f.lm);
    // The reader notices and wakes a waiting monitor; every call then fails.
    QVERIFY(event.wait(30000));
    QTRY_VERIFY(!handle->status());
    char buf[8];
    QCOMPARE(handle->read(buf, sizeof buf), qint64(-1));
    QCOMPARE(handle->write("x", 1), qint64(-1));
    QCOMPARE(handle->queueCount(), qint64(-1));
    QTRY_COMPARE(descriptions(*f.backend), QStringList());
}

void TestLibFtdiBackend::portFindsItsBridgeByDescription()
{
    UsbTestbed usb;
    // Someone else's FTDI cable on a lower port comes first in the list.
    QVERIFY(usb.plug("1-1", 2, StandardPid, "FT232R USB UART"));
    EmulatedFtdi *lm = usb.plug("1-2", 3, KorvanePid, LmName);
    QVERIFY(lm);
    KvFTD_Layer port(std::make_shared<LibFtdiBackend>(), LmName);
    ThreadSafeSpy connected(&port, &KvFTD_Layer::InterfaceConnected);
    QVERIFY(port.open(QIODevice::ReadWrite));
    QCOMPARE(connected.size(), 1);
    QCOMPARE(port.write("ping", 4), qint64(4));
    QTRY_COMPARE(port.bytesAvailable(), qint64(4));
    QCOMPARE(port.read(4), QByteArray("ping"));
    QCOMPARE(lm->written(), QByteArray("ping"));
    // Still listed: the next presence check keeps it open.
    QVERIFY(port.open(QIODevice::ReadWrite));
    QCOMPARE(connected.size(), 1);
    port.stopMonitorAndWait();
}

void TestLibFtdiBackend::refusedOpenIsReportedOnce()
{
    UsbTestbed usb;
    EmulatedFtdi *lm = usb.plug("1-2", 9, KorvanePid, LmName, EmulatedFtdi::Vendor, false);
    QVERIFY(lm);
    QVERIFY(usb.setNodeMode(lm, 0));
    LibFtdiBackend backend;
    // The description needs no access to the device.
    QCOMPARE(descriptions(backend), QStringList({LmName}));
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^libftdi: USB bridge \"Korvane PC interface\" "
                                            "\\(0403:e7a1 at /dev/bus/usb/001/009\\) is attached "
                                            "but cannot be opened: no permission on "
                                            "/dev/bus/usb/001/009\\. Install the udev rule "
                                            "udev/70-korvane-bridges\\.rules"));
    QTest::failOnWarning(QRegularExpression("."));
    NoAccessOverride asUser;
    QVERIFY(!backend.open(0));
    // The detection tick tries again every second: the line is not repeated.
    QCOMPARE(descriptions(backend), QStringList({LmName}));
    QVERIFY(!backend.open(0));
}

KV_TEST_MAIN(TestLibFtdiBackend)
#include "tst_libftdibackend.moc"
