// What the user does to a trip or an alert in the real window lands only on the record the user
// saw, while another program (a second connection here) changes the library: Get Info's notes,
// a delete, taking trips out of a folder, a drop onto one and an insert's place find their
// records again by id and by the date and time the unit recorded, so a record another program
// put under the same id is left alone and the user hears of it, while one that was merely
// renumbered or changed in another field is still the same record. Values are compared as
// SQLite holds them (an empty blob, text that is not UTF-8, a leading byte-order mark), a new
// trip that moves to a free id takes a free record number too, and a delete removes the folder
// memberships of many trips in a few statements. The library file is read back on a connection
// of the test after the close.
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/sqlitestatement.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "support/filledlibrary.h"
#include "support/folderentry.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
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
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

using kvtest::DeleteConfirmation;
using kvtest::EditsNotKept;
using kvtest::InsertAnchorGone;
using kvtest::InsertFailed;

constexpr int Wait = 20000;
constexpr int RemarksColumn = 22;
// The date of the trip the import of the one-trip key log adds.
const QString ImportedDate = QStringLiteral("20260305");

// What another program does to trip (or alert) 3 in the stories here.
const QStringList ReplacesTrip3 = {
    QStringLiteral("DELETE FROM records WHERE id = 3"),
    QStringLiteral("INSERT INTO records (id, sortid, date, starttime, remarks) "
                   "VALUES (3, 3, '20260311', '170000', 'their trip')")};
// What an Insert before trip 2 in a second instance of the application writes.
const QStringList RenumbersTrips = {
    QStringLiteral("UPDATE records SET sortid = sortid + 1 WHERE sortid >= 2"),
    QStringLiteral("INSERT INTO records (id, sortid) VALUES (4, 2)")};
const QStringList ReplacesAlert3 = {
    QStringLiteral("DELETE FROM records_alertbook WHERE id = 3"),
    QStringLiteral("INSERT INTO records_alertbook (id, sortid, date, time, location) "
                   "VALUES (3, 3, '20260311', '170000', 'their alert')")};
const QStringList RenumbersAlerts = {
    QStringLiteral("UPDATE records_alertbook SET sortid = sortid + 10")};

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

    kvMileagelogView *folderView(const QString &name) const
    {
        for (int i = 0; i < folderList->count(); ++i) {
            if (folderList->item(i)->text() == name)
                return static_cast<kvCollectionWidgetItem *>(folderList->item(i))->view();
        }
        return nullptr;
    }
    int folderId(const QString &name) const
    {
        const kvMileagelogView *view = folderView(name);
        return view ? view->collection().id() : -1;
    }
};

