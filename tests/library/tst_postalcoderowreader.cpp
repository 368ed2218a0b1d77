/*
 * Tests PostalCodeRowReader, which looks up one postal code row by id on an open SQLite connection
 * and can read many ids ahead into memory with prefetch. Each case builds its own database file in
 * the shared temporary directory, named after the data tag, optionally alters its tables, and
 * opens it under a fixed connection name. The reads are checked for their values, for empty rather
 * than null names, for the connection name on the result, and for read-ahead results that match
 * single reads exactly. Every database handle goes out of scope before removeDatabase, so Qt can
 * drop the connection.
 */
#include "library/postalcoderowreader.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/postalcodedatabasebuilder.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kvtest;

class TestPostalCodeRowReader : public QObject
{
    Q_OBJECT
private:
    // Holds each case's database file until the test object is destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void rows_data();
    void rows();
    void readAheadGivesTheSingleReads_data();
    void readAheadGivesTheSingleReads();
};

// With the street table dropped, the reader uses separate statements, and the only visible change
// is an empty street.
void TestPostalCodeRowReader::rows_data()
{
    QTest::addColumn<QStringList>("damage");
    QTest::addColumn<QString>("street");
    QTest::newRow("all tables: one statement") << QStringList() << "Damrak";
    QTest::newRow("street table missing: separate statements")
        << QStringList{"DROP TABLE zipcode_streets"} << "";
}

void TestPostalCodeRowReader::rows()
{
    QFETCH(QStringList, damage);
    QFETCH(QString, street);
    // The data tag gives each row a fresh file name, so cases never share a database.
    const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()));
    QVERIFY(
        buildPostalCodeDatabase(path, {{7, "1011 AB", 110880000, 85500000, "Amsterdam", "Damrak"},
                                       {3, "1012 CD", 110880005, 85500006, "", ""}}));
    // damage holds SQL that runs on the file after it is built.
    if (!damage.isEmpty())
        QVERIFY(execOnFile(path, damage));
    const QString name = QStringLiteral("reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        PostalCodeRowReader reader(db);
        for (int round = 0; round < 2; ++round) { // the prepared statements are reused
            const kvLocation found = reader.locationById(7);
            QCOMPARE(found.id().toInt(), 7);
            QCOMPARE(found.zipcode().toString(), QString("1011 AB"));
            QCOMPARE(found.longitude().toUInt(), 110880000u);
            QCOMPARE(found.latitude().toUInt(), 85500000u);
            QCOMPARE(found.city().toString(), QString("Amsterdam"));
            QCOMPARE(found.street().toString(), street);
            // The street is an empty string, not a null one, even when its table is missing.
            QVERIFY(!found.street().toString().isNull());
            QCOMPARE(found.connectionName(), name);

            // Names without a row are empty texts, never null ones (which rows store as NULL).
            const kvLocation noNames = reader.locationById(3);
            QCOMPARE(noNames.zipcode().toString(), QString("1012 CD"));
            QVERIFY(!noNames.city().toString().isNull());
            QVERIFY(noNames.city().toString().isEmpty());
            QVERIFY(!noNames.street().toString().isNull());

            // An id with no row gives a location with null fields and no connection name.
            const kvLocation none = reader.locationById(5);
            QVERIFY(none.id().isNull());
            QVERIFY(none.zipcode().isNull());
            QVERIFY(none.connectionName().isEmpty());
        }
        // A reader made on a closed connection returns an empty location instead of failing.
        db.close();
        PostalCodeRowReader closed(db);
        QVERIFY(closed.locationById(7).id().isNull());
    }
    QSqlDatabase::removeDatabase(name);
}

