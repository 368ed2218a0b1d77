/*
 * Tests kvupgrade's migration of library files built at each older schema version up to version 8
 * when openDatabase opens them. The helpers compare each opened table's columns with the order
 * parsed from kvdb::createStatement, and check every row against expectedTrip or expectedAlert for
 * the source version. init installs a progress observer that records each value and an answerer
 * that counts prompts and answers 0. cleanup removes both and closes the default connection before
 * the next case. The cases cover every older version, current and newer files left untouched,
 * tables made by the open check, failed rebuilds taken back byte for byte, a foreign file, and
 * progress while alerts are numbered.
 */
#include "library/kvdatabase.h"
#include "library/kvprompt.h"
#include "library/kvupgrade.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Reads the columns the driver reports for an existing table, in table order.
QStringList columnNames(QSqlDatabase db, const QString &table)
{
    QStringList names;
    const QSqlRecord r = db.record(table);
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i);
    return names;
}

QStringList currentColumns(const QString &table)
{
    // The column list of the current CREATE statement, in order.
    const QString sql = kvdb::createStatement(table);
    QStringList names;
    // Takes the text after the first '(' and splits it on commas; only pieces starting with a
    // double quote count, and the name is the text between the first pair of quotes, so a piece
    // such as "endkm" REAL gives endkm.
    const QStringList parts = sql.mid(sql.indexOf('(') + 1).split(',');
    for (const QString &p : parts) {
        const QString t = p.trimmed();
        if (t.startsWith('"'))
            names << t.section('"', 1, 1);
    }
    return names;
}

// Compares every row of a table, by id, with the expected values.
void compareRows(QSqlDatabase db, const QString &table, int count,
                 const std::function<QVariantMap(int)> &expected)
{
    QSqlQuery q(db);
    // Ordering by id makes row i line up with expected(i).
    QVERIFY(q.exec(QString("SELECT * FROM %1 ORDER BY id").arg(table)));
    int i = 0;
    while (q.next()) {
        QVERIFY2(i < count, "more rows than written");
        const QVariantMap want = expected(i);
        const QSqlRecord rec = q.record();
        // The row must have exactly as many columns as the current layout, so an extra or missing
        // column fails even when every expected key matches.
        QCOMPARE(rec.count(), currentColumns(table).size());
        for (auto it = want.cbegin(); it != want.cend(); ++it) {
            const QVariant got = rec.value(it.key());
            const QByteArray where =
                QString("%1 row %2 column %3").arg(table).arg(i).arg(it.key()).toUtf8();
            // A null expected value means SQL NULL; any other value is compared as a string, so an
            // integer 5 and the text "5" are equal.
            if (it.value().isNull()) // SQL NULL
                QVERIFY2(got.isNull(), where.constData());
            else
                QVERIFY2(!got.isNull() && got.toString() == it.value().toString(),
                         (where + ": " + got.toString().toUtf8() +
                          " != " + it.value().toString().toUtf8())
                             .constData());
        }
        ++i;
    }
    // Also fails when the table holds fewer rows than count.
    QCOMPARE(i, count);
}

} // namespace

class TestKvUpgrade : public QObject
{
    Q_OBJECT
private:
    // Each case writes its library files here.
    QTemporaryDir m_dir;
    // Every value passed to the progress observer, in call order.
    QList<int> m_progress;
    // How many prompts the upgrade raised; cases expect 0.
    int m_asked = 0;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void init();
    void cleanup();
    void upgradesEveryOlderVersion_data();
    void upgradesEveryOlderVersion();
    void currentAndNewerAreUnchanged_data();
    void currentAndNewerAreUnchanged();
    void tablesAddedByTheOpenCheckAreKept_data();
    void tablesAddedByTheOpenCheckAreKept();
    void failedRebuildKeepsRows_data();
    void failedRebuildKeepsRows();
    void foreignFileIsLeftAsItWas();
    void alertNumberingProgress_data();
    void alertNumberingProgress();
    void numbersAlertsInStorageOrder();
};

