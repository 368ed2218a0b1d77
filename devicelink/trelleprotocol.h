#pragma once
// Pure pieces of the Trelle unit's protocols: the boot ROM's UU line encoding and the
// list directory's entry scrambling. No I/O, callable from any thread.
#include <QByteArray>
#include <QtGlobal>

namespace trelle {

// Memory map of the loader: 64 KiB blocks.
constexpr quint32 BlockSize = 0x10000;
constexpr int UnitTableBlock = 9;
constexpr int LogRingFirstBlock = 10;
constexpr int LogRingBlocks = 6;
constexpr int DirectoryEntries = 64;
constexpr int DirectoryEntrySize = 8;

// One line of UU text for at most 45 bytes: a length character, then four characters per
// three bytes (the last group padded with zeros); a space is written as '`'.
QByteArray uuEncodeLine(const QByteArray &bytes);

} // namespace trelle

// Restores one 8-byte list directory entry in place. position is the entry's byte offset
// in the directory (index * 8); chain starts at 0 for each block and is carried from
// entry to entry (it ends holding the last scrambled byte of this entry).
void descrambleEntry(quint8 *entry, int position, quint8 &chain);
// The inverse, as the unit stores entries: scrambles in place and carries chain alike.
void scrambleEntry(quint8 *entry, int position, quint8 &chain);

// Parsing of the loader's answers and tables (pure, for the worker and the fuzz target).
#include "devicelink/componentrecord.h"

namespace trelle {

// "SN": parts split at "." give the identifier bytes 0, 1, ...; a part that is no number
// gives 0, parts beyond the eighth are ignored.
ComponentId serialNumberId(const QByteArray &answer);
// "VH": the hardware version, 0 when the answer is no number.
int hardwareVersion(const QByteArray &answer);
// "VR": the region code of the first word (UK_FULL 0, NL_ZRA 1, EU_ZLA 2, else 255);
// unknown is set when that word is "UNKNOWN".
quint8 regionCode(const QByteArray &answer, bool *unknown);
// "VS": exactly three decimal parts; negative values become 0.
bool softwareVersion(const QByteArray &answer, VersionTriple *version);
// Unit table (block 9): the entry count of a 16-byte header, 0 unless it is valid.
int unitTableCount(const QByteArray &header);
// One 16-byte entry as a record: type, the seven bytes in record order, the identifier.
ComponentRecord unitTableRecord(const QByteArray &entry);
// A restored directory entry as a speed-trap list record; false when bytes 3 to 7 are
// blank (the end of the directory).
bool directoryRecord(const QByteArray &entry, ComponentRecord *record);
// Whether a read answer is exactly `length` bytes followed by "ROK\n"; the bytes go to data.
enum class ReadReply { Incomplete, Complete, Invalid };
ReadReply readReply(const QByteArray &received, qsizetype length, QByteArray *data);
// The size of a complete read answer of `length` bytes.
qsizetype readReplySize(qsizetype length);

// The log ring blocks (0 to 5 for blocks 10 to 15) to download, oldest first: every used
// block once, in ring order ending with the current one (the first used and not full).
// Without such a block, the newest is the last used one before a blank block; with all six
// full, block 10 is taken as the newest.
QList<int> logRingOrder(const QList<bool> &used, const QList<bool> &full);

} // namespace trelle
