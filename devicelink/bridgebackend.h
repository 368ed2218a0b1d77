#pragma once
// The seam between the serial port class and the USB-serial bridge driver: exactly the
// calls the port needs. The product uses the libftdi1 backend; tests use a simulated one.
#include <QString>
#include <QtGlobal>
#include <memory>

class RxEvent;

// One open bridge. Every call may come from a different thread; implementations are
// thread-safe. Destroying the handle closes the bridge.
class BridgeHandle
{
public:
    virtual ~BridgeHandle();

    virtual bool reset() = 0;
    virtual bool setBaudRate(int rate) = 0;
    // 8 data bits, 1 stop bit, no parity.
    virtual bool setDataCharacteristics8N1() = 0;
    virtual bool setNoFlowControl(char xon, char xoff) = 0;
    // Drops what is queued in both directions.
    virtual bool purge() = 0;
    // False when the bridge is gone or broken (link loss).
    virtual bool status() = 0;
    // Bytes waiting to be read, -1 on failure.
    virtual qint64 queueCount() = 0;
    // Takes up to max queued bytes without waiting; -1 on failure.
    virtual qint64 read(char *data, qint64 max) = 0;
    // Returns the number of bytes the driver accepted, -1 on failure.
    virtual qint64 write(const char *data, qint64 size) = 0;
    // Sets the event at the next arrival of bytes, or at once when bytes arrived since the
    // previous arming, so no arrival between two waits is lost. False on failure.
    virtual bool armRxNotification(RxEvent *event) = 0;
};

class BridgeBackend
{
public:
    virtual ~BridgeBackend();

    // Builds the list of attached bridges (stable order while nothing is plugged or
    // unplugged); false when the driver cannot list them.
    virtual bool createDeviceList(int *count) = 0;
    // The product description of an entry of the last list.
    virtual bool deviceDescription(int index, QString *description) = 0;
    // Opens an entry of the last list; null on failure.
    virtual std::unique_ptr<BridgeHandle> open(int index) = 0;
};

// The product's default: FTDI bridges through libftdi1.
std::shared_ptr<BridgeBackend> defaultBridgeBackend();
