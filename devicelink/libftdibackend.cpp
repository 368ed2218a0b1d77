/*
 * Lists FTDI bridges through libusb and opens them through libftdi, all within one shared libusb
 * context. The backend keeps referenced devices sorted by bus and port path. open() builds a
 * libftdi context, swaps in the shared libusb context, opens the device and wraps it in a
 * LibFtdiHandle. Each handle starts a reader thread that moves ftdi_read_data results into a
 * buffer under m_dataMutex and sets an armed RxEvent, or notes that bytes came while none was
 * armed. A lost device marks the handle failed, which ends its reader and makes its data calls
 * return -1.
 */
#include "devicelink/libftdibackend.h"

#include "devicelink/rxevent.h"

#include <QByteArray>
#include <QDebug>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ftdi.h>
#include <libusb.h>
#include <unistd.h>

// Owns the libusb context; the shared_ptr held by the backend and by every handle ends it only
// when the last owner is gone.
struct LibFtdiBackend::UsbContext
{
    libusb_context *context = nullptr;
    ~UsbContext()
    {
        // A context whose libusb_init failed is null and is not exited.
        if (context)
            libusb_exit(context);
    }
};

namespace {

// FTDI chips send what they hold at least this often (ms); small keeps replies prompt.
constexpr unsigned char LatencyMs = 2;
// Bytes asked for per ftdi_read_data call, and the size of the reader's stack buffer.
constexpr int ReadChunk = 4096;
// Bounds each blocking read, so the reader sees its stop flag at least this often; the handle's
// destructor waits on that.
constexpr int UsbReadTimeoutMs = 100;
// libftdi's error for a failed libusb_open() in ftdi_usb_open_dev().
constexpr int FtdiOpenFailed = -4;

// libftdi starts a libusb context of its own in ftdi_new(); a bridge runs in the backend's
// context instead, so its device (listed there) and its handle share one context.
void adoptContext(ftdi_context *ftdi, libusb_context *usb)
{
    // Ends the context ftdi_new() made, so that only the backend's context is used from here on.
    libusb_exit(ftdi->usb_ctx);
    ftdi->usb_ctx = usb;
}

// Closes and frees a libftdi context whose libusb context was adopted, and leaves that context to
// its shared owner.
void freeAdopted(ftdi_context *ftdi)
{
    ftdi_usb_close(ftdi);
    ftdi->usb_ctx = nullptr; // the backend's: ftdi_free() must not end it
    ftdi_free(ftdi);
}

class LibFtdiHandle;

// Calls LibFtdiHandle::readOnce in a loop; the handle owns it as a member and stops it in its
// destructor.
class ReaderThread : public QThread
{
public:
    explicit ReaderThread(LibFtdiHandle *handle)
        : m_handle(handle)
    {}
    // Set only by the handle's destructor and checked between reads, so it takes effect within one
    // read timeout.
    std::atomic<bool> stop{false};

protected:
    void run() override;

private:
    LibFtdiHandle *m_handle;
};

// One open bridge, owning the libftdi context, the buffer of received bytes and the reader thread.
// Data flows from the reader to m_buffer and then to read(); notification flows from the reader to
// the armed RxEvent.
class LibFtdiHandle : public BridgeHandle
{
public:
    // m_reader is declared last, so every member it touches is built before start() runs in the
    // body.
    LibFtdiHandle(ftdi_context *ctx, std::shared_ptr<LibFtdiBackend::UsbContext> usb)
        : m_usb(std::move(usb))
        , m_ctx(ctx)
        , m_reader(this)
    {
        m_reader.start();
    }

    // The reader has to end before the context is freed, because readOnce uses that context.
    ~LibFtdiHandle() override
    {
        m_reader.stop = true;
        m_reader.wait(); // a read returns within the USB read timeout
        freeAdopted(m_ctx);
    }