void TestKvUpgrade::init()
{
    m_progress.clear();
    m_asked = 0;
    // Only the fourth argument is kept; the text and the other two numbers are ignored.
    kvprompt::setProgressObserver(
        [this](const QString &, int, int, int value) { m_progress.append(value); });
    kvprompt::setAnswerer([this](const kvPromptRequest &) {
        ++m_asked;
        return 0;
    });
}

void TestKvUpgrade::cleanup()
{
    kvprompt::setProgressObserver({});
    kvprompt::setAnswerer({});
    // Closing the default connection lets the next case open its own file.
    QSqlDatabase::database().close();
}

void TestKvUpgrade::upgradesEveryOlderVersion_data()
{
    QTest::addColumn<int>("version");
    // One row for each version from 1 to 7, every version below the current 8.
    for (int v = 1; v <= 7; ++v)
        QTest::addRow("version %d", v) << v;
}

void TestKvUpgrade::upgradesEveryOlderVersion()
{
    QFETCH(int, version);
    const int trips = 9;
    const int alerts = 7;
    const QString file = path(QString("v%1.kvdl").arg(version));
    QVERIFY(buildLibrary(file, version, {trips, alerts}));

    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    QCOMPARE(getSetting("dbversion", db).toString(), QString("8"));
    QCOMPARE(m_asked, 0);
    for (const QString &table : kvdb::TableNames) {
        if (table != "settings")
            QCOMPARE(columnNames(db, table), currentColumns(table));
    }
    // No temporary copy of either record table may be left behind.
    QVERIFY(!db.tables().contains("__temp__records"));
    QVERIFY(!db.tables().contains("__temp__records_alertbook"));
    compareRows(db, "records", trips, [version](int i) { return expectedTrip(i, version); });
    compareRows(db, "records_alertbook", alerts,
                [version](int i) { return expectedAlert(i, version); });

    // Only the step that numbers the alerts shows progress.
    QCOMPARE(m_progress.isEmpty(), version >= 3);

    // Opening again changes nothing further.
    db.close();
    db = QSqlDatabase();
    // The hash after the first open must match the hash after a second open, so opening an
    // upgraded file writes nothing.
    const QByteArray after = fileHash(file);
    QVERIFY(openDatabase(file));
    QSqlDatabase::database().close();
    QCOMPARE(fileHash(file), after);
}

void TestKvUpgrade::currentAndNewerAreUnchanged_data()
{
    QTest::addColumn<int>("version");
    QTest::newRow("8") << 8;
    QTest::newRow("9") << 9;
    QTest::newRow("42") << 42;
}

void TestKvUpgrade::currentAndNewerAreUnchanged()
{
    QFETCH(int, version);
    const QString file = path(QString("same%1.kvdl").arg(version));
    // The file is built in the current layout and only its stored version is rewritten, so no step
    // has work to do.
    QVERIFY(buildLibrary(file, 8, {4, 4}));
    QVERIFY(execOnFile(file, {QString("UPDATE settings SET value='%1'").arg(version),
                              "UPDATE records SET pitstopinfo='a:b'"}));
    const QByteArray before = fileHash(file);
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(upgradeDatabase(db));
    // Column 20 still holding the marker shows no step rewrote the trip rows.
    QCOMPARE(readRecords("records", {}, db).first().value(20).toString(), QString("a:b"));
    db.close();
    // For version 8 and for newer numbers such as 42, the file is not written at all.
    QCOMPARE(fileHash(file), before);
}

void TestKvUpgrade::tablesAddedByTheOpenCheckAreKept_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("statements");
    QTest::newRow("version 1, alerts and smart folders")
        << 1 << QStringList{"DROP TABLE records_alertbook", "DROP TABLE smartcollections"};
    QTest::newRow("version 1, trips") << 1 << QStringList{"DROP TABLE records"};
    QTest::newRow("version 4, trips") << 4 << QStringList{"DROP TABLE records"};
    QTest::newRow("version 6, both record tables")
        << 6 << QStringList{"DROP TABLE records", "DROP TABLE records_alertbook"};
    // A version 4 table that already has the version 5 names is that layout: step 5 may skip.
    QTest::newRow("version 4 with the version 5 names")
        << 4 << QStringList{"ALTER TABLE records RENAME COLUMN endkm TO finishkm"};
}

