/*
 * Drives kvImportRecords end to end against real SQLite library files. Each test opens a fresh
 * library, binds table models for records and records_alertbook, passes a list of LogRecord
 * values, and waits for importFinished before inspecting rows, signals and the file itself. One
 * importer, built in initTestCase with a small shapefile map and two postal-code databases, serves
 * most tests; cleanup aborts it and waits before the models it points to are destroyed. The cases
 * cover progress order, numbering that continues from existing rows, location lookup, refused
 * starts, rollback on failure or abort, and locking against other connections and programs. The
 * atomicity test reruns this executable as a child, selected by an environment variable, and kills
 * it part way through the import.
 */
#include "library/devicecoordinates.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvtablemodel.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/otherimport.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/shapefilebuilder.h"
#include "support/triplogbuilder.h"
#include "support/windowtexts.h"

#include <QMutex>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

using namespace kvtest;

namespace {

constexpr char ChildVariable[] = "KV_IMPORT_CHILD_LIBRARY";
constexpr int ChildRecords = 20000;

quint32 lat(double degrees)
{
    // The degree value is scaled by UnitsPerDegree and truncated toward zero before the offset is
    // added, giving the unsigned form the log records use.
    return quint32(kvcoord::LatitudeOffset + qint64(degrees * kvcoord::UnitsPerDegree));
}

quint32 lon(double degrees)
{
    return quint32(kvcoord::LongitudeOffset + qint64(degrees * kvcoord::UnitsPerDegree));
}

QDateTime utc(int h, int m)
{
    // Every timestamp falls on one fixed UTC day, so only the hour and minute vary.
    return QDateTime(QDate(2026, 7, 10), QTime(h, m), Qt::UTC);
}

QList<LogRecord> childLog()
{
    // The atomicity test compares killed runs with one full run, so it relies on this returning
    // the same log on every call.
    return syntheticTripLog(ChildRecords, 3, {QRectF(4, 51, 2, 2)});
}

int count(const QString &table, QSqlDatabase db = QSqlDatabase::database())
{
    QSqlQuery q(db);
    q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    // A failed query gives -1, so a missing table is never mistaken for an empty one. table is
    // pasted into the SQL, which lets callers append a WHERE clause.
    return q.next() ? q.value(0).toInt() : -1;
}

QVariantMap firstRow(const QString &table, const QString &order = QStringLiteral("sortid"))
{
    QSqlQuery q(QSqlDatabase::database());
    // table and order are pasted into the SQL as well. With no rows the map stays empty, and
    // lookups on it then give invalid QVariants.
    q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order));
    QVariantMap row;
    if (q.next()) {
        for (int c = 0; c < q.record().count(); ++c)
            row.insert(q.record().fieldName(c), q.value(c));
    }
    return row;
}

