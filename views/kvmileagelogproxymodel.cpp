/*
 * Sort/filter proxy over the trip table. data() turns stored values into display text: locale
 * dates and times, odometer readings in the chosen unit, type names, and pit-stop, route and GPS
 * summaries. setData() parses edits back into the stored forms and writes them to the source only
 * when they differ. Rows pass when any installed filter accepts them. distanceTotals() sums
 * distances per trip type for the page, reading stored rows or the SQL query directly when it can.
 */
#include "views/kvmileagelogproxymodel.h"

#include "library/devicecoordinates.h"
#include "library/kvhelpers.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvstoredrows.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"

#include <QDate>
#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

// Odometer values and distances are kept to a tenth of a kilometre.
double toTenth(double value)
{
    // Example: 12.36 becomes 123.6, rounds to 124, and gives 12.4.
    return std::round(value * 10.0) / 10.0;
}

// Fields of one stored group "(a,b,c)"; a group too short for its brackets has none.
QStringList groupFields(QString group)
{
    // "()" leaves an empty string, which splits into one empty field. "(a,,b)" gives three fields,
    // the middle one empty.
    if (group.size() < 2)
        return {};
    group.chop(1);
    group.remove(0, 1);
    return group.split(QLatin1Char(','), Qt::KeepEmptyParts);
}

// A stored cell as the driver's value would give it to toInt() and toDouble(): an integer or a
// real converted as the variant converts it, any other cell through the variant itself.
int storedType(const kvStoredRows &rows, int row)
{
    qlonglong integer = 0;
    double real = 0.0;
    // An integer outside int range falls through to the variant's own toInt().
    if (rows.number(row, kvMileagelogProxyModel::TypeColumn, &integer, &real) ==
            kvStoredRows::NumberKind::Integer &&
        integer >= std::numeric_limits<int>::min() && integer <= std::numeric_limits<int>::max())
        return int(integer);
    return rows.value(row, kvMileagelogProxyModel::TypeColumn).toInt();
}

double storedKm(const kvStoredRows &rows, int row, int column)
{
    qlonglong integer = 0;
    double real = 0.0;
    // NotNumber leaves the switch, so the variant conversion below decides the value.
    switch (rows.number(row, column, &integer, &real)) {
    case kvStoredRows::NumberKind::Integer:
        return double(integer);
    case kvStoredRows::NumberKind::Real:
        return real;
    case kvStoredRows::NumberKind::NotNumber:
        break;
    }
    return rows.value(row, column).toDouble();
}

QString timeOfDay(const QString &hhmmss)
{
    // A value that is not valid hhmmss yields an invalid QTime, whose text is empty.
    return QTime::fromString(hhmmss, QStringLiteral("hhmmss")).toString(QStringLiteral("hh:mm:ss"));
}

bool isIntegerField(const QString &field)
{
    // These fields are parsed as whole numbers by setData().
    return field == QLatin1String("number") || field == QLatin1String("direction") ||
           field == QLatin1String("speed");
}

} // namespace

kvMileagelogProxyModel::kvMileagelogProxyModel(QObject *parent)
    : kvProxyModelBase(parent)
    , m_fieldNames(mileageLogFieldNames())
{
    // Rows are re-sorted and re-filtered as the source changes; sourceOrder() relies on this to
    // trust the page's order.
    setDynamicSortFilter(true);
    // A unit change affects the columns from StartKmColumn to DistanceColumn, because their
    // display text depends on the unit.
    connect(kvUnits::instance(), &kvUnits::changed, this,
            [this] { announceColumnsChanged(StartKmColumn, DistanceColumn); });
}

kvMileagelogProxyModel::~kvMileagelogProxyModel()
{
    // The proxy owns its filters; setFilters() deletes the ones it replaces.
    qDeleteAll(m_filters);
}

