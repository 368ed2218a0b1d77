#include "library/kvhelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

QString applicationDir()
{
    return QCoreApplication::applicationDirPath();
}

QString documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString userDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Korvane");
}

QString defaultLocaleName()
{
    const QString name = QLocale().name();
    static const QStringList known = {QStringLiteral("nl_NL"), QStringLiteral("en_US"),
                                      QStringLiteral("de_DE"), QStringLiteral("es_ES")};
    return known.contains(name) ? name : QStringLiteral("en_US");
}

QString shortDateFormat(const QLocale &locale)
{
    QString f = locale.dateFormat(QLocale::ShortFormat);
    if (f.count(QLatin1Char('d')) < 2)
        f.replace(QLatin1Char('d'), QLatin1String("dd"));
    if (f.count(QLatin1Char('M')) < 2)
        f.replace(QLatin1Char('M'), QLatin1String("MM"));
    if (f.count(QLatin1Char('y')) < 4)
        f.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return f;
}

QString localTimeFormat()
{
    QString f = QLocale().timeFormat(QLocale::LongFormat);
    // The zone letter goes with its blanks and brackets ("H:mm:ss (t)" in Spanish).
    static const QRegularExpression zone(QStringLiteral("\\s*\\(?t\\)?\\s*$"));
    f.remove(zone);
    return f;
}

QString formatNumber(double value, int decimals, const QLocale &locale)
{
    return locale.toString(value, 'f', decimals);
}

double parseNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double v = locale.toDouble(text, &ok);
    return ok ? v : 0.0;
}

bool startsWithDigit(const QString &text)
{
    return !text.isEmpty() && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
}

QString removeDigits(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            out.append(c);
    }
    return out;
}

QString formatTimeText(const QString &text, const QString &from, const QString &to)
{
    if (text.toInt() > 0)
        return QTime::fromString(text, from).toString(to);
    return QString();
}

QString alertTypeName(const QVariant &type)
{
    switch (type.toInt()) {
    case 3:
        return QObject::tr("Radar");
    case 4:
        return QObject::tr("Trapola");
    case 5:
        return QObject::tr("Specs");
    case 9:
        return QObject::tr("Laser");
    default:
        return QObject::tr("Unknown");
    }
}

QString alertDetailText(const QVariant &type, const QVariant &detail)
{
    switch (type.toInt()) {
    case 3:
        return QStringLiteral("%1 GHz").arg(QLocale().toString(detail.toDouble(), 'f', 3));
    case 9: {
        const int code = detail.toInt();
        switch (code) {
        case 1:
            return QStringLiteral("Laser Patrol / Poliscan");
        case 2:
            return QStringLiteral("LTI UltraLyte");
        case 3:
            return QStringLiteral("Pro Laser II / Laser Atlanta SpeedLaser");
        case 4:
            return QStringLiteral("LTI 2000");
        case 5:
            return QStringLiteral("Riegl LR90");
        case 6:
            return QStringLiteral("Jenoptik LAVEG");
        case 7:
            return QStringLiteral("Stalker LZ1");
        case 8:
            return QStringLiteral("Pro Laser III / LTI TrueSpeed");
        case 9:
        case 10:
            return QStringLiteral("Traffic-Observer");
        case 14:
            return QStringLiteral("Korvane TEST");
        case 15:
            return QStringLiteral("Unknown Gun");
        case 31:
        case 32:
            return QStringLiteral("Laser Atlanta SpeedLaser Stealth");
        default:
            return QStringLiteral("Gun %1").arg(code);
        }
    }
    default:
        return QString();
    }
}

namespace {

// The entry name as a path relative to the target folder, or an empty text when the name
// could place anything outside it.
QString safeEntryName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) ||
        (n.size() >= 2 && n.at(1) == QLatin1Char(':')) || n.contains(QChar(0)))
        return {};
    const QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.contains(QLatin1String("..")))
        return {};
    return n;
}

// Everything one unpack created, so a failure can take it back.
struct Written
{
    QStringList files;
    QStringList dirs; // in creation order