// The child of the atomicity test: imports the log into the library and reports its progress
// on stdout until it is killed.
[[noreturn]] void runChildImport(const QString &path)
{
    // The exit status is 1 when the library does not open or the import does not start, 2 when it
    // finishes unsuccessfully, and 0 on success.
    int status = 1;
    if (openDatabase(path)) {
        kvTableModel trips(nullptr, QSqlDatabase::database());
        trips.setTable(QStringLiteral("records"));
        trips.select();
        kvTableModel alerts(nullptr, QSqlDatabase::database());
        alerts.setTable(QStringLiteral("records_alertbook"));
        alerts.select();
        kvImportRecords import{QString(), QString(), QString()};
        import.setMileageLogModel(&trips);
        import.setAlertBookModel(&alerts);
        import.setRecords(childLog());
        // The direct connection prints from the thread that emits progress, without waiting for
        // the event loop. The flush sends each line through the pipe at once, so the parent can
        // kill the child right after a given percent.
        QObject::connect(
            &import, &kvImportRecords::actionProgress, &import,
            [](int percent) {
                std::printf("%d\n", percent);
                std::fflush(stdout);
            },
            Qt::DirectConnection);
        // Queued, so quit runs in the main loop once the finish signal has been delivered, and
        // exec below then returns.
        QObject::connect(&import, &kvImportRecords::importFinished, qApp, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        if (import.startImport()) {
            QCoreApplication::exec();
            status = import.importSucceeded() ? 0 : 2;
        }
    }
    std::fflush(stdout);
    // _Exit ends the process without destructors or atexit handlers, so none of the test program's
    // remaining setup or teardown runs in the child.
    std::_Exit(status);
}

// The messages Qt prints, from any thread, while an instance lives.
class MessageLog
{
public:
    // s_log holds one log at a time, so only one instance should live at a time.
    MessageLog()
    {
        s_log = this;
        // The previous handler is kept and called for every message, so output still appears as
        // usual.
        m_previous = qInstallMessageHandler(&MessageLog::record);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QStringList messages() const
    {
        QMutexLocker lock(&m_mutex);
        return m_messages;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        MessageLog *log = s_log;
        {
            // The lock is needed because messages arrive from the import thread as well as the
            // test thread.
            QMutexLocker lock(&log->m_mutex);
            log->m_messages << text;
        }
        // The message is forwarded after the lock is released, so the previous handler never runs
        // under it.
        log->m_previous(type, context, text);
    }

    static inline MessageLog *s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QStringList m_messages;
};

} // namespace

class TestKvImportRecords : public QObject
{
    Q_OBJECT
public:
private:
    // The child leaves before the folders below exist: it is killed or ends with _Exit, so it
    // would leave them behind.
    struct ChildGate
    {
        // This runs when the test object is constructed. With the variable set, this executable
        // becomes the import child and never returns from here.
        ChildGate()
        {
            if (qEnvironmentVariableIsSet(ChildVariable))
                runChildImport(qEnvironmentVariable(ChildVariable));
        }
    } m_childGate;
    // A single temporary folder holds the map, the postal databases and every library, and is
    // removed after the last test.
    QTemporaryDir m_dir;
    QString m_mapPath;
    QString m_postalFolder;
    int m_libraries = 0;
    std::unique_ptr<kvImportRecords> m_import;
    std::unique_ptr<kvTableModel> m_trips;
    std::unique_ptr<kvTableModel> m_alerts;

    QString newLibraryPath()
    {
        // Each call gives the next file, lib1.kvdl, lib2.kvdl and so on, so no test reuses
        // another's library.
        return m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_libraries));
    }
    void openModels();
    // Runs an import of the log to its end; false when it did not start.
    bool runImport(const QList<LogRecord> &log, int alertMode = 0);

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void progressProtocol_data();
    void progressProtocol();
    void noConnectionOfTheGuiThreadTouched();
    void countersContinueFromModels();
    void locations_data();
    void locations();
    void refusedWithoutModelsOrLibrary();
    void refusedWhileRunning();
    void startFromFinishedSlotIsTaken();
    void recordsAreUsedUp();
    void alertModeResetBySetRecords();
    void failedInsertRollsBack();
    void readersAreLetInUntilTheCommit();
    void waitsForAnotherProgramsWrite();
    void logImportedMeanwhileIsNotWritten_data();
    void logImportedMeanwhileIsNotWritten();
    void abortRollsBackAndIsCleared();
    void destructorAbortsAndWaits();
    void importStartedWhileLocationsLoadWaits();
    void destroyedWhileLocationsLoad();
    void killedImportLeavesNoneOrAll();
};

void TestKvImportRecords::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString mapFolder = m_dir.filePath(QStringLiteral("map"));
    QVERIFY(QDir().mkpath(mapFolder));
    ShapefileBuilder map;
    map.addRecord(QStringLiteral("NL"), {rectangleRing(3, 50.5, 6, 53.5)});
    map.addRecord(QStringLiteral("DE"), {rectangleRing(6, 47, 15, 55)});
    m_mapPath = map.write(mapFolder);

    const QString postal = m_dir.filePath(QStringLiteral("postal"));
    m_postalFolder = postal;
    QVERIFY(QDir().mkpath(postal));
    QVERIFY(buildPostalCodeDatabase(
        postal + QStringLiteral("/zipcodes_nl.sqlite"),
        numberedRows({{lon(4.80), lat(52.30)}, {lon(4.90), lat(52.37)}, {lon(1.00), lat(45.00)}})));
    QVERIFY(buildPostalCodeDatabase(postal + QStringLiteral("/zipcodes_de.sqlite"),
                                    numberedRows({{lon(13.40), lat(52.52)}})));
    m_import = std::make_unique<kvImportRecords>(m_mapPath, mapFolder + QStringLiteral("/isocodes"),
                                                 postal);
}

void TestKvImportRecords::init()
{
    QVERIFY(openDatabase(newLibraryPath()));
    openModels();
}

// Called again after a test writes to the file directly, so fresh models select those rows and the
// importer points to them.
void TestKvImportRecords::openModels()
{
    m_trips = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    m_trips->setTable(QStringLiteral("records"));
    QVERIFY(m_trips->select());
    m_alerts = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    m_alerts->setTable(QStringLiteral("records_alertbook"));
    QVERIFY(m_alerts->select());
    m_import->setMileageLogModel(m_trips.get());
    m_import->setAlertBookModel(m_alerts.get());
}

