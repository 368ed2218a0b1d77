#pragma once
// Files on a USB key, taken as the key's own only when they are: every folder from the key's
// root down and the file itself are opened without following a symlink, only regular files are
// read (a FIFO or a device is never opened), every read has a cap, and a write replaces the
// entry of its name instead of writing through it.
//
// Paths are relative to the key's root and use "/" between their parts; the root itself is
// the mount point the volume source reported.
//
// Files the user picks (and the "services" file beside the program) are read by the same rules
// through readFile(), except that their symlinks are followed: the user chose the name.
#include <QByteArray>
#include <QString>

namespace keyfiles {

enum class ReadResult {
    Ok,
    // No such entry (or a folder on the way is missing).
    Missing,
    // Something else than a regular file, or a symlink on the way.
    NotRegular,
    // Larger than the cap.
    TooLarge,
    // An I/O error.
    Failed,
};

// Reads root/relativePath whole when it is a regular file of at most maxSize bytes.
ReadResult read(const QString &root, const QString &relativePath, qint64 maxSize,
                QByteArray *content);

// Reads the file at path whole when it is a regular file of at most maxSize bytes. A FIFO or a
// device is refused before it is opened, and the file is opened without blocking and looked at
// again, so one swapped in meanwhile is refused as well.
ReadResult readFile(const QString &path, qint64 maxSize, QByteArray *content);
// Whether path names a regular file of at most maxSize bytes, without opening it: for a file
// that something else (a parser with a file name only) reads next.
ReadResult checkFile(const QString &path, qint64 maxSize);

// Whether root/relativePath is a regular file reached without a symlink.
bool isRegularFile(const QString &root, const QString &relativePath);
// Whether there is any entry of that name (a symlink counts as itself).
bool exists(const QString &root, const QString &relativePath);

// Replaces root/relativePath with data so that it survives a pulled key: a temporary file in
// the same folder, synced, then renamed over the name. Whatever had the name before (a file, a
// symlink, a FIFO) is replaced, never written through; a folder of that name fails the write.
// True only when every byte was written and synced; on failure the old entry stays and no
// temporary file is left.
bool writeThrough(const QString &root, const QString &relativePath, const QByteArray &data);

// Renames an entry within one folder of the key; a symlink named `to` is replaced.
bool rename(const QString &root, const QString &from, const QString &to);
// Removes a non-folder entry.
bool remove(const QString &root, const QString &relativePath);

} // namespace keyfiles