QVariant kvMileagelogProxyModel::data(const QModelIndex &index, int role) const
{
    if (index.row() < 0 || index.column() < 0 || !index.model())
        return QVariant(QStringLiteral(""));
    // Only the display text is reworked; every other role comes from the base proxy unchanged.
    if (role != Qt::DisplayRole)
        return QSortFilterProxyModel::data(index, role);
    const QString field = m_fieldNames.value(index.column());
    // A column without a field name is shown as the source gives it.
    if (field.isEmpty())
        return QSortFilterProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QAbstractItemModel *model = sourceModel();
    const QLocale locale;

    if (field == QLatin1String("distance")) {
        // Distance is derived from the two odometer columns, not from the stored distance. For
        // example, start 100.0 and end 112.5 give 12.5 km before unit conversion.
        const double km = model->data(source.siblingAtColumn(EndKmColumn)).toDouble() -
                          model->data(source.siblingAtColumn(StartKmColumn)).toDouble();
        return formatNumber(kvUnits::toDisplay(km), 1, locale);
    }
    const QVariant stored = model->data(source);
    if (field == QLatin1String("startkm") || field == QLatin1String("endkm"))
        return formatNumber(kvUnits::toDisplay(stored.toDouble()), 1, locale);
    if (field == QLatin1String("sortid"))
        return stored.toInt();
    // Codes 1–3 have names; any other code is shown as stored.
    if (field == QLatin1String("type")) {
        switch (stored.toInt()) {
        case 1:
            return tr("Private");
        case 2:
            return tr("Business");
        case 3:
            return tr("Commute");
        default:
            return stored;
        }
    }
    const QString text = stored.toString();
    if (field == QLatin1String("date")) {
        const QString shown =
            QDate::fromString(text, QStringLiteral("yyyyMMdd")).toString(shortDateFormat(locale));
        return shown.isEmpty() ? tr("No GPS") : shown;
    }
    if (field == QLatin1String("starttime") || field == QLatin1String("endtime"))
        return formatTimeText(text, QStringLiteral("hhmmss"), localTimeFormat());
    if (field == QLatin1String("duration"))
        return formatTimeText(text, QStringLiteral("hhmmss"), QStringLiteral("hh:mm:ss"));
    if (field == QLatin1String("pitstopinfo"))
        return pitstopText(text);
    if (field == QLatin1String("routevia"))
        return routeText(text);
    if (field == QLatin1String("startgps") || field == QLatin1String("stopgps")) {
        const QString shown = positionText(text);
        // A null result from positionText() means the cell holds no position.
        return shown.isNull() ? tr("No GPS") : shown;
    }
    return stored;
}

QString kvMileagelogProxyModel::pitstopText(const QString &stored) const
{
    if (stored.isEmpty())
        return QString();
    QString out;
    // Groups are separated by ':' and fields within a group by ','. For example,
    // "(1,101500,001500)" becomes "Pitstop 1 om 10:15:00. Duur: 00:15:00 ".
    const QStringList groups = stored.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    for (const QString &group : groups) {
        const QStringList f = groupFields(group);
        if (f.size() < 3)
            continue;
        // A stop without a time is shown by its number alone. Each stop is followed by a space.
        if (!f.at(1).isEmpty())
            out += QStringLiteral("Pitstop %1 om %2. Duur: %3")
                       .arg(f.at(0), timeOfDay(f.at(1)), timeOfDay(f.at(2)));
        else
            out += QStringLiteral("Pitstop %1").arg(f.at(0));
        out += QLatin1Char(' ');
    }
    return out;
}

QString kvMileagelogProxyModel::routeText(const QString &stored) const
{
    if (stored.isEmpty())
        return QString();
    QString out;
    const QStringList groups = stored.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    for (int i = 0; i < groups.size(); ++i) {
        const QStringList f = groupFields(groups.at(i));
        if (f.size() < 2)
            continue;
        // Each group shows its time as hh:mm, then its place. When the place field is empty and
        // the group has five fields or more, the coordinates are shown instead.
        out += formatTimeText(f.at(0), QStringLiteral("hhmmss"), QStringLiteral("hh:mm"));
        out += QLatin1Char(' ');
        if (!f.at(1).isEmpty())
            out += f.at(1);
        else if (f.size() >= 5)
            out += QStringLiteral("(%1, %2)")
                       .arg(latitudeText(f.at(3).toUInt()), longitudeText(f.at(4).toUInt()));
        if (i != groups.size() - 1)
            out += QStringLiteral(", ");
    }
    return out;
}

bool kvMileagelogProxyModel::storeIfChanged(const QModelIndex &sourceIndex, const QVariant &value)
{
    const QVariant present = sourceModel()->data(sourceIndex, Qt::EditRole);
    // Values are compared as text, so an unchanged value returns success without any write.
    if (present.toString() == value.toString())
        return true;
    // The proxy row may move or vanish when the change re-sorts or re-filters it.
    const QPersistentModelIndex shown(mapFromSource(sourceIndex));
    // The persistent index above still tracks the proxy row after this write moves or removes it.
    if (!sourceModel()->setData(sourceIndex, value, Qt::EditRole))
        return false;
    if (shown.isValid())
        emit dataChanged(shown, shown);
    return true;
}

