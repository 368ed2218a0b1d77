#pragma once
// Builds postal-code database files ("zipcodes", "zipcode_cities", "zipcode_streets",
// "settings") for tests and benchmarks. Rows are stored in the order given, with the ids
// given, so a test can make ids that do not follow the scan order.
#include <QList>
#include <QString>
#include <QVariant>

namespace kvtest {

struct PostalRow
{
    qint64 id = 0;
    QString zipcode;
    quint32 longitude = 0; // device coordinates
    quint32 latitude = 0;
    QString city;   // empty: a city id without a row in zipcode_cities
    QString street; // empty: likewise for zipcode_streets
};

// Rows numbered 1..N in list order from (longitude, latitude) pairs, named after their number.
QList<PostalRow> numberedRows(const QList<QPair<quint32, quint32>> &positions);

// radius: the "radius" setting to store; an invalid variant stores no "radius" row.
bool buildPostalCodeDatabase(const QString &path, const QList<PostalRow> &rows,
                             const QVariant &radius = 8000);

} // namespace kvtest