// Selects exactly the shown records of these ids.
void selectIds(QAbstractItemView *view, const QList<int> &ids)
{
    QItemSelection selection;
    for (int id : ids) {
        const QModelIndex shown = kvtest::shownIndex(view, id, 0);
        selection.select(shown, shown);
    }
    view->selectionModel()->select(selection,
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Another program's statements, on a connection of its own that is closed again.
bool otherProgram(const QString &path, const QStringList &statements)
{
    kvtest::OtherProgram other(path);
    for (const QString &statement : statements) {
        if (!other.exec(statement))
            return false;
    }
    return true;
}

// Counts the statements run on a connection that remove folder memberships.
class MembershipDeletes
{
public:
    explicit MembershipDeletes(const QSqlDatabase &db)
        : m_connection(SqliteStatement::connectionOf(db))
    {
        if (m_connection)
            sqlite3_trace_v2(m_connection, SQLITE_TRACE_STMT, &MembershipDeletes::trace, this);
    }
    ~MembershipDeletes()
    {
        if (m_connection)
            sqlite3_trace_v2(m_connection, 0, nullptr, nullptr);
    }
    bool tracing() const { return m_connection != nullptr; }
    int count() const { return m_count; }

private:
    static int trace(unsigned, void *context, void *, void *sql)
    {
        const QString text = QString::fromUtf8(static_cast<const char *>(sql)).simplified();
        if (text.startsWith(QLatin1String("DELETE FROM collections_records"), Qt::CaseInsensitive))
            ++static_cast<MembershipDeletes *>(context)->m_count;
        return 0;
    }

    sqlite3 *m_connection = nullptr;
    int m_count = 0;
};

} // namespace

class TestWindowIdentityActions : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void getInfoStoresOnlyOntoTheTripShown_data();
    void getInfoStoresOnlyOntoTheTripShown();
    void actionsLandOnlyOnTheRecordsSeen_data();
    void actionsLandOnlyOnTheRecordsSeen();
    void valuesAreComparedAsStored_data();
    void valuesAreComparedAsStored();
    void editsOutliveChangesElsewhere_data();
    void editsOutliveChangesElsewhere();
    void insertFindsTheTripChosen_data();
    void insertFindsTheTripChosen();
    void newTripThatMovesTakesAFreeNumber_data();
    void newTripThatMovesTakesAFreeNumber();
    void deleteRemovesMembershipsInFewStatements();

private:
    // Trips 1 to 3 ("trip <id>", on 1 to 3 February 2026 at 8, 9 and 10 o'clock), alerts 1 to
    // 3 likewise, and a folder "Work" holding the trips given.
    QString newLibrary(const QList<int> &work = {});
    std::unique_ptr<Window> openWindow(const QString &path);
    QString oneTripLog();

    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestWindowIdentityActions::init()
{
    kvtest::settingsOfReturningUser();
}

QString TestWindowIdentityActions::newLibrary(const QList<int> &work)
{
    const QString path = m_dir.filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    QList<QVariantMap> trips;
    QList<QVariantMap> alerts;
    for (int id = 1; id <= 3; ++id) {
        const QString date = QStringLiteral("2026020%1").arg(id);
        const QString time = QString::number(70000 + id * 10000).rightJustified(6, QChar('0'));
        trips << QVariantMap{{"id", id},
                             {"sortid", id},
                             {"date", date},
                             {"starttime", time},
                             {"remarks", QStringLiteral("trip %1").arg(id)}};
        alerts << QVariantMap{{"id", id},
                              {"sortid", id},
                              {"date", date},
                              {"time", time},
                              {"location", QStringLiteral("alert %1").arg(id)}};
    }
    if (!kvtest::buildFilledLibrary(path, trips, alerts, {{QStringLiteral("Work"), work}}))
        return QString();
    return path;
}

std::unique_ptr<Window> TestWindowIdentityActions::openWindow(const QString &path)
{
    return kvtest::openLibraryWindow<Window>(path, true);
}

QString TestWindowIdentityActions::oneTripLog()
{
    return kvtest::writeOneTripKeyLog(m_dir.filePath(QStringLiteral("one%1.bin").arg(++m_count)));
}

void TestWindowIdentityActions::getInfoStoresOnlyOntoTheTripShown_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QString>("stored"); // trip 3 in the file after the close
    QTest::addColumn<bool>("told");
    QTest::newRow("replaced under its id") << ReplacesTrip3 << "3:3:20260311:their trip" << true;
    QTest::newRow("renumbered by an insert elsewhere")
        << RenumbersTrips << "3:4:20260203:my notes for trip 3" << false;
}

