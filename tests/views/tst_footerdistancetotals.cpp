// The footer's distance totals of a trip page must be exactly what summing the page's rows one
// by one gives: each trip's type as the model's value gives it to toInt(), its kilometres to
// toDouble(), summed in the page's order (a sum of doubles depends on it). The tests compare the
// proxy's totals bit for bit with that reference on a table of pages: loaded rows, pending
// edits, a folder, both sort directions, cells of every kind the file can hold.
#include "support/kvtestmain.h"

#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "views/kvmileagelogproxymodel.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <bit>

namespace {

const QString Connection = QStringLiteral("footerdistancetotals");
using Totals = kvMileagelogProxyModel::DistanceTotals;
constexpr int SortIdColumn = 1;
constexpr int DateColumn = 2;
constexpr int NumberColumn = 3;
constexpr int TypeColumn = kvMileagelogProxyModel::TypeColumn;
constexpr int StartKmColumn = kvMileagelogProxyModel::StartKmColumn;
constexpr int EndKmColumn = kvMileagelogProxyModel::EndKmColumn;

enum Edit { NoEdit, ChangeKm, ChangeType, InsertTrip, RemoveTrip, EveryEdit };

// date, type, start km, end km
QVariantList trip(const QString &date, const QVariant &type, const QVariant &startKm,
                  const QVariant &endKm)
{
    return {date, type, startKm, endKm};
}

// The totals as summing the page's rows one by one gives them, through the table's query where
// no edit is pending and through the model's data() otherwise; sourceRows in the order summed.
Totals referenceTotals(const QAbstractItemModel *model, const QList<int> &sourceRows)
{
    Totals totals;
    const auto *table = qobject_cast<const QSqlTableModel *>(model);
    QSqlQuery query;
    if (table && !table->isDirty() && table->query().isActive() && table->query().isSelect() &&
        table->record().count() > EndKmColumn)
        query = table->query();
    const bool direct = query.isActive();
    for (int s : sourceRows) {
        int type = 0;
        double distance = 0.0;
        if (direct && query.seek(s)) {
            type = query.value(TypeColumn).toInt();
            distance = query.value(EndKmColumn).toDouble() - query.value(StartKmColumn).toDouble();
        } else {
            type = model->data(model->index(s, TypeColumn)).toInt();
            distance = model->data(model->index(s, EndKmColumn)).toDouble() -
                       model->data(model->index(s, StartKmColumn)).toDouble();
        }
        totals.all += distance;
        if (type > 0 && type < 4)
            totals.byType[type] += distance;
    }
    return totals;
}

QList<int> pageRows(const QSortFilterProxyModel &proxy)
{
    QList<int> rows;
    for (int r = 0; r < proxy.rowCount(); ++r)
        rows << proxy.mapToSource(proxy.index(r, 0)).row();
    return rows;
}

bool sameBits(double a, double b)
{
    return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b);
}

bool sameTotals(const Totals &a, const Totals &b)
{
    bool same = sameBits(a.all, b.all);
    for (int type = 1; type < 4; ++type)
        same = same && sameBits(a.byType[type], b.byType[type]);
    return same;
}

QString text(const Totals &t)
{
    return QStringLiteral("all %1, type 1 %2, type 2 %3, type 3 %4")
        .arg(t.all, 0, 'g', 17)
        .arg(t.byType[1], 0, 'g', 17)
        .arg(t.byType[2], 0, 'g', 17)
        .arg(t.byType[3], 0, 'g', 17);
}

} // namespace

class TestFooterDistanceTotals : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void cleanup();
    void totalsAsSummedRowByRow_data();
    void totalsAsSummedRowByRow();
};

void TestFooterDistanceTotals::cleanup()
{
    QSqlDatabase::removeDatabase(Connection);
}

