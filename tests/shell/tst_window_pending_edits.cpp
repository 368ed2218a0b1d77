// Trip and alert edits not yet saved, in the real window: they survive the reload at an import's
// end (a cell still being typed in too, also at a close, quit or library switch), a close that
// fails and is tried again (also on quit), a refused insert; an edit of a trip another program
// removed is told wherever it is given up; the trip information dialog writes to the trip it
// shows, also while the view re-sorts or reloads.
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "support/filledlibrary.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "views/kvalertbookview.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

namespace {

using kvtest::LibraryBusy;
using kvtest::OtherProgram;
using kvtest::shown;
using kvtest::shownIndex;
using kvtest::type;

// Milliseconds, as QSignalSpy::wait and QElapsedTimer::elapsed count them: how long an import may
// take to finish, and how long the open dialog waits for it.
constexpr int Wait = 20000;
// Model columns that the checks read and write: a trip's date, destination and remarks, and an
// alert's street, which is used only on the alert model.
constexpr int DateColumn = 2;
constexpr int DestinationColumn = 19;
constexpr int RemarksColumn = 22;
constexpr int StreetColumn = 7;

// Makes the window's protected models, views and library state public through using-declarations,
// so the checks can reach them directly; it is built with no parent and with the simulated window
// setup.
class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::alertBookModel;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;
};

// For as long as it lives, every kvprompt message and file dialog goes through these lists instead
// of the screen. The destructor clears both answerers and the dialog runner, so hooks that one
// test function installs never reach the next.
struct Prompts
{
    // Every prompt text, in the order asked; checks compare the whole list, so one extra or
    // missing message fails them.
    QStringList texts;
    QList<int> answers; // taken in order; 0 when none is left
    // Paths handed to file dialogs, one per dialog; an empty string answers once the list is used
    // up.
    QStringList files;
    Prompts()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            texts << request.text;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~Prompts()
    {
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
        // The constructor never sets the dialog runner, but a test may install one; clearing it
        // here lets a later test show the real dialog.
        kvprompt::setDialogRunner({});
    }
};

// Gives a row an id and a sortid equal to that id, so row(2, ...) yields id 2 and sortid 2 along
// with the fields passed in.
QVariantMap row(int id, QVariantMap fields)
{
    fields.insert("id", id);
    fields.insert("sortid", id);
    return fields;
}

// Three trips dated a day apart. Trips 2 and 3 carry a visit address, which appears in the
// destination column. Checks read those addresses back to see that an edit landed on the intended
// trip and not on its neighbour.
const QList<QVariantMap> trips = {
    row(1, {{"date", "20260302"}, {"remarks", "first"}}),
    row(2, {{"date", "20260303"}, {"remarks", "second"}, {"visitaddress", "Office"}}),
    row(3, {{"date", "20260304"}, {"remarks", "third"}, {"visitaddress", "Depot"}}),
};
// Two alerts; the checks edit only the street of alert 1.
const QList<QVariantMap> alerts = {row(1, {{"street", "Dorpsstraat"}}),
                                   row(2, {{"street", "Kerkweg"}})};

// The alert view is read-only: an alert edit is made on the table model.
bool editAlert(QAbstractItemModel *alerts, int id, int column, const QString &text)
{
    // Looks for the row whose column 0 holds the id, so the edit reaches the right alert whatever
    // order the rows are in.
    for (int r = 0; r < alerts->rowCount(); ++r) {
        if (alerts->index(r, 0).data().toInt() == id)
            return alerts->setData(alerts->index(r, column), text);
    }
    // No row has that id; the callers' QVERIFY reports the failure.
    return false;
}

} // namespace

class TestWindowPendingEdits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls this before every test function.
    void init();

    void importEndKeepsEdits_data();
    void importEndKeepsEdits();
    void textBeingTypedIsKept_data();
    void textBeingTypedIsKept();
    void editOfRemovedTripIsTold_data();
    void editOfRemovedTripIsTold();
    void failedReloadIsTold();
    void retriedCloseWritesEveryEdit_data();
    void retriedCloseWritesEveryEdit();
    void failedInsertKeepsEdits_data();
    void failedInsertKeepsEdits();
    void tripInfoWritesToTheTripShown_data();
    void tripInfoWritesToTheTripShown();
    void tripInfoOpenWhileImportEnds();

