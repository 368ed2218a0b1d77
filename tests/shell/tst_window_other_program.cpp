// Another program writes to the library the window has open (a second window of the
// application would): it removes a trip the user is editing and adds one that gets the same id,
// it adds a trip under the id of a trip the user added and has not saved, or it removes a trip
// the user edits while an insert is written on a thread of its own and fails. The user's edits
// land only on the trips they were made on, the others are saved, and a change that cannot be
// kept is told once. The file is read back after the close on a connection of the test's own.
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "support/boxanswers.h"
#include "support/filledlibrary.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>

namespace {

using kvtest::BoxAnswers;
using kvtest::EditsNotKept;
using kvtest::InsertFailed;
using kvtest::OtherProgram;
using kvtest::shown;
using kvtest::shownIndex;
using kvtest::type;

constexpr int Wait = 20000;
constexpr int RemarksColumn = 22;
constexpr int StreetColumn = 7;
// Long enough that an insert before the first trip is written on a thread of its own.
constexpr int LongLog = 2400;

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::alertBookModel;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogView;
};

QList<QVariantMap> numberedTrips(int count)
{
    QList<QVariantMap> trips;
    for (int id = 1; id <= count; ++id) {
        trips << QVariantMap{{"id", id},
                             {"sortid", id},
                             {"date", QStringLiteral("2026020%1").arg(1 + id % 9)},
                             {"remarks", QStringLiteral("trip %1").arg(id)}};
    }
    return trips;
}

const QList<QVariantMap> alerts = {
    QVariantMap{{"id", 1}, {"sortid", 1}, {"street", "Dorpsstraat"}}};

// The alert view is read-only: an alert edit is made on the table model.
bool editAlert(QAbstractItemModel *alerts, int id, const QString &street)
{
    for (int r = 0; r < alerts->rowCount(); ++r) {
        if (alerts->index(r, 0).data().toInt() == id)
            return alerts->setData(alerts->index(r, StreetColumn), street);
    }
    return false;
}