void TestKvImportRecords::cleanup()
{
    // This must come first, because the import thread may still use the models reset below.
    m_import->abortAndWait();
    QCoreApplication::processEvents(); // deliver what the thread queued before the models go
    m_trips.reset();
    m_alerts.reset();
}

bool TestKvImportRecords::runImport(const QList<LogRecord> &log, int alertMode)
{
    m_import->setRecords(log);
    m_import->setAlertMode(alertMode);
    // The spy exists before startImport, so a finish that comes quickly is still counted.
    QSignalSpy finished(m_import.get(), &kvImportRecords::importFinished);
    if (!m_import->startImport())
        return false;
    // Waiting for the signal and then for the thread means the thread has ended before the next
    // test reuses the importer.
    return finished.wait(60000) && m_import->wait(60000);
}

void TestKvImportRecords::progressProtocol_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<QList<int>>("percents");
    // Progress starts at 0 and ends at 100, with one value per record in between, truncated. For
    // three records, 100*1/3 gives 33 and 100*2/3 gives 66. Zero or one record yields only 0 and
    // 100.
    QTest::newRow("empty") << 0 << QList<int>{0, 100};
    QTest::newRow("one record") << 1 << QList<int>{0, 100};
    QTest::newRow("three records") << 3 << QList<int>{0, 33, 66, 100};
}

void TestKvImportRecords::progressProtocol()
{
    QFETCH(int, records);
    QFETCH(QList<int>, percents);
    QList<LogRecord> log;
    for (int i = 0; i < records; ++i)
        log.append(logRecord(tripSummary(utc(8 + i, 0), utc(8 + i, 30), 10, lat(52.3), lon(4.8))));
    QStringList events;
    connect(m_import.get(), &kvImportRecords::importStart, this, [&] { events << "start"; });
    connect(m_import.get(), &kvImportRecords::actionProgress, this,
            [&](int percent, const QString &tag) {
                // A failing QCOMPARE here returns only from the lambda, but the test is still
                // marked as failed.
                QCOMPARE(tag, QStringLiteral("Importing MileageLog records"));
                events << QString::number(percent);
            });
    connect(m_import.get(), &kvImportRecords::importFinished, this,
            [&] { events << QStringLiteral("finished:%1").arg(m_import->importSucceeded()); });
    QVERIFY(runImport(log));
    // Delivers the progress and finish signals queued from the import thread, so the events list
    // is complete before it is compared.
    QCoreApplication::processEvents();
    // The lambdas capture locals of this test, so they must not outlive it on the shared importer.
    disconnect(m_import.get(), nullptr, this, nullptr);
    QStringList expected{"start"};
    for (int p : percents)
        expected << QString::number(p);
    // importSucceeded() is formatted as 1 for true.
    expected << "finished:1";
    QCOMPARE(events, expected);
    QCOMPARE(count("records"), records);
}

// The import works on connections of its own thread: Qt says nothing of the GUI thread's
// default connection being asked for from another thread.
void TestKvImportRecords::noConnectionOfTheGuiThreadTouched()
{
    const QList<LogRecord> log{
        logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.3), lon(4.8))),
        logRecord(alert(RadarType, utc(8, 10), lat(52.3), lon(4.8))),
        logRecord(tripSummary(utc(9, 0), utc(9, 30), 20, lat(52.37), lon(4.9)))};
    QStringList messages;
    {
        // The log is scoped to the import alone, so only messages printed while it runs are
        // collected.
        const MessageLog printed;
        QVERIFY(runImport(log));
        messages = printed.messages();
    }
    QVERIFY(m_import->importSucceeded());
    QCOMPARE(count("records"), 2);
    // Qt prints this warning when a connection is used from a thread other than the one that owns
    // it.
    QCOMPARE(messages.filter(QStringLiteral("does not belong to the calling thread")),
             QStringList());
}

void TestKvImportRecords::startFromFinishedSlotIsTaken()
{
    // A panel chains the next import (or its erase) from the completion slot.
    QList<LogRecord> first{logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.3), lon(4.8)))};
    QList<LogRecord> second{logRecord(tripSummary(utc(9, 0), utc(9, 30), 12, lat(52.3), lon(4.8)))};
    int finishedCount = 0;
    bool secondTaken = false;
    // The slot checks that the thread has stopped by the time it runs, which is what lets
    // startImport take the second log from inside it.
    connect(m_import.get(), &kvImportRecords::importFinished, this, [&] {
        ++finishedCount;
        QVERIFY(!m_import->isRunning());
        if (finishedCount == 1) {
            m_import->setRecords(second);
            secondTaken = m_import->startImport();
        }
    });
    m_import->setRecords(first);
    QVERIFY(m_import->startImport());
    // Processes events while waiting, so both finish signals reach the slot.
    QTRY_COMPARE_WITH_TIMEOUT(finishedCount, 2, 60000);
    disconnect(m_import.get(), nullptr, this, nullptr);
    QVERIFY(secondTaken);
    QCOMPARE(count("records"), 2);
}

