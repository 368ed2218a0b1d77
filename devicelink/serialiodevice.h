#pragma once
// A byte-stream device with a settable line rate.
#include <QIODevice>
#include <atomic>

// Baud index: 0..13 for 300, 600, 1200, 2400, (none), 9600, 14400, 19200, 38400, 57600,
// 115200, 230400, 460800, 921600 baud.
using SIOBaudRateType = int;

class SerialIODevice : public QIODevice
{
    Q_OBJECT
public:
    using QIODevice::QIODevice;

    // False for an unknown index or when the open line refuses the rate.
    virtual bool setBaudRate(SIOBaudRateType index) = 0;
    virtual SIOBaudRateType baudRate() const = 0;

    // How many bytes the reader waits for before it can use any (a reply of known size). The
    // port may hold readyRead() back until they have had their time on the line, instead of
    // announcing every few bytes. 0 announces every arrival.
    void setAwaitedBytes(qint64 bytes) { m_awaitedBytes = bytes; }
    qint64 awaitedBytes() const { return m_awaitedBytes; }

private:
    std::atomic<qint64> m_awaitedBytes{0};
};
