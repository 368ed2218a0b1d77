#pragma once
// What the Z.R.T. suites put on a key and read back from it: the key's log of one trip and a
// radar alert, a key software package, and every file on the key.
#include <QByteArray>
#include <QMap>
#include <QString>

namespace kvtest {

// Where a key keeps its log, its log after "Erase" and its system file, under its root.
inline const QString ZrtKeyLog = QStringLiteral(".Korvane/mileagelog");
inline const QString ZrtKeyLogBackup = QStringLiteral(".Korvane/mileagelog.bckup1");
inline const QString ZrtKeySystem = QStringLiteral(".Korvane/system");

// A mileage-log file of one trip (ending 5 March 2026 09:30 UTC, 30 minutes, at odometer) and
// a radar alert before it, as the key writes them.
QByteArray zrtTripAndAlertLog(quint32 odometer = 1200);
// A key's system file holding only its software component (1.2.31), which also carries the
// key's identity.
QByteArray
zrtKeySystemFile(const QByteArray &identity = QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
// A key software package: "KVU", its payload size at offset 27, 64 bytes of header, then
// payload bytes of fill.
QByteArray kvuPackage(qsizetype payload, char fill);
// Every file under a folder (hidden ones too) with its bytes, by path relative to it.
QMap<QString, QByteArray> filesUnder(const QString &root);

} // namespace kvtest
