#pragma once
// Texts the device panels share: the import checksum that detects a repeated log import, and
// the "Last checked" label of the update checks.
#include <QByteArray>
#include <QDate>
#include <QString>

// The import checksum of a log header: CRC-16/X-25 (qChecksum) over its first 100 bytes.
quint16 importChecksum(const QByteArray &header);
// The checksum as it is stored in and compared with the library's "korvanedevice_lastchecksum":
// one character whose UTF-16 code unit is the checksum, as existing libraries hold it, or
// "crc:" and four lower-case hex digits for the values the settings table cannot give back as
// that one character (the lone surrogates, U+FEFF, U+FFFE and U+FFFF).
QString importChecksumText(quint16 checksum);
QString importChecksumText(const QByteArray &header);
// True when the value round-trips the settings table as one UTF-16 character.
bool checksumStoresAsCharacter(quint16 checksum);

// The date of an update check as the settings store it (system locale, long format).
QString lastCheckStoredText(const QDate &date);
// "Last checked: 27 November 2012" (translated, the month name in the system locale).
QString lastCheckedLabelText(const QDate &date);
// The label for a stored date text; a text that no longer parses is shown as it is. Empty for
// an empty text (no check stored: the label stays hidden).
QString lastCheckedLabelText(const QString &storedText);
