#pragma once
// Reads postal-code rows by id with the three statements prepared once, for the many lookups
// of an import on one connection (preparing them for every lookup costs most of its time).
#include "library/kvlocation.h"

#include <QSqlDatabase>
#include <QSqlQuery>

class PostalCodeRowReader
{
public:
    explicit PostalCodeRowReader(const QSqlDatabase &database);

    // The row with its city and street names, as locationById reads it; an empty location
    // when there is no such row or the connection is closed.
    kvLocation locationById(const QVariant &id);

private:
    QString nameById(QSqlQuery &query, const QVariant &id);

    QSqlDatabase m_database;
    QSqlQuery m_row;
    QSqlQuery m_city;
    QSqlQuery m_street;
    bool m_prepared = false;
};
