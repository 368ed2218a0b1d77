#include "library/kvdatabase.h"
#include "library/kvlibraryinfo.h"
#include "library/kvtablemodel.h"

#include "support/filledlibrary.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include <QSignalSpy>

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Trips and alerts numbered 1 to n, so the tests name them by id.
bool buildNumberedLibrary(const QString &path, int trips, int alerts)
{
    QList<QVariantMap> tripRows;
    for (int i = 1; i <= trips; ++i)
        tripRows << QVariantMap{{"id", i}, {"sortid", i}, {"remarks", QString("trip %1").arg(i)}};
    QList<QVariantMap> alertRows;
    for (int i = 1; i <= alerts; ++i)
        alertRows << QVariantMap{{"id", i}, {"sortid", i}, {"street", QString("road %1").arg(i)}};
    return buildFilledLibrary(path, tripRows, alertRows);
}

// The model's row of the record with this id; -1 when it has none.
int rowOf(const kvTableModel &model, int id)
{
    for (int r = 0; r < model.rowCount(); ++r) {
        if (model.index(r, 0).data().toInt() == id)
            return r;
    }
    return -1;
}

// The table on the default connection, edits kept until submitted, rows in id order.
bool loadTable(kvTableModel &model, const QString &table)
{
    model.setTable(table);
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    model.setSort(0, Qt::AscendingOrder);
    return model.select();
}

} // namespace

class TestKvTableModel : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int countInFile(const QString &where);
    QString remarksInFile(int id);

private Q_SLOTS:
    void cleanup();
    void selectLoadsEveryRow();
    void submitAllWritesInOneTransaction();
    void submitAllRollsBackOnFailure();
    void submitAllNeedsItsOwnTransaction();
    void selectLaysPendingEditsOverNewRows();
    void editsOfRowsNotLoadedAreHeld_data();
    void editsOfRowsNotLoadedAreHeld();
    void failedSubmitKeepsEveryEdit_data();
    void failedSubmitKeepsEveryEdit();
    void submitTellsEditsOfRemovedRows();
    void editIsWrittenOnlyOntoItsRow_data();
    void editIsWrittenOnlyOntoItsRow();
    void newRowWhoseKeyWasTakenIsStored_data();
    void newRowWhoseKeyWasTakenIsStored();
    void backgroundWriteKeepsEditsMadeMeanwhile_data();
    void backgroundWriteKeepsEditsMadeMeanwhile();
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

QString TestKvTableModel::remarksInFile(int id)
{
    QSqlQuery q(QSqlDatabase::database());
    q.prepare("SELECT remarks FROM records WHERE id = ?");
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return QStringLiteral("<no row>");
    return q.value(0).toString();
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

void TestKvTableModel::submitAllNeedsItsOwnTransaction()
{
    // Inside a transaction whose end it cannot see the model writes nothing: a rollback by the
    // caller would otherwise take edits the model already counts as saved.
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
    QVERIFY(!model.submitAll());
    QVERIFY(db.rollback());
    QVERIFY(model.isDirty());
    QVERIFY(model.submitAll());
    QCOMPARE(countInFile("remarks = 'kept'"), 1);
    QVERIFY(!model.isDirty());
}

void TestKvTableModel::selectLaysPendingEditsOverNewRows()
{
    const QString file = m_dir.filePath("reload.kvdl");
    QVERIFY(buildNumberedLibrary(file, 5, 0));
    QVERIFY(openDatabase(file));
    kvTableModel model(nullptr, QSqlDatabase::database());
    QVERIFY(loadTable(model, "records"));
    const int remarks = model.fieldIndex("remarks");
    QVERIFY(model.setData(model.index(1, remarks), "edited"));
    QVERIFY(model.removeRow(4));
    QSqlRecord added = model.record();
    added.setValue("id", 6);
    added.setValue("sortid", 6);
    added.setValue("remarks", "added");
    QVERIFY(model.insertRecord(-1, added));

    // An import writes through its own connection and numbers its rows after the stored ones,
    // so its first row takes the id of the row added here.
    QVERIFY(execOnFile(file, {"INSERT INTO records (sortid, remarks) VALUES (7, 'imported')",
                              "INSERT INTO records (sortid, remarks) VALUES (8, 'imported')"}));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QVERIFY(model.select());
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.droppedEdits(), 0);
    QCOMPARE(model.rowCount(), 8); // the removed row stays until the submit
    QCOMPARE(model.index(1, remarks).data().toString(), QString("edited"));
    QCOMPARE(model.index(5, remarks).data().toString(), QString("imported"));
    QCOMPARE(model.index(7, remarks).data().toString(), QString("added"));
    QVERIFY(model.isDirty());

    QVERIFY(model.submitAll());
    QCOMPARE(remarksInFile(2), QString("edited"));
    QCOMPARE(remarksInFile(5), QString("<no row>"));
    QCOMPARE(countInFile("remarks = 'imported'"), 2);
    QCOMPARE(countInFile("remarks = 'added' AND id = 8"), 1);
    QCOMPARE(countInFile("1"), 7);
    QVERIFY(!model.isDirty());
    QCOMPARE(model.rowCount(), 7);
}

