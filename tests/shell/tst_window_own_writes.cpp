// The window's own writes are not another program: while its import of 20,000 trips runs, the
// user clicks folders, searches trips and alerts and opens the Preferences without a box and
// without the window standing still; a table whose load failed once is read again by the next
// click, search or import and shows every row; nothing is built on a failed load (Add record);
// an alert delete waits for the import like a trip delete; a log file whose import failed is
// told. The file is read back on the test's own connection after the close.
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvlockwait.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "shell/kvpreferencesdialog.h"
#include "support/boxanswers.h"
#include "support/eventloopgaps.h"
#include "support/filledlibrary.h"
#include "support/folderentry.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/modaldriver.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "ui_preferencesdialog.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

using kvtest::BoxAnswers;
using kvtest::FileNotImported;
using kvtest::OtherProgram;

constexpr int Wait = 60000;
constexpr int RemarksColumn = 22;
constexpr int ImportedTrips = 20000;
// The longest the GUI thread may stand still: a guard against the window waiting on the lock
// for the import's whole run (the import itself waits up to 30 s for a lock), not a measure of
// speed. Generous: under AddressSanitizer on a machine loaded with builds a search filters the
// 20,000 trips for seconds, and a read that meets the import's commit waits for it on top of
// that (up to a second); 4 s was seen there.
constexpr qint64 MaxStallMs = 8000;

const QString Owner = QStringLiteral("Jan de Vries");

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::openLibraryAction;
    using KorvaneDesktop::searchField;

    QListWidgetItem *entry(const QString &name) const
    {
        return kvtest::folderEntry(folderList, name);
    }
    void click(QListWidgetItem *item)
    {
        QListWidget *list = item->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
    void search(const QString &text)
    {
        searchField->setText(text);
        QTest::keyClick(searchField, Qt::Key_Return);
    }
    // The rows the page shown lists.
    int shownRows() const
    {
        auto *view = qobject_cast<QAbstractItemView *>(pageStack()->currentWidget());
        return view && view->model() ? view->model()->rowCount() : -1;
    }
};

QStringList storedTrips(const QString &path)
{
    return kvtest::rowsOnFile(path, "SELECT id, remarks FROM records WHERE id < 10 ORDER BY id");
}

// Which columns a view shows, in order, each with its title and (when asked) its width, and
// the column it is sorted by: the view as the user sees it.
QStringList columnsShown(const QTableView *view, bool widths = true)
{
    const QHeaderView *header = view->horizontalHeader();
    QStringList shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        if (header->isSectionHidden(column))
            continue;
        QString text = QStringLiteral("%1 %2").arg(column).arg(
            view->model()->headerData(column, Qt::Horizontal).toString());
        if (widths)
            text += QStringLiteral(" %1 px").arg(header->sectionSize(column));
        shown << text;
    }
    shown << QStringLiteral("sorted by %1").arg(header->sortIndicatorSection());
    return shown;
}

} // namespace

class TestWindowOwnWrites : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void browsingWhileTheWindowImports();
    void folderSearchesWhileAnInsertIsWritten();
    void failedLoadIsReadAgain_data();
    void failedLoadIsReadAgain();
    void nothingIsAddedOnAFailedLoad();
    void importAfterAFailedLoadNumbersOn();
    void alertDeleteWaitsForTheImport_data();
    void alertDeleteWaitsForTheImport();
    void failedFileImportIsTold_data();
    void failedFileImportIsTold();
    void noActionWaitsLongForTheImportsCommit();
    void closeWhileTheWindowImportsAsks_data();
    void closeWhileTheWindowImportsAsks();
    void importEndsWhileTheRealCloseQuestionIsOpen();

