/*
 * Makes a current-schema library with buildLibrary, then opens it on its own connection, empties
 * the folder and smart-folder tables and inserts only the given trips, alerts and folders.
 */
#include "filledlibrary.h"

#include "librarybuilder.h"
#include "recordinserter.h"

#include "library/kvcollections.h"
#include "library/kvdatabase.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace kvtest {

bool buildFilledLibrary(const QString &path, const QList<QVariantMap> &trips,
                        const QList<QVariantMap> &alerts, const QMap<QString, QList<int>> &folders)
{
    if (!buildLibrary(path, kvdb::SchemaVersion, {}))
        return false;
    const QString name = QStringLiteral("filledlibrary");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            // The && chain stops at the first failed statement.
            ok = query.exec(QStringLiteral("DELETE FROM smartfilters")) &&
                 query.exec(QStringLiteral("DELETE FROM smartcollections")) &&
                 query.exec(QStringLiteral("DELETE FROM collections_records")) &&
                 query.exec(QStringLiteral("DELETE FROM collections")) && insertTrips(trips, db) &&
                 insertAlerts(alerts, db);
            // A QMap iterates in key order, so folders are created in name order.
            for (auto it = folders.cbegin(); ok && it != folders.cend(); ++it) {
                const int id = addCollection(it.key(), db);
                ok = id > 0;
                for (int trip : it.value())
                    ok = ok && addRecordToCollection(id, trip, db);
            }
            query.finish();
            db.close();
        }
    }
    // Removed only after the block has destroyed db and query, as Qt warns when a connection still
    // in use is removed.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace kvtest
