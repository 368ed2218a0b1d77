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

// The large library as buildLargeLibrary writes it, with ManyFolders plain folders of about
// 1,000 trips each ("Client 1" ... : the trips whose record number ends in the folder's two
// digits) and ManySmartFolders smart folders with one distance rule each, as a user who sorts
// years of trips by client or month has them. False when it could not be written.
constexpr int ManyFolders = 60;
constexpr int ManySmartFolders = 20;
bool buildLargeLibraryWithFolders(const QString &path);
// Adds those folders and smart folders to a library written by buildLargeLibrary.
bool addManyFolders(const QString &path);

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
