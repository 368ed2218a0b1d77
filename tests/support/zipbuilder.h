#pragma once
// Writes zip archives with arbitrary entry names (including hostile ones) for tests, and raw
// archives whose headers may lie about their entries.
#include <QByteArray>
#include <QList>
#include <QString>

namespace kvtest {

struct ZipEntry
{
    QString name; // stored as given; a name ending in "/" is a folder entry
    QByteArray data;
};

bool buildZip(const QString &path, const QList<ZipEntry> &entries);

// One entry of a raw archive: its content is data repeated `repeat` times, deflated (or stored)
// as it is generated, so a large entry needs no large buffer.
struct RawZipEntry
{
    QString name;
    QByteArray data;
    qint64 repeat = 1;
    bool stored = false;
    // The uncompressed size both headers declare; -1: the content's true size. The CRC is
    // always that of the whole content.
    qint64 declaredSize = -1;
};

// Local headers, data, central directory and end record, without zip64 (so each entry's
// compressed data stays below 4 GiB).
bool buildRawZip(const QString &path, const QList<RawZipEntry> &entries);

// An archive a fuzzer found: a stored entry whose two headers disagree on its size and whose
// central header claims a 64 KiB extra field and comment running far past the archive's end.
QByteArray fuzzedZipArchive();

} // namespace kvtest
