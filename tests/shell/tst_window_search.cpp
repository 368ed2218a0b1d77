// The search field of the real window over a temporary library: which alerts and trips a search
// text selects (quotes, wildcards and SQL text taken literally, dates, decimal integers, trip
// types, times and odometer readings), the placeholder, folder views and the footer.
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "support/filledlibrary.h"
#include "support/folderentry.h"
#include "support/kvtestmain.h"
#include "support/unitsetting.h"
#include "support/windowsetup.h"
#include "views/focusawarelineedit.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QLabel>
#include <QSettings>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Lifts members of KorvaneDesktop into public access so the free helpers and test slots can reach
// the search field, views, folder list and footer. It is built with no parent and the simulated
// window setup.
class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookModel;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::searchField;
};

// Sets both "id" and "sortid" to the same number, so stored order follows the id. It overrides any
// "id" already in fields. The map is taken by value, so each table entry stays independent.
QVariantMap row(int id, QVariantMap fields)
{
    fields.insert("id", id);
    fields.insert("sortid", id);
    return fields;
}

// Alerts whose location or street starts with a search text, and others that merely contain it
// or would match a wildcard or an octal reading.
const QList<QVariantMap> alerts = {
    row(1, {{"location", "\"Quoted\" lane"}}),
    row(2, {{"location", "O'Brien"}}),
    row(3, {{"location", "100% Road"}}),
    row(4, {{"location", "100 Road"}}),
    row(5, {{"location", "a_b"}}),
    row(6, {{"location", "axb"}}),
    row(7, {{"location", "back\\slash"}}),
    row(8, {{"location", "backslash"}}),
    row(9, {{"location", "x' OR '1'='1 corner"}}),
    row(10, {{"location", "Xanten"}, {"street", "x-street"}}),
    row(11, {{"location", "Middle O'Brien"}}),
    row(12, {{"location", "Zwolle"}, {"street", "O'Brien street"}}),
    row(13, {{"location", "Delft"},
             {"date", "20260302"},
             {"time", "083000"},
             {"number", 10},
             {"speed", 80},
             {"direction", 45}}),
    row(14, {{"location", "Ede"}, {"number", 8}, {"speed", 8}, {"direction", 8}}),
    row(15, {{"location", "Gouda"}, {"speed", 10}}),
};

// Trips 9 and 12 share one type value, and the data rows expect both for the prefix "Bus". Trip 10
// has finishkm 165 and distance 15 for the odometer and distance rows.
const QList<QVariantMap> trips = {
    row(1, {{"remarks", "said \"hi\""}}),
    row(2, {{"streetfrom", "O'Brien Lane"}}),
    row(3, {{"locationto", "up 100% here"}}),
    row(4, {{"locationto", "up 100 here"}}),
    row(5, {{"zipto", "a_b"}}),
    row(6, {{"zipto", "axb"}}),
    row(7, {{"remarks", "path c:\\temp"}}),
    row(8, {{"remarks", "x' OR '1'='1"}}),
    row(9, {{"date", "20260302"}, {"number", 10}, {"type", 2}, {"starttime", "083000"}}),
    row(10, {{"number", 8}, {"type", 1}, {"startkm", 150}, {"finishkm", 165}, {"distance", 15}}),
    row(11, {{"number", 3}, {"type", 3}}),
    row(12, {{"type", 2}, {"speed", 10}}),
};

// Gives ids in list order. Both tables list rows by ascending id, so the result equals the sorted
// lists of shownTrips and shownAlerts.
QList<int> allIds(const QList<QVariantMap> &rows)
{
    QList<int> ids;
    for (const QVariantMap &r : rows)
        ids << r.value("id").toInt();
    return ids;
}

// Sorts a copy ascending, so comparisons do not depend on the order the view or model sorts its
// rows in.
QList<int> sorted(QList<int> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Reads the id from column 0 under Qt::EditRole of whatever model the view shows. For a filtered
// view that model holds only the rows that passed the search.
QList<int> shownTrips(const kvMileagelogView *view)
{
    QList<int> ids;
    const QAbstractItemModel *model = view->model();
    for (int r = 0; r < model->rowCount(); ++r)
        ids << model->index(r, 0).data(Qt::EditRole).toInt();
    return sorted(ids);
}

// The alert model yields the id from column 0 under the display role, so no EditRole is needed
// here.
QList<int> shownAlerts(const kvTableModel *model)
{
    QList<int> ids;
    for (int r = 0; r < model->rowCount(); ++r)
        ids << model->index(r, 0).data().toInt();
    return sorted(ids);
}

// Clicks the centre of the item's rect in the viewport, as a user would, so the window's own click
// handling switches the page.
void click(QListWidgetItem *item)
{
    QListWidget *list = item->listWidget();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// Return is pressed after setting the text because the tests expect the filter to change on it.
// Setting the text alone is not relied on.
void search(Window &window, const QString &text)
{
    window.searchField->setText(text);
    QTest::keyClick(window.searchField, Qt::Key_Return);
}

} // namespace

class TestWindowSearch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void searchSelects_data();
    void searchSelects();
    void placeholderClearsTheSearch();
    void folderViewKeepsItsTrips();
    void footerFollowsTheSearch();
    void placeholderFollowsFocus();
    void searchWithoutLibraryDoesNothing();

private:
    // Each call builds a fresh library file, so windows in one test never share one. Any failed
    // step yields null, and callers check this with QVERIFY.
    std::unique_ptr<Window> openWindow(const QMap<QString, QList<int>> &folders = {});
    // Holds every library file of the run. QTemporaryDir removes it when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    int m_file = 0;
};