private:
    QString newLibrary(const QString &refusal = QString());
    QString keyFile();
    // The window with the library open; shown on screen when a test needs focus or a dialog.
    std::unique_ptr<Window> openWindow(const QString &path, bool show = false);
    bool import(Window &window, Prompts &prompts);

    // One temporary directory holds every library and key log of the run; m_count numbers the
    // files so that no two names clash.
    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestWindowPendingEdits::init()
{
    // Each test function starts from a returning user's settings, so no first-run prompt appears
    // in the recorded texts.
    kvtest::settingsOfReturningUser();
}

QString TestWindowPendingEdits::newLibrary(const QString &refusal)
{
    // newLibrary and keyFile share the counter, so the first call gives car1.kvdl and a following
    // keyFile gives log2.bin.
    const QString path = m_dir.filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    if (!kvtest::buildFilledLibrary(path, trips, alerts))
        return QString();
    // The refusal SQL runs only after the rows are filled, so a trigger on records cannot block
    // the library's own starting trips. The function returns an empty path if either step fails.
    if (!refusal.isEmpty() && !kvtest::execOnFile(path, {refusal}))
        return QString();
    return path;
}

QString TestWindowPendingEdits::keyFile()
{
    // The log holds one trip, so an accepted import adds exactly one row, which the checks count
    // as trips.size() + 1.
    return kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("log%1.bin").arg(++m_count)));
}

std::unique_ptr<Window> TestWindowPendingEdits::openWindow(const QString &path, bool show)
{
    return kvtest::openLibraryWindow<Window>(path, show);
}

// The mileage-log file import, chosen in its file dialog, run to its end.
bool TestWindowPendingEdits::import(Window &window, Prompts &prompts)
{
    // The file dialog takes the next entry from prompts.files, so the path is queued before the
    // import starts. The spy also exists before the import begins, so it records the finish.
    prompts.files << keyFile();
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    window.importMileageLogFile();
    return finished.wait(Wait);
}

void TestWindowPendingEdits::importEndKeepsEdits_data()
{
    // An empty refusal leaves the library as built. The trigger aborts every insert into records,
    // so the import fails while edits wait to be saved.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("imported") << QString();
    QTest::newRow("import refused by the library")
        << "CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, "
           "'refused'); END";
}

void TestWindowPendingEdits::importEndKeepsEdits()
{
    QFETCH(QString, refusal);
    Prompts prompts;
    const QString path = newLibrary(refusal);
    auto window = openWindow(path);
    QVERIFY(window);
    // Both edits stay pending in their models; nothing is written until the library closes.
    QVERIFY(type(window->mileageLogView, 2, RemarksColumn, "met the client"));
    QVERIFY(editAlert(window->alertBookModel, 1, StreetColumn, "Stationsweg"));

    QVERIFY(import(*window, prompts));
    QCOMPARE(window->importer()->importSucceeded(), refusal.isEmpty());
    // This is either the one trip from the key log or, when the import is refused, none.
    const int imported = refusal.isEmpty() ? 1 : 0;
    QCOMPARE(window->mileageLogView->model()->rowCount(), trips.size() + imported);
    QCOMPARE(shown(window->mileageLogView, 2, RemarksColumn), "met the client");
    // An untouched trip shows the file's value after the reload, so the reload itself still
    // happened.
    QCOMPARE(shown(window->mileageLogView, 3, RemarksColumn), "third");
    // The alert page, not shown yet, sorts its alerts when they are read.
    window->alertBookView->placeRows();
    QCOMPARE(shown(window->alertBookView, 1, StreetColumn), "Stationsweg");
    // A refused import is told; the edits are kept all the same.
    QCOMPARE(prompts.texts,
             refusal.isEmpty() ? QStringList() : QStringList{kvtest::FileNotImported});

    // Closing writes the pending edits. The file is then read through a separate connection.
    QVERIFY(window->libraryClose());
    OtherProgram file(path);
    QCOMPARE(file.value("records", 2, "remarks"), "met the client");
    QCOMPARE(file.value("records_alertbook", 1, "street"), "Stationsweg");
    // The imported trip gets id 4 and the day after trip 3; "<no row>" is what value gives when no
    // such row exists.
    QCOMPARE(file.value("records", 4, "date"), imported ? "20260305" : "<no row>");
}

