#pragma once
// Writes zip archives with arbitrary entry names (including hostile ones) for tests.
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

} // namespace kvtest
