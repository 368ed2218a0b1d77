/*
 * Sorts and filters a source model while caching one sort key per source row, read only when that
 * row is first compared and kept aligned with the source through its insert, remove, change and
 * reset signals. setSourceModel wires those signals, and the cache (known flags plus either
 * numbers or text keys) is rebuilt by ensureKeys whenever the sort column or the row count no
 * longer matches. For numeric table columns whose values already run with row order, lessThan
 * compares row positions and reads no key. The class also formats stored positions and exports the
 * proxy's rows in display order.
 */
#include "views/kvproxymodelbase.h"

#include "library/devicecoordinates.h"
#include "library/kvtablemodel.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <algorithm>

namespace {

// The key types that are cached and compared as doubles; every other type is compared as text.
bool isNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace

// Packs the first eight UTF-16 units into a 64-bit prefix, one byte each, first unit highest, so
// comparing prefixes orders most strings without a string compare. For "AB" the prefix is
// 0x4142000000000000 and the key is exact; "AB" against "ABC" is decided by the prefix alone,
// because the third byte is 0 against 0x43.
void kvProxyModelBase::setTextKey(SortKey &key, const QString &text)
{
    key.text = text;
    key.prefix = 0;
    // Exact means the prefix holds the whole text. Only then can two equal prefixes be taken as
    // equal texts.
    key.exact = text.size() <= 8;
    bool packing = true;
    for (int i = 0; i < 8; ++i) {
        quint64 byte = 0;
        if (packing && i < text.size()) {
            const char16_t c = text.at(i).unicode();
            // 0 and 255 stand for more than themselves: the prefix ends there and equal
            // prefixes compare in full.
            if (c == 0 || c >= 255) {
                key.exact = false;
                packing = false;
            }
            // A unit of 255 or more cannot fit in a byte, so it is capped at 255. After it, or
            // after a 0, every later byte stays 0.
            byte = c >= 255 ? 255 : c;
        }
        key.prefix = (key.prefix << 8) | byte;
    }
}

kvProxyModelBase::kvProxyModelBase(QObject *parent)
    : QSortFilterProxyModel(parent)
{}

// Each call removes the previous source's connections and forgets its keys, so no cached key
// outlives the model it was read from.
void kvProxyModelBase::setSourceModel(QAbstractItemModel *source)
{
    for (const auto &c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    dropKeys();
    // Connected before the base class connects its own handlers, so the keys are current when
    // it places inserted or changed rows.
    if (source) {
        m_sourceConnections << connect(
            source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                // Only a change that covers the key column makes cached keys stale. The other
                // columns' changes leave them as they are.
                if (m_keyColumn < 0 || m_keyColumn < topLeft.column() ||
                    m_keyColumn > bottomRight.column())
                    return;
                forgetKeys(topLeft.row(), bottomRight.row());
            });
        m_sourceConnections << connect(source, &QAbstractItemModel::rowsInserted, this,
                                       [this](const QModelIndex &parent, int first, int last) {
                                           // Child rows, or an insert past the end of the cache,
                                           // cannot be mapped onto the flat cache, so the whole
                                           // cache is dropped instead.
                                           if (parent.isValid() || m_keyColumn < 0 ||
                                               first > int(m_known.size())) {
                                               dropKeys();
                                               return;
                                           }
                                           makeRoomForKeys(first, last - first + 1);
                                       });
        m_sourceConnections << connect(source, &QAbstractItemModel::rowsRemoved, this,
                                       [this](const QModelIndex &parent, int first, int last) {
                                           // A removal that reaches past the cache's end means the
                                           // cache is not aligned with the source, so it is
                                           // dropped.
                                           if (parent.isValid() || m_keyColumn < 0 ||
                                               last >= int(m_known.size())) {
                                               dropKeys();
                                               return;
                                           }
                                           dropKeyRows(first, last);
                                       });
        auto drop = [this] { dropKeys(); };
        m_sourceConnections << connect(source, &QAbstractItemModel::modelReset, this, drop);
        m_sourceConnections << connect(source, &QAbstractItemModel::layoutChanged, this, drop);
        m_sourceConnections << connect(source, &QAbstractItemModel::rowsMoved, this, drop);
        m_sourceConnections << connect(source, &QAbstractItemModel::columnsInserted, this, drop);
        m_sourceConnections << connect(source, &QAbstractItemModel::columnsRemoved, this, drop);
        m_sourceConnections << connect(source, &QAbstractItemModel::columnsMoved, this, drop);
    }
    // Kept for the fast path in lessThan, which trusts row positions only for indexes of this
    // model.
    m_tableSource = qobject_cast<const kvTableModel *>(source);
    QSortFilterProxyModel::setSourceModel(source);
    if (source) {
        // Without dynamic sorting a reloaded source would stay in load order.
        m_sourceConnections << connect(source, &QAbstractItemModel::modelReset, this, [this] {
            if (!dynamicSortFilter() && sortColumn() >= 0)
                sort(sortColumn(), sortOrder());
        });
    }
}

// A key column of -1 makes the next ensureKeys rebuild the cache from scratch.
void kvProxyModelBase::dropKeys()
{
    m_numbers.clear();
    m_texts.clear();
    m_known.clear();
    m_keyColumn = -1;
    m_tableKeys = false;
    m_rowOrder = RowOrder::Unknown;
}

// The range is clamped to the cache. The row order goes back to Unknown because the changed values
// may break a run.
void kvProxyModelBase::forgetKeys(int first, int last)
{
    m_rowOrder = RowOrder::Unknown;
    for (int r = std::max(first, 0); r <= last && r < int(m_known.size()); ++r)
        m_known[size_t(r)] = 0;
}

// Inserts unknown slots at the same place as the source's new rows, so every later row's cached
// key keeps its index.
void kvProxyModelBase::makeRoomForKeys(int first, int count)
{
    m_rowOrder = RowOrder::Unknown;
    m_known.insert(m_known.begin() + first, size_t(count), 0);
    if (m_numericKeys)
        m_numbers.insert(m_numbers.begin() + first, size_t(count), 0.0);
    else
        m_texts.insert(m_texts.begin() + first, size_t(count), SortKey());
}

void kvProxyModelBase::dropKeyRows(int first, int last)
{
    m_rowOrder = RowOrder::Unknown;
    m_known.erase(m_known.begin() + first, m_known.begin() + last + 1);
    if (m_numericKeys)
        m_numbers.erase(m_numbers.begin() + first, m_numbers.begin() + last + 1);
    else
        m_texts.erase(m_texts.begin() + first, m_texts.begin() + last + 1);
}

// Called on every comparison, so it returns at once while the column and the row count still match
// the cache.
void kvProxyModelBase::ensureKeys(int column) const
{
    const QAbstractItemModel *source = sourceModel();
    const int rows = source ? source->rowCount() : 0;
    if (column == m_keyColumn && int(m_known.size()) == rows)
        return;
    m_keyColumn = column;
    m_numericKeys = false;
    m_tableKeys = false;
    m_rowOrder = RowOrder::Unknown;
    // An SQL model's key type comes from the column's field type. Direct query reads apply only to
    // columns of the table's own record.
    if (const auto *sql = qobject_cast<const QSqlQueryModel *>(source)) {
        m_numericKeys = isNumericType(sql->record().field(column).metaType().id());
        const auto *table = qobject_cast<const QSqlTableModel *>(source);
        m_tableKeys = table && column < table->record().count();
    } else {
        // Other models: the first non-null value decides between numbers and text. If a column has
        // only nulls, it gets text keys.
        for (int r = 0; r < rows; ++r) {
            const QVariant v = source->data(source->index(r, column), sortRole());
            if (!v.isNull()) {
                m_numericKeys = isNumericType(v.typeId());
                break;
            }
        }
    }
    m_known.assign(size_t(rows), 0);
    m_numbers.clear();
    m_texts.clear();
    if (m_numericKeys)
        m_numbers.resize(size_t(rows));
    else
        m_texts.resize(size_t(rows));
}

// Asks the table model how the column's numbers run by row. A positive answer gives Rising, a
// negative one Falling, and zero or a non-table source gives ByKey.
void kvProxyModelBase::learnRowOrder() const
{
    const auto *table = qobject_cast<const kvTableModel *>(sourceModel());
    const int run = m_numericKeys && m_tableKeys && table ? table->numberRunByRow(m_keyColumn) : 0;
    m_rowOrder = run > 0 ? RowOrder::Rising : run < 0 ? RowOrder::Falling : RowOrder::ByKey;
}

QVariant kvProxyModelBase::readKey(int sourceRow) const
{
    // Keys are read when a row is first compared, so a folder view reads only its own rows.
    // With no pending edits a table model's row is the row of its query: read there, without
    // a model index and an edit lookup.
    const QAbstractItemModel *source = sourceModel();
    if (m_tableKeys) {
        const auto *table = static_cast<const QSqlTableModel *>(source);
        if (!table->isDirty()) {
            QSqlQuery query = table->query();
            // When the seek fails, the value is read through the model instead.
            if (query.isActive() && query.isSelect() && query.seek(sourceRow))
                return query.value(m_keyColumn);
        }
    }
    return source->data(source->index(sourceRow, m_keyColumn), sortRole());
}

// A null or non-numeric value reads as 0.0.
double kvProxyModelBase::numberOf(int sourceRow) const
{
    if (!m_known[size_t(sourceRow)]) {
        m_numbers[size_t(sourceRow)] = readKey(sourceRow).toDouble();
        m_known[size_t(sourceRow)] = 1;
    }
    return m_numbers[size_t(sourceRow)];
}

const kvProxyModelBase::SortKey &kvProxyModelBase::textOf(int sourceRow) const
{
    SortKey &key = m_texts[size_t(sourceRow)];
    if (!m_known[size_t(sourceRow)]) {
        setTextKey(key, readKey(sourceRow).toString());
        m_known[size_t(sourceRow)] = 1;
    }
    return key;
}

bool kvProxyModelBase::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Known to be in order: each of the sort's many comparisons answers at once.
    if ((m_rowOrder == RowOrder::Rising || m_rowOrder == RowOrder::Falling) &&
        left.column() == m_keyColumn && right.column() == m_keyColumn) {
        const QAbstractItemModel *table = m_tableSource.data();
        if (table && left.model() == table && right.model() == table)
            return m_rowOrder == RowOrder::Rising ? left.row() < right.row()
                                                  : right.row() < left.row();
    }
    // Tree children, mixed columns and invalid columns use the base comparison.
    if (left.parent().isValid() || left.column() != right.column() || left.column() < 0)
        return QSortFilterProxyModel::lessThan(left, right);
    ensureKeys(left.column());
    const int rows = int(m_known.size());
    if (left.row() < 0 || right.row() < 0 || left.row() >= rows || right.row() >= rows)
        return QSortFilterProxyModel::lessThan(left, right);
    if (m_numericKeys) {
        // Sorting by record order is a sort of rows that are in order already (or in reverse):
        // it reads no key and compares places instead, with the same answer for every pair.
        if (m_rowOrder == RowOrder::Unknown)
            learnRowOrder();
        if (m_rowOrder == RowOrder::Rising)
            return left.row() < right.row();
        if (m_rowOrder == RowOrder::Falling)
            return right.row() < left.row();
        return numberOf(left.row()) < numberOf(right.row());
    }
    const SortKey &a = textOf(left.row());
    const SortKey &b = textOf(right.row());
    // Locale-aware order is not code-unit order, so the prefix is not used there.
    if (isSortLocaleAware())
        return a.text.localeAwareCompare(b.text) < 0;
    // The prefix holds raw code units, so it decides only case-sensitive comparisons. A
    // case-insensitive compare always compares the full texts.
    if (sortCaseSensitivity() == Qt::CaseSensitive) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        // Equal prefixes with both texts held whole mean the texts are equal, so neither sorts
        // before the other.
        if (a.exact && b.exact)
            return false;
    }
    return a.text.compare(b.text, sortCaseSensitivity()) < 0;
}

