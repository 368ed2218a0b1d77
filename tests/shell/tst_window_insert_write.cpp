// Inserting a trip into a long log in the real window: the new trip shows at once while the
// renumbering is written on a thread of its own. Whatever the user does next (edit and save,
// quit, close, delete, insert again, an import ending) waits for that write, and the file ends
// up holding exactly what a write made in one go gives; a write that fails takes the new trip
// away again and keeps every edit of a trip that stays (the edit of the new trip is given up
// with a word). Text being typed in a cell is kept when an insert chosen
// from the menu bar saves first, and when the write fails. While an import runs, no trip is
// added or taken away: the import numbers its trips on from those it found at its start.
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "support/filledlibrary.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/promptrecorder.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "views/kvmileagelogview.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

namespace {

using kvtest::EditsNotKept;
using kvtest::ImportHold;
using kvtest::ImportRunning;
using kvtest::InsertAnchorGone;
using kvtest::InsertFailed;
using kvtest::LibraryBusy;
using kvtest::OtherProgram;
using kvtest::shown;
using kvtest::shownIndex;
using kvtest::type;

constexpr int Wait = 20000;
constexpr int RemarksColumn = 22;
// Long enough that inserting near its start renumbers well over a thousand trips.
constexpr int Trips = 2400;

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::recordsMenu;

    // The Records menu opened as a user does, by a click on its title in the menu bar.
    bool openRecordsMenu()
    {
        QTest::mouseClick(menuBar(), Qt::LeftButton, {},
                          menuBar()->actionGeometry(recordsMenu->menuAction()).center());
        return QTest::qWaitFor([this] { return recordsMenu->isVisible(); }, 5000);
    }
    QAction *recordsEntry(const QString &text) const
    {
        for (QAction *action : recordsMenu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }
    // A click on an entry of the open Records menu.
    void click(QAction *action)
    {
        QTest::mouseClick(recordsMenu, Qt::LeftButton, {},
                          recordsMenu->actionGeometry(action).center());
    }
};

// Every box recorded and answered; the file dialog gets the queued files.
struct Prompts : kvtest::PromptRecorder
{
    QStringList files;
    Prompts()
    {
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~Prompts() { kvprompt::setFileDialogAnswerer({}); }
    QStringList texts() const
    {
        QStringList result;
        for (const kvPromptRequest &request : asked)
            result << request.text;
        return result;
    }
    QList<QWidget *> parents() const
    {
        QList<QWidget *> result;
        for (const kvPromptRequest &request : asked)
            result << request.parent;
        return result;
    }
};

const QString RefuseNewTrip = QStringLiteral(
    "CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, 'refused'); END");

// The stored number of trip id: its place in the file is the order of these numbers.
qlonglong sortidOf(const QString &numbering, int id)
{
    if (numbering == QLatin1String("gaps"))
        return 10LL * id;
    if (numbering == QLatin1String("shuffled")) // 1 to n, but not in the order of the ids
        return (7LL * id) % Trips + 1;
    return id;
}

// The trips in their file order: ids by place.
QList<int> fileOrder(const QString &numbering)
{
    QList<int> ids;
    for (int id = 1; id <= Trips; ++id)
        ids << id;
    std::sort(ids.begin(), ids.end(),
              [&](int a, int b) { return sortidOf(numbering, a) < sortidOf(numbering, b); });
    return ids;
}

// Every trip as the file holds it, in the order of its numbers: "id:sortid:remarks".
QStringList storedTrips(const QString &path)
{
    return kvtest::rowsOnFile(
        path, QStringLiteral("SELECT id, sortid, remarks FROM records ORDER BY sortid"));
}

// What inserting the trip newId at place position of ids writes: every trip numbered by its
// place from 1, the remarks as given (a trip without any holds none).
QStringList numbered(const QList<int> &ids, const QHash<int, QString> &remarks)
{
    QStringList rows;
    for (int i = 0; i < ids.size(); ++i)
        rows << QStringLiteral("%1:%2:%3").arg(ids.at(i)).arg(i + 1).arg(remarks.value(ids.at(i)));
    return rows;
}

QHash<int, QString> originalRemarks(int trips = Trips)
{
    QHash<int, QString> remarks;
    for (int id = 1; id <= trips; ++id)
        remarks.insert(id, QStringLiteral("trip %1").arg(id));
    return remarks;
}

bool selectTrip(QTableView *view, int id)
{
    const QModelIndex index = shownIndex(view, id, 0);
    if (!index.isValid())
        return false;
    view->setCurrentIndex(index);
    view->selectRow(index.row());
    return true;
}

int selectedId(const QAbstractItemView *view)
{
    const QModelIndex current = view->currentIndex();
    return current.isValid() && view->selectionModel()->isRowSelected(current.row())
               ? current.siblingAtColumn(0).data().toInt()
               : -1;
}

// Opens the cell editor of a trip's cell, as a double click does, and types text over what
// it holds; the editor, or null.
QLineEdit *typeInCell(QTableView *view, int id, int column, const QString &text)
{
    const QModelIndex cell = shownIndex(view, id, column);
    if (!cell.isValid())
        return nullptr;
    view->setCurrentIndex(cell);
    view->setFocus();
    view->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(cell));
    if (!editor)
        return nullptr;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor->text() == text ? editor : nullptr;
}

// Opens the Records menu of the menu bar with the mouse; the menu, once it is up.
QMenu *openRecordsMenu(QMainWindow &window)
{
    QMenuBar *bar = window.menuBar();
    for (QAction *action : bar->actions()) {
        if (action->text() != QLatin1String("Records") || !action->menu())
            continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(action).center());
        QMenu *menu = action->menu();
        return QTest::qWaitFor([menu] { return QApplication::activePopupWidget() == menu; })
                   ? menu
                   : nullptr;
    }
    return nullptr;
}

