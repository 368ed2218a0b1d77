#include "fifotrap.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kvtest {

FifoTrap::FifoTrap(const QString &path, int boundMs)
    : m_path(path)
{
    m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
    if (m_valid)
        m_watchdog = std::thread([this, boundMs] { watch(boundMs); });
}

FifoTrap::~FifoTrap()
{
    readerWasBlocked();
}

bool FifoTrap::readerWasBlocked()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_wake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    std::lock_guard lock(m_mutex);
    return m_released;
}

void FifoTrap::watch(int boundMs)
{
    const QByteArray name = QFile::encodeName(m_path);
    std::unique_lock lock(m_mutex);
    if (m_wake.wait_for(lock, std::chrono::milliseconds(boundMs), [this] { return m_stopped; }))
        return;
    // Past the bound: every reader that comes now is let go at once. Opening the write end
    // without blocking succeeds only while someone has the FIFO open for reading (a reader
    // blocked in open() counts); closing it again gives that reader the end of the file.
    while (!m_stopped) {
        lock.unlock();
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
        lock.lock();
        if (fd >= 0)
            m_released = true;
        m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_stopped; });
    }
}

} // namespace kvtest