// Cases where read-ahead must give exactly what single reads give. In the last one the name table
// is missing, so no rows are held in memory.
void TestPostalCodeRowReader::readAheadGivesTheSingleReads_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<bool>("readAhead");
    QTest::newRow("plain table") << QStringList() << true;
    QTest::newRow("index on id") << QStringList{"CREATE INDEX zipcodes_id ON zipcodes (id)"}
                                 << true;
    // Ids 7 and 2 now appear on two rows each, and read-ahead must pick the same row for each id
    // as a single read does.
    QTest::newRow("an id on two rows, ids out of order")
        << QStringList{"INSERT INTO zipcodes VALUES (7, '9999 ZZ', 1, 2, 1, 1)",
                       "INSERT INTO zipcodes VALUES (2, '2222 BB', 3, 4, 999, 999)"}
        << true;
    QTest::newRow("name table missing: one row at a time")
        << QStringList{"DROP TABLE zipcode_cities"} << false;
}

void TestPostalCodeRowReader::readAheadGivesTheSingleReads()
{
    QFETCH(QStringList, change);
    QFETCH(bool, readAhead);
    const QString path =
        m_dir.filePath(QStringLiteral("ahead-%1.sqlite").arg(QTest::currentDataTag()));
    QList<PostalRow> rows;
    for (qint64 id = 1; id <= 40; ++id) {
        // The city is empty for every fourth id and the street for every third, so empty names mix
        // with real ones.
        rows.append({id, QStringLiteral("%1 AB").arg(1000 + id), quint32(110880000 + id),
                     quint32(85500000 + id), id % 4 ? QStringLiteral("City %1").arg(id) : "",
                     id % 3 ? QStringLiteral("Street %1").arg(id) : ""});
    }
    QVERIFY(buildPostalCodeDatabase(path, rows));
    if (!change.isEmpty())
        QVERIFY(execOnFile(path, change));
    const QString name = QStringLiteral("ahead");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        PostalCodeRowReader ahead(db);
        // Two readers share one connection: one prefetches, and the other reads one id at a time
        // as the reference.
        PostalCodeRowReader single(db);
        QList<qint64> ids;
        for (qint64 id = 0; id <= 45; ++id) // some without a row
            ids << id << id;
        // Ids 0 and 41 to 45 have no row, and every id is listed twice, so prefetch meets both
        // misses and duplicates.
        ahead.prefetch(ids);
        // Values of different types can compare equal, so the type id and nullness of each field
        // are checked as well.
        auto same = [&](const kvLocation &a, const kvLocation &b) {
            const QVariantList va{a.id(),   a.zipcode(), a.longitude(), a.latitude(),
                                  a.city(), a.street(),  a.country()};
            const QVariantList vb{b.id(),   b.zipcode(), b.longitude(), b.latitude(),
                                  b.city(), b.street(),  b.country()};
            for (int i = 0; i < va.size(); ++i) {
                if (va.at(i) != vb.at(i) || va.at(i).typeId() != vb.at(i).typeId() ||
                    va.at(i).isNull() != vb.at(i).isNull())
                    return false;
            }
            return a.connectionName() == b.connectionName();
        };
        QList<kvLocation> read;
        for (qint64 id = 0; id <= 45; ++id) {
            read << ahead.locationById(id);
            QVERIFY2(same(read.last(), single.locationById(id)), qPrintable(QString::number(id)));
        }
        // Id 7 keeps its first row even where a second row shares that id.
        QCOMPARE(read.at(7).zipcode().toString(), QStringLiteral("1007 AB"));

        // Rows read ahead are served from memory: a later change of the file does not reach
        // them, while single reads see it.
        QSqlQuery(db).exec(QStringLiteral("UPDATE zipcodes SET zipcode = 'changed'"));
        // With read-ahead the cached zipcode stays as it was; without it the update shows.
        QCOMPARE(ahead.locationById(qint64(12)).zipcode().toString() == QStringLiteral("changed"),
                 !readAhead);
        QCOMPARE(single.locationById(qint64(12)).zipcode().toString(), QStringLiteral("changed"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

KV_TEST_MAIN(TestPostalCodeRowReader)
#include "tst_postalcoderowreader.moc"
