/*
 * Filters the source rows of a proxy model through a tree of conditions. A kvProxyFilterRule tests
 * one column of a row against a value it parses once, when it is built; a kvProxyFilterGroup owns
 * its child filters and accepts a row when all of them, or any of them, accept it. Each cell is
 * read through cellOf. A group of "is" rules on one number column is reduced on its first call to
 * a single cell read and a set lookup.
 */
#include "library/kvproxyfilter.h"

#include "library/kvrulecodes.h"

#include <QAbstractProxyModel>
#include <QSqlQuery>
#include <QSqlTableModel>

namespace {

// Returns the cell's display value, or an invalid QVariant when there is no source model or the
// column is negative.
QVariant cellOf(const QAbstractProxyModel *proxy, int column, int row, const QModelIndex &parent)
{
    const QAbstractItemModel *source = proxy ? proxy->sourceModel() : nullptr;
    if (!source || column < 0)
        return QVariant();
    // A folder filters every trip of the log when it is built: with no pending edits a table
    // model's row is the row of its query, read there without a model index and an edit lookup.
    if (!parent.isValid()) {
        // A dirty model may hold edits that its query does not show, so it takes the indexed path
        // below.
        if (const auto *table = qobject_cast<const QSqlTableModel *>(source);
            table && column < table->columnCount() && !table->isDirty()) {
            QSqlQuery query = table->query();
            if (query.isActive() && query.isSelect() && query.seek(row))
                return query.value(column);
        }
    }
    return source->data(source->index(row, column, parent), Qt::DisplayRole);
}

} // namespace

// all chooses how a group combines its children: all of them must accept, or any one is enough.
kvProxyFilter::kvProxyFilter(const QVariant &name, bool all)
    : m_name(name)
    , m_all(all)
{}

kvProxyFilter::~kvProxyFilter() = default;

// The column name becomes its field index, and the operand is parsed for the operator type, so
// accepting a row does no parsing of its own.
kvProxyFilterRule::kvProxyFilterRule(const QVariant &column, const QVariant &filterOperator,
                                     const QVariant &value, const QVariant &operatorType)
    : kvProxyFilter(column, false)
    , m_operator(filterOperator)
    , m_value(value)
    , m_operatorType(operatorType)
    , m_columnIndex(kvRule::fieldIndex(column.toString()))
    , m_type(operatorType.toInt())
    , m_op(filterOperator.toInt())
    , m_text(value.toString())
{
    using namespace kvRule;
    switch (m_type) {
    case Number:
        m_number = number(value);
        break;
    case Date:
    case Time:
        m_integer = value.toInt();
        break;
    case PostalCode:
        // Example: a text of "1000" gives 1000, which later greater/less tests compare against.
        m_integer = leadingDigits(m_text).toLongLong();
        break;
    }
}

bool kvProxyFilterRule::accepts(const QAbstractProxyModel *proxy, int sourceRow,
                                const QModelIndex &sourceParent) const
{
    // The rule reads only one cell, the column of its field index.
    return acceptsCell(cellOf(proxy, m_columnIndex, sourceRow, sourceParent));
}

