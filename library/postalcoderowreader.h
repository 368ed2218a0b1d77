#pragma once
// Reads postal-code rows by id with their city and street names, through statements prepared
// once: an import looks up thousands of rows on one connection, and preparing the statements
// for every lookup would cost most of its time.
#include "library/kvlocation.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>

class PostalCodeRowReader
{
public:
    explicit PostalCodeRowReader(const QSqlDatabase &database);

    // The row with its city and street names ("" when missing); an empty location when there
    // is no such row or the connection is closed.
    kvLocation locationById(const QVariant &id);
    // Reads the rows of these ids ahead, in one statement: an import looks up thousands of
    // rows, and each statement of its own costs many times the reading of its row. Later
    // lookups of these ids (as integers) give what locationById would have read; ids not
    // read ahead, or beyond MaxPrefetched in all, are still read one at a time.
    void prefetch(const QList<qint64> &ids);
    static constexpr qsizetype MaxPrefetched = 65536;

private:
    kvLocation readJoined(const QVariant &id);
    kvLocation readSeparately(const QVariant &id);
    static QString nameById(QSqlQuery &query, bool prepared, const QVariant &id);

    QString m_connectionName;
    QSqlDatabase m_database;
    QHash<qint64, kvLocation> m_prefetched;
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
