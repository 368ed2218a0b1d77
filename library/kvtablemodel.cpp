#include "library/kvtablemodel.h"

#include "library/kvdatabase.h"
#include "library/kvlibraryprefetch.h"
#include "library/kvlockwait.h"
#include "library/kvstoredrows.h"
#include "library/sqlitestatement.h"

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

// Whether two readings of a stored value, made the same way, are one value: NULL is not an
// empty text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.isNull() == b.isNull() && (a.isNull() || a == b);
}

bool sameValues(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameValue(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

// What a background write waits for another connection's lock at most, unless hurried.
constexpr int BackgroundLockWaitMs = 5000;
// Its page cache: a renumbering of every trip of a large log changes a few megabytes.
constexpr int BackgroundCacheKiB = 64 * 1024;

// The failure of a statement run through SQLite's own calls, as the model reports it.
QSqlError statementError(const SqliteStatement &statement)
{
    if (statement.errorCode() == 0)
        return QSqlError(QStringLiteral("Unable to write the row"),
                         QStringLiteral("The library could not be read or written"),
                         QSqlError::StatementError);
    return QSqlError(QStringLiteral("Unable to write the row"), statement.errorText(),
                     QSqlError::StatementError, QString::number(statement.errorCode()));
}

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
    std::function<void()> succeeded;
    std::function<void()> adopt;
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

bool kvRowIdentity::heldBy(const QVariantList &now) const
{
    return sameValues(now, stored) || sameValues(now, shown);
}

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
    const bool ok = describeTable() && QSqlTableModel::select();
    m_loadFailed = !ok;
    if (ok) {
        // A failed load leaves the model no key: the edits still find their rows by it.
        m_keyField = keyField();
        readStored();
        const QSignalBlocker quiet(this);
        while (canFetchMore(QModelIndex()))
            fetchMore(QModelIndex());
        apply(carried);
    } else {
        m_held = carried;
    }
    endResetModel();
    // Titles set while the table had no columns, or lost with its description; told to the
    // views once the reset is over.
    for (auto it = m_headers.cbegin(); ok && it != m_headers.cend(); ++it) {
        for (auto role = it->cbegin(); role != it->cend(); ++role) {
            if (QSqlTableModel::headerData(it.key(), Qt::Horizontal, role.key()) != role.value())
                QSqlTableModel::setHeaderData(it.key(), Qt::Horizontal, role.value(), role.key());
        }
    }
    for (const auto &[from, to] : std::exchange(m_movedKeys, {}))
        emit newRowKeyChanged(from, to);
    if (m_dropped > 0)
        emit editsDroppedAtSave(m_dropped);
    return ok;
}

bool kvTableModel::describeTable()
{
    if (!QSqlTableModel::record().isEmpty() || tableName().isEmpty())
        return true;
    // A load that failed (the file locked, say) leaves the base class without the table's
    // columns, and every later load would fail before it reaches the file. The table is
    // described again, keeping what the caller set.
    const QString table = tableName();
    const QString keptFilter = filter();
    const EditStrategy strategy = editStrategy();
    QSqlTableModel::setTable(table);
    QSqlTableModel::setFilter(keptFilter);
    QSqlTableModel::setEditStrategy(strategy);
    if (m_sortColumn >= 0)
        QSqlTableModel::setSort(m_sortColumn, m_sortOrder);
    if (!QSqlTableModel::record().isEmpty())
        return true;
    // Still not read: the file's own answer says why (a lock, a damaged file).
    QSqlQuery probe(database());
    probe.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0")
                   .arg(database().driver()->escapeIdentifier(table, QSqlDriver::TableName)));
    setLastError(probe.lastError().isValid()
                     ? probe.lastError()
                     : QSqlError(QStringLiteral("Unable to describe the table"), table,
                                 QSqlError::StatementError));
    return false;
}

