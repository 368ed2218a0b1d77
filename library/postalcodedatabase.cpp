/*
 * Finds the per-country postal-code files in a folder and opens each read-only under a fixed
 * connection name. It then reads from an open connection: all points, one location row, or a city
 * or street name by id. Each reader returns an empty or default value when the connection is
 * closed or its query fails.
 */
#include "postalcodedatabase.h"

#include "kvhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace {

// Only the first matching row counts; a closed database, a failed prepare, a failed execution or a
// missing id all give an empty string.
QString nameById(const char *sql, const QVariant &id, const QSqlDatabase &database)
{
    if (!database.isOpen())
        return QString(QLatin1String(""));
    QSqlQuery query(database);
    if (!query.prepare(QLatin1String(sql)))
        return QLatin1String("");
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return QLatin1String("");
    const QString name = query.value(0).toString();
    query.finish();
    return name;
}

} // namespace

QStringList postalCodeCountries()
{
    return postalCodeCountries(applicationDir());
}

QList<QSqlDatabase> postalCodeDatabases()
{
    return postalCodeDatabases(applicationDir());
}

QStringList postalCodeCountries(const QString &folder)
{
    QDir dir(folder);
    const QStringList names = dir.entryList({QStringLiteral("zipcodes*")},
                                            QDir::Files | QDir::Readable | QDir::NoDotAndDotDot,
                                            QDir::Name | QDir::IgnoreCase);
    QStringList codes;
    for (const QString &name : names) {
        // The code is the text between the first underscore and the first dot:
        // "zipcodes_nl.sqlite" gives "nl", and a name with no underscore, such as
        // "zipcodes.sqlite", gives no code.
        const QStringList pieces = name.section(QLatin1Char('.'), 0, 0).split(QLatin1Char('_'));
        if (pieces.size() >= 2)
            codes.append(pieces.at(1));
    }
    return codes;
}

QList<QSqlDatabase> postalCodeDatabases(const QString &folder)
{
    QList<QSqlDatabase> databases;
    for (const QString &code : postalCodeCountries(folder)) {
        const QString path = folder + QStringLiteral("/zipcodes_%1.sqlite").arg(code);
        // The listing accepts any extension, so a code whose .sqlite file is missing is skipped
        // here.
        if (!QFileInfo::exists(path))
            continue;
        const QString name = QStringLiteral("zipdb_%1").arg(code);
        // Asking twice must not replace (and so close) a connection already handed out.
        QSqlDatabase db = QSqlDatabase::contains(name)
                              ? QSqlDatabase::database(name, false)
                              : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // An already open connection is returned as it is; the read-only option takes effect only
        // when a connection is opened, and one that fails to open is left out.
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.isOpen() || db.open())
            databases.append(db);
    }
    return databases;
}

QList<PostalCodePoint> loadPostalCodePoints(const QSqlDatabase &database)
{
    QList<PostalCodePoint> points;
    if (!database.isOpen())
        return points;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT id, latitude, longitude FROM zipcodes")))
        return points;
    while (query.next())
        points.append(
            {query.value(1).toUInt(), query.value(2).toUInt(), query.value(0).toLongLong()});
    return points;
}

QString cityName(const QVariant &id, const QSqlDatabase &database)
{
    return nameById("SELECT name FROM zipcode_cities WHERE id=?", id, database);
}

QString streetName(const QVariant &id, const QSqlDatabase &database)
{
    return nameById("SELECT name FROM zipcode_streets WHERE id=?", id, database);
}

kvLocation locationById(const QVariant &id, const QSqlDatabase &database)
{
    if (!database.isOpen())
        return kvLocation();
    QSqlQuery query(database);
    if (!query.prepare(QStringLiteral(
            "SELECT id,zipcode,longitude,latitude,city,street FROM zipcodes WHERE id=?")))
        return kvLocation();
    query.addBindValue(id);
    if (!query.exec() || !query.next())
        return kvLocation();
    const QVariant rowId = query.value(0), zipcode = query.value(1);
    const QVariant longitude = query.value(2), latitude = query.value(3);
    const QVariant cityId = query.value(4), streetId = query.value(5);
    // The row's values are taken before finish(), and the name lookups then run their own queries
    // on the same connection.
    query.finish();
    kvLocation location(rowId, zipcode, longitude, latitude, cityName(cityId, database),
                        streetName(streetId, database));
    location.setConnectionName(database.connectionName());
    return location;
}
