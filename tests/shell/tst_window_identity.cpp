// A trip keeps its own row in the real window while imports and other programs change the
// library: a trip the user added keeps its id through an import, and what the user does to it
// across a box, the trip information dialog or a drag lands on it whatever id it ends up with,
// every action that adds, deletes or files trips checks for a running import when it acts, a close
// during the window's own import rolls the import back instead of waiting on its lock, no import
// starts before the last one's end was announced, record numbers follow the file, and a change
// given up is told once, when no other box is open. The library file is read back after the close.
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "support/filledlibrary.h"
#include "support/folderentry.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/modaldriver.h"
#include "support/promptrecorder.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookview.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogview.h"

#include <QAbstractButton>
#include <QDrag>
#include <QFile>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using kvtest::DeleteConfirmation;
using kvtest::EditsNotKept;
using kvtest::EditsNotSaved;
using kvtest::ImportRefused;
using kvtest::ImportRunning;
using kvtest::InsertAnchorGone;

constexpr int Wait = 20000;
constexpr int RemarksColumn = 22;

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::performSearch;
    using KorvaneDesktop::searchField;

    int folderId(const QString &name) const
    {
        for (int i = 0; i < folderList->count(); ++i) {
            if (folderList->item(i)->text() == name)
                return static_cast<kvCollectionWidgetItem *>(folderList->item(i))
                    ->view()
                    ->collection()
                    .id();
        }
        return -1;
    }
};

// One trip with a radar alert during it.
QByteArray tripWithAlertLog()
{
    return kvtest::milFile({kvtest::milRecord({.type = kvtest::RadarType,
                                               .dateWord = kvtest::dateWord(2026, 3, 5),
                                               .timeWord = kvtest::timeWord(9, 5, 0),
                                               .latitude = 85260000,
                                               .longitude = 111060000,
                                               .heading = 10,
                                               .speed = 80,
                                               .frequency = 2412500,
                                               .amplitude = 5}),
                            kvtest::milRecord({.type = kvtest::TripSummaryType,
                                               .dateWord = kvtest::dateWord(2026, 3, 5),
                                               .timeWord = kvtest::timeWord(9, 15, 0),
                                               .latitude = 85260000,
                                               .longitude = 111060000,
                                               .odometer = 1234,
                                               .duration = 1800,
                                               .tripTypeCode = 1})});
}

// Holds an import once it writes (it holds the library file then) until released, or until it
// is asked to stop: a close that rolls it back waits for it.
class WritingHold
{
public:
    explicit WritingHold(kvImportRecords *importer)
        : m_state(std::make_shared<State>())
    {
        m_connection = QObject::connect(
            importer, &kvImportRecords::actionProgress, importer,
            [state = m_state, importer](int percent, const QString &) {
                if (percent < 2 || state->holding.exchange(true))
                    return;
                state->held.release();
                while (!state->go.tryAcquire(1, 10) && !importer->abortRequested()) {
                }
            },
            Qt::DirectConnection);
    }
    ~WritingHold()
    {
        QObject::disconnect(m_connection);
        m_state->go.release();
    }
    bool waitUntilHeld(int timeoutMs)
    {
        return QTest::qWaitFor([this] { return m_state->held.available() > 0; }, timeoutMs);
    }
    void release() { m_state->go.release(); }

private:
    struct State
    {
        std::atomic<bool> holding{false};
        QSemaphore held;
        QSemaphore go;
    };
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_connection;
};

// Every trip as "id:sortid:date:remarks", by id.
QStringList storedTrips(const QString &path)
{
    return kvtest::rowsOnFile(
        path, QStringLiteral("SELECT id, sortid, date, remarks FROM records ORDER BY id"));
}

bool numbersUnique(const QString &path, const QString &table)
{
    const QStringList numbers =
        kvtest::rowsOnFile(path, QStringLiteral("SELECT sortid FROM %1").arg(table));
    return QSet<QString>(numbers.cbegin(), numbers.cend()).size() == numbers.size();
}

} // namespace

