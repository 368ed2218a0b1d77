#pragma once
// Per-country postal-code databases ("zipcodes_<code>.sqlite" beside the executable): finding
// and opening them, and reading their points and rows.
#include "library/kvlocation.h"

#include <QList>
#include <QSqlDatabase>
#include <QStringList>

struct PostalCodePoint
{
    quint32 latitude = 0;
    quint32 longitude = 0;
    qint64 id = 0; // zipcodes.id of the row, as read
};

// Country codes of the files named "zipcodes*" in the folder (by default the application
// folder), as spelled in the file names.
QStringList postalCodeCountries();
QStringList postalCodeCountries(const QString &folder);
// Opens "zipcodes_<code>.sqlite" of each code of the folder as connection "zipdb_<code>".
QList<QSqlDatabase> postalCodeDatabases();
QList<QSqlDatabase> postalCodeDatabases(const QString &folder);

// Every point of the database's zipcodes table, in the order the query returns them.
QList<PostalCodePoint> loadPostalCodePoints(const QSqlDatabase &database);
QString cityName(const QVariant &id, const QSqlDatabase &database);
QString streetName(const QVariant &id, const QSqlDatabase &database);
kvLocation locationById(const QVariant &id, const QSqlDatabase &database);
