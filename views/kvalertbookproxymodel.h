#pragma once
// Proxy of the alert table "records_alertbook": the stored alert values as the user reads them
// (local date and time, speed in km/h or mph, position, alert type and detail). Alerts are
// read-only: edits are accepted and dropped.
#include "views/kvproxymodelbase.h"

#include <QStringList>

class kvAlertBookProxyModel : public kvProxyModelBase
{
    Q_OBJECT
public:
    enum Column {
        IdColumn = 0,
        DateColumn = 1,
        TypeColumn = 4,
        SpeedColumn = 5,
        SortIdColumn = 13
    };

    explicit kvAlertBookProxyModel(QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Shows no row until placeRows(): the alert page not shown yet need not sort every alert
    // while the library opens, nor follow its reloads.
    void holdRows();
    // Ends holding: every alert, in the order of the sort in force.
    void placeRows();
    bool holdsRows() const { return m_held; }

protected:
    // The id column shows the alert's sort id, so it also sorts by it.
    bool lessThan(const QModelIndex &sourceLeft, const QModelIndex &sourceRight) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QStringList m_fieldNames;
    bool m_held = false;
};
