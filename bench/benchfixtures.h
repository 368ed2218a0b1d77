#pragma once
// Fixtures shared by the benchmarks and the start-up measurement: a large library and a
// postal-code database of the size a real installation has.
#include <QList>
#include <QPair>
#include <QString>

class QRandomGenerator;

namespace kvbench {

constexpr int LibraryTrips = 100000;
constexpr int LibraryAlerts = 10000;
constexpr int PostalPoints = 500000;

// Writes a current-version library of LibraryTrips trips and LibraryAlerts alerts with two
// folders ("Work" and "Home") holding every seventh trip. False when it could not be written.
bool buildLargeLibrary(const QString &path);

// count positions (device coordinates: longitude, latitude) spread over the Netherlands.
QList<QPair<quint32, quint32>> netherlandsPositions(int count, QRandomGenerator &random);
// The Netherlands' box in device coordinates.
struct DeviceBox
{
    quint32 lon0, lon1, lat0, lat1;
};
DeviceBox netherlandsBox();

// Writes a postal-code database of PostalPoints codes over the Netherlands, radius 8000.
bool buildNetherlandsPostalDatabase(const QString &path);

} // namespace kvbench
