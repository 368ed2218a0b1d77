#pragma once
// Stateless helpers shared by the subsystems: standard folders, locale and number formats,
// alert texts, unpacking update archives and removing downloaded files.
#include <QLocale>
#include <QString>
#include <QVariant>

class QFile;

// Folder of the executable.
QString applicationDir();
// The user's Documents folder.
QString documentsDir();
// The per-user data folder of the application (dumps, update copies): GenericDataLocation
// followed by "/Korvane".
QString userDataDir();
// Creates file as a new file that only its owner may read and write, whatever the umask, and
// leaves it open for writing. False when something (a file or a link) already has its name or
// the file cannot be made.
bool createPrivateFile(QFile &file);

// The default locale's name when it is one of the translated languages, else "en_US".
QString defaultLocaleName();
// The locale's short date format with two-digit days and months and four-digit years.
QString shortDateFormat(const QLocale &locale);
// The default locale's long time format without a trailing time zone.
QString localTimeFormat();
QString formatNumber(double value, int decimals, const QLocale &locale);
// 0 when the text is no number in the locale.
double parseNumber(const QString &text, const QLocale &locale);
bool startsWithDigit(const QString &text);
QString removeDigits(const QString &text);
// A stored time text ("hhmmss") rewritten in another format; the null string for midnight,
// empty or non-numeric texts.
QString formatTimeText(const QString &text, const QString &from, const QString &to);

// Name of an alert type code (3 radar, 4 Trapola, 5 Specs, 9 laser).
QString alertTypeName(const QVariant &type);
// Detail of an alert: the radar frequency or the laser gun model.
QString alertDetailText(const QVariant &type, const QVariant &detail);

// Unpacks a zip archive into folder. Entries whose names are absolute, carry a drive prefix or
// climb out with ".." are refused; names ending in "/" are folders. Any failing entry fails the
// whole unpack: false, and the folder is left as it was (files are unpacked under temporary
// names and moved into place only when every entry was read).
bool extractZip(const QString &archive, const QString &folder);
// Removes a downloaded file, or the files and empty sub-folders of a download folder (and the
// folder itself once it is empty). Never touches anything outside the given path.
void removeDownloadedFiles(const QString &path);