void TestFooterDistanceTotals::totalsAsSummedRowByRow_data()
{
    QTest::addColumn<QList<QVariantList>>("trips");
    // The trips' places in the record order, 1, 2, 3... when empty.
    QTest::addColumn<QList<int>>("sortIds");
    // The trips' numbers, falling in record order (100, 99, 98...) when empty.
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<int>("edit");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::addColumn<QList<int>>("folder");
    // Whether the rows as loaded give the model's values (no edit pending).
    QTest::addColumn<bool>("loaded");
    // Whether the page's sums differ when summed in reverse: the test then shows the order.
    QTest::addColumn<bool>("orderMatters");

    // Distances whose sums depend on their order: three trips of 2^53 km (forward or back),
    // where a double holds even numbers only, among trips below 1 km, which are lost when added
    // to such a sum one by one but not when their own sum comes first. Each page of the table
    // sums differently in its order, in reverse, in record order and in reverse record order.
    const double large = double(qlonglong(1) << 53);
    const QList<QVariantList> trips{
        trip("20120125", 3, 0.0, 0.15),  trip("20120115", 2, 0.0, 0.45),
        trip("20120104", 1, 0.0, large), trip("20120119", 3, 0.0, 0.45),
        trip("20120121", 1, 0.0, 0.55),  trip("20120102", 1, 0.0, 0.6),
        trip("20120113", 1, large, 0.0), trip("20120103", 2, 0.0, 0.95),
        trip("20120118", 2, large, 0.0), trip("20120126", 2, 0.0, 0.15)};
    // A page whose first two records are equal in the sort's column: in no order of records.
    const QList<QVariantList> tied{trip("20120101", 1, 0.0, large), trip("20120102", 1, 0.0, 1.5),
                                   trip("20120103", 1, 0.0, 0.6), trip("20120104", 1, 0.0, 0.6)};
    // Cells of every kind the file can hold where the numbers are read.
    const qlonglong beyondDouble = (qlonglong(1) << 53) + 1;
    const QList<QVariantList> cells{
        trip("20120101", 1, qlonglong(5), qlonglong(17)),
        trip("20120102", 2, beyondDouble, beyondDouble + 2),
        trip("20120103", 3, QStringLiteral("12.5"), QStringLiteral("100")),
        trip("20120104", 1, QStringLiteral("abc"), 4.25),
        trip("20120105", 2, QVariant(), 7.5),
        trip("20120106", 3, QByteArray("2.5"), 10.0),
        trip("20120107", qlonglong(4294967298), 1.0, 2.5),
        trip("20120108", qlonglong(2147483650), 1.0, 4.0),
        trip("20120109", QStringLiteral("2"), 1.0, 3.0),
        trip("20120110", 2.0, 1.0, 5.0),
        trip("20120111", 2.6, 0.0, 1.0),
        trip("20120112", QVariant(), 0.0, 1.0),
        trip("20120113", -1, 0.0, 9.0),
        trip("20120114", QStringLiteral("x"), 0.0, 11.0),
        trip("20120115", QByteArray("3"), 0.0, 13.0),
        trip("20120116", 1, -2.5, qlonglong(-7)),
        trip("20120117", 2, QStringLiteral(" 8.5 "), QStringLiteral("1e3"))};
    const int up = Qt::AscendingOrder;
    const int down = Qt::DescendingOrder;
    const QList<int> all;
    const QList<int> folder{1, 3, 4, 6, 8, 9};
    const QList<int> none;
    const QList<int> equalPlaces{1, 2, 2, 3, 4, 5, 5, 6, 7, 8};

    QTest::newRow("loaded, record order")
        << trips << none << none << int(NoEdit) << SortIdColumn << up << all << true << true;
    QTest::newRow("loaded, record order descending")
        << trips << none << none << int(NoEdit) << SortIdColumn << down << all << true << true;
    QTest::newRow("loaded, by date")
        << trips << none << none << int(NoEdit) << DateColumn << up << all << true << true;
    QTest::newRow("loaded, by date descending")
        << trips << none << none << int(NoEdit) << DateColumn << down << all << true << true;
    QTest::newRow("loaded, not sorted")
        << trips << none << none << int(NoEdit) << -1 << up << all << true << true;
    QTest::newRow("a folder") << trips << none << none << int(NoEdit) << SortIdColumn << up
                              << folder << true << true;
    QTest::newRow("a folder by date descending")
        << trips << none << none << int(NoEdit) << DateColumn << down << folder << true << true;
    QTest::newRow("by a number falling in record order")
        << trips << none << none << int(NoEdit) << NumberColumn << up << all << true << true;
    QTest::newRow("by a number falling in record order, descending")
        << trips << none << none << int(NoEdit) << NumberColumn << down << all << true << true;
    QTest::newRow("equal places in record order")
        << trips << equalPlaces << none << int(NoEdit) << SortIdColumn << up << all << true << true;
    QTest::newRow("equal places in record order, descending")
        << trips << equalPlaces << none << int(NoEdit) << SortIdColumn << down << all << true
        << true;
    QTest::newRow("by a number equal in the first two records")
        << tied << none << QList<int>{5, 5, 3, 1} << int(NoEdit) << NumberColumn << up << all
        << true << true;
    QTest::newRow("a changed end km pending")
        << trips << none << none << int(ChangeKm) << SortIdColumn << up << all << false << true;
    QTest::newRow("a changed type pending")
        << trips << none << none << int(ChangeType) << DateColumn << down << all << false << true;
    QTest::newRow("an inserted trip pending")
        << trips << none << none << int(InsertTrip) << DateColumn << up << all << false << true;
    QTest::newRow("a removed trip pending")
        << trips << none << none << int(RemoveTrip) << SortIdColumn << down << all << false << true;
    QTest::newRow("every kind of edit pending, a folder")
        << trips << none << none << int(EveryEdit) << DateColumn << down << folder << false << true;
    QTest::newRow("cells of every kind")
        << cells << none << none << int(NoEdit) << SortIdColumn << up << all << true << false;
    QTest::newRow("cells of every kind, by date descending")
        << cells << none << none << int(NoEdit) << DateColumn << down << all << true << false;
    QTest::newRow("cells of every kind, edits pending")
        << cells << none << none << int(EveryEdit) << DateColumn << down << all << false << false;
    QTest::newRow("no trips") << QList<QVariantList>() << none << none << int(NoEdit)
                              << SortIdColumn << up << all << true << false;
}

