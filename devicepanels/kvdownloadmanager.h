#pragma once
// Fetches a queue of files one after the other into one folder.
#include <QObject>
#include <QPointer>
#include <QStringList>

class QSaveFile;
class kvServerTransfer;

class kvDownloadManager : public QObject
{
    Q_OBJECT
public:
    explicit kvDownloadManager(const QString &targetFolder, QObject *parent = nullptr);
    ~kvDownloadManager() override;

    // Queues one file; fileName is reduced to its last path segment inside the target folder.
    // May be called during a run: the entry is then fetched after the queued ones.
    void addDownload(const QString &url, const QString &fileName, const QString &displayName);
    // Works through the whole queue; call once after filling it.
    void startDownloads();

    // Files larger than this many bytes are given up as soon as that shows, as failed
    // downloads. kvMaxPackageSize unless set.
    void setMaxFileSize(qint64 bytes) { m_maxFileSize = bytes; }
    qint64 maxFileSize() const { return m_maxFileSize; }

    QString targetFolder() const { return m_targetFolder; }
    // Full paths of the stored files, in completion order (all runs).
    QStringList downloadedFiles() const { return m_downloadedFiles; }
    // URLs of the entries that could not be fetched or stored (all runs).
    QStringList failedDownloads() const { return m_failedDownloads; }
    bool isRunning() const { return m_running; }

signals:
    void progress(int received, int total);
    void downloadStarted(const QString &text);
    // One entry could not be fetched or stored; nothing was stored for it.
    void downloadFailed(const QString &url);
    // The queue ran empty and at least one file is stored (and this run stored something
    // when it had anything to fetch).
    void allDownloaded();
    // The queue ran empty and every entry of this run failed.
    void downloadsFailed(const QStringList &urls);

private slots:
    void doNextDownload();
    void storeFinishedDownload();

private:
    void failCurrent(const char *reason);
    void finishRun();

    int m_deadlineMs; // networkTransferTimeout() when the manager was made
    QStringList m_urls;
    QStringList m_fileNames;
    QStringList m_displayNames;
    QString m_currentUrl;
    QString m_currentFileName;
    QString m_targetFolder;
    QStringList m_downloadedFiles;
    QStringList m_failedDownloads;
    QStringList m_runFailures;
    int m_runStored = 0;
    bool m_running = false;
    QPointer<kvServerTransfer> m_transfer;
    QSaveFile *m_file = nullptr;
    qint64 m_maxFileSize;
};
