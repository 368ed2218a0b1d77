#include "library/kvhelpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTime>
#include <QUuid>

#include <cstring>
#include <limits>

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

bool createPrivateFile(QFile &file)
{
    constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, OwnerOnly))
        return false;
    // The umask only takes bits away, and may have taken the owner's: set them outright.
    if (!file.setPermissions(OwnerOnly)) {
        file.close();
        file.remove();
        return false;
    }
    return true;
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

// Everything one unpack does to the folder. Files are written under temporary names beside
// their targets and renamed over them only once every entry has been read, so a failure
// leaves the folder as it was: files it held keep their content.
struct Unpack
{
    struct Pending
    {
        QString temp;
        QString target;
    };
    QList<Pending> pending; // an entry replaced by a later one of the same name has no temp
    QHash<QString, qsizetype> pendingIndex; // target -> its entry in pending
    QStringList dirs;                       // in creation order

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

    // A new file beside target, opened for writing; its name is kept for commit and undo.
    bool openTemporary(const QString &target, QFile &out)
    {
        const QString folder = QFileInfo(target).absolutePath();
        for (int attempt = 0; attempt < 8; ++attempt) {
            out.setFileName(uniqueName(folder));
            if (out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
                // A later entry of the same name replaces an earlier one. Looked up by name, so
                // an archive of many entries unpacks in linear time.
                const auto earlier = pendingIndex.constFind(target);
                if (earlier != pendingIndex.constEnd()) {
                    QFile::remove(pending.at(*earlier).temp);
                    pending[*earlier].temp.clear();
                }
                pendingIndex.insert(target, pending.size());
                pending.append({out.fileName(), target});
                return true;
            }
        }
        return false;
    }

    // Moves every file into place. A file already there is first moved aside and only
    // removed once all are in place; a failed rename puts everything back.
    bool commit()
    {
        QList<Pending> asideList; // temp = the old file's hidden name, target = its place
        QStringList placed;
        bool ok = true;
        for (const Pending &p : std::as_const(pending)) {
            if (p.temp.isEmpty())
                continue; // replaced by a later entry
            const QFileInfo existing(p.target);
            if (existing.isDir() && !existing.isSymLink()) {
                qWarning("cannot replace the folder %s", qPrintable(p.target));
                ok = false;
                break;
            }
            if (existing.exists() || existing.isSymLink()) {
                const QString aside = uniqueName(existing.absolutePath());
                if (!QFile::rename(p.target, aside)) {
                    qWarning("cannot replace %s", qPrintable(p.target));
                    ok = false;
                    break;
                }
                asideList.append({aside, p.target});
            }
            if (!QFile::rename(p.temp, p.target)) {
                qWarning("cannot write %s", qPrintable(p.target));
                ok = false;
                break;
            }
            placed << p.target;
        }
        if (ok) {
            pending.clear();
            pendingIndex.clear();
            for (const Pending &a : std::as_const(asideList))
                QFile::remove(a.temp);
            return true;
        }
        for (auto it = placed.crbegin(); it != placed.crend(); ++it)
            QFile::remove(*it);
        for (auto it = asideList.crbegin(); it != asideList.crend(); ++it)
            QFile::rename(it->temp, it->target);
        undo();
        return false;
    }

    void undo()
    {
        for (const Pending &p : std::as_const(pending)) {
            if (!p.temp.isEmpty())
                QFile::remove(p.temp);
        }
        pending.clear();
        pendingIndex.clear();
        for (auto it = dirs.crbegin(); it != dirs.crend(); ++it)
            QDir().rmdir(*it);
        dirs.clear();
    }

    static QString uniqueName(const QString &folder)
    {
        return folder + QStringLiteral("/.kvunzip-") +
               QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
};

// The archive as the unzip code reads it. That code parses the headers a few bytes at a time
// and seeks back and forth between the central directory and each entry; through a plain
// QFile every seek drops the file's buffer and every read past the end costs a system call and
// a fresh buffer, so a 162-byte archive whose header claims a 64 KiB extra field took seconds
// to open. Here small reads come from two windows of the file held in memory (one for each of
// the two places), large ones go straight to the file, and a read past the end costs nothing.
class ArchiveDevice : public QIODevice
{
public:
    explicit ArchiveDevice(const QString &path)
        : m_file(path)
    {}

    bool open(OpenMode mode) override
    {
        if ((mode & ReadWrite) != ReadOnly || !m_file.open(QIODevice::ReadOnly))
            return false;
        m_size = m_file.size();
        return QIODevice::open(ReadOnly | Unbuffered);
    }

    void close() override
    {
        m_file.close();
        for (Window &w : m_windows)
            w = Window();
        QIODevice::close();
    }

    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 at = pos();
        if (at >= m_size || maxSize <= 0)
            return 0;
        if (maxSize >= WindowSize)
            return m_file.seek(at) ? m_file.read(data, maxSize) : -1;
        qint64 done = 0;
        while (done < maxSize && at + done < m_size) {
            const Window *w = windowAt(at + done);
            if (!w)
                return done > 0 ? done : -1;
            const qint64 offset = at + done - w->start;
            const qint64 n = qMin(maxSize - done, w->bytes.size() - offset);
            memcpy(data + done, w->bytes.constData() + offset, size_t(n));
            done += n;
        }
        return done;
    }

    qint64 writeData(const char *, qint64) override { return -1; }

private:
    struct Window
    {
        qint64 start = 0;
        QByteArray bytes;
    };

