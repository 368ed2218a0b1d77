// The rows of a folder's page as the user meets them when selecting the folder: the same trips,
// order, count and footer sums as a page filtered and sorted when the library opened and kept
// up to date since, whatever happened in the library before the folder was first selected.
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
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <memory>

namespace {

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
        {QStringLiteral("edit moves a trip in"),
         [](Window &window) { setNotes(window, 4, QStringLiteral("Moved by hand")); }},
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
    const QList<std::pair<const char *, const char *>> rows = {
        {"Work", "nothing"},
        {"Work", "import's end"},
        {"Work", "trips dropped on the folder"},
        {"Work", "edit moves a trip in"},
        {"Moved", "nothing"},
        {"Moved", "import's end"},
        {"Moved", "edit moves a trip in"},
        {"Moved", "edit moves a trip out"},
        {"Moved", "rules edited"},
        {"All", "nothing"},
        {"All", "import's end"},
    };
    for (const auto &[folder, event] : rows) {
        QVERIFY(events().count(QString::fromLatin1(event)));
        QTest::addRow("%s, %s", folder, event) << folder << event;
    }
}

void TestWindowFolderRows::selectedFolderShowsItsTrips()
{
    QFETCH(QString, folder);
    QFETCH(QString, event);
    Window window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(openLibrary(window));
    kvMileagelogView *view = window.viewOf(folder);
    QVERIFY(view);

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

KV_TEST_MAIN(TestWindowFolderRows)
#include "tst_window_folder_rows.moc"
