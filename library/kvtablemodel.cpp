#include "library/kvtablemodel.h"

#include "library/kvdatabase.h"
#include "library/kvlibraryprefetch.h"
#include "library/kvlockwait.h"
#include "library/kvstoredrows.h"

#include <QDebug>
#include <QHash>
#include <QPointer>
#include <QSignalBlocker>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// QSqlTableModel marks a pending insert and a pending delete in its vertical header.
const QString InsertMark = QStringLiteral("*");
const QString DeleteMark = QStringLiteral("!");

void bindGenerated(QSqlQuery &query, const QSqlRecord &record)
{
    for (int i = 0; i < record.count(); ++i) {
        if (record.isGenerated(i))
            query.addBindValue(record.value(i));
    }
}

void bindAll(QSqlQuery &query, const QSqlRecord &record)
{
    for (int i = 0; i < record.count(); ++i)
        query.addBindValue(record.value(i));
}

// "WHERE a IS ? AND b IS ? ...", one term per field of record: IS matches NULL with NULL.
QString whereEach(const QSqlDriver *driver, const QSqlRecord &record)
{
    QStringList terms;
    for (int i = 0; i < record.count(); ++i)
        terms << driver->escapeIdentifier(record.fieldName(i), QSqlDriver::FieldName) +
                     QLatin1String(" IS ?");
    return QLatin1String("WHERE ") + terms.join(QLatin1String(" AND "));
}

// Whether two readings of a row hold the same stored values: NULL is not an empty text.
bool sameValues(const QSqlRecord &a, const QSqlRecord &b)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i) {
        if (a.isNull(i) != b.isNull(i) || (!a.isNull(i) && a.value(i) != b.value(i)))
            return false;
    }
    return true;
}

// What a background write waits for another connection's lock at most, unless hurried.
constexpr int BackgroundLockWaitMs = 5000;

// The one write running on a thread of its own; the GUI thread alone starts it and takes its
// outcome.
struct BackgroundWrite
{
    quint64 serial = 0;
    std::unique_ptr<QThread> thread;
    std::atomic<bool> written{false};
    // Set when the GUI thread waits for the write: it gives up waiting for another program's
    // lock then (and fails) rather than keep the window standing still.
    std::atomic<bool> hurry{false};
    QPointer<kvTableModel> model;
    QPointer<QObject> context;
    std::function<void()> failed;
};

std::unique_ptr<BackgroundWrite> &runningWrite()
{
    static std::unique_ptr<BackgroundWrite> write;
    return write;
}

// Failed writes whose user has not been told yet.
struct UntoldFailure
{
    QPointer<QObject> context;
    std::function<void()> tell;
};

QList<UntoldFailure> &untoldFailures()
{
    static QList<UntoldFailure> failures;
    return failures;
}

} // namespace

kvTableModel::kvTableModel(QObject *parent, QSqlDatabase db)
    : QSqlTableModel(parent, db)
{}

kvTableModel::~kvTableModel()
{
    std::unique_ptr<BackgroundWrite> &write = runningWrite();
    if (write && write->model == this) {
        const std::unique_ptr<BackgroundWrite> ending = std::move(write);
        ending->hurry = true;
        ending->thread->wait();
    }
}

bool kvTableModel::select()
{
    waitForWrites();
    emit aboutToTakeEdits();
    return load(pendingEdits());
}

bool kvTableModel::load(const QList<PendingEdit> &carried)
{
    // One reset for the whole load, the pending edits laid over it included: views and proxies
    // see one change, not an insert per block of rows (the query model's reset calls nest).
    beginResetModel();
    m_touched.clear();
    m_held.clear();
    m_dropped = 0;
    m_adopted = {};
    const bool ok = QSqlTableModel::select();
    if (ok) {
        readStored();
        const QSignalBlocker quiet(this);
        while (canFetchMore(QModelIndex()))
            fetchMore(QModelIndex());
        apply(carried);
    } else {
        m_held = carried;
    }
    endResetModel();
    for (const auto &[from, to] : std::exchange(m_movedKeys, {}))
        emit newRowKeyChanged(from, to);
    if (m_dropped > 0)
        emit editsDroppedAtSave(m_dropped);
    return ok;
}

