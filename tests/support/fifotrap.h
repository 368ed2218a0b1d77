#pragma once
// A FIFO where a file is expected, to show that the code under test refuses it without waiting
// on it. Whoever opens it for reading blocks in open() until a writer comes, and a read then
// waits for data. A watchdog thread lets such a reader go once the bound has passed (it opens
// the other end for a moment, so the reader gets an empty file) and records that it had to:
// a test of code that blocks fails after the bound instead of hanging.
#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace kvtest {

class FifoTrap
{
public:
    explicit FifoTrap(const QString &path, int boundMs = 5000);
    ~FifoTrap();
    FifoTrap(const FifoTrap &) = delete;
    FifoTrap &operator=(const FifoTrap &) = delete;

    // False when the FIFO could not be made.
    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }

    // Stops the watchdog; true when a reader was still blocked on the FIFO past the bound.
    bool readerWasBlocked();

private:
    void watch(int boundMs);

    QString m_path;
    bool m_valid = false;
    bool m_released = false;
    bool m_stopped = false;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_watchdog;
};

} // namespace kvtest
