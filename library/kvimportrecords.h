#pragma once
// The log import thread: writes a list of decoded device log records into the open library as
// trip and alert rows, in one transaction on a connection of its own, so an import is either
// written whole or not at all.
#include "library/kvpostalcodelookup.h"
#include "library/kvtripbuilder.h"
#include "library/logrecord.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <map>
#include <memory>

class QAbstractItemModel;
class KvLocationInfo;
class PostalCodeRowReader;

class kvImportRecords : public QThread
{
    Q_OBJECT
public:
    // The compiled-in world map and the postal-code databases beside the executable. Both
    // load in a thread of their own, started here; an import waits for them.
    kvImportRecords();
    // Another map (empty paths: none) and postal-code folder; for tests and benchmarks.
    kvImportRecords(const QString &shapePath, const QString &isoCodesPath,
                    const QString &postalFolder);
    // Aborts a running import (rolled back) and waits for it and for the loading.
    ~kvImportRecords() override;

    // Whether the world map and the postal-code points have been loaded.
    bool locationsLoaded() const;
    // Blocks until they have.
    void waitForLocations() const;

    // Also forgets the checksum given for the records before.
    void setRecords(const QList<LogRecord> &records);
    // The checksum text of the log the records come from: the import stores it as the library's
    // last import checksum in the transaction that writes the rows, so the file holds both or
    // neither. Empty: nothing is stored.
    void setLogChecksum(const QString &checksum);
    // The library's last import checksum as the check before this import read it (the user was
    // asked when it named this log). Another window or program may import the same log in
    // between: once it holds the write lock the import reads the stored checksum again, and a
    // log that has landed there since is not written (alreadyImported()). Used up by
    // startImport; without it a log whose checksum is stored is never written.
    void setCheckedChecksum(const QString &stored);
    void setAlertMode(int mode);
    void setMileageLogModel(QAbstractItemModel *model);
    void setAlertBookModel(QAbstractItemModel *model);

    // Starts importing the records given last. Refused (false) while an import runs (until its
    // end has been announced: isImporting()), before both models are set, or without an open
    // library. The record list is used up: a second start without setRecords imports nothing.
    bool startImport();
    // Asks a running import to stop, rolling back what it wrote, and waits until it has.
    void abortAndWait();
    // Whether the running import was asked to stop. Any thread.
    bool abortRequested() const { return m_abortRequested.load(); }

    // Whether an import runs: from startImport() until importFinished() has been emitted, when
    // the models hold its rows. GUI thread.
    bool isImporting() const;
    // Whether an import into the rows of this trip (or alert) model runs. Its numbers follow
    // those the models held when it started: meanwhile nothing may add or take away trips or
    // alerts. GUI thread.
    static bool isImportingInto(const QAbstractItemModel *tripModel);
    // Whether an import thread of this program runs: it holds the library's write lock, or may
    // take it, until it ends. GUI thread.
    static bool isAnyRunning();

    // Whether the last import wrote and committed every row. Valid once importFinished() came;
    // false after a failed or aborted import, which leaves the library as it was.
    bool importSucceeded() const { return m_succeeded.load(); }
    // Whether the last import wrote nothing because, under its write lock, the library named its
    // log as imported last while the check before it had read something else. Not a success;
    // the library is as it was. Valid once importFinished() came.
    bool alreadyImported() const { return m_alreadyImported.load(); }
    // Why the last import failed, when a statement on the library said so (a lock, a full
    // disk); no error after an abort. Valid once importFinished() came.
    QSqlError lastError() const { return m_lastError; }

    // Where the last import spent its time (run() from start to end, and the location lookups
    // within it); valid once it finished.
    struct Timings
    {
        qint64 totalNs = 0;
        qint64 lookupNs = 0;
        int lookups = 0;
    };
    Timings lastTimings() const { return m_timings; }

public Q_SLOTS:
    // Asks a running import to stop; it rolls back. (Hides QThread::terminate on purpose.)
    void terminate();

Q_SIGNALS:
    void importStart();
    void importFinished();
    void actionProgress(int percent, const QString &tag = QStringLiteral("device_update"));

protected:
    void run() override;

private:
    void announceFinished();
    bool importMileageLog();
    // Under the write lock: true when this log has landed in the library since the check before
    // the import (alreadyImported() set), or when that could not be read (error tells why).
    bool logImportedMeanwhile(QSqlDatabase db, QSqlError *error);
    // Valid only in the import thread while an import runs (it reads the thread's connections).
    kvLocation findNearestPostalCode(quint32 longitude, quint32 latitude, int defaultRadius,
                                     const QString &defaultCountry);
    void openPostalConnections();
    // Reads the postal-code rows of the records' positions ahead of the walk, a statement per
    // database instead of one per lookup.
    void prefetchPostalRows();
    void closePostalConnections();

    // Filled by the loader thread; read by the import only after it ended.
    std::unique_ptr<KvLocationInfo> m_locationInfo;
    std::unique_ptr<KvPostalCodeLookup> m_postalLookup;
    std::unique_ptr<QThread> m_locationLoader;
    // The import thread's own connections to the postal-code databases, by lookup key, with
    // their row readers; open only while an import runs.
    struct PostalConnection
    {
        QSqlDatabase database;
        std::unique_ptr<PostalCodeRowReader> reader;
    };
    std::map<QString, PostalConnection> m_threadPostalConnections;
    // The nearest postal-code points of the records' positions, found ahead of the walk; only
    // while an import runs.
    QHash<quint64, KvPostalCodeLookup::NearestPoint> m_nearestPoints;

    QList<LogRecord> m_records;
    int m_alertMode = 0;
    QString m_checksum;
    QString m_checkedChecksum;
    // Taken over by startImport; touched only by the import thread while it runs.
    QList<LogRecord> m_importRecords;
    int m_importAlertMode = 0;
    QString m_importChecksum;
    QString m_importCheckedChecksum;
    std::atomic<int> m_runMode{0};
    std::atomic<bool> m_abortRequested{false};
    std::atomic<bool> m_succeeded{false};
    std::atomic<bool> m_alreadyImported{false};
    std::atomic<bool> m_finishPending{false};
    QPointer<QAbstractItemModel> m_mileageLogModel;
    QPointer<QAbstractItemModel> m_alertBookModel;

    // Read in the GUI thread when the import starts.
    TripCounters m_counters;
    Timings m_timings;
    QSqlError m_lastError;
    QString m_libraryPath;
};