void TestKvImportRecords::countersContinueFromModels()
{
    // The trips on the import's day are numbered 3 and 'x', and another day holds 9. Imported
    // trips go on from the largest sortid, 41, to 42 and 43, and their numbers go on from 3 to 4
    // and 5, ignoring the text and the other day.
    QVERIFY(execOnFile(QSqlDatabase::database().databaseName(),
                       {"INSERT INTO records (sortid, date, number) VALUES (41, '20260710', 3)",
                        "INSERT INTO records (sortid, date, number) VALUES (7, '20260710', 'x')",
                        "INSERT INTO records (sortid, date, number) VALUES (8, '20260709', 9)",
                        "INSERT INTO records_alertbook (sortid) VALUES (12)"}));
    // The models are reselected so they see the rows just written behind their back.
    openModels();
    const QList<LogRecord> log = {
        logRecord(alert(RadarType, utc(8, 10), lat(52.3), lon(4.8))),
        logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.3), lon(4.8))),
        logRecord(tripSummary(utc(9, 0), utc(9, 30), 20, lat(52.3), lon(4.8))),
    };
    QVERIFY(runImport(log));
    QVERIFY(m_import->importSucceeded());
    QSqlQuery q(QSqlDatabase::database());
    QVERIFY(q.exec("SELECT sortid, number FROM records WHERE sortid > 41 ORDER BY sortid"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 42);
    QCOMPARE(q.value(1).toInt(), 4);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 43);
    QCOMPARE(q.value(1).toInt(), 5);
    QVERIFY(q.exec("SELECT sortid, number FROM records_alertbook WHERE sortid > 12"));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 13);
    QCOMPARE(q.value(1).toInt(), 4);
}

void TestKvImportRecords::locations_data()
{
    QTest::addColumn<double>("longitude");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<QString>("zipcode");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("country");
    // numberedRows gives the n-th point zip Zn, city "City n" and street "Street n". The point at
    // 4.90, 52.37 is nearest here.
    QTest::newRow("nearest in the Netherlands") << 4.899 << 52.369 << "Z2"
                                                << "City 2"
                                                << "NL";
    QTest::newRow("first of the Dutch points") << 4.801 << 52.301 << "Z1"
                                               << "City 1"
                                               << "NL";
    QTest::newRow("Germany") << 13.401 << 52.521 << "Z1"
                             << "City 1"
                             << "DE";
    // This point lies outside both map shapes, yet it is looked up in the Dutch database and
    // reported as NL.
    QTest::newRow("off the map: Dutch database") << 1.001 << 45.001 << "Z3"
                                                 << "City 3"
                                                 << "NL";
    // Inside the German shape but far from its only point: the country is set while zip and city
    // stay empty.
    QTest::newRow("far from every point") << 10.0 << 50.0 << ""
                                          << ""
                                          << "DE";
}

void TestKvImportRecords::locations()
{
    QFETCH(double, longitude);
    QFETCH(double, latitude);
    QFETCH(QString, zipcode);
    QFETCH(QString, city);
    QFETCH(QString, country);
    const QList<LogRecord> log = {
        logRecord(alert(LaserType, utc(8, 10), lat(latitude), lon(longitude))),
        logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(latitude), lon(longitude))),
    };
    QVERIFY(runImport(log));
    const QVariantMap trip = firstRow("records");
    QCOMPARE(trip["zipto"].toString(), zipcode);
    QCOMPARE(trip["locationto"].toString(), city);
    // The street number is taken from the city name, for example "City 2".mid(5) gives "2" and so
    // "Street 2".
    QCOMPARE(trip["streetto"].toString(), city.isEmpty() ? "" : "Street " + city.mid(5));
    QCOMPARE(trip["countryto"].toString(), country);
    // The trip starts at its own end point.
    QCOMPARE(trip["zipfrom"].toString(), zipcode);
    QCOMPARE(trip["countryfrom"].toString(), country);
    const QVariantMap alert = firstRow("records_alertbook");
    QCOMPARE(alert["location"].toString(), city);
    QCOMPARE(alert["country"].toString(), country);
}