// Clicks an enabled entry of an open menu; false when it has none of that text.
bool clickEntry(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text && action->isEnabled()) {
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
            return !menu->isVisible();
        }
    }
    menu->close();
    return false;
}

// The trips in the order of their numbers as the window's model holds them.
QList<int> modelOrder(const QAbstractItemView *view)
{
    const auto *proxy = qobject_cast<const QAbstractProxyModel *>(view->model());
    const QAbstractItemModel *table = proxy->sourceModel();
    QList<QPair<qlonglong, int>> rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << qMakePair(table->index(r, 1).data().toLongLong(),
                          table->index(r, 0).data().toInt());
    std::sort(rows.begin(), rows.end());
    QList<int> ids;
    for (const auto &row : std::as_const(rows))
        ids << row.second;
    return ids;
}

} // namespace

class TestWindowInsertWrite : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void insertThenEditAndSave_data();
    void insertThenEditAndSave();
    void insertWhileAnotherProgramWrites();
    void longInsertFindsTheTripChosen_data();
    void longInsertFindsTheTripChosen();
    void newTripTypedInAfterAnotherProgram_data();
    void newTripTypedInAfterAnotherProgram();
    void insertThen_data();
    void insertThen();
    void failedWriteRestoresTheLog_data();
    void failedWriteRestoresTheLog();
    void deleteConfirmedWhileTheWriteEnds_data();
    void deleteConfirmedWhileTheWriteEnds();
    void textBeingTypedIsKeptByInsert_data();
    void textBeingTypedIsKeptByInsert();
    void textBeingTypedIsKeptWhenTheWriteFails_data();
    void textBeingTypedIsKeptWhenTheWriteFails();

    void noTripAddedOrDeletedWhileImporting_data();
    void noTripAddedOrDeletedWhileImporting();
    void menuOpenWhenTheImportStarts();

private:
    QString newLibrary(const QString &numbering, const QStringList &statements = {},
                       int trips = Trips);
    // The window over the library; shown on the screen when asked.
    std::unique_ptr<Window> openWindow(const QString &path, bool show = false);
    // The window on screen and active, as the user has it: a menu of the menu bar then leaves
    // the focus in an open cell editor.
    std::unique_ptr<Window> openActiveWindow(const QString &path);
    // The window over a long log (at path), trip 3 chosen, after another program changed the
    // file with the statements; null when that could not be set up.
    std::unique_ptr<Window> windowAfterAnotherProgram(const QStringList &statements, QString *path);
    QString keyFile();

    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestWindowInsertWrite::init()
{
    kvtest::settingsOfReturningUser();
}

void TestWindowInsertWrite::cleanup()
{
    // No write may outlive its test.
    QVERIFY(!kvTableModel::writePending());
}

QString TestWindowInsertWrite::newLibrary(const QString &numbering, const QStringList &statements,
                                          int count)
{
    const QString path = m_dir.filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    QList<QVariantMap> trips;
    for (int id = 1; id <= count; ++id) {
        trips << QVariantMap{{"id", id},
                             {"sortid", sortidOf(numbering, id)},
                             {"date", QStringLiteral("2026020%1").arg(1 + id % 9)},
                             {"remarks", QStringLiteral("trip %1").arg(id)}};
    }
    if (!kvtest::buildFilledLibrary(path, trips))
        return QString();
    if (!statements.isEmpty() && !kvtest::execOnFile(path, statements))
        return QString();
    return path;
}

std::unique_ptr<Window> TestWindowInsertWrite::openWindow(const QString &path, bool show)
{
    return kvtest::openLibraryWindow<Window>(path, show);
}