    bool reset() override { return check(ftdi_usb_reset(m_ctx)); }
    bool setBaudRate(int rate) override
    {
        // m_ctrl keeps control requests from interleaving with each other; the reader thread's
        // reads do not take it.
        QMutexLocker lock(&m_ctrl);
        return check(ftdi_set_baudrate(m_ctx, rate));
    }
    bool setDataCharacteristics8N1() override
    {
        QMutexLocker lock(&m_ctrl);
        return check(ftdi_set_line_property(m_ctx, BITS_8, STOP_BIT_1, NONE));
    }
    bool setNoFlowControl(char xon, char xoff) override
    {
        // The flow-control characters are ignored, since flow control is turned off.
        Q_UNUSED(xon);
        Q_UNUSED(xoff);
        QMutexLocker lock(&m_ctrl);
        return check(ftdi_setflowctrl(m_ctx, SIO_DISABLE_FLOW_CTRL));
    }
    bool purge() override
    {
        QMutexLocker lock(&m_ctrl);
        // The chip's queues are flushed first and the bytes already taken in by the reader after
        // that, so data held on both sides of the USB link is dropped.
        if (!check(ftdi_tcioflush(m_ctx)))
            return false;
        QMutexLocker data(&m_dataMutex);
        m_buffer.clear();
        return true;
    }
    // Stays true until fail() runs; nothing here clears m_failed again.
    bool status() override { return !m_failed.load(); }
    // Counts only bytes the reader has already moved into the buffer, not bytes still on the chip.
    qint64 queueCount() override
    {
        if (m_failed)
            return -1;
        QMutexLocker lock(&m_dataMutex);
        return m_buffer.size();
    }
    // Takes up to max bytes from the front of the buffer: with 10 buffered and max 4 it returns 4
    // and leaves 6; it returns 0 when the buffer is empty and -1 once the bridge is lost.
    qint64 read(char *data, qint64 max) override
    {
        if (m_failed)
            return -1;
        QMutexLocker lock(&m_dataMutex);
        const qint64 n = qMin<qint64>(max, m_buffer.size());
        memcpy(data, m_buffer.constData(), size_t(n));
        m_buffer.remove(0, n);
        return n;
    }
    // Writes in pieces of at most 1 << 20 bytes so that each length fits ftdi_write_data's int.
    qint64 write(const char *data, qint64 size) override
    {
        if (m_failed)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const int chunk = int(qMin<qint64>(size - done, 1 << 20));
            const int n =
                ftdi_write_data(m_ctx, reinterpret_cast<const unsigned char *>(data + done), chunk);
            // After a partial write the count sent so far is returned; -1 comes back only when
            // nothing went out.
            if (n < 0) {
                fail(n);
                return done > 0 ? done : -1;
            }
            // A write that moves nothing ends the loop, so the method returns what was sent
            // instead of spinning.
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }
    // Arms event for the next arrival. If bytes came since the last arm, the event is set at once
    // and nothing stays armed. Because this and readOnce both run under m_dataMutex, an arrival
    // between two arms is never missed.
    bool armRxNotification(RxEvent *event) override
    {
        if (m_failed)
            return false;
        QMutexLocker lock(&m_dataMutex);
        if (m_arrivedSinceArm) {
            m_arrivedSinceArm = false;
            m_event = nullptr;
            event->set();
        } else {
            m_event = event;
        }
        return true;
    }

