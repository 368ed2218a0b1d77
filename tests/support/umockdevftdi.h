#pragma once
// FTDI bridges emulated at the USB level with umockdev: a sysfs entry and a /dev/bus/usb
// node whose usbdevfs calls (claim, control and bulk URBs, reap, discard) are answered by
// a small FT232R model that loops written bytes back. The program must run with
// libumockdev-preload.so in LD_PRELOAD (the CTest entry sets it). Header-only, so only the
// test that includes it links umockdev.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <linux/usbdevice_fs.h>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <umockdev.h>
#pragma pop_macro("signals")
#include <vector>

namespace kvtest {

struct FtdiControl
{
    quint8 requestType = 0;
    quint8 request = 0;
    quint16 value = 0;
    quint16 index = 0;
};

class EmulatedFtdi
{
public:
    static constexpr quint16 Vendor = 0x0403;
    // FTDI's request numbers the model answers.
    static constexpr quint8 SioReset = 0, SioSetFlowCtrl = 2, SioSetBaudRate = 3, SioSetData = 4,
                            SioSetLatencyTimer = 9;

    EmulatedFtdi(quint16 productId, const QString &product, int bus, int address)
        : m_productId(productId)
        , m_product(product)
        , m_bus(bus)
        , m_address(address)
    {}
    ~EmulatedFtdi()
    {
        std::lock_guard lock(m_mutex);
        for (Urb &u : m_urbs)
            dropUrb(u);
    }

    QString devNode() const
    {
        return QString::asprintf("/dev/bus/usb/%03d/%03d", m_bus, m_address);
    }
    // Device and configuration descriptors as usbfs and sysfs give them: one interface
    // with a bulk IN (0x81) and a bulk OUT (0x02) endpoint of 64 bytes, bcdDevice 6.00 (FT232R).
    QByteArray descriptors() const
    {
        const quint8 d[] = {18, 1, 0x00, 0x02, 0, 0, 0, 8, 0x03, 0x04, quint8(m_productId & 0xff),
                            quint8(m_productId >> 8), 0x00, 0x06, 1, 2, 3, 1,
                            // configuration
                            9, 2, 32, 0, 1, 1, 0, 0xA0, 0x2D,
                            // interface
                            9, 4, 0, 0, 2, 0xff, 0xff, 0xff, 2,
                            // endpoints
                            7, 5, 0x81, 2, 64, 0, 0, 7, 5, 0x02, 2, 64, 0, 0};
        return QByteArray(reinterpret_cast<const char *>(d), sizeof d);
    }

    // Bytes the host wrote, in order.
    QByteArray written() const
    {
        std::lock_guard lock(m_mutex);
        return m_written;
    }
    QList<FtdiControl> controls() const
    {
        std::lock_guard lock(m_mutex);
        return m_controls;
    }
    void clearControls()
    {
        std::lock_guard lock(m_mutex);
        m_controls.clear();
    }
    int claimedInterfaces() const { return m_claimed; }
    // Unplugged while open: as the kernel does, the URBs in flight end with -ESHUTDOWN
    // and stay reapable, and every further call fails with ENODEV.
    void setGone()
    {
        std::lock_guard lock(m_mutex);
        m_gone = true;
        for (Urb &u : m_urbs) {
            if (!u.done) {
                urbOf(u)->status = -ESHUTDOWN;
                u.done = true;
            }
        }
    }
    // A stalled chip: a bulk IN with nothing to send is not answered, so the host's read
    // times out and discards it.
    void setStalled(bool stalled) { m_stalled = stalled; }
    int discardedReads() const { return m_discarded; }

    // Sends bytes to the host as the chip would: on the next bulk IN.
    void send(const QByteArray &bytes)
    {
        std::lock_guard lock(m_mutex);
        m_toHost.append(bytes);
        serveReads();
    }

    // --- umockdev callbacks (the testbed's worker thread) -------------------------------