std::unique_ptr<Window> TestWindowInsertWrite::openActiveWindow(const QString &path)
{
    auto window = openWindow(path);
    if (!window)
        return nullptr;
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    return window;
}

std::unique_ptr<Window>
TestWindowInsertWrite::windowAfterAnotherProgram(const QStringList &statements, QString *path)
{
    *path = newLibrary("numbered");
    auto window = openWindow(*path);
    if (!window || !selectTrip(window->mileageLogView, 3) || !kvtest::execOnFile(*path, statements))
        return nullptr;
    return window;
}

QString TestWindowInsertWrite::keyFile()
{
    return kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("log%1.bin").arg(++m_count)));
}

void TestWindowInsertWrite::insertThenEditAndSave_data()
{
    QTest::addColumn<QString>("numbering");
    QTest::addColumn<int>("place"); // of the selected trip in the file's order; -1 the last
    QTest::addColumn<bool>("after");
    QTest::addColumn<bool>("background"); // whether the window is left while the file is written
    QTest::addColumn<bool>("quit");       // saved by quitting, else by closing the library

    QTest::newRow("before the first") << "numbered" << 0 << false << true << false;
    QTest::newRow("after the first, then quit") << "numbered" << 0 << true << true << true;
    QTest::newRow("before the middle") << "numbered" << Trips / 2 << false << true << false;
    QTest::newRow("after the middle, then quit") << "numbered" << Trips / 2 << true << true << true;
    QTest::newRow("before the last") << "numbered" << -1 << false << false << false;
    QTest::newRow("after the last, then quit") << "numbered" << -1 << true << false << true;
    QTest::newRow("numbers with gaps, before the first") << "gaps" << 0 << false << true << false;
    QTest::newRow("numbers with gaps, after the last") << "gaps" << -1 << true << true << false;
    QTest::newRow("numbers not in the ids' order, before the middle")
        << "shuffled" << Trips / 2 << false << true << false;
}

void TestWindowInsertWrite::insertThenEditAndSave()
{
    QFETCH(QString, numbering);
    QFETCH(int, place);
    QFETCH(bool, after);
    QFETCH(bool, background);
    QFETCH(bool, quit);
    Prompts prompts;
    const QString path = newLibrary(numbering);
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;

    QList<int> ids = fileOrder(numbering);
    if (place < 0)
        place = ids.size() - 1;
    const int anchor = ids.at(place);
    const int first = ids.first();
    const int last = ids.last();
    const int newId = Trips + 1;
    // An edit before the insert is saved first; the others are made while the file is written.
    QVERIFY(type(view, first, RemarksColumn, "typed before"));
    QVERIFY(selectTrip(view, anchor));
    if (after)
        view->insertRecordAfterSelection();
    else
        view->insertRecordBeforeSelection();

    QCOMPARE(prompts.texts(), QStringList());
    QCOMPARE(kvTableModel::writePending(), background);
    QCOMPARE(view->model()->rowCount(), Trips + 1);
    QCOMPARE(selectedId(view), newId);
    QVERIFY(type(view, newId, RemarksColumn, "the new trip"));
    QVERIFY(type(view, last, RemarksColumn, "typed after"));
    if (quit)
        window->close();
    else
        QVERIFY(window->libraryClose());

    QVERIFY(!window->libraryInfo.isOpen());
    QVERIFY(!kvTableModel::writePending());
    QCOMPARE(prompts.texts(), QStringList());
    ids.insert(after ? place + 1 : place, newId);
    QHash<int, QString> remarks = originalRemarks();
    remarks.insert(first, "typed before");
    remarks.insert(newId, "the new trip");
    remarks.insert(last, "typed after");
    QCOMPARE(storedTrips(path), numbered(ids, remarks));
}

void TestWindowInsertWrite::insertWhileAnotherProgramWrites()
{
    Prompts prompts;
    const QString path = newLibrary("numbered");
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    OtherProgram other(path);
    QVERIFY(other.exec("BEGIN IMMEDIATE"));

    // The window does not wait for the file: the trip is there at once.
    QVERIFY(selectTrip(view, 1));
    view->insertRecordBeforeSelection();
    QCOMPARE(prompts.texts(), QStringList());
    QCOMPARE(view->model()->rowCount(), Trips + 1);
    QCOMPARE(selectedId(view), Trips + 1);

    // Once the other program is done, the file gets it.
    QVERIFY(other.exec("ROLLBACK"));
    QTRY_VERIFY_WITH_TIMEOUT(!kvTableModel::writePending(), Wait);
    QCOMPARE(prompts.texts(), QStringList());
    QList<int> ids = fileOrder("numbered");
    ids.prepend(Trips + 1);
    QCOMPARE(storedTrips(path), numbered(ids, originalRemarks()));
    QVERIFY(window->libraryClose());
}