private:
    // Trips 1 to 3 ("trip <id>"), alerts 1 and 2 ("alert <id>"), a folder "Work" holding trip 1
    // and the owner's name.
    QString newLibrary();
    QString keyLog(int trips);
    // Imports one trip; the reload at the import's end meets the lock other takes (and keeps),
    // so the log shows no trip and the user is told. False when it went otherwise.
    bool importUnreadAtItsEnd(Window &window, OtherProgram &other, BoxAnswers &boxes);

    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestWindowOwnWrites::init()
{
    kvtest::settingsOfReturningUser();
    QSettings().setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
}

QString TestWindowOwnWrites::newLibrary()
{
    const QString path = m_dir.filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    QList<QVariantMap> trips;
    QList<QVariantMap> alerts;
    for (int id = 1; id <= 3; ++id) {
        const QString date = QStringLiteral("2026030%1").arg(id);
        trips << QVariantMap{{"id", id},
                             {"sortid", id},
                             {"date", date},
                             {"starttime", "080000"},
                             {"remarks", QStringLiteral("trip %1").arg(id)}};
        if (id < 3)
            alerts << QVariantMap{{"id", id},
                                  {"sortid", id},
                                  {"date", date},
                                  {"time", "081000"},
                                  {"location", QStringLiteral("alert %1").arg(id)}};
    }
    if (!kvtest::buildFilledLibrary(path, trips, alerts, {{QStringLiteral("Work"), {1}}}) ||
        !kvtest::execOnFile(path, {QStringLiteral("INSERT INTO settings VALUES "
                                                  "('korvanedevice_ownername', '%1')")
                                       .arg(Owner)}))
        return QString();
    return path;
}

QString TestWindowOwnWrites::keyLog(int trips)
{
    return kvtest::writeKeyLog(m_dir.filePath(QStringLiteral("log%1.bin").arg(++m_count)),
                               kvtest::tripsKeyLog(trips));
}

bool TestWindowOwnWrites::importUnreadAtItsEnd(Window &window, OtherProgram &other,
                                               BoxAnswers &boxes)
{
    kvImportRecords *importer = window.importer();
    boxes.files << kvtest::writeOneTripKeyLog(m_dir.filePath("one.bin"));
    window.importMileageLogFile();
    // Its end is announced from the event loop, which has not run since.
    return importer->wait(Wait) && other.exec("BEGIN EXCLUSIVE") &&
           QTest::qWaitFor([&] { return !importer->isImporting() && !boxes.texts.isEmpty(); },
                           Wait) &&
           importer->importSucceeded() && boxes.texts.size() == 1 && window.shownRows() == 0;
}

// The window imports 20,000 trips from a log file. Throughout, the user clicks the folder, the
// log and the alert book, searches trips and alerts, and opens the Preferences, which show the
// owner. No box comes, the window never stands still for long, and after the import's end every
// row is shown: the imported trips, the folder's trip and the two alerts.
void TestWindowOwnWrites::browsingWhileTheWindowImports()
{
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    int preferencesOpened = 0;
    QStringList ownersShown;
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        if (auto *preferences = qobject_cast<kvPreferencesDialog *>(dialog)) {
            ++preferencesOpened;
            QLineEdit *owner = preferences->form()->lineEditOwner;
            if (!owner->isEnabled() || owner->text() != Owner)
                ownersShown << owner->text();
        }
        return int(QDialog::Rejected);
    });

    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    boxes.files << keyLog(ImportedTrips);
    window->importMileageLogFile();
    QVERIFY(importer->isImporting());

    const QList<std::function<void()>> actions = {
        [&] { window->click(window->entry("Work")); },
        [&] { window->click(window->mileageLogEntry); },
        [&] { window->search(QStringLiteral("trip")); },
        [&] { window->click(window->alertBookEntry); },
        [&] { window->search(QStringLiteral("alert")); },
        [&] { window->search(QString()); },
        [&] { window->openPreferencesDialog(); },
    };
    int done = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (importer->isImporting())
            actions.at(done++ % actions.size())();
    });
    kvtest::EventLoopGaps stall(10);
    stall.start();
    user.start(30);
    QVERIFY(finished.wait(Wait * 3));
    user.stop();
    const qint64 longest = stall.longest();
    qInfo("%d actions during the import; the window stood still for %lld ms at most", done,
          longest);
    QVERIFY(importer->importSucceeded());
    QVERIFY2(done >= int(actions.size()), "the import ended before the user did everything");
    QVERIFY2(longest < MaxStallMs,
             qPrintable(QStringLiteral("the window stood still for %1 ms").arg(longest)));
    QVERIFY(preferencesOpened > 0);
    QCOMPARE(ownersShown, QStringList());
    QCOMPARE(boxes.texts, QStringList());

    window->click(window->mileageLogEntry);
    window->search(QString());
    QCOMPARE(window->shownRows(), 3 + ImportedTrips);
    window->click(window->entry("Work"));
    QCOMPARE(window->shownRows(), 1);
    window->click(window->alertBookEntry);
    window->search(QString());
    QCOMPARE(window->shownRows(), 2);
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*) FROM records"),
             QStringList{QString::number(3 + ImportedTrips)});
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*) FROM records_alertbook"), QStringList{"2"});
}