    // One read on the reader thread, blocking for at most usb_read_timeout.
    void readOnce()
    {
        unsigned char buf[ReadChunk];
        const int n = ftdi_read_data(m_ctx, buf, ReadChunk);
        if (n == LIBUSB_ERROR_TIMEOUT) {
            // A chip answers within its latency time even with nothing to send; a late
            // answer is no loss of the bridge.
            return;
        }
        // Any other error marks the bridge lost, and that also ends the reader's loop.
        if (n < 0) {
            fail(n);
            return;
        }
        if (n == 0) {
            // Only modem status came back; the chip sends that every latency period.
            return;
        }
        // Either wakes the armed event once and disarms it, or leaves a note for the next
        // armRxNotification.
        QMutexLocker lock(&m_dataMutex);
        m_buffer.append(reinterpret_cast<const char *>(buf), n);
        if (m_event) {
            m_event->set();
            m_event = nullptr;
        } else {
            m_arrivedSinceArm = true;
        }
    }
    bool failed() const { return m_failed; }

private:
    // Logs every libftdi error, but only the listed codes mark the bridge lost; any other error
    // just fails that one call.
    bool check(int rc)
    {
        if (rc < 0) {
            qWarning() << "libftdi:" << ftdi_get_error_string(m_ctx);
            if (rc == LIBUSB_ERROR_NO_DEVICE || rc == LIBUSB_ERROR_IO || rc == -666)
                fail(rc);
            return false;
        }
        return true;
    }
    // exchange() lets only the first loss be logged, even when several threads fail at once.
    void fail(int rc)
    {
        if (!m_failed.exchange(true))
            qWarning() << "libftdi: bridge lost:" << rc << ftdi_get_error_string(m_ctx);
        // Wake a monitor so the port notices the loss at its next call.
        QMutexLocker lock(&m_dataMutex);
        if (m_event) {
            m_event->set();
            m_event = nullptr;
        }
    }

    const std::shared_ptr<LibFtdiBackend::UsbContext> m_usb; // outlives m_ctx
    ftdi_context *m_ctx;
    QMutex m_ctrl;
    QMutex m_dataMutex;
    QByteArray m_buffer;
    // The armed event, set at most once and then cleared; guarded by m_dataMutex.
    RxEvent *m_event = nullptr;
    // Bytes arrived while no event was armed; the next arm consumes this.
    bool m_arrivedSinceArm = false;
    std::atomic<bool> m_failed{false};
    // Built after the members it reads. The destructor body stops it before any member is
    // destroyed.
    ReaderThread m_reader;
};

// Loops until stop is requested or the bridge is lost.
void ReaderThread::run()
{
    while (!stop && !m_handle->failed())
        m_handle->readOnce();
}

// A device's position: its bus and the port path from the root hub. Ordered by bus, then by path
// compared element by element, for example bus 1 {4} before bus 1 {4,2} before bus 2 {1}.
struct DevicePlace
{
    int bus = 0;
    std::vector<int> ports;
    bool operator<(const DevicePlace &o) const
    {
        return bus != o.bus ? bus < o.bus : ports < o.ports;
    }
};

DevicePlace placeOf(libusb_device *device)
{
    DevicePlace place;
    place.bus = libusb_get_bus_number(device);
    uint8_t ports[8];
    // On error n is negative and the loop adds nothing, which leaves the path empty.
    const int n = libusb_get_port_numbers(device, ports, sizeof ports);
    for (int i = 0; i < n; ++i)
        place.ports.push_back(ports[i]);
    return place;
}

// The kernel's folder for the device ("/sys/bus/usb/devices/1-4.2"); empty when the
// device has no port path (a root hub).
QByteArray sysfsFolder(libusb_device *device)
{
    const DevicePlace place = placeOf(device);
    if (place.ports.empty())
        return {};
    // Builds bus-port.port…, so bus 1 with ports {4,2} gives 1-4.2.
    QByteArray name = QByteArray::number(place.bus) + '-';
    for (size_t i = 0; i < place.ports.size(); ++i) {
        if (i > 0)
            name += '.';
        name += QByteArray::number(place.ports[i]);
    }
    return "/sys/bus/usb/devices/" + name;
}

// The usbfs node, with bus and address padded to three digits; bus 1, address 7 gives
// /dev/bus/usb/001/007.
QString deviceName(libusb_device *device)
{
    return QString::asprintf("/dev/bus/usb/%03d/%03d", libusb_get_bus_number(device),
                             libusb_get_device_address(device));
}

// The product string as the kernel read it at enumeration: no need to open the device, so
// it works for a bridge the user may not open yet. False when sysfs does not know the device.
bool sysfsProduct(libusb_device *device, QString *product)
{
    const QByteArray folder = sysfsFolder(device);
    // When sysfs does not list the device, the caller is left to ask the device itself.
    if (folder.isEmpty() || ::access(folder.constData(), F_OK) != 0)
        return false;
    product->clear();
    FILE *file = std::fopen((folder + "/product").constData(), "rb");
    if (!file)
        return true; // the device has no product string
    char text[512];  // 126 UTF-16 units at most, as UTF-8
    // A longer file is cut at the buffer size.
    const size_t n = std::fread(text, 1, sizeof text, file);
    std::fclose(file);
    QByteArray bytes(text, qsizetype(n));
    if (bytes.endsWith('\n'))
        bytes.chop(1);
    *product = QString::fromUtf8(bytes);
    return true;
}

// The product string read from the device itself.
bool usbProduct(libusb_device *device, QString *product)
{
    // Needs an open handle, so this fails where the user may not open the device. An iProduct of 0
    // means no product string, which counts as a valid empty answer.
    libusb_device_descriptor descriptor;
    if (libusb_get_device_descriptor(device, &descriptor) != 0)
        return false;
    product->clear();
    if (descriptor.iProduct == 0)
        return true;
    libusb_device_handle *handle = nullptr;
    if (libusb_open(device, &handle) != 0)
        return false;
    unsigned char text[256];
    const int n =
        libusb_get_string_descriptor_ascii(handle, descriptor.iProduct, text, sizeof text);
    libusb_close(handle);
    if (n < 0)
        return false;
    *product = QString::fromLatin1(reinterpret_cast<const char *>(text), n);
    return true;
}

// Identifies an attached device by bus and address, for example "1:7"; m_reported is keyed by it.
QString deviceKey(libusb_device *device)
{
    return QString::number(libusb_get_bus_number(device)) + QLatin1Char(':') +
           QString::number(libusb_get_device_address(device));
}

} // namespace