// Get Info shows trip 3; while it is open another program changes the library and an import
// ends, which loads the trips again. The notes typed then land on trip 3 when it is still that
// trip, even renumbered; on the other program's trip under its id never, and the user hears
// that they could not be kept. The dialog and the boxes are real, closed by clicking.
void TestWindowIdentityActions::getInfoStoresOnlyOntoTheTripShown()
{
    QFETCH(QStringList, other);
    QFETCH(QString, stored);
    QFETCH(bool, told);
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    view->selectRow(kvtest::shownIndex(view, 3, 0).row());

    kvtest::QueuedFiles files;
    files.queued << oneTripLog();
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    bool started = false;
    bool typed = false;
    QStringList seen;
    kvtest::ModalDriver driver([&] {
        if (QMessageBox *box = kvtest::openBox()) {
            seen << box->text();
            kvtest::clickButton(box, {});
            return;
        }
        auto *dialog = qobject_cast<kvGetInfoDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (!std::exchange(started, true)) {
            QVERIFY(otherProgram(path, other));
            window->importMileageLogFile();
            return;
        }
        if (finished.isEmpty() || std::exchange(typed, true))
            return;
        dialog->findChild<QTextEdit *>(QStringLiteral("wRemarks"))
            ->setPlainText(QStringLiteral("my notes for trip 3"));
        dialog->findChild<QPushButton *>(QStringLiteral("wOk"))->click();
    });
    view->openGetInfo();
    QVERIFY(typed);
    QVERIFY(window->importer()->importSucceeded());
    // The word comes once no dialog is open any more.
    if (told)
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), Wait);
    QVERIFY(window->libraryClose());

    const QStringList trips = kvtest::rowsOnFile(
        path, QStringLiteral("SELECT id, sortid, date, remarks FROM records WHERE id = 3"));
    QCOMPARE(trips, QStringList{stored});
    if (told) {
        QCOMPARE(kvtest::rowsOnFile(path, QStringLiteral("SELECT id FROM records WHERE remarks "
                                                         "LIKE 'my notes%'")),
                 QStringList());
    }
    QCOMPARE(seen, told ? QStringList{EditsNotKept} : QStringList());
}

void TestWindowIdentityActions::actionsLandOnlyOnTheRecordsSeen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("import"); // an import ends too, loading the records again
    QTest::addColumn<QString>("select");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("told");

    // Records 2 and 3 selected; another program replaces or renumbers 3 meanwhile. The trip the
    // import adds is left out.
    const QString trips = QStringLiteral("SELECT id || ' ' || ifnull(remarks, '') FROM records "
                                         "WHERE date IS NOT '%1' ORDER BY id")
                              .arg(ImportedDate);
    const QString work = QStringLiteral("SELECT id FROM collections_records ORDER BY id");
    const QString alerts =
        QStringLiteral("SELECT id || ' ' || location FROM records_alertbook ORDER BY id");
    const struct
    {
        const char *action;
        const char *what;
        QStringList replaces;
        QStringList renumbers;
        QString select;
        QStringList replaced; // what is left when 3 was replaced
        QStringList renumbered;
    } stories[] = {
        {"delete",
         "deleted",
         ReplacesTrip3,
         RenumbersTrips,
         trips,
         {"1 trip 1", "3 their trip"},
         {"1 trip 1", "4 "}},
        {"drop", "dropped onto a folder", ReplacesTrip3, RenumbersTrips, work, {"2"}, {"2", "3"}},
        {"folder", "taken out of a folder", ReplacesTrip3, RenumbersTrips, work, {"3"}, {}},
        {"alert",
         "alerts deleted",
         ReplacesAlert3,
         RenumbersAlerts,
         alerts,
         {"1 alert 1", "3 their alert"},
         {"1 alert 1"}},
    };
    for (const auto &story : stories) {
        for (const bool import : {false, true}) {
            const char *reload = import ? ", an import ends" : "";
            QTest::addRow("%s, one replaced meanwhile%s", story.what, reload)
                << story.action << story.replaces << import << story.select << story.replaced
                << true;
            QTest::addRow("%s, renumbered meanwhile%s", story.what, reload)
                << story.action << story.renumbers << import << story.select << story.renumbered
                << false;
        }
    }
}