// The user inserts a trip at the head of a log of 30,000 trips: the window renumbers them in the
// background. Meanwhile the user searches the folder again and again, and each search reads the
// folder's trips from the file: no box comes, and the file holds every trip once the write is
// done.
void TestWindowOwnWrites::folderSearchesWhileAnInsertIsWritten()
{
    constexpr int Trips = 30000;
    BoxAnswers boxes(false);
    const QString path = m_dir.filePath(QStringLiteral("long%1.kvdl").arg(++m_count));
    QVERIFY(kvtest::buildLibrary(path, kvdb::SchemaVersion, {Trips, 0}));
    // The builder numbers its trips from id 100 on.
    QVERIFY(kvtest::execOnFile(path, {"INSERT INTO collections (id, name, sortid) "
                                      "VALUES (1, 'Work', 1)",
                                      "INSERT INTO collections_records VALUES (100, 1)"}));
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvMileagelogView *log = window->mileageLogView;
    window->click(window->entry("Work"));
    log->selectRow(kvtest::shownIndex(log, 100, 0).row());
    log->insertRecordBeforeSelection();
    QVERIFY(kvTableModel::writePending());
    int searches = 0;
    kvtest::EventLoopGaps stall(10);
    stall.start();
    while (kvTableModel::writePending()) {
        window->search(searches++ % 2 ? QString() : QStringLiteral("2024"));
        QCoreApplication::processEvents();
    }
    qInfo("%d searches while the trips were renumbered; the window stood still for %lld ms at "
          "most",
          searches, stall.longest());
    QVERIFY2(stall.longest() < MaxStallMs,
             qPrintable(QStringLiteral("the window stood still for %1 ms").arg(stall.longest())));
    QCOMPARE(boxes.texts, QStringList());
    window->search(QString());
    QCOMPARE(window->shownRows(), 1);
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*), count(DISTINCT sortid), min(sortid), "
                                      "max(sortid) FROM records"),
             QStringList{QStringLiteral("%1:%1:1:%1").arg(Trips + 1)});
}

void TestWindowOwnWrites::failedLoadIsReadAgain_data()
{
    QTest::addColumn<QString>("unread"); // what could not read the file
    QTest::addColumn<QString>("then");   // what reads it again once the file is free
    QTest::newRow("alert search, then a search") << "alert search"
                                                 << "search";
    QTest::newRow("alert search, then a click") << "alert search"
                                                << "click";
    QTest::newRow("import's end, then a click") << "import"
                                                << "click";
    QTest::newRow("import's end, then a search") << "import"
                                                 << "search";
    QTest::newRow("import's end, then another import") << "import"
                                                       << "import";
}