void TestKvImportRecords::refusedWithoutModelsOrLibrary()
{
    // This importer has empty map and postal paths. Each start below lacks one more piece: both
    // models, then the alert model, then an open library.
    kvImportRecords import{QString(), QString(), QString()};
    import.setRecords({logRecord(odometerReference(5))});
    QVERIFY(!import.startImport());
    import.setMileageLogModel(m_trips.get());
    QVERIFY(!import.startImport());
    import.setAlertBookModel(m_alerts.get());
    QSqlDatabase::database().close();
    QVERIFY(!import.startImport());
    QVERIFY(!import.isRunning());
}

void TestKvImportRecords::refusedWhileRunning()
{
    QSemaphore release;
    // The handler runs in the thread that emits importStart and blocks it on the semaphore. That
    // keeps the import running while the second start is tried.
    const auto hold = connect(
        m_import.get(), &kvImportRecords::importStart, m_import.get(), [&] { release.acquire(); },
        Qt::DirectConnection);
    const QList<LogRecord> log = {
        logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.3), lon(4.8)))};
    m_import->setRecords(log);
    QSignalSpy finished(m_import.get(), &kvImportRecords::importFinished);
    QVERIFY(m_import->startImport());
    // New records during a run do not let a second start through.
    m_import->setRecords(log);
    QVERIFY(!m_import->startImport());
    release.release();
    QVERIFY(finished.wait(30000));
    QVERIFY(m_import->wait(30000));
    disconnect(hold);
    // Only the first start ran: one finish and one trip row.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(count("records"), 1);
}

void TestKvImportRecords::recordsAreUsedUp()
{
    const QList<LogRecord> log = {
        logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.3), lon(4.8))),
        logRecord(alert(SpecsType, utc(8, 40), lat(52.3), lon(4.8)))};
    QVERIFY(runImport(log));
    QCOMPARE(count("records"), 1);
    QSignalSpy finished(m_import.get(), &kvImportRecords::importFinished);
    // No setRecords before this second start. It runs and succeeds, but writes nothing because the
    // records were used up by the first import.
    QVERIFY(m_import->startImport());
    QVERIFY(finished.wait(30000));
    QVERIFY(m_import->importSucceeded());
    QCOMPARE(count("records"), 1);
    QCOMPARE(count("records_alertbook"), 1);
}

void TestKvImportRecords::alertModeResetBySetRecords()
{
    const QList<LogRecord> log = {
        logRecord(alert(RadarType, utc(8, 10), lat(52.3), lon(4.8))),
        logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.3), lon(4.8)))};
    m_import->setAlertMode(1);
    m_import->setRecords(log); // back to holding alerts for their trip
    QSignalSpy finished(m_import.get(), &kvImportRecords::importFinished);
    QVERIFY(m_import->startImport());
    QVERIFY(finished.wait(30000));
    // The alert's refid equals its trip's id only in mode 0, which shows setRecords reset the mode
    // set above.
    QCOMPARE(firstRow("records_alertbook")["refid"], firstRow("records")["id"]);
}

void TestKvImportRecords::failedInsertRollsBack()
{
    // The library starts with one trip. The trigger makes the insert of the alert with sortid 5
    // fail part way through the import.
    QVERIFY(execOnFile(QSqlDatabase::database().databaseName(),
                       {"INSERT INTO records (sortid, date, number) VALUES (1, '20260101', 1)",
                        "CREATE TRIGGER refuse BEFORE INSERT ON records_alertbook WHEN "
                        "NEW.sortid = 5 BEGIN SELECT RAISE(ABORT, 'refused'); END"}));
    openModels();
    QList<int> percents;
    connect(m_import.get(), &kvImportRecords::actionProgress, this,
            [&](int percent) { percents << percent; });
    QVERIFY(runImport(syntheticTripLog(200, 5, {QRectF(4, 51, 2, 2)})));
    QCoreApplication::processEvents();
    disconnect(m_import.get(), nullptr, this, nullptr);
    QVERIFY(!m_import->importSucceeded());
    // 100 is only reported by an import that commits.
    QVERIFY(!percents.contains(100));
    // Only the pre-existing trip remains. The trip rows written before the refused alert were
    // rolled back.
    QCOMPARE(count("records"), 1);
    QCOMPARE(count("records_alertbook"), 0);
    // SQLite's rollback journal is deleted when the transaction ends, so no journal file may
    // remain after the rollback.
    QCOMPARE(QFileInfo::exists(QSqlDatabase::database().databaseName() + "-journal"), false);
}

