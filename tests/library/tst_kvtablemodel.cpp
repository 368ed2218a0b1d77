#include "library/kvdatabase.h"
#include "library/kvlibraryinfo.h"
#include "library/kvtablemodel.h"

#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include <QSignalSpy>

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace kvtest;

class TestKvTableModel : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int countInFile(const QString &where);

private Q_SLOTS:
    void cleanup();
    void selectLoadsEveryRow();
    void submitAllWritesInOneTransaction();
    void submitAllRollsBackOnFailure();
    void submitAllJoinsCallersTransaction();
    void libraryInfo_data();
    void libraryInfo();
    void columnInfo();
};

int TestKvTableModel::countInFile(const QString &where)
{
    QSqlQuery q(QSqlDatabase::database());
    q.exec("SELECT count(*) FROM records WHERE " + where);
    q.next();
    return q.value(0).toInt();
}

void TestKvTableModel::cleanup()
{
    QSqlDatabase::database().close();
}

void TestKvTableModel::selectLoadsEveryRow()
{
    const QString file = m_dir.filePath("thousand.kvdl");
    QVERIFY(buildLibrary(file, 8, {1000, 600}));
    QVERIFY(openDatabase(file));
    for (const auto &[table, rows] : {std::pair{"records", 1000}, {"records_alertbook", 600}}) {
        kvTableModel model(nullptr, QSqlDatabase::database());
        model.setTable(table);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), rows);
        QVERIFY(!model.canFetchMore());
        // The whole load is one change for views and proxies.
        QCOMPARE(resets.count(), 1);
        QCOMPARE(inserts.count(), 0);
    }
    kvTableModel broken(nullptr, QSqlDatabase::database());
    broken.setTable("nosuchtable");
    QVERIFY(!broken.select());
    QCOMPARE(broken.rowCount(), 0);
}

void TestKvTableModel::submitAllWritesInOneTransaction()
{
    const QString file = m_dir.filePath("submit.kvdl");
    QVERIFY(buildLibrary(file, 8, {5, 0}));
    QVERIFY(openDatabase(file));
    kvTableModel model(nullptr, QSqlDatabase::database());
    model.setTable("records");
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    QVERIFY(model.select());
    QVERIFY(model.submitAll()); // nothing pending
    const int remarks = model.fieldIndex("remarks");
    QVERIFY(model.setData(model.index(0, remarks), "edited 0"));
    QVERIFY(model.setData(model.index(3, remarks), "edited 3"));
    QVERIFY(model.removeRow(4));
    QVERIFY(model.submitAll());
    QCOMPARE(countInFile("remarks LIKE 'edited %'"), 2);
    QCOMPARE(countInFile("1"), 4);
    QCOMPARE(model.rowCount(), 4);
    QVERIFY(!QSqlDatabase::database().rollback()); // no transaction left open
}

void TestKvTableModel::submitAllRollsBackOnFailure()
{
    const QString file = m_dir.filePath("fail.kvdl");
    QVERIFY(buildLibrary(file, 8, {5, 0}));
    QVERIFY(execOnFile(file, {"CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN "
                              "NEW.remarks = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
    QVERIFY(openDatabase(file));
    kvTableModel model(nullptr, QSqlDatabase::database());
    model.setTable("records");
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    QVERIFY(model.select());
    const int remarks = model.fieldIndex("remarks");
    QVERIFY(model.setData(model.index(0, remarks), "good"));
    QVERIFY(model.setData(model.index(2, remarks), "bad"));
    QVERIFY(!model.submitAll());
    QCOMPARE(countInFile("remarks = 'good'"), 0); // the edit before the failure is undone too
    QVERIFY(model.isDirty());
    QVERIFY(!QSqlDatabase::database().rollback());
}

void TestKvTableModel::submitAllJoinsCallersTransaction()
{
    // The shell closes a library by submitting both models inside its own transaction.
    const QString file = m_dir.filePath("outer.kvdl");
    QVERIFY(buildLibrary(file, 8, {3, 0}));
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    kvTableModel model(nullptr, db);
    model.setTable("records");
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    QVERIFY(model.select());
    QVERIFY(model.setData(model.index(1, model.fieldIndex("remarks")), "kept"));
    QVERIFY(db.transaction());
    QVERIFY(model.submitAll());
    QVERIFY(db.commit());
    QCOMPARE(countInFile("remarks = 'kept'"), 1);
}

void TestKvTableModel::libraryInfo_data()
{
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<QString>("name");
    QTest::newRow("open") << true << "/home/u/Documents/Car.kvdl"
                          << "/home/u/Documents/Car.kvdl"
                          << "Car";
    QTest::newRow("double suffix") << true << "/x/Old.kvdl.kvdl"
                                   << "/x/Old.kvdl.kvdl"
                                   << "Old";
    QTest::newRow("no folder") << true << "Van.kvdl"
                               << "Van.kvdl"
                               << "Van";
    QTest::newRow("closed") << false << "/home/u/Car.kvdl"
                            << ""
                            << "";
}

void TestKvTableModel::libraryInfo()
{
    QFETCH(bool, open);
    QFETCH(QString, path);
    QFETCH(QString, expectedPath);
    QFETCH(QString, name);
    kvLibraryInfo info;
    QVERIFY(!info.isOpen());
    QVERIFY(info.path().isEmpty());
    info.setPath(path);
    info.setOpen(open);
    QCOMPARE(info.isOpen(), open);
    QCOMPARE(info.path(), expectedPath);
    QCOMPARE(info.libraryName(), name);
    QVERIFY(!info.libraryName().isNull());
}

void TestKvTableModel::columnInfo()
{
    const kvColumnInfo id("id", "Id", true);
    const kvColumnInfo end("endkm", "End (km)", false);
    QCOMPARE(id.title(), QString("Id"));
    QCOMPARE(end.fieldName(), QString("endkm"));
    QVERIFY(id.flag());
    QVERIFY(!end.flag());
}

KV_TEST_MAIN(TestKvTableModel)
#include "tst_kvtablemodel.moc"