LibFtdiBackend::LibFtdiBackend()
    : m_usb(std::make_shared<UsbContext>())
{
    // A failed libusb_init leaves the context null; createDeviceList then lists no bridges and
    // open() refuses every index.
    if (libusb_init(&m_usb->context) != 0)
        m_usb->context = nullptr;
}

LibFtdiBackend::~LibFtdiBackend()
{
    QMutexLocker lock(&m_mutex);
    // Drops only the list's device references; the context lives on while open handles share it.
    releaseList();
}

void LibFtdiBackend::releaseList()
{
    for (libusb_device *dev : m_devices)
        libusb_unref_device(dev);
    m_devices.clear();
}

// Replaces the list with every device of FTDI's vendor id. Each kept device is referenced until
// the next call or destruction.
bool LibFtdiBackend::createDeviceList(int *count)
{
    QMutexLocker lock(&m_mutex);
    releaseList();
    *count = 0;
    if (!m_usb->context) {
        // No USB subsystem at all (libusb could not start): there are no bridges.
        if (!m_noUsbReported) {
            qWarning() << "libftdi: USB is not available; no bridges can be found";
            m_noUsbReported = true;
        }
        return true;
    }
    libusb_device **list = nullptr;
    const ssize_t n = libusb_get_device_list(m_usb->context, &list);
    if (n < 0)
        return false;
    for (ssize_t i = 0; i < n; ++i) {
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(list[i], &descriptor) == 0 &&
            descriptor.idVendor == FtdiVendorId)
            m_devices.push_back(libusb_ref_device(list[i]));
    }
    // The argument 1 unreferences the list's own entries; the kept devices still hold the
    // references taken by libusb_ref_device.
    libusb_free_device_list(list, 1);
    // By place (bus, then ports): the same bridge comes first on every run.
    std::stable_sort(m_devices.begin(), m_devices.end(),
                     [](libusb_device *a, libusb_device *b) { return placeOf(a) < placeOf(b); });
    // Forgets failure reports for devices no longer attached, so a device that comes back is
    // reported again if it still cannot be opened.
    QSet<QString> present;
    for (libusb_device *dev : m_devices)
        present.insert(deviceKey(dev));
    m_reported.intersect(present);
    *count = int(m_devices.size());
    return true;
}

