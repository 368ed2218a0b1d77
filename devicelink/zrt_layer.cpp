/*
 * Finds a ZRT key among the roots a VolumeSource reports, keeps its parsed component list and
 * serves file operations on it. A key becomes current in takeKeyFrom once its system file parses,
 * from a scan, an arriving volume or the removal of the current key. Every public call and every
 * volume notice takes the recursive mutex, so checkedRoot may lock again from within. Accepted
 * reads, rotations and writes finish with scheduleReady, which posts a single-shot ready() into
 * the layer's thread.
 */
#include "devicelink/zrt_layer.h"

#include "devicelink/keyfiles.h"
#include "devicelink/linuxvolumesource.h"

#include <QDebug>
#include <QMutexLocker>
#include <QTimer>

namespace {

constexpr int HeaderSize = 16;
constexpr int EntrySize = 32;
// The entry count is a 16-bit number.
constexpr qint64 MaxSystemFileSize = HeaderSize + EntrySize * 0xFFFF;
// Backups are numbered 1 to this; number 1 is the newest.
constexpr int BackupCount = 4;

const QString SystemFile = QStringLiteral(".Korvane/system");
const QString MileageLog = QStringLiteral(".Korvane/mileagelog");

QString backupFile(int number)
{
    return QStringLiteral(".Korvane/mileagelog.bckup%1").arg(number);
}

// Two bytes, most significant first: 0x01 0x02 gives 258.
quint16 bigEndian16(const char *bytes)
{
    return quint16((quint8(bytes[0]) << 8) | quint8(bytes[1]));
}

} // namespace

ZRT_Layer::ZRT_Layer(QObject *parent, VolumeSource *source)
    : QObject(parent)
{
    // Either way the layer owns the source: setVolumeSource parents it to this.
    setVolumeSource(source ? source : new LinuxVolumeSource);
}

ZRT_Layer::~ZRT_Layer() = default;

void ZRT_Layer::setVolumeSource(VolumeSource *source)
{
    QMutexLocker lock(&m_mutex);
    // A null or unchanged source leaves the current one in place; otherwise the old one is deleted
    // before the new one is connected.
    if (!source || source == m_source)
        return;
    delete m_source;
    m_source = source;
    m_source->setParent(this);
    connect(m_source, &VolumeSource::arrived, this, &ZRT_Layer::volumeArrived);
    connect(m_source, &VolumeSource::removed, this, &ZRT_Layer::volumeRemoved);
}

void ZRT_Layer::scanDrives()
{
    QMutexLocker lock(&m_mutex);
    // With a key current, only it is checked again; other roots are not searched until it is
    // removed.
    if (m_keyFound) {
        // The device manager forgets the key when it starts or ends a serial unit's
        // session; a key that is still there is announced again.
        if (readSystemFile(m_root)) {
            Q_EMIT stickConnected();
            Q_EMIT initDone();
        }
        return;
    }
    takeKeyFrom(m_source->roots());
}

bool ZRT_Layer::keyFound() const
{
    QMutexLocker lock(&m_mutex);
    return m_keyFound;
}

QString ZRT_Layer::keyRoot() const
{
    QMutexLocker lock(&m_mutex);
    return m_keyFound ? m_root : QString();
}

QList<ComponentRecord> ZRT_Layer::componentRecords() const
{
    QMutexLocker lock(&m_mutex);
    return m_components;
}

QByteArray ZRT_Layer::mileageLogData() const
{
    QMutexLocker lock(&m_mutex);
    return m_mileageLog;
}

void ZRT_Layer::volumeArrived(const QString &root)
{
    QMutexLocker lock(&m_mutex);
    // A second key is ignored while one is current; volumeRemoved picks it up later.
    if (m_keyFound)
        return;
    takeKeyFrom({root});
}

void ZRT_Layer::volumeRemoved(const QString &root)
{
    QMutexLocker lock(&m_mutex);
    // Removal of any root but the current key's changes nothing.
    if (!m_keyFound || root != m_root)
        return;
    m_keyFound = false;
    m_root.clear();
    Q_EMIT stickDisconnected();
    // A second key that was ignored while this one was current takes its place.
    takeKeyFrom(m_source->roots());
}

// Roots are tried in the order given, and the first whose system file parses wins; false when none
// does.
bool ZRT_Layer::takeKeyFrom(const QStringList &roots)
{
    for (const QString &root : roots) {
        if (!readSystemFile(root))
            continue;
        m_root = root;
        m_keyFound = true;
        Q_EMIT stickConnected();
        Q_EMIT initDone();
        return true;
    }
    return false;
}

bool ZRT_Layer::readSystemFile(const QString &root)
{
    if (root.isEmpty())
        return false;
    QByteArray content;
    // The read is bounded by MaxSystemFileSize, so no file larger than a full 0xFFFF-entry table
    // is read.
    if (keyfiles::read(root, SystemFile, MaxSystemFileSize, &content) != keyfiles::ReadResult::Ok)
        return false;
    // On success m_components is replaced by this root's list; a failed parse leaves it as it was.
    return parseSystemFile(content, &m_components);
}