void TestWindowPendingEdits::textBeingTypedIsKept_data()
{
    // The action that follows text typed into an open cell editor that has not been committed.
    QTest::addColumn<QString>("then");
    QTest::newRow("import ends, then close") << "import";
    QTest::newRow("close") << "close";
    QTest::newRow("quit") << "quit";
    QTest::newRow("open another library") << "open";
}

void TestWindowPendingEdits::textBeingTypedIsKept()
{
    QFETCH(QString, then);
    Prompts prompts;
    const QString path = newLibrary();
    auto window = openWindow(path, true);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    // The window is shown so the view can open a real line editor on trip 2's notes.
    const QModelIndex cell = shownIndex(view, 2, RemarksColumn);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    QVERIFY(editor);
    // Nothing commits the editor, so the window has to take its text itself before it reloads or
    // closes.
    editor->setText("still typing");

    if (then == "import") {
        QVERIFY(import(*window, prompts));
        QCOMPARE(view->model()->rowCount(), trips.size() + 1);
        QCOMPARE(shown(view, 2, RemarksColumn), "still typing");
    }
    if (then == "quit") {
        // Closing the window is the quit path, and it closes the library as part of it.
        window->close();
        QVERIFY(!window->libraryInfo.isOpen());
    } else if (then == "open") {
        // Opening a second library first closes this one, which writes the typed text. The second
        // library is then closed as well.
        QVERIFY(window->libraryOpen(newLibrary()));
        QVERIFY(window->libraryClose());
    } else {
        QVERIFY(window->libraryClose());
    }
    // The typed text is kept without asking anything.
    QCOMPARE(prompts.texts, QStringList());
    QCOMPARE(OtherProgram(path).value("records", 2, "remarks"), "still typing");
}

void TestWindowPendingEdits::editOfRemovedTripIsTold_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("realBox"); // shown and clicked, its own event loop running
    QTest::newRow("an import ends") << "import" << false;
    QTest::newRow("close") << "close" << false;
    QTest::newRow("quit") << "quit" << false;
    QTest::newRow("quit, the real box") << "quit" << true;
    QTest::newRow("Insert after, which saves first") << "insert" << false;
    QTest::newRow("Insert after, the real box") << "insert" << true;
    QTest::newRow("Delete, which saves first") << "delete" << false;
}

// Another program removed a trip whose edit waits to be saved: the edit is given up with a word,
// once, wherever that happens; the other edits are saved.
void TestWindowPendingEdits::editOfRemovedTripIsTold()
{
    QFETCH(QString, then);
    QFETCH(bool, realBox);
    Prompts prompts;
    QTimer clicker;
    // Clears the answerer so kvprompt shows a real QMessageBox. Every 20 ms the timer looks for
    // the active modal box, records its text as Prompts would, and clicks its first button.
    if (realBox) {
        kvprompt::setAnswerer({});
        connect(&clicker, &QTimer::timeout, this, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                prompts.texts << box->text();
                box->buttons().constFirst()->click();
            }
        });
        clicker.start(20);
    }
    const QString path = newLibrary();
    auto window = openWindow(path, realBox);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(type(view, 2, RemarksColumn, "cannot be kept"));
    QVERIFY(type(view, 3, RemarksColumn, "kept"));
    // Trip 2 disappears under the window while its edit waits, and trip 3's edit can still be
    // saved.
    QVERIFY(OtherProgram(path).exec("DELETE FROM records WHERE id = 2"));

    // The one message expected for the lost edit. Delete adds its confirmation in front of it.
    QStringList told{kvtest::EditsNotKept};
    if (then == "import") {
        QVERIFY(import(*window, prompts));
    } else if (then == "close") {
        QVERIFY(window->libraryClose());
    } else if (then == "quit") {
        window->close();
    } else {
        // Selects trip 1, so the insert or delete acts on it; the save that runs first then meets
        // the missing trip 2.
        view->selectRow(shownIndex(view, 1, 0).row());
        if (then == "insert") {
            view->insertRecordAfterSelection();
        } else {
            prompts.answers << 1; // "Delete"
            view->removeRecords();
            told.prepend("Are you sure you want to permanently delete the selected record(s)?");
        }
    }
    // With the real box, the message appears from the event loop, so this comparison retries until
    // it matches or times out.
    QTRY_COMPARE(prompts.texts, told);
    // After an import, insert or delete the library is still open, so it is closed here to write
    // trip 3's edit.
    if (window->libraryInfo.isOpen()) {
        QCOMPARE(shown(view, 3, RemarksColumn), "kept");
        QVERIFY(window->libraryClose());
    }
    QVERIFY(!window->libraryInfo.isOpen());
    // Checked again after closing, so the lost edit is reported only once and not again at the
    // close.
    QCOMPARE(prompts.texts, told);
    OtherProgram file(path);
    QCOMPARE(file.value("records", 3, "remarks"), "kept");
    QCOMPARE(file.value("records", 2, "remarks"), "<no row>");
    // Delete removes trip 1 too; every other path leaves it untouched.
    QCOMPARE(file.value("records", 1, "remarks"), then == "delete" ? "<no row>" : "first");
    if (then == "insert") // the new trip, after trip 1
        QCOMPARE(file.value("records", 4, "sortid"), "2");
}