// An import of 20,000 trips keeps its rows in its own page cache until it commits: another
// program that reads the file (without waiting for a lock) while every row is written but not
// yet committed reads it as it was, and is told the window's own import holds the write lock.
void TestKvImportRecords::readersAreLetInUntilTheCommit()
{
    const QString path = QSqlDatabase::database().databaseName();
    const QString reader = QStringLiteral("outside reader");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
        db.setDatabaseName(path);
        // With a busy timeout of 0, a locked read returns its error at once instead of waiting.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(db.open());
    }
    const auto readCount = [&reader]() -> QString {
        QSqlQuery read(QSqlDatabase::database(reader));
        if (!read.exec(QStringLiteral("SELECT count(*) FROM records")) || !read.next())
            return read.lastError().text();
        return read.value(0).toString();
    };
    {
        // ImportHold pauses the import thread until release, as waitUntilHeld and release show.
        // The reads below happen while it is paused.
        kvtest::ImportHold hold(m_import.get(), 99);
        m_import->setRecords(parseMileageLogFile(kvtest::tripsKeyLog(20000)));
        QSignalSpy finished(m_import.get(), &kvImportRecords::importFinished);
        QVERIFY(m_import->startImport());
        QVERIFY(hold.waitUntilHeld(60000));
        // The reader sees the file as it was before the import, with no rows.
        QCOMPARE(readCount(), QStringLiteral("0"));
        // While paused, the library's held text names this window's own import.
        QCOMPARE(libraryHeldText(), kvtest::ImportWriting);
        hold.release();
        QVERIFY(finished.wait(60000));
    }
    QVERIFY(m_import->importSucceeded());
    QCOMPARE(readCount(), QStringLiteral("20000"));
    // After the commit, the held text goes back to the general busy text.
    QCOMPARE(libraryHeldText(), libraryBusyText());
    QSqlDatabase::database(reader).close();
    // The connection is removed only after the QSqlDatabase handles above are out of scope.
    QSqlDatabase::removeDatabase(reader);
}

// Another program writes to the library (a change it has not committed yet) when the import
// begins: the import waits for it, as it waits for a reader, instead of failing at its first row.
void TestKvImportRecords::waitsForAnotherProgramsWrite()
{
    const QString path = QSqlDatabase::database().databaseName();
    const QString other = QStringLiteral("other program");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery write(db);
        // BEGIN IMMEDIATE takes the write lock at once, so another writer already holds the
        // library when the import begins.
        QVERIFY(write.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(write.exec(QStringLiteral("INSERT INTO settings VALUES ('theirs', '1')")));
    }
    m_import->setRecords(parseMileageLogFile(kvtest::tripsKeyLog(50)));
    QSignalSpy finished(m_import.get(), &kvImportRecords::importFinished);
    QVERIFY(m_import->startImport());
    // Long enough for an import of 50 trips to fail on the lock; it must still be waiting.
    QVERIFY(!finished.wait(1000));
    // Committing releases the lock, and the waiting import can go on.
    QVERIFY(QSqlQuery(QSqlDatabase::database(other)).exec(QStringLiteral("COMMIT")));
    QVERIFY(finished.wait(60000));
    QVERIFY(m_import->importSucceeded());
    QCOMPARE(count("records"), 50);
    // The other program's row survives next to the imported ones.
    QCOMPARE(count("settings WHERE name = 'theirs'"), 1);
    QSqlDatabase::database(other).close();
    QSqlDatabase::removeDatabase(other);
}

void TestKvImportRecords::logImportedMeanwhileIsNotWritten_data()
{
    QTest::addColumn<QString>("checked");   // the stored checksum the check before the import read
    QTest::addColumn<QString>("committed"); // the checksum another program commits meanwhile
    QTest::addColumn<bool>("written");
    QTest::newRow("this log, imported meanwhile") << QString() << QStringLiteral("L") << false;
    QTest::newRow("checked, then imported meanwhile")
        << QStringLiteral("K") << QStringLiteral("L") << false;
    QTest::newRow("another log imported meanwhile") << QString() << QStringLiteral("K") << true;
    QTest::newRow("repeated knowingly") << QStringLiteral("L") << QStringLiteral("L") << true;
}