bool LibFtdiBackend::deviceDescription(int index, QString *description)
{
    QMutexLocker lock(&m_mutex);
    // An index outside the current list gives false.
    if (index < 0 || size_t(index) >= m_devices.size())
        return false;
    libusb_device *dev = m_devices[size_t(index)];
    // Tries sysfs first, so no open is needed; the device is opened for its string only when sysfs
    // lacks it.
    return sysfsProduct(dev, description) || usbProduct(dev, description);
}

void LibFtdiBackend::reportOpenFailure(libusb_device *device, const QString &reason)
{
    // Keyed by bus and address, so a device that fails on every detection tick is logged only
    // once.
    const QString key = deviceKey(device);
    if (m_reported.contains(key))
        return;
    m_reported.insert(key);
    qWarning().noquote() << reason;
}

std::unique_ptr<BridgeHandle> LibFtdiBackend::open(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || size_t(index) >= m_devices.size() || !m_usb->context)
        return nullptr;
    libusb_device *dev = m_devices[size_t(index)];
    QString product;
    // A device that sysfs does not know is named with an empty product in messages.
    if (!sysfsProduct(dev, &product))
        product.clear();
    // Zeroed first, so a failed descriptor read shows 0000:0000 in messages.
    libusb_device_descriptor descriptor{};
    libusb_get_device_descriptor(dev, &descriptor);
    const QString what = QString::asprintf("USB bridge \"%s\" (%04x:%04x at %s)",
                                           qUtf8Printable(product), descriptor.idVendor,
                                           descriptor.idProduct, qUtf8Printable(deviceName(dev)));
    ftdi_context *ctx = ftdi_new();
    if (!ctx) {
        reportOpenFailure(
            dev, QStringLiteral("libftdi: %1 cannot be opened: libftdi could not start").arg(what));
        return nullptr;
    }
    // Done before opening, so the handle is made in the backend's context, where dev was listed.
    adoptContext(ctx, m_usb->context);
    const int rc = ftdi_usb_open_dev(ctx, dev);
    if (rc < 0) {
        const QString error = QString::fromLatin1(ftdi_get_error_string(ctx));
        bool denied = false;
        if (rc == FtdiOpenFailed) {
            // libftdi keeps libusb's reason to itself: ask once more.
            libusb_device_handle *probe = nullptr;
            // The probe's handle is closed at once; only its error code matters.
            const int usbRc = libusb_open(dev, &probe);
            if (usbRc == 0)
                libusb_close(probe);
            denied = usbRc == LIBUSB_ERROR_ACCESS;
        }
        // The error text was copied out before this frees the context that holds it.
        freeAdopted(ctx);
        if (denied) {
            reportOpenFailure(
                dev, QStringLiteral("libftdi: %1 is attached but cannot be opened: no permission "
                                    "on %2. Install the udev rule udev/70-korvane-bridges.rules "
                                    "as README.md describes.")
                         .arg(what, deviceName(dev)));
        } else {
            reportOpenFailure(dev,
                              QStringLiteral("libftdi: %1 cannot be opened: %2").arg(what, error));
        }
        return nullptr;
    }
    // A successful open clears the device's record, so a later failure is logged again.
    m_reported.remove(deviceKey(dev));
    // The reader thread's reads block for at most this long, which bounds the wait in the handle's
    // destructor.
    ctx->usb_read_timeout = UsbReadTimeoutMs;
    // A failed latency setting is only logged; the bridge still opens with the chip's own setting.
    if (ftdi_set_latency_timer(ctx, LatencyMs) < 0)
        qWarning() << "libftdi: latency timer:" << ftdi_get_error_string(ctx);
    // The handle takes a share of the context, which keeps it alive after the backend is gone.
    return std::make_unique<LibFtdiHandle>(ctx, m_usb);
}