void TestWindowInsertWrite::longInsertFindsTheTripChosen_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("theirs"); // the id of a trip the other program added, 0 for none
    QTest::newRow("replaced under its id")
        << QStringList{"UPDATE records SET date = '20260311', remarks = 'their trip' WHERE id = 3"}
        << true << 0;
    QTest::newRow("gone") << QStringList{"DELETE FROM records WHERE id = 3"} << true << 0;
    QTest::newRow("their trip before trip 2")
        << QStringList{"UPDATE records SET sortid = sortid + 1 WHERE sortid >= 2",
                       "INSERT INTO records (id, sortid, remarks) VALUES (9000, 2, 'their trip')"}
        << false << 9000;
    QTest::newRow("their trip at the end")
        << QStringList{QStringLiteral("INSERT INTO records (id, sortid, remarks) VALUES (%1, %1, "
                                      "'their trip')")
                           .arg(Trips + 1)}
        << false << Trips + 1;
}

// The user inserts a trip before trip 3 of a long log, with nothing typed, after another program
// changed the file: the renumbering is written in the background, and it too reads trip 3 in the
// file. Next to another trip under its id, or with trip 3 gone, nothing is added and the user is
// told; otherwise the new trip goes right before trip 3 as the file numbers it, under an id no
// trip holds, and the log shows the trips as the file holds them.
void TestWindowInsertWrite::longInsertFindsTheTripChosen()
{
    QFETCH(QStringList, other);
    QFETCH(bool, refused);
    QFETCH(int, theirs);
    Prompts prompts;
    QString path;
    auto window = windowAfterAnotherProgram(other, &path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;

    view->insertRecordBeforeSelection();
    QTRY_VERIFY_WITH_TIMEOUT(!kvTableModel::writePending(), Wait);
    QTRY_COMPARE(prompts.texts(), refused ? QStringList{InsertAnchorGone} : QStringList());

    QList<int> stored;
    for (const QString &trip : storedTrips(path))
        stored << trip.section(QLatin1Char(':'), 0, 0).toInt();
    QTRY_COMPARE(modelOrder(view), stored);
    QSet<int> known;
    for (int id = 1; id <= Trips; ++id)
        known << id;
    known << theirs;
    QList<int> added;
    for (int id : std::as_const(stored)) {
        if (!known.contains(id))
            added << id;
    }
    if (refused) {
        QCOMPARE(added, QList<int>());
    } else {
        QCOMPARE(added.size(), 1);
        QCOMPARE(stored.indexOf(added.first()) + 1, stored.indexOf(3));
        // Numbered 1 to n in the file, no number twice.
        QStringList numbers;
        for (const QString &trip : storedTrips(path))
            numbers << trip.section(QLatin1Char(':'), 1, 1);
        QStringList expected;
        for (int n = 1; n <= stored.size(); ++n)
            expected << QString::number(n);
        QCOMPARE(numbers, expected);
    }
    QVERIFY(window->libraryClose());
}

void TestWindowInsertWrite::newTripTypedInAfterAnotherProgram_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QString>("then"); // what the user does with the new trip at once
    const QStringList atTheEnd{
        QStringLiteral("INSERT INTO records (id, sortid, date, starttime, remarks) VALUES (%1, "
                       "%1, '20260315', '090000', 'their trip')")
            .arg(Trips + 1)};
    const QStringList beforeTrip2{
        "UPDATE records SET sortid = sortid + 1 WHERE sortid >= 2",
        "INSERT INTO records (id, sortid, date, starttime, remarks) VALUES (9000, 2, '20260315', "
        "'090000', 'their trip')"};
    for (const auto &[name, statements] : {std::pair{"their trip at the end", atTheEnd},
                                           {"their trip before trip 2", beforeTrip2}}) {
        for (const char *then : {"type", "type and close", "delete"})
            QTest::addRow("%s, %s", name, then) << statements << QString::fromLatin1(then);
    }
}

