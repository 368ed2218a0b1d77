#include "library/kvdatabase.h"

#include "library/kvhelpers.h"
#include "library/kvlibraryprefetch.h"
#include "library/kvlockwait.h"
#include "library/kvprompt.h"
#include "library/kvupgrade.h"
#include "library/sqlitestatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

#include <algorithm>

#include <sqlite3.h>

namespace kvdb {

QString createStatement(const QString &table)
{
    if (table == QLatin1String("records"))
        return QString::fromLatin1(CreateRecords);
    if (table == QLatin1String("records_alertbook"))
        return QString::fromLatin1(CreateRecordsAlertbook);
    if (table == QLatin1String("collections"))
        return QString::fromLatin1(CreateCollections);
    if (table == QLatin1String("collections_records"))
        return QString::fromLatin1(CreateCollectionsRecords);
    if (table == QLatin1String("smartcollections"))
        return QString::fromLatin1(CreateSmartCollections);
    if (table == QLatin1String("smartfilters"))
        return QString::fromLatin1(CreateSmartFilters);
    if (table == QLatin1String("settings"))
        return QString::fromLatin1(CreateSettings);
    return {};
}

} // namespace kvdb

namespace {

bool exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    q.finish();
    return ok;
}

// The stored schema version; 0 when it cannot be read or is no number (*error then tells why
// the read failed, if it did).
int storedVersion(QSqlDatabase db, QSqlError *error = nullptr)
{
    QSqlQuery q(db);
    int v = 0;
    if (q.prepare(QStringLiteral("SELECT value FROM settings WHERE name=?"))) {
        q.addBindValue(QString::fromLatin1(kvdb::KeyDbVersion));
        if (q.exec() && q.next()) {
            bool ok = false;
            v = q.value(0).toString().toInt(&ok);
            if (!ok)
                v = 0;
        }
    }
    if (error)
        *error = q.lastError();
    q.finish();
    return v;
}

// The page check, unless the start-up checked this very file already, unchanged since.
bool pagesSound(QSqlDatabase db, QSqlError *error)
{
    if (kvLibraryPrefetch::pagesSound(db)) {
        *error = QSqlError();
        return true;
    }
    return checkPages(db, error);
}

// A new file gets all tables and its version in one transaction, so a failure leaves no
// half-made library behind.
bool createNewLibrary(QSqlDatabase db)
{
    if (!db.transaction())
        return false;
    for (const char *group :
         {"records", "collections", "collections_records", "smartcollections", "settings"})
        createTables(QString::fromLatin1(group), db);
    bool ok = setSetting(QString::fromLatin1(kvdb::KeyDbVersion), kvdb::SchemaVersion, db);
    ok = ok && db.tables().size() >= kvdb::TableNames.size();
    if (!ok || !db.commit()) {
        db.rollback();
        return false;
    }
    return true;
}

// The schema version of a file whose pages SQLite finds sound; 0 when they are not, or it has
// no version (error tells which statement failed). The pages come first: a damaged file may
// still give its version and then show no rows.
int soundVersion(QSqlDatabase db, QSqlError *error)
{
    return pagesSound(db, error) ? storedVersion(db, error) : 0;
}

// Why a file without a sound version was refused: another program holding it, or no library.
kvdb::OpenFailure unsoundFailure(const QSqlError &error)
{
    return heldByAnother(error) ? kvdb::OpenFailure::InUse : kvdb::OpenFailure::Corrupted;
}

void createMissingTables(QSqlDatabase db)
{
    const QStringList present = db.tables();
    for (const QString &table : kvdb::TableNames) {
        if (!present.contains(table))
            createTable(table, db);
    }
}

// What the open's check finds in an existing file: nothing wrong (missing tables are created),
// another program holding it, or no sound library (error tells which statement failed).
kvdb::OpenFailure examineLibrary(QSqlDatabase db, QSqlError *error)
{
    const int v = soundVersion(db, error);
    if (v < 1)
        return unsoundFailure(*error);
    // A file written by a newer release is left untouched; the caller refuses it.
    if (v <= kvdb::SchemaVersion)
        createMissingTables(db);
    return kvdb::OpenFailure::None;
}