void kvTableModel::loadAsBeforeWrite()
{
    emit aboutToTakeEdits();
    const QList<PendingEdit> edits = pendingEdits(&m_unwritten);
    m_unwritten = {};
    load(edits);
}

void kvTableModel::readStored()
{
    m_stored.reset();
    m_storedResult = nullptr;
    // The driver has run the statement and described its columns (from its first row where a
    // column has no declared type); its rows are read here in one pass instead.
    QSqlQuery driverQuery = query();
    if (!driverQuery.isActive() || !driverQuery.isSelect())
        return;
    QSqlDatabase db = database();
    const QString statement = driverQuery.lastQuery();
    // The start-up may have read these very rows already, on a thread of its own.
    std::shared_ptr<kvStoredRows> rows =
        kvLibraryPrefetch::takeRows(db, statement, driverQuery.record());
    if (!rows)
        rows = kvStoredRows::read(db, statement, driverQuery.record());
    if (!rows)
        return;
    driverQuery = QSqlQuery();
    // Nested in the load's reset: no signal of its own.
    QSqlQueryModel::setQuery(kvStoredRows::query(rows, db.driver(), statement));
    m_stored = std::move(rows);
    m_storedResult = query().result();
}

void kvTableModel::setSort(int column, Qt::SortOrder order)
{
    QSqlTableModel::setSort(column, order);
    m_sortColumn = column;
    m_sortOrder = order;
}

QModelIndex kvTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || column < 0 || column >= kvTableModel::columnCount())
        return QModelIndex();
    // The rows read come first and rows inserted since only add to them: most rows are known
    // to be there without counting the inserted ones.
    if (row >= QSqlQueryModel::rowCount() && row >= kvTableModel::rowCount())
        return QModelIndex();
    return createIndex(row, column);
}

const kvStoredRows *kvTableModel::storedRows() const
{
    if (!m_stored || query().result() != m_storedResult || isDirty() ||
        rowCount() != m_stored->rowCount())
        return nullptr;
    return m_stored.get();
}

int kvTableModel::numberRunByRow(int column) const
{
    // Beyond 2^53 two integers can meet in one double.
    constexpr qlonglong ExactInDouble = qlonglong(1) << 53;
    const kvStoredRows *stored = storedRows();
    if (!stored || column < 0 || column >= stored->columnCount())
        return 0;
    return stored->integerRun(column, ExactInDouble);
}

bool kvTableModel::adoptInsertedRow(int row, const QHash<int, qlonglong> &integers, int column)
{
    const int rows = rowCount();
    if (!m_stored || query().result() != m_storedResult || isDirty() || !m_touched.empty() ||
        !m_held.isEmpty() || !filter().isEmpty() || m_sortColumn != column ||
        m_sortOrder != Qt::AscendingOrder || rows != m_stored->rowCount() || row < 0 ||
        row > rows || column < 0 || column >= m_stored->columnCount() ||
        !m_stored->integersOnly(column))
        return false;

    // The numbers first, with the rows as they were: views see them change in place. The file
    // holds the numbers before until the caller's write is committed.
    m_adopted = {row, column, std::vector<qlonglong>(size_t(rows))};
    int first = -1;
    int last = -1;
    for (int r = 0; r < rows; ++r) {
        const qlonglong number = r < row ? r + 1 : r + 2;
        m_adopted.before[size_t(r)] = m_stored->integer(r, column);
        if (m_stored->integer(r, column) != number) {
            m_stored->setInteger(r, column, number);
            first = first < 0 ? r : first;
            last = r;
        }
    }
    if (first >= 0)
        emit dataChanged(index(first, column), index(last, column),
                         {Qt::DisplayRole, Qt::EditRole});

    // Then the new row. The base class learns the new count from a query over the same rows;
    // the views learn it from the insert alone.
    QHash<int, qlonglong> values = integers;
    values.insert(column, row + 1);
    m_stored->insertRow(row, values);
    {
        const QSignalBlocker quiet(this);
        QSqlQueryModel::setQuery(
            kvStoredRows::query(m_stored, database().driver(), query().lastQuery()));
        while (canFetchMore(QModelIndex()))
            fetchMore(QModelIndex());
    }
    m_storedResult = query().result();
    beginInsertRows(QModelIndex(), row, row);
    endInsertRows();
    return true;
}

