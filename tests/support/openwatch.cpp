/*
 * Watches a temporary folder of its own with inotify for files being opened. The constructor puts
 * a small PNG probe and a marker file in it. opened() opens the marker itself, then reads events
 * until the marker's name turns up, and returns the names of files opened before it. Events after
 * the marker stay in m_events for the next call.
 */
#include "support/openwatch.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace kvtest {

namespace {
const QString MarkerName = QStringLiteral("marker");
}

OpenWatch::OpenWatch()
    : m_dir(QDir::tempPath() + QStringLiteral("/kv-openwatch-XXXXXX"))
{
    if (!m_dir.isValid())
        return;
    // An 8x8 red picture that probeImage() embeds in an <img> tag, so rendering that text opens
    // the file.
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString probe = m_dir.filePath(QStringLiteral("probe.png"));
    if (picture.save(probe))
        m_probe = probe;
    m_marker = addFile(MarkerName, "marker");
    // Non-blocking, so read() returns at once when no event is waiting and the loop can poll with
    // a timeout.
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0)
        m_watch = inotify_add_watch(m_fd, QFile::encodeName(m_dir.path()).constData(), IN_OPEN);
}

OpenWatch::~OpenWatch()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString OpenWatch::probeImage() const
{
    return QStringLiteral("<img src=\"%1\">").arg(m_probe);
}

QString OpenWatch::addFile(const QString &name, const QByteArray &content)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return file.fileName();
}

QStringList OpenWatch::opened()
{
    if (!isValid() || m_marker.isEmpty())
        return {QStringLiteral("<no watch>")};
    const int marker = ::open(QFile::encodeName(m_marker).constData(), O_RDONLY | O_CLOEXEC);
    if (marker < 0)
        return {QStringLiteral("<marker not opened>")};
    ::close(marker);

    // Opens reported after the marker's belong to the next call.
    const QDeadlineTimer deadline(10000);
    // Each pass drains the pending events, then checks the deadline, then polls for at most 100
    // ms.
    while (!m_events.contains(MarkerName)) {
        alignas(inotify_event) char buffer[4096];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        for (const char *p = buffer; n > 0 && p < buffer + n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            // Each event is followed by its name, event->len bytes including padding, so the next
            // event starts after them.
            p += sizeof(inotify_event) + event->len;
            // The folder itself is opened when it is listed; that is no read of a file.
            if ((event->mask & IN_OPEN) && !(event->mask & IN_ISDIR) && event->len > 0)
                m_events << QFile::decodeName(event->name);
        }
        if (n > 0)
            continue;
        // After 10 seconds without the marker, every name seen so far is returned with "<marker
        // not seen>" added, and the queue is emptied.
        if (deadline.hasExpired()) {
            QStringList names = m_events;
            m_events.clear();
            return names << QStringLiteral("<marker not seen>");
        }
        pollfd waiting{m_fd, POLLIN, 0};
        ::poll(&waiting, 1, int(qMin<qint64>(deadline.remainingTime(), 100)));
    }
    // Takes the names before the marker's first entry and removes them together with the marker.
    const qsizetype at = m_events.indexOf(MarkerName);
    const QStringList names = m_events.mid(0, at);
    m_events.remove(0, at + 1);
    return names;
}

} // namespace kvtest
