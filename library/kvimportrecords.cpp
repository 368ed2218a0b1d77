#include "library/kvimportrecords.h"

#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvlocationinfo.h"
#include "library/kvlockwait.h"
#include "library/kvpostalcodelookup.h"
#include "library/postalcodedatabase.h"
#include "library/postalcoderowreader.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QtDebug>
#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr int DefaultRadius = 8000;
constexpr int ImportLockWaitMs = 30000;
// The page cache of the import's connection holds its whole transaction, so that it writes to
// the file, and locks other readers out, only while it commits: about a page of rows for every
// four records, with room to spare, within a bound (a unit's largest log needs less).
constexpr qsizetype ImportCacheKiBPerRecord = 1;
constexpr qsizetype MinImportCacheKiB = 2048; // SQLite's default
constexpr qsizetype MaxImportCacheKiB = 256 * 1024;
const QString DefaultCountry = QStringLiteral("nl");

quint64 positionKey(quint32 longitude, quint32 latitude)
{
    return (quint64(longitude) << 32) | latitude;
}

// Every import thread object there is (one per window); the GUI thread alone changes the list.
QList<const kvImportRecords *> &importers()
{
    static QList<const kvImportRecords *> list;
    return list;
}

} // namespace

kvImportRecords::kvImportRecords()
    : kvImportRecords(QStringLiteral(":/resources/10m-admin-0-countries.shp"),
                      QStringLiteral(":/resources/isocodes"), applicationDir())
{}

kvImportRecords::kvImportRecords(const QString &shapePath, const QString &isoCodesPath,
                                 const QString &postalFolder)
    : QThread(nullptr)
    , m_locationInfo(std::make_unique<KvLocationInfo>(shapePath, isoCodesPath))
    , m_postalLookup(std::make_unique<KvPostalCodeLookup>(m_locationInfo.get()))
{
    connect(this, &QThread::finished, this, &kvImportRecords::announceFinished,
            Qt::QueuedConnection);
    // The map and the postal-code points take a good part of a second to read and index, so
    // they load beside the start-up; an import waits for them. The connections to the
    // postal-code databases are this thread's, made here; the loader reads through its own.
    const QList<QSqlDatabase> postalDatabases = postalCodeDatabases(postalFolder);
    m_locationLoader.reset(QThread::create([this, postalDatabases] {
        m_locationInfo->load();
        for (const QSqlDatabase &database : postalDatabases)
            m_postalLookup->addDatabaseThroughClone(database);
    }));
    m_locationLoader->setObjectName(QStringLiteral("kvImportRecords locations"));
    m_locationLoader->start();
    importers().append(this);
}

kvImportRecords::~kvImportRecords()
{
    importers().removeOne(this);
    m_records.clear();
    abortAndWait();
    waitForLocations();
}

bool kvImportRecords::locationsLoaded() const
{
    return m_locationLoader->isFinished();
}

void kvImportRecords::waitForLocations() const
{
    m_locationLoader->wait();
}

void kvImportRecords::setRecords(const QList<LogRecord> &records)
{
    m_records = records;
    m_alertMode = 0;
    m_checksum.clear();
}

void kvImportRecords::setLogChecksum(const QString &checksum)
{
    m_checksum = checksum;
}

void kvImportRecords::setCheckedChecksum(const QString &stored)
{
    m_checkedChecksum = stored;
}

void kvImportRecords::setAlertMode(int mode)
{
    m_alertMode = mode;
}

void kvImportRecords::setMileageLogModel(QAbstractItemModel *model)
{
    m_mileageLogModel = model;
}

void kvImportRecords::setAlertBookModel(QAbstractItemModel *model)
{
    m_alertBookModel = model;
}

bool kvImportRecords::startImport()
{
    // Not before the last import's end was announced: until then the models lack its rows, and
    // the numbers read below would repeat its numbers.
    if (isImporting() || !m_mileageLogModel || !m_alertBookModel)
        return false;
    const QSqlDatabase library =
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!library.isOpen())
        return false;
    // Everything the import needs of the GUI thread's objects is read here, in that thread.
    m_libraryPath = library.databaseName();
    m_counters = TripCounters::fromModels(m_mileageLogModel, m_alertBookModel);
    m_importRecords = std::exchange(m_records, {});
    m_importAlertMode = m_alertMode;
    m_importChecksum = std::exchange(m_checksum, {});
    m_importCheckedChecksum = std::exchange(m_checkedChecksum, {});
    m_abortRequested = false;
    m_succeeded = false;
    m_alreadyImported = false;
    m_lastError = QSqlError();
    m_runMode = 1;
    start();
    return true;
}

bool kvImportRecords::isImporting() const
{
    // Until importFinished() the models lack the rows the thread wrote, also once it ended.
    return isRunning() || m_finishPending.load();
}

