/*
 * Builds a temporary library file, opens it as the default connection, fills it with the given
 * trip and alert rows and opens the two table models over it; any failing step returns early and
 * leaves isOpen() false. The destructor deletes the models before closing and removing the default
 * connection. The two free functions read straight from that connection, bypassing the models.
 */
#include "triplibrary.h"

#include "librarybuilder.h"
#include "recordinserter.h"

#include "library/kvdatabase.h"
#include "library/kvtablemodel.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace kvtest {

namespace {
kvTableModel *openTable(const QString &table)
{
    auto *model = new kvTableModel(nullptr, QSqlDatabase::database());
    model->setTable(table);
    const bool trips = table == QLatin1String("records");
    model->setRowIdentity(trips ? kvdb::TripIdentityFields : kvdb::AlertIdentityFields,
                          QLatin1String(kvdb::RowNumberField));
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    // Each table is sorted by its own column index, so row order in the models follows stored sort
    // ids rather than insertion.
    model->setSort(trips ? 1 : 13, Qt::AscendingOrder);
    model->select();
    return model;
}
} // namespace

TripLibrary::TripLibrary(const QList<QVariantMap> &tripRows, const QList<QVariantMap> &alertRows)
{
    // The path lies in m_dir, already constructed as a member, so the file is removed with the
    // directory.
    const QString file = path();
    if (!buildLibrary(file, kvdb::SchemaVersion, {}) || !openDatabase(file))
        return;
    if (!insertTrips(tripRows) || !insertAlerts(alertRows))
        return;
    trips = openTable(QStringLiteral("records"));
    alerts = openTable(QStringLiteral("records_alertbook"));
    m_open = true;
}

TripLibrary::~TripLibrary()
{
    delete trips;
    delete alerts;
    {
        QSqlDatabase db =
            QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
        db.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

QString TripLibrary::path() const
{
    return m_dir.filePath(QStringLiteral("test.kvdl"));
}

QList<qlonglong> storedTripIdsBySortid()
{
    QList<qlonglong> ids;
    QSqlQuery query(QSqlDatabase::database());
    // Ties in sortid fall back to id so the order is stable.
    query.exec(QStringLiteral("SELECT id FROM records ORDER BY sortid, id"));
    while (query.next())
        ids << query.value(0).toLongLong();
    return ids;
}

QVariant storedTripValue(qlonglong id, const QString &column)
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("SELECT \"%1\" FROM records WHERE id = ?").arg(column));
    query.addBindValue(id);
    if (query.exec() && query.next())
        return query.value(0);
    return QVariant();
}

} // namespace kvtest