// Another program holds the write lock, with the checksum it stores, when the import (of the log
// whose checksum is "L") starts, and commits while the import waits for the file. A log that
// landed there after the check read the library is not written, and the import says so; the
// other program's rows stay as they are.
void TestKvImportRecords::logImportedMeanwhileIsNotWritten()
{
    QFETCH(QString, checked);
    QFETCH(QString, committed);
    QFETCH(bool, written);
    // OtherImport holds the write lock with one record row and its checksum pending, until commit.
    OtherImport other(QSqlDatabase::database().databaseName(), committed);
    QVERIFY(other.written());
    m_import->setRecords(parseMileageLogFile(kvtest::tripsKeyLog(20)));
    m_import->setLogChecksum(QStringLiteral("L"));
    // A null value leaves the checked checksum unset, as when no check ran.
    if (!checked.isNull())
        m_import->setCheckedChecksum(checked);
    bool started = false;
    connect(m_import.get(), &kvImportRecords::importStart, this, [&] { started = true; });
    QSignalSpy finished(m_import.get(), &kvImportRecords::importFinished);
    QVERIFY(m_import->startImport());
    // The commit must happen while the import waits for the lock, not before it starts.
    QTRY_VERIFY(started);
    QVERIFY(other.commit());
    QVERIFY(finished.wait(60000));
    disconnect(m_import.get(), &kvImportRecords::importStart, this, nullptr);
    // The log is skipped when the committed checksum equals the log's L but differs from what the
    // check read: null or K against L. It is written when the committed checksum is another log's,
    // or when the check had already seen L.
    QCOMPARE(m_import->importSucceeded(), written);
    QCOMPARE(m_import->alreadyImported(), !written);
    // Nothing went wrong with the library.
    QVERIFY(!m_import->lastError().isValid());
    // The single row comes from the other program, and 20 more come from the import when it
    // writes.
    QCOMPARE(count("records"), written ? 21 : 1);
    QCOMPARE(
        getSetting(QString::fromLatin1(kvdb::KeyLastChecksum), QSqlDatabase::database()).toString(),
        written ? QStringLiteral("L") : committed);
}

void TestKvImportRecords::abortRollsBackAndIsCleared()
{
    // The direct connection calls terminate from the thread reporting progress, at the moment it
    // reports 10.
    connect(
        m_import.get(), &kvImportRecords::actionProgress, m_import.get(),
        [this](int percent) {
            if (percent == 10)
                m_import->terminate();
        },
        Qt::DirectConnection);
    QList<int> percents;
    connect(m_import.get(), &kvImportRecords::actionProgress, this,
            [&](int percent) { percents << percent; });
    const QList<LogRecord> log = syntheticTripLog(1000, 9, {QRectF(4, 51, 2, 2)});
    QVERIFY(runImport(log));
    QCoreApplication::processEvents();
    disconnect(m_import.get(), nullptr, this, nullptr);
    disconnect(m_import.get(), &kvImportRecords::actionProgress, m_import.get(), nullptr);
    QVERIFY(!m_import->importSucceeded());
    // Nothing was reported after the abort.
    QCOMPARE(percents.last(), 10);
    // Every row written before the abort was rolled back.
    QCOMPARE(count("records"), 0);
    QCOMPARE(count("records_alertbook"), 0);

    // The same importer runs the log again, which shows the abort state was cleared.
    QVERIFY(runImport(log));
    QVERIFY(m_import->importSucceeded());
    QVERIFY(count("records") > 50);
}

void TestKvImportRecords::destructorAbortsAndWaits()
{
    auto import = std::make_unique<kvImportRecords>(QString(), QString(), QString());
    import->setMileageLogModel(m_trips.get());
    import->setAlertBookModel(m_alerts.get());
    import->setRecords(syntheticTripLog(5000, 11, {QRectF(4, 51, 2, 2)}));
    // The importer is reset right after start. The destructor aborts and waits, so the count below
    // reads a library with nothing committed.
    QVERIFY(import->startImport());
    import.reset();
    QCOMPARE(count("records"), 0);
}

void TestKvImportRecords::importStartedWhileLocationsLoadWaits()
{
    // The compiled-in world map takes a good while to load beside the start-up; an import
    // started at once waits for it and for the postal codes, and then uses both.
    kvImportRecords import(QStringLiteral(":/resources/10m-admin-0-countries.shp"),
                           QStringLiteral(":/resources/isocodes"), m_postalFolder);
    import.setMileageLogModel(m_trips.get());
    import.setAlertBookModel(m_alerts.get());
    import.setRecords({
        logRecord(alert(LaserType, utc(8, 10), lat(52.369), lon(4.899))),
        logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.369), lon(4.899))),
    });
    QSignalSpy finished(&import, &kvImportRecords::importFinished);
    QVERIFY(import.startImport());
    // Noted before waiting, because if the map was already loaded, the wait this test is about was
    // never exercised.
    const bool loadedAtStart = import.locationsLoaded();
    QVERIFY(finished.wait(120000));
    QVERIFY(import.importSucceeded());
    const QVariantMap trip = firstRow("records");
    // The zip and city come from the postal databases of initTestCase, found through the
    // compiled-in map.
    QCOMPARE(trip["zipto"].toString(), QStringLiteral("Z2"));
    QCOMPARE(trip["locationto"].toString(), QStringLiteral("City 2"));
    QCOMPARE(trip["countryto"].toString(), QStringLiteral("NL"));
    QCOMPARE(firstRow("records_alertbook")["country"].toString(), QStringLiteral("NL"));
    QVERIFY(import.locationsLoaded());
    if (loadedAtStart)
        qWarning("the map had loaded before the import began; its wait was not needed");
}