void TestKvTableModel::editsOfRowsNotLoadedAreHeld_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("away");
    QTest::addColumn<QString>("back");
    QTest::addColumn<bool>("loads");
    QTest::newRow("outside the filter") << "id <> 2" << QString() << QString() << true;
    QTest::newRow("load failed") << QString() << "ALTER TABLE records RENAME TO away"
                                 << "ALTER TABLE away RENAME TO records" << false;
}

void TestKvTableModel::editsOfRowsNotLoadedAreHeld()
{
    QFETCH(QString, filter);
    QFETCH(QString, away);
    QFETCH(QString, back);
    QFETCH(bool, loads);
    const QString file = m_dir.filePath(QStringLiteral("held%1.kvdl").arg(QTest::currentDataTag()));
    QVERIFY(buildNumberedLibrary(file, 3, 0));
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    kvTableModel model(nullptr, db);
    QVERIFY(loadTable(model, "records"));
    const int remarks = model.fieldIndex("remarks");
    QVERIFY(model.setData(model.index(1, remarks), "held"));

    model.setFilter(filter);
    if (!away.isEmpty())
        QVERIFY(QSqlQuery(db).exec(away));
    QCOMPARE(model.select(), loads);
    QCOMPARE(model.rowCount(), loads ? 2 : 0);
    QCOMPARE(model.droppedEdits(), 0);
    if (!back.isEmpty())
        QVERIFY(QSqlQuery(db).exec(back));
    if (loads) {
        // Loaded again, the row shows the edit, still pending.
        model.setFilter(QString());
        QVERIFY(model.select());
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.index(1, remarks).data().toString(), QString("held"));
        QVERIFY(model.isDirty());
    }
    // Written by the row's key, whether the row is loaded or not.
    QVERIFY(model.submitAll());
    QCOMPARE(remarksInFile(2), QString("held"));
}

void TestKvTableModel::failedSubmitKeepsEveryEdit_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("withAlerts");
    QTest::newRow("a later trip refused")
        << "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN OLD.id = 4 BEGIN "
           "SELECT RAISE(ABORT, 'refused'); END"
        << false;
    QTest::newRow("the alert table refuses")
        << "CREATE TRIGGER refuse BEFORE UPDATE ON records_alertbook BEGIN "
           "SELECT RAISE(ABORT, 'refused'); END"
        << true;
}