QAction *recordAction(kvMileagelogView *view, const QString &text)
{
    for (QAction *action : view->recordActions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

QStringList sorted(QStringList texts)
{
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

class TestWindowOtherProgram : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void editOfReplacedTripIsNotWrittenOntoIt_data();
    void editOfReplacedTripIsNotWrittenOntoIt();
    void newTripWhoseIdWasTakenIsSaved_data();
    void newTripWhoseIdWasTakenIsSaved();
    void editGivenUpAfterFailedInsertIsTold_data();
    void editGivenUpAfterFailedInsertIsTold();

private:
    QString newLibrary(const QList<QVariantMap> &trips, const QStringList &statements = {});

    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestWindowOtherProgram::init()
{
    kvtest::settingsOfReturningUser();
}

void TestWindowOtherProgram::cleanup()
{
    // No write may outlive its test.
    QVERIFY(!kvTableModel::writePending());
}

QString TestWindowOtherProgram::newLibrary(const QList<QVariantMap> &trips,
                                           const QStringList &statements)
{
    const QString path = m_dir.filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    if (!kvtest::buildFilledLibrary(path, trips, alerts))
        return QString();
    if (!statements.isEmpty() && !kvtest::execOnFile(path, statements))
        return QString();
    return path;
}

void TestWindowOtherProgram::editOfReplacedTripIsNotWrittenOntoIt_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("realBoxes");
    QTest::newRow("close") << "close" << false;
    QTest::newRow("quit, the real box") << "quit" << true;
    QTest::newRow("an import ends, then close") << "import" << false;
}

// The user edits trip 3; another program removes it and adds a trip, which SQLite gives the
// freed id 3. The edit is not written onto that trip, whether the save or the reload at an
// import's end finds the change: it is told, and the edit of trip 1 is saved.
void TestWindowOtherProgram::editOfReplacedTripIsNotWrittenOntoIt()
{
    QFETCH(QString, then);
    QFETCH(bool, realBoxes);
    BoxAnswers boxes(realBoxes);
    const QString path = newLibrary(numberedTrips(3));
    auto window = kvtest::openLibraryWindow<Window>(path, realBoxes);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(type(view, 3, RemarksColumn, "meant for trip 3"));
    QVERIFY(type(view, 1, RemarksColumn, "kept"));
    {
        OtherProgram other(path);
        QVERIFY(other.exec("DELETE FROM records WHERE id = 3"));
        QVERIFY(other.exec("INSERT INTO records (sortid, date, remarks) "
                           "VALUES (3, '20260310', 'the other program''s trip')"));
        QCOMPARE(other.value("records", 3, "remarks"), "the other program's trip");
    }

    if (then == "import") {
        boxes.files << kvtest::writeOneTripKeyLog(m_dir.filePath("log.bin"));
        QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
        window->importMileageLogFile();
        QVERIFY(finished.wait(Wait));
        QTRY_COMPARE(boxes.texts, QStringList{EditsNotKept});
        QCOMPARE(shown(view, 3, RemarksColumn), "the other program's trip");
        QCOMPARE(shown(view, 1, RemarksColumn), "kept");
        QVERIFY(window->libraryClose());
    } else if (then == "quit") {
        window->close();
    } else {
        QVERIFY(window->libraryClose());
    }
    QVERIFY(!window->libraryInfo.isOpen());
    QCOMPARE(boxes.texts, QStringList{EditsNotKept});

    OtherProgram file(path);
    QCOMPARE(file.value("records", 3, "remarks"), "the other program's trip");
    QCOMPARE(file.value("records", 3, "date"), "20260310");
    QCOMPARE(file.value("records", 1, "remarks"), "kept");
    QCOMPARE(file.value("records", 2, "remarks"), "trip 2");
}

void TestWindowOtherProgram::newTripWhoseIdWasTakenIsSaved_data()
{
    QTest::addColumn<bool>("quit");
    QTest::newRow("close") << false;
    QTest::newRow("quit") << true;
}

// An empty log: the user adds a trip with the trip view's "Add record" and types its notes, and
// edits an alert; before the save another program adds a trip, which takes the id the new trip
// was given. The save stores the user's trip under a free id, and the alert edit with it.
void TestWindowOtherProgram::newTripWhoseIdWasTakenIsSaved()
{
    QFETCH(bool, quit);
    BoxAnswers boxes(false);
    const QString path = newLibrary({});
    auto window = kvtest::openLibraryWindow<Window>(path, false);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QAction *add = recordAction(view, "Add record");
    QVERIFY(add && add->isEnabled());
    add->trigger();
    QCOMPARE(view->model()->rowCount(), 1);
    QVERIFY(type(view, 1, RemarksColumn, "my new trip"));
    QVERIFY(editAlert(window->alertBookModel, 1, "Stationsweg"));
    {
        OtherProgram other(path);
        QVERIFY(other.exec("INSERT INTO records (sortid, date, remarks) "
                           "VALUES (1, '20260310', 'the other program''s trip')"));
        QCOMPARE(other.value("records", 1, "remarks"), "the other program's trip");
    }

    if (quit)
        window->close();
    else
        QVERIFY(window->libraryClose());
    QVERIFY(!window->libraryInfo.isOpen());
    QCOMPARE(boxes.texts, QStringList());

    QCOMPARE(kvtest::rowsOnFile(path, "SELECT id, remarks FROM records ORDER BY id"),
             (QStringList{"1:the other program's trip", "2:my new trip"}));
    QCOMPARE(OtherProgram(path).value("records_alertbook", 1, "street"), "Stationsweg");
}

void TestWindowOtherProgram::editGivenUpAfterFailedInsertIsTold_data()
{
    QTest::addColumn<bool>("realBoxes");
    QTest::newRow("answered") << false;
    QTest::newRow("the real boxes") << true;
}

// A long log: the user inserts a trip before the first, which is written on a thread of its own,
// and edits trip 2000 and trip 1500 meanwhile. Another program had removed trip 2000; the
// library refuses the new trip. The reload after the failed write gives up the edit of trip
// 2000 and tells it, besides the failure; the edit of trip 1500 is saved.
void TestWindowOtherProgram::editGivenUpAfterFailedInsertIsTold()
{
    QFETCH(bool, realBoxes);
    BoxAnswers boxes(realBoxes);
    const QString path =
        newLibrary(numberedTrips(LongLog),
                   {"CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN SELECT RAISE(ABORT, "
                    "'refused'); END"});
    auto window = kvtest::openLibraryWindow<Window>(path, realBoxes);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    QVERIFY(OtherProgram(path).exec("DELETE FROM records WHERE id = 2000"));

    const QModelIndex first = shownIndex(view, 1, 0);
    view->setCurrentIndex(first);
    view->selectRow(first.row());
    view->insertRecordBeforeSelection();
    QVERIFY(kvTableModel::writePending());
    QVERIFY(type(view, 2000, RemarksColumn, "cannot be kept"));
    QVERIFY(type(view, 1500, RemarksColumn, "kept"));

    const QStringList told{InsertFailed, EditsNotKept};
    // With the real boxes, the order in which they come up is the window's.
    QTRY_COMPARE_WITH_TIMEOUT(realBoxes ? sorted(boxes.texts) : boxes.texts,
                              realBoxes ? sorted(told) : told, Wait);
    QVERIFY(!kvTableModel::writePending());
    QCOMPARE(view->model()->rowCount(), LongLog - 1);
    QCOMPARE(shown(view, 2000, 0), "<not shown>");
    QCOMPARE(shown(view, 1500, RemarksColumn), "kept");
    QVERIFY(window->libraryClose());
    QCOMPARE(boxes.texts.size(), 2);

    OtherProgram file(path);
    QCOMPARE(file.value("records", 1500, "remarks"), "kept");
    QCOMPARE(file.value("records", 1500, "sortid"), "1500");
    QCOMPARE(file.value("records", 2000, "remarks"), "<no row>");
    QCOMPARE(file.value("records", LongLog + 1, "remarks"), "<no row>");
}

KV_TEST_MAIN(TestWindowOtherProgram)
#include "tst_window_other_program.moc"