void TestFooterDistanceTotals::totalsAsSummedRowByRow()
{
    QFETCH(QList<QVariantList>, trips);
    QFETCH(QList<int>, sortIds);
    QFETCH(QList<int>, numbers);
    QFETCH(int, edit);
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    QFETCH(QList<int>, folder);
    QFETCH(bool, loaded);
    QFETCH(bool, orderMatters);

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
        db.setDatabaseName(
            m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".kvdl")));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The trip table's first columns, without declared types: each cell keeps the kind
        // it was given, as a file written elsewhere may hold it.
        QVERIFY(q.exec(QStringLiteral(
            "CREATE TABLE records (id INTEGER PRIMARY KEY, sortid, date, number, type, "
            "starttime, endtime, duration, startkm, finishkm, distance, remarks)")));
        for (int i = 0; i < trips.size(); ++i) {
            QVERIFY(q.prepare(QStringLiteral("INSERT INTO records (id, sortid, number, date, type, "
                                             "startkm, finishkm) VALUES (?, ?, ?, ?, ?, ?, ?)")));
            q.addBindValue(i + 1);
            q.addBindValue(sortIds.isEmpty() ? i + 1 : sortIds.at(i));
            q.addBindValue(numbers.isEmpty() ? 100 - i : numbers.at(i));
            for (const QVariant &value : trips.at(i))
                q.addBindValue(value);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }

    kvTableModel model(nullptr, QSqlDatabase::database(Connection));
    model.setTable(QStringLiteral("records"));
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    model.setSort(SortIdColumn, Qt::AscendingOrder);
    QVERIFY(model.select());
    QCOMPARE(model.rowCount(), trips.size());

    kvMileagelogProxyModel proxy;
    proxy.setSourceModel(&model);
    if (sortColumn >= 0)
        proxy.sort(sortColumn, Qt::SortOrder(order));
    if (!folder.isEmpty()) {
        auto *group = new kvProxyFilterGroup(QStringLiteral("id"), false);
        for (int id : folder)
            group->addFilter(
                new kvProxyFilterRule(QStringLiteral("id"), kvRule::Is, id, kvRule::Number));
        proxy.setFilters({group});
        QCOMPARE(proxy.rowCount(), folder.size());
    }

    if (edit == ChangeKm || edit == EveryEdit)
        QVERIFY(model.setData(model.index(1, EndKmColumn), 1.375));
    if (edit == ChangeType || edit == EveryEdit)
        QVERIFY(model.setData(model.index(2, TypeColumn), 2));
    if (edit == RemoveTrip || edit == EveryEdit)
        QVERIFY(model.removeRows(3, 1));
    if (edit == InsertTrip || edit == EveryEdit) {
        const int row = model.rowCount();
        QVERIFY(model.insertRows(row, 1));
        const QVariantList values{qlonglong(99), qlonglong(99), QStringLiteral("20120615"), 2,
                                  0.5,           0.625};
        const QList<int> columns{0,          SortIdColumn,  DateColumn,
                                 TypeColumn, StartKmColumn, EndKmColumn};
        for (int c = 0; c < columns.size(); ++c)
            QVERIFY(model.setData(model.index(row, columns.at(c)), values.at(c)));
    }
    // The rows the model loaded are read directly only while they are what it shows.
    QCOMPARE(model.storedRows() != nullptr, loaded);

    const QList<int> page = pageRows(proxy);
    const Totals expected = referenceTotals(&model, page);
    const Totals totals = proxy.distanceTotals();
    QVERIFY2(sameTotals(totals, expected),
             qPrintable(QStringLiteral("%1, expected %2").arg(text(totals), text(expected))));
    if (orderMatters) {
        const Totals reversed = referenceTotals(&model, QList<int>(page.crbegin(), page.crend()));
        QVERIFY2(!sameTotals(reversed, expected), "the trips' sums must depend on their order");
    }
    for (int type = 0; type < 4; ++type) {
        const double single = proxy.totalDistance(type);
        QVERIFY(sameBits(single, type == 0 ? expected.all : expected.byType[type]));
    }
}

KV_TEST_MAIN(TestFooterDistanceTotals)
#include "tst_footerdistancetotals.moc"
