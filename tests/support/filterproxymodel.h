#pragma once
// The least a trip proxy model does with in-memory filters: it owns its top-level filters,
// replaces them as a whole, and accepts a source row when it holds none or any of them
// accepts the row (asked in list order). Header-only so the benchmarks can use it too.
#include "library/kvproxyfilter.h"

#include <QList>
#include <QSortFilterProxyModel>

namespace kvtest {

class FilterProxyModel : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    ~FilterProxyModel() override { qDeleteAll(m_filters); }

    void setFilters(const QList<kvProxyFilter *> &filters)
    {
        qDeleteAll(m_filters);
        m_filters = filters;
        invalidateFilter();
    }
    void refilter() { invalidateFilter(); }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override
    {
        if (m_filters.isEmpty())
            return true;
        for (const kvProxyFilter *filter : m_filters) {
            if (filter->accepts(this, sourceRow, sourceParent))
                return true;
        }
        return false;
    }

private:
    QList<kvProxyFilter *> m_filters;
};

} // namespace kvtest