bool kvProxyFilterRule::acceptsCell(const QVariant &cell) const
{
    using namespace kvRule;
    constexpr auto CI = Qt::CaseInsensitive;
    // Text tests ignore case. An operator the switch does not list rejects the row.
    auto textTest = [&](const QString &s) {
        switch (m_op) {
        case Contains:
            return s.contains(m_text, CI);
        case NotContains:
            return !s.contains(m_text, CI);
        case Is:
            return s.compare(m_text, CI) == 0;
        case IsNot:
            return s.compare(m_text, CI) != 0;
        }
        return false;
    };

    switch (m_type) {
    case Text: {
        const QString s = cell.toString();
        if (m_op == StartsWith)
            return s.startsWith(m_text, CI);
        if (m_op == EndsWith)
            return s.endsWith(m_text, CI);
        return textTest(s);
    }
    case Number: {
        const double c = number(cell);
        switch (m_op) {
        case Is:
            return c == m_number;
        case IsNot:
            return c != m_number;
        case GreaterThan:
            return c > m_number;
        case LessThan:
            return c < m_number;
        }
        return false;
    }
    case Date: {
        const qint64 c = cell.toInt();
        switch (m_op) {
        case Is:
            return c == m_integer;
        case IsNot:
            return c != m_integer;
        case OnOrBefore:
            return c <= m_integer;
        case OnOrAfter:
            return c >= m_integer;
        }
        return false;
    }
    case Time: {
        const qint64 c = cell.toInt();
        if (m_op == After)
            return c > m_integer;
        if (m_op == Before)
            return c < m_integer;
        return false;
    }
    case TripType:
    case Gps:
        // "is not" is the negation of "is" (not "does not contain").
        if (m_op == Is || m_op == IsNot)
            return textTest(cell.toString());
        return false;
    case PostalCode:
        if (m_op == GreaterThan || m_op == LessThan) {
            // Only the first four characters are compared as a number. Example: "1234AB" gives
            // 1234, which is greater than 1000. A cell that does not start with digits reads as 0.
            const qint64 c = cell.toString().left(4).toLongLong(nullptr, 10);
            return m_op == GreaterThan ? c > m_integer : c < m_integer;
        }
        return textTest(cell.toString());
    }
    return false;
}

kvProxyFilterGroup::kvProxyFilterGroup(const QVariant &name, bool all)
    : kvProxyFilter(name, all)
{}

// The group owns its filters and deletes them.
kvProxyFilterGroup::~kvProxyFilterGroup()
{
    qDeleteAll(m_filters);
}

void kvProxyFilterGroup::addFilter(kvProxyFilter *filter)
{
    if (!filter)
        return;
    m_filters.append(filter);
    // Resets the mode, so the next accepts rebuilds the lookup to cover the new filter.
    m_mode = Unknown;
}

// Takes the lookup path only for an any-of group of at least two rules that all use "is" on the
// same number column. Example: rules for the values 1, 2 and 3 become the set {1,2,3}, and a row
// whose cell is 2 passes. Any other shape of group keeps the sequential scan.
void kvProxyFilterGroup::buildLookup() const
{
    m_mode = Sequential;
    m_lookupValues.clear();
    if (all() || m_filters.size() < 2)
        return;
    // -2 means no column has been seen yet; it is kept apart from any index a field lookup could
    // return.
    int column = -2;
    QSet<double> values;
    values.reserve(m_filters.size());
    for (const kvProxyFilter *f : m_filters) {
        const auto *rule = dynamic_cast<const kvProxyFilterRule *>(f);
        if (!rule || rule->operatorType().toInt() != kvRule::Number ||
            rule->filterOperator().toInt() != kvRule::Is ||
            (column != -2 && rule->columnIndex() != column))
            return;
        column = rule->columnIndex();
        values.insert(kvRule::number(rule->value()));
    }
    m_lookupColumn = column;
    m_lookupValues = std::move(values);
    m_mode = Lookup;
}

bool kvProxyFilterGroup::accepts(const QAbstractProxyModel *proxy, int sourceRow,
                                 const QModelIndex &sourceParent) const
{
    if (m_mode == Unknown)
        buildLookup();
    if (m_mode == Lookup) {
        const QVariant cell = cellOf(proxy, m_lookupColumn, sourceRow, sourceParent);
        return m_lookupValues.contains(kvRule::number(cell));
    }
    // An empty group accepts every row when all must pass and rejects every row when any may pass.
    if (all()) {
        for (const kvProxyFilter *f : m_filters) {
            if (!f->accepts(proxy, sourceRow, sourceParent))
                return false;
        }
        return true;
    }
    for (const kvProxyFilter *f : m_filters) {
        if (f->accepts(proxy, sourceRow, sourceParent))
            return true;
    }
    return false;
}