    bool makePath(const QString &root, const QString &relative)
    {
        QString current = root;
        for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            if (part == QLatin1String("."))
                continue;
            current += QLatin1Char('/') + part;
            const QFileInfo fi(current);
            if (fi.isSymLink())
                return false; // never follow a link out of the folder
            if (fi.isDir())
                continue;
            if (fi.exists() || !QDir().mkdir(current))
                return false;
            dirs << current;
        }
        return true;
    }

    void undo()
    {
        for (const QString &f : std::as_const(files))
            QFile::remove(f);
        for (auto it = dirs.crbegin(); it != dirs.crend(); ++it)
            QDir().rmdir(*it);
    }
};

bool unpackEntry(QuaZip &zip, const QString &root, Written &written)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info)) {
        qWarning("getCurrentFileInfo(): %d\n", zip.getZipError());
        return false;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning("file.open(): %d", file.getZipError());
        return false;
    }
    const QString name = file.getActualFileName();
    if (file.getZipError() != UNZ_OK) {
        qWarning("file.getFileName(): %d", file.getZipError());
        return false;
    }
    const QString relative = safeEntryName(name);
    if (relative.isEmpty()) {
        qWarning("zip entry refused: %s", qPrintable(name));
        return false;
    }
    const bool isFolder = relative.endsWith(QLatin1Char('/'));
    const QString parent =
        isFolder ? relative : relative.section(QLatin1Char('/'), 0, -2, QString::SectionSkipEmpty);
    if (!written.makePath(root, parent)) {
        qWarning("cannot create the folder of %s", qPrintable(name));
        return false;
    }
    if (!isFolder) {
        const QString target = root + QLatin1Char('/') + relative;
        const QFileInfo fi(target);
        if (fi.isSymLink() || fi.isDir()) {
            qWarning("zip entry refused: %s", qPrintable(name));
            return false;
        }
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qWarning("cannot write %s", qPrintable(target));
            return false;
        }
        written.files << target;
        char buffer[65536];
        qint64 n = 0;
        while ((n = file.read(buffer, sizeof buffer)) > 0) {
            if (out.write(buffer, n) != n) {
                qWarning("cannot write %s", qPrintable(target));
                return false;
            }
        }
        if (n < 0 || !out.flush()) {
            qWarning("file.getFileName(): %d", file.getZipError());
            return false;
        }
        out.close();
    }
    if (file.getZipError() != UNZ_OK) {
        qWarning("file.getFileName(): %d", file.getZipError());
        return false;
    }
    if (!file.atEnd()) {
        qWarning("read all but not EOF");
        return false;
    }
    file.close();
    if (file.getZipError() != UNZ_OK) {
        qWarning("file.close(): %d", file.getZipError());
        return false;
    }
    return true;
}

} // namespace

bool extractZip(const QString &archive, const QString &folder)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip)) {
        qWarning("zip.open(): %d", zip.getZipError());
        return false;
    }
    zip.setFileNameCodec("IBM866");
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        qWarning("no folder %s", qPrintable(folder));
        return false;
    }
    Written written;
    bool ok = true;
    for (bool more = zip.goToFirstFile(); more && ok; more = zip.goToNextFile())
        ok = unpackEntry(zip, root, written);
    if (ok && zip.getZipError() != UNZ_OK) {
        qWarning("getCurrentFileInfo(): %d\n", zip.getZipError());
        ok = false;
    }
    zip.close();
    if (ok && zip.getZipError() != UNZ_OK) {
        qWarning("zip.close(): %d", zip.getZipError());
        ok = false;
    }
    if (!ok)
        written.undo();
    return ok;
}

void removeDownloadedFiles(const QString &path)
{
    const QFileInfo target(path);
    if (target.isSymLink() || !target.isDir()) {
        QFile::remove(path);
        return;
    }
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::DirsLast);
    for (const QFileInfo &e : entries) {
        if (e.isSymLink() || !e.isDir())
            QFile::remove(e.absoluteFilePath());
        else
            dir.rmdir(e.fileName()); // only when empty; files in sub-folders stay
    }
    // The folder itself goes once nothing is left in it; its parents are not touched.
    QDir().rmdir(target.absoluteFilePath());
}