std::vector<qlonglong> kvTableModel::integers(int column) const
{
    const int rows = rowCount();
    std::vector<qlonglong> values(static_cast<size_t>(rows));
    // Without pending edits data() gives the stored value; an integer column's values are read
    // directly from the stored rows.
    const kvStoredRows *stored = storedRows();
    if (stored && column >= 0 && column < stored->columnCount() && stored->integersOnly(column)) {
        for (int r = 0; r < rows; ++r)
            values[size_t(r)] = stored->integer(r, column);
        return values;
    }
    for (int r = 0; r < rows; ++r)
        values[size_t(r)] = data(index(r, column)).toLongLong();
    return values;
}

void kvTableModel::writeInBackground(std::function<bool(QSqlDatabase)> work, QObject *context,
                                     std::function<void()> failed)
{
    waitForWrites();
    // Edits made while the write is out start from the numbers it brings.
    m_unwritten = std::exchange(m_adopted, {});
    static quint64 serial = 0;
    auto write = std::make_unique<BackgroundWrite>();
    write->serial = ++serial;
    write->model = this;
    write->context = context;
    write->failed = std::move(failed);
    BackgroundWrite *out = write.get();
    const QString source = database().connectionName();
    const QString name = QStringLiteral("kvTableModel_write_%1").arg(write->serial);
    write->thread.reset(QThread::create([out, source, name, work = std::move(work)] {
        bool written = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
            // Hurried, as long as the window would wait itself.
            kvLockWait lockWait(BackgroundLockWaitMs, out->hurry, kvdb::WindowLockWaitMs);
            if (db.open() && lockWait.install(db) && db.transaction()) {
                written = work(db) && db.commit();
                if (!written)
                    db.rollback();
            }
            if (!written)
                qWarning() << "Background write to the library failed:" << db.lastError().text();
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        out->written = written;
    }));
    // The outcome is taken here once the thread has ended, unless a gate took it before.
    const quint64 mine = write->serial;
    connect(
        write->thread.get(), &QThread::finished, this,
        [mine] {
            if (runningWrite() && runningWrite()->serial == mine)
                waitForWrites();
        },
        Qt::QueuedConnection);
    runningWrite() = std::move(write);
    out->thread->start();
}

void kvTableModel::waitForWrites()
{
    // Taken out first: the reload below passes the gate again.
    const std::unique_ptr<BackgroundWrite> write = std::move(runningWrite());
    if (!write)
        return;
    write->hurry = true;
    write->thread->wait();
    if (write->written) {
        if (write->model)
            write->model->m_unwritten = {};
        return;
    }
    // Told from the event loop: a caller of the gate may hold what a modal loop could delete.
    // Queued before the reload, which may tell of edits it gives up: the failure comes first.
    if (write->context && write->failed) {
        untoldFailures().append({write->context, std::move(write->failed)});
        QMetaObject::invokeMethod(
            write->context, [] { tellFailedWrites(); }, Qt::QueuedConnection);
    }
    // The file is as it was before the write: the model shows it again with its edits.
    if (write->model)
        write->model->loadAsBeforeWrite();
}

void kvTableModel::tellFailedWrites()
{
    waitForWrites();
    const QList<UntoldFailure> failures = std::exchange(untoldFailures(), {});
    for (const UntoldFailure &failure : failures) {
        if (failure.context)
            failure.tell();
    }
}

bool kvTableModel::writePending()
{
    return runningWrite() != nullptr;
}

QString kvTableModel::keyText(int row) const
{
    const QSqlIndex key = primaryKey();
    QStringList parts;
    for (int i = 0; i < key.count(); ++i)
        parts << QSqlTableModel::data(index(row, fieldIndex(key.fieldName(i)))).toString();
    return parts.join(QChar(0x1f));
}

QString kvTableModel::keyTextOf(const QSqlRecord &stored) const
{
    const QSqlIndex key = primaryKey();
    QStringList parts;
    for (int i = 0; i < key.count(); ++i)
        parts << stored.value(key.fieldName(i)).toString();
    return parts.join(QChar(0x1f));
}

