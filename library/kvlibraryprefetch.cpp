#include "library/kvlibraryprefetch.h"

#include "library/kvdatabase.h"
#include "library/kvstoredrows.h"
#include "library/sqlitestatement.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QThread>

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace {

// What says a library file is the same as when it was read: SQLite's header (its change
// counter goes up with every commit that changes the file, in rollback-journal mode) and the
// file's identity, size and modification time (which writes outside SQLite change too).
struct FileStamp
{
    std::array<unsigned char, 100> header{};
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    long long mtimeSeconds = 0;
    long mtimeNanoseconds = 0;

    bool operator==(const FileStamp &other) const
    {
        return header == other.header && device == other.device && inode == other.inode &&
               size == other.size && mtimeSeconds == other.mtimeSeconds &&
               mtimeNanoseconds == other.mtimeNanoseconds;
    }
};

// Takes a read lock on connection (kept while its transaction lasts, or until this returns
// when it has none) and reads the stamp of its file under it. False when the connection is in
// a write transaction, the file is no database in rollback-journal mode, or a read failed.
bool readStamp(sqlite3 *connection, FileStamp *stamp)
{
    if (!connection || sqlite3_txn_state(connection, "main") == SQLITE_TXN_WRITE)
        return false;
    const char *file = sqlite3_db_filename(connection, "main");
    if (!file || !*file)
        return false;
    sqlite3_stmt *lock = nullptr;
    bool ok = sqlite3_prepare_v2(connection, "SELECT count(*) FROM sqlite_master", -1, &lock,
                                 nullptr) == SQLITE_OK &&
              lock && sqlite3_step(lock) == SQLITE_ROW;
    sqlite3_file *handle = nullptr;
    ok =
        ok &&
        sqlite3_file_control(connection, "main", SQLITE_FCNTL_FILE_POINTER, &handle) == SQLITE_OK &&
        handle && handle->pMethods &&
        handle->pMethods->xRead(handle, stamp->header.data(), int(stamp->header.size()), 0) ==
            SQLITE_OK;
    // Bytes 18 and 19 are 1 in rollback-journal mode; in WAL mode (2) the counter stands still.
    ok = ok && std::memcmp(stamp->header.data(), "SQLite format 3", 16) == 0 &&
         stamp->header[18] == 1 && stamp->header[19] == 1;
    struct stat info = {};
    ok = ok && ::stat(file, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        stamp->device = info.st_dev;
        stamp->inode = info.st_ino;
        stamp->size = info.st_size;
        stamp->mtimeSeconds = info.st_mtim.tv_sec;
        stamp->mtimeNanoseconds = info.st_mtim.tv_nsec;
    }
    sqlite3_finalize(lock);
    return ok;
}

// Gives the statement a table model builds for its load, on the worker's own connection.
class StatementOf : public QSqlTableModel
{
public:
    StatementOf(QSqlDatabase db, const kvLibraryPrefetch::Table &table)
        : QSqlTableModel(nullptr, db)
    {
        setTable(table.name);
        if (table.sortColumn >= 0)
            setSort(table.sortColumn, Qt::AscendingOrder);
    }
    QString text() const { return selectStatement(); }
};

struct Job
{
    // Set before the thread starts.
    bool pageCheck = false;
    kvLibraryPrefetch::Table table;
    std::unique_ptr<QThread> thread;
    // Set by the thread; read only after it ended.
    bool stamped = false;
    FileStamp stamp;
    bool sound = false;
    QString statement;
    std::shared_ptr<kvStoredRows> rows;
    bool split = false;
};

// Ranges of a sorted table read at once: the rows come from several connections, sorted here.
constexpr int Parts = 4;

struct Prefetch
{
    QString path;
    std::vector<std::unique_ptr<Job>> jobs;
    bool finished = false;

    ~Prefetch()
    {
        for (const auto &job : jobs)
            job->thread->wait();
    }
};

std::unique_ptr<Prefetch> &current()
{
    static std::unique_ptr<Prefetch> prefetch;
    return prefetch;
}

kvLibraryPrefetch::Use &lastUse()
{
    static kvLibraryPrefetch::Use use;
    return use;
}

QString connectionName()
{
    static std::atomic<quint64> serial{0};
    return QStringLiteral("kv_prefetch_%1").arg(++serial);
}

// A read-only connection on path that does not wait for another program's lock.
QSqlDatabase openReadOnly(const QString &path, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // A file another program holds is left to the open, which waits and tells as always.
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
    db.setDatabaseName(path);
    db.open();
    return db;
}

// One range of rows, read on a connection of its own in a read transaction whose stamp must
// be the one the whole read was proven under.
void readPart(const QString &path, const QString &statement, const QSqlRecord &record, int column,
              const FileStamp &stamp, std::shared_ptr<kvStoredRows> *rows)
{
    const QString name = connectionName();
    {
        QSqlDatabase db = openReadOnly(path, name);
        if (db.isOpen() && db.transaction()) {
            FileStamp own;
            if (readStamp(SqliteStatement::connectionOf(db), &own) && own == stamp)
                *rows = kvStoredRows::read(db, statement, record, column);
            db.rollback();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The rows of statement read in ranges of rowid at once and joined in its order; null when
// the table cannot be split so, or the parts cannot be proven to give the same. db is in a
// read transaction under stamp, which it holds until every part has read: no commit can come
// between the parts' reads, and a write from outside SQLite changes their stamps.
std::shared_ptr<kvStoredRows> readInParts(QSqlDatabase db, const QString &path, const Job &job,
                                          const FileStamp &stamp, const QString &statement,
                                          const QSqlRecord &record, int parts,
                                          const std::function<void(int)> &beforePart)
{
    const int column = job.table.sortColumn;
    if (parts < 2 || column < 0 || column >= record.count())
        return nullptr;
    // The statement without its order, which the join gives instead; no column shadows rowid.
    const QString unordered = StatementOf(db, {job.table.name, -1}).text();
    if (unordered.isEmpty() || !statement.startsWith(unordered + QStringLiteral(" ORDER BY ")) ||
        !statement.endsWith(QStringLiteral(" ASC")))
        return nullptr;
    for (const char *name : {"rowid", "_rowid_", "oid"}) {
        if (record.indexOf(QLatin1String(name)) >= 0)
            return nullptr;
    }
    const QString table = db.driver()->escapeIdentifier(job.table.name, QSqlDriver::TableName);
    QSqlQuery range(db);
    // Each bound in a statement of its own: SQLite finds a lone min() or max() of rowid at the
    // end of the table's tree, but scans every row for the two together.
    if (!range.exec(
            QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)")
                .arg(table)) ||
        !range.next() || range.isNull(0))
        return nullptr;
    const qlonglong lowest = range.value(0).toLongLong();
    const qlonglong highest = range.value(1).toLongLong();
    range.finish();
    const auto span =
        static_cast<unsigned long long>(highest) - static_cast<unsigned long long>(lowest);
    if (span + 1 < static_cast<unsigned long long>(parts))
        return nullptr;

    // Part i holds rowids from bound i up to bound i + 1; the first and the last are open.
    std::vector<QString> statements;
    for (int i = 0; i < parts; ++i) {
        const auto bound = [&](int k) {
            return QString::number(qlonglong(static_cast<unsigned long long>(lowest) +
                                             span / unsigned(parts) * unsigned(k)));
        };
        QStringList where;
        if (i > 0)
            where << QStringLiteral("rowid >= ") + bound(i);
        if (i + 1 < parts)
            where << QStringLiteral("rowid < ") + bound(i + 1);
        statements.push_back(unordered + QStringLiteral(" WHERE ") +
                             where.join(QStringLiteral(" AND ")));
    }
    std::vector<std::shared_ptr<kvStoredRows>> rows(static_cast<std::size_t>(parts));
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 1; i < parts; ++i) {
        threads.emplace_back(QThread::create([&, i] {
            if (beforePart)
                beforePart(i);
            readPart(path, statements[std::size_t(i)], record, column, stamp,
                     &rows[std::size_t(i)]);
        }));
        threads.back()->start();
    }
    rows[0] = kvStoredRows::read(db, statements[0], record, column);
    for (const auto &thread : threads)
        thread->wait();
    return kvStoredRows::joinOrdered(std::move(rows), column);
}

void readRows(QSqlDatabase db, const QString &path, Job *job, int parts,
              const std::function<void(int)> &beforePart)
{
    const QString statement = StatementOf(db, job->table).text();
    if (statement.isEmpty())
        return;
    QSqlQuery q(db);
    if (!q.exec(statement))
        return;
    // The record as the model's query describes it; the rows through the model's own reader.
    const QSqlRecord record = q.record();
    q.finish();
    std::shared_ptr<kvStoredRows> rows =
        readInParts(db, path, *job, job->stamp, statement, record, parts, beforePart);
    job->split = rows != nullptr;
    if (!rows)
        rows = kvStoredRows::read(db, statement, record);
    if (!rows)
        return;
    job->statement = statement;
    job->rows = std::move(rows);
}

void run(const QString &path, Job *job, int parts = Parts,
         const std::function<void(int)> &beforePart = {})
{
    const QString name = connectionName();
    {
        QSqlDatabase db = openReadOnly(path, name);
        if (db.isOpen()) {
            // One read transaction: the stamp holds for everything read after it.
            if (db.transaction()) {
                job->stamped = readStamp(SqliteStatement::connectionOf(db), &job->stamp);
                if (job->stamped) {
                    if (job->pageCheck)
                        job->sound = checkPages(db);
                    else
                        readRows(db, path, job, parts, beforePart);
                }
                db.rollback();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// Whether two descriptions of a result name the same columns alike; the values a record
// holds are those of the row its query stood on.
bool sameColumns(QSqlRecord a, QSqlRecord b)
{
    a.clearValues();
    b.clearValues();
    return a == b;
}

// The prefetch for db's file with every thread ended; null when there is none.
Prefetch *finishedFor(QSqlDatabase db)
{
    Prefetch *prefetch = current().get();
    if (!prefetch || !db.isOpen() ||
        QFileInfo(db.databaseName()).canonicalFilePath() != prefetch->path)
        return nullptr;
    if (!prefetch->finished) {
        for (const auto &job : prefetch->jobs)
            job->thread->wait();
        prefetch->finished = true;
    }
    return prefetch;
}

} // namespace

void kvLibraryPrefetch::start(const QString &path, const QList<Table> &tables)
{
    discard();
    lastUse() = {};
    if (path.isEmpty())
        return;
    auto prefetch = std::make_unique<Prefetch>();
    prefetch->path = path;
    auto check = std::make_unique<Job>();
    check->pageCheck = true;
    prefetch->jobs.push_back(std::move(check));
    for (const Table &table : tables) {
        auto job = std::make_unique<Job>();
        job->table = table;
        prefetch->jobs.push_back(std::move(job));
    }
    for (const auto &job : prefetch->jobs) {
        Job *running = job.get();
        job->thread.reset(QThread::create([path, running] { run(path, running); }));
        job->thread->start();
    }
    current() = std::move(prefetch);
}

void kvLibraryPrefetch::waitForFinished()
{
    if (Prefetch *prefetch = current().get()) {
        for (const auto &job : prefetch->jobs)
            job->thread->wait();
        prefetch->finished = true;
    }
}

void kvLibraryPrefetch::discard()
{
    current().reset();
}

bool kvLibraryPrefetch::pagesSound(QSqlDatabase db)
{
    Prefetch *prefetch = finishedFor(db);
    if (!prefetch)
        return false;
    for (const auto &job : prefetch->jobs) {
        if (!job->pageCheck || !job->stamped || !job->sound)
            continue;
        FileStamp now;
        const bool same = readStamp(SqliteStatement::connectionOf(db), &now) && now == job->stamp;
        // Once: a second open of the file checks its pages again.
        job->sound = false;
        lastUse().pageCheck = same;
        return same;
    }
    return false;
}

std::shared_ptr<kvStoredRows> kvLibraryPrefetch::takeRows(QSqlDatabase db, const QString &statement,
                                                          const QSqlRecord &record)
{
    Prefetch *prefetch = finishedFor(db);
    if (!prefetch)
        return nullptr;
    for (const auto &job : prefetch->jobs) {
        if (!job->rows || job->statement != statement)
            continue;
        std::shared_ptr<kvStoredRows> rows = std::move(job->rows);
        FileStamp now;
        if (!sameColumns(rows->record(), record) ||
            !readStamp(SqliteStatement::connectionOf(db), &now) || !(now == job->stamp))
            return nullptr;
        rows->setRecord(record);
        ++lastUse().tables;
        return rows;
    }
    return nullptr;
}

kvLibraryPrefetch::Read kvLibraryPrefetch::readTable(const QString &path, const Table &table,
                                                     int parts,
                                                     const std::function<void(int)> &beforePart)
{
    Job job;
    job.table = table;
    run(path, &job, parts, beforePart);
    return {job.statement, std::move(job.rows), job.split};
}

kvLibraryPrefetch::Use kvLibraryPrefetch::used()
{
    return lastUse();
}
