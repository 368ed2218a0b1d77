/*
 * A Qt Test suite that drives the mileage-log and alert-book record views against a test trip
 * library stored in a SQL database, then checks both what the views show and what the tables hold.
 * The anonymous-namespace helpers do four jobs: build trip rows, read ids in the view's current
 * row order, select whole rows by id, and query stored sortids and folder membership straight from
 * the database. Before each test, init installs a prompt answerer that records every prompt's
 * text, and cleanup removes it afterwards. Most tests build a fresh TripLibrary and view, act
 * through the view's public slots and actions, and compare signals, stored rows and model rows.
 */
#include "support/kvtestmain.h"
#include "support/triplibrary.h"

#include "library/kvcollections.h"
#include "library/kvprompt.h"
#include "library/kvproxyfilter.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvalertbookview.h"
#include "views/kvlineeditdelegate.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QDrag>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTimer>

namespace {

// Builds one trip row whose kilometres come from its id, so id 3 gets startkm 30 and finishkm 35.
QVariantMap trip(int id, int sortid, const QString &date)
{
    return {{"id", id},
            {"sortid", sortid},
            {"date", date},
            {"startkm", 10.0 * id},
            {"finishkm", 10.0 * id + 5}};
}

// Five trips whose date order differs from their log order.
QList<QVariantMap> fiveTrips(bool gaps = false)
{
    // With gaps the sortids run 10, 20 … 50 rather than 1 … 5. The insert tests expect sortids 1
    // to 6 afterwards either way.
    const int step = gaps ? 10 : 1;
    // By date the trips run 3, 1, 5, 2, 4, while by sortid they run 1 to 5. Descending and without
    // trip 1, that is the 4, 2, 5, 3 the sort-and-search tests expect.
    return {trip(1, 1 * step, "20120105"), trip(2, 2 * step, "20120301"),
            trip(3, 3 * step, "20120102"), trip(4, 4 * step, "20120401"),
            trip(5, 5 * step, "20120201")};
}

// Reads column 0 in EditRole row by row, so the list follows whatever sorting and filtering the
// given model applies.
QList<qlonglong> modelIds(const QAbstractItemModel *model)
{
    QList<qlonglong> ids;
    for (int r = 0; r < model->rowCount(); ++r)
        ids << model->index(r, 0).data(Qt::EditRole).toLongLong();
    return ids;
}

// QList::indexOf gives -1 for an id the model does not show, and index(-1, 0) is then an invalid
// index.
int rowOfId(const QAbstractItemModel *model, qlonglong id)
{
    return int(modelIds(model).indexOf(id));
}

// Selects each id's whole row and moves the current index onto it with NoUpdate, so the selection
// is untouched and the last id in the list ends up current.
void selectIds(kvDataView &view, const QList<qlonglong> &ids)
{
    view.clearSelection();
    for (qlonglong id : ids) {
        const QModelIndex cell = view.model()->index(rowOfId(view.model(), id), 0);
        view.selectionModel()->select(cell,
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
        view.selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    }
}

// Reads sortids straight from the records table, so tests can check that the stored numbering
// stays contiguous after inserts.
QList<qlonglong> sortidsBySortid()
{
    QList<qlonglong> sortids;
    QSqlQuery q(QSqlDatabase::database());
    q.exec("SELECT sortid FROM records ORDER BY sortid");
    while (q.next())
        sortids << q.value(0).toLongLong();
    return sortids;
}

// The ids are sorted so that comparisons do not depend on the order in which the database returns
// memberships.
QList<qlonglong> folderMembers(int folder)
{
    QList<qlonglong> ids;
    for (int id : recordIdsOfCollection(folder, QSqlDatabase::database()))
        ids << id;
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A numeric rule that keeps every trip except the one with the given id.
kvProxyFilter *hideTrip(int id)
{
    return new kvProxyFilterRule("id", kvRule::IsNot, QString::number(id), kvRule::Number);
}

} // namespace

class TestRecordViews : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The answerer reads m_deleteAnswer when a prompt runs, not when it is installed, so resetting
    // it after installation still applies. Prompts with more than one button get m_deleteAnswer,
    // and single-button prompts get 0.
    void init()
    {
        m_asked.clear();
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            m_asked << request.text;
            return request.buttons.size() > 1 ? m_deleteAnswer : 0;
        });
        m_deleteAnswer = 1;
    }
    // The answerer captures this, so it is removed before the test object can be used by a later
    // prompt.
    void cleanup() { kvprompt::setAnswerer({}); }
    void construction();
    void columnsFittedWhenFirstShown();
    void recordActions_data();
    void recordActions();
    void insertNumbersTheLog_data();
    void insertNumbersTheLog();
    void insertUnderSortAndSearch();
    void addRecord();
    void deletePendingInsertUnderSortAndSearch();
    void deleteRemovesFolderMemberships();
    void failedDeleteKeepsTheTrips();
    void cancelledDeleteChangesNothing();
    void deleteInFolderKeepsTheTrips();
    void smartFolderDeletesNothing();
    void dragText();
    void getInfoShortcut();
    void viewGoesWhileItsMenuRuns_data();
    void viewGoesWhileItsMenuRuns();
    void cellEditorSignals();
    void alertActions();
    void alertDelete();
    void alertFailedDelete();
    void rendering();

