/*
 * Turns a collection descriptor into a filter, either as an SQL condition or as heap-allocated
 * proxy filters. A folder is resolved to its explicit trip ids through recordIdsOfCollection on
 * the default connection. A smart folder combines its rules by match type. Kind None gives an
 * empty result in both forms.
 */
#include "library/kvcollectioninfo.h"

#include "library/kvcollections.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"

#include <QSqlDatabase>
#include <QStringList>

kvCollectionInfo::kvCollectionInfo(int id, const QString &name, int kind)
    : m_id(id)
    , m_kind(kind)
    , m_name(name)
{}

kvCollectionInfo::kvCollectionInfo(int id, const QString &name, const QList<kvSmartFilter> &rules,
                                   int matchType)
    : m_id(id)
    , m_kind(SmartFolder)
    , m_name(name)
    , m_rules(rules)
    , m_matchType(matchType)
{}

QString kvCollectionInfo::sqlFilter() const
{
    if (m_kind == Folder) {
        const QList<int> ids = recordIdsOfCollection(m_id, QSqlDatabase::database());
        // An empty folder still yields a condition, "id<0", rather than an empty string.
        if (ids.isEmpty())
            return QStringLiteral("id<0");
        QStringList parts;
        parts.reserve(ids.size());
        for (int id : ids)
            parts.append(QStringLiteral("id=") + QString::number(id));
        // Example: ids 3 and 7 give "id=3 OR id=7".
        return parts.join(QLatin1String(" OR "));
    }
    if (m_kind == SmartFolder) {
        QStringList parts;
        for (const kvSmartFilter &rule : m_rules)
            parts.append(rule.toSql());
        // Match type 0 joins with AND and any other value with OR. A smart folder without rules
        // gives an empty string.
        return parts.join(m_matchType == 0 ? QLatin1String(" AND ") : QLatin1String(" OR "));
    }
    return QString();
}

QList<kvProxyFilter *> kvCollectionInfo::proxyFilters(QSqlError *error) const
{
    using namespace kvRule;
    if (m_kind == Folder) {
        const QList<int> ids = recordIdsOfCollection(m_id, QSqlDatabase::database(), error);
        // An empty id list, which includes a failed read, becomes a single rule requiring id -1.
        if (ids.isEmpty())
            return {new kvProxyFilterRule(QStringLiteral("id"), Is, -1, Number)};
        // The group gets false, the same value the smart-folder branch passes for a non-zero match
        // type.
        auto *group = new kvProxyFilterGroup(QStringLiteral("id"), false);
        for (int id : ids)
            group->addFilter(new kvProxyFilterRule(QStringLiteral("id"), Is, id, Number));
        return {group};
    }
    // A smart folder with no rules falls through to the empty list.
    if (m_kind == SmartFolder && !m_rules.isEmpty()) {
        auto *group = new kvProxyFilterGroup(QStringLiteral("smartselection"), m_matchType == 0);
        for (const kvSmartFilter &rule : m_rules)
            group->addFilter(new kvProxyFilterRule(rule.column(), rule.filterOperator(),
                                                   QVariant(rule.value()), rule.operatorType()));
        return {group};
    }
    return {};
}