QSqlRecord kvTableModel::storedValues(int row) const
{
    QSqlRecord values = QSqlTableModel::record();
    for (int column = 0; column < values.count(); ++column)
        values.setValue(column, QSqlQueryModel::data(createIndex(row, column), Qt::EditRole));
    return values;
}

void kvTableModel::apply(const QList<PendingEdit> &carried)
{
    if (carried.isEmpty())
        return;
    const QSqlIndex key = primaryKey();
    QHash<QString, int> rowOfKey;
    if (!key.isEmpty()) {
        rowOfKey.reserve(rowCount());
        for (int row = 0, rows = rowCount(); row < rows; ++row)
            rowOfKey.insert(keyText(row), row);
    }
    // A new row keeps its key unless a stored row took it meanwhile (an import numbers its rows
    // after the stored ones, not knowing the pending ones).
    const int keyColumn = key.count() == 1 ? fieldIndex(key.fieldName(0)) : -1;
    qlonglong highestKey = 0;
    if (keyColumn >= 0) {
        for (auto it = rowOfKey.cbegin(); it != rowOfKey.cend(); ++it)
            highestKey = std::max(highestKey, it.key().toLongLong());
        for (const PendingEdit &edit : carried) {
            if (edit.kind == PendingEdit::Insert)
                highestKey = std::max(highestKey, edit.values.value(keyColumn).toLongLong());
        }
    }
    // Outside a filter a missing row was removed from the file; inside one it may be hidden.
    const bool wholeTable = filter().isEmpty();

    for (const PendingEdit &edit : carried) {
        if (edit.kind == PendingEdit::Insert) {
            QSqlRecord values = edit.values;
            if (keyColumn >= 0 && rowOfKey.contains(values.value(keyColumn).toString())) {
                const QVariant from = values.value(keyColumn);
                values.setValue(keyColumn, ++highestKey);
                m_movedKeys.append({from, values.value(keyColumn)});
            }
            if (!insertRecord(-1, values))
                m_held.append({PendingEdit::Insert, {}, values});
            continue;
        }
        const int row = rowOfKey.value(keyTextOf(edit.stored), -1);
        if (row < 0) {
            if (!wholeTable)
                m_held.append(edit);
            else if (edit.kind == PendingEdit::Update)
                ++m_dropped;
            continue;
        }
        // Changed since the edit began, or another row under the same key: not the row the
        // edit was made on.
        if (!sameValues(storedValues(row), edit.stored)) {
            ++m_dropped;
            continue;
        }
        if (edit.kind == PendingEdit::Delete) {
            removeRows(row, 1);
            continue;
        }
        for (int column = 0; column < edit.values.count(); ++column) {
            if (edit.values.isGenerated(column))
                setData(index(row, column), edit.values.value(column));
        }
    }
}

bool kvTableModel::isNewRow(int row) const
{
    return row >= 0 && row < rowCount() && headerData(row, Qt::Vertical).toString() == InsertMark;
}

bool kvTableModel::isNewKey(const QVariant &key) const
{
    const QSqlIndex primary = primaryKey();
    if (primary.count() != 1)
        return false;
    const int column = fieldIndex(primary.fieldName(0));
    // New rows are among the touched ones.
    for (int row : m_touched) {
        if (isNewRow(row) && data(index(row, column), Qt::EditRole) == key)
            return true;
    }
    return false;
}

QList<kvTableModel::PendingEdit> kvTableModel::pendingEdits(const Renumbering *renumbered) const
{
    QList<PendingEdit> edits = m_held;
    const int rows = rowCount();
    const int columns = columnCount();
    // A stored row's values as its edit began: the renumbered ones held the numbers before.
    const auto startedFrom = [this, renumbered](int row) {
        QSqlRecord stored = storedValues(row);
        if (!renumbered || renumbered->column < 0)
            return stored;
        const int loaded = indexInQuery(createIndex(row, 0)).row();
        const int before = loaded < renumbered->row ? loaded : loaded - 1;
        if (loaded != renumbered->row && before >= 0 && size_t(before) < renumbered->before.size())
            stored.setValue(renumbered->column, renumbered->before[size_t(before)]);
        return stored;
    };
    for (int row : m_touched) {
        if (row >= rows)
            break;
        const QString mark = headerData(row, Qt::Vertical).toString();
        if (mark == InsertMark) {
            edits.append({PendingEdit::Insert, {}, record(row)});
        } else if (mark == DeleteMark) {
            edits.append({PendingEdit::Delete, startedFrom(row), {}});
        } else {
            QSqlRecord values = record(row);
            bool changed = false;
            for (int column = 0; column < columns; ++column) {
                const bool dirty = isDirty(index(row, column));
                values.setGenerated(column, dirty);
                changed = changed || dirty;
            }
            if (changed)
                edits.append({PendingEdit::Update, startedFrom(row), values});
        }
    }
    return edits;
}

