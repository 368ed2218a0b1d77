// A folder's page while it is hidden, read under another program's lock, or come back to: Get Info
// opened on it stores its text on the trip it shows when a unit comes or goes and an import's end
// reloads the trips behind it; a read that another program refuses never shows the rows from
// before a drop as the folder's, nor prints or exports them; a page first read under a lock
// fills on the next click or search and a later failure is told again; the current trip, the
// selection and the scroll position come back by trip id after the trips were renumbered or
// loaded again. Through the real window, with the real trip information dialog.
#include "library/kvcollections.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvreportactions.h"
#include "support/boxanswers.h"
#include "support/folderentry.h"
#include "support/importhold.h"
#include "support/keydesk.h"
#include "support/kvtestmain.h"
#include "support/modaldriver.h"
#include "support/shownboxes.h"
#include "support/tripedits.h"
#include "support/windowtexts.h"
#include "views/focusawarelineedit.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <memory>
#include <optional>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;
constexpr int DestinationColumn = 19;
const QString Typed = QStringLiteral("typed on the folder's page");
const QString TypedNext = QStringLiteral("typed on the next trip");

// The page's trips by id, in its order.
QList<qlonglong> shownIds(const QAbstractItemModel *page)
{
    QList<qlonglong> ids;
    for (int row = 0; row < page->rowCount(); ++row)
        ids << page->index(row, 0).data(Qt::EditRole).toLongLong();
    return ids;
}

qlonglong idAt(const QModelIndex &index)
{
    return index.isValid() ? index.siblingAtColumn(0).data(Qt::EditRole).toLongLong() : -1;
}

QList<qlonglong> selectedIds(const kvMileagelogView *view)
{
    QList<qlonglong> ids;
    for (int row : view->selectedRows())
        ids << idAt(view->model()->index(row, 0));
    std::sort(ids.begin(), ids.end());
    return ids;
}

// The trip at the top of the page as it is painted.
qlonglong topId(const kvMileagelogView *view)
{
    return idAt(view->indexAt(QPoint(1, 1)));
}

// The folder's menu in the side list enables Print and Export.
bool menuReports(DeskWindow &window, QListWidgetItem *entry)
{
    const std::unique_ptr<QMenu> menu = window.folderList->contextMenuFor(entry);
    if (!menu)
        return false;
    bool print = false;
    bool exportCsv = false;
    for (QAction *action : menu->actions()) {
        print = print || (action->text() == QLatin1String("Print") && action->isEnabled());
        exportCsv =
            exportCsv || (action->text() == QLatin1String("Export as CSV") && action->isEnabled());
    }
    return print && exportCsv;
}

} // namespace

class TestWindowFolderPages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void tripInfoOnAHiddenPageAcrossAReload_data();
    void tripInfoOnAHiddenPageAcrossAReload();
    void menuOnAHiddenPageAcrossAReload();
    void dropOntoALetGoPageThenReadRefused();
    void firstReadRefusedThenRead_data();
    void firstReadRefusedThenRead();
    void placeComesBack_data();
    void placeComesBack();

private:
    // A library of that many trips ("trip 1" ...) bound to the first key, with the smart folder
    // "Trips" (notes contain "trip") and the plain folder "Work" of those trips; opened in the
    // window, which is shown.
    bool openLibrary(Desk &desk, int trips, const QList<int> &work);
    // The side list's entry clicked through the window, and the page it shows.
    kvMileagelogView *clickFolder(DeskWindow &window, const QString &name);
    void clickWholeLog(DeskWindow &window);

    std::optional<QTemporaryDir> m_dir;
    QString m_path;
    int m_file = 0;
};

void TestWindowFolderPages::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    startKeyStory();
    kvprompt::setDialogRunner({});
}

void TestWindowFolderPages::cleanup()
{
    kvprompt::setDialogRunner({});
    endKeyStory();
}