void TestKvTableModel::failedSubmitKeepsEveryEdit()
{
    QFETCH(QString, refusal);
    QFETCH(bool, withAlerts);
    const QString file =
        m_dir.filePath(QStringLiteral("retry%1.kvdl").arg(QTest::currentDataTag()));
    QVERIFY(buildNumberedLibrary(file, 5, 2));
    QVERIFY(execOnFile(file, {refusal}));
    QVERIFY(openDatabase(file));
    const QByteArray before = fileHash(file);
    QSqlDatabase db = QSqlDatabase::database();
    kvTableModel trips(nullptr, db);
    QVERIFY(loadTable(trips, "records"));
    kvTableModel alerts(nullptr, db);
    QVERIFY(loadTable(alerts, "records_alertbook"));
    const int remarks = trips.fieldIndex("remarks");
    const int street = alerts.fieldIndex("street");
    QVERIFY(trips.setData(trips.index(0, remarks), "first"));
    QVERIFY(trips.setData(trips.index(3, remarks), "fourth"));
    QVERIFY(alerts.setData(alerts.index(1, street), "Kerkstraat"));
    QList<kvTableModel *> models{&trips};
    if (withAlerts)
        models << &alerts;

    // Tried twice: a failed try leaves nothing behind for the next to skip.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!kvTableModel::submitAllOf(models));
        QVERIFY(trips.isDirty());
        QCOMPARE(trips.index(0, remarks).data().toString(), QString("first"));
        QCOMPARE(trips.index(3, remarks).data().toString(), QString("fourth"));
        QVERIFY(!QSqlDatabase::database().rollback()); // no transaction left open
    }
    QVERIFY(models.last()->lastError().text().contains("refused"));
    QCOMPARE(fileHash(file), before);

    QVERIFY(QSqlQuery(db).exec("DROP TRIGGER refuse"));
    QVERIFY(kvTableModel::submitAllOf(models));
    QCOMPARE(remarksInFile(1), QString("first"));
    QCOMPARE(remarksInFile(4), QString("fourth"));
    QVERIFY(!trips.isDirty());
    if (withAlerts) {
        QSqlQuery q(db);
        QVERIFY(q.exec("SELECT street FROM records_alertbook WHERE id = 2") && q.next());
        QCOMPARE(q.value(0).toString(), QString("Kerkstraat"));
        QVERIFY(!alerts.isDirty());
    }
}

void TestKvTableModel::submitTellsEditsOfRemovedRows()
{
    // Another program removed rows whose edits wait: those edits cannot be written, the others
    // are, and the model says how many it gave up.
    const QString file = m_dir.filePath("gone.kvdl");
    QVERIFY(buildNumberedLibrary(file, 5, 0));
    QVERIFY(openDatabase(file));
    kvTableModel model(nullptr, QSqlDatabase::database());
    QVERIFY(loadTable(model, "records"));
    const int remarks = model.fieldIndex("remarks");
    QVERIFY(model.setData(model.index(1, remarks), "gone"));
    QVERIFY(model.setData(model.index(2, remarks), "kept"));
    QVERIFY(model.setData(model.index(3, remarks), "gone too"));
    QVERIFY(model.removeRow(4)); // removed here as well: nothing is lost
    QVERIFY(execOnFile(file, {"DELETE FROM records WHERE id IN (2, 4, 5)"}));
    QSignalSpy dropped(&model, &kvTableModel::editsDroppedAtSave);

    QVERIFY(model.submitAll());
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(dropped.first().first().toInt(), 2);
    QCOMPARE(remarksInFile(3), QString("kept"));
    QCOMPARE(countInFile("1"), 2);
    QVERIFY(!model.isDirty());
    QCOMPARE(model.rowCount(), 2);

    QVERIFY(model.setData(model.index(0, remarks), "again"));
    QVERIFY(model.submitAll());
    QCOMPARE(dropped.count(), 1);
    QCOMPARE(remarksInFile(1), QString("again"));
}

void TestKvTableModel::editIsWrittenOnlyOntoItsRow_data()
{
    QTest::addColumn<bool>("remove");       // the user removes trip 3 instead of editing it
    QTest::addColumn<QStringList>("other"); // what another program does meanwhile
    QTest::addColumn<bool>("reload");       // the table is loaded again before the save
    QTest::addColumn<bool>("kept");         // the user's change of trip 3 is written
    QTest::addColumn<QString>("stored");    // the remarks of id 3 in the file after the save

    const struct
    {
        const char *name;
        QStringList other;
        bool editKept;
        bool removalKept;
        QString stored; // when the change is not kept, or the trip is gone
    } stories[] = {
        {"left alone", {}, true, true, QString()},
        // Nothing is lost by a removal of a trip that is gone anyway.
        {"removed", {"DELETE FROM records WHERE id = 3"}, false, true, "<no row>"},
        // SQLite gives a new row the id after the highest: the removed row's.
        {"removed, its id taken by a new trip",
         {"DELETE FROM records WHERE id = 3",
          "INSERT INTO records (sortid, remarks) VALUES (3, 'other trip')"},
         false,
         false,
         "other trip"},
        {"a real number changed",
         {"UPDATE records SET distance = 13.5 WHERE id = 3"},
         false,
         false,
         "trip 3"},
        {"an empty text made NULL",
         {"UPDATE records SET visitaddress = NULL WHERE id = 3"},
         false,
         false,
         "trip 3"},
        {"a NULL made an empty text",
         {"UPDATE records SET routevia = '' WHERE id = 3"},
         false,
         false,
         "trip 3"},
    };
    for (const auto &story : stories) {
        for (const bool remove : {false, true}) {
            for (const bool reload : {false, true}) {
                const bool kept = remove ? story.removalKept : story.editKept;
                const QString stored =
                    story.stored.isNull() ? QString(remove ? "<no row>" : "edited") : story.stored;
                QTest::addRow("%s, %s%s", story.name, remove ? "removed here" : "edited here",
                              reload ? ", loaded again" : "")
                    << remove << story.other << reload << kept << stored;
            }
        }
    }
}