    // The window holding that byte, read anew into the one used less recently when neither
    // does; null when the file cannot be read there.
    const Window *windowAt(qint64 at)
    {
        for (int i = 0; i < 2; ++i) {
            const Window &w = m_windows[i];
            if (at >= w.start && at < w.start + w.bytes.size()) {
                m_recent = i;
                return &w;
            }
        }
        m_recent = 1 - m_recent;
        Window &w = m_windows[m_recent];
        w.start = at;
        w.bytes = m_file.seek(at) ? m_file.read(WindowSize) : QByteArray();
        return w.bytes.isEmpty() ? nullptr : &w;
    }

    static constexpr qint64 WindowSize = 8192;
    QFile m_file;
    qint64 m_size = 0;
    Window m_windows[2];
    int m_recent = 0;
};

// What an unpack may still write, and the archive's own size, which no entry's compressed
// data can exceed whatever its header claims.
struct Budget
{
    const kvZipLimits &limits;
    qint64 archiveSize = 0;
    qint64 left = 0; // bytes of the total still allowed

    // The most an entry of that compressed size may unpack to: its share of the total, and
    // past the ratio-free size no more than maxRatio times its compressed data, which is never
    // larger than the archive, whatever the entry's header claims.
    qint64 entryLimit(quint64 compressedSize) const
    {
        const qint64 ratio = qMax<qint64>(1, limits.maxRatio);
        const qint64 packed =
            qint64(qBound<quint64>(1, compressedSize, quint64(qMax<qint64>(1, archiveSize))));
        const qint64 byRatio = packed > std::numeric_limits<qint64>::max() / ratio
                                   ? std::numeric_limits<qint64>::max()
                                   : packed * ratio;
        return qMin(left, qMax(byRatio, limits.ratioFreeSize));
    }
};

bool unpackEntry(QuaZip &zip, const QString &root, Unpack &unpack, Budget &budget)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info)) {
        qWarning("getCurrentFileInfo(): %d\n", zip.getZipError());
        return false;
    }
    // Refused by what the entry declares, before a byte of it is read.
    const qint64 limit = budget.entryLimit(info.compressedSize);
    if (info.uncompressedSize > quint64(limit)) {
        qWarning("zip entry refused: %s would unpack to %llu bytes", qPrintable(info.name),
                 static_cast<unsigned long long>(info.uncompressedSize));
        return false;
    }
    // A stored entry's data is its declared size: two sizes that disagree fail it.
    if (info.method == 0 && info.compressedSize != info.uncompressedSize) {
        qWarning("zip entry refused: %s declares two sizes", qPrintable(info.name));
        return false;
    }
    const qint64 declared = qint64(info.uncompressedSize);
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
    if (!unpack.makePath(root, parent)) {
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
        QFile out;
        if (!unpack.openTemporary(target, out)) {
            qWarning("cannot write %s", qPrintable(target));
            return false;
        }
        char buffer[65536];
        qint64 written = 0;
        qint64 n = 0;
        // Never more than the declared size is read: data that goes on past it fails the entry.
        while ((n = file.read(buffer, qMin<qint64>(sizeof buffer, declared - written + 1))) > 0) {
            written += n;
            if (written > declared) {
                qWarning("zip entry refused: %s holds more than its declared size",
                         qPrintable(name));
                return false;
            }
            if (out.write(buffer, n) != n) {
                qWarning("cannot write %s", qPrintable(target));
                return false;
            }
        }
        if (n < 0 || !out.flush()) {
            qWarning("file.getFileName(): %d", file.getZipError());
            return false;
        }
        if (written != declared) {
            qWarning("zip entry refused: %s holds %lld of its %lld bytes", qPrintable(name),
                     written, declared);
            return false;
        }
        out.close();
        budget.left -= written;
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

bool extractZip(const QString &archive, const QString &folder, const kvZipLimits &limits)
{
    const QFileInfo archiveInfo(archive);
    if (archiveInfo.isSymLink() || !archiveInfo.isFile()) {
        qWarning("zip.open(): not a regular file");
        return false;
    }
    ArchiveDevice device(archive);
    QuaZip zip(&device);
    if (!device.open(QIODevice::ReadOnly) || !zip.open(QuaZip::mdUnzip)) {
        qWarning("zip.open(): %d", zip.getZipError());
        return false;
    }
    zip.setFileNameCodec("IBM866");
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        qWarning("no folder %s", qPrintable(folder));
        return false;
    }
    if (zip.getEntriesCount() > limits.maxEntries) {
        qWarning("zip refused: %d entries", zip.getEntriesCount());
        return false;
    }
    Unpack unpack;
    Budget budget{limits, archiveInfo.size(), limits.maxTotalSize};
    bool ok = true;
    int entries = 0;
    for (bool more = zip.goToFirstFile(); more && ok; more = zip.goToNextFile()) {
        // The count in the archive's trailer may lie; the entries walked do not.
        if (++entries > limits.maxEntries) {
            qWarning("zip refused: more than %d entries", limits.maxEntries);
            ok = false;
            break;
        }
        ok = unpackEntry(zip, root, unpack, budget);
    }
    if (ok && zip.getZipError() != UNZ_OK) {
        qWarning("getCurrentFileInfo(): %d\n", zip.getZipError());
        ok = false;
    }
    zip.close();
    if (ok && zip.getZipError() != UNZ_OK) {
        qWarning("zip.close(): %d", zip.getZipError());
        ok = false;
    }
    if (ok)
        return unpack.commit();
    unpack.undo();
    return false;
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