    static gboolean onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
    {
        static_cast<EmulatedFtdi *>(self)->handleIoctl(client);
        return TRUE;
    }
    static gboolean onRead(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer self)
    {
        // usbfs hands out the descriptors on read().
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
        const QByteArray d = static_cast<EmulatedFtdi *>(self)->descriptors();
        const int n = std::min<int>(arg->data_len, int(d.size()));
        memcpy(arg->data, d.constData(), size_t(n));
        umockdev_ioctl_client_complete(client, n, 0);
        return TRUE;
    }
    static void onVanished(UMockdevIoctlBase *, UMockdevIoctlClient *, gpointer self)
    {
        auto *me = static_cast<EmulatedFtdi *>(self);
        std::lock_guard lock(me->m_mutex);
        for (Urb &u : me->m_urbs)
            me->dropUrb(u);
        me->m_urbs.clear();
        me->m_claimed = 0;
    }

private:
    struct Urb
    {
        UMockdevIoctlData *urb = nullptr;    // the client's usbdevfs_urb
        UMockdevIoctlData *buffer = nullptr; // its data buffer
        bool done = false;
        std::chrono::steady_clock::time_point submitted;
    };

    static usbdevfs_urb *urbOf(const Urb &u)
    {
        return reinterpret_cast<usbdevfs_urb *>(u.urb->data);
    }
    void dropUrb(Urb &u)
    {
        if (u.buffer)
            g_object_unref(u.buffer);
        if (u.urb)
            g_object_unref(u.urb);
        u.buffer = u.urb = nullptr;
    }

    void handleIoctl(UMockdevIoctlClient *client)
    {
        const gulong request = umockdev_ioctl_client_get_request(client);
        UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
        const bool reaping = request == USBDEVFS_REAPURBNDELAY || request == USBDEVFS_REAPURB;
        if (m_gone && !reaping) {
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
        GError *error = nullptr;
        switch (request) {
        case USBDEVFS_GET_CAPABILITIES: {
            UMockdevIoctlData *d = umockdev_ioctl_data_resolve(arg, 0, sizeof(quint32), &error);
            const quint32 caps = USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM;
            memcpy(d->data, &caps, sizeof caps);
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        }
        case USBDEVFS_GETDRIVER:
        case USBDEVFS_IOCTL:
            // No kernel driver is bound to the interface.
            umockdev_ioctl_client_complete(client, -1, ENODATA);
            return;
        case USBDEVFS_CLAIMINTERFACE:
            ++m_claimed;
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        case USBDEVFS_RELEASEINTERFACE:
            m_claimed = std::max(0, m_claimed - 1);
            umockdev_ioctl_client_complete(client, 0, 0);
            return;
        case USBDEVFS_SUBMITURB:
            submit(client, arg);
            return;
        case USBDEVFS_REAPURBNDELAY:
        case USBDEVFS_REAPURB:
            reap(client, arg);
            return;
        case USBDEVFS_DISCARDURB:
            discard(client, arg);
            return;
        default:
            umockdev_ioctl_client_complete(client, -1, ENOTTY);
            return;
        }
    }

    void submit(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
    {
        GError *error = nullptr;
        Urb u;
        u.urb = umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), &error);
        if (!u.urb) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        g_object_ref(u.urb);
        usbdevfs_urb *urb = urbOf(u);
        if (urb->buffer_length > 0) {
            u.buffer = umockdev_ioctl_data_resolve(u.urb, offsetof(usbdevfs_urb, buffer),
                                                   size_t(urb->buffer_length), &error);
            if (!u.buffer) {
                g_clear_error(&error);
                dropUrb(u);
                umockdev_ioctl_client_complete(client, -1, EFAULT);
                return;
            }
            g_object_ref(u.buffer);
        }
        urb->status = 0;
        urb->actual_length = 0;
        u.submitted = std::chrono::steady_clock::now();
        std::lock_guard lock(m_mutex);
        if (urb->type == USBDEVFS_URB_TYPE_CONTROL) {
            control(u);
        } else if (urb->endpoint == 0x02) {
            m_written.append(reinterpret_cast<const char *>(u.buffer->data), urb->buffer_length);
            // Loopback: what the host writes comes back on the IN endpoint.
            m_toHost.append(reinterpret_cast<const char *>(u.buffer->data), urb->buffer_length);
            urb->actual_length = urb->buffer_length;
            u.done = true;
        }
        m_urbs.push_back(u);
        serveReads();
        umockdev_ioctl_client_complete(client, 0, 0);
    }

