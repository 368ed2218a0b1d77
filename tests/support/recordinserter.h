#pragma once
// Puts trips and alerts into an open library from their stored fields, named by the columns of
// "records" and "records_alertbook" ("finishkm", not "endkm"); fields not named stay NULL.
#include <QList>
#include <QSqlDatabase>
#include <QVariantMap>

namespace kvtest {

bool insertTrips(const QList<QVariantMap> &trips, QSqlDatabase db = QSqlDatabase::database());
bool insertAlerts(const QList<QVariantMap> &alerts, QSqlDatabase db = QSqlDatabase::database());

} // namespace kvtest
