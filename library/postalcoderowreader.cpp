#include "library/postalcoderowreader.h"

namespace {

bool prepare(QSqlQuery &query, bool open, const char *sql)
{
    query.setForwardOnly(true);
    return open && query.prepare(QLatin1String(sql));
}

// A missing name reads as the empty text, not as a null one (which would be stored as NULL).
QString nameText(const QVariant &value)
{
    const QString name = value.toString();
    return name.isNull() ? QString(QLatin1String("")) : name;
}

} // namespace

PostalCodeRowReader::PostalCodeRowReader(const QSqlDatabase &database)
    : m_connectionName(database.connectionName())
    , m_joined(database)
    , m_row(database)
    , m_city(database)
    , m_street(database)
{
    const bool open = database.isOpen();
    // The sub-selects give the first name row of each id, as the separate statements do.
    m_joinedPrepared = prepare(
        m_joined, open,
        "SELECT z.id,z.zipcode,z.longitude,z.latitude,"
        "(SELECT name FROM zipcode_cities WHERE id=z.city),"
        "(SELECT name FROM zipcode_streets WHERE id=z.street) FROM zipcodes z WHERE z.id=?");
    if (m_joinedPrepared)
        return;
    m_rowPrepared = prepare(m_row, open,
                            "SELECT id,zipcode,longitude,latitude,city,street FROM zipcodes "
                            "WHERE id=?");
    m_cityPrepared = prepare(m_city, open, "SELECT name FROM zipcode_cities WHERE id=?");
    m_streetPrepared = prepare(m_street, open, "SELECT name FROM zipcode_streets WHERE id=?");
}

kvLocation PostalCodeRowReader::locationById(const QVariant &id)
{
    kvLocation location = m_joinedPrepared ? readJoined(id) : readSeparately(id);
    if (location.id().isValid())
        location.setConnectionName(m_connectionName);
    return location;
}

kvLocation PostalCodeRowReader::readJoined(const QVariant &id)
{
    m_joined.bindValue(0, id);
    kvLocation location;
    if (m_joined.exec() && m_joined.next())
        location =
            kvLocation(m_joined.value(0), m_joined.value(1), m_joined.value(2), m_joined.value(3),
                       nameText(m_joined.value(4)), nameText(m_joined.value(5)));
    m_joined.finish();
    return location;
}

kvLocation PostalCodeRowReader::readSeparately(const QVariant &id)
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
    return kvLocation(rowId, zipcode, longitude, latitude, nameById(m_city, m_cityPrepared, cityId),
                      nameById(m_street, m_streetPrepared, streetId));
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