// Marks the display of a column range as changed on every proxy row. An empty proxy or a first
// column past the end emits nothing. For columns 3 to 10 on a six-column proxy, the range is cut
// to 3 to 5.
void kvProxyModelBase::announceColumnsChanged(int firstColumn, int lastColumn)
{
    const int rows = rowCount();
    if (rows == 0 || firstColumn >= columnCount())
        return;
    lastColumn = qMin(lastColumn, columnCount() - 1);
    emit dataChanged(index(0, firstColumn), index(rows - 1, lastColumn), {Qt::DisplayRole});
}

// Reads "longitude:latitude" as two unsigned integers and shows the latitude first. "100:200"
// gives latitudeText(200), then longitudeText(100). A missing part or a non-number gives an empty
// string, and parts after the second are ignored.
QString kvProxyModelBase::positionText(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return QString();
    bool lonOk = false;
    bool latOk = false;
    const quint32 longitude = parts.at(0).toUInt(&lonOk);
    const quint32 latitude = parts.at(1).toUInt(&latOk);
    if (!lonOk || !latOk)
        return QString();
    return QStringLiteral("%1, %2").arg(latitudeText(latitude), longitudeText(longitude));
}

// One row per proxy row, in proxy order, holding every source column.
QList<RecordRow> kvProxyModelBase::allRows() const
{
    QList<RecordRow> rows;
    const QAbstractItemModel *source = sourceModel();
    if (!source)
        return rows;
    const int count = rowCount();
    const int columns = source->columnCount();
    rows.reserve(count);
    // With no pending edits a table model's row is the row of its query: read the values
    // there, without a model index per cell.
    const auto *table = qobject_cast<const QSqlTableModel *>(source);
    // On this path the values are the query's raw values. The fallback below reads the DisplayRole
    // instead.
    if (table && !table->isDirty()) {
        QSqlQuery query = table->query();
        if (query.isActive() && query.isSelect()) {
            for (int r = 0; r < count; ++r) {
                RecordRow row;
                row.reserve(columns);
                const int sourceRow = mapToSource(index(r, 0)).row();
                // If the seek fails, the row stays empty but is still appended, so the result
                // keeps one entry per proxy row.
                if (query.seek(sourceRow)) {
                    for (int c = 0; c < columns; ++c)
                        row.insert(c, query.value(c));
                }
                rows.append(row);
            }
            return rows;
        }
    }
    for (int r = 0; r < count; ++r) {
        RecordRow row;
        row.reserve(columns);
        const int sourceRow = mapToSource(index(r, 0)).row();
        for (int c = 0; c < columns; ++c)
            row.insert(c, source->data(source->index(sourceRow, c), Qt::DisplayRole));
        rows.append(row);
    }
    return rows;
}
