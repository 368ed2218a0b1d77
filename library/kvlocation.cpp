/*
 * Holds the fields of one postal-code row, plus a country and connection name that are set
 * afterwards.
 */
#include "kvlocation.h"

kvLocation::kvLocation(const QVariant &id, const QVariant &zipcode, const QVariant &longitude,
                       const QVariant &latitude, const QVariant &city, const QVariant &street)
    : m_id(id)
    , m_zipcode(zipcode)
    , m_longitude(longitude)
    , m_latitude(latitude)
    , m_city(city)
    , m_street(street)
{}