// Another program added a trip of its own. The user inserts a trip before trip 3 of a long log
// and, while the renumbering is written in the background, types its notes (and closes the
// library at once), or deletes it again; the file gives the new trip another id than the window
// showed at first. The notes go with the new trip all the same, or the new trip goes; their trip
// keeps its own, and no box says a change was not kept.
void TestWindowInsertWrite::newTripTypedInAfterAnotherProgram()
{
    QFETCH(QStringList, other);
    QFETCH(QString, then);
    Prompts prompts;
    QString path;
    auto window = windowAfterAnotherProgram(other, &path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;

    view->insertRecordBeforeSelection();
    QVERIFY(kvTableModel::writePending());
    const int shownId = selectedId(view);
    if (then == "delete") {
        prompts.answers << 1; // "Delete"
        view->removeRecords();
        QCOMPARE(prompts.texts(), QStringList{kvtest::DeleteConfirmation});
        QTRY_COMPARE(view->model()->rowCount(), Trips + 1);
    } else {
        QVERIFY(type(view, shownId, RemarksColumn, "the new trip"));
    }
    if (then == "type") {
        QTRY_VERIFY_WITH_TIMEOUT(!kvTableModel::writePending(), Wait);
        // The log shows the trips as the file holds them, the notes on the new trip.
        QTRY_COMPARE(view->model()->rowCount(), Trips + 2);
        const QList<int> order = modelOrder(view);
        QCOMPARE(shown(view, order.at(order.indexOf(3) - 1), RemarksColumn), "the new trip");
    }
    QVERIFY(window->libraryClose());

    prompts.asked.removeIf(
        [](const kvPromptRequest &box) { return box.text == kvtest::DeleteConfirmation; });
    QCOMPARE(prompts.texts(), QStringList());
    // In the order of their numbers: the new trip once, right before trip 3, or gone; their
    // trip once, with its own notes.
    const QStringList trips = storedTrips(path);
    QCOMPARE(trips.filter(QRegularExpression(":their trip$")).size(), 1);
    if (then == "delete") {
        QCOMPARE(trips.size(), Trips + 1);
        return;
    }
    const QStringList typed = trips.filter(QRegularExpression(":the new trip$"));
    QCOMPARE(typed.size(), 1);
    QCOMPARE(trips.at(trips.indexOf(typed.first()) + 1).section(QLatin1Char(':'), 0, 0), "3");
}

void TestWindowInsertWrite::insertThen_data()
{
    QTest::addColumn<QString>("next");
    QTest::newRow("delete the new trip") << "delete new";
    QTest::newRow("delete the trip after it") << "delete anchor";
    QTest::newRow("insert again") << "insert";
    QTest::newRow("import a log") << "import";
}

void TestWindowInsertWrite::insertThen()
{
    QFETCH(QString, next);
    Prompts prompts;
    const QString path = newLibrary("numbered");
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    const int anchor = 3;
    const int newId = Trips + 1;
    QList<int> ids = fileOrder("numbered");
    QVERIFY(selectTrip(view, anchor));
    view->insertRecordBeforeSelection();
    QVERIFY(kvTableModel::writePending());
    ids.insert(anchor - 1, newId);

    int deleted = 0;
    if (next.startsWith("delete")) {
        prompts.answers << 1; // "Delete"
        deleted = next == "delete new" ? newId : anchor;
        QVERIFY(selectTrip(view, deleted));
        view->removeRecords();
        QCOMPARE(shown(view, deleted, 0), "<not shown>");
    } else if (next == "insert") {
        view->insertRecordBeforeSelection();
        ids.insert(anchor - 1, newId + 1);
        QCOMPARE(selectedId(view), newId + 1);
    } else {
        prompts.files << keyFile();
        QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
        window->importMileageLogFile();
        QVERIFY(finished.wait(Wait));
        QVERIFY(window->importer()->importSucceeded());
        QCOMPARE(view->model()->rowCount(), Trips + 2);
    }
    QVERIFY(window->libraryClose());
    QCOMPARE(prompts.asked.size(), next.startsWith("delete") ? 1 : 0);

    QStringList stored = storedTrips(path);
    if (next == "import") {
        // The imported trip comes after the new one, numbered on from it.
        QCOMPARE(stored.size(), Trips + 2);
        const QStringList imported = stored.takeLast().split(':');
        QCOMPARE(imported.at(1), QString::number(Trips + 2));
        QVERIFY(!ids.contains(imported.at(0).toInt()));
    }
    // A delete leaves the other trips' numbers as the insert gave them.
    QStringList expected = numbered(ids, originalRemarks());
    if (deleted)
        expected.removeAt(ids.indexOf(deleted));
    QCOMPARE(stored, expected);
}

void TestWindowInsertWrite::failedWriteRestoresTheLog_data()
{
    QTest::addColumn<QString>("refusal"); // empty: another program holds the file
    QTest::addColumn<bool>("quit");       // at once, the write still out
    const QString refuseNumber = "CREATE TRIGGER refuse BEFORE UPDATE OF sortid ON records WHEN "
                                 "OLD.id = 2000 BEGIN SELECT RAISE(ABORT, 'refused'); END";
    QTest::newRow("the library refuses the new trip") << RefuseNewTrip << false;
    QTest::newRow("the library refuses the new numbers") << refuseNumber << false;
    QTest::newRow("another program writing all along") << QString() << false;
    QTest::newRow("the library refuses the new trip, quit") << RefuseNewTrip << true;
    QTest::newRow("the library refuses the new numbers, quit") << refuseNumber << true;
}

void TestWindowInsertWrite::failedWriteRestoresTheLog()
{
    QFETCH(QString, refusal);
    QFETCH(bool, quit);
    Prompts prompts;
    const QString path =
        newLibrary("gaps", refusal.isEmpty() ? QStringList() : QStringList{refusal});
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    auto other = std::make_unique<OtherProgram>(path);
    if (refusal.isEmpty())
        QVERIFY(other->exec("BEGIN IMMEDIATE"));
    const QStringList before = storedTrips(path);
    const QList<int> ids = fileOrder("gaps");

    QVERIFY(selectTrip(view, 1));
    view->insertRecordBeforeSelection();
    QVERIFY(kvTableModel::writePending());
    QVERIFY(type(view, Trips + 1, RemarksColumn, "on the new trip"));
    QVERIFY(type(view, 2000, RemarksColumn, "kept"));
    QHash<int, QString> remarks = originalRemarks();
    remarks.insert(2000, "kept");
    QStringList expected;
    for (int id : ids)
        expected << QStringLiteral("%1:%2:%3").arg(id).arg(sortidOf("gaps", id)).arg(remarks[id]);

    // The failure first (another program holding the file told as such), then the edit of the
    // new trip given up with it.
    const QStringList told{refusal.isEmpty() ? LibraryBusy : InsertFailed, EditsNotKept};
    if (quit) {
        // Told before the window goes; the edit of a trip that stays is saved.
        window->close();
        QVERIFY(!window->libraryInfo.isOpen());
        QCOMPARE(prompts.texts(), told);
        QCOMPARE(storedTrips(path), expected);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(prompts.texts(), told, Wait);
    QCOMPARE(prompts.parents(), (QList<QWidget *>{window.get(), window.get()}));
    QVERIFY(!kvTableModel::writePending());
    QCOMPARE(view->model()->rowCount(), Trips);
    QCOMPARE(modelOrder(view), ids);
    QCOMPARE(shown(view, Trips + 1, 0), "<not shown>");
    QCOMPARE(shown(view, 2000, RemarksColumn), "kept");
    QCOMPARE(storedTrips(path), before);

    if (refusal.isEmpty())
        QVERIFY(other->exec("ROLLBACK"));
    other.reset();
    QVERIFY(window->libraryClose());
    QCOMPARE(prompts.texts(), told);
    QCOMPARE(storedTrips(path), expected);
}

void TestWindowInsertWrite::deleteConfirmedWhileTheWriteEnds_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("written") << false;
    QTest::newRow("refused by the library") << true;
}

// The real confirmation box: the write ends while it is open (refused: its own box comes on top).
// Only the trip selected when the user says Delete may go, and a trip that went away is no reason
// to delete another.
void TestWindowInsertWrite::deleteConfirmedWhileTheWriteEnds()
{
    QFETCH(bool, refused);
    const QString path =
        newLibrary("numbered", refused ? QStringList{RefuseNewTrip} : QStringList());
    auto window = openWindow(path);
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(selectTrip(view, 1));
    view->insertRecordBeforeSelection();
    QVERIFY(kvTableModel::writePending());

    QStringList seen;
    QTimer clicker;
    clicker.setInterval(20);
    connect(&clicker, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        const bool failure = box->text() == InsertFailed;
        // The confirmation is answered only once the write's end was taken (and told).
        if (!failure && (kvTableModel::writePending() || (refused && seen.isEmpty())))
            return;
        seen << box->text();
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == (failure ? QLatin1String("OK") : QLatin1String("Delete")))
                button->click();
        }
    });
    clicker.start();
    view->removeRecords();
    clicker.stop();

    const QString confirmation =
        QStringLiteral("Are you sure you want to permanently delete the selected record(s)?");
    const QStringList boxes =
        refused ? QStringList{InsertFailed, confirmation} : QStringList{confirmation};
    QCOMPARE(seen, boxes);
    QVERIFY(window->libraryClose());
    const QList<int> ids = fileOrder("numbered");
    if (refused) {
        // Nothing was selected any more: every trip stays, numbered as before.
        QCOMPARE(storedTrips(path), numbered(ids, originalRemarks()));
    } else {
        // The new trip went; the others keep the numbers the insert gave them.
        QStringList expected;
        for (int id : ids)
            expected << QStringLiteral("%1:%2:trip %1").arg(id).arg(id + 1);
        QCOMPARE(storedTrips(path), expected);
    }
}

