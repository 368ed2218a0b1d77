// The table model makes its own model indexes (a proxy's sort asks for two per comparison):
// they must be the very indexes the base class makes, in every state of the model.
#include "library/kvdatabase.h"
#include "library/kvtablemodel.h"

#include "support/filledlibrary.h"
#include "support/kvtestmain.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace kvtest;

class TestKvTableModelIndex : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void cleanup() { QSqlDatabase::database().close(); }
    void indexesAreTheBaseClasses_data();
    void indexesAreTheBaseClasses();
};

void TestKvTableModelIndex::indexesAreTheBaseClasses_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("trips");
    QTest::addColumn<int>("inserted");
    QTest::addColumn<int>("removed");

    QTest::newRow("loaded") << "records" << 5 << 0 << 0;
    QTest::newRow("rows inserted, not yet written") << "records" << 5 << 3 << 0;
    QTest::newRow("rows removed, not yet written") << "records" << 5 << 0 << 2;
    QTest::newRow("empty table") << "records" << 0 << 0 << 0;
    QTest::newRow("row inserted into an empty table") << "records" << 0 << 1 << 0;
    QTest::newRow("no such table") << "nosuchtable" << 5 << 0 << 0;
}

void TestKvTableModelIndex::indexesAreTheBaseClasses()
{
    QFETCH(QString, table);
    QFETCH(int, trips);
    // Each of the six rows is built into a library with trips rows; inserted and removed are then
    // applied to the loaded model before any index is made.
    QFETCH(int, inserted);
    QFETCH(int, removed);

    QList<QVariantMap> rows;
    for (int i = 1; i <= trips; ++i)
        rows << QVariantMap{{"id", i}, {"sortid", i}};
    // Each data row gets its own file, named after its tag, so no row reads a library that another
    // row built.
    const QString file = m_dir.filePath(QStringLiteral("%1.kvdl").arg(QTest::currentDataTag()));
    // Row i is built with id and sortid both equal to i, so the last loaded row holds the number
    // trips.
    QVERIFY(buildFilledLibrary(file, rows, {}));
    QVERIFY(openDatabase(file));

    kvTableModel model(nullptr, QSqlDatabase::database());
    model.setTable(table);
    // Manual submit keeps the inserted and removed rows pending in the model, which are the states
    // the data rows name, instead of writing them to the file.
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    model.select();
    if (inserted > 0)
        QVERIFY(model.insertRows(0, inserted));
    if (removed > 0)
        QVERIFY(model.removeRows(1, removed));

    // The parent comes from the base class so that it is a valid index of this very model; when
    // the model has no cells it is invalid and repeats the first parent.
    const QModelIndex cell = model.QAbstractTableModel::index(0, 0);
    for (const QModelIndex &parent : {QModelIndex(), cell}) {
        // Rows and columns run two past each end, so negative, past-the-end and in-range positions
        // are all compared; with five rows that is rows -2 to 6.
        for (int row = -2; row <= model.rowCount() + 1; ++row) {
            for (int column = -2; column <= model.columnCount() + 1; ++column) {
                const QModelIndex made = model.index(row, column, parent);
                const QModelIndex base = model.QAbstractTableModel::index(row, column, parent);
                const QByteArray where = QStringLiteral("row %1, column %2, parent %3")
                                             .arg(row)
                                             .arg(column)
                                             .arg(parent.isValid())
                                             .toUtf8();
                QVERIFY2(made == base, where.constData());
                // Equality covers row, column, internal id and model together; this check and the
                // next name which part differs.
                QVERIFY2(made.isValid() == base.isValid(), where.constData());
                QVERIFY2(made.internalPointer() == base.internalPointer(), where.constData());
            }
        }
    }
    // What a caller reads through the indexes: the cells of the model.
    if (trips > 0 && inserted == 0 && table == QLatin1String("records"))
        QCOMPARE(model.index(trips - 1, 0).data().toInt(), trips);
}

KV_TEST_MAIN(TestKvTableModelIndex)
#include "tst_kvtablemodelindex.moc"
