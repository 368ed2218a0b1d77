#include "library/postalcoderowreader.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/postalcodedatabasebuilder.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace kvtest;

class TestPostalCodeRowReader : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void rows_data();
    void rows();
};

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
    const QString path = m_dir.filePath(QStringLiteral("%1.sqlite").arg(QTest::currentDataTag()));
    QVERIFY(
        buildPostalCodeDatabase(path, {{7, "1011 AB", 110880000, 85500000, "Amsterdam", "Damrak"},
                                       {3, "1012 CD", 110880005, 85500006, "", ""}}));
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
            QVERIFY(!found.street().toString().isNull());
            QCOMPARE(found.connectionName(), name);

            // Names without a row are empty texts, never null ones (which rows store as NULL).
            const kvLocation noNames = reader.locationById(3);
            QCOMPARE(noNames.zipcode().toString(), QString("1012 CD"));
            QVERIFY(!noNames.city().toString().isNull());
            QVERIFY(noNames.city().toString().isEmpty());
            QVERIFY(!noNames.street().toString().isNull());

            const kvLocation none = reader.locationById(5);
            QVERIFY(none.id().isNull());
            QVERIFY(none.zipcode().isNull());
            QVERIFY(none.connectionName().isEmpty());
        }
        db.close();
        PostalCodeRowReader closed(db);
        QVERIFY(closed.locationById(7).id().isNull());
    }
    QSqlDatabase::removeDatabase(name);
}

KV_TEST_MAIN(TestPostalCodeRowReader)
#include "tst_postalcoderowreader.moc"
