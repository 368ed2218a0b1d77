#pragma once
// Volume source over folders of a temporary directory: a test creates drive folders,
// "mounts" and "unmounts" them, and the source reports them like the real one does.
#include "devicelink/volumesource.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QTemporaryDir>
#include <QWaitCondition>

namespace kvtest {

class FakeVolumeSource : public VolumeSource
{
    Q_OBJECT
public:
    explicit FakeVolumeSource(QObject *parent = nullptr);

    QStringList roots() const override;

    // Creates (if needed) the folder of a drive and returns its root path; not yet mounted.
    QString drive(const QString &name) const;
    // Adds the drive's root to the mounted roots; emits arrived(root) when notify is set.
    QString mount(const QString &name, bool notify = true);
    // Removes the root from the mounted roots and emits removed(root) when notify is set.
    void unmount(const QString &name, bool notify = true);

    // A slow key: while held, every file write waits (in its writer's thread) before it
    // starts; releasing lets the waiting ones go on.
    void holdWrites(bool hold);
    // Writes waiting right now.
    int heldWrites() const;
    bool writeFile(const QString &root, const QString &relativePath,
                   const QByteArray &data) const override;

private:
    QTemporaryDir m_base;
    mutable QMutex m_mutex;
    QStringList m_roots;
    mutable QWaitCondition m_released;
    bool m_holdWrites = false;
    mutable int m_heldWrites = 0;
};

// Entries of a key's ".Korvane/system" file, 32 bytes each.
// A component: type, the seven bytes in stored order (hardware major, hardware minor,
// version major, minor, build, byte 9, byte 10) and an identifier of up to 8 bytes.
QByteArray zrtComponentEntry(quint8 type, const QByteArray &sevenBytes, const QByteArray &id);
// A speed-trap list (type 200): number A, number B (big-endian) and a two-letter name.
QByteArray zrtListEntry(quint16 numberA, quint16 numberB, const QByteArray &name);
// The bytes of a "system" file: "DEV", the entry count at offset 5 (big-endian), the entries.
QByteArray zrtSystemFile(const QList<QByteArray> &entries);
// Writes root/.Korvane/system (creating the folder); returns false on a file error.
bool writeZrtSystemFile(const QString &root, const QByteArray &content);
// Writes root/relativePath, creating its folders.
bool writeFileAt(const QString &root, const QString &relativePath, const QByteArray &content);
QByteArray readFileAt(const QString &root, const QString &relativePath);
// A USB key plugged in at drive "e" of volumes: its system file, and its mileage log when one is
// given, written there before it arrives. False when they could not be written.
bool plugZrtKey(FakeVolumeSource *volumes, const QByteArray &system, const QByteArray &log = {});

// A barrier for "no ready()": a marker timer started now with the key's ready delay fires
// after every ready() that was scheduled before it. True once it fired.
bool waitPastZrtReadyDelay();
// A barrier for the calling thread's queue: true once everything posted to it before the
// call has been delivered.
bool drainPostedEvents();

} // namespace kvtest
