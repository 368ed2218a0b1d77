// The rows of a folder's page as the user meets them when selecting the folder: the same trips,
// order, count and footer sums as a page filtered and sorted when the library opened and kept
// up to date since, whatever happened in the library before the folder was first selected, or
// while it was not shown after it had been; and what was typed on a folder's page stays.
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvprompt.h"
#include "library/kvrulecodes.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {

constexpr int DestinationColumn = 19;
constexpr int RemarksColumn = 22;
constexpr int Trips = 30;

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::addSmartFolderToList;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;

    QListWidgetItem *entry(const QString &name) const
    {
        for (int i = 0; i < folderList->count(); ++i) {
            if (folderList->item(i)->text() == name)
                return folderList->item(i);
        }
        return nullptr;
    }
    kvMileagelogView *viewOf(const QString &name) const
    {
        auto *item = static_cast<kvCollectionWidgetItem *>(entry(name));
        return item ? item->view() : nullptr;
    }
    void click(QListWidgetItem *item)
    {
        QListWidget *list = item->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
};

// What a page shows: each row's id and stored values in page order.
QList<QVariantList> pageRows(const kvMileagelogProxyModel *proxy)
{
    QList<QVariantList> rows;
    for (const RecordRow &row : proxy->allRows()) {
        QVariantList values;
        for (int c = 0; c < proxy->columnCount(); ++c)
            values << row.value(c);
        rows << values;
    }
    return rows;
}

using Event = std::function<void(Window &)>;

// Trips whose notes hold "Moved" are what the smart folder "Moved" gathers. Typed into the
// whole log and not saved yet.
void setNotes(Window &window, int id, const QString &notes)
{
    QVERIFY(kvtest::type(window.mileageLogView, id, RemarksColumn, notes));
}

const std::map<QString, Event> &events()
{
    static const std::map<QString, Event> all = {
        {QStringLiteral("nothing"), [](Window &) {}},
        {QStringLiteral("import's end"),
         [](Window &window) {
             // New trips written by an import, one of them in "Work", then the import's end.
             QSqlDatabase db = QSqlDatabase::database();
             QSqlQuery insert(db);
             for (int i = 0; i < 3; ++i) {
                 const int id = 1000 + i;
                 QVERIFY(insert.exec(
                     QStringLiteral("INSERT INTO records (id, sortid, type, startkm, finishkm, "
                                    "distance, remarks) VALUES (%1, %2, %3, 10, %4, %5, '%6')")
                         .arg(id)
                         .arg(Trips + 1 + i)
                         .arg(i + 1)
                         .arg(20 + i * 7)
                         .arg(10 + i * 7)
                         .arg(i == 1 ? QStringLiteral("Moved in by an import") : QString())));
             }
             QVERIFY(addRecordToCollection(loadCollections(db).first().id(), 1001, db));
             window.updateModels();
         }},
        {QStringLiteral("trip inserted in the whole log"),
         [](Window &window) {
             // The trips after it are numbered anew.
             window.mileageLogView->selectRow(2);
             window.mileageLogView->insertRecordBeforeSelection();
             QCOMPARE(window.mileageLogModel->rowCount(), Trips + 1);
         }},
        {QStringLiteral("edit moves a trip in"),
         [](Window &window) { setNotes(window, 4, QStringLiteral("Moved by hand")); }},
        {QStringLiteral("edit, then import's end"),
         [](Window &window) {
             // The edit waits in the window through the reload.
             setNotes(window, 4, QStringLiteral("Moved by hand"));
             events().at(QStringLiteral("import's end"))(window);
             QVERIFY(window.mileageLogModel->isDirty());
         }},
        {QStringLiteral("edit moves a trip out"),
         [](Window &window) { setNotes(window, 3, QStringLiteral("Stays")); }},
        {QStringLiteral("trips dropped on the folder"),
         [](Window &window) {
             QSqlDatabase db = QSqlDatabase::database();
             const int work = loadCollections(db).first().id();
             for (int id : {2, 28, 29})
                 QVERIFY(addRecordToCollection(work, id, db));
             window.updateCollectionView(work);
         }},
        {QStringLiteral("rules edited"),
         [](Window &window) {
             QSqlDatabase db = QSqlDatabase::database();
             for (const kvCollectionInfo &folder : loadSmartCollections(db)) {
                 if (folder.rules().isEmpty())
                     continue;
                 const kvCollectionInfo edited(
                     folder.id(), folder.name(),
                     {kvSmartFilter(QStringLiteral("distance"), kvRule::GreaterThan, kvRule::Number,
                                    QStringLiteral("60"))},
                     0);
                 QVERIFY(updateSmartCollection(edited, db));
                 window.addSmartFolderToList(folder.id());
             }
         }},
    };
    return all;
}

} // namespace

class TestWindowFolderRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void selectedFolderShowsItsTrips_data();
    void selectedFolderShowsItsTrips();
    void textTypedOnFolderPageStays_data();
    void textTypedOnFolderPageStays();

private:
    // A library of Trips trips of three types with the plain folder "Work" (every third trip
    // and trip 1), the smart folder "Moved" (notes contain "Moved") and the smart folder "All"
    // without rules; opened in the window.
    bool openLibrary(Window &window);

    QTemporaryDir m_dir;
    int m_file = 0;
};

void TestWindowFolderRows::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestWindowFolderRows::init()
{
    kvtest::settingsOfReturningUser();
    kvprompt::setAnswerer([](const kvPromptRequest &) { return 0; });
}

void TestWindowFolderRows::cleanup()
{
    kvprompt::setAnswerer({});
}

bool TestWindowFolderRows::openLibrary(Window &window)
{
    const QString path = m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_file));
    if (!kvtest::buildLibrary(path, kvdb::SchemaVersion, {Trips, 0}))
        return false;
    // Sort numbers against the id order, so the page order is not the order of the file; some
    // trips without a type or an odometer.
    const QStringList statements = {
        QStringLiteral("UPDATE records SET id = sortid"),
        QStringLiteral("UPDATE records SET sortid = 1000 - id"),
        QStringLiteral("UPDATE records SET type = id % 4"),
        QStringLiteral("UPDATE records SET startkm = id * 100, finishkm = id * 100 + id * 3.5, "
                       "distance = id * 3.5"),
        QStringLiteral("UPDATE records SET finishkm = NULL, type = NULL WHERE id % 5 = 0"),
        QStringLiteral("UPDATE records SET remarks = CASE WHEN id % 3 = 0 THEN 'Moved ' || id "
                       "ELSE 'Trip ' || id END"),
        QStringLiteral("DELETE FROM smartcollections"),
    };
    if (!kvtest::execOnFile(path, statements))
        return false;
    if (!window.libraryOpen(path))
        return false;
    // The folders are written through the library, then the file is opened again as a user
    // opens a library that has them.
    QSqlDatabase db = QSqlDatabase::database();
    const int work = addCollection(QStringLiteral("Work"), db);
    if (work <= 0)
        return false;
    for (int id = 1; id <= Trips; ++id) {
        if ((id % 3 == 1 || id == 2) && !addRecordToCollection(work, id, db))
            return false;
    }
    const kvCollectionInfo moved(-1, QStringLiteral("Moved"),
                                 {kvSmartFilter(QStringLiteral("remarks"), kvRule::Contains,
                                                kvRule::Text, QStringLiteral("Moved"))},
                                 0);
    const kvCollectionInfo all(-1, QStringLiteral("All"), {}, 0);
    if (addSmartCollection(moved, db) <= 0 || addSmartCollection(all, db) <= 0)
        return false;
    return window.libraryClose() && window.libraryOpen(path);
}

void TestWindowFolderRows::selectedFolderShowsItsTrips_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("event");
    // The folder's page was shown once, and the whole log was shown again, before the event.
    QTest::addColumn<bool>("shownBefore");
    const QList<std::tuple<const char *, const char *, bool>> rows = {
        {"Work", "nothing", false},
        {"Work", "import's end", false},
        {"Work", "import's end", true},
        {"Work", "trips dropped on the folder", false},
        {"Work", "trips dropped on the folder", true},
        {"Work", "trip inserted in the whole log", true},
        {"Work", "edit moves a trip in", false},
        {"Work", "edit moves a trip in", true},
        {"Work", "edit, then import's end", true},
        {"Moved", "nothing", false},
        {"Moved", "nothing", true},
        {"Moved", "import's end", false},
        {"Moved", "import's end", true},
        {"Moved", "trip inserted in the whole log", false},
        {"Moved", "trip inserted in the whole log", true},
        {"Moved", "edit moves a trip in", false},
        {"Moved", "edit moves a trip in", true},
        {"Moved", "edit moves a trip out", false},
        {"Moved", "edit, then import's end", false},
        {"Moved", "edit, then import's end", true},
        {"Moved", "rules edited", false},
        {"Moved", "rules edited", true},
        {"All", "nothing", false},
        {"All", "import's end", false},
        {"All", "import's end", true},
    };
    for (const auto &[folder, event, shownBefore] : rows) {
        QVERIFY(events().count(QString::fromLatin1(event)));
        QTest::addRow("%s, %s%s", folder, event, shownBefore ? ", shown before" : "")
            << folder << event << shownBefore;
    }
}

