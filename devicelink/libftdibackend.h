#pragma once
// FTDI bridges through libftdi1. libftdi has neither a receive-queue count nor a receive
// event, so every open bridge has a reader thread that fills a locked buffer.
#include "devicelink/bridgebackend.h"

#include <QMutex>
#include <vector>

struct libusb_device;

class LibFtdiBackend : public BridgeBackend
{
public:
    LibFtdiBackend();
    ~LibFtdiBackend() override;

    bool createDeviceList(int *count) override;
    bool deviceDescription(int index, QString *description) override;
    std::unique_ptr<BridgeHandle> open(int index) override;

private:
    void releaseList();

    QMutex m_mutex;
    std::vector<libusb_device *> m_devices; // referenced while listed
    bool m_noUsbReported = false;
};