private:
    // Text of every prompt in order. Tests count the entries to tell a lone confirmation from a
    // confirmation followed by an error message.
    QStringList m_asked;
    // Answer given to multi-button prompts. A test that sets it to 0 expects the delete to change
    // nothing.
    int m_deleteAnswer = 1;
};

// Checks the default wiring: the view's model is its own proxy, parented to the view and fed by
// the library's trips, with row selection, dragging and a single Ctrl+I Get Info action, and with
// no collection.
void TestRecordViews::construction()
{
    kvtest::TripLibrary library(fiveTrips());
    kvMileagelogView view(library.trips);
    QCOMPARE(view.objectName(), QString("ritregView"));
    QCOMPARE(view.model(), view.proxyModel());
    QCOMPARE(view.proxyModel()->sourceModel(), library.trips);
    QCOMPARE(view.proxyModel()->parent(), &view);
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    QVERIFY(view.dragEnabled());
    QVERIFY(view.actions().size() == 1 && view.actions().first()->text() == "Get Info");
    QCOMPARE(view.actions().first()->shortcut(), QKeySequence("Ctrl+I"));
    QCOMPARE(view.collection().kind(), int(kvCollectionInfo::None));
}

// Row names tie kind 0 to the log, 1 to a folder and 2 to a smart folder. In the data, Add is
// enabled only for the empty log, and before and after need a current trip in the log.
void TestRecordViews::recordActions_data()
{
    QTest::addColumn<int>("trips");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("current");
    QTest::addColumn<QList<bool>>("enabled"); // delete, add, before, after, info
    QTest::newRow("empty log") << 0 << 0 << false << QList<bool>{false, true, false, false, false};
    QTest::newRow("log, current") << 5 << 0 << true << QList<bool>{true, false, true, true, true};
    QTest::newRow("log, no current")
        << 5 << 0 << false << QList<bool>{false, false, false, false, false};
    QTest::newRow("folder, current")
        << 5 << 1 << true << QList<bool>{true, false, false, false, true};
    QTest::newRow("empty folder") << 0 << 1 << false
                                  << QList<bool>{false, false, false, false, false};
    QTest::newRow("smart folder") << 5 << 2 << true
                                  << QList<bool>{false, false, false, false, false};
}

void TestRecordViews::recordActions()
{
    QFETCH(int, trips);
    QFETCH(int, kind);
    QFETCH(bool, current);
    QFETCH(QList<bool>, enabled);
    // mid(0, trips) keeps the first trips entries, so 0 gives an empty library.
    kvtest::TripLibrary library(fiveTrips().mid(0, trips));
    kvMileagelogView view(library.trips);
    QList<QAction *> actions = view.recordActions();
    // Any folder kind turns inserting off, and only the smart folder kind turns every record
    // action off.
    view.setInsertDisabled(kind != 0);
    view.setRecordActionsDisabled(kind == 2);
    if (current)
        view.setCurrentIndex(view.model()->index(1, 2));
    // Fetched again after the state changes, because the enabled flags follow the state at the
    // time of the call.
    actions = view.recordActions();
    QCOMPARE(actions.size(), 5);
    QList<bool> state;
    for (QAction *a : actions)
        state << a->isEnabled();
    QCOMPARE(state, enabled);
    QCOMPARE(actions.at(0)->text(), QString("Delete selected record(s)"));
    QCOMPARE(actions.at(1)->text(), QString("Add record"));
    QCOMPARE(actions.at(2)->text(), QString("Insert new record before"));
    QCOMPARE(actions.at(3)->text(), QString("Insert new record after"));
    QCOMPARE(actions.at(4)->text(), QString("Get Info"));
}