bool kvImportRecords::isImportingInto(const QAbstractItemModel *tripModel)
{
    if (!tripModel)
        return false;
    for (const kvImportRecords *importer : std::as_const(importers())) {
        if ((importer->m_mileageLogModel == tripModel || importer->m_alertBookModel == tripModel) &&
            importer->isImporting())
            return true;
    }
    return false;
}

bool kvImportRecords::isAnyRunning()
{
    const QList<const kvImportRecords *> &all = importers();
    return std::any_of(all.cbegin(), all.cend(),
                       [](const kvImportRecords *importer) { return importer->isRunning(); });
}

void kvImportRecords::announceFinished()
{
    // Runs in the owner's thread once the import thread ended: wait() returns at once, and a
    // startImport() from an importFinished() slot is taken.
    wait();
    if (m_finishPending.exchange(false))
        emit importFinished();
}

void kvImportRecords::abortAndWait()
{
    terminate();
    wait();
}

void kvImportRecords::terminate()
{
    m_abortRequested = true;
}

void kvImportRecords::run()
{
    if (m_runMode.load() == 1) {
        m_succeeded = importMileageLog();
        m_importRecords.clear();
        m_finishPending = true;
    }
    m_runMode = 0;
}

bool kvImportRecords::importMileageLog()
{
    QElapsedTimer clock;
    clock.start();
    m_timings = {};
    emit importStart();
    waitForLocations();
    correctOdometer(m_importRecords);

    const QString tag = tr("Importing MileageLog records");
    const QString name = QStringLiteral("kvImportRecords_%1").arg(quintptr(this), 0, 16);
    bool ok = false;
    bool aborted = false;
    {
        QSqlDatabase db =
            QSqlDatabase::cloneDatabase(QLatin1String(QSqlDatabase::defaultConnection), name);
        db.setDatabaseName(m_libraryPath); // the file the counters were read from
        // The GUI thread may be reading the file when the commit needs it to itself, and another
        // program may be writing to it; an abort (the window closing) stops the wait at once.
        kvLockWait lockWait(ImportLockWaitMs, m_abortRequested);
        // Opening a missing file would create an empty one.
        ok = QFileInfo::exists(m_libraryPath) && db.open() && lockWait.install(db);
        QSqlError beginError = db.lastError();
        // The import takes the file's write lock as it begins (it reads the highest numbers
        // before it writes, and a write after a read would fail at once, without waiting, while
        // another program holds that lock). From then on the window knows the lock as its own.
        std::optional<kvOwnWrites::Running> writing;
        if (ok) {
            ok = beginWriteTransaction(db, &beginError);
            if (ok)
                writing.emplace(kvOwnWrites::Kind::Import);
        }
        // What the check before the import read may be out of date by now: another window or
        // program may have imported this very log since. Read again under the lock, before a
        // row is written.
        if (ok)
            ok = !logImportedMeanwhile(db, &beginError);
        if (ok) {
            const qsizetype cacheKiB = std::clamp(m_importRecords.size() * ImportCacheKiBPerRecord,
                                                  MinImportCacheKiB, MaxImportCacheKiB);
            QSqlQuery cache(db);
            ok = cache.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cacheKiB));
            if (!ok)
                beginError = cache.lastError();
        }
        if (!ok && !m_alreadyImported.load()) {
            qWarning() << "Log import: cannot open the library:" << beginError.text();
            m_lastError = beginError;
        }
        openPostalConnections();

        emit actionProgress(0, tag);
        if (ok)
            prefetchPostalRows();
        int lastPercent = 0;
        if (ok) {
            kvTripBuilder builder(
                db,
                [this](quint32 longitude, quint32 latitude) {
                    QElapsedTimer lookup;
                    lookup.start();
                    kvLocation location =
                        findNearestPostalCode(longitude, latitude, DefaultRadius, DefaultCountry);
                    m_timings.lookupNs += lookup.nsecsElapsed();
                    ++m_timings.lookups;
                    return location;
                },
                m_counters, m_importAlertMode);
            ok = builder.prepare();
            const qsizetype count = m_importRecords.size();
            for (qsizetype i = 0; ok && i < count; ++i) {
                ok = builder.addRecord(m_importRecords.at(i), int(i));
                if (m_abortRequested.load()) {
                    aborted = true;
                    break;
                }
                const int percent = int(double(i) / double(count) * 100.0);
                if (percent != lastPercent) {
                    emit actionProgress(percent, tag);
                    lastPercent = percent;
                }
            }
            ok = ok && !aborted && builder.flush();
            if (!ok && !aborted)
                m_lastError = builder.lastError();
        }
        // The log's checksum lands with its rows: a later import of the same log is asked about
        // exactly when these rows are in the file.
        if (ok && !m_importChecksum.isEmpty()) {
            QSqlError error;
            ok = setSetting(QString::fromLatin1(kvdb::KeyLastChecksum), m_importChecksum, db,
                            &error);
            if (!ok)
                m_lastError = error;
        }
        if (ok) {
            const kvOwnWrites::Committing committing;
            if (QSqlError error; !commitTransaction(db, &error)) {
                qWarning() << "Log import: commit failed:" << error.text();
                m_lastError = error;
                ok = false;
            }
        }
        if (!ok && db.isOpen())
            db.rollback();
        db.close();
        closePostalConnections();
    }
    QSqlDatabase::removeDatabase(name);
    m_timings.totalNs = clock.nsecsElapsed();
    if (ok)
        emit actionProgress(100, tag);
    return ok;
}