// Another program locks the file while the alert book is searched, or while the reload at the
// end of an import of the window reads the trips and alerts: the window says another program
// uses the library. Once that program is done, the next search, click or import shows every
// trip and alert again, and no box calls the file damaged.
void TestWindowOwnWrites::failedLoadIsReadAgain()
{
    QFETCH(QString, unread);
    QFETCH(QString, then);
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    OtherProgram other(path);
    int trips = 3;
    // The alert page has been shown; its columns are as the user left them.
    window->click(window->alertBookEntry);
    window->alertBookView->horizontalHeader()->resizeSection(4, 150);
    window->click(window->mileageLogEntry);
    const QStringList tripColumns[] = {columnsShown(window->mileageLogView, false),
                                       columnsShown(window->mileageLogView)};
    const QStringList alertColumns[] = {columnsShown(window->alertBookView, false),
                                        columnsShown(window->alertBookView)};
    if (unread == "alert search") {
        window->click(window->alertBookEntry);
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        window->search(QStringLiteral("alert"));
    } else {
        boxes.files << kvtest::writeOneTripKeyLog(m_dir.filePath("one.bin"));
        window->importMileageLogFile();
        // Its end is announced from the event loop, which has not run since.
        QVERIFY(importer->wait(Wait));
        QVERIFY(other.exec("BEGIN EXCLUSIVE"));
        QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
        QVERIFY(importer->importSucceeded());
        trips = 4;
    }
    // Told once; the words are compared at the end.
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(other.exec("ROLLBACK"));

    if (then == "search") {
        window->search(QStringLiteral("alert"));
        window->search(QString());
    } else if (then == "click") {
        window->click(window->mileageLogEntry);
    } else {
        QSignalSpy finished(importer, &kvImportRecords::importFinished);
        boxes.files << keyLog(1);
        window->importMileageLogFile();
        QVERIFY(finished.wait(Wait));
        QVERIFY(importer->importSucceeded());
        ++trips;
    }
    // Both pages look as before: no record id or other hidden column shows, and the titles, the
    // sort order and (unless a search fitted them to the rows found) the widths are kept.
    const bool widths = then != "search";
    QCOMPARE(columnsShown(window->mileageLogView, widths), tripColumns[widths]);
    QCOMPARE(columnsShown(window->alertBookView, widths), alertColumns[widths]);
    window->click(window->mileageLogEntry);
    window->search(QString());
    QCOMPARE(window->shownRows(), trips);
    window->click(window->alertBookEntry);
    window->search(QString());
    QCOMPARE(window->shownRows(), 2);
    QCOMPARE(window->alertBookView->model()->index(0, 8).data().toString(), "alert 1");
    QCOMPARE(boxes.texts, QStringList{kvtest::LibraryBusy});
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*) FROM records"),
             QStringList{QString::number(trips)});
}

// The user typed notes for trip 2; the reload at an import's end could not read the file
// (another program locked it), so the log shows no trip and offers Add record. Add record builds
// nothing on the failed load: it reads the trips again and adds none. The close saves the notes.
void TestWindowOwnWrites::nothingIsAddedOnAFailedLoad()
{
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(kvtest::type(view, 2, RemarksColumn, "typed before"));
    OtherProgram other(path);
    QVERIFY(importUnreadAtItsEnd(*window, other, boxes));
    QVERIFY(other.exec("ROLLBACK"));

    view->addRecord();
    QCOMPARE(window->shownRows(), 4);
    QCOMPARE(kvtest::shown(view, 2, RemarksColumn), "typed before");
    QVERIFY(window->libraryClose());
    QCOMPARE(storedTrips(path), (QStringList{"1:trip 1", "2:typed before", "3:trip 3", "4:"}));
    QCOMPARE(boxes.texts, QStringList{kvtest::LibraryBusy});
}