void TestWindowFolderRows::selectedFolderShowsItsTrips()
{
    QFETCH(QString, folder);
    QFETCH(QString, event);
    QFETCH(bool, shownBefore);
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openLibrary(window));
    kvMileagelogView *view = window.viewOf(folder);
    QVERIFY(view);
    if (shownBefore) {
        window.click(window.entry(folder));
        QCOMPARE(window.pageStack()->currentWidget(), view);
        QVERIFY(view->model()->rowCount() > 0);
        window.click(window.mileageLogEntry);
        QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
    }

    // The page as it was made when every folder was filtered and sorted at open: the whole
    // log, then the folder's filters, then the sort by record order; kept up to date since.
    kvMileagelogProxyModel reference;
    reference.setSourceModel(window.mileageLogModel);
    QCOMPARE(reference.rowCount(), Trips);
    reference.setFilters(view->collection().proxyFilters());
    reference.sort(1, Qt::AscendingOrder);

    events().at(event)(window);
    if (QTest::currentTestFailed())
        return;

    // Selecting a folder reads a plain folder's members again; a smart folder's rules were
    // taken over when they were edited.
    view = window.viewOf(folder);
    QVERIFY(view);
    reference.setFilters(view->collection().proxyFilters());
    window.click(window.entry(folder));
    QCOMPARE(window.pageStack()->currentWidget(), view);

    const kvMileagelogProxyModel *shown = view->proxyModel();
    QVERIFY(reference.rowCount() > 0);
    QCOMPARE(shown->rowCount(), reference.rowCount());
    QCOMPARE(pageRows(shown), pageRows(&reference));
    const auto shownTotals = shown->distanceTotals();
    const auto referenceTotals = reference.distanceTotals();
    QCOMPARE(shownTotals.all, referenceTotals.all);
    for (int type = 0; type < 4; ++type)
        QCOMPARE(shownTotals.byType[type], referenceTotals.byType[type]);
    QVERIFY2(window.footerText->text().startsWith(
                 QStringLiteral("Number of trips: %1 ").arg(reference.rowCount())),
             qPrintable(window.footerText->text()));
    QCOMPARE(view->horizontalHeader()->sortIndicatorSection(), 1);
    QCOMPARE(view->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // The page shows its rows as painted.
    QCOMPARE(view->model()->rowCount(), reference.rowCount());
    QVERIFY(window.libraryClose());
}

void TestWindowFolderRows::textTypedOnFolderPageStays_data()
{
    QTest::addColumn<bool>("editorOpen");
    QTest::newRow("editor open on the page shown at the import's end") << true;
    QTest::newRow("typed, the page not shown at the import's end") << false;
}

// What the user typed on a folder's page stays through an import's end, whether the page is
// shown with the cell editor still open or waits behind the whole log; the page shows it, and
// the import's trip that its rule takes in, when shown again, and the close saves it.
void TestWindowFolderRows::textTypedOnFolderPageStays()
{
    QFETCH(bool, editorOpen);
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openLibrary(window));
    const QString path = QSqlDatabase::database().databaseName();
    kvMileagelogView *view = window.viewOf(QStringLiteral("Moved"));
    QVERIFY(view);
    window.click(window.entry(QStringLiteral("Moved")));
    QCOMPARE(window.pageStack()->currentWidget(), view);

    const QModelIndex cell = kvtest::shownIndex(view, 3, DestinationColumn);
    QVERIFY(cell.isValid());
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    editor->setText(QStringLiteral("typed on the folder's page"));
    if (!editorOpen) {
        // Leaving the page commits the editor; the edit waits in the window.
        window.click(window.mileageLogEntry);
        QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
        QVERIFY(window.mileageLogModel->isDirty());
    }

    events().at(QStringLiteral("import's end"))(window);
    if (!editorOpen)
        window.click(window.entry(QStringLiteral("Moved")));
    QCOMPARE(window.pageStack()->currentWidget(), view);
    QCOMPARE(kvtest::shown(view, 3, DestinationColumn),
             QStringLiteral("typed on the folder's page"));
    QVERIFY(kvtest::shownIndex(view, 1001, DestinationColumn).isValid());
    QVERIFY2(window.footerText->text().startsWith(
                 QStringLiteral("Number of trips: %1 ").arg(view->model()->rowCount())),
             qPrintable(window.footerText->text()));

    QVERIFY(window.libraryClose());
    QCOMPARE(
        kvtest::rowsOnFile(path, QStringLiteral("SELECT visitaddress FROM records WHERE id = 3")),
        QStringList{QStringLiteral("typed on the folder's page")});
}

KV_TEST_MAIN(TestWindowFolderRows)
#include "tst_window_folder_rows.moc"
