// Arbitrary bytes as a world map: the first two bytes (little-endian) give the length of the
// index (.shx) that follows; the rest is the .shp. Opening, reading every record, loading it
// as a map and looking points up must neither crash nor read past the data, and the indexed
// lookup must answer as the plain scan does.
#include "library/kvlocationinfo.h"
#include "library/kvshapefile.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void save(const QString &path, const QByteArray &data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    if (size < 2 || !dir.isValid())
        return 0;
    const size_t shxSize = std::min<size_t>(size - 2, data[0] | (data[1] << 8));
    const QByteArray shx(reinterpret_cast<const char *>(data) + 2, qsizetype(shxSize));
    const QByteArray shp(reinterpret_cast<const char *>(data) + 2 + shxSize,
                         qsizetype(size - 2 - shxSize));
    save(dir.filePath("map.shp"), shp);
    save(dir.filePath("map.shx"), shx);

    KvShapeFile file(dir.filePath("map.shp"));
    if (!file.open())
        return 0;
    const int count = std::min(file.recordCount(), 10000);
    for (int i = 0; i < count; ++i)
        (void)file.record(i);
    if (count != file.recordCount())
        return 0;

    QByteArray codes;
    QDataStream out(&codes, QIODevice::WriteOnly);
    out << qint32(count);
    for (int i = 0; i < count; ++i)
        out << QString::number(i);
    save(dir.filePath("isocodes"), codes);
    KvLocationInfo info(dir.filePath("map.shp"), dir.filePath("isocodes"));
    if (!info.load())
        return 0;
    for (double lon : {-180.0, -1.5, 0.0, 2.0, 5.0, 179.9})
        for (double lat : {-90.0, -10.0, 0.0, 2.0, 5.0, 89.0}) {
            if (info.countryAt(lon, lat) != info.countryAtByScan(lon, lat))
                abort();
        }
    return 0;
}
