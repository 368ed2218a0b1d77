#pragma once
// Builds Intel HEX text for tests: single records with a correct checksum, and whole
// files of a memory range.
#include <QByteArray>
#include <QtGlobal>

namespace kvtest {

// One record line without line end, e.g. hexRecord(4, 0, "\x80\x00") is ":0200000480007A".
QByteArray hexRecord(int type, quint16 address, const QByteArray &bytes);
// Data at the 32-bit address, as 16-byte data records with an extended linear address
// record before each 64 KiB, lines ended by CR LF; no end-of-file record.
QByteArray hexData(quint32 address, const QByteArray &data);
// hexData followed by the end-of-file record.
QByteArray hexFile(quint32 address, const QByteArray &data);
// A reproducible byte pattern of the given size.
QByteArray patternBytes(qsizetype size, quint32 seed = 1);

} // namespace kvtest
