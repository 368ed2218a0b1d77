#pragma once
// FTDI bridges through libftdi1. libftdi has neither a receive-queue count nor a receive
// event, so every open bridge has a reader thread that fills a locked buffer.
//
// One libusb context serves the backend for its whole life: the listed devices, their
// descriptions and every open bridge belong to it, and open bridges keep it alive after
// the backend is gone. Every device of FTDI's vendor id is listed, whatever its product id
// (a maker's cable usually has its own); the port chooses by product description.
#include "devicelink/bridgebackend.h"

#include <QMutex>
#include <QSet>
#include <memory>
#include <vector>

struct libusb_device;
struct libusb_context;

class LibFtdiBackend : public BridgeBackend
{
public:
    static constexpr int FtdiVendorId = 0x0403;

    LibFtdiBackend();
    ~LibFtdiBackend() override;

    bool createDeviceList(int *count) override;
    bool deviceDescription(int index, QString *description) override;
    std::unique_ptr<BridgeHandle> open(int index) override;

    // Shared by the backend and its open bridges; the context ends with the last of them.
    struct UsbContext;

private:
    void releaseList();
    // Reports an open failure once per attached device, not on every detection tick.
    void reportOpenFailure(libusb_device *device, const QString &reason);

    QMutex m_mutex;
    std::shared_ptr<UsbContext> m_usb;
    std::vector<libusb_device *> m_devices; // referenced while listed
    QSet<QString> m_reported;               // devices whose open failure was logged
    bool m_noUsbReported = false;
};