bool TestWindowFolderPages::openLibrary(Desk &desk, int trips, const QList<int> &work)
{
    m_path = buildBoundLibrary(m_dir->filePath(QStringLiteral("lib%1.kvdl").arg(++m_file)), KeyId,
                               QStringLiteral("Anna"), QStringLiteral("Trips"), {trips, 0});
    if (m_path.isEmpty())
        return false;
    // Trip ids 1 to trips, in record order.
    QStringList statements = {
        QStringLiteral("UPDATE records SET id = sortid, remarks = 'trip ' || sortid"),
        QStringLiteral("INSERT INTO collections (id, name) VALUES (1, 'Work')")};
    for (int id : work)
        statements << QStringLiteral(
                          "INSERT INTO collections_records (id, collectionid) VALUES (%1, 1)")
                          .arg(id);
    return execOnFile(m_path, statements) && QTest::qWaitForWindowExposed(desk.window.get()) &&
           desk.window->libraryOpen(m_path);
}

kvMileagelogView *TestWindowFolderPages::clickFolder(DeskWindow &window, const QString &name)
{
    QListWidgetItem *entry = folderEntry(window.folderList, name);
    if (!entry)
        return nullptr;
    QListWidget *list = entry->listWidget();
    clickThroughWindow(list->viewport(), list->visualItemRect(entry).center());
    auto *view = static_cast<kvCollectionWidgetItem *>(entry)->view();
    return window.pageStack()->currentWidget() == view ? view : nullptr;
}

void TestWindowFolderPages::clickWholeLog(DeskWindow &window)
{
    QListWidget *list = window.mileageLogEntry->listWidget();
    clickThroughWindow(list->viewport(), list->visualItemRect(window.mileageLogEntry).center());
    QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
}

void TestWindowFolderPages::tripInfoOnAHiddenPageAcrossAReload_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("keyPulledOut"); // else plugged in, its panel the page behind
    QTest::newRow("plain folder, a key's panel comes up") << QStringLiteral("Work") << false;
    QTest::newRow("plain folder, the key goes, the whole log shows")
        << QStringLiteral("Work") << true;
    QTest::newRow("smart folder, a key's panel comes up") << QStringLiteral("Trips") << false;
    QTest::newRow("smart folder, the key goes, the whole log shows")
        << QStringLiteral("Trips") << true;
}

// Get Info is open on a folder's page during the window's import; a key plugged in or pulled out
// hides the page, and the import's end loads the trips again behind it. The dialog still counts
// its trip among the folder's, Next moves on, and OK stores each text typed on the trip it was
// typed for: no edit is given up, no box blames another program.
void TestWindowFolderPages::tripInfoOnAHiddenPageAcrossAReload()
{
    QFETCH(QString, folder);
    QFETCH(bool, keyPulledOut);
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(openLibrary(desk, 6, {2, 3, 4, 5}));
    BoxAnswers boxes(false);
    if (keyPulledOut) {
        QVERIFY(desk.plugKey());
        QTRY_VERIFY_WITH_TIMEOUT(window.panel() && window.panel()->isVisible(), Wait);
    }
    kvMileagelogView *view = clickFolder(window, folder);
    QVERIFY(view);
    const int folderTrips = view->model()->rowCount();
    QCOMPARE(folderTrips, folder == "Work" ? 4 : 6);

    kvImportRecords *importer = window.importer();
    ImportHold hold(importer);
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    boxes.files << writeOneTripKeyLog(m_dir->filePath(QStringLiteral("one.bin")));
    window.importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));

    view->selectRow(1);
    const qlonglong first = idAt(view->model()->index(1, 0));
    const qlonglong second = idAt(view->model()->index(2, 0));
    int stage = 0;
    QString opened;
    QString afterReload;
    QString afterNext;
    ModalDriver driver([&] {
        auto *info = qobject_cast<kvGetInfoDialog *>(QApplication::activeModalWidget());
        if (!info || !info->isVisible())
            return;
        const auto indicator = [info] {
            return info->findChild<QLabel *>(QStringLiteral("wRecordIndicator"))->text();
        };
        auto *destination = info->findChild<QTextEdit *>(QStringLiteral("wDestination"));
        switch (stage) {
        case 0:
            opened = indicator();
            destination->setPlainText(Typed);
            if (keyPulledOut)
                desk.unplugKey();
            stage = keyPulledOut || desk.plugKey() ? 1 : -1;
            return;
        case 1:
            // The page is hidden behind the dialog; then the import ends.
            if (view->isVisible())
                return;
            hold.release();
            stage = 2;
            return;
        case 2:
            if (finished.isEmpty())
                return;
            afterReload = indicator();
            clickThroughWindow(info->findChild<QPushButton *>(QStringLiteral("wNext")));
            afterNext = indicator();
            destination->setPlainText(TypedNext);
            clickThroughWindow(info->findChild<QPushButton *>(QStringLiteral("wOk")));
            stage = 3;
            return;
        default:
            return;
        }
    });
    view->openGetInfo();
    QCOMPARE(stage, 3);
    QVERIFY(importer->importSucceeded());
    QVERIFY(!view->isVisible());

    const QString of = QStringLiteral(" of %1").arg(folderTrips);
    QCOMPARE(opened, QStringLiteral("Record 2") + of);
    QCOMPARE(afterReload, QStringLiteral("Record 2") + of);
    QCOMPARE(afterNext, QStringLiteral("Record 3") + of);
    QCOMPARE(shown(window.mileageLogView, int(first), DestinationColumn), Typed);
    QCOMPARE(shown(window.mileageLogView, int(second), DestinationColumn), TypedNext);
    QVERIFY2(!boxes.texts.contains(EditsNotKept), qPrintable(boxes.texts.join('|')));

    QVERIFY(window.libraryClose());
    QCOMPARE(storedOn(m_path,
                      QStringLiteral("SELECT visitaddress FROM records WHERE id = %1").arg(first)),
             Typed);
    QCOMPARE(storedOn(m_path,
                      QStringLiteral("SELECT visitaddress FROM records WHERE id = %1").arg(second)),
             TypedNext);
}

