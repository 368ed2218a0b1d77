/*
 * Stores folders, their trip memberships, smart folders and their rules through SQL statements on
 * the connection each function is given. The helper run prepares, binds and executes one
 * statement, and passes any failure on through failed. WriteTransaction wraps composite writes so
 * their statements land together: it opens its own write transaction when none is open and a
 * savepoint otherwise, and its destructor undoes the work unless commit succeeded. Checked writes
 * such as updateFolder first read, inside that transaction, whether the folder exists and which
 * names are taken, and only then write. Reads return what they collected, with the statement's
 * last error when a pointer is given.
 */
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/sqlitestatement.h"

#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// Keeps why a statement failed for a caller that asked (a lock tells as SQLite's busy code).
bool failed(const QSqlError &why, QSqlError *error)
{
    if (error)
        *error = why;
    // Always false, so callers can return it directly or chain it after || as commit does; without
    // an error pointer the reason is dropped.
    return false;
}

// Runs one statement with positional values; true when it executed.
bool run(QSqlDatabase db, const QString &sql, const QVariantList &values, QSqlError *error,
         QVariant *lastInsertId = nullptr)
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return failed(query.lastError(), error);
    // Values bind by position, so the list order must follow the ? marks: index 0 fills the first
    // one.
    for (int i = 0; i < values.size(); ++i)
        query.bindValue(i, values.at(i));
    if (!query.exec())
        return failed(query.lastError(), error);
    // Read only after a successful exec; addCollection and addSmartCollection take their new id
    // from here, and an unset QVariant converts to 0.
    if (lastInsertId)
        *lastInsertId = query.lastInsertId();
    query.finish();
    return true;
}

// One transaction around a composite write: a transaction of its own, or a savepoint inside
// the transaction the caller holds. Rolled back unless committed.
class WriteTransaction
{
public:
    WriteTransaction(QSqlDatabase db, QSqlError *error)
        : m_db(db)
        , m_error(error)
    {
        // A transaction of its own holds the write lock from its start: what it reads before
        // it writes (is the folder there, is the name free) stays so until it commits.
        sqlite3 *connection = SqliteStatement::connectionOf(m_db);
        // sqlite3_get_autocommit is nonzero when no transaction is open on the connection, so this
        // write begins its own; if that begin fails the mode stays None, no savepoint is tried,
        // and isOpen reports false.
        if (connection && sqlite3_get_autocommit(connection) != 0) {
            if (beginWriteTransaction(m_db, m_error))
                m_mode = Own;
            return;
        }
        // Without a SQLite handle the autocommit state cannot be read, so Qt's transaction() is
        // tried, and a savepoint follows when it fails.
        if (!connection && m_db.transaction()) {
            m_mode = Own;
            return;
        }
        // The caller already holds a transaction, so a savepoint nests inside it and a failure
        // undoes only this write. Nested WriteTransactions, as when addUniqueSmartCollection calls
        // addSmartCollection, reuse the name; SQLite's ROLLBACK TO and RELEASE act on the most
        // recent savepoint of that name.
        QSqlQuery savepoint(m_db);
        if (savepoint.exec(QStringLiteral("SAVEPOINT kv_collections")))
            m_mode = Savepoint;
        else
            failed(savepoint.lastError(), m_error);
    }
    // Runs on every early return: an uncommitted write is undone, and a savepoint is rolled back
    // and then released so the caller's transaction goes on as it was.
    ~WriteTransaction()
    {
        if (m_mode == Own) {
            m_db.rollback();
        } else if (m_mode == Savepoint) {
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK TO kv_collections"));
            QSqlQuery(m_db).exec(QStringLiteral("RELEASE kv_collections"));
        }
    }
    bool isOpen() const { return m_mode != None; }
    bool commit()
    {
        bool ok = false;
        if (m_mode == Own) {
            // A reader of another program keeps the commit waiting: that is a lock, and only
            // the statement's own error says so.
            ok = commitTransaction(m_db, m_error);
        } else if (m_mode == Savepoint) {
            QSqlQuery release(m_db);
            ok = release.exec(QStringLiteral("RELEASE kv_collections")) ||
                 failed(release.lastError(), m_error);
        }
        // After success the mode is None, so the destructor undoes nothing; after a failed commit
        // it stays set and the destructor rolls back.
        if (ok)
            m_mode = None;
        return ok;
    }

private:
    QSqlDatabase m_db;
    QSqlError *m_error;
    enum { None, Own, Savepoint } m_mode = None;
};