// Trips 1 to 3 were made on 5 March, numbered 1 to 3 that day. The reload at the end of an
// import of a fourth could not read the file (another program locked it), so the log shows no
// trip. Once that program is done the user imports the evening's trip straight away: it is
// numbered on from the day's trips in the file, not from the empty log.
void TestWindowOwnWrites::importAfterAFailedLoadNumbersOn()
{
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    QVERIFY(kvtest::execOnFile(path, {"UPDATE records SET date = '20260305', number = id"}));
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    OtherProgram other(path);
    QVERIFY(importUnreadAtItsEnd(*window, other, boxes));
    QVERIFY(other.exec("ROLLBACK"));

    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    boxes.files << kvtest::writeKeyLog(m_dir.filePath("evening.bin"),
                                       kvtest::oneTripKeyLog(QTime(18, 30)));
    window->importMileageLogFile();
    QVERIFY(finished.wait(Wait));
    QVERIFY(importer->importSucceeded());
    QCOMPARE(window->shownRows(), 5);
    QVERIFY(window->libraryClose());
    QCOMPARE(boxes.texts, QStringList{kvtest::LibraryBusy});
    QCOMPARE(
        kvtest::rowsOnFile(path, "SELECT number FROM records WHERE date = '20260305' ORDER BY id"),
        (QStringList{"1", "2", "3", "4", "5"}));
}

void TestWindowOwnWrites::alertDeleteWaitsForTheImport_data()
{
    QTest::addColumn<bool>("startedInTheBox"); // the import starts while the real box is open
    QTest::newRow("import running") << false;
    QTest::newRow("import started while the box is open") << true;
}

// The user deletes alert 2 while the window's import writes (it started before, or while the
// confirmation box was open): the delete is refused with the box of the trip views, and alert 2
// is deleted once the import ended.
void TestWindowOwnWrites::alertDeleteWaitsForTheImport()
{
    QFETCH(bool, startedInTheBox);
    BoxAnswers boxes(startedInTheBox);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    window->click(window->alertBookEntry);
    kvAlertBookView *alerts = window->alertBookView;
    const auto selectAlert2 = [&] {
        const QModelIndex shown = kvtest::shownIndex(alerts, 2, 0);
        alerts->setCurrentIndex(shown);
        alerts->selectRow(shown.row());
    };
    kvtest::ImportHold hold(importer, 50);
    const auto startImport = [&] {
        boxes.files << keyLog(2);
        window->importMileageLogFile();
        QVERIFY(hold.waitUntilHeld(Wait));
    };
    QStringList told;
    if (startedInTheBox) {
        boxes.whileOpen = startImport;
        told << kvtest::DeleteConfirmation;
    } else {
        startImport();
    }
    selectAlert2();
    alerts->removeRecords();
    told << kvtest::ImportRunning;
    QTRY_COMPARE(boxes.texts, told);
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT id FROM records_alertbook ORDER BY id"),
             (QStringList{"1", "2"}));

    hold.release();
    QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
    QVERIFY(importer->importSucceeded());
    selectAlert2();
    if (!startedInTheBox)
        boxes.answers << 1; // "Delete"
    alerts->removeRecords();
    told << kvtest::DeleteConfirmation;
    QTRY_COMPARE(boxes.texts, told);
    QVERIFY(window->libraryClose());
    QCOMPARE(boxes.texts, told);
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT id FROM records_alertbook ORDER BY id"),
             QStringList{"1"});
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*) FROM records"), QStringList{"5"});
}

void TestWindowOwnWrites::failedFileImportIsTold_data()
{
    QTest::addColumn<QStringList>("other"); // what the other program does meanwhile
    QTest::addColumn<QString>("told");
    QTest::newRow("the rows are refused")
        << QStringList{"CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT "
                       "RAISE(FAIL, 'refused'); END"}
        << FileNotImported;
    QTest::newRow("another program reads throughout")
        << QStringList{"BEGIN", "SELECT count(*) FROM records"}
        << FileNotImported + " " + kvtest::LibraryBusy;
    QTest::newRow("another program holds the file throughout")
        << QStringList{"BEGIN EXCLUSIVE"} << FileNotImported + " " + kvtest::LibraryBusy;
}

