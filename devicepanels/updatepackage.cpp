/*
 * Handles the update files of the device panels. Downloaded archives are unpacked with
 * extractZip() into the archive's own folder, and each is checked to contain its named file. Files
 * are read through keyfiles::readFile() under kvMaxUpdateFileSize. An update is copied into the
 * updates folder through a QSaveFile, so a copy is committed only when whole.
 */
#include "devicepanels/updatepackage.h"

#include "devicelink/keyfiles.h"
#include "library/kvhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

static_assert(kvZipLimits{}.maxTotalSize >= kvMaxUpdateFileSize,
              "a package must be able to hold the largest update file");

bool unpackUpdateArchives(const QStringList &archives, QStringList *files)
{
    for (const QString &archive : archives) {
        // For "/tmp/d/tu.qri_tu.zip" the slash is at 6, so the name is "tu.qri_tu" and the folder
        // is "/tmp/d". chop(4) removes any last four characters, and a name of four or fewer
        // becomes empty and is refused, as is a path with no folder or with its folder at the
        // root.
        const qsizetype slash = archive.lastIndexOf('/');
        QString name = archive.mid(slash + 1);
        name.chop(4);
        if (slash <= 0 || name.isEmpty())
            return false;
        const QString folder = archive.left(slash);
        if (!extractZip(archive, folder))
            return false;
        const QString file = folder + "/" + name;
        if (!QFileInfo(file).isFile())
            return false;
        // Files appended for earlier archives stay in the list when a later one returns false.
        files->append(file);
    }
    return true;
}

QByteArray readUpdateFile(const QString &path, bool *opened)
{
    QByteArray data;
    const keyfiles::ReadResult result = keyfiles::readFile(path, kvMaxUpdateFileSize, &data);
    if (result == keyfiles::ReadResult::NotRegular || result == keyfiles::ReadResult::TooLarge)
        qWarning("Update file refused: no regular file of at most %lld bytes",
                 static_cast<long long>(kvMaxUpdateFileSize));
    // Only Missing and Failed count as no file; NotRegular and TooLarge count as opened but still
    // return empty data.
    if (opened)
        *opened = result != keyfiles::ReadResult::Missing && result != keyfiles::ReadResult::Failed;
    return result == keyfiles::ReadResult::Ok ? data : QByteArray();
}

void keepUpdateCopy(const QString &file)
{
    // The copy serves a later manual update; failing to keep it is no reason to refuse this one.
    const QString folder = userDataDir() + "/updates";
    QFile source(file);
    if (!QDir().mkpath(folder) || !source.open(QIODevice::ReadOnly)) {
        qWarning("No copy of the update %s kept", qPrintable(QFileInfo(file).fileName()));
        return;
    }
    QSaveFile copy(folder + "/" + QFileInfo(file).fileName());
    if (!copy.open(QIODevice::WriteOnly)) {
        qWarning("No copy of the update %s kept", qPrintable(QFileInfo(file).fileName()));
        return;
    }
    char buffer[65536];
    qint64 n = 0;
    // The loop ends with n at 0 at end of file, below 0 on a read error, or above 0 after a short
    // write. Anything but 0 skips commit(), so the older copy stays.
    while ((n = source.read(buffer, sizeof buffer)) > 0) {
        if (copy.write(buffer, n) != n)
            break;
    }
    if (n != 0 || !copy.commit())
        qWarning("No copy of the update %s kept", qPrintable(QFileInfo(file).fileName()));
}
