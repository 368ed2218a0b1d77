// Inserting a trip before or after the selection brings the table model to the new numbers
// without reading the whole table again. What the model and the view then show must be what
// loading the file afresh shows: every row, every value, in the same order.
#include "support/kvtestmain.h"
#include "support/triplibrary.h"

#include "library/kvprompt.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "views/kvmileagelogview.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Trip id i + 1 gets sortids[i] (an SQL expression); the other fields vary by id.
QList<QVariantMap> tripsWithSortids(const QStringList &sortids)
{
    QList<QVariantMap> trips;
    for (int i = 0; i < sortids.size(); ++i) {
        const int id = i + 1;
        trips << QVariantMap{
            {"id", id},
            {"date", QStringLiteral("201201%1").arg(30 - 3 * id, 2, 10, QChar('0'))},
            {"startkm", 10.5 * id},
            {"remarks", id % 2 ? QVariant(QStringLiteral("Straße %1").arg(id)) : QVariant()}};
    }
    return trips;
}

bool setSortids(const QStringList &sortids)
{
    QSqlQuery q(QSqlDatabase::database());
    for (int i = 0; i < sortids.size(); ++i) {
        if (!q.exec(QStringLiteral("UPDATE records SET sortid = %1 WHERE id = %2")
                        .arg(sortids.at(i))
                        .arg(i + 1)))
            return false;
    }
    return true;
}

// Every row of a model as text: type and value of each cell, so an integer that became a
// text or a NULL that became an empty text shows.
QStringList rowsOf(const QAbstractItemModel *model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QVariant v = model->index(r, c).data(Qt::EditRole);
            cells << QStringLiteral("%1:%2%3").arg(QString::fromLatin1(v.typeName()), v.toString(),
                                                   v.isNull() ? QStringLiteral("(null)")
                                                              : QString());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

int rowOfId(const QAbstractItemModel *model, qlonglong id)
{
    for (int r = 0; r < model->rowCount(); ++r) {
        if (model->index(r, 0).data(Qt::EditRole).toLongLong() == id)
            return r;
    }
    return -1;
}

} // namespace

class TestInsertMatchesReload : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            m_asked << request.text;
            return 0;
        });
        m_asked.clear();
    }
    void cleanup() { kvprompt::setAnswerer({}); }
    void insertShowsWhatAReloadShows_data();
    void insertShowsWhatAReloadShows();

private:
    QStringList m_asked;
};

void TestInsertMatchesReload::insertShowsWhatAReloadShows_data()
{
    QTest::addColumn<QStringList>("sortids"); // of trips 1, 2, ...
    QTest::addColumn<QList<qlonglong>>("anchors");
    QTest::addColumn<bool>("after");
    QTest::addColumn<int>("sortColumn"); // of the view; -1 unsorted
    QTest::addColumn<int>("order");
    QTest::addColumn<int>("hidden"); // a trip id a search hides; 0 none
    QTest::addColumn<bool>("pendingEdit");
    QTest::addColumn<bool>("reloads"); // whether the model must read the table again

    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    const QStringList numbered{"1", "2", "3", "4", "5", "6"};
    const QStringList gaps{"10", "20", "30", "40", "50", "60"};
    // The file's order is not the ids' order, and two trips share a number.
    const QStringList shuffled{"7", "3", "3", "-2", "12", "9"};

    QTest::newRow("before the first")
        << numbered << QList<qlonglong>{1} << false << 1 << asc << 0 << false << false;
    QTest::newRow("after the last")
        << numbered << QList<qlonglong>{6} << true << 1 << asc << 0 << false << false;
    QTest::newRow("before the last")
        << numbered << QList<qlonglong>{6} << false << -1 << asc << 0 << false << false;
    QTest::newRow("after the first, gaps")
        << gaps << QList<qlonglong>{1} << true << 1 << asc << 0 << false << false;
    QTest::newRow("before, shuffled numbers")
        << shuffled << QList<qlonglong>{3} << false << 1 << asc << 0 << false << false;
    QTest::newRow("after, shuffled numbers, view by date")
        << shuffled << QList<qlonglong>{6} << true << 2 << desc << 0 << false << false;
    QTest::newRow("several selected, after")
        << numbered << QList<qlonglong>{5, 2} << true << 1 << asc << 0 << false << false;
    QTest::newRow("several selected, before, view by km descending")
        << gaps << QList<qlonglong>{5, 2} << false << 8 << desc << 0 << false << false;
    QTest::newRow("under a search")
        << numbered << QList<qlonglong>{4} << false << 1 << asc << 3 << false << false;
    QTest::newRow("edit pending") << gaps << QList<qlonglong>{2} << true << 2 << asc << 0 << true
                                  << false;
    QTest::newRow("edit pending, under a search")
        << shuffled << QList<qlonglong>{5} << false << 1 << desc << 1 << true << false;
    // Numbers that are no integers: the table is read again.
    QTest::newRow("a number stored as a fraction")
        << QStringList{"1", "2.5", "3", "4", "5", "6"} << QList<qlonglong>{3} << false << 1 << asc
        << 0 << false << true;
    QTest::newRow("a trip without a number")
        << QStringList{"1", "2", "NULL", "4", "5", "6"} << QList<qlonglong>{5} << true << 1 << asc
        << 0 << false << true;
}