// Another program may change, remove or replace (under the same id) a trip whose edit waits:
// the edit is written only onto the trip as the user saw it, every value matched (NULL, an
// empty text and a real number among them), whether the save finds the change or a load
// before it. A change given up is told once; the other edits are saved.
void TestKvTableModel::editIsWrittenOnlyOntoItsRow()
{
    QFETCH(bool, remove);
    QFETCH(QStringList, other);
    QFETCH(bool, reload);
    QFETCH(bool, kept);
    QFETCH(QString, stored);
    static int count = 0;
    const QString file = m_dir.filePath(QStringLiteral("own%1.kvdl").arg(++count));
    QList<QVariantMap> trips;
    for (int id = 1; id <= 3; ++id)
        trips << QVariantMap{{"id", id}, {"sortid", id}, {"remarks", QString("trip %1").arg(id)}};
    trips[2].insert("visitaddress", QString(""));
    trips[2].insert("distance", 12.5);
    QVERIFY(buildFilledLibrary(file, trips, {}));
    QVERIFY(openDatabase(file));
    kvTableModel model(nullptr, QSqlDatabase::database());
    QVERIFY(loadTable(model, "records"));
    const int remarks = model.fieldIndex("remarks");
    QVERIFY(model.setData(model.index(0, remarks), "also edited"));
    if (remove)
        QVERIFY(model.removeRow(2));
    else
        QVERIFY(model.setData(model.index(2, remarks), "edited"));
    QVERIFY(execOnFile(file, other));
    QSignalSpy dropped(&model, &kvTableModel::editsDroppedAtSave);
    const QList<QVariantList> told = kept ? QList<QVariantList>{} : QList<QVariantList>{{1}};

    if (reload) {
        QVERIFY(model.select());
        QCOMPARE(model.droppedEdits(), kept ? 0 : 1);
        QCOMPARE(dropped, told);
        // The row shows what the file holds unless the edit still lies over it.
        const int row = rowOf(model, 3);
        if (!remove && row >= 0)
            QCOMPARE(model.index(row, remarks).data().toString(), kept ? "edited" : stored);
    }
    QVERIFY(model.submitAll());
    QCOMPARE(dropped, told);
    QCOMPARE(remarksInFile(3), stored);
    QCOMPARE(remarksInFile(1), QString("also edited"));
    QVERIFY(!model.isDirty());
}

void TestKvTableModel::newRowWhoseKeyWasTakenIsStored_data()
{
    QTest::addColumn<int>("taken");         // trips another program adds (ids 4, 5, ...)
    QTest::addColumn<QList<int>>("stored"); // the ids the two new trips are stored under
    QTest::newRow("no id taken") << 0 << QList<int>{4, 5};
    QTest::newRow("the first new trip's id taken") << 1 << QList<int>{6, 5};
    QTest::newRow("both ids taken") << 2 << QList<int>{6, 7};
}