void TestWindowPendingEdits::failedReloadIsTold()
{
    Prompts prompts;
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    QVERIFY(type(window->mileageLogView, 1, RemarksColumn, "kept"));
    // The table is dropped from outside, so both the import and the reload that follows it fail.
    QVERIFY(OtherProgram(path).exec("DROP TABLE records_alertbook"));

    QVERIFY(import(*window, prompts));
    QVERIFY(!window->importer()->importSucceeded());
    // A file without its alert table is not damaged in SQLite's words: the window does not say so.
    QTRY_COMPARE(prompts.texts, (QStringList{kvtest::FileNotImported,
                                             "The records could not be read from the library."}));
    // The pending edit still shows after both failures.
    QCOMPARE(shown(window->mileageLogView, 1, RemarksColumn), "kept");
}

void TestWindowPendingEdits::retriedCloseWritesEveryEdit_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("quit");
    // A trigger that refuses any alert update, so the close fails after the trip edits have been
    // tried.
    QTest::newRow("the alert table refuses")
        << "CREATE TRIGGER refuse BEFORE UPDATE ON records_alertbook BEGIN SELECT RAISE(ABORT, "
           "'refused'); END"
        << false;
    // Refuses only trip 2's update; trip 1's edit is then not saved either, as the file hash
    // shows.
    QTest::newRow("the second trip refused")
        << "CREATE TRIGGER refuse BEFORE UPDATE ON records WHEN OLD.id = 2 BEGIN SELECT "
           "RAISE(ABORT, 'refused'); END"
        << false;
    // No trigger: another connection holds SQLite's write lock, so the close finds the library
    // busy.
    QTest::newRow("another program writing, on quit") << QString() << true;
}

void TestWindowPendingEdits::retriedCloseWritesEveryEdit()
{
    QFETCH(QString, refusal);
    QFETCH(bool, quit);
    Prompts prompts;
    prompts.answers << 0; // "Keep open"
    const QString path = newLibrary(refusal);
    auto window = openWindow(path);
    QVERIFY(window);
    // A hash taken before any edit; after the failed close it must still match, so the file holds
    // none of the edits.
    const QByteArray before = kvtest::fileHash(path);
    QVERIFY(type(window->mileageLogView, 1, RemarksColumn, "one"));
    QVERIFY(type(window->mileageLogView, 2, RemarksColumn, "two"));
    QVERIFY(editAlert(window->alertBookModel, 1, StreetColumn, "Stationsweg"));
    auto other = std::make_unique<OtherProgram>(path);
    // BEGIN IMMEDIATE takes the write lock at once and holds it until the ROLLBACK below.
    if (refusal.isEmpty())
        QVERIFY(other->exec("BEGIN IMMEDIATE"));

    const auto close = [&] {
        if (quit)
            window->close();
        else
            window->libraryClose();
    };
    // The first attempt fails: the prompt is answered 0, the library stays open, and every edit
    // stays pending.
    close();
    // Another program holding the file is told as such.
    QCOMPARE(prompts.texts, QStringList{refusal.isEmpty() ? LibraryBusy
                                                          : "Your changes to the database could "
                                                            "not be saved."});
    QVERIFY(window->libraryInfo.isOpen());
    QCOMPARE(shown(window->mileageLogView, 1, RemarksColumn), "one");
    QCOMPARE(shown(window->mileageLogView, 2, RemarksColumn), "two");
    // The alert page, not shown yet, sorts its alerts when they are read.
    window->alertBookView->placeRows();
    QCOMPARE(shown(window->alertBookView, 1, StreetColumn), "Stationsweg");
    QCOMPARE(kvtest::fileHash(path), before);
    // Removes whatever blocked the save, so the second attempt can succeed.
    QVERIFY(other->exec(refusal.isEmpty() ? "ROLLBACK" : "DROP TRIGGER refuse"));

    close();
    QVERIFY(!window->libraryInfo.isOpen());
    // The retry succeeds without a second message and writes all three edits, including the one
    // that had been refused.
    QCOMPARE(prompts.texts.size(), 1);
    QCOMPARE(other->value("records", 1, "remarks"), "one");
    QCOMPARE(other->value("records", 2, "remarks"), "two");
    QCOMPARE(other->value("records", 3, "remarks"), "third");
    QCOMPARE(other->value("records_alertbook", 1, "street"), "Stationsweg");
}