// Relies on SELECT * from collections giving the id in column 0 and the name in column 1.
kvCollectionInfo folderOf(const QSqlQuery &query)
{
    return kvCollectionInfo(query.value(0).toInt(), query.value(1).toString(),
                            kvCollectionInfo::Folder);
}

} // namespace

int addCollection(const QString &name, QSqlDatabase db, QSqlError *error)
{
    QVariant id;
    // The first value is bound as null; the id comes from lastInsertId, and any failure returns 0.
    if (!run(db, QStringLiteral("INSERT INTO collections VALUES(?,?,0)"), {QVariant(), name}, error,
             &id))
        return 0;
    return id.toInt();
}

bool renameCollection(int collectionId, const QString &name, QSqlDatabase db, QSqlError *error)
{
    return run(db, QStringLiteral("UPDATE collections SET name=? WHERE id=?"), {name, collectionId},
               error);
}

bool removeCollection(int collectionId, QSqlDatabase db, QSqlError *error)
{
    // Opened before clearCollection so the membership delete joins the folder delete; when it
    // cannot open, nothing is deleted.
    WriteTransaction transaction(db, error);
    if (!transaction.isOpen())
        return false;
    // Membership rows without their folder would be left behind for good: both or neither.
    return clearCollection(collectionId, db, error) &&
           run(db, QStringLiteral("DELETE FROM collections WHERE id=?"), {collectionId}, error) &&
           transaction.commit();
}

bool clearCollection(int collectionId, QSqlDatabase db, QSqlError *error)
{
    return run(db, QStringLiteral("DELETE FROM collections_records WHERE collectionid=?"),
               {collectionId}, error);
}

// Errors are not reported: an unknown id and a failed statement both give a default
// kvCollectionInfo.
kvCollectionInfo loadCollection(const QVariant &collectionId, QSqlDatabase db)
{
    kvCollectionInfo info;
    QSqlQuery query(db);
    if (query.prepare(QStringLiteral("SELECT * FROM `collections` WHERE id=?"))) {
        query.bindValue(0, collectionId);
        if (query.exec() && query.next())
            info = folderOf(query);
    }
    query.finish();
    return info;
}

QList<kvCollectionInfo> loadCollections(QSqlDatabase db, QSqlError *error)
{
    QList<kvCollectionInfo> folders;
    QSqlQuery query(db);
    if (query.prepare(QStringLiteral("SELECT * FROM `collections`")) && query.exec()) {
        while (query.next())
            folders.append(folderOf(query));
    }
    // Written even on success, when lastError is invalid; if stepping stopped early, the list
    // holds the rows read until then.
    if (error)
        *error = query.lastError();
    query.finish();
    return folders;
}

// Binds five values: record id and folder id for the new row, folder id for the EXISTS check, then
// record id and folder id for the duplicate check. The statement succeeds, and true is returned,
// even when the checks insert nothing; no error is reported.
bool addRecordToCollection(int collectionId, int recordId, QSqlDatabase db)
{
    // One statement: no row naming a folder that is not there, and none twice.
    return run(db,
               QStringLiteral("INSERT INTO collections_records SELECT ?, ? WHERE EXISTS (SELECT 1 "
                              "FROM collections WHERE id=?) AND NOT EXISTS (SELECT 1 FROM "
                              "collections_records WHERE id=? AND collectionid=?)"),
               {recordId, collectionId, collectionId, recordId, collectionId}, nullptr);
}

bool removeRecordFromCollection(int collectionId, int recordId, QSqlDatabase db)
{
    return removeRecordsFromCollection(collectionId, {recordId}, db);
}