bool kvTableModel::write(const QList<PendingEdit> &edits, int &gone,
                         QList<std::pair<QVariant, QVariant>> &moved)
{
    QSqlDatabase db = database();
    const QSqlDriver *driver = db.driver();
    const QString table = tableName();
    const QString escapedTable = driver->escapeIdentifier(table, QSqlDriver::TableName);
    const QSqlIndex key = primaryKey();
    const int keyColumn = key.count() == 1 ? fieldIndex(key.fieldName(0)) : -1;
    const QString keyName = keyColumn >= 0
                                ? driver->escapeIdentifier(key.fieldName(0), QSqlDriver::FieldName)
                                : QString();
    // Removals first, new rows last: a new row may take the key of a removed one.
    QList<PendingEdit> ordered = edits;
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const PendingEdit &a, const PendingEdit &b) { return int(a.kind) > int(b.kind); });
    // A new row's key taken by another program is replaced by one above every stored key and
    // every key of the new rows.
    qlonglong highestNew = 0;
    for (const PendingEdit &edit : std::as_const(ordered)) {
        if (edit.kind == PendingEdit::Insert && keyColumn >= 0)
            highestNew = std::max(highestNew, edit.values.value(keyColumn).toLongLong());
    }
    QSqlQuery query(db);
    const auto fail = [this, &query] {
        setLastError(query.lastError());
        return false;
    };
    // The one value a statement gives (bound to value, when valid); invalid when it fails.
    const auto single = [&query](const QString &statement, const QVariant &value) {
        if (!query.prepare(statement))
            return QVariant();
        if (value.isValid())
            query.addBindValue(value);
        if (!query.exec() || !query.next())
            return QVariant();
        const QVariant result = query.value(0);
        query.finish();
        return result;
    };
    const QString keyCount =
        QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(escapedTable, keyName);
    for (PendingEdit &edit : ordered) {
        QString statement;
        switch (edit.kind) {
        case PendingEdit::Insert:
            if (keyColumn >= 0 && !edit.values.isNull(keyColumn)) {
                const QVariant taken = single(keyCount, edit.values.value(keyColumn));
                if (!taken.isValid())
                    return fail();
                if (taken.toLongLong() > 0) {
                    const QVariant highest = single(
                        QStringLiteral("SELECT max(%1) FROM %2").arg(keyName, escapedTable), {});
                    if (!highest.isValid())
                        return fail();
                    highestNew = std::max(highestNew, highest.toLongLong()) + 1;
                    moved.append({edit.values.value(keyColumn), highestNew});
                    edit.values.setValue(keyColumn, highestNew);
                }
            }
            statement = driver->sqlStatement(QSqlDriver::InsertStatement, table, edit.values, true);
            break;
        case PendingEdit::Update:
            statement = driver->sqlStatement(QSqlDriver::UpdateStatement, table, edit.values, true);
            break;
        case PendingEdit::Delete:
            statement = driver->sqlStatement(QSqlDriver::DeleteStatement, table, {}, true);
            break;
        }
        // Only onto the row as the edit found it.
        if (edit.kind != PendingEdit::Insert)
            statement += QLatin1Char(' ') + whereEach(driver, edit.stored);
        if (!query.prepare(statement))
            return fail();
        bindGenerated(query, edit.values);
        bindAll(query, edit.stored);
        if (!query.exec())
            return fail();
        if (edit.kind == PendingEdit::Insert || query.numRowsAffected() > 0)
            continue;
        // An update found no such row; a removal counts when another row holds the key (the
        // user's row is gone either way, but that one stays).
        if (edit.kind == PendingEdit::Update) {
            ++gone;
        } else if (keyColumn >= 0) {
            const QVariant other = single(keyCount, edit.stored.value(keyColumn));
            if (!other.isValid())
                return fail();
            gone += other.toLongLong() > 0 ? 1 : 0;
        }
    }
    return true;
}