// A statement of the open failed with error: another program holds the file, or the file
// cannot be brought to the current schema.
kvdb::OpenFailure failureOf(const QSqlError &error)
{
    return heldByAnother(error) ? kvdb::OpenFailure::InUse : kvdb::OpenFailure::Unreadable;
}

// Begins a transaction that holds the whole file from its start. A change that rewrites pages
// all over the file (an upgrade, a new index) outgrows the page cache, and every page written
// out before the commit would wait for another program's reader again: with the file held from
// the start, a reader is met once, at once, and the file stays as it was.
bool beginExclusive(QSqlDatabase db, QSqlError *error)
{
    // The start-up's own reads of this file are no other program.
    kvLibraryPrefetch::waitForFinished();
    QSqlQuery begin(db);
    if (begin.exec(QStringLiteral("BEGIN EXCLUSIVE")))
        return true;
    *error = begin.lastError();
    return false;
}

bool hasSortIndex(QSqlDatabase db)
{
    QSqlQuery q(db);
    return q.exec(QStringLiteral(
               "SELECT 1 FROM sqlite_master WHERE type='index' AND name='records_sortid'")) &&
           q.next();
}

// Checks an existing file and brings it to the current schema in one transaction: missing
// tables and every upgrade step are committed together or not at all, so a refused file, or
// one whose upgrade fails, is left byte for byte as it was. A file that needs nothing is only
// read.
kvdb::OpenFailure prepareExistingLibrary(QSqlDatabase db, QSqlError *error)
{
    const int v = soundVersion(db, error);
    if (v < 1)
        return unsoundFailure(*error);
    if (v > kvdb::SchemaVersion)
        return kvdb::OpenFailure::None;
    const QStringList present = db.tables();
    const bool complete = std::all_of(kvdb::TableNames.cbegin(), kvdb::TableNames.cend(),
                                      [&present](const QString &t) { return present.contains(t); });
    if (v < kvdb::SchemaVersion || !complete) {
        if (!beginExclusive(db, error))
            return failureOf(*error);
        // Read again under the lock: another program may have changed it meanwhile.
        kvdb::OpenFailure failure = kvdb::OpenFailure::None;
        const int now = storedVersion(db, error);
        if (now < 1) {
            failure = unsoundFailure(*error);
        } else if (now <= kvdb::SchemaVersion) {
            createMissingTables(db);
            if (!upgradeDatabase(db, error))
                failure = failureOf(*error);
        }
        if (failure == kvdb::OpenFailure::None && !commitTransaction(db, error))
            failure = failureOf(*error);
        if (failure != kvdb::OpenFailure::None) {
            db.rollback();
            return failure;
        }
    }
    // The trip list is read in record order; without an index every open sorts the whole
    // table. Files without it gain it here (readers that don't know it are unaffected); a file
    // from a newer release is left as it is. Apart from the upgrade: a failure, another
    // program at the file say, only costs speed.
    if (storedVersion(db) <= kvdb::SchemaVersion && !hasSortIndex(db) &&
        beginExclusive(db, error)) {
        if (!exec(db, QString::fromLatin1(kvdb::CreateRecordsSortIndex)) || !commitTransaction(db))
            db.rollback();
    }
    *error = QSqlError();
    return kvdb::OpenFailure::None;
}