bool removeRecordsFromCollection(int collectionId, const QVariantList &recordIds, QSqlDatabase db)
{
    // The arg call fills %1 with the folder id and puts a fresh %1 where %2 stood: folder 7 gives
    // "... collectionid = 7 AND id IN (%1)", the template execInChunks receives along with the
    // ids.
    return execInChunks(db,
                        QStringLiteral("DELETE FROM collections_records WHERE collectionid = %1 "
                                       "AND id IN (%2)")
                            .arg(QString::number(collectionId), QStringLiteral("%1")),
                        recordIds);
}

bool removeRecordFromCollections(int recordId, QSqlDatabase db)
{
    return removeRecordsFromCollections({recordId}, db);
}

bool removeRecordsFromCollections(const QVariantList &recordIds, QSqlDatabase db)
{
    return execInChunks(db, QStringLiteral("DELETE FROM collections_records WHERE id IN (%1)"),
                        recordIds);
}

QList<int> recordIdsOfCollection(int collectionId, QSqlDatabase db, QSqlError *error)
{
    QList<int> ids;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (query.prepare(QStringLiteral("SELECT id FROM collections_records WHERE collectionid=?"))) {
        query.bindValue(0, collectionId);
        if (query.exec()) {
            while (query.next())
                ids.append(query.value(0).toInt());
        }
    }
    // A read that stopped half way (another program locked the file) is no list of members.
    if (error)
        *error = query.lastError();
    query.finish();
    return ids;
}

int addSmartCollection(const kvCollectionInfo &info, QSqlDatabase db, QSqlError *error)
{
    WriteTransaction transaction(db, error);
    if (!transaction.isOpen())
        return 0;
    QVariant inserted;
    if (!run(db, QStringLiteral("INSERT INTO smartcollections VALUES(?,?,?)"),
             {QVariant(), info.name(), info.matchType()}, error, &inserted))
        return 0;
    // Any return before commit lets the destructor roll back, so a failed rule insert also removes
    // the new smartcollections row.
    const int id = inserted.toInt();
    if (id <= 0 || !saveSmartFilters(id, info.rules(), db, error) || !transaction.commit())
        return 0;
    return id;
}

bool updateSmartCollection(const kvCollectionInfo &info, QSqlDatabase db, QSqlError *error)
{
    WriteTransaction transaction(db, error);
    if (!transaction.isOpen())
        return false;
    // Read inside the transaction; an unreadable answer (nullopt) and an absent folder both make
    // the result false before anything is written.
    const std::optional<bool> there =
        folderInFile(info.id(), kvCollectionInfo::SmartFolder, db, error);
    // Rules are replaced wholesale: all are deleted, then the list is inserted again with fresh
    // positions.
    return there && *there &&
           run(db, QStringLiteral("UPDATE smartcollections SET name=?,type=? WHERE id=?"),
               {info.name(), info.matchType(), info.id()}, error) &&
           deleteSmartFilters(info.id(), db, error) &&
           saveSmartFilters(info.id(), info.rules(), db, error) && transaction.commit();
}

bool removeSmartCollection(int smartCollectionId, QSqlDatabase db, QSqlError *error)
{
    WriteTransaction transaction(db, error);
    if (!transaction.isOpen())
        return false;
    // Deleting an id the file lacks still succeeds, so an unknown folder also gives true.
    return run(db, QStringLiteral("DELETE FROM `smartcollections` where id=?"), {smartCollectionId},
               error) &&
           deleteSmartFilters(smartCollectionId, db, error) && transaction.commit();
}

namespace {

QList<kvCollectionInfo> loadSmart(QSqlDatabase db, const QString &sql, const QVariantList &values,
                                  QSqlError *error = nullptr)
{
    struct Row
    {
        int id;
        QString name;
        int matchType;
    };
    // Rows are gathered and the query finished before any rules are read, so the rule reads never
    // run while this statement is still stepping.
    QList<Row> rows;
    QSqlQuery query(db);
    if (query.prepare(sql)) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        if (query.exec()) {
            while (query.next())
                rows.append(
                    {query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt()});
        }
    }
    QSqlError why = query.lastError();
    query.finish();
    QList<kvCollectionInfo> result;
    for (const Row &row : rows) {
        // why holds the main query's error, then each rule read's error. Example: with three rows
        // whose second rule read fails, the first two are appended (the second with the rules read
        // before the failure), the third is skipped, and error tells why.
        if (why.isValid())
            break;
        result.append(
            kvCollectionInfo(row.id, row.name, loadSmartFilters(row.id, db, &why), row.matchType));
    }
    if (error)
        *error = why;
    return result;
}

} // namespace

