#pragma once
// A USB drive at a fixed folder, which outlives the process that had it mounted: several
// programs (or one started again) can see the same key.
#include "devicelink/volumesource.h"

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>

namespace kvtest {

class FolderVolumeSource : public VolumeSource
{
public:
    explicit FolderVolumeSource(const QString &root)
        : m_root(root)
    {}
    QStringList roots() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_mounted ? QStringList{m_root} : QStringList();
    }
    void mount()
    {
        {
            QMutexLocker lock(&m_mutex);
            m_mounted = true;
        }
        Q_EMIT arrived(m_root);
    }

private:
    const QString m_root;
    mutable QMutex m_mutex;
    bool m_mounted = false;
};

} // namespace kvtest
