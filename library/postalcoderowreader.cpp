#include "library/postalcoderowreader.h"

#include "library/sqlitestatement.h"

namespace {

bool prepare(QSqlQuery &query, bool open, const char *sql)
{
    query.setForwardOnly(true);
    return open && query.prepare(QLatin1String(sql));
}

// The row and its names; the prefetch statement selects the same columns for many ids.
constexpr char JoinedColumns[] =
    "SELECT z.id,z.zipcode,z.longitude,z.latitude,"
    "(SELECT name FROM zipcode_cities WHERE id=z.city),"
    "(SELECT name FROM zipcode_streets WHERE id=z.street) FROM zipcodes z ";

// A missing name reads as the empty text, not as a null one (which would be stored as NULL).
QString nameText(const QVariant &value)
{
    const QString name = value.toString();
    return name.isNull() ? QString(QLatin1String("")) : name;
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

PostalCodeRowReader::PostalCodeRowReader(const QSqlDatabase &database)
    : m_connectionName(database.connectionName())
    , m_database(database)
    , m_joined(database)
    , m_row(database)
    , m_city(database)
    , m_street(database)
{
    const bool open = database.isOpen();
    // The sub-selects give the first name row of each id, as the separate statements do.
    m_joinedPrepared =
        prepare(m_joined, open, QByteArray(JoinedColumns).append("WHERE z.id=?").constData());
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
    if (!m_prefetched.isEmpty() && isInteger(id)) {
        const auto it = m_prefetched.constFind(id.toLongLong());
        if (it != m_prefetched.constEnd())
            return *it;
    }
    kvLocation location = m_joinedPrepared ? readJoined(id) : readSeparately(id);
    if (location.id().isValid())
        location.setConnectionName(m_connectionName);
    return location;
}

void PostalCodeRowReader::prefetch(const QList<qint64> &ids)
{
    // Only where the single-row statement is the joined one: the rows read ahead are then
    // exactly what it reads.
    if (!m_joinedPrepared)
        return;
    QByteArray list = "[";
    qsizetype wanted = 0;
    QHash<qint64, bool> asked;
    for (qint64 id : ids) {
        if (m_prefetched.size() + wanted >= MaxPrefetched)
            break;
        if (m_prefetched.contains(id) || asked.contains(id))
            continue;
        asked.insert(id, false);
        if (wanted++)
            list += ',';
        list += QByteArray::number(id);
    }
    if (!wanted)
        return;
    list += ']';
    // Through SQLite's own calls: Qt's copy of each row would cost more than reading it.
    SqliteStatement query;
    if (!query.prepare(m_database,
                       QString::fromLatin1(QByteArray(JoinedColumns)
                                               .append("WHERE z.id IN (SELECT value FROM "
                                                       "json_each(?))"))))
        return;
    query.bind(0, QString::fromLatin1(list));
    while (query.next()) {
        const QVariant rowId = query.value(0);
        bool ok = false;
        const qint64 id = rowId.toLongLong(&ok);
        // Of several rows with one id the single-row statement takes the first.
        const auto it = asked.find(id);
        if (!ok || it == asked.end() || *it)
            continue;
        *it = true;
        kvLocation location(rowId, query.value(1), query.value(2), query.value(3),
                            nameText(query.value(4)), nameText(query.value(5)));
        location.setConnectionName(m_connectionName);
        m_prefetched.insert(id, location);
    }
    // An id the statement did not return is left to the single-row statement.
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