    void control(Urb &u)
    {
        usbdevfs_urb *urb = urbOf(u);
        const quint8 *setup = u.buffer->data;
        FtdiControl c;
        c.requestType = setup[0];
        c.request = setup[1];
        c.value = quint16(setup[2] | setup[3] << 8);
        c.index = quint16(setup[4] | setup[5] << 8);
        const int length = setup[6] | setup[7] << 8;
        u.done = true;
        if (c.requestType == 0x80 && c.request == 6 && (c.value >> 8) == 3) {
            // String descriptor: 0 lists US English, 2 is the product.
            QByteArray s;
            if ((c.value & 0xff) == 0) {
                s = QByteArray("\x04\x03\x09\x04", 4);
            } else {
                const QString text = (c.value & 0xff) == 2 ? m_product : QStringLiteral("Korvane");
                s.append(char(2 + 2 * text.size())).append(char(3));
                for (QChar ch : text)
                    s.append(char(ch.unicode() & 0xff)).append(char(ch.unicode() >> 8));
            }
            const int n = std::min<int>(length, int(s.size()));
            memcpy(u.buffer->data + 8, s.constData(), size_t(n));
            urb->actual_length = n;
            return;
        }
        m_controls.append(c);
        if (c.requestType == 0x40 && c.request == SioReset && c.value != 0)
            m_toHost.clear(); // purge
        if (c.requestType == 0x40 && c.request == SioSetLatencyTimer)
            m_latency = std::chrono::milliseconds(std::max<int>(1, c.value & 0xff));
    }

    // Completes waiting bulk INs with what the chip holds, as 64-byte packets that each
    // start with two modem status bytes; with nothing to send the chip answers with the
    // status bytes alone once its latency time has passed.
    void serveReads()
    {
        const auto now = std::chrono::steady_clock::now();
        for (Urb &u : m_urbs) {
            usbdevfs_urb *urb = urbOf(u);
            if (u.done || urb->type != USBDEVFS_URB_TYPE_BULK || urb->endpoint != 0x81)
                continue;
            if (m_toHost.isEmpty()) {
                if (!m_stalled && now - u.submitted >= m_latency && urb->buffer_length >= 2) {
                    u.buffer->data[0] = 0x01;
                    u.buffer->data[1] = 0x60;
                    urb->actual_length = 2;
                    u.done = true;
                }
                continue;
            }
            int out = 0;
            while (!m_toHost.isEmpty() && out + 2 < urb->buffer_length) {
                const int room = std::min(62, urb->buffer_length - out - 2);
                const int n = std::min<int>(room, int(m_toHost.size()));
                u.buffer->data[out] = 0x01;
                u.buffer->data[out + 1] = 0x60;
                memcpy(u.buffer->data + out + 2, m_toHost.constData(), size_t(n));
                m_toHost.remove(0, n);
                out += 2 + n;
                if (n < 62)
                    break;
            }
            urb->actual_length = out;
            u.done = true;
        }
    }