bool kvImportRecords::logImportedMeanwhile(QSqlDatabase db, QSqlError *error)
{
    if (m_importChecksum.isEmpty())
        return false;
    QVariant stored;
    // Under the write lock nothing keeps this read out; a failure is a failed import, never
    // "not imported yet".
    if (!readSetting(QString::fromLatin1(kvdb::KeyLastChecksum), db, &stored, error))
        return true;
    // The user agreed to import it again when the check before found it already.
    const bool imported =
        stored.toString() == m_importChecksum && m_importCheckedChecksum != m_importChecksum;
    m_alreadyImported = imported;
    return imported;
}

void kvImportRecords::openPostalConnections()
{
    const QString suffix = QStringLiteral("_import_%1").arg(quintptr(this), 0, 16);
    for (auto it = m_postalLookup->caches().cbegin(); it != m_postalLookup->caches().cend(); ++it) {
        const QString source = it->database.connectionName();
        QSqlDatabase db = QSqlDatabase::cloneDatabase(source, source + suffix);
        if (!db.open())
            continue;
        // Lookups read rows all over the file; mapped, they need no read call each.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA mmap_size = 268435456"));
        // One read transaction for the whole import: without it every lookup query takes and
        // drops the file lock and checks the file again.
        db.transaction();
        PostalConnection &connection = m_threadPostalConnections[it.key()];
        connection.database = db;
        connection.reader = std::make_unique<PostalCodeRowReader>(db);
    }
}

void kvImportRecords::closePostalConnections()
{
    QStringList names;
    for (auto &[key, connection] : m_threadPostalConnections) {
        connection.reader.reset();
        names.append(connection.database.connectionName());
        connection.database.rollback();
        connection.database.close();
    }
    m_threadPostalConnections.clear();
    m_nearestPoints.clear();
    for (const QString &name : std::as_const(names))
        QSqlDatabase::removeDatabase(name);
}

void kvImportRecords::prefetchPostalRows()
{
    QElapsedTimer clock;
    clock.start();
    // Every position the rows may name is one of a record with a position. The points found
    // are kept for the walk too, which asks for most positions again. A longer log than the
    // readers keep has the rest of its rows read one at a time.
    std::map<QString, QSet<qint64>> wanted;
    qsizetype count = 0;
    for (const LogRecord &record : std::as_const(m_importRecords)) {
        if (m_nearestPoints.size() >= PostalCodeRowReader::MaxPrefetched ||
            count >= PostalCodeRowReader::MaxPrefetched || m_abortRequested.load())
            break;
        if (!record.gpsValid())
            continue;
        const quint64 position = positionKey(record.longitude(), record.latitude());
        if (m_nearestPoints.contains(position))
            continue;
        const KvPostalCodeLookup::NearestPoint nearest = m_postalLookup->nearestPoint(
            record.longitude(), record.latitude(), DefaultRadius, DefaultCountry);
        m_nearestPoints.insert(position, nearest);
        if (!nearest.id.isValid() || !m_threadPostalConnections.count(nearest.key))
            continue;
        QSet<qint64> &ids = wanted[nearest.key];
        const qsizetype before = ids.size();
        ids.insert(nearest.id.toLongLong());
        count += ids.size() - before;
    }
    for (const auto &[key, ids] : wanted)
        m_threadPostalConnections.at(key).reader->prefetch(ids.values());
    m_timings.lookupNs += clock.nsecsElapsed();
}

kvLocation kvImportRecords::findNearestPostalCode(quint32 longitude, quint32 latitude,
                                                  int defaultRadius, const QString &defaultCountry)
{
    const auto known = m_nearestPoints.constFind(positionKey(longitude, latitude));
    const bool prefetched = known != m_nearestPoints.constEnd() && defaultRadius == DefaultRadius &&
                            defaultCountry == DefaultCountry;
    return KvPostalCodeLookup::locationAt(
        prefetched
            ? *known
            : m_postalLookup->nearestPoint(longitude, latitude, defaultRadius, defaultCountry),
        [this](const QString &key, const QVariant &id) {
            const auto connection = m_threadPostalConnections.find(key);
            return connection == m_threadPostalConnections.end()
                       ? kvLocation()
                       : connection->second.reader->locationById(id);
        });
}