class TestWindowIdentity : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void newTripKeepsItsRow_data();
    void newTripKeepsItsRow();
    void deleteWaitsForAnImportStartedInItsBox();
    void notesOfATripAnotherProgramRemovedAreTold();
    void storedTripsDroppedDuringTheImportAreTold();
    void closeDuringTheWindowsImport();
    void noImportBeforeTheLastOneIsAnnounced();
    void alertNumbersFollowTheFile();
    void notKeptIsNeverOnTopOfAnotherBox();

private:
    // Trips 1 to count ("trip <id>", February 2026) and an empty folder "Work".
    QString newLibrary(int count = 3, const QList<QVariantMap> &alerts = {});
    std::unique_ptr<Window> openWindow(const QString &path);
    QString writeLog(const QByteArray &log);

    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestWindowIdentity::init()
{
    kvtest::settingsOfReturningUser();
}

void TestWindowIdentity::cleanup()
{
    QVERIFY(!kvTableModel::writePending());
}

QString TestWindowIdentity::newLibrary(int count, const QList<QVariantMap> &alerts)
{
    const QString path = m_dir.filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    QList<QVariantMap> trips;
    for (int id = 1; id <= count; ++id) {
        trips << QVariantMap{{"id", id},
                             {"sortid", id},
                             {"date", QStringLiteral("2026020%1").arg(id)},
                             {"remarks", QStringLiteral("trip %1").arg(id)}};
    }
    if (!kvtest::buildFilledLibrary(path, trips, alerts, {{QStringLiteral("Work"), {}}}))
        return QString();
    return path;
}

std::unique_ptr<Window> TestWindowIdentity::openWindow(const QString &path)
{
    auto window = std::make_unique<Window>();
    if (path.isEmpty() || !window->libraryOpen(path))
        return nullptr;
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

QString TestWindowIdentity::writeLog(const QByteArray &log)
{
    return kvtest::writeKeyLog(m_dir.filePath(QStringLiteral("log%1.bin").arg(++m_count)), log);
}

void TestWindowIdentity::newTripKeepsItsRow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("import"); // an import ends while the trip is held
    QTest::addColumn<bool>("taken");  // another program took the new trip's id
    for (const bool taken : {false, true}) {
        const char *by = taken ? ", its id taken by another program" : "";
        QTest::addRow("deleted, confirmed in its box, an import ends%s", by)
            << "delete" << true << taken;
        QTest::addRow("notes typed in Get Info, an import ends%s", by)
            << "get info" << true << taken;
        QTest::addRow("dragged before an import, dropped after%s", by) << "drag" << true << taken;
    }
    // Its save stores it under another id.
    QTest::newRow("deleted, its id taken by another program") << "delete" << false << true;
    QTest::newRow("dropped onto a folder, its id taken by another program")
        << "drag" << false << true;
}

