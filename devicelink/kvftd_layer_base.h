#pragma once
// Serial port over a USB-serial bridge found by its product description. Reads and writes
// never block; link loss (a failed status, read, write or receive arming, or the bridge
// gone from the list) closes the port and emits InterfaceDisconnected().
#include "devicelink/bridgebackend.h"
#include "devicelink/serialiodevice.h"

#include <QMutex>
#include <atomic>
#include <memory>

class KvFTD_Layer_Base : public SerialIODevice
{
    Q_OBJECT
public:
    KvFTD_Layer_Base(std::shared_ptr<BridgeBackend> backend, const QString &description,
                     QObject *parent = nullptr);
    ~KvFTD_Layer_Base() override;

    // The rate of a baud index, 0 for an index without one.
    static int rateOfBaudIndex(SIOBaudRateType index);

    bool setBaudRate(SIOBaudRateType index) override;
    SIOBaudRateType baudRate() const override { return m_baudIndex; }

    QString description() const { return m_description; }
    bool isConnected() const { return m_connected; }

    bool isSequential() const override { return true; }
    qint64 pos() const override { return 0; }
    qint64 size() const override { return bytesAvailable(); }
    bool seek(qint64) override { return false; }
    bool atEnd() const override { return false; }
    bool reset() override { return false; }
    bool canReadLine() const override { return false; }
    qint64 bytesAvailable() const override;
    qint64 bytesToWrite() const override { return 0; }
    bool waitForReadyRead(int) override { return false; }
    bool waitForBytesWritten(int) override { return false; }

    virtual bool terminateMonitorEvent() = 0;
    virtual bool waitForRxEvent() = 0;

public Q_SLOTS:
    virtual void StartEventMonitor() = 0;
    virtual void StopEventMonitor() = 0;

Q_SIGNALS:
    void InterfaceConnected();
    void InterfaceDisconnected();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

    // Searches the bridge list for the description: opens and configures the first match
    // on a closed port, checks that the open bridge is still listed on a connected one.
    // Returns whether the port is connected afterwards; the caller handles the monitor.
    enum class Search { Opened, StillThere, Lost, NotConnected };
    Search openByDescription(OpenMode mode);
    bool configurePort(BridgeHandle *handle, SIOBaudRateType index);
    // Closes the handle without InterfaceDisconnected(); false when it was not connected.
    bool closeHandle();
    // Arms the receive notification of the open bridge; link loss on failure.
    bool armRxNotification(RxEvent *event);
    // Clears connected and closes the handle; call with the I/O mutex held. Returns
    // whether the port was connected, so the caller announces the loss after unlocking.
    bool dropHandleLocked();
    // InterfaceDisconnected() and aboutToClose(), emitted without any lock held so that a
    // receiver may use the port again.
    void announceLinkLoss(bool insideIo = false);

private:
    const std::shared_ptr<BridgeBackend> m_backend;
    std::atomic<SIOBaudRateType> m_baudIndex{9};
    const QString m_description;
    std::atomic<bool> m_connected{false};
    std::unique_ptr<BridgeHandle> m_handle;
    mutable QMutex m_io;
};
