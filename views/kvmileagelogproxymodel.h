#pragma once
// Proxy of the trip table "records": stored texts shown as the user reads them (local dates and
// times, kilometres or miles, positions, pit stops, route points, trip type names), edited texts
// parsed back into the stored forms, and the rows filtered by folders, smart folders and search.
#include "views/kvproxymodelbase.h"

#include <QList>
#include <QStringList>

class kvProxyFilter;

class kvMileagelogProxyModel : public kvProxyModelBase
{
    Q_OBJECT
public:
    // Columns addressed by position.
    enum Column {
        DateColumn = 2,
        TypeColumn = 4,
        StartKmColumn = 8,
        EndKmColumn = 9,
        DistanceColumn = 10
    };

    explicit kvMileagelogProxyModel(QObject *parent = nullptr);
    ~kvMileagelogProxyModel() override;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // False when a text does not parse into its stored form or the source refused it; nothing
    // is stored then.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Replaces (and deletes) the filters in force; the proxy owns the new ones.
    void setFilters(const QList<kvProxyFilter *> &filters);
    // Kilometres of the visible trips of one type (0 all types).
    double totalDistance(int tripType) const;
    // Kilometres of the visible trips: all of them and per trip type 1-3, in one pass.
    struct DistanceTotals
    {
        double all = 0.0;
        double byType[4] = {};
    };
    DistanceTotals distanceTotals() const;

signals:
    void tripTypeChanged();
    void tripMileageChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QString displayText(const QString &field, const QModelIndex &sourceIndex) const;
    bool storeIfChanged(const QModelIndex &sourceIndex, const QVariant &value);
    bool setOdometer(const QModelIndex &index, const QModelIndex &sourceIndex, const QString &text);
    QString pitstopText(const QString &stored) const;
    QString routeText(const QString &stored) const;
    // 1 when the page shows every source row in the source's order, -1 in its reverse; 0 when
    // not known to.
    int sourceOrder() const;

    QList<kvProxyFilter *> m_filters;
    QStringList m_fieldNames;
};