void TestWindowPendingEdits::failedInsertKeepsEdits_data()
{
    QTest::addColumn<QString>("refusal");
    QTest::newRow("the library refuses the new trip")
        << "CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, "
           "'refused'); END";
    // An empty refusal means the new trip meets another program's write lock instead of a trigger.
    QTest::newRow("another program writing") << QString();
}

void TestWindowPendingEdits::failedInsertKeepsEdits()
{
    QFETCH(QString, refusal);
    Prompts prompts;
    const QString path = newLibrary(refusal);
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(type(view, 2, RemarksColumn, "two"));
    auto other = std::make_unique<OtherProgram>(path);
    if (refusal.isEmpty())
        QVERIFY(other->exec("BEGIN IMMEDIATE"));

    // Selects trip 1, so the new trip would go after it.
    view->selectRow(shownIndex(view, 1, 0).row());
    QAction *insertAfter = nullptr;
    // Finds the action by its menu text; it must be enabled once a row is selected.
    for (QAction *action : view->recordActions()) {
        if (action->text() == QLatin1String("Insert new record after"))
            insertAfter = action;
    }
    QVERIFY(insertAfter && insertAfter->isEnabled());
    insertAfter->trigger();
    QCOMPARE(prompts.texts,
             QStringList{refusal.isEmpty() ? LibraryBusy
                                           : "The new record could not be added to the library."});
    // The failed insert adds no row, and trip 2's pending note is still shown.
    QCOMPARE(view->model()->rowCount(), trips.size());
    QCOMPARE(shown(view, 2, RemarksColumn), "two");

    QVERIFY(other->exec(refusal.isEmpty() ? "ROLLBACK" : "DROP TRIGGER refuse"));
    QVERIFY(window->libraryClose());
    QCOMPARE(other->value("records", 2, "remarks"), "two");
    // The edit is written at close, and no trip 4 was ever added.
    QCOMPARE(other->value("records", 4, "remarks"), "<no row>");
}

void TestWindowPendingEdits::tripInfoWritesToTheTripShown_data()
{
    // Whether the dialog moves on with Next before it is closed.
    QTest::addColumn<bool>("next");
    QTest::newRow("Close") << false;
    QTest::newRow("Next, then Close") << true;
}

void TestWindowPendingEdits::tripInfoWritesToTheTripShown()
{
    QFETCH(bool, next);
    Prompts prompts;
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    // Sorted by Notes: a new note moves its trip.
    view->sortByColumn(RemarksColumn, Qt::AscendingOrder);
    view->selectRow(shownIndex(view, 1, 0).row());
    // Trip 1 is the selected row 0, so the dialog opens on it.
    QCOMPARE(view->selectedRows(), QList<int>{0});

    QString indicatorAfterNext;
    QString notesAfterNext;
    // Stands in for running the dialog: it sets the notes, presses Next if asked and records what
    // is then shown, then presses OK. Next has to write "zebra" to trip 1 even though the view
    // re-sorts at once.
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        dialog->findChild<QTextBrowser *>("wRemarks")->setPlainText("zebra");
        if (next) {
            dialog->findChild<QPushButton *>("wNext")->click();
            indicatorAfterNext = dialog->findChild<QLabel *>("wRecordIndicator")->text();
            notesAfterNext = dialog->findChild<QTextBrowser *>("wRemarks")->toPlainText();
        }
        dialog->findChild<QPushButton *>("wOk")->click();
        return dialog->result();
    });
    view->openGetInfo();

    // Trip 1 got the note and still has no destination, and trips 2 and 3 keep their addresses, so
    // nothing was written to a neighbouring row.
    QCOMPARE(shown(view, 1, RemarksColumn), "zebra");
    QCOMPARE(shown(view, 1, DestinationColumn), "");
    QCOMPARE(shown(view, 2, RemarksColumn), "second");
    QCOMPARE(shown(view, 2, DestinationColumn), "Office");
    QCOMPARE(shown(view, 3, DestinationColumn), "Depot");
    if (next) {
        // The trip that followed the edited one when Next was pressed, now first.
        QCOMPARE(notesAfterNext, "second");
        // After the re-sort, trip 2 is the first of the three rows.
        QCOMPARE(indicatorAfterNext, "Record 1 of 3");
        // The selection follows the trip that the dialog showed last.
        QCOMPARE(view->selectedRows(), QList<int>{shownIndex(view, 2, 0).row()});
    }
    // Nothing but the one note is waiting to be saved.
    kvTableModel *model = window->mileageLogModel;
    // Counts every dirty cell in the model. A count of 1 means the dialog saved only the changed
    // note and none of its other fields.
    int pending = 0;
    for (int r = 0; r < model->rowCount(); ++r) {
        for (int c = 0; c < model->columnCount(); ++c)
            pending += model->isDirty(model->index(r, c)) ? 1 : 0;
    }
    QCOMPARE(pending, 1);
    QVERIFY(window->libraryClose());
}