void TestInsertMatchesReload::insertShowsWhatAReloadShows()
{
    QFETCH(QStringList, sortids);
    QFETCH(QList<qlonglong>, anchors);
    QFETCH(bool, after);
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    QFETCH(int, hidden);
    QFETCH(bool, pendingEdit);
    QFETCH(bool, reloads);

    kvtest::TripLibrary library(tripsWithSortids(sortids));
    QVERIFY(library.isOpen());
    QVERIFY(setSortids(sortids));
    QVERIFY(library.trips->select());
    kvMileagelogView view(library.trips);
    if (sortColumn >= 0)
        view.sortByColumn(sortColumn, Qt::SortOrder(order));
    if (hidden)
        view.setFilters(
            {new kvProxyFilterRule("id", kvRule::IsNot, QString::number(hidden), kvRule::Number)});
    QAbstractItemModel *shown = view.model();
    if (pendingEdit) {
        const int row = rowOfId(shown, 4);
        const int remarks = library.trips->fieldIndex(QStringLiteral("remarks"));
        QVERIFY(shown->setData(shown->index(row, remarks), QStringLiteral("edited")));
    }
    view.clearSelection();
    for (qlonglong id : anchors) {
        const QModelIndex cell = shown->index(rowOfId(shown, id), 0);
        QVERIFY(cell.isValid());
        view.selectionModel()->select(cell,
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    }

    QSignalSpy inserted(&view, &kvMileagelogView::recordInserted);
    QSignalSpy resets(library.trips, &QAbstractItemModel::modelReset);
    QSignalSpy rowsInserted(library.trips, &QAbstractItemModel::rowsInserted);
    if (after)
        view.insertRecordAfterSelection();
    else
        view.insertRecordBeforeSelection();
    QCOMPARE(inserted.count(), 1);
    QVERIFY(m_asked.isEmpty());
    // The pending edit was written first; only the insert itself may skip the reload.
    QCOMPARE(resets.count(), (pendingEdit ? 1 : 0) + (reloads ? 1 : 0));
    QCOMPARE(rowsInserted.count(), reloads ? 0 : 1);
    QVERIFY(!library.trips->isDirty());
    const qlonglong newId = sortids.size() + 1;
    QCOMPARE(view.currentIndex().siblingAtColumn(0).data(Qt::EditRole).toLongLong(), newId);

    // The same file loaded afresh, shown by a view sorted and searched the same way.
    kvTableModel reloaded(nullptr, QSqlDatabase::database());
    reloaded.setTable(QStringLiteral("records"));
    reloaded.setEditStrategy(QSqlTableModel::OnManualSubmit);
    reloaded.setSort(1, Qt::AscendingOrder);
    QVERIFY(reloaded.select());
    kvMileagelogView fresh(&reloaded);
    if (sortColumn >= 0)
        fresh.sortByColumn(sortColumn, Qt::SortOrder(order));
    if (hidden)
        fresh.setFilters(
            {new kvProxyFilterRule("id", kvRule::IsNot, QString::number(hidden), kvRule::Number)});

    QCOMPARE(library.trips->rowCount(), sortids.size() + 1);
    QCOMPARE(rowsOf(library.trips), rowsOf(&reloaded));
    QCOMPARE(rowsOf(shown), rowsOf(fresh.model()));
    if (pendingEdit)
        QCOMPARE(kvtest::storedTripValue(4, "remarks").toString(), QStringLiteral("edited"));
}

KV_TEST_MAIN(TestInsertMatchesReload)
#include "tst_insertmatchesreload.moc"
