#pragma once
// Volume source over the kernel's mount table: /proc/self/mounts signals a change as an
// exception event on its descriptor; the roots are then listed again with QStorageInfo and
// compared with the previous list.
#include "devicelink/volumesource.h"

#include <QFile>
#include <QMutex>
#include <functional>

class QSocketNotifier;

class LinuxVolumeSource : public VolumeSource
{
    Q_OBJECT
public:
    using Lister = std::function<QStringList()>;

    explicit LinuxVolumeSource(QObject *parent = nullptr);
    // Tests replace the listing of mounted roots; the mount-table watch stays in place.
    explicit LinuxVolumeSource(Lister lister, QObject *parent = nullptr);
    ~LinuxVolumeSource() override;

    QStringList roots() const override;

    // The mounted roots that QStorageInfo reports as valid and ready and that lie on a block
    // device, sorted. A tmpfs (the system's lock folder, /dev/shm) or a network or FUSE mount
    // is no USB key, and any local user may write to some of them.
    static QStringList mountedRoots();
    // Whether the files under root live on device, a block device under /dev.
    static bool isOnBlockDevice(const QString &root, const QByteArray &device);

public Q_SLOTS:
    // Lists the roots again and reports what changed: removals first, then arrivals.
    void rescan();

private:
    Lister m_lister;
    QFile m_mounts;
    QSocketNotifier *m_notifier = nullptr;
    mutable QMutex m_mutex;
    QStringList m_roots;
};
