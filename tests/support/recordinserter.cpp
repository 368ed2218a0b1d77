/*
 * Inserts each map as one row of a table, all inside one transaction: the first failing row logs
 * the driver's error, rolls back every row before it and returns false.
 */
#include "recordinserter.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace kvtest {

namespace {

bool insertRows(const QString &table, const QList<QVariantMap> &rows, QSqlDatabase db)
{
    if (!db.transaction())
        return false;
    for (const QVariantMap &row : rows) {
        QStringList columns;
        QStringList marks;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            // Keys are double-quoted as SQL identifiers; the column list and the bound values both
            // walk the same map in key order, so they line up.
            columns << QLatin1Char('"') + it.key() + QLatin1Char('"');
            marks << QStringLiteral("?");
        }
        QSqlQuery query(db);
        query.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const QVariant &value : row)
            query.addBindValue(value);
        if (!query.exec()) {
            qWarning("insert into %s: %s", qPrintable(table), qPrintable(query.lastError().text()));
            db.rollback();
            return false;
        }
    }
    return db.commit();
}

} // namespace

bool insertTrips(const QList<QVariantMap> &trips, QSqlDatabase db)
{
    return insertRows(QStringLiteral("records"), trips, db);
}

bool insertAlerts(const QList<QVariantMap> &alerts, QSqlDatabase db)
{
    return insertRows(QStringLiteral("records_alertbook"), alerts, db);
}

} // namespace kvtest