void TestWindowInsertWrite::textBeingTypedIsKeptByInsert_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("after");
    // The new trip written at once, and written on a thread of its own.
    QTest::newRow("short log, after") << 5 << true;
    QTest::newRow("long log, before") << Trips << false;
}

// The Records menu leaves the focus in the cell editor, so its text has not reached the table
// when the insert saves the edit of another trip first.
void TestWindowInsertWrite::textBeingTypedIsKeptByInsert()
{
    QFETCH(int, count);
    QFETCH(bool, after);
    QTest::failOnWarning(QRegularExpression("does not belong to this view"));
    Prompts prompts;
    const QString path = newLibrary("numbered", {}, count);
    auto window = openActiveWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(type(view, 2, RemarksColumn, "waiting to be saved"));
    QPointer<QLineEdit> editor = typeInCell(view, 5, RemarksColumn, "typed in trip 5");
    QVERIFY(editor);

    QMenu *menu = openRecordsMenu(*window);
    QVERIFY(menu);
    QVERIFY(editor);
    QCOMPARE(QApplication::focusWidget(), editor.data());
    QVERIFY(clickEntry(menu, after ? "Insert new record after" : "Insert new record before"));

    const int newId = count + 1;
    QCOMPARE(prompts.texts(), QStringList());
    QCOMPARE(view->model()->rowCount(), count + 1);
    QCOMPARE(selectedId(view), newId);
    QCOMPARE(shown(view, 5, RemarksColumn), "typed in trip 5");
    QVERIFY(window->libraryClose());
    QCOMPARE(prompts.texts(), QStringList());
    QList<int> ids;
    for (int id = 1; id <= count; ++id)
        ids << id;
    ids.insert(after ? 5 : 4, newId);
    QHash<int, QString> remarks = originalRemarks(count);
    remarks.insert(2, "waiting to be saved");
    remarks.insert(5, "typed in trip 5");
    QCOMPARE(storedTrips(path), numbered(ids, remarks));
}