kvCollectionInfo loadSmartCollection(const QVariant &smartCollectionId, QSqlDatabase db)
{
    const QList<kvCollectionInfo> found = loadSmart(
        db, QStringLiteral("SELECT * FROM `smartcollections` WHERE id=?"), {smartCollectionId});
    // The first match or a default kvCollectionInfo; errors are not reported here.
    return found.isEmpty() ? kvCollectionInfo() : found.first();
}

QList<kvCollectionInfo> loadSmartCollections(QSqlDatabase db, QSqlError *error)
{
    return loadSmart(db, QStringLiteral("SELECT * FROM `smartcollections`"), {}, error);
}

bool saveSmartFilters(int smartCollectionId, const QList<kvSmartFilter> &rules, QSqlDatabase db,
                      QSqlError *error)
{
    // Each rule is stored with its position i. An empty list writes nothing and returns true; the
    // first failed insert stops the loop, leaving earlier rows for the caller's transaction to
    // undo.
    for (int i = 0; i < rules.size(); ++i) {
        if (!insertSmartFilter(smartCollectionId, i, rules.at(i), db, error))
            return false;
    }
    return true;
}

bool insertSmartFilter(int smartCollectionId, int index, const kvSmartFilter &rule, QSqlDatabase db,
                       QSqlError *error)
{
    // Column order of the row: folder id, column, operator, operator type, value, position.
    return run(db, QStringLiteral("INSERT INTO smartfilters VALUES(?,?,?,?,?,?)"),
               {smartCollectionId, rule.column(), rule.filterOperator(), rule.operatorType(),
                rule.value(), index},
               error);
}

bool deleteSmartFilters(int smartCollectionId, QSqlDatabase db, QSqlError *error)
{
    return run(db, QStringLiteral("DELETE FROM smartfilters WHERE id=?"), {smartCollectionId},
               error);
}

QList<kvSmartFilter> loadSmartFilters(int smartCollectionId, QSqlDatabase db, QSqlError *error)
{
    QList<kvSmartFilter> rules;
    QSqlQuery query(db);
    // Columns 1 to 4 become the rule; the stored position in column 5 is not read, and no ORDER BY
    // is given.
    if (query.prepare(QStringLiteral("SELECT * FROM smartfilters WHERE id=?"))) {
        query.bindValue(0, smartCollectionId);
        if (query.exec()) {
            while (query.next())
                rules.append(
                    kvSmartFilter(query.value(1).toString(), QVariant(query.value(2).toString()),
                                  QVariant(query.value(3).toString()), query.value(4).toString()));
        }
    }
    if (error)
        *error = query.lastError();
    query.finish();
    return rules;
}

std::optional<bool> folderInFile(int id, int kind, QSqlDatabase db, QSqlError *error)
{
    // Any other kind answers false rather than nullopt, which updateFolder reports as Gone.
    if (kind != kvCollectionInfo::Folder && kind != kvCollectionInfo::SmartFolder)
        return false;
    QSqlQuery query(db);
    const bool read =
        query.prepare(kind == kvCollectionInfo::Folder
                          ? QStringLiteral("SELECT 1 FROM collections WHERE id=?")
                          : QStringLiteral("SELECT 1 FROM smartcollections WHERE id=?"));
    if (read) {
        query.bindValue(0, id);
        if (query.exec()) {
            const bool there = query.next();
            // A step that met a lock ends the rows early: that is no absent folder.
            if (!query.lastError().isValid())
                return there;
        }
    }
    // Reached when prepare, exec or stepping failed.
    failed(query.lastError(), error);
    return std::nullopt;
}

