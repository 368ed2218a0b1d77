#include "library/postalcoderowreader.h"

PostalCodeRowReader::PostalCodeRowReader(const QSqlDatabase &database)
    : m_database(database)
    , m_row(database)
    , m_city(database)
    , m_street(database)
{
    m_row.setForwardOnly(true);
    m_city.setForwardOnly(true);
    m_street.setForwardOnly(true);
    m_prepared =
        database.isOpen() &&
        m_row.prepare(QStringLiteral(
            "SELECT id,zipcode,longitude,latitude,city,street FROM zipcodes WHERE id=?")) &&
        m_city.prepare(QStringLiteral("SELECT name FROM zipcode_cities WHERE id=?")) &&
        m_street.prepare(QStringLiteral("SELECT name FROM zipcode_streets WHERE id=?"));
}

QString PostalCodeRowReader::nameById(QSqlQuery &query, const QVariant &id)
{
    query.bindValue(0, id);
    QString name = QLatin1String("");
    if (query.exec() && query.next())
        name = query.value(0).toString();
    query.finish();
    return name;
}

kvLocation PostalCodeRowReader::locationById(const QVariant &id)
{
    if (!m_prepared)
        return kvLocation();
    m_row.bindValue(0, id);
    if (!m_row.exec() || !m_row.next()) {
        m_row.finish();
        return kvLocation();
    }
    const QVariant rowId = m_row.value(0), zipcode = m_row.value(1);
    const QVariant longitude = m_row.value(2), latitude = m_row.value(3);
    const QVariant cityId = m_row.value(4), streetId = m_row.value(5);
    m_row.finish();
    kvLocation location(rowId, zipcode, longitude, latitude, nameById(m_city, cityId),
                        nameById(m_street, streetId));
    location.setConnectionName(m_database.connectionName());
    return location;
}