void TestWindowSearch::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Clearing QSettings gives each test function the same starting state. The first-startup flag and
// kilometres are then set again explicitly.
void TestWindowSearch::init()
{
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    kvtest::setMilesSetting(false);
}

// Resets the unit, so a row run in miles does not carry over into later tests.
void TestWindowSearch::cleanup()
{
    kvtest::setMilesSetting(false);
}

std::unique_ptr<Window> TestWindowSearch::openWindow(const QMap<QString, QList<int>> &folders)
{
    // The counter yields search1.kvdl, search2.kvdl and so on across the whole run.
    const QString path = m_dir.filePath(QStringLiteral("search%1.kvdl").arg(++m_file));
    if (!kvtest::buildFilledLibrary(path, trips, alerts, folders))
        return nullptr;
    auto window = std::make_unique<Window>();
    if (!window->libraryOpen(path))
        return nullptr;
    // The window must be shown and exposed before mouse clicks and focus changes reach its
    // widgets.
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

void TestWindowSearch::searchSelects_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("miles");
    QTest::addColumn<QList<int>>("tripIds");
    QTest::addColumn<QList<int>>("alertIds");
    using L = QList<int>;
    QTest::newRow("double quote") << "\"" << false << L{1} << L{1};
    // Alert 12 matches through its street; alert 11 has "O'Brien" only after "Middle ", so a
    // search only matches from the start of a field.
    QTest::newRow("single quote") << "O'" << false << L{2} << L{2, 12};
    QTest::newRow("percent") << "100%" << false << L{3} << L{3};
    QTest::newRow("underscore") << "a_b" << false << L{5} << L{5};
    QTest::newRow("backslash") << "back\\" << false << L{} << L{7};
    QTest::newRow("backslash in trip") << "c:\\" << false << L{7} << L{};
    QTest::newRow("sql text") << "x' OR '1'='1" << false << L{8} << L{9};
    QTest::newRow("starts, not contains") << "Brien" << false << L{2} << L{};
    QTest::newRow("date") << "03/02/2026" << false << L{9} << L{13};
    // "010" is read as ten, not as octal eight. It selects trip 9 (number 10), trip 12 and alert
    // 15 (speed 10), and alert 13; trip 10 and alert 14, with their eights, stay out.
    QTest::newRow("decimal integer") << "010" << false << L{9, 12} << L{13, 15};
    QTest::newRow("trip type prefix") << "Bus" << false << L{9, 12} << L{};
    // The type name is matched with its case, so lower-case "bus" selects nothing.
    QTest::newRow("trip type other case") << "bus" << false << L{} << L{};
    QTest::newRow("whole trip type") << "Commute" << false << L{11} << L{};
    QTest::newRow("time") << "08:30:00" << false << L{9} << L{13};
    // Most rows have no time; they must not match as if empty meant 00:00:00.
    QTest::newRow("midnight matches no empty time") << "00:00:00" << false << L{} << L{};
    QTest::newRow("end odometer") << "165" << false << L{10} << L{};
    QTest::newRow("distance") << "15" << false << L{10} << L{};
    // Shown in miles, trip 10's finishkm 165 reads 165 / 1.609344 ≈ 102.53, shown as 102.5, which
    // the search text must match.
    QTest::newRow("end odometer in miles") << "102.5" << true << L{10} << L{};
}

void TestWindowSearch::searchSelects()
{
    QFETCH(QString, text);
    QFETCH(bool, miles);
    QFETCH(QList<int>, tripIds);
    QFETCH(QList<int>, alertIds);
    // The unit is set before openWindow, so the opened window uses it.
    kvtest::setMilesSetting(miles);
    auto window = openWindow();
    QVERIFY(window);

    click(window->mileageLogEntry);
    QCOMPARE(window->pageStack()->currentWidget(), window->mileageLogView);
    search(*window, text);
    QCOMPARE(shownTrips(window->mileageLogView), tripIds);

    click(window->alertBookEntry);
    // The text is entered again after switching pages, so the search runs on the alert book's
    // model.
    search(*window, text);
    QCOMPARE(shownAlerts(window->alertBookModel), alertIds);
    QVERIFY(window->libraryClose());
}