// The import of a log file fails: the rows are refused, or another program holds a read
// transaction (the commit waits until it gives up) or the whole file (the import never begins).
// The import waits for the other program once, up to its 30 s, not again for each statement.
// The user is told that the log was not imported, and why; the file holds none of its trips.
// Meanwhile the user searches the alert book now and then: while the import has not taken the
// file, nobody tells it as the import's.
void TestWindowOwnWrites::failedFileImportIsTold()
{
    QFETCH(QStringList, other);
    QFETCH(QString, told);
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    window->click(window->alertBookEntry);
    kvImportRecords *importer = window->importer();
    OtherProgram program(path);
    for (const QString &statement : other)
        QVERIFY(program.exec(statement));
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    boxes.files << keyLog(2);
    QElapsedTimer clock;
    clock.start();
    window->importMileageLogFile();
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] { window->search(QStringLiteral("alert")); });
    user.start(2000);
    QVERIFY(finished.wait(Wait));
    user.stop();
    const qint64 waited = clock.elapsed();
    qInfo("the import ended after %lld ms", waited);
    QVERIFY2(waited < 45000, qPrintable(QStringLiteral("the import waited %1 ms").arg(waited)));
    QVERIFY(!importer->importSucceeded());
    QTRY_COMPARE(boxes.texts.filter(FileNotImported), QStringList{told});
    // The import never held the file: nobody names it.
    if (other.contains(QStringLiteral("BEGIN EXCLUSIVE")))
        QVERIFY(!boxes.texts.contains(kvtest::ImportWriting));
    program.exec("ROLLBACK");
    window->click(window->mileageLogEntry);
    QCOMPARE(window->shownRows(), 3);
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*) FROM records"), QStringList{"3"});
}

// The window's import of a log file has reached its commit, which waits for another program
// that reads the file; the alert book's last load failed. One click on the alert book, and then
// a search of three letters, each keep the window from the user for about a second at most,
// however many statements they run, and the box names the import, which holds the file's write
// lock. Once the other program is done, the import lands.
void TestWindowOwnWrites::noActionWaitsLongForTheImportsCommit()
{
    // About a second of waiting, and the action itself under AddressSanitizer on a loaded
    // machine; a wait per statement took 6 s.
    constexpr qint64 MaxActionMs = 3500;
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    OtherProgram other(path);
    window->click(window->alertBookEntry);
    QVERIFY(other.exec("BEGIN"));
    QVERIFY(other.exec("SELECT count(*) FROM records"));
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    boxes.files << keyLog(1);
    window->importMileageLogFile();
    QTRY_VERIFY_WITH_TIMEOUT(kvOwnWrites::committing(), Wait);

    // A search of the alert book that cannot read it, a click that reads it again, a search.
    const QList<std::pair<QString, std::function<void()>>> actions = {
        {QStringLiteral("search"), [&] { window->search(QStringLiteral("alert")); }},
        {QStringLiteral("click"), [&] { window->click(window->alertBookEntry); }},
        {QStringLiteral("three-letter search"), [&] { window->search(QStringLiteral("ale")); }},
    };
    for (const auto &[name, act] : actions) {
        // One action after the other, as the user makes them: through the event loop.
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        act();
        const qint64 took = clock.elapsed();
        qInfo("the %s took %lld ms", qPrintable(name), took);
        QVERIFY2(took < MaxActionMs,
                 qPrintable(QStringLiteral("the %1 took %2 ms").arg(name).arg(took)));
    }
    QVERIFY(kvOwnWrites::committing());
    // Each search told who holds the library (the click, reading the same table again, adds
    // no box).
    QCOMPARE(boxes.texts, QStringList(2, kvtest::ImportWriting));

    QVERIFY(other.exec("ROLLBACK"));
    QVERIFY(finished.wait(Wait));
    QVERIFY(importer->importSucceeded());
    window->search(QString());
    QCOMPARE(window->shownRows(), 2);
    window->click(window->mileageLogEntry);
    QCOMPARE(window->shownRows(), 4);
}

