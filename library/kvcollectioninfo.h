#pragma once
// A folder (kind 1) or smart folder (kind 2) as one value: id, name, a smart folder's rules and
// match type (0 every rule must hold, 1 any rule). The empty descriptor has id -1 and kind 0.
#include "library/kvsmartfilter.h"

#include <QList>
#include <QString>

class QSqlError;
class kvProxyFilter;

class kvCollectionInfo
{
public:
    enum Kind { None = 0, Folder = 1, SmartFolder = 2 };

    kvCollectionInfo() = default;
    kvCollectionInfo(int id, const QString &name, int kind);
    kvCollectionInfo(int id, const QString &name, const QList<kvSmartFilter> &rules, int matchType);

    int id() const { return m_id; }
    int kind() const { return m_kind; }
    QString name() const { return m_name; }
    QList<kvSmartFilter> rules() const { return m_rules; }
    int matchType() const { return m_matchType; }
    void setName(const QString &name) { m_name = name; }

    // The descriptor as an SQL condition on "records"; a folder reads its trip ids from the
    // default connection.
    QString sqlFilter() const;

    // The descriptor as in-memory filters for the trip proxy model, created on the heap and
    // owned by the caller; empty when every trip passes. A folder reads its trips from the
    // default connection: with error, why that failed (then no trip passes).
    QList<kvProxyFilter *> proxyFilters(QSqlError *error = nullptr) const;

private:
    int m_id = -1;
    int m_kind = None;
    QString m_name;
    QList<kvSmartFilter> m_rules;
    int m_matchType = 0;
};