void TestRecordViews::insertNumbersTheLog_data()
{
    QTest::addColumn<bool>("gaps");
    QTest::addColumn<bool>("after");
    QTest::addColumn<QList<qlonglong>>("order");
    // Trip 2 is the anchor, so the new trip 6 lands between 1 and 2 for before and between 2 and 3
    // for after. Starting gaps give the same order.
    QTest::newRow("before") << false << false << QList<qlonglong>{1, 6, 2, 3, 4, 5};
    QTest::newRow("after") << false << true << QList<qlonglong>{1, 2, 6, 3, 4, 5};
    QTest::newRow("before, gaps") << true << false << QList<qlonglong>{1, 6, 2, 3, 4, 5};
    QTest::newRow("after, gaps") << true << true << QList<qlonglong>{1, 2, 6, 3, 4, 5};
}

void TestRecordViews::insertNumbersTheLog()
{
    QFETCH(bool, gaps);
    QFETCH(bool, after);
    QFETCH(QList<qlonglong>, order);
    kvtest::TripLibrary library(fiveTrips(gaps));
    kvMileagelogView view(library.trips);
    // Sorting column 1 ascending makes the view's row order equal the stored order, so the model
    // check below can reuse the expected list.
    view.sortByColumn(1, Qt::AscendingOrder);
    selectIds(view, {2});
    QSignalSpy inserted(&view, &kvMileagelogView::recordInserted);
    if (after)
        view.insertRecordAfterSelection();
    else
        view.insertRecordBeforeSelection();
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(kvtest::storedTripIdsBySortid(), order);
    // Renumbering leaves 1 to 6 even when the log started at 10 … 50.
    QCOMPARE(sortidsBySortid(), (QList<qlonglong>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(modelIds(view.model()), order);
    // The new trip becomes the current row, and inserting asks no question.
    QCOMPARE(view.currentIndex().siblingAtColumn(0).data(Qt::EditRole).toInt(), 6);
    QVERIFY(m_asked.isEmpty());
}

void TestRecordViews::insertUnderSortAndSearch()
{
    kvtest::TripLibrary library(fiveTrips(true));
    kvMileagelogView view(library.trips);
    // The view shows 4, 2, 5, 3, yet the insert is placed by whole-log order, not by view order.
    view.sortByColumn(2, Qt::DescendingOrder);
    view.setFilters({hideTrip(1)});
    QCOMPARE(modelIds(view.model()), (QList<qlonglong>{4, 2, 5, 3}));
    // A pending edit is written with the insert, not lost.
    QVERIFY(view.model()->setData(view.model()->index(rowOfId(view.model(), 5), 22), "kept"));
    selectIds(view, {3});
    view.insertRecordBeforeSelection();
    QCOMPARE(kvtest::storedTripIdsBySortid(), (QList<qlonglong>{1, 2, 6, 3, 4, 5}));
    QCOMPARE(sortidsBySortid(), (QList<qlonglong>{1, 2, 3, 4, 5, 6}));
    QCOMPARE(kvtest::storedTripValue(5, "remarks").toString(), QString("kept"));
    QVERIFY(!library.trips->isDirty());
    QCOMPARE(view.currentIndex().siblingAtColumn(0).data(Qt::EditRole).toInt(), 6);

    // Trip 3 and trip 2 are selected, and selectIds leaves trip 2 current. The new trip 7 lands
    // right after trip 3.
    selectIds(view, {3, 2});
    view.insertRecordAfterSelection();
    QCOMPARE(kvtest::storedTripIdsBySortid(), (QList<qlonglong>{1, 2, 6, 3, 7, 4, 5}));

    // Without a selection the current cell's trip is the anchor.
    view.clearSelection();
    // The current cell is trip 4 with nothing selected, so the new trip 8 goes just before 4.
    view.selectionModel()->setCurrentIndex(view.model()->index(rowOfId(view.model(), 4), 3),
                                           QItemSelectionModel::NoUpdate);
    QVERIFY(view.selectionModel()->selectedIndexes().isEmpty());
    view.insertRecordBeforeSelection();
    QCOMPARE(kvtest::storedTripIdsBySortid(), (QList<qlonglong>{1, 2, 6, 3, 7, 8, 4, 5}));
}

void TestRecordViews::addRecord()
{
    {
        kvtest::TripLibrary library;
        kvMileagelogView view(library.trips);
        QSignalSpy inserted(&view, &kvMileagelogView::recordInserted);
        // Entry 1 is Add record. The empty library gives id 1 with sortid 1, which is stored only
        // after submitAll.
        view.recordActions().at(1)->trigger();
        QCOMPARE(inserted.count(), 1);
        QVERIFY(library.trips->submitAll());
        QCOMPARE(kvtest::storedTripIdsBySortid(), QList<qlonglong>{1});
        QCOMPARE(kvtest::storedTripValue(1, "sortid").toInt(), 1);
    }
    // Under a search that hides every trip the numbers still follow the whole log.
    kvtest::TripLibrary library(fiveTrips(true));
    kvMileagelogView view(library.trips);
    // No trip has remarks "none", so the view is empty, yet Add stays enabled.
    view.setFilters({new kvProxyFilterRule("remarks", kvRule::Is, "none", kvRule::Text)});
    QCOMPARE(view.model()->rowCount(), 0);
    QVERIFY(view.recordActions().at(1)->isEnabled());
    view.addRecord();
    QVERIFY(library.trips->submitAll());
    QCOMPARE(kvtest::storedTripIdsBySortid(), (QList<qlonglong>{1, 2, 3, 4, 5, 6}));
    // The new trip gets 51, one past the largest stored sortid 50, rather than a number based on
    // the empty view.
    QCOMPARE(kvtest::storedTripValue(6, "sortid").toInt(), 51);
}

void TestRecordViews::deletePendingInsertUnderSortAndSearch()
{
    kvtest::TripLibrary library(fiveTrips());
    kvMileagelogView view(library.trips);
    // The added trip stays unsubmitted. Under the descending sort below it shows last, after 4, 2,
    // 5, 3.
    view.addRecord(); // pending trip 6, no date
    QVERIFY(library.trips->isDirty());
    view.sortByColumn(2, Qt::DescendingOrder);
    view.setFilters({hideTrip(1)});
    QCOMPARE(modelIds(view.model()), (QList<qlonglong>{4, 2, 5, 3, 6}));
    selectIds(view, {6, 2});
    QSignalSpy removed(&view, &kvDataView::recordsRemoved);
    // One confirmation removes stored trip 2 and drops the pending trip 6, leaving four rows in
    // the source model.
    view.removeRecords();
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(kvtest::storedTripIdsBySortid(), (QList<qlonglong>{1, 3, 4, 5}));
    QCOMPARE(modelIds(view.model()), (QList<qlonglong>{4, 5, 3}));
    QCOMPARE(library.trips->rowCount(), 4);
}

void TestRecordViews::deleteRemovesFolderMemberships()
{
    kvtest::TripLibrary library(fiveTrips());
    QSqlDatabase db = QSqlDatabase::database();
    const int folder = addCollection("Work", db);
    addRecordToCollection(folder, 2, db);
    addRecordToCollection(folder, 3, db);
    kvMileagelogView view(library.trips);
    selectIds(view, {2});
    // Deleting trip 2 also removes its membership, so only trip 3 stays in the folder.
    view.removeRecords();
    QCOMPARE(kvtest::storedTripIdsBySortid(), (QList<qlonglong>{1, 3, 4, 5}));
    QCOMPARE(folderMembers(folder), QList<qlonglong>{3});
}

void TestRecordViews::failedDeleteKeepsTheTrips()
{
    kvtest::TripLibrary library(fiveTrips());
    QSqlDatabase db = QSqlDatabase::database();
    const int folder = addCollection("Work", db);
    addRecordToCollection(folder, 2, db);
    // SQLite's RAISE(ABORT) makes the delete of trip 4 fail.
    QVERIFY(QSqlQuery(db).exec("CREATE TRIGGER keep BEFORE DELETE ON records WHEN old.id = 4 "
                               "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    kvMileagelogView view(library.trips);
    selectIds(view, {2, 4});
    QSignalSpy removed(&view, &kvDataView::recordsRemoved);
    // The delete is all or nothing: trip 2 and its folder membership survive alongside trip 4. The
    // two prompts are the confirmation and the failure message.
    view.removeRecords();
    QCOMPARE(removed.count(), 0);
    QCOMPARE(m_asked.size(), 2);
    QCOMPARE(m_asked.last(),
             QString("The selected records could not be deleted from the library."));
    QCOMPARE(kvtest::storedTripIdsBySortid(), (QList<qlonglong>{1, 2, 3, 4, 5}));
    QCOMPARE(folderMembers(folder), QList<qlonglong>{2});
    // The rows are back as they were, not marked for deletion at the next submit.
    QVERIFY(!library.trips->isDirty());
    QCOMPARE(modelIds(view.model()), (QList<qlonglong>{1, 2, 3, 4, 5}));
}

void TestRecordViews::cancelledDeleteChangesNothing()
{
    kvtest::TripLibrary library(fiveTrips());
    kvMileagelogView view(library.trips);
    selectIds(view, {2});
    QSignalSpy removed(&view, &kvDataView::recordsRemoved);
    QSignalSpy inactive(&view, qOverload<QWidget *>(&kvDataView::widgetBecameInactive));
    // A 0 answer to the confirmation leaves the trips as they were, with no removal or inactive
    // signal and the model clean.
    m_deleteAnswer = 0;
    view.removeRecords();
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(inactive.count(), 0);
    QVERIFY(!library.trips->isDirty());
    QCOMPARE(view.model()->rowCount(), 5);
}

void TestRecordViews::deleteInFolderKeepsTheTrips()
{
    kvtest::TripLibrary library(fiveTrips());
    QSqlDatabase db = QSqlDatabase::database();
    const int folder = addCollection("Work", db);
    for (int id : {2, 3, 5})
        addRecordToCollection(folder, id, db);
    // A second, unfiltered view on the same trips shows that deleting from the folder view keeps
    // the trips.
    kvMileagelogView main(library.trips);
    kvMileagelogView view(library.trips);
    view.setCollection(loadCollection(folder, db));
    view.setInsertDisabled(true);
    QCOMPARE(modelIds(view.model()), (QList<qlonglong>{2, 3, 5}));
    selectIds(view, {5, 2});
    QSignalSpy removed(&view, &kvDataView::recordsRemoved);
    // Only memberships of 5 and 2 go, leaving 3 in the folder, while all five trips stay stored
    // and shown in main.
    view.removeRecords();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(folderMembers(folder), QList<qlonglong>{3});
    QCOMPARE(modelIds(view.model()), QList<qlonglong>{3});
    QCOMPARE(main.model()->rowCount(), 5);
    QCOMPARE(kvtest::storedTripIdsBySortid().size(), 5);
}

void TestRecordViews::smartFolderDeletesNothing()
{
    kvtest::TripLibrary library(fiveTrips());
    QSqlDatabase db = QSqlDatabase::database();
    // A folder whose id equals the smart folder's keeps its members.
    const int smart = addSmartCollection(
        kvCollectionInfo(-1, "All", {kvSmartFilter("id", kvRule::GreaterThan, kvRule::Number, "0")},
                         0),
        db);
    int folder = 0;
    // Adds plain folders until one gets the smart folder's id. The folder >= 0 test ends the loop
    // if adding fails with a negative id.
    while (folder < smart && folder >= 0)
        folder = addCollection("Work", db);
    QCOMPARE(folder, smart);
    addRecordToCollection(folder, 2, db);
    kvMileagelogView view(library.trips);
    view.setCollection(loadSmartCollection(smart, db));
    view.setRecordActionsDisabled(true);
    selectIds(view, {2});
    QSignalSpy removed(&view, &kvDataView::recordsRemoved);
    // With record actions disabled, removeRecords asks nothing and emits nothing. Trip 2 stays in
    // the plain folder that shares the smart folder's id.
    view.removeRecords();
    QCOMPARE(removed.count(), 0);
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(folderMembers(folder), QList<qlonglong>{2});
}

void TestRecordViews::dragText()
{
    QList<QVariantMap> trips;
    for (int id : {7, 12, 30, 41})
        trips << trip(id, id, "20120101");
    kvtest::TripLibrary library(trips);
    kvMileagelogView view(library.trips);
    // With nothing selected there is no text and createDrag returns null.
    QVERIFY(view.dragText().isEmpty());
    QVERIFY(!view.createDrag());

    selectIds(view, {12, 7, 30});
    // Each id is followed by a colon, in the order the rows were selected, not in row order.
    QCOMPARE(view.dragText(), QByteArray("12:7:30:"));
    std::unique_ptr<QDrag> drag(view.createDrag());
    QVERIFY(drag);
    QCOMPARE(drag->source()->objectName(), QString("ritregView"));
    QCOMPARE(drag->mimeData()->formats(), QStringList{"application/x-mileagelog-records"});
    QCOMPARE(drag->mimeData()->data("application/x-mileagelog-records"), QByteArray("12:7:30:"));
    QCOMPARE(drag->hotSpot(), QPoint(30, 10));
    QSignalSpy ended(&view, &kvMileagelogView::dragEnded);
    // Destroying the drag emits dragEnded exactly once.
    drag.reset();
    QCOMPARE(ended.count(), 1);

    // Three cells of one row are one trip.
    view.clearSelection();
    const int row = rowOfId(view.model(), 41);
    // Selecting cells in columns 3, 5 and 8 of one row still counts that row's trip once.
    for (int c : {3, 5, 8})
        view.selectionModel()->select(view.model()->index(row, c), QItemSelectionModel::Select);
    QCOMPARE(view.dragText(), QByteArray("41:"));
}

void TestRecordViews::viewGoesWhileItsMenuRuns_data()
{
    QTest::addColumn<bool>("alerts");
    QTest::newRow("trip view") << false;
    QTest::newRow("alert view") << true;
}

// A view deleted while its context menu runs (by whatever that menu's loop runs meanwhile): the
// menu goes with it and its loop returns, without a crash.
void TestRecordViews::viewGoesWhileItsMenuRuns()
{
    QFETCH(bool, alerts);
    QList<QVariantMap> alertRows;
    for (int i = 1; i <= 3; ++i)
        alertRows << QVariantMap{{"id", i}, {"sortid", i}, {"speed", 10 * i}};
    kvtest::TripLibrary library(fiveTrips(), alertRows);
    kvAlertBookProxyModel alertProxy;
    alertProxy.setSourceModel(library.alerts);
    QWidget window;
    kvDataView *view = nullptr;
    if (alerts) {
        view = new kvAlertBookView(&window);
        view->setModel(&alertProxy);
    } else {
        view = new kvMileagelogView(library.trips, &window);
    }
    window.resize(600, 300);
    view->resize(600, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    selectIds(*view, {2});
    // The point is the centre of cell (0, 2) in window coordinates, because the mouse events go to
    // the window handle.
    const QPoint at =
        view->viewport()->mapTo(&window, view->visualRect(view->model()->index(0, 2)).center());

    QPointer<QMenu> menu;
    QTimer poll;
    // Runs inside the menu's own event loop. The menu guard makes it act only on the first tick
    // that finds an active QMenu. It then releases the button and deletes the view out from under
    // the open menu.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (menu || !qobject_cast<QMenu *>(QApplication::activePopupWidget()))
            return;
        menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, at);
        delete view;
    });
    poll.start(10);
    // Returns once the menu's loop has.
    QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, at);
    // After the menu's loop returns, the window has no data view left and the QPointer shows the
    // menu was destroyed too.
    QVERIFY(!window.findChild<kvDataView *>());
    QVERIFY(menu.isNull());
}

void TestRecordViews::getInfoShortcut()
{
    kvtest::TripLibrary library(fiveTrips());
    QWidget window;
    auto *view = new kvMileagelogView(library.trips, &window);
    window.resize(600, 300);
    view->resize(600, 300);
    window.show();
    // The shortcut needs an active window and a focused view to reach the action.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    QTRY_VERIFY(view->hasFocus());
    QSignalSpy requested(view, &kvMileagelogView::getInfoRequested);
    selectIds(*view, {4, 3});
    QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(requested.count(), 1);
    // The request carries the row of trip 4, the first id selected, although selectIds left trip 3
    // current.
    QCOMPARE(requested.at(0).at(0).toInt(), rowOfId(view->model(), 4));

    // Disabled by the last state check: the shortcut does nothing.
    view->setRecordActionsDisabled(true);
    // The disabled flag takes effect only when recordActions recomputes the state. The first key
    // press then emits nothing, which is why the count below is 2.
    view->recordActions();
    QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
    view->setRecordActionsDisabled(false);
    view->recordActions();
    QTest::keyClick(view, Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(requested.count(), 2);
}

void TestRecordViews::cellEditorSignals()
{
    kvtest::TripLibrary library(fiveTrips());
    kvLineEditDelegate delegate;
    kvMileagelogView view(library.trips);
    // Column 22 gets the line-edit delegate, so edit opens a QLineEdit there.
    view.setItemDelegateForColumn(22, &delegate);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy active(&view, &kvDataView::widgetBecameActive);
    QSignalSpy inactive(&view, qOverload<QWidget *>(&kvDataView::widgetBecameInactive));
    QSignalSpy selection(&view, qOverload<int, int>(&kvDataView::signalSelectionChanged));
    const QModelIndex cell = view.model()->index(1, 22);
    view.edit(cell);
    QCOMPARE(active.count(), 1);
    // The editor reported by widgetBecameActive is the same widget the view holds for that cell.
    auto *editor = qobject_cast<QLineEdit *>(active.at(0).at(0).value<QWidget *>());
    QVERIFY(editor);
    QCOMPARE(editor, view.indexWidget(cell));
    editor->setText("typed");
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits and closes the editor, and the inactive signal may come after the key event,
    // so the count is polled.
    QTRY_COMPARE(inactive.count(), 1);
    QCOMPARE(inactive.at(0).at(0).value<QWidget *>(), editor);
    QCOMPARE(selection.count(), 1);
    QCOMPARE(selection.at(0).at(1).toInt(), 5);
    // The typed text reaches row 1, column 22 of the source trips model.
    QCOMPARE(library.trips->index(1, 22).data().toString(), QString("typed"));
}

void TestRecordViews::alertActions()
{
    kvtest::TripLibrary empty;
    kvAlertBookProxyModel emptyProxy;
    emptyProxy.setSourceModel(empty.alerts);
    kvAlertBookView emptyView;
    emptyView.setModel(&emptyProxy);
    // An alert view offers only a delete action, and it is off while there are no alerts.
    QCOMPARE(emptyView.recordActions().size(), 1);
    QVERIFY(!emptyView.recordActions().first()->isEnabled());
}

void TestRecordViews::alertDelete()
{
    QList<QVariantMap> alerts;
    for (int i = 1; i <= 5; ++i)
        alerts << QVariantMap{{"id", i}, {"sortid", i}, {"speed", 10 * i}};
    kvtest::TripLibrary library({}, alerts);
    kvAlertBookProxyModel proxy;
    proxy.setSourceModel(library.alerts);
    kvAlertBookView view;
    view.setModel(&proxy);
    // Sorted descending on column 5, the alerts that survive show as 3 then 1.
    view.sortByColumn(5, Qt::DescendingOrder);
    QAction *remove = view.recordActions().first();
    QVERIFY(!remove->isEnabled());
    selectIds(view, {2, 4, 5});
    QVERIFY(view.recordActions().first()->isEnabled());
    QSignalSpy removed(&view, &kvDataView::recordsRemoved);
    // The action pointer taken before selecting still deletes, after recordActions has refreshed
    // its state. The alertbook table keeps two rows.
    remove->trigger();
    QCOMPARE(removed.count(), 1);
    QCOMPARE(modelIds(&proxy), (QList<qlonglong>{3, 1}));
    QSqlQuery q(QSqlDatabase::database());
    QVERIFY(q.exec("SELECT count(*) FROM records_alertbook") && q.next());
    QCOMPARE(q.value(0).toInt(), 2);

    // Every cell of two rows is two alerts.
    view.clearSelection();
    for (int c = 0; c < proxy.columnCount(); ++c) {
        view.selectionModel()->select(proxy.index(0, c), QItemSelectionModel::Select);
        view.selectionModel()->select(proxy.index(1, c), QItemSelectionModel::Select);
    }
    // Every cell of two rows still gives one id per row, so the later removeRecords deletes both
    // and emits a second time.
    QCOMPARE(view.dragText(), QString("3:1:"));
    view.removeRecords();
    QCOMPARE(proxy.rowCount(), 0);
    QCOMPARE(removed.count(), 2);
}

void TestRecordViews::alertFailedDelete()
{
    kvtest::TripLibrary library({}, {{{"id", 1}, {"sortid", 1}}, {{"id", 2}, {"sortid", 2}}});
    // This trigger makes every alert delete fail.
    QVERIFY(QSqlQuery(QSqlDatabase::database())
                .exec("CREATE TRIGGER keep BEFORE DELETE ON records_alertbook "
                      "BEGIN SELECT RAISE(ABORT, 'kept'); END"));
    kvAlertBookProxyModel proxy;
    proxy.setSourceModel(library.alerts);
    kvAlertBookView view;
    view.setModel(&proxy);
    selectIds(view, {1, 2});
    QSignalSpy removed(&view, &kvDataView::recordsRemoved);
    // The two prompts are the confirmation and the failure message. No signal is emitted, the
    // model is clean and both alerts are still shown.
    view.removeRecords();
    QCOMPARE(removed.count(), 0);
    QCOMPARE(m_asked.size(), 2);
    QVERIFY(!library.alerts->isDirty());
    QCOMPARE(proxy.rowCount(), 2);
}

void TestRecordViews::rendering()
{
    kvtest::TripLibrary library(fiveTrips());
    kvMileagelogView view(library.trips);
    view.resize(900, 240);
    view.sortByColumn(1, Qt::AscendingOrder);
    view.resizeColumnsToContents();
    // Every column is wider than its fitted contents.
    for (int c = 0; c < 27; ++c)
        QVERIFY(view.columnWidth(c) >= 30 + 10);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.grab().toImage();
    QVERIFY(!image.isNull());
    // When KV_VIEW_PNG is set, the grabbed picture is saved to that path.
    if (qEnvironmentVariableIsSet("KV_VIEW_PNG"))
        image.save(qEnvironmentVariable("KV_VIEW_PNG"));
}

KV_TEST_MAIN(TestRecordViews)
// A page not shown yet is measured when it is first shown, and only then.
void TestRecordViews::columnsFittedWhenFirstShown()
{
    QStandardItemModel model(2, 2);
    // Eighty W characters make column 1's fitted width clearly larger than its default width.
    model.setItem(0, 1, new QStandardItem(QString(80, QLatin1Char('W'))));
    // A minimal kvDataView with no record actions, over a plain item model.
    struct PlainView : kvDataView
    {
        QList<QAction *> recordActions() override { return {}; }
    } view;
    view.setModel(&model);
    const int unfitted = view.columnWidth(1);
    // Asking for a fit while the view is hidden leaves the width alone until the first show.
    view.resizeColumnsToContentsWhenShown();
    QCOMPARE(view.columnWidth(1), unfitted);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const int fitted = view.columnWidth(1);
    QVERIFY2(fitted > unfitted + 30, qPrintable(QString::number(fitted)));

    // Later shows keep what the user made of the columns.
    view.hide();
    // A width set after the first show stands for one chosen by the user, and the next show must
    // not refit it.
    view.setColumnWidth(1, 40);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCOMPARE(view.columnWidth(1), 40);
}

#include "tst_recordviews.moc"