void TestWindowPendingEdits::tripInfoOpenWhileImportEnds()
{
    // The real dialog, with its own event loop: the import ends and reloads the view while it
    // is open.
    Prompts prompts;
    const QString path = newLibrary();
    auto window = openWindow(path, true);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    // This edit is pending when the import starts, and it must survive the reload.
    QVERIFY(type(view, 1, RemarksColumn, "edited before"));
    // Newest first: the imported trip comes in above the one shown.
    view->sortByColumn(DateColumn, Qt::DescendingOrder);
    view->selectRow(shownIndex(view, 3, 0).row());
    QCOMPARE(view->selectedRows(), QList<int>{0});

    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    prompts.files << keyFile();
    window->importMileageLogFile();
    // The file dialog was answered during the call, and the import then ends later, from the event
    // loop.
    QVERIFY(prompts.files.isEmpty());

    bool typed = false;
    QString indicator;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    // Every 20 ms: does nothing until the dialog is up and the import has finished, then types and
    // presses OK. If the import does not finish within Wait, the dialog is rejected so openGetInfo
    // returns and the typed check fails.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<kvGetInfoDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (finished.isEmpty()) {
            if (clock.elapsed() > Wait)
                dialog->reject();
            return;
        }
        indicator = dialog->findChild<QLabel *>("wRecordIndicator")->text();
        dialog->findChild<QTextBrowser *>("wRemarks")->setPlainText("typed after the import");
        typed = true;
        dialog->findChild<QPushButton *>("wOk")->click();
    });
    poll.start(20);
    // Prompts set no dialog runner, so this runs the real dialog with its own event loop, in which
    // the import ends.
    view->openGetInfo();
    poll.stop();

    QCOMPARE(finished.size(), 1);
    QVERIFY(typed);
    // The three trips plus the imported one.
    QCOMPARE(view->model()->rowCount(), 4);
    QCOMPARE(shown(view, 3, RemarksColumn), "typed after the import");
    QCOMPARE(shown(view, 3, DestinationColumn), "Depot");
    // The imported trip 4 has neither notes nor a destination, so the dialog's text did not land
    // on it.
    QCOMPARE(shown(view, 4, RemarksColumn), "");
    QCOMPARE(shown(view, 4, DestinationColumn), "");
    QCOMPARE(shown(view, 2, DestinationColumn), "Office");
    // The edit made before the import is still there after the reload.
    QCOMPARE(shown(view, 1, RemarksColumn), "edited before");
    // The dialog followed its trip to its new place.
    QCOMPARE(indicator, "Record 2 of 4");

    QVERIFY(window->libraryClose());
    OtherProgram file(path);
    QCOMPARE(file.value("records", 3, "remarks"), "typed after the import");
    // The file confirms the same thing: trip 4 stays empty and the note belongs to trip 3.
    QCOMPARE(file.value("records", 4, "remarks"), "");
    QCOMPARE(file.value("records", 4, "visitaddress"), "");
    QCOMPARE(file.value("records", 1, "remarks"), "edited before");
}

KV_TEST_MAIN(TestWindowPendingEdits)
#include "tst_window_pending_edits.moc"