    void reap(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
    {
        std::unique_lock lock(m_mutex);
        serveReads();
        auto it = std::find_if(m_urbs.begin(), m_urbs.end(), [](const Urb &u) { return u.done; });
        if (it == m_urbs.end() && m_gone) {
            lock.unlock();
            umockdev_ioctl_client_complete(client, -1, ENODEV);
            return;
        }
        if (it == m_urbs.end()) {
            lock.unlock();
            // usbfs nodes look always writable under umockdev, so libusb polls by reaping
            // again at once: pace it a little.
            g_usleep(200);
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return;
        }
        GError *error = nullptr;
        UMockdevIoctlData *slot = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), &error);
        if (!slot) {
            g_clear_error(&error);
            umockdev_ioctl_client_complete(client, -1, EFAULT);
            return;
        }
        umockdev_ioctl_data_set_ptr(slot, 0, it->urb);
        Urb u = *it;
        m_urbs.erase(it);
        umockdev_ioctl_client_complete(client, 0, 0);
        dropUrb(u);
    }

    void discard(UMockdevIoctlClient *client, UMockdevIoctlData *arg)
    {
        // The argument is the client's URB address.
        const gulong address = *reinterpret_cast<const gulong *>(arg->data);
        std::lock_guard lock(m_mutex);
        for (Urb &u : m_urbs) {
            if (u.urb->client_addr == address && !u.done) {
                urbOf(u)->status = -ENOENT;
                u.done = true;
                ++m_discarded;
                umockdev_ioctl_client_complete(client, 0, 0);
                return;
            }
        }
        umockdev_ioctl_client_complete(client, -1, EINVAL);
    }

    const quint16 m_productId;
    const QString m_product;
    const int m_bus;
    const int m_address;
    mutable std::mutex m_mutex;
    std::deque<Urb> m_urbs;
    QByteArray m_toHost;
    QByteArray m_written;
    QList<FtdiControl> m_controls;
    std::chrono::milliseconds m_latency{16};
    std::atomic<int> m_claimed{0};
    std::atomic<bool> m_gone{false};
    std::atomic<bool> m_stalled{false};
    std::atomic<int> m_discarded{0};
};

// A umockdev testbed holding emulated FTDI bridges.
class UsbTestbed
{
public:
    UsbTestbed()
        : m_testbed(umockdev_testbed_new())
    {}
    ~UsbTestbed()
    {
        for (auto *list : {&m_bridges, &m_gone}) {
            for (Bridge &b : *list) {
                if (!b.handler)
                    continue;
                GError *error = nullptr;
                umockdev_testbed_detach_ioctl(m_testbed, b.node.constData(), &error);
                g_clear_error(&error);
                g_object_unref(b.handler);
            }
        }
        g_object_unref(m_testbed);
    }
    UsbTestbed(const UsbTestbed &) = delete;
    UsbTestbed &operator=(const UsbTestbed &) = delete;

    // Whether the preload library is in the process (umockdev_in_mock_environment() does
    // not tell in this version).
    static bool active()
    {
        void *preload = dlopen("libumockdev-preload.so.0", RTLD_NOW | RTLD_NOLOAD);
        if (preload)
            dlclose(preload);
        return preload != nullptr;
    }