// Opens (or, when mayCreate, creates) the library at path on the connection of that name.
kvdb::OpenFailure openOn(const QString &path, const QString &name, bool mayCreate, QSqlError *error)
{
    if (QSqlDatabase::contains(name)) {
        // Drop the previous connection first, so the replacement is not refused as "in use".
        {
            QSqlDatabase old = QSqlDatabase::database(name, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    const QFileInfo info(path);
    // A link to nowhere is no library, and SQLite would create the file it points to.
    if (!info.exists() && info.isSymLink())
        return kvdb::OpenFailure::Unreadable;
    const bool isNew = !info.exists();
    if (isNew) {
        if (!mayCreate)
            return kvdb::OpenFailure::Unreadable;
        // The owner's name, number plate and trips: readable by the owner alone. SQLite gives
        // its journal the mode of the file.
        QFile file(path);
        if (!createPrivateFile(file))
            return kvdb::OpenFailure::Unreadable;
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kvdb::WindowLockWaitMs));
    if (!db.open()) {
        *error = db.lastError();
        if (isNew)
            QFile::remove(path);
        return kvdb::OpenFailure::Unreadable;
    }

    const kvdb::OpenFailure failure =
        isNew ? (createNewLibrary(db) ? kvdb::OpenFailure::None : kvdb::OpenFailure::Unreadable)
              : prepareExistingLibrary(db, error);
    if (failure != kvdb::OpenFailure::None) {
        db.close();
        if (isNew)
            QFile::remove(path);
        return failure;
    }
    exec(db, QStringLiteral("PRAGMA synchronous = 1"));
    exec(db, QStringLiteral("PRAGMA temp_store = 2"));
    return kvdb::OpenFailure::None;
}

} // namespace

bool openDatabase(const QString &path, bool *userTold)
{
    QSqlError error;
    const kvdb::OpenFailure failure =
        openOn(path, QString::fromLatin1(QSqlDatabase::defaultConnection), true, &error);
    const bool told =
        failure == kvdb::OpenFailure::InUse || failure == kvdb::OpenFailure::Corrupted;
    if (told)
        tellLibraryUnusable(path, failure);
    if (userTold)
        *userTold = told;
    return failure == kvdb::OpenFailure::None;
}

kvdb::OpenFailure openLibraryFile(const QString &path, const QString &connectionName)
{
    QSqlError error;
    return openOn(path,
                  connectionName.isEmpty() ? QString::fromLatin1(QSqlDatabase::defaultConnection)
                                           : connectionName,
                  false, &error);
}

bool createLibraryOn(const QString &path, const QString &connectionName)
{
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink())
        return false;
    QSqlError error;
    return openOn(path, connectionName, true, &error) == kvdb::OpenFailure::None;
}

bool checkPages(QSqlDatabase db, QSqlError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    const bool sound = q.exec(QStringLiteral("PRAGMA quick_check(1)")) && q.next() &&
                       q.value(0).toString() == QLatin1String("ok");
    if (error)
        *error = q.lastError();
    q.finish();
    return sound;
}

bool checkDatabase(QSqlDatabase db)
{
    QSqlError error;
    const kvdb::OpenFailure failure = examineLibrary(db, &error);
    if (failure == kvdb::OpenFailure::None)
        return true;
    tellLibraryUnusable(db.databaseName(), failure);
    return false;
}

bool heldByAnother(const QSqlError &error)
{
    // SQLITE_BUSY or SQLITE_LOCKED, with or without their extended codes.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 5 || code == 6);
}

bool damagedFile(const QSqlError &error)
{
    // SQLITE_CORRUPT or SQLITE_NOTADB, with or without their extended codes.
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 11 || code == 26);
}

