#pragma once
// The update files of the device panels: unpacking downloaded packages within what the devices
// can take, reading an update file within the same bound, and keeping a copy of an update for
// a later manual update.
#include <QByteArray>
#include <QString>
#include <QStringList>

// No device takes more than 16 MiB (the LM unit's at most 255 banks of 64 KiB; a Trelle unit
// holds 4 MiB): a larger update file is refused before it is read.
inline constexpr qint64 kvMaxUpdateFileSize = 64 * 1024 * 1024;

// Unpacks each archive into its own folder, in list order, within the bounds of a device
// update package. The file of an archive is the archive's name less its last four characters
// ("tu.qri_tu.zip" holds "tu.qri_tu"); its path is appended to files. False at the first
// archive that does not unpack or lacks its file.
bool unpackUpdateArchives(const QStringList &archives, QStringList *files);

// The whole content of an update file. Empty, which every content check refuses, when it
// cannot be read, is no regular file or is larger than kvMaxUpdateFileSize; a FIFO or a device
// the user picked is never opened. *opened, when asked for, is false when there was no file to
// open (missing, or not to be read by the user), as opposed to one that was refused.
QByteArray readUpdateFile(const QString &path, bool *opened = nullptr);

// Copies an update file that passed its check into userDataDir() + "/updates" under its own
// name, replacing an older copy; a failed copy leaves the older one as it was.
void keepUpdateCopy(const QString &file);
