#pragma once
// Reads postal-code rows by id with their city and street names, through statements prepared
// once: an import looks up thousands of rows on one connection, and preparing the statements
// for every lookup would cost most of its time.
#include "library/kvlocation.h"

#include <QSqlDatabase>
#include <QSqlQuery>

class PostalCodeRowReader
{
public:
    explicit PostalCodeRowReader(const QSqlDatabase &database);

    // The row with its city and street names ("" when missing); an empty location when there
    // is no such row or the connection is closed.
    kvLocation locationById(const QVariant &id);

private:
    kvLocation readJoined(const QVariant &id);
    kvLocation readSeparately(const QVariant &id);
    static QString nameById(QSqlQuery &query, bool prepared, const QVariant &id);

    QString m_connectionName;
    // Row and both names in one statement; where a name table is missing, three statements.
    QSqlQuery m_joined;
    QSqlQuery m_row;
    QSqlQuery m_city;
    QSqlQuery m_street;
    bool m_joinedPrepared = false;
    bool m_rowPrepared = false;
    bool m_cityPrepared = false;
    bool m_streetPrepared = false;
};
