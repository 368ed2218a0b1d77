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

// Bounds of one unpack, so that a hostile archive can neither fill the disk nor hold the
// caller for long. The defaults fit the device update packages: a package holds one file, and
// no device takes more than 16 MiB (the LM unit's at most 255 banks of 64 KiB; a Trelle unit
// holds 4 MiB), so 64 MiB in all and 64 entries leave ample room. Deflate packs real update
// data (lists, firmware texts, sounds) far below 256:1, so past its first MiB an entry may not
// grow beyond 256 times its compressed size.
struct kvZipLimits
{
    qint64 maxTotalSize = 64 * 1024 * 1024;
    int maxEntries = 64;
    qint64 maxRatio = 256;
    qint64 ratioFreeSize = 1024 * 1024;
};

// Unpacks a zip archive into folder. Entries whose names are absolute, carry a drive prefix or
// climb out with ".." are refused; names ending in "/" are folders. An entry whose data is not
// as long as its declared size, or that would pass the limits, is refused too. Any failing
// entry fails the whole unpack: false, and the folder is left as it was (files are unpacked
// under temporary names and moved into place only when every entry was read).
bool extractZip(const QString &archive, const QString &folder,
                const kvZipLimits &limits = kvZipLimits());
// Removes a downloaded file, or the files and empty sub-folders of a download folder (and the
// folder itself once it is empty). Never touches anything outside the given path.
void removeDownloadedFiles(const QString &path);