// The trip menu of a folder's page is open when a key plugged in hides the page and the window's
// import ends behind it: Get Info chosen from the menu then opens on the trip right-clicked, the
// second of the folder's four.
void TestWindowFolderPages::menuOnAHiddenPageAcrossAReload()
{
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(openLibrary(desk, 6, {2, 3, 4, 5}));
    BoxAnswers boxes(false);
    kvMileagelogView *view = clickFolder(window, QStringLiteral("Work"));
    QVERIFY(view);
    kvImportRecords *importer = window.importer();
    ImportHold hold(importer);
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    boxes.files << writeOneTripKeyLog(m_dir->filePath(QStringLiteral("one.bin")));
    window.importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));

    const QModelIndex cell = view->model()->index(1, 2);
    const qlonglong trip = idAt(cell);
    QWidget *top = view->window();
    const QPoint at = view->viewport()->mapTo(top, view->visualRect(cell).center());
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
    int stage = 0;
    QString indicator;
    QString notes;
    ModalDriver driver([&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        switch (stage) {
        case 0:
            if (!menu)
                return;
            QTest::mouseRelease(top->windowHandle(), Qt::RightButton, {}, at);
            stage = desk.plugKey() ? 1 : -1;
            return;
        case 1:
            if (view->isVisible())
                return;
            hold.release();
            stage = 2;
            return;
        case 2:
            if (finished.isEmpty() || !menu)
                return;
            for (QAction *entry : menu->actions()) {
                if (entry->text() == QLatin1String("Get Info") && entry->isEnabled()) {
                    const QPoint on = menu->actionGeometry(entry).center();
                    QTimer::singleShot(0, menu, [menu, on] { clickThroughWindow(menu, on); });
                    stage = 3;
                }
            }
            return;
        case 3:
            if (auto *info = qobject_cast<kvGetInfoDialog *>(QApplication::activeModalWidget());
                info && info->isVisible()) {
                indicator = info->findChild<QLabel *>(QStringLiteral("wRecordIndicator"))->text();
                notes = info->findChild<QTextEdit *>(QStringLiteral("wRemarks"))->toPlainText();
                clickThroughWindow(info->findChild<QPushButton *>(QStringLiteral("wOk")));
                stage = 4;
            }
            return;
        default:
            return;
        }
    });
    QTest::mousePress(top->windowHandle(), Qt::RightButton, {}, at);
    QTRY_COMPARE_WITH_TIMEOUT(stage, 4, Wait);
    QCOMPARE(indicator, QStringLiteral("Record 2 of 4"));
    QCOMPARE(notes, QStringLiteral("trip %1").arg(trip));
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(window.libraryClose());
}