bool kvTableModel::submitAllOf(const QList<kvTableModel *> &models)
{
    waitForWrites();
    if (models.isEmpty())
        return true;
    QList<QList<PendingEdit>> edits;
    for (kvTableModel *model : models) {
        emit model->aboutToTakeEdits();
        edits.append(model->pendingEdits());
        // A failure below is told by the error of the model it met, not one of an earlier one.
        model->setLastError(QSqlError());
    }

    // Nothing in any model changes before the commit: a failure leaves every edit pending.
    QSqlDatabase db = models.first()->database();
    if (!db.transaction()) {
        models.first()->setLastError(db.lastError());
        return false;
    }
    QList<int> gone(models.size(), 0);
    QList<QList<std::pair<QVariant, QVariant>>> moved(models.size());
    for (qsizetype i = 0; i < models.size(); ++i) {
        if (!models.at(i)->write(edits.at(i), gone[i], moved[i])) {
            db.rollback();
            return false;
        }
    }
    // Committed by a statement of its own: the driver's commit() keeps SQLite's code from its
    // error, and a reader of another program that keeps the commit waiting shows only there.
    if (QSqlQuery commit(db); !commit.exec(QStringLiteral("COMMIT"))) {
        models.first()->setLastError(commit.lastError());
        commit.finish();
        db.rollback();
        return false;
    }
    for (qsizetype i = 0; i < models.size(); ++i) {
        if (!edits.at(i).isEmpty())
            models.at(i)->load({});
    }
    for (qsizetype i = 0; i < models.size(); ++i) {
        for (const auto &[from, to] : std::as_const(moved[i]))
            emit models.at(i)->newRowKeyChanged(from, to);
    }
    for (qsizetype i = 0; i < models.size(); ++i) {
        if (gone.at(i) > 0)
            emit models.at(i)->editsDroppedAtSave(gone.at(i));
    }
    return true;
}

bool kvTableModel::submitAll()
{
    return submitAllOf({this});
}

bool kvTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!QSqlTableModel::setData(index, value, role))
        return false;
    if (index.isValid())
        m_touched.insert(index.row());
    return true;
}

bool kvTableModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (!QSqlTableModel::insertRows(row, count, parent))
        return false;
    std::set<int> moved;
    for (int touched : m_touched)
        moved.insert(touched >= row ? touched + count : touched);
    for (int i = 0; i < count; ++i)
        moved.insert(row + i);
    m_touched.swap(moved);
    return true;
}

bool kvTableModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Pending rows go at once (through revertRow), stored ones are marked for removal.
    for (int i = 0; i < count; ++i)
        m_touched.insert(row + i);
    return QSqlTableModel::removeRows(row, count, parent);
}

void kvTableModel::revertRow(int row)
{
    const int before = rowCount();
    QSqlTableModel::revertRow(row);
    if (rowCount() == before)
        return;
    // A pending insert went away with its row: the rows below move up.
    std::set<int> moved;
    for (int touched : m_touched) {
        if (touched != row)
            moved.insert(touched > row ? touched - 1 : touched);
    }
    m_touched.swap(moved);
}

kvKeyFollower::kvKeyFollower(const kvTableModel *model)
{
    if (model) {
        m_connection = QObject::connect(model, &kvTableModel::newRowKeyChanged,
                                        [this](const QVariant &from, const QVariant &to) {
                                            m_moved.append({from, to});
                                        });
    }
}

kvKeyFollower::~kvKeyFollower()
{
    QObject::disconnect(m_connection);
}

QVariant kvKeyFollower::keyNow(const QVariant &key) const
{
    // Each move in turn: a row may have moved twice.
    QVariant now = key;
    for (const auto &[from, to] : m_moved) {
        if (now == from)
            now = to;
    }
    return now;
}