bool ZRT_Layer::parseSystemFile(const QByteArray &content, QList<ComponentRecord> *components)
{
    // Needs a 16-byte header starting "DEV"; the entry count sits at bytes 5 and 6.
    if (content.size() < HeaderSize || !content.startsWith("DEV"))
        return false;
    const int count = bigEndian16(content.constData() + 5);
    // The size must match the count exactly: 2 entries give 16 + 2 * 32 = 80 bytes, and 81 bytes
    // fail.
    if (content.size() != qsizetype(count) * EntrySize + HeaderSize)
        return false;

    QList<ComponentRecord> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        const char *e = content.constData() + HeaderSize + i * EntrySize;
        const quint8 type = quint8(e[0]);
        // A speed-trap list entry holds two 16-bit numbers at bytes 2 and 4 and two raw bytes at
        // 6.
        if (type == ComponentSpeedTrapList) {
            list.append(
                ComponentRecord(bigEndian16(e + 2), bigEndian16(e + 4), QByteArray(e + 6, 2)));
            continue;
        }
        // Other entries carry their identifier in bytes 8 to 15, byte b of the entry going to
        // identifier byte b - 8.
        ComponentId id;
        for (int b = 0; b < 8; ++b)
            id.setByte(quint8(e[8 + b]), b);
        // Stored as hardware major, minor, version major, minor, build, byte 9, byte 10.
        list.append(ComponentRecord(type, quint8(e[3]), quint8(e[4]), quint8(e[5]), quint8(e[1]),
                                    quint8(e[2]), quint8(e[6]), quint8(e[7]), id));
    }
    *components = list;
    return true;
}

QString ZRT_Layer::checkedRoot() const
{
    QMutexLocker lock(&m_mutex);
    // The key counts only while its system file is still a regular file at the root.
    if (!m_keyFound || m_root.isEmpty() || !keyfiles::isRegularFile(m_root, SystemFile))
        return {};
    return m_root;
}

bool ZRT_Layer::readMileageLog()
{
    QMutexLocker lock(&m_mutex);
    // Cleared first, so any failure leaves mileageLogData() empty.
    m_mileageLog.clear();
    const QString root = checkedRoot();
    if (root.isEmpty())
        return false;
    QByteArray content;
    switch (keyfiles::read(root, MileageLog, MaxMileageLogSize, &content)) {
    case keyfiles::ReadResult::Ok:
        break;
    case keyfiles::ReadResult::TooLarge:
        qWarning() << "The mileage log on" << root << "is larger than any log a unit holds";
        return false;
    default:
        return false;
    }
    m_mileageLog = content;
    scheduleReady();
    return true;
}

bool ZRT_Layer::hasMileageLog() const
{
    QMutexLocker lock(&m_mutex);
    const QString root = checkedRoot();
    return !root.isEmpty() && keyfiles::isRegularFile(root, MileageLog);
}

bool ZRT_Layer::rotateMileageLog()
{
    QMutexLocker lock(&m_mutex);
    const QString root = checkedRoot();
    if (root.isEmpty() || !keyfiles::isRegularFile(root, MileageLog))
        return false;

    // Entries are renamed and removed as themselves; nothing they may link to is touched.
    if (keyfiles::exists(root, backupFile(BackupCount)) &&
        !keyfiles::remove(root, backupFile(BackupCount)))
        qWarning() << "Cannot remove" << backupFile(BackupCount) << "on" << root;
    for (int n = BackupCount - 1; n >= 1; --n) {
        if (keyfiles::exists(root, backupFile(n)) &&
            !keyfiles::rename(root, backupFile(n), backupFile(n + 1)))
            qWarning() << "Cannot rename" << backupFile(n) << "on" << root;
    }
    if (!keyfiles::rename(root, MileageLog, backupFile(1))) {
        qWarning() << "Cannot rename" << MileageLog << "on" << root;
        return false;
    }
    scheduleReady();
    return true;
}

QString ZRT_Layer::updateFileName(const QByteArray &data)
{
    static const struct
    {
        const char *prefix;
        const char *name;
    } targets[] = {
        {"KVU", "Korvane_update.kvsu"},
        {"TLX", "Korvane_update.tlx"},
        {"BLT", "Korvane_data.kvbl"},
        {"RK eerste regel", "Korvane_firmware_update.qri_wen"},
        {"TUN2 eerste regel", "Korvane_firmware_update.qri_tun2"},
    };
    // The first matching prefix wins; data matching none gets an empty name and is refused by
    // writeUpdate.
    for (const auto &target : targets) {
        if (data.startsWith(target.prefix))
            return QString::fromLatin1(target.name);
    }
    return {};
}

bool ZRT_Layer::writeUpdate(const QByteArray &data)
{
    const QString name = updateFileName(data);
    if (name.isEmpty())
        return false;
    QString root;
    const VolumeSource *source = nullptr;
    {
        QMutexLocker lock(&m_mutex);
        root = checkedRoot();
        source = m_source;
    }
    if (root.isEmpty())
        return false;
    // Not under the lock: syncing a large file takes seconds, and the window asks the layer
    // about its key meanwhile.
    if (!source->writeFile(root, name, data))
        return false;
    scheduleReady();
    return true;
}

void ZRT_Layer::scheduleReady()
{
    // A write may run in a key request's thread. The timer is started in the layer's own
    // thread, where the thread owns it until it fires: one started in another thread is handed
    // over to this one unowned, and is left behind when the program ends before it fired.
    QMetaObject::invokeMethod(
        this, [this] { QTimer::singleShot(ReadyDelayMs, this, &ZRT_Layer::ready); });
}