// The user deletes records 2 and 3, takes trips 2 and 3 out of a folder or drags them onto one,
// and while the box is open or the drag runs another program replaces record 3 under its id or
// renumbers the records, and an import may end. What the user confirmed or dragged lands on the
// records the user saw and on no other: the other program's record 3 stays as it is (and the
// user hears that it could not be changed), a renumbered record is still the one seen.
void TestWindowIdentityActions::actionsLandOnlyOnTheRecordsSeen()
{
    QFETCH(QString, action);
    QFETCH(QStringList, other);
    QFETCH(bool, import);
    QFETCH(QString, select);
    QFETCH(QStringList, expected);
    QFETCH(bool, told);
    const QString path =
        newLibrary(action == QLatin1String("folder") ? QList<int>{2, 3} : QList<int>{});
    auto window = openWindow(path);
    QVERIFY(window);
    kvDataView *view = window->mileageLogView;
    if (action == QLatin1String("folder")) {
        view = window->folderView(QStringLiteral("Work"));
        kvtest::clickEntry(kvtest::folderEntry(window->folderList, window->folderView("Work")));
    } else if (action == QLatin1String("alert")) {
        kvtest::clickEntry(window->alertBookEntry);
        view = window->alertBookView;
    }
    QVERIFY(view);
    selectIds(view, {2, 3});
    QCOMPARE(view->selectedRows().size(), 2);

    kvtest::QueuedFiles files;
    files.queued << oneTripLog();
    QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
    // Another program acts, then the import (when asked) starts; true once it has ended.
    bool acted = false;
    bool otherWrote = false;
    const auto meanwhile = [&] {
        if (!std::exchange(acted, true)) {
            otherWrote = otherProgram(path, other);
            if (import)
                window->importMileageLogFile();
        }
        return !import || !finished.isEmpty();
    };
    QStringList seen;
    kvtest::ModalDriver driver([&] {
        QMessageBox *box = kvtest::openBox();
        if (!box || (box->text() == DeleteConfirmation && !meanwhile()))
            return;
        seen << box->text();
        kvtest::clickButton(box, box->text() == DeleteConfirmation ? QStringLiteral("Delete")
                                                                   : QString());
    });

    if (action == QLatin1String("drop")) {
        std::unique_ptr<QDrag> drag(window->mileageLogView->createDrag());
        QVERIFY(drag);
        QTRY_VERIFY_WITH_TIMEOUT(meanwhile(), Wait);
        window->folderList->dropRecords(drag->mimeData(), window->folderId("Work"));
    } else if (action == QLatin1String("alert")) {
        window->alertBookView->removeRecords();
        QCOMPARE(seen.value(0), DeleteConfirmation);
    } else {
        static_cast<kvMileagelogView *>(view)->removeRecords();
        QCOMPARE(seen.value(0), DeleteConfirmation);
    }
    QVERIFY(otherWrote);
    if (import)
        QVERIFY(window->importer()->importSucceeded());
    seen.removeAll(DeleteConfirmation);
    // The word comes once no other box is open.
    if (told)
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), Wait);
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, select), expected);
    QCOMPARE(seen, told ? QStringList{EditsNotKept} : QStringList());
}

void TestWindowIdentityActions::valuesAreComparedAsStored_data()
{
    QTest::addColumn<QString>("stored");   // how trip 2 is changed before the window opens
    QTest::addColumn<QString>("typed");    // the notes the user types for it
    QTest::addColumn<QString>("expected"); // hex of the notes, and the odd value as stored

    const QString check = QStringLiteral("%1:%2");
    QTest::newRow("an empty blob as start position")
        << "UPDATE records SET startgps = x'' WHERE id = 2"
        << "my notes" << check.arg("6D79206E6F746573", "blob 0 ");
    QTest::newRow("a street that is not UTF-8")
        << "UPDATE records SET streetfrom = CAST(x'4d61696ec3' AS TEXT) WHERE id = 2"
        << "my notes" << check.arg("6D79206E6F746573", "text 5 4D61696EC3");
    QTest::newRow("a destination that starts with a byte-order mark")
        << "UPDATE records SET visitaddress = CAST(x'efbbbf48657265' AS TEXT) WHERE id = 2"
        << "my notes" << check.arg("6D79206E6F746573", "text 7 EFBBBF48657265");
    QTest::newRow("notes that start with a byte-order mark")
        << "UPDATE records SET remarks = CAST(x'efbbbf6f6c64' AS TEXT) WHERE id = 2"
        << "my notes" << check.arg("6D79206E6F746573", "");
    QTest::newRow("a byte-order mark typed at the start of the notes")
        << "" << QStringLiteral("\uFEFFmy notes") << check.arg("EFBBBF6D79206E6F746573", "");
}

