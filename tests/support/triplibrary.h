#pragma once
// A temporary library opened as the default connection, with the two table models as the main
// window builds them: all rows loaded, sorted by "sortid", edits pending until submitAll.
#include <QList>
#include <QTemporaryDir>
#include <QVariantMap>

class kvTableModel;

namespace kvtest {

class TripLibrary
{
public:
    explicit TripLibrary(const QList<QVariantMap> &trips = {},
                         const QList<QVariantMap> &alerts = {});
    ~TripLibrary();
    TripLibrary(const TripLibrary &) = delete;
    TripLibrary &operator=(const TripLibrary &) = delete;

    bool isOpen() const { return m_open; }
    QString path() const;

    kvTableModel *trips = nullptr;
    kvTableModel *alerts = nullptr;

private:
    QTemporaryDir m_dir;
    bool m_open = false;
};

// Sort ids of "records" in stored order of sortid, read from the file (not from a model).
QList<qlonglong> storedTripIdsBySortid();
// One stored value of a trip, read from the file.
QVariant storedTripValue(qlonglong id, const QString &column);

} // namespace kvtest
