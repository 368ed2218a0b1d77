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
