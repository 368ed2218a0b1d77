#include "devicelink/libftdibackend.h"

#include "devicelink/rxevent.h"

#include <QByteArray>
#include <QDebug>
#include <QThread>
#include <atomic>
#include <ftdi.h>
#include <libusb.h>

namespace {

// FTDI chips send what they hold at least this often (ms); small keeps replies prompt.
constexpr unsigned char LatencyMs = 2;
constexpr int ReadChunk = 4096;
constexpr int UsbReadTimeoutMs = 100;

class LibFtdiHandle;

class ReaderThread : public QThread
{
public:
    explicit ReaderThread(LibFtdiHandle *handle)
        : m_handle(handle)
    {}
    std::atomic<bool> stop{false};

protected:
    void run() override;

private:
    LibFtdiHandle *m_handle;
};

class LibFtdiHandle : public BridgeHandle
{
public:
    explicit LibFtdiHandle(ftdi_context *ctx)
        : m_ctx(ctx)
        , m_reader(this)
    {
        m_reader.start();
    }

    ~LibFtdiHandle() override
    {
        m_reader.stop = true;
        m_reader.wait(); // a read returns within the USB read timeout
        ftdi_usb_close(m_ctx);
        ftdi_free(m_ctx);
    }

    bool reset() override { return check(ftdi_usb_reset(m_ctx)); }
    bool setBaudRate(int rate) override
    {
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
        Q_UNUSED(xon);
        Q_UNUSED(xoff);
        QMutexLocker lock(&m_ctrl);
        return check(ftdi_setflowctrl(m_ctx, SIO_DISABLE_FLOW_CTRL));
    }
    bool purge() override
    {
        QMutexLocker lock(&m_ctrl);
        if (!check(ftdi_tcioflush(m_ctx)))
            return false;
        QMutexLocker data(&m_dataMutex);
        m_buffer.clear();
        return true;
    }
    bool status() override { return !m_failed.load(); }
    qint64 queueCount() override
    {
        if (m_failed)
            return -1;
        QMutexLocker lock(&m_dataMutex);
        return m_buffer.size();
    }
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
    qint64 write(const char *data, qint64 size) override
    {
        if (m_failed)
            return -1;
        qint64 done = 0;
        while (done < size) {
            const int chunk = int(qMin<qint64>(size - done, 1 << 20));
            const int n =
                ftdi_write_data(m_ctx, reinterpret_cast<const unsigned char *>(data + done), chunk);
            if (n < 0) {
                fail(n);
                return done > 0 ? done : -1;
            }
            if (n == 0)
                break;
            done += n;
        }
        return done;
    }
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

    void readOnce()
    {
        unsigned char buf[ReadChunk];
        const int n = ftdi_read_data(m_ctx, buf, ReadChunk);
        if (n < 0) {
            fail(n);
            return;
        }
        if (n == 0) {
            // Only modem status came back; the chip sends that every latency period.
            return;
        }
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

    ftdi_context *m_ctx;
    QMutex m_ctrl;
    QMutex m_dataMutex;
    QByteArray m_buffer;
    RxEvent *m_event = nullptr;
    bool m_arrivedSinceArm = false;
    std::atomic<bool> m_failed{false};
    ReaderThread m_reader;
};

void ReaderThread::run()
{
    while (!stop && !m_handle->failed())
        m_handle->readOnce();
}

} // namespace

LibFtdiBackend::LibFtdiBackend() = default;

LibFtdiBackend::~LibFtdiBackend()
{
    QMutexLocker lock(&m_mutex);
    releaseList();
}

void LibFtdiBackend::releaseList()
{
    for (libusb_device *dev : m_devices)
        libusb_unref_device(dev);
    m_devices.clear();
}

bool LibFtdiBackend::createDeviceList(int *count)
{
    QMutexLocker lock(&m_mutex);
    releaseList();
    *count = 0;
    ftdi_context *ctx = ftdi_new();
    if (!ctx) {
        // No USB subsystem at all (libusb could not start): there are no bridges.
        if (!m_noUsbReported) {
            qWarning() << "libftdi: USB is not available; no bridges can be found";
            m_noUsbReported = true;
        }
        return true;
    }
    ftdi_device_list *list = nullptr;
    const int n = ftdi_usb_find_all(ctx, &list, 0, 0);
    if (n < 0) {
        ftdi_free(ctx);
        return false;
    }
    for (ftdi_device_list *e = list; e; e = e->next)
        m_devices.push_back(libusb_ref_device(e->dev));
    ftdi_list_free(&list);
    ftdi_free(ctx);
    *count = int(m_devices.size());
    return true;
}

bool LibFtdiBackend::deviceDescription(int index, QString *description)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || size_t(index) >= m_devices.size())
        return false;
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return false;
    char text[128] = {};
    const int rc = ftdi_usb_get_strings(ctx, m_devices[size_t(index)], nullptr, 0, text,
                                        sizeof text, nullptr, 0);
    ftdi_free(ctx);
    if (rc < 0)
        return false;
    *description = QString::fromLatin1(text);
    return true;
}

std::unique_ptr<BridgeHandle> LibFtdiBackend::open(int index)
{
    QMutexLocker lock(&m_mutex);
    if (index < 0 || size_t(index) >= m_devices.size())
        return nullptr;
    ftdi_context *ctx = ftdi_new();
    if (!ctx)
        return nullptr;
    if (ftdi_usb_open_dev(ctx, m_devices[size_t(index)]) < 0) {
        qWarning() << "libftdi: open failed:" << ftdi_get_error_string(ctx);
        ftdi_free(ctx);
        return nullptr;
    }
    ctx->usb_read_timeout = UsbReadTimeoutMs;
    if (ftdi_set_latency_timer(ctx, LatencyMs) < 0)
        qWarning() << "libftdi: latency timer:" << ftdi_get_error_string(ctx);
    return std::make_unique<LibFtdiHandle>(ctx);
}