// The user adds a trip (not saved yet) and, while a box, the trip information dialog or a drag
// holds it, an import of the log of one trip ends, or the trip's id was taken by another program
// (a reload or the save then gives the trip another id): what the user does lands on the user's
// trip, the imported trip and the other program's stay as they were.
void TestWindowIdentity::newTripKeepsItsRow()
{
    QFETCH(QString, action);
    QFETCH(bool, import);
    QFETCH(bool, taken);
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    view->addRecord();
    QCOMPARE(view->model()->rowCount(), 4);
    QVERIFY(kvtest::type(view, 4, RemarksColumn, QStringLiteral("my own trip")));
    QVERIFY(kvtest::shownIndex(view, 4, 0).isValid());
    view->selectRow(kvtest::shownIndex(view, 4, 0).row());
    if (taken) {
        kvtest::OtherProgram other(path);
        QVERIFY(other.exec(QStringLiteral("INSERT INTO records (id, sortid, date, remarks) "
                                          "VALUES (4, 4, '20260210', 'their trip')")));
    }

    kvtest::QueuedFiles files;
    files.queued << kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("one.bin")));
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    // Starts the import once, then tells whether the held trip may be acted on.
    bool started = false;
    const auto importDone = [&] {
        if (!import)
            return true;
        if (!std::exchange(started, true)) {
            window->importMileageLogFile();
            return false;
        }
        return !finished.isEmpty();
    };
    QStringList seen;

    if (action == QLatin1String("delete")) {
        kvtest::ModalDriver driver([&] {
            QMessageBox *box = kvtest::openBox();
            if (!box)
                return;
            if (box->text() != DeleteConfirmation) {
                seen << box->text();
                kvtest::clickButton(box, {});
                return;
            }
            if (!importDone())
                return;
            seen << box->text();
            kvtest::clickButton(box, QStringLiteral("Delete"));
        });
        view->removeRecords();
        QCOMPARE(seen, QStringList{DeleteConfirmation});
    } else if (action == QLatin1String("get info")) {
        bool typed = false;
        kvtest::ModalDriver driver([&] {
            auto *dialog = qobject_cast<kvGetInfoDialog *>(QApplication::activeModalWidget());
            if (!dialog || !importDone() || std::exchange(typed, true))
                return;
            auto *notes = dialog->findChild<QTextEdit *>(QStringLiteral("wRemarks"));
            QVERIFY(notes);
            notes->setPlainText(QStringLiteral("my own trip, noted"));
            dialog->findChild<QPushButton *>(QStringLiteral("wOk"))->click();
        });
        view->openGetInfo();
        QVERIFY(typed);
    } else {
        std::unique_ptr<QDrag> drag(view->createDrag());
        QVERIFY(drag);
        if (import) {
            window->importMileageLogFile();
            QVERIFY(finished.wait(Wait));
        }
        QVERIFY(window->folderList->dropRecords(drag->mimeData(),
                                                window->folderId(QStringLiteral("Work"))));
    }
    QCOMPARE(finished.size(), import ? 1 : 0);
    if (import)
        QVERIFY(window->importer()->importSucceeded());
    QVERIFY(window->libraryClose());

    const QStringList trips = storedTrips(path);
    QStringList userTrips;
    QStringList imported;
    QStringList theirs;
    for (const QString &trip : trips) {
        const QString remarks = trip.section(':', 3);
        if (trip.section(':', 2, 2) == QLatin1String("20260305"))
            imported << remarks;
        else if (remarks == QLatin1String("their trip"))
            theirs << trip.section(':', 0, 0);
        else if (!remarks.startsWith(QLatin1String("trip ")))
            userTrips << remarks;
    }
    // The imported trip as the import wrote it, the other program's as it wrote it.
    QCOMPARE(imported, import ? QStringList{QString()} : QStringList());
    QCOMPARE(theirs, taken ? QStringList{QStringLiteral("4")} : QStringList());
    if (action == QLatin1String("delete"))
        QCOMPARE(userTrips, QStringList());
    else if (action == QLatin1String("get info"))
        QCOMPARE(userTrips, QStringList{QStringLiteral("my own trip, noted")});
    else
        QCOMPARE(userTrips, QStringList{QStringLiteral("my own trip")});
    if (action == QLatin1String("drag")) {
        QCOMPARE(kvtest::rowsOnFile(path, QStringLiteral("SELECT r.remarks FROM "
                                                         "collections_records m JOIN records r "
                                                         "ON r.id = m.id")),
                 QStringList{QStringLiteral("my own trip")});
    }
    if (!taken)
        QVERIFY(numbersUnique(path, QStringLiteral("records")));
}

// The user confirms a delete while an import started meanwhile still runs: the import numbers
// its trips on from those it found, so the delete is refused with a word, and nothing goes.
void TestWindowIdentity::deleteWaitsForAnImportStartedInItsBox()
{
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    view->selectRow(kvtest::shownIndex(view, 1, 0).row());

    kvtest::QueuedFiles files;
    files.queued << kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("one.bin")));
    kvtest::ImportHold hold(window->importer());
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    bool started = false;
    QStringList seen;
    kvtest::ModalDriver driver([&] {
        QMessageBox *box = kvtest::openBox();
        if (!box)
            return;
        if (box->text() != DeleteConfirmation) {
            seen << box->text();
            kvtest::clickButton(box, {});
            return;
        }
        if (!std::exchange(started, true)) {
            window->importMileageLogFile();
            return;
        }
        if (!hold.waitUntilHeld(0))
            return;
        seen << box->text();
        kvtest::clickButton(box, QStringLiteral("Delete"));
    });
    view->removeRecords();
    QCOMPARE(seen, (QStringList{DeleteConfirmation, ImportRunning}));
    QCOMPARE(view->model()->rowCount(), 3);
    hold.release();
    QVERIFY(finished.wait(Wait));
    QVERIFY(window->importer()->importSucceeded());
    QVERIFY(window->libraryClose());
    const QStringList trips = storedTrips(path);
    QCOMPARE(trips.size(), 4);
    QCOMPARE(trips.first(), QStringLiteral("1:1:20260201:trip 1"));
    QVERIFY(numbersUnique(path, QStringLiteral("records")));
}

