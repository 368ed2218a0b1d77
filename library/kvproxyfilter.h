#pragma once
// In-memory row filters of the trip proxy model: rules that test one field of a source row and
// groups that combine filters with "all" or "any". The proxy asks its top-level filters with
// accepts() for each source row and owns them; a group owns its children.
#include <QList>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QVariant>

class QAbstractProxyModel;

class kvProxyFilter
{
public:
    kvProxyFilter(const QVariant &name, bool all);
    virtual ~kvProxyFilter();
    kvProxyFilter(const kvProxyFilter &) = delete;
    kvProxyFilter &operator=(const kvProxyFilter &) = delete;

    QVariant name() const { return m_name; }
    bool all() const { return m_all; }

    // Whether the row of the proxy's source model passes this filter.
    virtual bool accepts(const QAbstractProxyModel *proxy, int sourceRow,
                         const QModelIndex &sourceParent) const = 0;

private:
    QVariant m_name;
    bool m_all;
};

class kvProxyFilterRule : public kvProxyFilter
{
public:
    kvProxyFilterRule(const QVariant &column, const QVariant &filterOperator, const QVariant &value,
                      const QVariant &operatorType);

    QVariant filterOperator() const { return m_operator; }
    QVariant value() const { return m_value; }
    QVariant operatorType() const { return m_operatorType; }

    bool accepts(const QAbstractProxyModel *proxy, int sourceRow,
                 const QModelIndex &sourceParent) const override;

    // The test on one cell value (display text or number of the rule's field).
    bool acceptsCell(const QVariant &cell) const;

    // Trip field index the rule reads, -1 when its name is not a trip field.
    int columnIndex() const { return m_columnIndex; }

private:
    QVariant m_operator;
    QVariant m_value;
    QVariant m_operatorType;
    // Decoded once: the proxy asks every rule for every row.
    int m_columnIndex;
    int m_type;
    int m_op;
    QString m_text;
    double m_number = 0;
    qint64 m_integer = 0;
};

class kvProxyFilterGroup : public kvProxyFilter
{
public:
    kvProxyFilterGroup(const QVariant &name, bool all);
    ~kvProxyFilterGroup() override;

    // Appends a child; the group owns it from then on.
    void addFilter(kvProxyFilter *filter);
    QList<kvProxyFilter *> filters() const { return m_filters; }

    bool accepts(const QAbstractProxyModel *proxy, int sourceRow,
                 const QModelIndex &sourceParent) const override;

private:
    void buildLookup() const;

    QList<kvProxyFilter *> m_filters;
    // An any-group of "is" number rules on one field (a folder's trip ids) is answered by
    // one cell read and a set lookup instead of asking every rule: the same result, since
    // rules have no side effects.
    mutable enum { Unknown, Lookup, Sequential } m_mode = Unknown;
    mutable int m_lookupColumn = -1;
    mutable QSet<double> m_lookupValues;
};