bool kvMileagelogProxyModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Other roles are accepted but not stored.
    if (role != Qt::EditRole)
        return true;
    if (!index.isValid() || index.model() != this || !sourceModel())
        return false;
    const QString field = m_fieldNames.value(index.column());
    const QModelIndex source = mapToSource(index);
    // Every parsed field uses the trimmed text; the fallback at the end stores the value
    // untouched.
    const QString text = value.toString().trimmed();
    const QLocale locale;

    if (field == QLatin1String("date")) {
        QString stored;
        if (!text.isEmpty()) {
            // This parses the same short-date text that the date delegate writes, then stores it
            // as yyyyMMdd. An empty text clears the date.
            const QDate date = QDate::fromString(text, shortDateFormat(locale));
            if (!date.isValid())
                return false;
            stored = date.toString(QStringLiteral("yyyyMMdd"));
        }
        return storeIfChanged(source, stored);
    }
    if (field == QLatin1String("starttime") || field == QLatin1String("endtime") ||
        field == QLatin1String("duration")) {
        QString stored;
        if (!text.isEmpty()) {
            // Text in hh:mm:ss form is tried before the locale format. For example, "10:15:00" is
            // stored as "101500".
            QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
            if (!time.isValid())
                time = locale.toTime(text, localTimeFormat());
            if (!time.isValid())
                return false;
            stored = time.toString(QStringLiteral("hhmmss"));
        }
        return storeIfChanged(source, stored);
    }
    if (field == QLatin1String("startkm") || field == QLatin1String("endkm"))
        return setOdometer(index, source, text);
    if (field == QLatin1String("startgps") || field == QLatin1String("stopgps")) {
        const QStringList parts = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            return false;
        const int latitude = parseLatitude(parts.at(0).trimmed());
        const int longitude = parseLongitude(parts.at(1).trimmed());
        if (latitude <= 0 || longitude <= 0)
            return false;
        // The input is "latitude, longitude", but it is stored the other way round, as
        // "longitude:latitude". A value of zero or less for either part is rejected.
        return storeIfChanged(source, QStringLiteral("%1:%2").arg(longitude).arg(latitude));
    }
    if (field == QLatin1String("type")) {
        int code = 0;
        // The translated name is matched back to its code. Unknown text stays 0 and is rejected.
        // The signal below is emitted in both cases.
        if (text == tr("Business"))
            code = 2;
        else if (text == tr("Private"))
            code = 1;
        else if (text == tr("Commute"))
            code = 3;
        bool ok = code != 0;
        if (ok && sourceModel()->data(source).toInt() != code)
            ok = storeIfChanged(source, code);
        emit tripTypeChanged();
        return ok;
    }
    // Derived and key columns accept any edit without storing it.
    if (field == QLatin1String("distance") || field == QLatin1String("pitstopinfo") ||
        field == QLatin1String("routevia") || field == QLatin1String("id") ||
        field == QLatin1String("sortid") || field.isEmpty())
        return true;
    if (isIntegerField(field)) {
        // Empty text stores a null value.
        if (text.isEmpty())
            return storeIfChanged(source, QVariant());
        bool ok = false;
        qlonglong number = locale.toLongLong(text, &ok);
        // Text the user's locale rejects is tried again in the C locale.
        if (!ok)
            number = QLocale::c().toLongLong(text, &ok);
        if (!ok)
            return false;
        return storeIfChanged(source, number);
    }
    return storeIfChanged(source, value);
}

bool kvMileagelogProxyModel::setOdometer(const QModelIndex &index, const QModelIndex &source,
                                         const QString &text)
{
    // An empty odometer field counts as 0.
    double shown = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        shown = QLocale().toDouble(text, &ok);
        if (!ok)
            return false;
    }
    // The typed value is converted from the display unit to kilometres and rounded to a tenth. For
    // example, 12.34 typed in km is stored as 12.3.
    const double km = toTenth(kvUnits::fromDisplay(shown));
    QAbstractItemModel *model = sourceModel();
    // A stored 100.0 reads back as the number 100: compare numbers, not texts.
    const QVariant present = model->data(source, Qt::EditRole);
    // Both sides are compared as tenths. An empty stored value is always written.
    if (!present.toString().isEmpty() && toTenth(present.toDouble()) == km)
        return true;
    // The index is kept as persistent before the write, because the write may re-sort the row.
    const QPersistentModelIndex shownIndex(index);
    if (!model->setData(source, km, Qt::EditRole))
        return false;
    // After either reading changes, the distance is recomputed from both readings and stored in
    // its own column.
    const double distance = toTenth(model->data(source.siblingAtColumn(EndKmColumn)).toDouble() -
                                    model->data(source.siblingAtColumn(StartKmColumn)).toDouble());
    model->setData(source.siblingAtColumn(DistanceColumn), distance, Qt::EditRole);
    if (shownIndex.isValid())
        emit dataChanged(shownIndex, shownIndex);
    emit tripMileageChanged();
    return true;
}

void kvMileagelogProxyModel::setFilters(const QList<kvProxyFilter *> &filters)
{
    // When the same list is passed again, the method returns before deleting it, so filters that
    // are still installed are kept.
    if (filters == m_filters)
        return;
    qDeleteAll(m_filters);
    m_filters = filters;
    // Rebuilt as one layout change: widening or narrowing by tens of thousands of scattered
    // rows one interval at a time costs seconds in the views.
    invalidate();
}