bool kvTableModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                                 int role)
{
    // Kept for the loads to come: a table described again has lost its titles.
    if (orientation == Qt::Horizontal && section >= 0)
        m_headers[section][role] = value;
    return QSqlTableModel::setHeaderData(section, orientation, value, role);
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

void kvTableModel::moveStoredKey(qlonglong from, qlonglong to)
{
    const int keyColumn = fieldIndex(keyField());
    if (!m_stored || query().result() != m_storedResult || keyColumn < 0 || from == to)
        return;
    for (int row = 0, rows = rowCount(); row < rows; ++row) {
        const QModelIndex key = createIndex(row, keyColumn);
        if (isNewRow(row) || QSqlQueryModel::data(key, Qt::EditRole) != QVariant(from))
            continue;
        // An edited row shows the key it had when the edit began: its edits are laid on it
        // again once it holds the new one.
        QList<std::pair<int, QVariant>> edits;
        for (int column = 0, columns = columnCount(); column < columns; ++column) {
            if (isDirty(index(row, column)))
                edits.append({column, data(index(row, column), Qt::EditRole)});
        }
        if (!edits.isEmpty())
            QSqlTableModel::revertRow(row);
        m_stored->setInteger(indexInQuery(key).row(), keyColumn, to);
        for (const auto &[column, value] : std::as_const(edits))
            setData(index(row, column), value);
        emit dataChanged(index(row, keyColumn), index(row, keyColumn),
                         {Qt::DisplayRole, Qt::EditRole});
        emit newRowKeyChanged(from, to);
        return;
    }
}

bool kvTableModel::adoptRemovedRows(std::vector<int> rows)
{
    const int count = rowCount();
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!m_stored || query().result() != m_storedResult || isDirty() || !m_touched.empty() ||
        !m_held.isEmpty() || count != m_stored->rowCount() ||
        (!rows.empty() && (rows.front() < 0 || rows.back() >= count)))
        return false;
    // One reset: thousands of scattered rows removed one range at a time cost the proxies more.
    beginResetModel();
    m_stored->removeRows(rows);
    QSqlQueryModel::setQuery(
        kvStoredRows::query(m_stored, database().driver(), query().lastQuery()));
    while (canFetchMore(QModelIndex()))
        fetchMore(QModelIndex());
    m_storedResult = query().result();
    m_adopted = {};
    endResetModel();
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
                                     std::function<void()> failed, std::function<void()> succeeded,
                                     std::function<void()> adopt)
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
    write->succeeded = std::move(succeeded);
    write->adopt = std::move(adopt);
    BackgroundWrite *out = write.get();
    const QString source = database().connectionName();
    const QString name = QStringLiteral("kvTableModel_write_%1").arg(write->serial);
    write->thread.reset(QThread::create([out, source, name, work = std::move(work)] {
        bool written = false;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(source, name);
            // Hurried, as long as the window would wait itself.
            kvLockWait lockWait(BackgroundLockWaitMs, out->hurry, kvdb::WindowLockWaitMs);
            // The window's own write once it holds the write lock: it holds the file to itself
            // only while it commits, its changes held in a page cache large enough for them
            // until then.
            std::optional<kvOwnWrites::Running> writing;
            if (db.open() && lockWait.install(db)) {
                QSqlQuery(db).exec(
                    QStringLiteral("PRAGMA cache_size = -%1").arg(BackgroundCacheKiB));
                // The work may read before it writes.
                if (beginWriteTransaction(db)) {
                    writing.emplace(kvOwnWrites::Kind::Save);
                    written = work(db);
                    if (written) {
                        const kvOwnWrites::Committing committing;
                        written = commitTransaction(db);
                    }
                    if (!written)
                        db.rollback();
                }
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
        if (write->adopt)
            write->adopt();
        // From the event loop, as a failure is told: the caller of the gate may hold rows.
        if (write->context && write->succeeded)
            QMetaObject::invokeMethod(write->context, std::move(write->succeeded),
                                      Qt::QueuedConnection);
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
    const QHash<QString, int> rowOfKey = rowsByKey();
    // A new row keeps its key and number unless a stored row took them meanwhile (an import
    // numbers its rows after the stored ones, not knowing the pending ones).
    const int keyColumn = key.count() == 1 ? fieldIndex(key.fieldName(0)) : -1;
    const int numberColumn = m_numberField.isEmpty() ? -1 : fieldIndex(m_numberField);
    const bool inserts = std::any_of(carried.cbegin(), carried.cend(), [](const PendingEdit &edit) {
        return edit.kind == PendingEdit::Insert;
    });
    qlonglong highestKey = 0;
    qlonglong highestNumber = 0;
    QSet<qlonglong> numbers;
    if (inserts) {
        if (keyColumn >= 0) {
            for (auto it = rowOfKey.cbegin(); it != rowOfKey.cend(); ++it)
                highestKey = std::max(highestKey, it.key().toLongLong());
        }
        if (numberColumn >= 0) {
            for (int row = 0, rows = rowCount(); row < rows; ++row) {
                const QVariant number = QSqlQueryModel::data(createIndex(row, numberColumn));
                if (!number.isNull()) {
                    numbers.insert(number.toLongLong());
                    highestNumber = std::max(highestNumber, number.toLongLong());
                }
            }
        }
        for (const PendingEdit &edit : carried) {
            if (edit.kind != PendingEdit::Insert)
                continue;
            if (keyColumn >= 0)
                highestKey = std::max(highestKey, edit.values.value(keyColumn).toLongLong());
            if (numberColumn >= 0)
                highestNumber =
                    std::max(highestNumber, edit.values.value(numberColumn).toLongLong());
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
            if (numberColumn >= 0 && !values.value(numberColumn).isNull() &&
                numbers.contains(values.value(numberColumn).toLongLong()))
                values.setValue(numberColumn, ++highestNumber);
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
        // Another row under the same key, or the field changed elsewhere since the edit began.
        if (!stillHolds(storedValues(row), edit)) {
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

QString kvTableModel::keyField() const
{
    const QSqlIndex key = primaryKey();
    return key.count() == 1 ? key.fieldName(0) : m_keyField;
}

QHash<QString, int> kvTableModel::rowsByKey() const
{
    QHash<QString, int> rows;
    if (primaryKey().isEmpty())
        return rows;
    // A key of one column is its value's text, as keyText() gives it.
    const int keyColumn = primaryKey().count() == 1 ? fieldIndex(keyField()) : -1;
    rows.reserve(rowCount());
    for (int row = 0, count = rowCount(); row < count; ++row) {
        rows.insert(keyColumn >= 0 ? QSqlTableModel::data(index(row, keyColumn)).toString()
                                   : keyText(row),
                    row);
    }
    return rows;
}

void kvTableModel::setRowIdentity(const QStringList &fields, const QString &numberField)
{
    m_identityFields = fields;
    m_numberField = numberField;
}

QList<int> kvTableModel::identityColumns(const QSqlRecord &fields) const
{
    // The key is not among them: a row is found by its key, and a new row's may move.
    const int key = fields.indexOf(keyField());
    QList<int> columns;
    if (m_identityFields.isEmpty()) {
        for (int column = 0; column < fields.count(); ++column) {
            if (column != key)
                columns << column;
        }
        return columns;
    }
    for (const QString &field : m_identityFields) {
        const int column = fields.indexOf(field);
        if (column >= 0 && column != key && !columns.contains(column))
            columns << column;
    }
    return columns;
}

bool kvTableModel::stillHolds(const QSqlRecord &now, const PendingEdit &edit) const
{
    if (now.count() != edit.stored.count())
        return false;
    const QList<int> columns = identityColumns(edit.stored);
    for (int column : columns) {
        if (!sameValue(now.value(column), edit.stored.value(column)))
            return false;
    }
    if (edit.kind != PendingEdit::Update)
        return true;
    for (int column = 0; column < edit.values.count(); ++column) {
        if (edit.values.isGenerated(column) &&
            !sameValue(now.value(column), edit.stored.value(column)))
            return false;
    }
    return true;
}

kvRowIdentity kvTableModel::identity(int row) const
{
    const int keyColumn = fieldIndex(keyField());
    if (keyColumn < 0 || row < 0 || row >= rowCount())
        return {};
    kvRowIdentity identity;
    identity.key = data(index(row, keyColumn), Qt::EditRole);
    identity.added = isNewRow(row);
    identity.row = row;
    const QList<int> columns = identityColumns(QSqlTableModel::record());
    for (int column : columns) {
        identity.shown << data(index(row, column), Qt::EditRole);
        identity.stored << (identity.added
                                ? identity.shown.last()
                                : QSqlQueryModel::data(createIndex(row, column), Qt::EditRole));
    }
    return identity;
}

QList<int> kvTableModel::rowsOf(const QList<kvRowIdentity> &identities) const
{
    QList<int> rows;
    rows.reserve(identities.size());
    // Each looked for where it was first; all keys are read only when one has moved.
    QHash<QString, int> byKey;
    for (const kvRowIdentity &identity : identities) {
        if (holds(identity.row, identity)) {
            rows << identity.row;
            continue;
        }
        if (byKey.isEmpty())
            byKey = rowsByKey();
        const int row = identity.key.isValid() ? byKey.value(identity.key.toString(), -1) : -1;
        rows << (row < 0 ? RowGone : holds(row, identity) ? row : RowReplaced);
    }
    return rows;
}

bool kvTableModel::holds(int row, const kvRowIdentity &identity) const
{
    const int keyColumn = fieldIndex(keyField());
    if (keyColumn < 0 || row < 0 || row >= rowCount() || !identity.key.isValid() ||
        data(index(row, keyColumn), Qt::EditRole) != identity.key)
        return false;
    // A row added here is the one added under its key until it is stored; then it is the
    // stored row that holds what it showed.
    if (isNewRow(row))
        return identity.added;
    QVariantList now;
    const QList<int> columns = identityColumns(QSqlTableModel::record());
    for (int column : columns)
        now << QSqlQueryModel::data(createIndex(row, column), Qt::EditRole);
    return identity.heldBy(now);
}

std::optional<QList<kvTableModel::InFile>>
kvTableModel::inFile(const QList<kvRowIdentity> &identities, QSqlDatabase db) const
{
    QList<InFile> held;
    if (identities.isEmpty())
        return held;
    const QSqlDriver *driver = db.driver();
    if (keyField().isEmpty() || !driver)
        return std::nullopt;
    const QSqlRecord fields = QSqlTableModel::record();
    const QList<int> columns = identityColumns(fields);
    // The key first: a row's own values may be none.
    QStringList names{driver->escapeIdentifier(keyField(), QSqlDriver::FieldName)};
    for (int column : columns)
        names << driver->escapeIdentifier(fields.fieldName(column), QSqlDriver::FieldName);
    SqliteStatement read;
    if (!read.prepare(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(names.join(QLatin1Char(',')),
                                   driver->escapeIdentifier(tableName(), QSqlDriver::TableName),
                                   names.constFirst())))
        return std::nullopt;
    // A row added here and not stored yet is not in the file, whatever holds its key there.
    const bool added = std::any_of(identities.cbegin(), identities.cend(),
                                   [](const kvRowIdentity &identity) { return identity.added; });
    const QHash<QString, int> byKey = added ? rowsByKey() : QHash<QString, int>();
    held.reserve(identities.size());
    QVariantList now;
    for (const kvRowIdentity &identity : identities) {
        if (identity.added && isNewRow(byKey.value(identity.key.toString(), -1))) {
            held << InFile::Gone;
            continue;
        }
        read.bind(0, identity.key);
        if (!read.next()) {
            if (!read.errorText().isEmpty())
                return std::nullopt;
            held << InFile::Gone;
            continue;
        }
        now.clear();
        for (qsizetype i = 1; i <= columns.size(); ++i)
            now << read.value(int(i));
        read.reset();
        held << (identity.heldBy(now) ? InFile::Same : InFile::Replaced);
    }
    return held;
}

void kvTableModel::tellRowsGone(int rows)
{
    if (rows > 0)
        emit editsDroppedAtSave(rows);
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

QList<kvTableModel::PendingChange> kvTableModel::pendingChanges() const
{
    QList<PendingChange> changes;
    const QString key = keyField();
    for (const PendingEdit &edit : pendingEdits()) {
        PendingChange change;
        // A new row is known by its own values; a stored one as the edit found it.
        const QSqlRecord &row = edit.kind == PendingEdit::Insert ? edit.values : edit.stored;
        change.kind = edit.kind == PendingEdit::Insert   ? PendingChange::Added
                      : edit.kind == PendingEdit::Delete ? PendingChange::Removed
                                                         : PendingChange::Changed;
        change.key = key.isEmpty() ? QVariant() : row.value(key);
        if (!m_numberField.isEmpty() && row.contains(m_numberField))
            change.number = row.value(m_numberField);
        if (edit.kind == PendingEdit::Update) {
            for (int column = 0; column < edit.values.count(); ++column) {
                if (edit.values.isGenerated(column))
                    change.fields << edit.values.fieldName(column);
            }
        }
        changes.append(change);
    }
    return changes;
}

bool kvTableModel::write(const QList<PendingEdit> &edits, int &gone,
                         QList<std::pair<QVariant, QVariant>> &moved)
{
    if (edits.isEmpty())
        return true;
    QSqlDatabase db = database();
    const QSqlDriver *driver = db.driver();
    const QString table = tableName();
    const auto escaped = [driver](const QString &field) {
        return driver->escapeIdentifier(field, QSqlDriver::FieldName);
    };
    const QString escapedTable = driver->escapeIdentifier(table, QSqlDriver::TableName);
    // Columns are found in each edit's own record: a failed load leaves the model none.
    const QString keyField = this->keyField();
    const QString keyName = escaped(keyField);
    const QString numberName = escaped(m_numberField);
    const auto columnOf = [](const QSqlRecord &record, const QString &field) {
        return field.isEmpty() ? -1 : record.indexOf(field);
    };
    // Removals first, new rows last: a new row may take the key of a removed one.
    QList<PendingEdit> ordered = edits;
    std::stable_sort(
        ordered.begin(), ordered.end(),
        [](const PendingEdit &a, const PendingEdit &b) { return int(a.kind) > int(b.kind); });
    // A new row's key or number taken by another program is replaced by one above every stored
    // one and every one of the new rows.
    qlonglong highestKey = 0;
    qlonglong highestNumber = 0;
    // Updates and removals find their row by its key, read as the model reads its rows.
    QSqlRecord now;
    for (const PendingEdit &edit : std::as_const(ordered)) {
        if (edit.kind != PendingEdit::Insert) {
            now = edit.stored;
            continue;
        }
        const QSqlRecord &values = edit.values;
        highestKey = std::max(highestKey, values.value(columnOf(values, keyField)).toLongLong());
        highestNumber =
            std::max(highestNumber, values.value(columnOf(values, m_numberField)).toLongLong());
    }
    // Statements run through SQLite's own calls: texts are bound as UTF-8, so a leading
    // byte-order mark stays (SQLite drops it from UTF-16), and rows are read exactly as the
    // model reads them.
    const auto fail = [this](const SqliteStatement &statement) {
        setLastError(statementError(statement));
        return false;
    };
    // The one value a statement gives (bound to value, when valid); invalid when it fails.
    const auto single = [&db](const QString &statement, const QVariant &value) {
        SqliteStatement query;
        if (!query.prepare(db, statement))
            return QVariant();
        if (value.isValid())
            query.bind(0, value);
        return query.next() ? query.value(0) : QVariant();
    };
    // A free key or number for a new row whose own another row holds (unchanged otherwise);
    // false when the file could not be read.
    const auto takeFree = [&](QSqlRecord &values, int column, const QString &name,
                              qlonglong &highest) {
        if (column < 0 || values.value(column).isNull())
            return true;
        const QVariant taken =
            single(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ?").arg(escapedTable, name),
                   values.value(column));
        if (!taken.isValid())
            return false;
        if (taken.toLongLong() == 0)
            return true;
        const QVariant stored =
            single(QStringLiteral("SELECT max(%1) FROM %2").arg(name, escapedTable), {});
        if (!stored.isValid())
            return false;
        highest = std::max(highest, stored.toLongLong()) + 1;
        values.setValue(column, highest);
        return true;
    };
    QStringList columns;
    for (int column = 0; column < now.count(); ++column)
        columns << escaped(now.fieldName(column));
    SqliteStatement read;
    const bool keyed =
        !keyField.isEmpty() && !columns.isEmpty() &&
        read.prepare(db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                             .arg(columns.join(QLatin1Char(',')), escapedTable, keyName));

    for (PendingEdit &edit : ordered) {
        SqliteStatement statement;
        if (edit.kind == PendingEdit::Insert) {
            const int keyColumn = columnOf(edit.values, keyField);
            const QVariant from = edit.values.value(keyColumn);
            if (!takeFree(edit.values, keyColumn, keyName, highestKey) ||
                !takeFree(edit.values, columnOf(edit.values, m_numberField), numberName,
                          highestNumber))
                return fail(SqliteStatement());
            if (keyColumn >= 0 && edit.values.value(keyColumn) != from)
                moved.append({from, edit.values.value(keyColumn)});
            if (!statement.prepare(db, driver->sqlStatement(QSqlDriver::InsertStatement, table,
                                                            edit.values, true)))
                return fail(statement);
            int bound = 0;
            for (int column = 0; column < edit.values.count(); ++column) {
                if (edit.values.isGenerated(column))
                    statement.bind(bound++, edit.values.value(column));
            }
            if (!statement.exec())
                return fail(statement);
            continue;
        }
        if (!keyed)
            return fail(read);
        // Only onto the row as the edit found it.
        const QVariant rowKey = edit.stored.value(keyField);
        read.bind(0, rowKey);
        const bool found = read.next();
        if (!found && !read.errorText().isEmpty())
            return fail(read);
        for (int column = 0; found && column < now.count(); ++column)
            now.setValue(column, read.value(column));
        read.reset();
        if (!found || !stillHolds(now, edit)) {
            // An update is given up; a removal counts when another row holds the key (the
            // user's row is gone either way, but that one stays).
            if (edit.kind == PendingEdit::Update || found)
                ++gone;
            continue;
        }
        const QString where = QStringLiteral(" WHERE %1 = ?").arg(keyName);
        if (edit.kind == PendingEdit::Update) {
            if (!statement.prepare(db, driver->sqlStatement(QSqlDriver::UpdateStatement, table,
                                                            edit.values, true) +
                                           where))
                return fail(statement);
            int bound = 0;
            for (int column = 0; column < edit.values.count(); ++column) {
                if (edit.values.isGenerated(column))
                    statement.bind(bound++, edit.values.value(column));
            }
            statement.bind(bound, rowKey);
        } else {
            if (!statement.prepare(
                    db, driver->sqlStatement(QSqlDriver::DeleteStatement, table, {}, true) + where))
                return fail(statement);
            statement.bind(0, rowKey);
        }
        if (!statement.exec())
            return fail(statement);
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
    if (QSqlError error; !commitTransaction(db, &error)) {
        models.first()->setLastError(error);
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
