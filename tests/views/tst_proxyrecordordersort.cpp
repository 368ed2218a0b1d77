// A record proxy sorting rows that the library already gives in order compares their places
// instead of their numbers. Its order must be exactly what the sort by numbers gives: the tests
// sort a table model's rows through the proxy and compare with a stable sort of the numbers
// the model shows, from the same starting order, for rows in order, in reverse, out of order,
// with equal numbers, numbers a double cannot tell apart, both directions, a search active and
// edits.
#include "support/kvtestmain.h"

#include "library/kvtablemodel.h"
#include "views/kvproxymodelbase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Connection name for each data row's database; cleanup removes it after every row so the next row
// can add a connection of the same name again.
const QString Connection = QStringLiteral("recordordersort");
// Column indexes into table t as created below: id is 0, place is 1, number is 2 and tag is 3.
constexpr int KeyColumn = 2;
constexpr int TagColumn = 3;
// Beyond this two integers can be one double.
constexpr qlonglong Exact = qlonglong(1) << 53;

struct Edit
{
    int row = -1;
    QVariant value;
    bool afterSort = false;
};

// What sorting the given source rows by the model's numbers in the column gives: a stable sort
// (greater-than for descending), from the order the rows are in.
void referenceSort(QList<int> &rows, const QAbstractItemModel &model, int column,
                   Qt::SortOrder order)
{
    // Each comparison reads the number the model shows, edits still pending included; an empty
    // value or a text such as "x" converts to 0 and ranks as 0.
    auto key = [&](int row) { return model.data(model.index(row, column)).toDouble(); };
    // Descending compares key(b) < key(a) rather than reversing the ascending result, so equal
    // numbers keep their relative order in both directions. Example: two rows with 20 stay in the
    // order they had before this sort.
    if (order == Qt::AscendingOrder)
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(a) < key(b); });
    else
        std::stable_sort(rows.begin(), rows.end(), [&](int a, int b) { return key(b) < key(a); });
}

// Reads the proxy's current order back as source rows, one per proxy row; column 0 is enough
// because rows map as a whole.
QList<int> proxyOrder(const QSortFilterProxyModel &proxy)
{
    QList<int> rows;
    for (int r = 0; r < proxy.rowCount(); ++r)
        rows << proxy.mapToSource(proxy.index(r, 0)).row();
    return rows;
}

} // namespace

class TestProxyRecordOrderSort : public QObject
{
    Q_OBJECT
private:
    // Holds one SQLite file per data row, named after the data tag, so no row sees another row's
    // table.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void cleanup();
    void sameOrderAsSortingByNumbers_data();
    void sameOrderAsSortingByNumbers();
};

void TestProxyRecordOrderSort::cleanup()
{
    QSqlDatabase::removeDatabase(Connection);
}

// Each row gives one number per table row, the column to sort (1 for place, 2 for number), a list
// of sorts applied one after another, a fixed search on the tag, and an optional edit: editRow -1
// means none, editAfterSort chooses whether it happens before or after the sorts.
void TestProxyRecordOrderSort::sameOrderAsSortingByNumbers_data()
{
    QTest::addColumn<QVariantList>("keys");
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("orders");
    QTest::addColumn<QString>("search");
    QTest::addColumn<int>("editRow");
    QTest::addColumn<QVariant>("editValue");
    QTest::addColumn<bool>("editAfterSort");

    const QVariantList rising{10, 20, 30, 40, 50, 60};
    const QList<int> up{Qt::AscendingOrder};
    const QList<int> down{Qt::DescendingOrder};
    const QList<int> upDown{Qt::AscendingOrder, Qt::DescendingOrder};
    const QList<int> downUp{Qt::DescendingOrder, Qt::AscendingOrder};
    const QVariant none;

    QTest::newRow("in order, ascending") << rising << KeyColumn << up << "" << -1 << none << false;
    QTest::newRow("in order, descending")
        << rising << KeyColumn << down << "" << -1 << none << false;
    QTest::newRow("in order, ascending then descending")
        << rising << KeyColumn << upDown << "" << -1 << none << false;
    // With column 1 the keys are stored as the place, so the model loads them already ascending
    // (1, 2, 3, 5, 7, 9) and the sorts then reorder that column itself.
    QTest::newRow("the load's own order column")
        << QVariantList{5, 1, 9, 2, 7, 3} << 1 << downUp << "" << -1 << none << false;
    QTest::newRow("in reverse order, ascending")
        << QVariantList{60, 50, 40, 30, 20, 10} << KeyColumn << up << "" << -1 << none << false;
    QTest::newRow("in reverse order, ascending then descending")
        << QVariantList{60, 50, 40, 30, 20, -10} << KeyColumn << upDown << "" << -1 << none
        << false;
    // The search "odd" keeps the rows with even insertion index, here the numbers 60, 40 and 20.
    QTest::newRow("in reverse order, a search active")
        << QVariantList{60, 50, 40, 30, 20, 10} << KeyColumn << downUp << "odd" << -1 << none
        << false;
    QTest::newRow("equal numbers in reverse order")
        << QVariantList{60, 50, 50, 40, 30} << KeyColumn << upDown << "" << -1 << none << false;
    QTest::newRow("falling integers one double")
        << QVariantList{Exact + 3, Exact + 2, Exact + 1, Exact, Exact - 1} << KeyColumn << upDown
        << "" << -1 << none << false;
    // Row 1 holds 50 and becomes 5, the smallest number, so after the edit it must move to the top
    // of the ascending order.
    QTest::newRow("in reverse order, an edit after the sort")
        << QVariantList{60, 50, 40, 30, 20, 10} << KeyColumn << up << "" << 1 << QVariant(5)
        << true;
    QTest::newRow("negative numbers in order")
        << QVariantList{-30, -2, 0, 7, 1000} << KeyColumn << downUp << "" << -1 << none << false;
    QTest::newRow("out of order") << QVariantList{30, 10, 60, 20, 50, 40} << KeyColumn << upDown
                                  << "" << -1 << none << false;
    QTest::newRow("equal numbers, ascending then descending")
        << QVariantList{10, 20, 20, 30, 30, 40} << KeyColumn << upDown << "" << -1 << none << false;
    QTest::newRow("equal numbers, descending then ascending")
        << QVariantList{10, 20, 20, 30, 30, 40} << KeyColumn << downUp << "" << -1 << none << false;
    QTest::newRow("rising integers one double")
        << QVariantList{Exact - 1, Exact, Exact + 1, Exact + 2, Exact + 3} << KeyColumn << upDown
        << "" << -1 << none << false;
    QTest::newRow("rising integers one negative double")
        << QVariantList{-Exact - 3, -Exact - 2, -Exact - 1, -Exact} << KeyColumn << upDown << ""
        << -1 << none << false;
    QTest::newRow("an empty number") << QVariantList{10, 20, QVariant(), 40, 50} << KeyColumn
                                     << upDown << "" << -1 << none << false;
    QTest::newRow("a text among numbers") << QVariantList{10, 20, QStringLiteral("x"), 40, 50}
                                          << KeyColumn << upDown << "" << -1 << none << false;
    QTest::newRow("a search active")
        << rising << KeyColumn << upDown << "even" << -1 << none << false;
    QTest::newRow("a search active, out of order")
        << QVariantList{30, 10, 60, 20, 50, 40} << KeyColumn << downUp << "even" << -1 << none
        << false;
    // Source row 1 holds 20 and becomes 55, which falls between 50 and 60; the edit is only
    // pending, so the sorts must use the value the model shows rather than the stored one.
    QTest::newRow("an edit pending before the sort")
        << rising << KeyColumn << upDown << "" << 1 << QVariant(55) << false;
    // Row 0 becomes 30, equal to row 2, so the tie must keep the order the rows had before each
    // sort.
    QTest::newRow("an edit pending to an equal number")
        << rising << KeyColumn << downUp << "" << 0 << QVariant(30) << false;
    QTest::newRow("an edit after the sort")
        << rising << KeyColumn << up << "" << 0 << QVariant(45) << true;
    QTest::newRow("an edit after a descending sort")
        << rising << KeyColumn << down << "" << 5 << QVariant(15) << true;
}

