#pragma once
// A postal-code location found by the nearest-point lookup: the row of a postal-code database
// with its city and street names, the country, and the connection it came from.
#include <QString>
#include <QVariant>

class kvLocation
{
public:
    kvLocation() = default;
    kvLocation(const QVariant &id, const QVariant &zipcode, const QVariant &longitude,
               const QVariant &latitude, const QVariant &city, const QVariant &street);

    QVariant id() const { return m_id; }
    QVariant zipcode() const { return m_zipcode; }
    QVariant longitude() const { return m_longitude; }
    QVariant latitude() const { return m_latitude; }
    QVariant city() const { return m_city; }
    QVariant street() const { return m_street; }
    QVariant country() const { return m_country; }
    QString connectionName() const { return m_connectionName; }

    void setCountry(const QString &country) { m_country = country; }
    void setConnectionName(const QString &name) { m_connectionName = name; }

private:
    QVariant m_id;
    QVariant m_zipcode;
    QVariant m_longitude;
    QVariant m_latitude;
    QVariant m_city;
    QVariant m_street;
    QVariant m_country;
    QString m_connectionName;
};
