#pragma once
// A serial port stand-in that hands every write to a simulated unit at once and queues its
// replies for reading, announcing them with readyRead(). For worker tests that need no bridge.
#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <atomic>
#include <functional>

namespace kvtest {

class LoopbackPort : public QIODevice
{
    Q_OBJECT
public:
    explicit LoopbackPort(std::function<void(const QByteArray &)> deliver);

    // Bytes from the unit toward the host.
    void receive(const QByteArray &bytes);
    // The same, delayMs later (timed by the port's thread, which must run an event loop).
    void receiveLater(const QByteArray &bytes, int delayMs);
    // Makes every read and write fail, as an unplugged bridge does.
    void setBroken(bool broken);
    // Every read takes this long; reads during which a close completed are counted (a
    // close must wait for a read in progress).
    void setReadDelay(int ms) { m_readDelayMs = ms; }
    int readsOverClose() const { return m_readsOverClose; }
    void close() override;

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;
    // Opening announces itself as the serial port does, so a worker uses the port again.
    bool open(OpenMode mode) override;

Q_SIGNALS:
    void InterfaceConnected();

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    std::function<void(const QByteArray &)> m_deliver;
    mutable QMutex m_mutex;
    QByteArray m_rx;
    bool m_broken = false;
    std::atomic<int> m_readDelayMs{0};
    std::atomic<int> m_closes{0};
    std::atomic<int> m_readsOverClose{0};
};

} // namespace kvtest
