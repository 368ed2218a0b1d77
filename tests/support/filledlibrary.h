#pragma once
// A library file of the current schema holding exactly the given trips, alerts and folders, for
// window tests that need particular texts and values (quotes, wildcards, dates) in the rows.
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

namespace kvtest {

// Trips and alerts by their stored fields (recordinserter.h); folders by name with the ids of
// their trips, created in name order. No smart folders. False when a statement failed.
bool buildFilledLibrary(const QString &path, const QList<QVariantMap> &trips,
                        const QList<QVariantMap> &alerts = {},
                        const QMap<QString, QList<int>> &folders = {});

} // namespace kvtest