// A trip holds values that do not come back the same through Qt's text and byte arrays (an
// empty blob reads as a null byte array, invalid UTF-8 as replacement characters, and SQLite
// drops a leading byte-order mark from UTF-16): the notes the user types for it are kept, as
// typed, and the odd value stays as it was.
void TestWindowIdentityActions::valuesAreComparedAsStored()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    const QString path = newLibrary();
    QVERIFY(stored.isEmpty() || kvtest::execOnFile(path, {stored}));
    auto window = openWindow(path);
    QVERIFY(window);
    kvtest::PromptRecorder prompts;
    QVERIFY(kvtest::type(window->mileageLogView, 2, RemarksColumn, typed));
    QVERIFY(window->libraryClose());

    const QString odd =
        stored.contains(QLatin1String("startgps"))       ? QStringLiteral("startgps")
        : stored.contains(QLatin1String("streetfrom"))   ? QStringLiteral("streetfrom")
        : stored.contains(QLatin1String("visitaddress")) ? QStringLiteral("visitaddress")
                                                         : QString();
    const QString oddValue =
        odd.isEmpty() ? QStringLiteral("''")
                      : QStringLiteral("typeof(%1) || ' ' || length(CAST(%1 AS BLOB)) || ' ' || "
                                       "hex(%1)")
                            .arg(odd);
    QCOMPARE(kvtest::rowsOnFile(
                 path,
                 QStringLiteral("SELECT hex(remarks), %1 FROM records WHERE id = 2").arg(oddValue)),
             QStringList{expected});
    QCOMPARE(prompts.asked.size(), 0);
}

void TestWindowIdentityActions::editsOutliveChangesElsewhere_data()
{
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<bool>("import");
    QTest::addColumn<QStringList>("expected"); // trips 2 to 4: id, number, notes, route
    QTest::addColumn<bool>("told");

    const struct
    {
        const char *name;
        QStringList other;
        QStringList expected;
        bool told;
    } stories[] = {
        {"renumbered by an insert elsewhere",
         RenumbersTrips,
         {"2:3:mine 2:", "3:4:mine 3:", "4:2::"},
         false},
        {"another field changed elsewhere",
         {"UPDATE records SET routevia = 'their route', sortid = 30 WHERE id = 3"},
         {"2:2:mine 2:", "3:30:mine 3:their route"},
         false},
        {"its notes changed elsewhere",
         {"UPDATE records SET remarks = 'their notes' WHERE id = 3"},
         {"2:2:mine 2:", "3:3:their notes:"},
         true},
        {"replaced under its id", ReplacesTrip3, {"2:2:mine 2:", "3:3:their trip:"}, true},
    };
    for (const auto &story : stories) {
        QTest::addRow("%s, saved at the close", story.name)
            << story.other << false << story.expected << story.told;
        QTest::addRow("%s, loaded again by an import", story.name)
            << story.other << true << story.expected << story.told;
    }
}

// The user types notes for trips 2 and 3 (waiting until the close); another program changes
// trip 3 meanwhile, and an import may load the trips again before the close. An edit is given
// up, and told, only when its trip was replaced or its very field changed elsewhere: a record
// number renumbered elsewhere, or another field changed, leaves it the same trip.
void TestWindowIdentityActions::editsOutliveChangesElsewhere()
{
    QFETCH(QStringList, other);
    QFETCH(bool, import);
    QFETCH(QStringList, expected);
    QFETCH(bool, told);
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(kvtest::type(view, 2, RemarksColumn, QStringLiteral("mine 2")));
    QVERIFY(kvtest::type(view, 3, RemarksColumn, QStringLiteral("mine 3")));
    QVERIFY(otherProgram(path, other));

    kvtest::PromptRecorder prompts;
    if (import) {
        kvtest::QueuedFiles files;
        files.queued << oneTripLog();
        QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
        window->importMileageLogFile();
        QVERIFY(finished.wait(Wait));
        QVERIFY(window->importer()->importSucceeded());
    }
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, QStringLiteral("SELECT id, sortid, remarks, routevia FROM "
                                                     "records WHERE id >= 2 AND date IS NOT "
                                                     "'%1' ORDER BY id")
                                          .arg(ImportedDate)),
             expected);
    QCOMPARE(prompts.wasAsked(qPrintable(EditsNotKept)), told);
}