void TestWindowSearch::placeholderClearsTheSearch()
{
    auto window = openWindow();
    QVERIFY(window);
    click(window->mileageLogEntry);
    search(*window, "Bus");
    // Two rows remain: trips 9 and 12.
    QCOMPARE(window->mileageLogView->model()->rowCount(), 2);
    // Searching the placeholder text "Search" counts as no search and shows every trip again, as
    // an empty text does.
    search(*window, "Search");
    QCOMPARE(shownTrips(window->mileageLogView), allIds(trips));
    search(*window, "Bus");
    search(*window, "");
    QCOMPARE(shownTrips(window->mileageLogView), allIds(trips));

    click(window->alertBookEntry);
    search(*window, "O'");
    QCOMPARE(window->alertBookModel->rowCount(), 2);
    search(*window, "Search");
    QCOMPARE(shownAlerts(window->alertBookModel), allIds(alerts));
    QVERIFY(window->libraryClose());
}

void TestWindowSearch::folderViewKeepsItsTrips()
{
    // The only folder, "Work", holds trips 2, 9 and 10, so it yields exactly one folder view.
    auto window = openWindow({{"Work", {2, 9, 10}}});
    QVERIFY(window);
    QCOMPARE(window->folderViews.size(), 1);
    kvMileagelogView *view = window->folderViews.first();
    // The folder's page is selected through its entry, so the search applies to that view.
    click(kvtest::folderEntry(window->folderList, view));
    QCOMPARE(window->pageStack()->currentWidget(), view);

    // Trip 12 is a business trip too, but not in the folder.
    search(*window, "Bus");
    QCOMPARE(shownTrips(view), QList<int>{9});
    search(*window, "O'");
    QCOMPARE(shownTrips(view), QList<int>{2});
    search(*window, "nothing like it");
    QCOMPARE(shownTrips(view), QList<int>{});
    search(*window, "Search");
    QCOMPARE(shownTrips(view), (QList<int>{2, 9, 10}));
    // The whole log was never filtered by the folder's search.
    QCOMPARE(shownTrips(window->mileageLogView), allIds(trips));
    QVERIFY(window->libraryClose());
}

void TestWindowSearch::footerFollowsTheSearch()
{
    auto window = openWindow();
    QVERIFY(window);
    click(window->mileageLogEntry);
    // "165" selects only trip 10, whose distance is 15 km. startsWith leaves the rest of the
    // footer unchecked.
    search(*window, "165");
    QVERIFY2(window->footerText->text().startsWith("Number of trips: 1    Kilometers Total: 15.0"),
             qPrintable(window->footerText->text()));
    search(*window, "no such place");
    QCOMPARE(window->footerText->text(), "No records");
    click(window->alertBookEntry);
    search(*window, "O'");
    // Alerts 2 and 12 match "O'", as in the data rows.
    QCOMPARE(window->footerText->text(), "Records: 2");
    QVERIFY(window->libraryClose());
}

void TestWindowSearch::placeholderFollowsFocus()
{
    auto window = openWindow();
    QVERIFY(window);
    click(window->mileageLogEntry);
    // Activation is awaited first, because focus changes are only delivered to an active window.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    // The unfocused field holds "Search" as its actual text. This is why searching "Search" counts
    // as no search.
    QCOMPARE(window->searchField->text(), "Search");
    window->searchField->setFocus(Qt::MouseFocusReason);
    // Focus arrives through events, so QTRY polls until it lands before the text is checked.
    QTRY_VERIFY(window->searchField->hasFocus());
    QCOMPARE(window->searchField->text(), "");
    window->mileageLogView->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!window->searchField->hasFocus());
    QCOMPARE(window->searchField->text(), "Search");

    // A typed text stays when the field loses the focus.
    window->searchField->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(window->searchField->hasFocus());
    QTest::keyClicks(window->searchField, "Delft");
    window->mileageLogView->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(!window->searchField->hasFocus());
    QCOMPARE(window->searchField->text(), "Delft");
    QVERIFY(window->libraryClose());
}

// No library is opened, so there is no mileage log view, and performSearch must leave the footer
// empty.
void TestWindowSearch::searchWithoutLibraryDoesNothing()
{
    Window window;
    window.searchField->setText("Bus");
    window.performSearch();
    QCOMPARE(window.footerText->text(), "");
    QCOMPARE(window.mileageLogView, nullptr);
}

KV_TEST_MAIN(TestWindowSearch)
#include "tst_window_search.moc"