void TestProxyRecordOrderSort::sameOrderAsSortingByNumbers()
{
    QFETCH(QVariantList, keys);
    QFETCH(int, column);
    QFETCH(QList<int>, orders);
    QFETCH(QString, search);
    QFETCH(int, editRow);
    QFETCH(QVariant, editValue);
    QFETCH(bool, editAfterSort);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) +
                                          QStringLiteral(".sqlite")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The place column fixes the model's load order; number holds the keys being sorted; tag
        // is what the search filters on.
        QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, place INTEGER, "
                                      "number INTEGER, tag TEXT)")));
        for (int i = 0; i < keys.size(); ++i) {
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?)")));
            // Ids start at 100 so they never match a place or a row number.
            q.addBindValue(100 + i);
            // The load's order: the column's own numbers when it is the one sorted by.
            q.addBindValue(column == 1 ? keys.at(i) : QVariant(i + 1));
            q.addBindValue(keys.at(i));
            // Odd insertion indexes get "even" and even ones get "odd", so each search keeps every
            // second row.
            q.addBindValue(i % 2 ? QStringLiteral("even") : QStringLiteral("odd"));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }

    // The model sorts by place ascending when it selects, so source row r is insertion row r
    // whenever column 2 is being sorted.
    kvTableModel model(nullptr, QSqlDatabase::database(Connection));
    model.setTable(QStringLiteral("t"));
    // Manual submit keeps each setData in the model's cache, so the edits stay pending and the
    // database file never changes.
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    model.setSort(1, Qt::AscendingOrder);
    QVERIFY(model.select());
    QCOMPARE(model.rowCount(), keys.size());

    kvProxyModelBase proxy;
    proxy.setSourceModel(&model);
    proxy.setFilterKeyColumn(TagColumn);
    // The filter works on the tag column with a fixed string; an empty search accepts every row.
    proxy.setFilterFixedString(search);

    // Before any sort the proxy shows the accepted source rows in source order, which is what this
    // first check relies on.
    QList<int> expected;
    for (int r = 0; r < model.rowCount(); ++r) {
        if (search.isEmpty() || model.data(model.index(r, TagColumn)).toString() == search)
            expected << r;
    }
    QCOMPARE(proxyOrder(proxy), expected);

    if (editRow >= 0 && !editAfterSort)
        QVERIFY(model.setData(model.index(editRow, column), editValue));
    // expected carries over from one sort to the next, so each stable reference sort starts from
    // the order the previous sort produced, just as the proxy does.
    for (int order : orders) {
        proxy.sort(column, Qt::SortOrder(order));
        referenceSort(expected, model, column, Qt::SortOrder(order));
        QCOMPARE(proxyOrder(proxy), expected);
    }
    if (editRow >= 0 && editAfterSort) {
        // The proxy places the changed row again; with distinct numbers there is one order.
        QVERIFY(model.setData(model.index(editRow, column), editValue));
        referenceSort(expected, model, column, proxy.sortOrder());
        QCOMPARE(proxyOrder(proxy), expected);
    }
}

KV_TEST_MAIN(TestProxyRecordOrderSort)
#include "tst_proxyrecordordersort.moc"