void TestWindowIdentityActions::insertFindsTheTripChosen_data()
{
    QTest::addColumn<bool>("typed"); // notes typed for trip 1, saved before the insert
    QTest::addColumn<QStringList>("other");
    QTest::addColumn<QStringList>("expected"); // every trip: id, number, notes
    QTest::addColumn<QList<int>>("shown");     // the ids the log shows, in its order
    QTest::addColumn<QStringList>("told");
    QTest::newRow("replaced under its id")
        << true << ReplacesTrip3 << QStringList{"1:1:mine 1", "2:2:trip 2", "3:3:their trip"}
        << QList<int>{1, 2, 3} << QStringList{InsertAnchorGone};
    QTest::newRow("renumbered by an insert elsewhere")
        << true << RenumbersTrips
        << QStringList{"1:1:mine 1", "2:3:trip 2", "3:4:trip 3", "4:2:", "5:5:"}
        << QList<int>{1, 4, 2, 3, 5} << QStringList();
    QTest::newRow("nothing typed, replaced under its id")
        << false << ReplacesTrip3 << QStringList{"1:1:trip 1", "2:2:trip 2", "3:3:their trip"}
        << QList<int>{1, 2, 3} << QStringList{InsertAnchorGone};
    QTest::newRow("nothing typed, gone") << false << QStringList{"DELETE FROM records WHERE id = 3"}
                                         << QStringList{"1:1:trip 1", "2:2:trip 2"}
                                         << QList<int>{1, 2} << QStringList{InsertAnchorGone};
    QTest::newRow("nothing typed, their trip before trip 2")
        << false
        << QStringList{"UPDATE records SET sortid = sortid + 1 WHERE sortid >= 2",
                       "INSERT INTO records (id, sortid, remarks) VALUES (10, 2, 'their trip')"}
        << QStringList{"1:1:trip 1", "2:3:trip 2", "3:4:trip 3", "10:2:their trip", "11:5:"}
        << QList<int>{1, 10, 2, 3, 11} << QStringList();
    QTest::newRow("nothing typed, their trip 4 at the end")
        << false
        << QStringList{"INSERT INTO records (id, sortid, remarks) VALUES (4, 4, 'their trip')"}
        << QStringList{"1:1:trip 1", "2:2:trip 2", "3:3:trip 3", "4:5:their trip", "5:4:"}
        << QList<int>{1, 2, 3, 5, 4} << QStringList();
}

// The user inserts a trip after trip 3, which another program changed meanwhile; with notes
// typed for trip 1, the save before the insert loads the trips again, and without, the window
// shows trip 3 as it was loaded. The insert reads trip 3 in the file in its own transaction: the
// new trip goes next to trip 3 when it is still that trip, even renumbered, taking the number
// right after trip 3's stored one and an id no trip in the file holds, and the log shows the
// trips as the file holds them; next to the other program's trip under its id, or with trip 3
// gone, never: the insert is refused with a word, and the notes are saved.
void TestWindowIdentityActions::insertFindsTheTripChosen()
{
    QFETCH(bool, typed);
    QFETCH(QStringList, other);
    QFETCH(QStringList, expected);
    QFETCH(QList<int>, shown);
    QFETCH(QStringList, told);
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    if (typed)
        QVERIFY(kvtest::type(view, 1, RemarksColumn, QStringLiteral("mine 1")));
    view->selectRow(kvtest::shownIndex(view, 3, 0).row());
    QVERIFY(otherProgram(path, other));

    kvtest::PromptRecorder prompts;
    view->insertRecordAfterSelection();
    QList<int> ids;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        ids << view->model()->index(row, 0).data().toInt();
    QCOMPARE(ids, shown);
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(
                 path, QStringLiteral("SELECT id, sortid, remarks FROM records ORDER BY id")),
             expected);
    QStringList seen;
    for (const kvPromptRequest &request : std::as_const(prompts.asked))
        seen << request.text;
    QCOMPARE(seen, told);
}

void TestWindowIdentityActions::newTripThatMovesTakesAFreeNumber_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<QStringList>("expected");
    // The import numbers its two trips 5 and 6, after the stored ones.
    QTest::newRow("an import ends before the close")
        << true << QStringList{"4:4:their trip", "7:7:mine A"};
    QTest::newRow("saved at the close") << false << QStringList{"4:4:their trip", "5:5:mine A"};
}

