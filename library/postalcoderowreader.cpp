#include "library/postalcoderowreader.h"

namespace {

bool prepare(QSqlQuery &query, bool open, const char *sql)
{
    query.setForwardOnly(true);
    return open && query.prepare(QLatin1String(sql));
}

} // namespace

PostalCodeRowReader::PostalCodeRowReader(const QSqlDatabase &database)
    : m_connectionName(database.connectionName())
    , m_row(database)
    , m_city(database)
    , m_street(database)
{
    const bool open = database.isOpen();
    m_rowPrepared = prepare(m_row, open,
                            "SELECT id,zipcode,longitude,latitude,city,street FROM zipcodes "
                            "WHERE id=?");
    m_cityPrepared = prepare(m_city, open, "SELECT name FROM zipcode_cities WHERE id=?");
    m_streetPrepared = prepare(m_street, open, "SELECT name FROM zipcode_streets WHERE id=?");
}

QString PostalCodeRowReader::nameById(QSqlQuery &query, bool prepared, const QVariant &id)
{
    QString name = QLatin1String("");
    if (!prepared)
        return name;
    query.bindValue(0, id);
    if (query.exec() && query.next())
        name = query.value(0).toString();
    query.finish();
    return name;
}

kvLocation PostalCodeRowReader::locationById(const QVariant &id)
{
    if (!m_rowPrepared)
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
    kvLocation location(rowId, zipcode, longitude, latitude,
                        nameById(m_city, m_cityPrepared, cityId),
                        nameById(m_street, m_streetPrepared, streetId));
    location.setConnectionName(m_connectionName);
    return location;
}