bool kvMileagelogProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // With no filters, every row passes. Otherwise a row passes when any single filter accepts it.
    if (m_filters.isEmpty())
        return true;
    for (const kvProxyFilter *filter : m_filters) {
        if (filter->accepts(this, sourceRow, sourceParent))
            return true;
    }
    return false;
}

double kvMileagelogProxyModel::totalDistance(int tripType) const
{
    const DistanceTotals totals = distanceTotals();
    // Trip type 0 asks for all trips, 1–3 for one type; any other value gives 0.
    if (tripType == 0)
        return totals.all;
    return tripType > 0 && tripType < 4 ? totals.byType[tripType] : 0.0;
}

int kvMileagelogProxyModel::sourceOrder() const
{
    // A sorted page holding every source row, whose own comparison puts each source row
    // strictly before the next (or each strictly after it), can only be in that order or its
    // reverse: no two rows are equal to be left in another. The dynamic sort keeps the page
    // sorted as the rows change.
    const QAbstractItemModel *model = sourceModel();
    const int column = sortColumn();
    const int rows = rowCount();
    // Direct order needs a sort column, dynamic sorting, at least two rows, and a page that holds
    // every source row (nothing filtered out).
    if (!model || column < 0 || !dynamicSortFilter() || rows < 2 || rows != model->rowCount())
        return 0;
    QModelIndex previous = model->index(0, column);
    QModelIndex next = model->index(1, column);
    const bool rising = lessThan(previous, next);
    // The first pair fixes the direction. If neither row is less than the other, no order is
    // assumed.
    if (!rising && !lessThan(next, previous))
        return 0;
    for (int s = 2; s < rows; ++s) {
        previous = next;
        next = model->index(s, column);
        if (rising ? !lessThan(previous, next) : !lessThan(next, previous))
            return 0;
    }
    // A rising source under ascending sort means proxy row r is source row r (1). Under descending
    // sort the page is the source reversed (-1).
    return rising == (sortOrder() == Qt::AscendingOrder) ? 1 : -1;
}

kvMileagelogProxyModel::DistanceTotals kvMileagelogProxyModel::distanceTotals() const
{
    DistanceTotals totals;
    const QAbstractItemModel *model = sourceModel();
    const int rows = rowCount();
    if (!model || rows == 0)
        return totals;
    // With no pending edits a table model's row is the row of its query: read there, without
    // a model index and an edit lookup per cell (the footer sums every trip of the library).
    // The rows a table model read in one pass give their numbers without a variant per cell.
    const auto *tableModel = qobject_cast<const kvTableModel *>(model);
    const kvStoredRows *stored = tableModel ? tableModel->storedRows() : nullptr;
    // Stored rows too narrow to hold the odometer columns are not used.
    if (stored && stored->columnCount() <= EndKmColumn)
        stored = nullptr;
    const auto *table = qobject_cast<const QSqlTableModel *>(model);
    QSqlQuery query;
    // The query is read directly only when the table has no pending edits and holds an active
    // SELECT wide enough for the odometer columns. A default QSqlQuery stays inactive.
    if (!stored && table && !table->isDirty() && table->query().isActive() &&
        table->query().isSelect() && table->record().count() > EndKmColumn)
        query = table->query();
    const bool direct = query.isActive();
    // The page's rows are the source's, in its order or in reverse (the whole log in record
    // order), or each is mapped: a sibling of the first row's index, as index() would look the
    // rows' mapping up anew.
    const int order = stored ? sourceOrder() : 0;
    const QModelIndex first = index(0, 0);
    // Summed in the page's order: a sum of doubles depends on it.
    for (int r = 0; r < rows; ++r) {
        // Example: with order -1 and 5 rows, page row 0 reads source row 4.
        const int s = order > 0   ? r
                      : order < 0 ? rows - 1 - r
                                  : mapToSource(first.sibling(r, 0)).row();
        int type = 0;
        double distance = 0.0;
        if (stored) {
            type = storedType(*stored, s);
            distance = storedKm(*stored, s, EndKmColumn) - storedKm(*stored, s, StartKmColumn);
        } else if (direct && query.seek(s)) {
            type = query.value(TypeColumn).toInt();
            distance = query.value(EndKmColumn).toDouble() - query.value(StartKmColumn).toDouble();
        } else {
            type = model->data(model->index(s, TypeColumn)).toInt();
            distance = model->data(model->index(s, EndKmColumn)).toDouble() -
                       model->data(model->index(s, StartKmColumn)).toDouble();
        }
        totals.all += distance;
        // Only types 1–3 are added to the per-type totals, indexed directly by the code; other
        // types count only in the overall total.
        if (type > 0 && type < 4)
            totals.byType[type] += distance;
    }
    return totals;
}