std::optional<QStringList> folderNamesInFile(QSqlDatabase db, QSqlError *error, int exceptId,
                                             int exceptKind)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The leading 1 or 2 tags each row's table, so a plain folder and a smart folder with the same
    // id are told apart.
    if (query.prepare(QStringLiteral("SELECT 1, id, name FROM collections UNION ALL "
                                     "SELECT 2, id, name FROM smartcollections")) &&
        query.exec()) {
        QStringList names;
        while (query.next()) {
            // Example: exceptId 5 with exceptKind 2 skips smart folder 5 but keeps plain folder 5;
            // the defaults 0 and 0 match no row, since tags are 1 or 2.
            if (query.value(0).toInt() != exceptKind || query.value(1).toInt() != exceptId)
                names << query.value(2).toString();
        }
        if (!query.lastError().isValid())
            return names;
    }
    failed(query.lastError(), error);
    return std::nullopt;
}

int addCollectionNamed(const std::function<QString(const QStringList &taken)> &nameFor,
                       QString *name, QSqlDatabase db, QSqlError *error)
{
    WriteTransaction transaction(db, error);
    if (!transaction.isOpen())
        return 0;
    // Read after the transaction opened, under the write lock, so the taken names cannot change
    // before the insert.
    const std::optional<QStringList> taken = folderNamesInFile(db, error);
    if (!taken)
        return 0;
    *name = nameFor(*taken);
    // *name is already set here, so it holds the chosen name even when 0 is returned.
    const int id = addCollection(*name, db, error);
    return id > 0 && transaction.commit() ? id : 0;
}

kvFolderWrite addUniqueSmartCollection(const kvCollectionInfo &info, int *id, QSqlDatabase db,
                                       QSqlError *error)
{
    *id = 0;
    // *id was zeroed first, so every early return leaves it 0.
    WriteTransaction transaction(db, error);
    if (!transaction.isOpen())
        return kvFolderWrite::Failed;
    const std::optional<QStringList> taken = folderNamesInFile(db, error);
    if (!taken)
        return kvFolderWrite::Failed;
    // Exact, case-sensitive comparison against every folder and smart folder name.
    if (taken->contains(info.name()))
        return kvFolderWrite::NameTaken;
    // Nests as a savepoint, since a transaction is already open; its commit releases only that
    // savepoint, and the outer commit below stores the whole write.
    const int added = addSmartCollection(info, db, error);
    if (added <= 0 || !transaction.commit())
        return kvFolderWrite::Failed;
    *id = added;
    return kvFolderWrite::Stored;
}

kvFolderWrite updateFolder(const kvCollectionInfo &info, kvFolderParts parts, QSqlDatabase db,
                           QSqlError *error)
{
    const bool smart = info.kind() == kvCollectionInfo::SmartFolder;
    WriteTransaction transaction(db, error);
    if (!transaction.isOpen())
        return kvFolderWrite::Failed;
    // A kind that is neither folder nor smart folder makes folderInFile answer false, so the write
    // ends as Gone.
    const std::optional<bool> there = folderInFile(info.id(), info.kind(), db, error);
    if (!there)
        return kvFolderWrite::Failed;
    if (!*there)
        return kvFolderWrite::Gone;
    if (parts.name) {
        // The folder's own name is excluded, so writing its unchanged name does not count as
        // NameTaken.
        const std::optional<QStringList> taken =
            folderNamesInFile(db, error, info.id(), info.kind());
        if (!taken)
            return kvFolderWrite::Failed;
        if (taken->contains(info.name()))
            return kvFolderWrite::NameTaken;
        if (!run(db,
                 smart ? QStringLiteral("UPDATE smartcollections SET name=? WHERE id=?")
                       : QStringLiteral("UPDATE collections SET name=? WHERE id=?"),
                 {info.name(), info.id()}, error))
            return kvFolderWrite::Failed;
    }
    // matchType and rules apply to smart folders only; for a plain folder those flags are ignored.
    if (smart && parts.matchType &&
        !run(db, QStringLiteral("UPDATE smartcollections SET type=? WHERE id=?"),
             {info.matchType(), info.id()}, error))
        return kvFolderWrite::Failed;
    if (smart && parts.rules &&
        !(deleteSmartFilters(info.id(), db, error) &&
          saveSmartFilters(info.id(), info.rules(), db, error)))
        return kvFolderWrite::Failed;
    // With no part flagged nothing is written, and the empty commit still gives Stored.
    return transaction.commit() ? kvFolderWrite::Stored : kvFolderWrite::Failed;
}