bool writeLockHeldElsewhere(const QSqlDatabase &db)
{
    if (!db.isOpen())
        return false;
    const QString name =
        QStringLiteral("kvdb_lockprobe_%1").arg(quintptr(QThread::currentThreadId()), 0, 16);
    bool held = false;
    {
        QSqlDatabase probe = QSqlDatabase::cloneDatabase(db, name);
        probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (probe.open()) {
            QSqlQuery begin(probe);
            if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
                exec(probe, QStringLiteral("ROLLBACK"));
            else
                held = heldByAnother(begin.lastError());
        }
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    return held;
}

QString libraryBusyText()
{
    return QCoreApplication::translate("kvDatabase",
                                       "Another program is using the library; try again.");
}

QString libraryHeldText()
{
    // The window's own writers hold the write lock until they end; they are no other program.
    if (kvOwnWrites::running(kvOwnWrites::Kind::Import))
        return QCoreApplication::translate("kvDatabase",
                                           "The running import is writing to the library; try "
                                           "again when it has finished.");
    if (kvOwnWrites::running(kvOwnWrites::Kind::Save))
        return QCoreApplication::translate(
            "kvDatabase", "A change is still being saved to the library; try again.");
    return libraryBusyText();
}

bool tellIfLibraryBusy(QWidget *parent, const QSqlError &error)
{
    // Most failed statements do not say why to their callers; the file itself tells (a reader
    // that keeps a commit waiting shows in the error only).
    if (!heldByAnother(error) && !writeLockHeldElsewhere(QSqlDatabase::database(
                                     QLatin1String(QSqlDatabase::defaultConnection), false)))
        return false;
    tellLibraryBusy(parent);
    return true;
}

bool beginWriteTransaction(QSqlDatabase db, QSqlError *error)
{
    QSqlQuery begin(db);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return true;
    if (error)
        *error = begin.lastError();
    return false;
}

bool commitTransaction(QSqlDatabase db, QSqlError *error)
{
    QSqlQuery commit(db);
    if (commit.exec(QStringLiteral("COMMIT")))
        return true;
    if (error)
        *error = commit.lastError();
    return false;
}

void tellLibraryBusy(QWidget *parent)
{
    kvprompt::tell(QMessageBox::Warning, QCoreApplication::applicationName(), libraryHeldText(),
                   QCoreApplication::translate("kvDatabase", "Ok"), parent);
}

QString libraryInUseText(const QString &path)
{
    return QCoreApplication::translate("kvDatabase",
                                       "The database \"%1\" is in use by another program and "
                                       "cannot be opened. Close the other program and try again.")
        .arg(path);
}

void tellLibraryUnusable(const QString &path, kvdb::OpenFailure failure)
{
    const QString text =
        failure == kvdb::OpenFailure::InUse
            ? libraryInUseText(path)
            : QCoreApplication::translate(
                  "kvDatabase", "The database \"%1\" appears to be corrupted and cannot be "
                                "opened. For further help please contact your local Korvane "
                                "distributor.")
                  .arg(path);
    kvprompt::tell(QMessageBox::Information, QCoreApplication::applicationName(), text,
                   QCoreApplication::translate("kvDatabase", "Ok"));
}

void createTables(const QString &group, QSqlDatabase db)
{
    if (!db.isValid())
        return;
    if (group == QLatin1String("records")) {
        createTable(QStringLiteral("records"), db);
        createTable(QStringLiteral("records_alertbook"), db);
    } else if (group == QLatin1String("collections")) {
        createTable(QStringLiteral("collections"), db);
    } else if (group == QLatin1String("collections_records")) {
        createTable(QStringLiteral("collections_records"), db);
    } else if (group == QLatin1String("smartcollections")) {
        createTable(QStringLiteral("smartcollections"), db);
        createTable(QStringLiteral("smartfilters"), db);
    } else if (group == QLatin1String("settings")) {
        createTable(QStringLiteral("settings"), db);
    }
}

void createTable(const QString &table, QSqlDatabase db)
{
    const QString sql = kvdb::createStatement(table);
    if (!sql.isEmpty())
        exec(db, sql);
}

QVariant getSetting(const QVariant &key, QSqlDatabase db)
{
    QVariant result = QVariant(QString(QLatin1String("")));
    readSetting(key, db, &result);
    return result;
}

bool readSetting(const QVariant &key, QSqlDatabase db, QVariant *value, QSqlError *error)
{
    QSqlQuery q(db);
    bool read = q.prepare(QStringLiteral("SELECT value FROM settings WHERE name=?"));
    if (read) {
        q.addBindValue(key.toString());
        read = q.exec();
    }
    if (read) {
        *value = q.next() ? q.value(0) : QVariant(QString(QLatin1String("")));
        // A step that met a lock ends the rows early: that is no missing key.
        read = !q.lastError().isValid();
    }
    if (!read && error)
        *error = q.lastError().isValid() ? q.lastError() : db.lastError();
    q.finish();
    return read;
}

bool setSetting(const QVariant &key, const QVariant &value, QSqlDatabase db, QSqlError *error)
{
    // A savepoint rather than a transaction: it nests inside a transaction the caller may hold,
    // and the delete and the insert take effect together or not at all.
    sqlite3 *connection = SqliteStatement::connectionOf(db);
    const bool alone = connection && sqlite3_get_autocommit(connection) != 0;
    QSqlQuery savepoint(db);
    if (!savepoint.exec(QStringLiteral("SAVEPOINT kv_setsetting"))) {
        if (error)
            *error = savepoint.lastError();
        return false;
    }
    QSqlError failure;
    {
        QSqlQuery del(db);
        if (!del.prepare(QStringLiteral("DELETE FROM settings WHERE name=?")))
            failure = del.lastError();
        del.addBindValue(key.toString());
        if (!failure.isValid() && !del.exec())
            failure = del.lastError();
        del.finish();
    }
    if (!failure.isValid()) {
        QSqlQuery ins(db);
        if (!ins.prepare(QStringLiteral("INSERT INTO settings VALUES(?,?)")))
            failure = ins.lastError();
        ins.addBindValue(key.toString());
        ins.addBindValue(value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value);
        if (!failure.isValid() && !ins.exec())
            failure = ins.lastError();
        ins.finish();
    }
    if (!failure.isValid()) {
        // Outside a transaction the release is the commit, which a reader of another program
        // can keep waiting: then the value is not stored and the savepoint is still there.
        QSqlQuery release(db);
        if (release.exec(QStringLiteral("RELEASE kv_setsetting")))
            return true;
        failure = release.lastError();
    }
    exec(db, QStringLiteral("ROLLBACK TO kv_setsetting"));
    exec(db, QStringLiteral("RELEASE kv_setsetting"));
    // Alone, the savepoint was the transaction: one whose release the lock kept waiting is
    // still open (and would keep others from the file), so it ends here.
    if (alone)
        exec(db, QStringLiteral("ROLLBACK"));
    if (error)
        *error = failure;
    return false;
}

kvdb::DeviceMatch matchDevice(const QVariant &identity, QSqlDatabase db, QSqlError *error)
{
    if (!db.isOpen())
        return kvdb::DeviceMatch::Differs;
    const auto read = [&db, error](const char *key, QString *text) {
        QVariant value;
        if (!readSetting(QString::fromLatin1(key), db, &value, error))
            return false;
        *text = value.toString();
        return true;
    };
    QString stored;
    if (!read(kvdb::KeyMatchedId, &stored))
        return kvdb::DeviceMatch::Unread;
    if (stored.isEmpty()) {
        QString lm;
        QString qx;
        QString hw;
        if (!read(kvdb::KeyLmVersion, &lm) || !read(kvdb::KeyQxVersion, &qx) ||
            !read(kvdb::KeyTrelleHwVersion, &hw))
            return kvdb::DeviceMatch::Unread;
        // Only a real identity is derived and kept; a library without the older keys stays
        // unbound instead of being tied to a placeholder.
        if (!lm.isNull() && !qx.isNull() && !(lm.isEmpty() && qx.isEmpty()))
            stored = QStringLiteral("%1:%2").arg(qx, lm);
        else if (!hw.isEmpty())
            stored = hw;
        if (stored.isEmpty())
            return kvdb::DeviceMatch::Differs;
        // Kept when it can be; derived again otherwise.
        setSetting(QString::fromLatin1(kvdb::KeyMatchedId), stored, db);
    }
    return stored == identity.toString() ? kvdb::DeviceMatch::Belongs : kvdb::DeviceMatch::Differs;
}

bool deviceMatches(const QVariant &identity, QSqlDatabase db)
{
    return matchDevice(identity, db) == kvdb::DeviceMatch::Belongs;
}

QList<RecordRow> readRecords(const QString &table, const QString &filter, QSqlDatabase db)
{
    QList<RecordRow> rows;
    // Only the library's own tables; the name goes into the statement text.
    if (!kvdb::TableNames.contains(table))
        return rows;
    QString sql = QStringLiteral("SELECT * FROM \"%1\"").arg(table);
    if (!filter.isEmpty())
        sql += QStringLiteral(" WHERE ") + filter;
    sql += QStringLiteral(" ORDER BY sortid;");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (q.exec(sql)) {
        const int columns = q.record().count();
        while (q.next()) {
            RecordRow row;
            row.reserve(columns);
            for (int i = 0; i < columns; ++i)
                row.insert(i, q.value(i));
            rows.append(row);
        }
    }
    q.finish();
    return rows;
}