void TestKvUpgrade::tablesAddedByTheOpenCheckAreKept()
{
    // An old file missing tables gets them in the current layout before the upgrade runs; the
    // steps must not trip over columns those tables already have.
    QFETCH(int, version);
    QFETCH(QStringList, statements);
    // The file name comes from a hash of the data tag, because tags contain spaces and commas.
    const QString file = path(QString("sparse_%1.kvdl").arg(qHash(QTest::currentDataTag())));
    QVERIFY(buildLibrary(file, version, {5, 3}));
    QVERIFY(execOnFile(file, statements));
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    QCOMPARE(getSetting("dbversion", db).toInt(), 8);
    for (const QString &table : kvdb::TableNames) {
        if (table != "settings")
            QCOMPARE(columnNames(db, table), currentColumns(table));
    }
    // A dropped table is made again, empty and in the current layout, so rows are checked only in
    // tables that were kept.
    if (!statements.contains("DROP TABLE records"))
        compareRows(db, "records", 5, [version](int i) { return expectedTrip(i, version); });
    if (!statements.contains("DROP TABLE records_alertbook"))
        compareRows(db, "records_alertbook", 3,
                    [version](int i) { return expectedAlert(i, version); });
}

void TestKvUpgrade::failedRebuildKeepsRows_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<QStringList>("damage");
    // Renaming endkm to finishkm gives a version 4 records table the version 5 names.
    const QString v5Name = "ALTER TABLE records RENAME COLUMN endkm TO finishkm";
    // A records table with a column too many cannot be copied by position.
    QTest::newRow("step 5 of a version 4 file")
        << 4 << QStringList{"ALTER TABLE records ADD COLUMN extra INTEGER"};
    // The steps before the failing one are taken back with it.
    QTest::newRow("step 5 after steps 2-4")
        << 1 << QStringList{"ALTER TABLE records ADD COLUMN extra INTEGER"};
    // Holding a later layout's column names does not make a table that layout: the step
    // skips only for an exact match.
    QTest::newRow("step 5, version 5 names and a column more")
        << 4 << QStringList{v5Name, "ALTER TABLE records ADD COLUMN extra INTEGER"};
    QTest::newRow("step 5, version 5 names and a later column")
        << 4 << QStringList{v5Name, "ALTER TABLE records ADD COLUMN countryfrom VARCHAR"};
    QTest::newRow("step 5, version 5 names and a column short")
        << 4 << QStringList{v5Name, "ALTER TABLE records DROP COLUMN speed"};
    // Step 7 has to fail both on an unknown extra column and on a column from a later layout.
    QTest::newRow("step 7, trips")
        << 6 << QStringList{"ALTER TABLE records ADD COLUMN extra INTEGER"};
    QTest::newRow("step 7, trips with a later column")
        << 6 << QStringList{"ALTER TABLE records ADD COLUMN countryfrom VARCHAR"};
    QTest::newRow("step 7, alerts")
        << 6 << QStringList{"ALTER TABLE records_alertbook ADD COLUMN extra INTEGER"};
    QTest::newRow("step 7, alerts with a later column")
        << 6 << QStringList{"ALTER TABLE records_alertbook ADD COLUMN country VARCHAR"};
    // Missing tables are made in the same transaction, and go again with it.
    QTest::newRow("step 5 of a file without folders")
        << 4
        << QStringList{"ALTER TABLE records ADD COLUMN extra INTEGER", "DROP TABLE collections",
                       "DROP TABLE smartfilters"};
}

