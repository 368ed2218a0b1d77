#include "devicepanels/kvdownloadmanager.h"

#include "devicepanels/kvserverreply.h"
#include "devicepanels/updateservices.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>

#include <unistd.h>

namespace {

int httpStatus(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

kvDownloadManager::kvDownloadManager(const QString &targetFolder, QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_targetFolder(targetFolder)
    , m_maxFileSize(kvMaxPackageSize)
{
    m_network->setTransferTimeout(networkTransferTimeout());
}

kvDownloadManager::~kvDownloadManager()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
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
    if (!folder.exists() && !QDir().mkdir(m_targetFolder)) {
        failCurrent("the download folder cannot be created");
        return;
    }
    m_file = new QSaveFile(folder.filePath(name));
    m_writeFailed = false;
    m_received = 0;
    m_oversized = false;
    if (!m_file->open(QIODevice::WriteOnly)) {
        failCurrent("the file cannot be written");
        return;
    }

    // Held to a status of 200, a bounded read buffer (setReadBufferSize) and a least rate.
    m_reply = kvServerReply::get(m_network, QNetworkRequest(url));
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_reply && httpStatus(m_reply) == 200 && announcesMoreThan(m_reply, m_maxFileSize))
            refuseOversized();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &kvDownloadManager::writeAvailable);
    connect(m_reply, &QNetworkReply::finished, this, &kvDownloadManager::storeFinishedDownload);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        emit progress(progressValue(received), progressValue(total));
    });
}

void kvDownloadManager::writeAvailable()
{
    // Stream the body to disk, so a large package does not sit in memory; an error page is
    // never written.
    if (!m_reply || !m_file || m_oversized || httpStatus(m_reply) != 200)
        return;
    QByteArray chunk;
    if (!readBodyWithin(m_reply, m_maxFileSize, m_received, chunk)) {
        refuseOversized();
        return;
    }
    if (!m_writeFailed && m_file->write(chunk) != chunk.size())
        m_writeFailed = true;
}

void kvDownloadManager::refuseOversized()
{
    m_oversized = true;
    // A running reply finishes at once; storeFinishedDownload() fails the entry.
    if (m_reply && m_reply->isRunning())
        m_reply->abort();
}

void kvDownloadManager::storeFinishedDownload()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    writeAvailable(); // whatever is still unread
    m_reply.clear();
    reply->deleteLater();

    if (m_oversized) {
        failCurrent("the file is larger than allowed");
        return;
    }
    const int status = httpStatus(reply);
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        qWarning("Download of %s failed: status %d, %s",
                 qPrintable(reply->url().toDisplayString(QUrl::RemoveUserInfo)), status,
                 networkErrorName(reply));
        failCurrent("the transfer failed");
        return;
    }
    bool stored = !m_writeFailed && m_file->flush();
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
    QMetaObject::invokeMethod(this, &kvDownloadManager::doNextDownload, Qt::QueuedConnection);
}

void kvDownloadManager::failCurrent(const char *reason)
{
    qWarning("Download of %s not stored: %s",
             qPrintable(QUrl(m_currentUrl).toDisplayString(QUrl::RemoveUserInfo)), reason);
    delete m_file; // discards what was written
    m_file = nullptr;
    m_failedDownloads.append(m_currentUrl);
    m_runFailures.append(m_currentUrl);
    emit downloadFailed(m_currentUrl);
    QMetaObject::invokeMethod(this, &kvDownloadManager::doNextDownload, Qt::QueuedConnection);
}

void kvDownloadManager::finishRun()
{
    m_running = false;
    m_currentUrl.clear();
    m_currentFileName.clear();
    if (!m_runFailures.isEmpty() && m_runStored == 0) {
        emit downloadsFailed(m_runFailures);
        return;
    }
    if (!m_downloadedFiles.isEmpty())
        emit allDownloaded();
}