    // Plugs in a bridge at sysfs name `sysName` (bus-port, e.g. "1-2"). An empty product
    // leaves out the sysfs "product" attribute (a device without a product string). A
    // bridge that is not `answering` has a plain node file and no usbfs model: it is only
    // for listing, or for an open refused by the node's mode.
    EmulatedFtdi *plug(const QString &sysName, int address, quint16 productId,
                       const QString &product, quint16 vendorId = EmulatedFtdi::Vendor,
                       bool answering = true)
    {
        const int bus = sysName.section('-', 0, 0).toInt();
        auto model = std::make_unique<EmulatedFtdi>(productId, product, bus, address);
        QByteArray descriptors = model->descriptors();
        descriptors[8] = char(vendorId & 0xff);
        descriptors[9] = char(vendorId >> 8);
        QByteArray record;
        record += "P: /devices/pci0000:00/0000:00:14.0/usb" + QByteArray::number(bus) + "/" +
                  sysName.toUtf8() + "\n";
        record += "N: " + model->devNode().mid(5).toUtf8() + "\n";
        record += "E: SUBSYSTEM=usb\nE: DEVTYPE=usb_device\n";
        record += "E: DEVNAME=" + model->devNode().toUtf8() + "\n";
        record += "E: BUSNUM=" + QByteArray::number(bus).rightJustified(3, '0') + "\n";
        record += "E: DEVNUM=" + QByteArray::number(address).rightJustified(3, '0') + "\n";
        record += "A: busnum=" + QByteArray::number(bus) + "\\n\n";
        record += "A: devnum=" + QByteArray::number(address) + "\\n\n";
        record += "A: speed=12\\n\nA: bConfigurationValue=1\\n\n";
        record +=
            "A: idVendor=" + QByteArray::number(vendorId, 16).rightJustified(4, '0') + "\\n\n";
        record +=
            "A: idProduct=" + QByteArray::number(productId, 16).rightJustified(4, '0') + "\\n\n";
        if (!product.isEmpty())
            record += "A: product=" + product.toUtf8() + "\\n\n";
        record += "H: descriptors=" + descriptors.toHex() + "\n";
        GError *error = nullptr;
        if (!umockdev_testbed_add_from_string(m_testbed, record.constData(), &error)) {
            qWarning("umockdev: %s", error ? error->message : "?");
            g_clear_error(&error);
            return nullptr;
        }
        Bridge b;
        b.sysPath = "/sys/devices/pci0000:00/0000:00:14.0/usb" + QByteArray::number(bus) + "/" +
                    sysName.toUtf8();
        b.node = model->devNode().toUtf8();
        if (!answering) {
            b.model = std::move(model);
            m_bridges.push_back(std::move(b));
            return m_bridges.back().model.get();
        }
        b.handler = umockdev_ioctl_base_new();
        g_signal_connect(b.handler, "handle-ioctl", G_CALLBACK(EmulatedFtdi::onIoctl), model.get());
        g_signal_connect(b.handler, "handle-read", G_CALLBACK(EmulatedFtdi::onRead), model.get());
        g_signal_connect(b.handler, "client-vanished", G_CALLBACK(EmulatedFtdi::onVanished),
                         model.get());
        if (!umockdev_testbed_attach_ioctl(m_testbed, b.node.constData(), b.handler, &error)) {
            qWarning("umockdev: %s", error ? error->message : "?");
            g_clear_error(&error);
            g_object_unref(b.handler);
            return nullptr;
        }
        b.model = std::move(model);
        m_bridges.push_back(std::move(b));
        return m_bridges.back().model.get();
    }

    // Pulls a bridge out: its calls fail, its node and sysfs entry go, and a "remove"
    // event reaches the hotplug monitors.
    void unplug(EmulatedFtdi *bridge)
    {
        for (auto it = m_bridges.begin(); it != m_bridges.end(); ++it) {
            if (it->model.get() != bridge)
                continue;
            bridge->setGone();
            umockdev_testbed_uevent(m_testbed, it->sysPath.constData(), "remove");
            umockdev_testbed_remove_device(m_testbed, it->sysPath.constData());
            // The handler stays attached until the end, so a late call still finds it.
            m_gone.push_back(std::move(*it));
            m_bridges.erase(it);
            return;
        }
    }

    // The emulated /dev node's mode (e.g. 0600 owned by root: no access for other users).
    bool setNodeMode(EmulatedFtdi *bridge, mode_t mode)
    {
        gchar *root = umockdev_testbed_get_root_dir(m_testbed);
        const QByteArray path = QByteArray(root) + bridge->devNode().toUtf8();
        g_free(root);
        return ::chmod(path.constData(), mode) == 0;
    }

    UMockdevTestbed *testbed() const { return m_testbed; }

private:
    struct Bridge
    {
        QByteArray sysPath;
        QByteArray node;
        UMockdevIoctlBase *handler = nullptr;
        std::unique_ptr<EmulatedFtdi> model;
    };
    UMockdevTestbed *m_testbed;
    std::vector<Bridge> m_bridges;
    std::vector<Bridge> m_gone;
};

} // namespace kvtest