// "Work" was shown, then hidden, and the import's end made it let go of its trips; two trips are
// dropped onto it. While another program keeps readers out, showing it shows none of the three
// trips it held before the drop, with the box that says why, and its print and export are refused
// with that box, not made from those trips. Once the other program is done, it shows all five.
void TestWindowFolderPages::dropOntoALetGoPageThenReadRefused()
{
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(openLibrary(desk, 6, {2, 3, 4}));
    BoxAnswers boxes(false);
    int dialogs = 0;
    kvprompt::setDialogRunner([&](QDialog *) {
        ++dialogs;
        return int(QDialog::Rejected);
    });
    kvMileagelogView *work = clickFolder(window, QStringLiteral("Work"));
    QVERIFY(work);
    QCOMPARE(shownIds(work->model()), (QList<qlonglong>{2, 3, 4}));
    clickWholeLog(window);
    window.updateModels();

    kvMileagelogView *log = window.mileageLogView;
    log->clearSelection();
    for (int id : {5, 6})
        log->selectionModel()->select(shownIndex(log, id, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QDrag *drag = log->createDrag();
    QVERIFY(drag);
    const bool dropped = window.folderList->dropRecords(drag->mimeData(), 1);
    delete drag;
    QVERIFY(dropped);
    QCOMPARE(rowsOnFile(m_path, QStringLiteral("SELECT count(*) FROM collections_records")),
             QStringList{QStringLiteral("5")});

    OtherProgram other(m_path);
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    QVERIFY(clickFolder(window, QStringLiteral("Work")));
    QTRY_COMPARE(boxes.texts, QStringList{LibraryBusy});
    QCOMPARE(work->model()->rowCount(), 0);
    // The page shows its columns, with nothing in them.
    QVERIFY(work->horizontalHeader()->count() > 0);
    QVERIFY(window.footerText->text().startsWith(QStringLiteral("No records")));
    QVERIFY(!menuReports(window, folderEntry(window.folderList, QStringLiteral("Work"))));

    // Asked all the same (a menu opened before the read failed), the reports are refused.
    window.exportToCsv();
    QTRY_COMPARE(boxes.texts, (QStringList{LibraryBusy, LibraryBusy}));
    window.printAction();
    QTRY_COMPARE(boxes.texts, (QStringList{LibraryBusy, LibraryBusy, LibraryBusy}));
    QCOMPARE(dialogs, 0);
    QVERIFY(!window.reportActions()->isPrintBusy());
    QVERIFY(!window.reportActions()->isExportBusy());
    QCOMPARE(work->model()->rowCount(), 0);

    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    clickWholeLog(window);
    QVERIFY(clickFolder(window, QStringLiteral("Work")));
    QCOMPARE(shownIds(work->model()), (QList<qlonglong>{2, 3, 4, 5, 6}));
    QVERIFY(menuReports(window, folderEntry(window.folderList, QStringLiteral("Work"))));
    QCOMPARE(boxes.texts.size(), 3);
    QVERIFY(window.libraryClose());
}

void TestWindowFolderPages::firstReadRefusedThenRead_data()
{
    QTest::addColumn<bool>("search"); // else the folder clicked again
    QTest::newRow("clicked again") << false;
    QTest::newRow("searched") << true;
}

// "Work", never shown, is clicked while another program holds the file: the box says so and the
// page shows none. Once the file is let go, a click on the folder (the page shown already) or a
// search in it fills the page: its rows, its columns, the footer, Print and Export, the folder's
// menu. A read that fails later is told again.
void TestWindowFolderPages::firstReadRefusedThenRead()
{
    QFETCH(bool, search);
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(openLibrary(desk, 6, {2, 3, 4}));
    BoxAnswers boxes(false);
    OtherProgram other(m_path);
    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    kvMileagelogView *work = clickFolder(window, QStringLiteral("Work"));
    QVERIFY(work);
    QTRY_COMPARE(boxes.texts, QStringList{LibraryBusy});
    QCOMPARE(work->model()->rowCount(), 0);
    QVERIFY(!window.printMenuAction->isEnabled());

    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    if (search) {
        window.searchField->setFocus();
        window.searchField->setText(QStringLiteral("trip"));
        QTest::keyClick(window.searchField, Qt::Key_Return);
    } else {
        QCOMPARE(clickFolder(window, QStringLiteral("Work")), work);
    }
    QCOMPARE(shownIds(work->model()), (QList<qlonglong>{2, 3, 4}));
    QVERIFY(work->horizontalHeader()->count() > 0);
    QVERIFY2(window.footerText->text().startsWith(QStringLiteral("Number of trips: 3 ")),
             qPrintable(window.footerText->text()));
    QVERIFY(window.printMenuAction->isEnabled());
    QVERIFY(window.exportAction->isEnabled());
    QVERIFY(menuReports(window, folderEntry(window.folderList, QStringLiteral("Work"))));
    QCOMPARE(boxes.texts.size(), 1);

    QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    clickWholeLog(window);
    QVERIFY(clickFolder(window, QStringLiteral("Work")));
    QTRY_COMPARE(boxes.texts, (QStringList{LibraryBusy, LibraryBusy}));
    QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    QVERIFY(window.libraryClose());
}

void TestWindowFolderPages::placeComesBack_data()
{
    QTest::addColumn<bool>("insert"); // else the import's end
    QTest::newRow("a trip inserted in the whole log") << true;
    QTest::newRow("the trips loaded again at an import's end") << false;
}

// On "Work" (every other trip of 300) two trips are selected, the current cell is in the second
// and the page is scrolled down; the user goes to the whole log, where a trip is inserted (every
// trip after it numbered anew) or an import ends. Back on "Work", the same trips are selected, the
// current cell is where it was, and the page shows the same trip at its top.
void TestWindowFolderPages::placeComesBack()
{
    QFETCH(bool, insert);
    Desk desk;
    DeskWindow &window = *desk.window;
    QList<int> work;
    for (int id = 2; id <= 300; id += 2)
        work << id;
    QVERIFY(openLibrary(desk, 300, work));
    BoxAnswers boxes(false);
    kvMileagelogView *view = clickFolder(window, QStringLiteral("Work"));
    QVERIFY(view);
    QCOMPARE(view->model()->rowCount(), 150);

    view->selectionModel()->select(shownIndex(view, 100, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    const QModelIndex current = shownIndex(view, 104, 3);
    view->selectionModel()->setCurrentIndex(current, QItemSelectionModel::Select |
                                                         QItemSelectionModel::Rows);
    view->scrollTo(shownIndex(view, 80, 3), QAbstractItemView::PositionAtTop);
    QCOMPARE(topId(view), 80);
    QCOMPARE(selectedIds(view), (QList<qlonglong>{100, 104}));

    clickWholeLog(window);
    if (insert) {
        window.mileageLogView->selectRow(0);
        window.mileageLogView->insertRecordBeforeSelection();
        QCOMPARE(window.mileageLogModel->rowCount(), 301);
    } else {
        window.updateModels();
    }
    QCOMPARE(clickFolder(window, QStringLiteral("Work")), view);
    QCOMPARE(view->model()->rowCount(), 150);
    QCOMPARE(idAt(view->currentIndex()), 104);
    QCOMPARE(view->currentIndex().column(), 3);
    QCOMPARE(selectedIds(view), (QList<qlonglong>{100, 104}));
    QCOMPARE(topId(view), 80);
    QVERIFY(boxes.texts.isEmpty());
    QVERIFY(window.libraryClose());
}

KV_TEST_MAIN(TestWindowFolderPages)
#include "tst_window_folder_pages.moc"
