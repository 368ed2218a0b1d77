#include "library/kvdatabase.h"

#include "library/kvhelpers.h"
#include "library/kvlibraryprefetch.h"
#include "library/kvlockwait.h"
#include "library/kvprompt.h"
#include "library/kvupgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>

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

// Checks an existing file and brings it to the current schema in one transaction: missing
// tables, every upgrade step and the sort index are committed together or not at all, so a
// refused file, or one whose upgrade fails, is left byte for byte as it was.
bool prepareExistingLibrary(QSqlDatabase db, bool *userTold)
{
    if (!db.transaction())
        return false;
    if (!checkDatabase(db)) {
        // checkDatabase refuses only after its own box.
        *userTold = true;
        db.rollback();
        return false;
    }
    bool ok = upgradeDatabase(db);
    // The trip list is read in record order; without an index every open sorts the whole
    // table. Older files gain it here (readers that don't know it are unaffected); a file
    // from a newer release is left as it is, and a failure only costs speed.
    if (ok && storedVersion(db) <= kvdb::SchemaVersion)
        exec(db, QString::fromLatin1(kvdb::CreateRecordsSortIndex));
    if (ok && !db.commit()) {
        ok = false;
        // Another program reading the file keeps the changes from being written.
        if (heldByAnother(db.lastError())) {
            tellLibraryUnusable(db.databaseName(), db.lastError());
            *userTold = true;
        }
    }
    if (!ok)
        db.rollback();
    return ok;
}

} // namespace

bool openDatabase(const QString &path, bool *userTold)
{
    bool told = false;
    if (!userTold)
        userTold = &told;
    *userTold = false;
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(name)) {
        // Drop the previous connection first, so the replacement is not refused as "in use".
        {
            QSqlDatabase old = QSqlDatabase::database(name, false);
            old.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    const QFileInfo info(path);
    // A link to nowhere is no library, and SQLite would create the file it points to.
    if (!info.exists() && info.isSymLink())
        return false;
    const bool isNew = !info.exists();
    if (isNew) {
        // The owner's name, number plate and trips: readable by the owner alone. SQLite gives
        // its journal the mode of the file.
        QFile file(path);
        if (!createPrivateFile(file))
            return false;
    }
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kvdb::WindowLockWaitMs));
    if (!db.open()) {
        if (isNew)
            QFile::remove(path);
        return false;
    }

    const bool ready = isNew ? createNewLibrary(db) : prepareExistingLibrary(db, userTold);
    if (!ready) {
        db.close();
        if (isNew)
            QFile::remove(path);
        return false;
    }
    exec(db, QStringLiteral("PRAGMA synchronous = 1"));
    exec(db, QStringLiteral("PRAGMA temp_store = 2"));
    return true;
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
    // The pages first: a damaged file may still give its version and then show no rows.
    QSqlError error;
    const int v = pagesSound(db, &error) ? storedVersion(db, &error) : 0;
    if (v < 1) {
        tellLibraryUnusable(db.databaseName(), error);
        return false;
    }
    // A file written by a newer release is left untouched; the caller refuses it.
    if (v > kvdb::SchemaVersion)
        return true;
    const QStringList present = db.tables();
    for (const QString &table : kvdb::TableNames) {
        if (!present.contains(table))
            createTable(table, db);
    }
    return true;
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

void tellLibraryUnusable(const QString &path, const QSqlError &error)
{
    const QString text =
        heldByAnother(error)
            ? QCoreApplication::translate("kvDatabase",
                                          "The database \"%1\" is in use by another program and "
                                          "cannot be opened. Close the other program and try "
                                          "again.")
            : QCoreApplication::translate(
                  "kvDatabase", "The database \"%1\" appears to be corrupted and cannot be "
                                "opened. For further help please contact your local Korvane "
                                "distributor.");
    kvprompt::tell(QMessageBox::Information, QCoreApplication::applicationName(), text.arg(path),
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
    QSqlQuery q(db);
    QVariant result = QVariant(QString(QLatin1String("")));
    if (q.prepare(QStringLiteral("SELECT value FROM settings WHERE name=?"))) {
        q.addBindValue(key.toString());
        if (q.exec() && q.next())
            result = q.value(0);
    }
    q.finish();
    return result;
}

bool setSetting(const QVariant &key, const QVariant &value, QSqlDatabase db)
{
    // A savepoint rather than a transaction: it nests inside a transaction the caller may hold,
    // and the delete and the insert take effect together or not at all.
    if (!exec(db, QStringLiteral("SAVEPOINT kv_setsetting")))
        return false;
    bool ok = false;
    {
        QSqlQuery del(db);
        ok = del.prepare(QStringLiteral("DELETE FROM settings WHERE name=?"));
        del.addBindValue(key.toString());
        ok = ok && del.exec();
        del.finish();
    }
    if (ok) {
        QSqlQuery ins(db);
        ok = ins.prepare(QStringLiteral("INSERT INTO settings VALUES(?,?)"));
        ins.addBindValue(key.toString());
        ins.addBindValue(value.isNull() ? QVariant(QMetaType::fromType<QString>()) : value);
        ok = ok && ins.exec();
        ins.finish();
    }
    if (!ok)
        exec(db, QStringLiteral("ROLLBACK TO kv_setsetting"));
    exec(db, QStringLiteral("RELEASE kv_setsetting"));
    return ok;
}

bool deviceMatches(const QVariant &identity, QSqlDatabase db)
{
    if (!db.isOpen())
        return false;
    QString stored = getSetting(QString::fromLatin1(kvdb::KeyMatchedId), db).toString();
    if (stored.isEmpty()) {
        const QString lm = getSetting(QString::fromLatin1(kvdb::KeyLmVersion), db).toString();
        const QString qx = getSetting(QString::fromLatin1(kvdb::KeyQxVersion), db).toString();
        const QString hw = getSetting(QString::fromLatin1(kvdb::KeyTrelleHwVersion), db).toString();
        // Only a real identity is derived and kept; a library without the older keys stays
        // unbound instead of being tied to a placeholder.
        if (!lm.isNull() && !qx.isNull() && !(lm.isEmpty() && qx.isEmpty()))
            stored = QStringLiteral("%1:%2").arg(qx, lm);
        else if (!hw.isEmpty())
            stored = hw;
        if (stored.isEmpty())
            return false;
        setSetting(QString::fromLatin1(kvdb::KeyMatchedId), stored, db);
    }
    return stored == identity.toString();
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
