#pragma once
// The ZRT key: a removable drive recognised by its ".Korvane/system" file. Reads the key's
// component list, reads and rotates its mileage log and writes update files to its root.
// Every operation is a file operation done at the call; completion of an accepted request is
// announced by ready() about 100 ms later, in the layer's thread. A key may come from anyone:
// only its own regular files are read, each within its format's bounds, and nothing is written
// through a link (keyfiles).
#include "devicelink/componentrecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>

class VolumeSource;

class ZRT_Layer : public QObject
{
    Q_OBJECT
public:
    // Delay of ready() after an accepted request.
    static constexpr int ReadyDelayMs = 100;
    // A mileage log larger than this is refused unread: no unit of the family keeps more log
    // than its memory holds, at most 255 banks of 64 KiB.
    static constexpr qint64 MaxMileageLogSize = qint64(16) << 20;

    // Takes ownership of source; without one it watches the system's mounted volumes.
    explicit ZRT_Layer(QObject *parent = nullptr, VolumeSource *source = nullptr);
    ~ZRT_Layer() override;

    // Replaces the volume source (taking ownership); used before the first scan.
    void setVolumeSource(VolumeSource *source);

    // Looks for a key among the mounted roots, first root in order wins; a current key
    // that is still present is announced again. May run in another thread than the
    // layer's (the device thread at its start).
    void scanDrives();

    bool keyFound() const;
    // Root folder of the current key; empty while there is none.
    QString keyRoot() const;

    QList<ComponentRecord> componentRecords() const;
    QByteArray mileageLogData() const;

    bool readMileageLog();
    bool hasMileageLog() const;
    // Moves the mileage log into the first of four backups, shifting the older ones.
    bool rotateMileageLog();
    // Writes data under its fixed name in the key's root; false for content without one.
    // May run in another thread than the layer's.
    bool writeUpdate(const QByteArray &data);

    // The target file name for update data, chosen by how it begins; empty when none fits.
    static QString updateFileName(const QByteArray &data);
    // Parses a "system" file; false (and components untouched) when it is not a valid one.
    static bool parseSystemFile(const QByteArray &content, QList<ComponentRecord> *components);

Q_SIGNALS:
    void stickConnected();
    void stickDisconnected();
    void initDone();
    void ready();

private:
    void volumeArrived(const QString &root);
    void volumeRemoved(const QString &root);
    bool readSystemFile(const QString &root);
    bool takeKeyFrom(const QStringList &roots);
    // The current key's root when a key is current and its "system" file is still there.
    QString checkedRoot() const;
    void scheduleReady();

    VolumeSource *m_source = nullptr;
    // Guards the members below; held across a connect or disconnect and its signals, so
    // the start-up scan in the device thread and notices in this thread cannot interleave.
    mutable QRecursiveMutex m_mutex;
    QString m_root;
    bool m_keyFound = false;
    QList<ComponentRecord> m_components;
    QByteArray m_mileageLog;
};