void TestWindowInsertWrite::textBeingTypedIsKeptWhenTheWriteFails_data()
{
    QTest::addColumn<QString>("then");
    QTest::newRow("told, then close") << "told";
    QTest::newRow("quit at once") << "quit";
}

// The failed write loads the log again while the user types in a cell; a close takes the
// failure first when the event loop has not.
void TestWindowInsertWrite::textBeingTypedIsKeptWhenTheWriteFails()
{
    QFETCH(QString, then);
    QTest::failOnWarning(QRegularExpression("does not belong to this view"));
    Prompts prompts;
    const QString path = newLibrary("numbered", {RefuseNewTrip});
    auto window = openActiveWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(selectTrip(view, 1));
    // Not from the menu bar: the popup's going may move the window's activation, which would
    // close the editor before the failure comes in.
    view->insertRecordBeforeSelection();
    QVERIFY(typeInCell(view, 2000, RemarksColumn, "typed in trip 2000"));
    // Its end not taken yet.
    QVERIFY(kvTableModel::writePending());

    if (then == "told") {
        QTRY_COMPARE_WITH_TIMEOUT(prompts.texts(), QStringList{InsertFailed}, Wait);
        QCOMPARE(view->model()->rowCount(), Trips);
        QCOMPARE(shown(view, 2000, RemarksColumn), "typed in trip 2000");
        QVERIFY(window->libraryClose());
    } else {
        // The close before the quit takes the failure.
        window->close();
    }
    QVERIFY(!window->libraryInfo.isOpen());
    QCOMPARE(prompts.texts(), QStringList{InsertFailed});
    QHash<int, QString> remarks = originalRemarks();
    remarks.insert(2000, "typed in trip 2000");
    QCOMPARE(storedTrips(path), numbered(fileOrder("numbered"), remarks));
}

void TestWindowInsertWrite::noTripAddedOrDeletedWhileImporting_data()
{
    QTest::addColumn<int>("trips");
    QTest::addColumn<QString>("entry"); // of the Records menu
    const QString before = QStringLiteral("Insert new record before");
    QTest::newRow("5 trips, insert before the first") << 5 << before;
    // Long enough that the insert would renumber on a thread of its own.
    QTest::newRow("2,400 trips, insert before the first") << Trips << before;
    QTest::newRow("5 trips, insert after the first") << 5 << "Insert new record after";
    QTest::newRow("5 trips, delete the first") << 5 << "Delete selected record(s)";
    QTest::newRow("empty log, add a record") << 0 << "Add record";
}

