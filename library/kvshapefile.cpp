/*
 * Reads polygon records out of a .shp file at the offsets listed in its sibling .shx index. open()
 * checks both headers, loads every record offset and sizes a cache with one null slot per record.
 * record() then decodes a record on first request through readRecord(), which takes raw bytes from
 * bytes(): out of the mapping for resource paths, otherwise by seeking in the open file. The cache
 * owns decoded records, and reset() or the destructor frees them; reset() also returns the object
 * to its unopened state after any failed open step.
 */
#include "kvshapefile.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Both files begin with a fixed header of this many bytes; the record count and the index entries
// are derived from what follows it.
constexpr qint64 HeaderSize = 100;
constexpr int MaxRecords = 256000000;

quint32 bigEndian32(const char *p)
{
    return qFromBigEndian<quint32>(p);
}

qint32 little32(const char *p)
{
    return qFromLittleEndian<qint32>(p);
}

double littleDouble(const char *p)
{
    const quint64 bits = qFromLittleEndian<quint64>(p);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

KvShapeFile::KvShapeFile(const QString &path, QObject *parent)
    : QObject(parent)
    , m_info(path)
{}

KvShapeFile::~KvShapeFile()
{
    qDeleteAll(m_cache);
}

void KvShapeFile::reset()
{
    // The mapping belongs to m_shp and ends when it closes, so the pointer is cleared along with
    // it.
    m_mapped = nullptr;
    m_shp.close();
    m_recordCount = 0;
    m_offsets.clear();
    qDeleteAll(m_cache);
    m_cache.clear();
}

bool KvShapeFile::open()
{
    // Only a ".shp" suffix in any letter case is accepted; the index is looked for beside it with
    // the same base name and ".shx".
    if (m_info.suffix().toLower() != QLatin1String("shp"))
        return false;
    // Already open: offsets and cached records stay as they are.
    if (m_shp.isOpen())
        return true;

    // A failed open leaves nothing half-open, so a later call tries again.
    m_shp.setFileName(m_info.filePath());
    QFile shx(QStringLiteral("%1/%2.%3")
                  .arg(m_info.path(), m_info.completeBaseName(), QStringLiteral("shx")));
    if (!m_shp.open(QIODevice::ReadOnly) || !shx.open(QIODevice::ReadOnly)) {
        reset();
        return false;
    }
    const QByteArray shpHeader = m_shp.read(HeaderSize);
    const QByteArray shxHeader = shx.read(HeaderSize);
    if (shpHeader.size() < HeaderSize || shxHeader.size() < HeaderSize) {
        reset();
        return false;
    }
    // The .shx header must begin with one of the two accepted four-byte codes.
    if (!shxHeader.startsWith(QByteArray("\x00\x00\x27\x0A", 4)) &&
        !shxHeader.startsWith(QByteArray("\x00\x00\x27\x0D", 4))) {
        reset();
        return false;
    }
    // The file length at byte 24 is big-endian and counted in 16-bit words; e.g. 150 words are 300
    // bytes, less the 100-byte header leaves 200 bytes, so 25 eight-byte entries.
    const qint64 words = bigEndian32(shxHeader.constData() + 24);
    const qint64 count = (words * 2 - HeaderSize) / 8;
    if (count > MaxRecords || count < 0) {
        reset();
        return false;
    }
    const QByteArray index = shx.readAll();
    QList<qint64> offsets;
    offsets.reserve(index.size() / 8);
    // Each entry holds a big-endian offset and length in 16-bit words; only the offset is kept,
    // doubled into bytes, and a trailing partial entry is ignored.
    for (qsizetype pos = 0; pos + 8 <= index.size(); pos += 8)
        offsets.append(qint64(bigEndian32(index.constData() + pos)) * 2);
    // An index with more or fewer entries than its header announces is rejected.
    if (offsets.size() != count) {
        reset();
        return false;
    }
    m_recordCount = int(count);
    m_offsets = offsets;
    // Only compiled-in data is mapped: a file on disk could shrink under the mapping.
    if (m_info.filePath().startsWith(QLatin1Char(':')) && m_shp.size() > 0)
        m_mapped = m_shp.map(0, m_shp.size());
    m_cache = QList<KvShapeRecord *>(m_recordCount, nullptr);
    return true;
}

KvShapeRecord *KvShapeFile::record(int index)
{
    if (index < 0 || index >= m_recordCount)
        return nullptr;
    // A record that cannot be read leaves its slot null, so it is tried again on the next request.
    if (!m_cache.at(index))
        m_cache[index] = readRecord(index);
    return m_cache.at(index);
}

QByteArray KvShapeFile::bytes(qint64 offset, qint64 size)
{
    // The compiled-in map is mapped in place; a copy would only cost time and memory.
    if (m_mapped) {
        // Mapped bytes are wrapped without copying and stay valid only while the file is open;
        // near the end the size is cut to what the file holds, so callers check the size they got.
        if (offset > m_shp.size())
            return QByteArray();
        const qint64 available = std::max<qint64>(0, std::min(size, m_shp.size() - offset));
        return QByteArray::fromRawData(reinterpret_cast<const char *>(m_mapped) + offset,
                                       available);
    }
    // A read at the end of the file may return fewer bytes than asked.
    if (!m_shp.seek(offset))
        return QByteArray();
    return m_shp.read(size);
}

KvShapeRecord *KvShapeFile::readRecord(int index)
{
    const qint64 offset = m_offsets.at(index);
    const qint64 fileSize = m_shp.size();
    if (offset >= fileSize)
        return nullptr;
    // Record header (8), shape type (4), box (32), part and point counts (8).
    constexpr qint64 FixedSize = 8 + 4 + 32 + 8;
    const QByteArray head = bytes(offset, FixedSize);
    if (head.size() < FixedSize)
        return nullptr;
    // Skips the record header and shape type; the box follows as little-endian doubles in the
    // order min x, min y, max x, max y.
    const char *p = head.constData() + 12;
    auto record = std::make_unique<KvShapeRecord>();
    record->minX = littleDouble(p);
    record->minY = littleDouble(p + 8);
    record->maxX = littleDouble(p + 16);
    record->maxY = littleDouble(p + 24);
    const qint32 partCount = little32(p + 32);
    const qint32 pointCount = little32(p + 36);
    // Counts that cannot fit in the rest of the file are damage, not data.
    const qint64 remaining = fileSize - offset - FixedSize;
    // Computed in 64 bits so large counts cannot overflow; e.g. 2 parts and 100 points need 2*4 +
    // 100*16 = 1608 bytes after the fixed part.
    if (partCount < 0 || pointCount < 0 ||
        qint64(partCount) * 4 + qint64(pointCount) * 16 > remaining)
        return nullptr;
    const QByteArray starts = bytes(offset + FixedSize, qint64(partCount) * 4);
    const QByteArray points =
        bytes(offset + FixedSize + qint64(partCount) * 4, qint64(pointCount) * 16);
    if (starts.size() != qint64(partCount) * 4 || points.size() != qint64(pointCount) * 16)
        return nullptr;

    record->parts.reserve(partCount);
    for (qint32 k = 0; k < partCount; ++k) {
        const qint64 begin = little32(starts.constData() + 4 * k);
        // Part k runs from its own start to the next part's start, the last one to the point
        // count; e.g. starts 0 and 40 with 100 points give parts of 40 and 60 points.
        const qint64 end =
            k + 1 < partCount ? little32(starts.constData() + 4 * (k + 1)) : qint64(pointCount);
        QPolygonF polygon;
        // Starts out of order or out of range leave an empty polygon, so parts still hold one
        // entry per part.
        if (begin >= 0 && begin < end && end <= pointCount) {
            polygon.reserve(end - begin);
            for (qint64 i = begin; i < end; ++i) {
                const char *xy = points.constData() + 16 * i;
                const double x = littleDouble(xy), y = littleDouble(xy + 8);
                if (!std::isfinite(x) || !std::isfinite(y))
                    return nullptr; // no sensible polygon test on such points
                // Longitude -10, latitude 50 becomes the map point (170, 40).
                polygon.append(QPointF(x + 180, 90 - y));
            }
        }
        record->parts.append(polygon);
    }
    return record.release();
}
