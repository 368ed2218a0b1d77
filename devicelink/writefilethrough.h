#pragma once
#include <QByteArray>
#include <QString>

// Replaces the file at path with data so that it survives a pulled drive: the bytes go to a
// temporary file in the same folder, are synced to the medium and only then renamed over the
// target. True only when every byte was written and synced; on failure the old file stays
// and no temporary file is left behind.
bool writeFileThrough(const QString &path, const QByteArray &data);