// Another program removes the trip the trip information dialog shows; an import's reload brings
// that to the window. Notes typed for the trip then cannot be kept: the user hears it, after the
// dialog, and they land nowhere.
void TestWindowIdentity::notesOfATripAnotherProgramRemovedAreTold()
{
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    view->selectRow(kvtest::shownIndex(view, 2, 0).row());

    kvtest::PromptRecorder prompts;
    kvtest::QueuedFiles files;
    files.queued << kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("one.bin")));
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    kvtest::OtherProgram other(path);
    bool started = false;
    bool typed = false;
    kvtest::ModalDriver driver([&] {
        auto *dialog = qobject_cast<kvGetInfoDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!std::exchange(started, true)) {
            QVERIFY(other.exec(QStringLiteral("DELETE FROM records WHERE id = 2")));
            window->importMileageLogFile();
            return;
        }
        if (finished.isEmpty() || std::exchange(typed, true))
            return;
        dialog->findChild<QTextEdit *>(QStringLiteral("wRemarks"))
            ->setPlainText(QStringLiteral("notes for trip 2"));
        dialog->findChild<QPushButton *>(QStringLiteral("wOk"))->click();
    });
    view->openGetInfo();
    QVERIFY(typed);
    QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(qPrintable(EditsNotKept)), Wait);
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(window->libraryClose());
    QCOMPARE(prompts.asked.size(), 1);
    const QStringList trips = storedTrips(path);
    QCOMPARE(trips.size(), 3);
    QVERIFY(!trips.join('|').contains(QLatin1String("notes for trip 2")));
}

// Stored trips dropped on a folder while the window's own import writes: the drop is refused
// with a word (the import holds the file), and the same drop after the import lands.
void TestWindowIdentity::storedTripsDroppedDuringTheImportAreTold()
{
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvtest::PromptRecorder prompts;
    kvtest::QueuedFiles files;
    files.queued << writeLog(kvtest::tripsKeyLog(200));
    WritingHold hold(window->importer());
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    window->importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));

    QMimeData data;
    data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType), "1:2:");
    const int work = window->folderId(QStringLiteral("Work"));
    QVERIFY(!window->folderList->dropRecords(&data, work));
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.asked.first().text, ImportRunning);

    hold.release();
    QVERIFY(finished.wait(Wait));
    QVERIFY(window->importer()->importSucceeded());
    QVERIFY(window->folderList->dropRecords(&data, work));
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, QStringLiteral("SELECT id FROM collections_records "
                                                     "ORDER BY id")),
             (QStringList{"1", "2"}));
}

// File > Close while the window's own import writes, answered "Close anyhow": the import is
// rolled back, as a quit does, and the close saves the user's edits at once; it never offers to
// close without them.
void TestWindowIdentity::closeDuringTheWindowsImport()
{
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    QVERIFY(kvtest::type(window->mileageLogView, 1, RemarksColumn, QStringLiteral("edited")));
    kvtest::PromptRecorder prompts;
    kvtest::QueuedFiles files;
    files.queued << writeLog(kvtest::tripsKeyLog(200));
    WritingHold hold(window->importer());
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    window->importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));

    prompts.answers << 1;
    QVERIFY(window->libraryClose());
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.asked.first().text.startsWith("Log data is still being imported"));
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, Wait);
    QVERIFY(!window->importer()->importSucceeded());
    QCOMPARE(storedTrips(path),
             (QStringList{"1:1:20260201:edited", "2:2:20260202:trip 2", "3:3:20260203:trip 3"}));
}