// The user adds a trip while a search shows none (id 4, record number 4) and types its notes;
// another program stores a trip under id 4 and record number 4. The user's trip moves to a free
// id when the window loads or saves the trips, and to a free record number with it: no two trips
// share one.
void TestWindowIdentityActions::newTripThatMovesTakesAFreeNumber()
{
    QFETCH(bool, import);
    QFETCH(QStringList, expected);
    const QString path = newLibrary();
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    window->searchField->setText(QStringLiteral("nothing like it"));
    window->performSearch();
    QCOMPARE(view->model()->rowCount(), 0);
    view->addRecord();
    window->searchField->setText(QString());
    window->performSearch();
    QVERIFY(kvtest::type(view, 4, RemarksColumn, QStringLiteral("mine A")));
    QCOMPARE(kvtest::shown(view, 4, 1), QStringLiteral("4"));
    QVERIFY(otherProgram(path, {QStringLiteral("INSERT INTO records (id, sortid, remarks) "
                                               "VALUES (4, 4, 'their trip')")}));

    kvtest::PromptRecorder prompts;
    if (import) {
        kvtest::QueuedFiles files;
        files.queued << kvtest::writeKeyLog(m_dir.filePath(QStringLiteral("two.bin")),
                                            kvtest::tripsKeyLog(2));
        QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
        window->importMileageLogFile();
        QVERIFY(finished.wait(Wait));
        QVERIFY(window->importer()->importSucceeded());
    }
    QVERIFY(window->libraryClose());
    QCOMPARE(prompts.asked.size(), 0);
    QCOMPARE(kvtest::rowsOnFile(path, QStringLiteral("SELECT id, sortid, remarks FROM records "
                                                     "WHERE remarks IN ('their trip', 'mine A') "
                                                     "ORDER BY id")),
             expected);
    const QStringList numbers =
        kvtest::rowsOnFile(path, QStringLiteral("SELECT sortid FROM records"));
    QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), numbers.size());
}

// A delete of many trips through the trip view removes their folder memberships in a few
// statements, not one per trip (each a scan of every membership), and keeps every other one.
void TestWindowIdentityActions::deleteRemovesMembershipsInFewStatements()
{
    constexpr int Trips = 1500;
    const QString path = m_dir.filePath(QStringLiteral("many.kvdl"));
    QList<QVariantMap> trips;
    QList<int> work;
    QList<int> home;
    for (int id = 1; id <= Trips; ++id) {
        trips << QVariantMap{{"id", id},
                             {"sortid", id},
                             {"date", QStringLiteral("20260201")},
                             {"starttime", QString::number(id).rightJustified(6, QChar('0'))}};
        (id % 2 ? work : home) << id;
    }
    QVERIFY(kvtest::buildFilledLibrary(
        path, trips, {},
        {{QStringLiteral("Work"), work}, {QStringLiteral("Home"), home.mid(0, 300)}}));
    auto window = openWindow(path);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    // Trips 1 to 1200.
    view->selectionModel()->select(
        QItemSelection(kvtest::shownIndex(view, 1, 0), kvtest::shownIndex(view, 1200, 0)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QCOMPARE(view->selectedRows().size(), 1200);

    kvtest::PromptRecorder prompts;
    prompts.answers << 1; // Delete
    {
        const MembershipDeletes deletes(QSqlDatabase::database());
        QVERIFY(deletes.tracing());
        view->removeRecords();
        QCOMPARE(prompts.asked.size(), 1);
        QCOMPARE(view->model()->rowCount(), Trips - 1200);
        QVERIFY2(deletes.count() <= 3, qPrintable(QString::number(deletes.count())));
    }
    QVERIFY(window->libraryClose());
    QCOMPARE(kvtest::rowsOnFile(path, QStringLiteral("SELECT count(*) FROM records")),
             QStringList{QString::number(Trips - 1200)});
    QCOMPARE(kvtest::rowsOnFile(path, QStringLiteral("SELECT count(*), min(id) FROM "
                                                     "collections_records")),
             QStringList{QStringLiteral("150:1201")});
}

KV_TEST_MAIN(TestWindowIdentityActions)
#include "tst_window_identity_actions.moc"