// Two trips added here wait to be saved under ids 4 and 5 while another program adds trips that
// take those ids: the save stores them under free ids, and the rest with them.
void TestKvTableModel::newRowWhoseKeyWasTakenIsStored()
{
    QFETCH(int, taken);
    QFETCH(QList<int>, stored);
    const QString file = m_dir.filePath(QStringLiteral("taken%1.kvdl").arg(taken));
    QVERIFY(buildNumberedLibrary(file, 3, 0));
    QVERIFY(openDatabase(file));
    kvTableModel model(nullptr, QSqlDatabase::database());
    QVERIFY(loadTable(model, "records"));
    const int remarks = model.fieldIndex("remarks");
    QVERIFY(model.setData(model.index(1, remarks), "edited"));
    for (int id : {4, 5}) {
        QSqlRecord added = model.record();
        added.setValue("id", id);
        added.setValue("sortid", id);
        added.setValue("remarks", QString("added %1").arg(id));
        QVERIFY(model.insertRecord(-1, added));
    }
    QStringList other;
    for (int i = 0; i < taken; ++i)
        other << "INSERT INTO records (sortid, remarks) VALUES (9, 'other program')";
    QVERIFY(execOnFile(file, other));
    QSignalSpy dropped(&model, &kvTableModel::editsDroppedAtSave);

    QVERIFY2(model.submitAll(), qPrintable(model.lastError().text()));
    QCOMPARE(remarksInFile(stored.at(0)), QString("added 4"));
    QCOMPARE(remarksInFile(stored.at(1)), QString("added 5"));
    QCOMPARE(remarksInFile(2), QString("edited"));
    QCOMPARE(countInFile("remarks = 'other program'"), taken);
    QCOMPARE(countInFile("remarks = 'other program' AND id IN (4, 5)"), taken);
    QCOMPARE(countInFile("1"), 5 + taken);
    QCOMPARE(dropped.count(), 0);
    QVERIFY(!model.isDirty());
    QCOMPARE(model.rowCount(), 5 + taken);
}

void TestKvTableModel::backgroundWriteKeepsEditsMadeMeanwhile_data()
{
    QTest::addColumn<bool>("written");
    QTest::newRow("the write is committed") << true;
    QTest::newRow("the write fails") << false;
}

// A trip inserted before trip 2, the others renumbered by a write on a thread of its own; the
// user edits a renumbered trip and the new one meanwhile. The renumbering is the model's own:
// whether the write is committed or not, the edit of the renumbered trip is kept. A failed
// write takes the new trip away, and its edit with it, which is told.
void TestKvTableModel::backgroundWriteKeepsEditsMadeMeanwhile()
{
    QFETCH(bool, written);
    const QString file = m_dir.filePath(QStringLiteral("write%1.kvdl").arg(written));
    QVERIFY(buildNumberedLibrary(file, 5, 0));
    QVERIFY(openDatabase(file));
    kvTableModel model(nullptr, QSqlDatabase::database());
    model.setTable("records");
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    const int sortid = model.fieldIndex("sortid");
    model.setSort(sortid, Qt::AscendingOrder);
    QVERIFY(model.select());
    QVERIFY(model.adoptInsertedRow(1, {{0, 6}}, sortid));
    int failures = 0;
    model.writeInBackground(
        [written](QSqlDatabase db) {
            QSqlQuery query(db);
            return query.exec("UPDATE records SET sortid = sortid + 1 WHERE sortid >= 2") &&
                   query.exec("INSERT INTO records (id, sortid) VALUES (6, 2)") && written;
        },
        this, [&failures] { ++failures; });
    const int remarks = model.fieldIndex("remarks");
    QCOMPARE(model.index(rowOf(model, 3), sortid).data().toInt(), 4);
    QVERIFY(model.setData(model.index(rowOf(model, 3), remarks), "kept"));
    QVERIFY(model.setData(model.index(rowOf(model, 6), remarks), "on the new trip"));
    QSignalSpy dropped(&model, &kvTableModel::editsDroppedAtSave);

    kvTableModel::waitForWrites();
    QCOMPARE(model.rowCount(), written ? 6 : 5);
    QCOMPARE(model.index(rowOf(model, 3), remarks).data().toString(), QString("kept"));
    QCOMPARE(model.index(rowOf(model, 3), sortid).data().toInt(), written ? 4 : 3);
    QCOMPARE(model.droppedEdits(), written ? 0 : 1);
    QCOMPARE(dropped, written ? QList<QVariantList>{} : QList<QVariantList>{{1}});
    if (!written)
        QTRY_COMPARE(failures, 1);

    QVERIFY(model.submitAll());
    QCOMPARE(remarksInFile(3), QString("kept"));
    QCOMPARE(countInFile(written ? "id = 3 AND sortid = 4" : "id = 3 AND sortid = 3"), 1);
    QCOMPARE(remarksInFile(6), written ? QString("on the new trip") : QString("<no row>"));
    QCOMPARE(dropped.count(), written ? 0 : 1);
    QCOMPARE(failures, written ? 0 : 1);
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
