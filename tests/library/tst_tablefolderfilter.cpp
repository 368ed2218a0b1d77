/*
 * Opens a fresh library in a temporary directory, inserts three trips, and checks which trips a
 * folder's filter lets through a FilterProxyModel placed over a kvTableModel that may hold an edit
 * not yet submitted. init and cleanup run around every data row, so each row starts again from the
 * same three stored trips.
 */
#include "library/kvcollectioninfo.h"
#include "library/kvdatabase.h"
#include "library/kvproxyfilter.h"
#include "library/kvsmartfilter.h"
#include "library/kvtablemodel.h"
#include "support/filterproxymodel.h"
#include "support/kvtestmain.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace kvtest;

// A folder's filter over the library's own trip model: what it reads must be what the model
// shows, pending edits included.
class TestTableFolderFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void filtersWhatTheModelShows_data();
    void filtersWhatTheModelShows();

private:
    // Created in init and deleted in cleanup only after the connection has been closed and
    // removed, so the library file outlives every use of it.
    QTemporaryDir *m_dir = nullptr;
};

void TestTableFolderFilter::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(openDatabase(m_dir->filePath("folders.kvdl")));
    QSqlQuery q(QSqlDatabase::database());
    // The remarks of trips 1 and 3 contain 'work' and those of trip 2 do not.
    for (const char *trip : {"(1, 1, 'work')", "(2, 2, 'home')", "(3, 3, 'work trip')"})
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO records (id, sortid, remarks) VALUES ") +
                        QLatin1String(trip)),
                 qPrintable(q.lastError().text()));
}

void TestTableFolderFilter::cleanup()
{
    {
        QSqlDatabase d = QSqlDatabase::database();
        d.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    delete m_dir;
    m_dir = nullptr;
}

void TestTableFolderFilter::filtersWhatTheModelShows_data()
{
    QTest::addColumn<int>("editedRow");
    QTest::addColumn<QString>("editedNote");
    QTest::addColumn<QList<int>>("shown");
    // -1 leaves the model unedited. Otherwise editedRow is a model row, and since sortid equals id
    // here and the model is sorted on it, row r is trip r + 1.
    QTest::newRow("as stored") << -1 << QString() << QList<int>{1, 3};
    QTest::newRow("edit brings a trip in") << 1 << "to work" << QList<int>{1, 2, 3};
    QTest::newRow("edit takes a trip out") << 0 << "home" << QList<int>{3};
}

void TestTableFolderFilter::filtersWhatTheModelShows()
{
    QFETCH(int, editedRow);
    QFETCH(QString, editedNote);
    QFETCH(QList<int>, shown);

    kvTableModel model(nullptr, QSqlDatabase::database());
    model.setTable(QStringLiteral("records"));
    // OnManualSubmit keeps the setData edit in the model and not in the file, so the expected
    // lists hold only if the filter reads the model's data.
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    model.setSort(1, Qt::AscendingOrder);
    QVERIFY2(model.select(), qPrintable(model.lastError().text()));
    QCOMPARE(model.rowCount(), 3);
    const int remarks = model.fieldIndex(QStringLiteral("remarks"));
    if (editedRow >= 0)
        QVERIFY(model.setData(model.index(editedRow, remarks), editedNote));

    const kvCollectionInfo folder(7, "Work", {kvSmartFilter("remarks", 1, 1, "work")}, 0);
    FilterProxyModel proxy;
    proxy.setSourceModel(&model);
    proxy.setFilters(folder.proxyFilters());
    QList<int> ids;
    // Column 0 of each row the proxy lets through is collected in the proxy's order, so shown must
    // match in order as well as in content.
    for (int r = 0; r < proxy.rowCount(); ++r)
        ids.append(proxy.index(r, 0).data().toInt());
    QCOMPARE(ids, shown);
}

KV_TEST_MAIN(TestTableFolderFilter)
#include "tst_tablefolderfilter.moc"
