/*
 * Downloads queued entries one at a time into the target folder. addDownload appends to three
 * parallel lists, which are always taken from together. startDownloads begins a run, and
 * doNextDownload takes the head entry, checks its URL and name, opens a QSaveFile and starts a
 * kvServerTransfer that streams the body into it. storeFinishedDownload commits the file or fails
 * the entry, and failCurrent records failures; both queue the next doNextDownload, so the run goes
 * on until the queue is empty. finishRun then emits one of the end signals. m_transfer and m_file
 * exist only while one entry is in flight.
 */
#include "devicepanels/kvdownloadmanager.h"

#include "devicepanels/kvservertransfer.h"
#include "devicepanels/updateservices.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <unistd.h>

kvDownloadManager::kvDownloadManager(const QString &targetFolder, QObject *parent)
    : QObject(parent)
    , m_deadlineMs(networkTransferTimeout())
    , m_targetFolder(targetFolder)
    , m_maxFileSize(kvMaxPackageSize)
{}

kvDownloadManager::~kvDownloadManager()
{
    // The transfer ends before the file it writes to.
    delete m_transfer;
    delete m_file; // an uncommitted file removes its temporary copy
}

void kvDownloadManager::addDownload(const QString &url, const QString &fileName,
                                    const QString &displayName)
{
    m_urls.append(url);
    m_fileNames.append(fileName);
    m_displayNames.append(displayName);
}

void kvDownloadManager::startDownloads()
{
    // A second call during a run is ignored; entries added meanwhile are fetched by the running
    // loop.
    if (m_running)
        return;
    m_running = true;
    m_runStored = 0;
    m_runFailures.clear();
    doNextDownload();
}

void kvDownloadManager::doNextDownload()
{
    if (m_urls.isEmpty()) {
        // Example: a run with an empty queue reaches this at once. It has no failures, so
        // allDownloaded is emitted only if an earlier run stored files.
        finishRun();
        return;
    }
    m_currentUrl = m_urls.takeFirst();
    m_currentFileName = m_fileNames.takeFirst();
    const QString displayName = m_displayNames.takeFirst();
    emit downloadStarted(tr("Downloading") + QLatin1Char(' ') + displayName);

    const QUrl url(m_currentUrl);
    if (!isFetchableUrl(url)) {
        failCurrent("only http and https addresses are fetched");
        return;
    }
    const QString name = safeDownloadName(m_currentFileName);
    if (name.isEmpty()) {
        failCurrent("the file name is not usable");
        return;
    }
    const QDir folder(m_targetFolder);
    // QDir::mkdir makes one level only, so a target whose parent folder is missing fails here.
    if (!folder.exists() && !QDir().mkdir(m_targetFolder)) {
        failCurrent("the download folder cannot be created");
        return;
    }
    m_file = new QSaveFile(folder.filePath(name));
    if (!m_file->open(QIODevice::WriteOnly)) {
        failCurrent("the file cannot be written");
        return;
    }

    m_transfer = new kvServerTransfer(this);
    connect(m_transfer, &kvServerTransfer::finished, this,
            &kvDownloadManager::storeFinishedDownload);
    connect(m_transfer, &kvServerTransfer::progress, this, [this](qint64 received, qint64 total) {
        emit progress(progressValue(received), progressValue(total));
    });
    // The body goes to disk as it arrives, so a large package does not sit in memory; an error
    // page never reaches it.
    QSaveFile *file = m_file;
    m_transfer->start(
        url, m_maxFileSize,
        [file](const char *data, qint64 size) { return file->write(data, size) == size; },
        m_deadlineMs);
}

void kvDownloadManager::storeFinishedDownload()
{
    kvServerTransfer *transfer = m_transfer;
    // The QPointer is null once the transfer is gone or already handled, so a stray finished()
    // does nothing.
    if (!transfer)
        return;
    // Cleared first, so a second finished() stops at the guard. deleteLater is used because this
    // runs inside the transfer's own signal.
    m_transfer.clear();
    transfer->deleteLater();

    switch (transfer->result()) {
    case kvServerTransfer::Result::Done:
        break;
    case kvServerTransfer::Result::TooLarge:
        failCurrent("the file is larger than allowed");
        return;
    default:
        qWarning("Download of %s failed: status %d, %s",
                 qPrintable(transfer->url().toDisplayString(QUrl::RemoveUserInfo)),
                 transfer->httpStatus(), qPrintable(transfer->errorText()));
        failCurrent("the transfer failed");
        return;
    }
    // Flush, then fsync on the temporary file, then commit: the data is on disk before commit
    // renames the file to its final name.
    bool stored = m_file->flush();
    if (stored)
        stored = ::fsync(m_file->handle()) == 0;
    stored = stored && m_file->commit();
    if (!stored) {
        failCurrent("the file cannot be written");
        return;
    }
    m_downloadedFiles.append(QFileInfo(m_file->fileName()).absoluteFilePath());
    ++m_runStored;
    delete m_file;
    m_file = nullptr;
    // Queued rather than called, so entries never nest inside a transfer's signal or inside each
    // other's failure handling.
    QMetaObject::invokeMethod(this, &kvDownloadManager::doNextDownload, Qt::QueuedConnection);
}

void kvDownloadManager::failCurrent(const char *reason)
{
    qWarning("Download of %s not stored: %s",
             qPrintable(QUrl(m_currentUrl).toDisplayString(QUrl::RemoveUserInfo)), reason);
    // Deleting an uncommitted QSaveFile discards its temporary file, so nothing is left under the
    // entry's name.
    delete m_file; // discards what was written
    m_file = nullptr;
    m_failedDownloads.append(m_currentUrl);
    // m_failedDownloads keeps failures from all runs; m_runFailures only those of this run.
    m_runFailures.append(m_currentUrl);
    emit downloadFailed(m_currentUrl);
    QMetaObject::invokeMethod(this, &kvDownloadManager::doNextDownload, Qt::QueuedConnection);
}

void kvDownloadManager::finishRun()
{
    m_running = false;
    m_currentUrl.clear();
    m_currentFileName.clear();
    // Example: three entries that all fail emit downloadsFailed. Two stored and one failed emit
    // allDownloaded.
    if (!m_runFailures.isEmpty() && m_runStored == 0) {
        emit downloadsFailed(m_runFailures);
        return;
    }
    if (!m_downloadedFiles.isEmpty())
        emit allDownloaded();
}