void TestKvUpgrade::failedRebuildKeepsRows()
{
    QFETCH(int, version);
    QFETCH(QStringList, damage);
    const QString file = path(QString("fail_%1.kvdl").arg(qHash(QTest::currentDataTag())));
    QVERIFY(buildLibrary(file, version, {6, 4}));
    QVERIFY(execOnFile(file, damage));
    const QByteArray before = fileHash(file);

    // The open is refused because the damaged table cannot be rebuilt.
    QVERIFY(!openDatabase(file));
    // Passing false looks up the default connection without opening it, so this checks the failed
    // open left it closed.
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
    // The refused file is byte for byte as it was: every row in its old tables, its version.
    QCOMPARE(fileHash(file), before);
    // No rollback journal may be left next to the file.
    QVERIFY(!QFile::exists(file + "-journal"));
    // A separate connection reads the refused file directly.
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "inspect");
    {
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QCOMPARE(getSetting("dbversion", db).toInt(), version);
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT count(*), min(id), max(id) FROM records") && q.next());
        QCOMPARE(q.value(0).toInt(), 6);
        // The six trips still hold ids 100 to 115, so the old rows are untouched.
        QCOMPARE(q.value(1).toInt(), 100);
        QCOMPARE(q.value(2).toInt(), 115);
        QVERIFY(q.exec("SELECT count(*) FROM records_alertbook") && q.next());
        QCOMPARE(q.value(0).toInt(), 4);
        q.finish();
        db.close();
    }
    // The handle is dropped before removeDatabase so the connection is no longer in use when it is
    // removed.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("inspect");
}

void TestKvUpgrade::foreignFileIsLeftAsItWas()
{
    // Another program's file that happens to have a settings row "dbversion" 1: the tables a
    // library lacks and the first steps would change it before the records table fails.
    const QString file = path("foreign.db");
    QVERIFY(buildForeignFile(file));
    const QByteArray before = fileHash(file);
    const qint64 size = QFileInfo(file).size();
    // Starts true so the check below proves openDatabase set it to false.
    bool told = true;
    QVERIFY(!openDatabase(file, &told));
    QVERIFY(!told); // the caller says it cannot be read
    QCOMPARE(m_asked, 0);
    // Size and hash are both unchanged, so no table was added and no step ran.
    QCOMPARE(QFileInfo(file).size(), size);
    QCOMPARE(fileHash(file), before);
}

void TestKvUpgrade::alertNumberingProgress_data()
{
    QTest::addColumn<int>("alerts");
    QTest::addColumn<QList<int>>("values");
    // Progress moves in whole percent: with 3 alerts, 1*100/3 gives 33, 2*100/3 gives 66, then
    // 100.
    QTest::newRow("10") << 10 << QList<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    QTest::newRow("3") << 3 << QList<int>{33, 66, 100};
    QList<int> steps;
    // With 1000 alerts the expected values are 5 through 95 in steps of 5.
    for (int v = 5; v <= 95; v += 5)
        steps << v;
    QTest::newRow("1000") << 1000 << steps;
    // With no alerts, no progress value is reported at all.
    QTest::newRow("none") << 0 << QList<int>{};
}

void TestKvUpgrade::alertNumberingProgress()
{
    QFETCH(int, alerts);
    QFETCH(QList<int>, values);
    const QString file = path(QString("progress%1.kvdl").arg(alerts));
    // A version 2 file without trips, so only the alert numbering step reports progress.
    QVERIFY(buildLibrary(file, 2, {0, alerts}));
    QVERIFY(openDatabase(file));
    QCOMPARE(m_progress, values);
}

void TestKvUpgrade::numbersAlertsInStorageOrder()
{
    const QString file = path("order.kvdl");
    QVERIFY(buildLibrary(file, 2, {0, 5}));
    // Ids out of insertion order: numbering follows the stored order of the rows.
    QVERIFY(execOnFile(file, {"UPDATE records_alertbook SET id = 100 - id"}));
    QVERIFY(openDatabase(file));
    QSqlQuery q(QSqlDatabase::database());
    // Reading in rowid order, sortid must run 1, 2, 3 and so on.
    QVERIFY(q.exec("SELECT id, sortid FROM records_alertbook ORDER BY rowid"));
    int expected = 1;
    while (q.next())
        QCOMPARE(q.value(1).toInt(), expected++);
    // Reaching 6 means exactly five rows were read.
    QCOMPARE(expected, 6);
}

KV_TEST_MAIN(TestKvUpgrade)
#include "tst_kvupgrade.moc"