// A second import asked for after the first one's thread ended but before its end reached the
// window: refused with a word, so the two never share record numbers.
void TestWindowIdentity::noImportBeforeTheLastOneIsAnnounced()
{
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvtest::PromptRecorder prompts;
    kvtest::QueuedFiles files;
    files.queued << kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("one.bin")))
                 << writeLog(kvtest::tripsKeyLog(1));
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    window->importMileageLogFile();
    // The thread's end, with no event run since: its end is not announced yet.
    QVERIFY(window->importer()->wait(Wait));
    QVERIFY(finished.isEmpty());
    window->importMileageLogFile();
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.asked.first().text, ImportRefused);
    QVERIFY(finished.wait(Wait));
    QCOMPARE(window->mileageLogView->model()->rowCount(), 4);
    QVERIFY(window->libraryClose());
    QCOMPARE(storedTrips(path).size(), 4);
    QVERIFY(numbersUnique(path, QStringLiteral("records")));
}

// The alert search shows the alerts of one town only; an import then numbers its alerts after
// every alert of the file, not after those the search shows.
void TestWindowIdentity::alertNumbersFollowTheFile()
{
    QList<QVariantMap> alerts;
    for (int id = 1; id <= 10; ++id) {
        alerts << QVariantMap{
            {"id", id},
            {"sortid", id},
            {"date", QStringLiteral("20260201")},
            {"location", id <= 5 ? QStringLiteral("Amersfoort") : QStringLiteral("Utrecht")}};
    }
    const QString path = newLibrary(3, alerts);
    auto window = openWindow(path);
    QVERIFY(window);
    kvtest::clickEntry(window->alertBookEntry);
    window->searchField->setText(QStringLiteral("Amersfoort"));
    window->performSearch();
    QCOMPARE(window->alertBookView->model()->rowCount(), 5);

    kvtest::PromptRecorder prompts;
    kvtest::QueuedFiles files;
    files.queued << writeLog(tripWithAlertLog());
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    window->importMileageLogFile();
    QVERIFY(finished.wait(Wait));
    QVERIFY(window->importer()->importSucceeded());
    QVERIFY(window->libraryClose());
    const QStringList numbers = kvtest::rowsOnFile(
        path, QStringLiteral("SELECT sortid FROM records_alertbook ORDER BY id"));
    QCOMPARE(numbers.size(), 11);
    QCOMPARE(numbers.last(), QStringLiteral("11"));
    QVERIFY(numbersUnique(path, QStringLiteral("records_alertbook")));
}

// The user typed notes for a trip that another program removed, and inserts a trip after it:
// the save before the insert cannot keep the notes, and the insert has no place. Both are told,
// each in a box of its own, never one on top of the other.
void TestWindowIdentity::notKeptIsNeverOnTopOfAnotherBox()
{
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(kvtest::type(view, 2, RemarksColumn, QStringLiteral("notes for trip 2")));
    view->selectRow(kvtest::shownIndex(view, 2, 0).row());
    {
        kvtest::OtherProgram other(path);
        QVERIFY(other.exec(QStringLiteral("DELETE FROM records WHERE id = 2")));
    }

    QStringList seen;
    int mostOpen = 0;
    kvtest::ModalDriver driver([&] {
        QMessageBox *box = kvtest::openBox();
        if (!box)
            return;
        int open = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            open += qobject_cast<QMessageBox *>(widget) && widget->isVisible() ? 1 : 0;
        mostOpen = std::max(mostOpen, open);
        seen << box->text();
        kvtest::clickButton(box, {});
    });
    view->insertRecordAfterSelection();
    // The second box comes once the first has closed.
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 2, Wait);
    QCOMPARE(seen, (QStringList{InsertAnchorGone, EditsNotKept}));
    QCOMPARE(mostOpen, 1);
    QVERIFY(window->libraryClose());
    QCOMPARE(seen.size(), 2);
    QCOMPARE(storedTrips(path).size(), 2);
}

KV_TEST_MAIN(TestWindowIdentity)
#include "tst_window_identity.moc"
