/*
 * Tracks mounted roots that lie on block devices and reports changes through removed() and
 * arrived(). The constructor takes a first list and watches /proc/self/mounts with an exception
 * notifier. Each mount-table change runs rescan(), which lists the roots again, swaps in the new
 * list under the mutex and then emits signals outside it.
 */
#include "devicelink/linuxvolumesource.h"

#include <QDebug>
#include <QFile>
#include <QSocketNotifier>
#include <QStorageInfo>
#include <algorithm>

#include <sys/stat.h>

LinuxVolumeSource::LinuxVolumeSource(QObject *parent)
    : LinuxVolumeSource(&LinuxVolumeSource::mountedRoots, parent)
{}

LinuxVolumeSource::LinuxVolumeSource(Lister lister, QObject *parent)
    : VolumeSource(parent)
    , m_lister(std::move(lister))
    , m_mounts(QStringLiteral("/proc/self/mounts"))
{
    m_roots = m_lister();
    std::sort(m_roots.begin(), m_roots.end());
    // Duplicates are dropped so that each root is reported once.
    m_roots.erase(std::unique(m_roots.begin(), m_roots.end()), m_roots.end());
    if (m_mounts.open(QIODevice::ReadOnly)) {
        // Without this notifier no change is ever seen, and roots() keeps the first list.
        m_notifier = new QSocketNotifier(m_mounts.handle(), QSocketNotifier::Exception, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &LinuxVolumeSource::rescan);
    } else {
        qWarning() << "Cannot watch the mount table:" << m_mounts.errorString();
    }
}

LinuxVolumeSource::~LinuxVolumeSource()
{
    delete m_notifier;
    m_notifier = nullptr;
}

QStringList LinuxVolumeSource::roots() const
{
    QMutexLocker lock(&m_mutex);
    return m_roots;
}

QStringList LinuxVolumeSource::mountedRoots()
{
    QStringList result;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &volume : volumes) {
        if (volume.isValid() && volume.isReady() && !volume.rootPath().isEmpty() &&
            isOnBlockDevice(volume.rootPath(), volume.device()))
            result.append(volume.rootPath());
    }
    return result;
}

bool LinuxVolumeSource::isOnBlockDevice(const QString &root, const QByteArray &device)
{
    if (!device.startsWith("/dev/"))
        return false;
    struct stat deviceInfo = {};
    struct stat rootInfo = {};
    // The mount's own name for its device proves nothing (a FUSE mount chooses it freely):
    // the root's files must live on that very device.
    return ::stat(device.constData(), &deviceInfo) == 0 && S_ISBLK(deviceInfo.st_mode) &&
           ::stat(QFile::encodeName(root).constData(), &rootInfo) == 0 &&
           rootInfo.st_dev == deviceInfo.st_rdev;
}

void LinuxVolumeSource::rescan()
{
    QStringList now = m_lister();
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    QStringList gone;
    QStringList added;
    {
        // Only the comparison and the swap hold the lock. Signals go out after it is released, so
        // a slot may call roots() without deadlock.
        QMutexLocker lock(&m_mutex);
        for (const QString &root : std::as_const(m_roots)) {
            if (!now.contains(root))
                gone.append(root);
        }
        for (const QString &root : std::as_const(now)) {
            if (!m_roots.contains(root))
                added.append(root);
        }
        m_roots = now;
    }
    for (const QString &root : std::as_const(gone))
        Q_EMIT removed(root);
    for (const QString &root : std::as_const(added))
        Q_EMIT arrived(root);
}
