/*
 * Builds the byte images a zrt key holds from the shared record builders: its system file, a
 * mileage log of one trip and one radar alert, and a software package. It also reads a whole
 * folder tree back so a test can compare the key's files byte for byte.
 */
#include "support/zrtkeyfiles.h"

#include "support/fakevolumesource.h"
#include "support/logrecordbuilder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QtEndian>

namespace kvtest {

QByteArray zrtKeySystemFile(const QByteArray &identity)
{
    return zrtSystemFile(
        {zrtComponentEntry(11, QByteArray("\x00\x04\x01\x02\x1f\x00\x70", 7), identity)});
}

QByteArray zrtTripAndAlertLog(quint32 odometer)
{
    const quint32 lat = 54000000 + 52 * 600000;
    const quint32 lon = 108000000 + 5 * 600000;
    // Both records share one position; the alert's time, 09:10, lies before the trip's 09:30 end.
    return milFile({milRecord({.type = TripSummaryType,
                               .dateWord = dateWord(2026, 3, 5),
                               .timeWord = timeWord(9, 30, 0),
                               .latitude = lat,
                               .longitude = lon,
                               .odometer = odometer,
                               .duration = 1800}),
                    milRecord({.type = RadarType,
                               .dateWord = dateWord(2026, 3, 5),
                               .timeWord = timeWord(9, 10, 0),
                               .latitude = lat,
                               .longitude = lon,
                               .speed = 80,
                               .frequency = 2412})});
}

QByteArray kvuPackage(qsizetype payload, char fill)
{
    // The file starts as 64 + payload bytes of fill, and the tag and size then overwrite its
    // front. With payload 100 the file is 164 bytes long, and bytes 27 to 30 hold 0x00000064
    // big-endian.
    QByteArray file(64 + payload, fill);
    file.replace(0, 3, "KVU");
    qToBigEndian<quint32>(quint32(payload), file.data() + 27);
    return file;
}

QMap<QString, QByteArray> filesUnder(const QString &root)
{
    QMap<QString, QByteArray> files;
    // Without QDir::Hidden, files whose names begin with a dot would be left out on Unix-like
    // systems.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is still listed, with empty bytes, so its presence counts
        // even when its content cannot be read.
        files.insert(QDir(root).relativeFilePath(path),
                     file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return files;
}

} // namespace kvtest
