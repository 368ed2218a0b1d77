#pragma once
// Fixtures shared by the benchmarks and the start-up measurement: a large library and a
// postal-code database of the size a real installation has.
#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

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

// The floor for opening a library: every row of its trip and alert tables read with SQLite's C
// interface on a connection of its own, in the order the window shows them, each value fetched
// as its stored type. Nanoseconds; -1 when the file cannot be read.
qint64 rawReadNs(const QString &path);
// SQLite's page check ("PRAGMA quick_check(1)") that opening a library runs. Nanoseconds.
qint64 quickCheckNs(const QString &path);

// Writes a postal-code database of PostalPoints codes over the Netherlands, radius 8000.
bool buildNetherlandsPostalDatabase(const QString &path);

} // namespace kvbench