// The import held at its start, once it read the numbers it continues from: the Records menu
// offers no entry that adds or takes away a trip, and the entry itself refuses with a word.
// Once the import ended, the entry works again, and every trip has a number of its own, in the
// order the window shows.
void TestWindowInsertWrite::noTripAddedOrDeletedWhileImporting()
{
    QFETCH(int, trips);
    QFETCH(QString, entry);
    Prompts prompts;
    const QString path = newLibrary("numbered", {}, trips);
    auto window = openWindow(path, true);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    if (trips > 0)
        QVERIFY(selectTrip(view, 1));

    ImportHold hold(window->importer());
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    prompts.files << keyFile();
    window->importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));
    QVERIFY(window->openRecordsMenu());
    QAction *action = window->recordsEntry(entry);
    QVERIFY(action);
    QVERIFY(!action->isEnabled());
    if (trips > 0)
        QVERIFY(window->recordsEntry(QStringLiteral("Get Info"))->isEnabled());
    window->click(action);
    QTest::keyClick(window->recordsMenu, Qt::Key_Escape);
    QTRY_VERIFY(!window->recordsMenu->isVisible());
    QCOMPARE(view->model()->rowCount(), trips);
    QCOMPARE(prompts.texts(), QStringList());
    // Reached otherwise (a shortcut, a menu opened before the import), it says why not.
    if (entry.startsWith(QLatin1String("Insert new record before")))
        view->insertRecordBeforeSelection();
    else if (entry.startsWith(QLatin1String("Insert")))
        view->insertRecordAfterSelection();
    else if (entry.startsWith(QLatin1String("Delete")))
        view->removeRecords();
    else
        view->addRecord();
    QCOMPARE(prompts.texts(), QStringList{ImportRunning});
    QCOMPARE(view->model()->rowCount(), trips);
    QVERIFY(!kvTableModel::writePending());

    hold.release();
    QVERIFY(finished.wait(Wait));
    QVERIFY(window->importer()->importSucceeded());
    QCOMPARE(view->model()->rowCount(), trips + 1);
    if (trips > 0) {
        QVERIFY(selectTrip(view, 1));
        prompts.answers << 1; // "Delete", when asked
        QVERIFY(window->openRecordsMenu());
        QVERIFY(window->recordsEntry(entry)->isEnabled());
        window->click(window->recordsEntry(entry));
        QTRY_VERIFY_WITH_TIMEOUT(!kvTableModel::writePending(), Wait);
        QCOMPARE(view->model()->rowCount(),
                 entry.startsWith(QLatin1String("Delete")) ? trips : trips + 2);
    }
    const QList<int> shownOrder = modelOrder(view);
    QVERIFY(window->libraryClose());

    // One number per trip, the trips in the file's order as the window showed them.
    const QStringList stored = storedTrips(path);
    QList<int> ids;
    QSet<QString> numbers;
    for (const QString &trip : stored) {
        ids << trip.section(':', 0, 0).toInt();
        numbers << trip.section(':', 1, 1);
    }
    QCOMPARE(numbers.size(), stored.size());
    QCOMPARE(ids, shownOrder);
}

// The Records menu was opened before the import started: the entry still offered refuses in a
// real box, and the import ends while that box is open.
void TestWindowInsertWrite::menuOpenWhenTheImportStarts()
{
    constexpr int Few = 5;
    QStringList files{keyFile()};
    kvprompt::setFileDialogAnswerer([&files](const kvFileDialogRequest &) {
        return files.isEmpty() ? QString() : files.takeFirst();
    });
    const auto restore = qScopeGuard([] { kvprompt::setFileDialogAnswerer({}); });
    const QString path = newLibrary("numbered", {}, Few);
    auto window = openWindow(path, true);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(selectTrip(view, 1));
    QVERIFY(window->openRecordsMenu());
    QAction *insert = window->recordsEntry(QStringLiteral("Insert new record before"));
    QVERIFY(insert && insert->isEnabled());

    ImportHold hold(window->importer());
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    window->importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));

    QStringList seen;
    QTimer clicker;
    clicker.setInterval(20);
    connect(&clicker, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (seen.isEmpty()) {
            seen << box->text();
            hold.release();
        }
        // Closed once the import's rows are in the window.
        if (finished.isEmpty())
            return;
        for (QAbstractButton *button : box->buttons())
            button->click();
    });
    clicker.start();
    window->click(insert);
    clicker.stop();

    QCOMPARE(seen, QStringList{ImportRunning});
    QCOMPARE(finished.size(), 1);
    QVERIFY(window->importer()->importSucceeded());
    QCOMPARE(view->model()->rowCount(), Few + 1);
    QVERIFY(window->libraryClose());
    // The five trips as they were, the imported one after them.
    QStringList stored = storedTrips(path);
    QCOMPARE(stored.size(), Few + 1);
    QCOMPARE(stored.takeLast().section(':', 1, 1), QString::number(Few + 1));
    QHash<int, QString> remarks;
    for (int id = 1; id <= Few; ++id)
        remarks.insert(id, QStringLiteral("trip %1").arg(id));
    QCOMPARE(stored, numbered({1, 2, 3, 4, 5}, remarks));
}

KV_TEST_MAIN(TestWindowInsertWrite)
#include "tst_window_insert_write.moc"