void TestWindowOwnWrites::closeWhileTheWindowImportsAsks_data()
{
    QTest::addColumn<QString>("action"); // File > "close" or "open" (another library)
    QTest::addColumn<int>("answer");     // 0 "Cancel", 1 "Close anyhow"
    QTest::newRow("Close, Cancel") << "close" << 0;
    QTest::newRow("Close, Close anyhow") << "close" << 1;
    QTest::newRow("Open, Cancel") << "open" << 0;
    QTest::newRow("Open, Close anyhow") << "open" << 1;
}

// The user closes the library, or opens another one, while the window imports a log file of
// 2,000 trips into it: the window asks first. "Cancel" keeps the library open and the import
// lands whole; "Close anyhow" stops it and the file holds none of the log's trips. Either way the
// notes typed are in the file once it is closed.
void TestWindowOwnWrites::closeWhileTheWindowImportsAsks()
{
    QFETCH(QString, action);
    QFETCH(int, answer);
    constexpr int LogTrips = 2000;
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    const QString another = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    QVERIFY(kvtest::type(window->mileageLogView, 2, RemarksColumn, QStringLiteral("to Utrecht")));
    kvImportRecords *importer = window->importer();
    // Held with a tenth of its rows written, and let go once the user answers.
    kvtest::ImportHold hold(importer, 10);
    QStringList asked;
    kvprompt::setAnswerer([&](const kvPromptRequest &request) {
        asked << request.text;
        hold.release();
        return answer;
    });
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    boxes.files << keyLog(LogTrips);
    window->importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));
    if (action == "close") {
        window->closeLibraryAction->trigger();
    } else {
        boxes.files << another;
        window->openLibraryAction->trigger();
    }
    QCOMPARE(asked, QStringList{kvtest::CloseDuringImport});
    int trips = 3;
    if (answer == 0) {
        QCOMPARE(window->libraryInfo.path(), path);
        QVERIFY(finished.wait(Wait));
        QVERIFY(importer->importSucceeded());
        QCOMPARE(window->shownRows(), 3 + LogTrips);
        QVERIFY(window->libraryClose());
        trips += LogTrips;
    } else {
        QCOMPARE(window->libraryInfo.path(), action == "open" ? another : QString());
        QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
        QVERIFY(!importer->importSucceeded());
    }
    QCOMPARE(asked, QStringList{kvtest::CloseDuringImport});
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*) FROM records"),
             QStringList{QString::number(trips)});
    QCOMPARE(storedTrips(path).value(1), QStringLiteral("2:to Utrecht"));
}

// The real question about closing during the import, with its own loop: the import ends while it
// is open, and the user then answers "Close anyhow". The import's rows are all in the file, the
// notes too, and nothing else is asked.
void TestWindowOwnWrites::importEndsWhileTheRealCloseQuestionIsOpen()
{
    constexpr int LogTrips = 200;
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    QVERIFY(kvtest::type(window->mileageLogView, 2, RemarksColumn, QStringLiteral("to Utrecht")));
    kvImportRecords *importer = window->importer();
    kvtest::ImportHold hold(importer, 10);
    kvtest::QueuedFiles files;
    files.queued << keyLog(LogTrips);
    QStringList seen;
    kvtest::ModalDriver driver([&] {
        QMessageBox *box = kvtest::openBox();
        if (!box)
            return;
        if (seen.isEmpty()) {
            seen << box->text();
            hold.release();
        } else if (!importer->isImporting()) {
            kvtest::clickButton(box, QStringLiteral("Close anyhow"));
        }
    });
    window->importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));
    window->closeLibraryAction->trigger();
    QCOMPARE(seen, QStringList{kvtest::CloseDuringImport});
    QVERIFY(!window->libraryInfo.isOpen());
    QVERIFY(importer->importSucceeded());
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT count(*) FROM records"),
             QStringList{QString::number(3 + LogTrips)});
    QCOMPARE(storedTrips(path).value(1), QStringLiteral("2:to Utrecht"));
}

KV_TEST_MAIN(TestWindowOwnWrites)
#include "tst_window_own_writes.moc"
