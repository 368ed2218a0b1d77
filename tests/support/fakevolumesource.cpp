/*
 * Fakes removable drives as folders of one temporary directory: mount() and unmount() edit a
 * sorted list of roots and emit arrived or removed, which roots() reports. A mutex guards the list
 * and the write hold, since writeFile runs in its writer's thread and can park on a wait condition
 * until holdWrites(false). Free helpers build key system files, write and read files, plug a key
 * in as drive "e", and give two event-loop barriers.
 */
#include "support/fakevolumesource.h"

#include "devicelink/zrt_layer.h"
#include "support/zrtkeyfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>

namespace kvtest {

FakeVolumeSource::FakeVolumeSource(QObject *parent)
    : VolumeSource(parent)
{}

QStringList FakeVolumeSource::roots() const
{
    QMutexLocker lock(&m_mutex);
    // Returned as a copy taken under the lock, since mount and unmount change the list.
    return m_roots;
}

QString FakeVolumeSource::drive(const QString &name) const
{
    const QString root = m_base.filePath(name);
    QDir().mkpath(root);
    return root;
}

QString FakeVolumeSource::mount(const QString &name, bool notify)
{
    const QString root = drive(name);
    {
        QMutexLocker lock(&m_mutex);
        // Mounting a mounted drive again changes nothing and emits no second arrived.
        if (m_roots.contains(root))
            return root;
        m_roots.append(root);
        std::sort(m_roots.begin(), m_roots.end());
    }
    // Emitted after the lock is released, so a slot that calls roots() does not block on the
    // mutex.
    if (notify)
        Q_EMIT arrived(root);
    return root;
}

void FakeVolumeSource::unmount(const QString &name, bool notify)
{
    const QString root = m_base.filePath(name);
    {
        QMutexLocker lock(&m_mutex);
        // An unknown or already unmounted drive returns without a signal; its folder is kept.
        if (!m_roots.removeOne(root))
            return;
    }
    if (notify)
        Q_EMIT removed(root);
}

void FakeVolumeSource::holdWrites(bool hold)
{
    QMutexLocker lock(&m_mutex);
    m_holdWrites = hold;
    if (!hold)
        m_released.wakeAll();
}

int FakeVolumeSource::heldWrites() const
{
    QMutexLocker lock(&m_mutex);
    return m_heldWrites;
}

bool FakeVolumeSource::writeFile(const QString &root, const QString &relativePath,
                                 const QByteArray &data) const
{
    {
        QMutexLocker lock(&m_mutex);
        ++m_heldWrites;
        // wait() releases the mutex while blocked, so holdWrites(false) can take it and wake every
        // waiter.
        while (m_holdWrites)
            m_released.wait(&m_mutex);
        --m_heldWrites;
    }
    // The real write runs outside the lock, so released writers do not wait on one another.
    return VolumeSource::writeFile(root, relativePath, data);
}

QByteArray zrtComponentEntry(quint8 type, const QByteArray &sevenBytes, const QByteArray &id)
{
    QByteArray entry(32, '\0');
    entry[0] = char(type);
    // Bytes 1 to 7 take the seven bytes, cut or zero-padded to seven; bytes 8 to 15 the id, cut to
    // eight; the rest stays zero.
    entry.replace(1, 7, sevenBytes.left(7).leftJustified(7, '\0'));
    entry.replace(8, 8, id.left(8).leftJustified(8, '\0'));
    return entry;
}

QByteArray zrtListEntry(quint16 numberA, quint16 numberB, const QByteArray &name)
{
    QByteArray entry(32, '\0');
    entry[0] = char(200);
    qToBigEndian<quint16>(numberA, entry.data() + 2);
    qToBigEndian<quint16>(numberB, entry.data() + 4);
    entry.replace(6, 2, name.left(2).leftJustified(2, '\0'));
    return entry;
}

QByteArray zrtSystemFile(const QList<QByteArray> &entries)
{
    QByteArray out(16, '\0');
    out.replace(0, 3, "DEV");
    // In the 16-byte header bytes 3, 4 and 7 to 15 stay zero; the count is cut to 16 bits.
    qToBigEndian<quint16>(quint16(entries.size()), out.data() + 5);
    for (const QByteArray &entry : entries)
        out += entry;
    return out;
}

bool writeFileAt(const QString &root, const QString &relativePath, const QByteArray &content)
{
    const QString path = QDir(root).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

bool writeZrtSystemFile(const QString &root, const QByteArray &content)
{
    return writeFileAt(root, QStringLiteral(".Korvane/system"), content);
}

bool plugZrtKey(FakeVolumeSource *volumes, const QByteArray &system, const QByteArray &log)
{
    const QString root = volumes->drive(QStringLiteral("e"));
    if (!writeZrtSystemFile(root, system) || (!log.isEmpty() && !writeFileAt(root, ZrtKeyLog, log)))
        return false;
    // Mounted only after the files are written, so the arrival finds them.
    volumes->mount(QStringLiteral("e"));
    return true;
}

QByteArray readFileAt(const QString &root, const QString &relativePath)
{
    QFile file(QDir(root).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool waitPastZrtReadyDelay()
{
    // The timer is bound to context, so on a timeout it is dropped when this function returns and
    // never touches fired afterwards.
    QObject context;
    bool fired = false;
    QTimer::singleShot(ZRT_Layer::ReadyDelayMs, &context, [&fired] { fired = true; });
    return QTest::qWaitFor([&fired] { return fired; }, 10000);
}

bool drainPostedEvents()
{
    QObject context;
    bool delivered = false;
    // A queued call on this thread is delivered after everything posted before it.
    QMetaObject::invokeMethod(
        &context, [&delivered] { delivered = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&delivered] { return delivered; }, 10000);
}

} // namespace kvtest