void TestKvImportRecords::destroyedWhileLocationsLoad()
{
    // Going while the map still loads: the loader is waited for, not left writing into a
    // freed object (the sanitizer build reports that).
    auto import =
        std::make_unique<kvImportRecords>(QStringLiteral(":/resources/10m-admin-0-countries.shp"),
                                          QStringLiteral(":/resources/isocodes"), m_postalFolder);
    import.reset();
    // A postal-code database the loader read through a connection of its own is still usable
    // here: the next importer finds it.
    kvImportRecords next(m_mapPath, QFileInfo(m_mapPath).path() + QStringLiteral("/isocodes"),
                         m_postalFolder);
    next.setMileageLogModel(m_trips.get());
    next.setAlertBookModel(m_alerts.get());
    next.setRecords({logRecord(tripSummary(utc(8, 0), utc(8, 30), 10, lat(52.369), lon(4.899)))});
    QSignalSpy finished(&next, &kvImportRecords::importFinished);
    QVERIFY(next.startImport());
    QVERIFY(finished.wait(60000));
    QCOMPARE(firstRow("records")["zipto"].toString(), QStringLiteral("Z2"));
}

void TestKvImportRecords::killedImportLeavesNoneOrAll()
{
    // Rows of the import past the 30 trips and 20 alerts a library starts with, after the child
    // ran to its end (killAt < 0) or was killed once it reported killAt percent.
    auto run = [&](const QString &path, int killAt, QPair<int, int> *added) {
        // A failing QVERIFY returns only from this lambda, so each caller checks currentTestFailed
        // after calling it.
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(ChildVariable), path);
        child.setProcessEnvironment(env);
        // The child's stderr is passed through, while its stdout carries the percent lines read
        // below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The child is this same executable; ChildGate takes over because of the environment
        // variable.
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForStarted());
        int reached = -1;
        // Reads progress lines until the last one reaches killAt. A minute of silence or an ended
        // child stops the loop.
        while (killAt >= 0 && reached < killAt && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(60000))
                break;
            while (child.canReadLine())
                reached = child.readLine().trimmed().toInt();
        }
        if (killAt >= 0) {
            QVERIFY2(reached >= killAt, "the child ended before it was killed");
            child.kill();
        }
        QVERIFY(child.waitForFinished(120000));
        if (killAt < 0) {
            QCOMPARE(child.exitStatus(), QProcess::NormalExit);
            QCOMPARE(child.exitCode(), 0);
        }
        const QString name = QStringLiteral("check");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // After a kill, the file must still pass SQLite's integrity check once the journal is
            // replayed on opening.
            QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
            // The query is finished so that no statement stays open on the connection when it is
            // closed.
            q.finish();
            *added = {count(QStringLiteral("records"), db) - 30,
                      count(QStringLiteral("records_alertbook"), db) - 20};
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    };

    const QString complete = newLibraryPath();
    QVERIFY(buildLibrary(complete, kvdb::SchemaVersion, {.trips = 30, .alerts = 20}));
    QPair<int, int> all;
    run(complete, -1, &all);
    if (QTest::currentTestFailed())
        return;
    // A full run adds more than 1000 trips and 1000 alerts, so a partial commit would show as a
    // count between 0 and all.
    QVERIFY(all.first > 1000);
    QVERIFY(all.second > 1000);

    // The kill points are early, midway and just before the end.
    for (int killAt : {1, 50, 98}) {
        const QString path = newLibraryPath();
        QVERIFY(buildLibrary(path, kvdb::SchemaVersion, {.trips = 30, .alerts = 20}));
        QPair<int, int> added(-1, -1);
        run(path, killAt, &added);
        if (QTest::currentTestFailed())
            return;
        // A killed import leaves either nothing or exactly what a full run adds.
        QVERIFY2(added == qMakePair(0, 0) || added == all,
                 qPrintable(QStringLiteral("killed at %1%: %2 trips and %3 alerts written")
                                .arg(killAt)
                                .arg(added.first)
                                .arg(added.second)));
    }
}

KV_TEST_MAIN(TestKvImportRecords)
#include "tst_kvimportrecords.moc"
