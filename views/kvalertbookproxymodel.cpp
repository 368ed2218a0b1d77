/*
 * Turns the stored alert values into the text the table shows, choosing the conversion by the
 * field name listed for each column; other roles and columns without a name pass through
 * unchanged. Sorting on the id column compares the sort id column instead. holdRows and placeRows
 * switch a filter that shows no row or every row, and each switch re-filters and re-sorts once. A
 * change of units re-announces the speed column only.
 */
#include "views/kvalertbookproxymodel.h"

#include "library/kvhelpers.h"
#include "library/kvrulecodes.h"
#include "library/kvunits.h"

#include <QDate>
#include <QLocale>

kvAlertBookProxyModel::kvAlertBookProxyModel(QObject *parent)
    : kvProxyModelBase(parent)
    , m_fieldNames(alertBookFieldNames())
{
    // With this off, changes in the source are not re-filtered or re-sorted on their own; the rows
    // are only sorted again by invalidate().
    setDynamicSortFilter(false);
    connect(kvUnits::instance(), &kvUnits::changed, this,
            [this] { announceColumnsChanged(SpeedColumn, SpeedColumn); });
}

QVariant kvAlertBookProxyModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return QSortFilterProxyModel::data(index, role);
    const QString field = m_fieldNames.value(index.column());
    if (field.isEmpty())
        return QSortFilterProxyModel::data(index, role);
    const QAbstractItemModel *model = sourceModel();
    const QModelIndex source = mapToSource(index);
    const QVariant stored = model->data(source);
    // An alert with an empty date column gets a blank speed and "No GPS" for its position below.
    const bool hasDate = !model->data(source.siblingAtColumn(DateColumn)).toString().isEmpty();
    const QLocale locale;

    if (field == QLatin1String("date")) {
        // A stored value that does not parse as yyyyMMdd gives an invalid QDate, whose text is
        // empty, so the cell shows "No GPS".
        const QString shown = QDate::fromString(stored.toString(), QStringLiteral("yyyyMMdd"))
                                  .toString(shortDateFormat(locale));
        return shown.isEmpty() ? tr("No GPS") : shown;
    }
    if (field == QLatin1String("id"))
        return model->data(source.siblingAtColumn(SortIdColumn));
    if (field == QLatin1String("time"))
        return formatTimeText(stored.toString(), QStringLiteral("hhmmss"), localTimeFormat());
    if (field == QLatin1String("speed")) {
        if (!hasDate)
            return QString();
        // The stored speed goes through kvUnits::toDisplay and is shown with one decimal in the
        // current locale.
        return formatNumber(kvUnits::toDisplay(stored.toDouble()), 1, locale);
    }
    if (field == QLatin1String("gps")) {
        const QString shown = hasDate ? positionText(stored.toString()) : QString();
        // Only a null text, which means no date, falls back to "No GPS"; an empty but non-null
        // text from positionText is shown as it is.
        return shown.isNull() ? tr("No GPS") : shown;
    }
    if (field == QLatin1String("type"))
        return alertTypeName(stored);
    if (field == QLatin1String("info"))
        return alertDetailText(model->data(source.siblingAtColumn(TypeColumn)), stored);
    return stored;
}

bool kvAlertBookProxyModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() == IdColumn && right.column() == IdColumn)
        return kvProxyModelBase::lessThan(left.siblingAtColumn(SortIdColumn),
                                          right.siblingAtColumn(SortIdColumn));
    return kvProxyModelBase::lessThan(left, right);
}

void kvAlertBookProxyModel::holdRows()
{
    // A repeated call does nothing, so the rows are re-filtered once per switch.
    if (m_held)
        return;
    m_held = true;
    invalidate();
}

void kvAlertBookProxyModel::placeRows()
{
    if (!m_held)
        return;
    m_held = false;
    // One layout change, sorted by the sort column set meanwhile.
    invalidate();
}

bool kvAlertBookProxyModel::filterAcceptsRow(int, const QModelIndex &) const
{
    // The row is not looked at: while held every row is refused, otherwise every row is accepted.
    return !m_held;
}

bool kvAlertBookProxyModel::setData(const QModelIndex &, const QVariant &, int)
{
    // Reports success without storing anything.
    return true;
}
