// The panel base: raw log dumps, download percentages, the import thread's relays, the
// operation bracket and the one request helper every panel sends device requests through;
// the owner rows, which show a library's texts as they are; and the Shift-sensitive update
// button.
#include "devicelink/device_api.h"
#include "devicepanels/shiftsensitivepushbutton.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/openwatch.h"
#include "support/rendercheck.h"
#include "support/simbridgebackend.h"
#include "support/testdevicepanel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace kvtest;
using Result = TestDevicePanel::RequestResult;

namespace {

// QVERIFY returns only from this helper, but a file that cannot be created still marks the running
// test failed.
void writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

QStringList dumpNames(const QString &folder)
{
    // Only files, sorted by name, so a folder such as the dump9.bin directory is not counted.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestDeviceBase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void saveLogDumpNumbering_data();
    void saveLogDumpNumbering();
    void saveLogDumpRepeatsIdenticalContent();
    void downloadProgressPercent_data();
    void downloadProgressPercent();

    void importThreadRelays();
    void operationBracket();

    void requestAcceptedRunsContinuationOnce();
    void requestChainedFromContinuation();
    void requestRetriedWhileBusy();
    void requestRefusedAfterRetryWindow();
    void requestRefusedForGoodDoesNotRetry();
    void writeRequestOutcome_data();
    void writeRequestOutcome();
    void secondRequestWhileOneIsPending();
    void panelDeletedWhileRetrying();
    void requestsThroughTheKeyHandler();

    void cleanupRemovesDownloadFolder();

    void ownerRowsShowLibraryTextAsText_data();
    void ownerRowsShowLibraryTextAsText();

    void shiftButton_data();
    void shiftButton();
    void shiftButtonKeyboard();

private:
    // A fresh api on the simulated bridge for every test function, made in init and dropped in
    // cleanup.
    std::unique_ptr<Device_Api> m_api;
    std::unique_ptr<kvImportRecords> m_import;
    // Folder passed to kvImportRecords as its third argument; it lives as long as the test object.
    QTemporaryDir m_postal;
    // Prompts captured by the answerer set in init, emptied before each test.
    QList<kvPromptRequest> m_told;
};

void TestDeviceBase::init()
{
    // A new api and a new import object per test, so no connection or state carries over from an
    // earlier test.
    m_api = std::make_unique<Device_Api>(nullptr, std::make_shared<SimBridgeBackend>());
    m_import = std::make_unique<kvImportRecords>(QString(), QString(), m_postal.path());
    m_told.clear();
    // Records every prompt the code under test would show and answers each with 0, so tests can
    // check which warnings were given.
    kvprompt::setAnswerer([this](const kvPromptRequest &r) {
        m_told << r;
        return 0;
    });
}

void TestDeviceBase::cleanup()
{
    // Removes the answerer, which captures this.
    kvprompt::setAnswerer({});
    // ownerRowsShowLibraryTextAsText opens the default database; it is closed before
    // removeDatabase, which Qt warns about for a connection still in use.
    if (QSqlDatabase::contains()) {
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
    m_import.reset();
    m_api.reset();
    // Each test starts with no user data folder; saveLogDumpRepeatsIdenticalContent checks that it
    // is absent.
    QDir(userDataDir()).removeRecursively();
}

// ---- dumps -----------------------------------------------------------------------------------

void TestDeviceBase::saveLogDumpNumbering_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("expected");

    // An empty folder starts at 1.
    QTest::newRow("empty folder") << QStringList() << QStringList() << "dump1.bin";
    // The new number is one above the highest: with 1 and 7 present the next is dump8.bin, not
    // dump2.bin.
    QTest::newRow("gap is not filled")
        << QStringList{"dump1.bin", "dump7.bin"} << QStringList() << "dump8.bin";
    // Only a lower-case dump followed by a number counts; Dump3.bin and dumpx.bin are ignored, so
    // numbering starts at 1.
    QTest::newRow("capital and non-number")
        << QStringList{"Dump3.bin", "dumpx.bin"} << QStringList() << "dump1.bin";
    // A folder named dump9.bin is ignored; the file dump2.bin alone gives 3.
    QTest::newRow("subfolder ignored")
        << QStringList{"dump2.bin"} << QStringList{"dump9.bin"} << "dump3.bin";
    // The number ends at the first dot or at the end of the name: dump12.old.bin counts as 12 and
    // dump3 as 3, which gives 13.
    QTest::newRow("number before first dot")
        << QStringList{"dump12.old.bin", "dump3"} << QStringList() << "dump13.bin";
}

void TestDeviceBase::saveLogDumpNumbering()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QString, expected);

    const QString folder = userDataDir() + "/lm";
    QVERIFY(QDir().mkpath(folder));
    for (const QString &f : files)
        writeFile(folder + "/" + f);
    for (const QString &d : folders)
        QVERIFY(QDir(folder).mkdir(d));

    // Four bytes with a zero inside; passing the length keeps the byte after the zero.
    Device_Base::saveLogDump(QByteArray("\x01\x02\x00\x03", 4), "lm");

    QFile dump(folder + "/" + expected);
    QVERIFY2(dump.open(QIODevice::ReadOnly), qPrintable(dumpNames(folder).join(',')));
    QCOMPARE(dump.readAll(), QByteArray("\x01\x02\x00\x03", 4));
    // Exactly one file is added to those already there.
    QCOMPARE(dumpNames(folder).size(), files.size() + 1);
}

void TestDeviceBase::saveLogDumpRepeatsIdenticalContent()
{
    // The data folder does not exist yet: it is created with the dump folder.
    QVERIFY(!QDir(userDataDir()).exists());
    // Two saves of the same content give two dumps; identical content is not merged.
    Device_Base::saveLogDump("same", "trelle");
    Device_Base::saveLogDump("same", "trelle");
    QCOMPARE(dumpNames(userDataDir() + "/trelle"), (QStringList{"dump1.bin", "dump2.bin"}));
}

void TestDeviceBase::downloadProgressPercent_data()
{
    QTest::addColumn<int>("received");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("percent");
    QTest::newRow("quarter") << 50 << 200 << 25;
    // 1 of 3 is 33.3 per cent, truncated to 33.
    QTest::newRow("truncated third") << 1 << 3 << 33;
    QTest::newRow("complete") << 200 << 200 << 100;
    // A total of 0 or less is reported as 0.
    QTest::newRow("unknown total 0") << 10 << 0 << 0;
    QTest::newRow("unknown total -1") << 10 << -1 << 0;
    QTest::newRow("nothing yet") << 0 << 100 << 0;
    // 2000000000 * 100 lies outside the int range, yet the result must come out as 95, which is
    // 95.24 truncated.
    QTest::newRow("large sizes") << 2000000000 << 2100000000 << 95;
}

void TestDeviceBase::downloadProgressPercent()
{
    QFETCH(int, received);
    QFETCH(int, total);
    QFETCH(int, percent);
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    QSignalSpy progress(&panel, &Device_Base::actionProgress);
    panel.downloadProgress(received, total);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), percent);
    // The panel's own download progress carries an empty text.
    QCOMPARE(progress.at(0).at(1).toString(), QString());
}

// ---- import thread and operations ---------------------------------------------------------

void TestDeviceBase::importThreadRelays()
{
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    QSignalSpy progress(&panel, &Device_Base::actionProgress);
    QSignalSpy finished(&panel, &Device_Base::importToLibraryFinished);
    QSignalSpy started(&panel, &Device_Base::initProgress);
    QSignalSpy importDone(&panel, &Device_Base::importDone);

    // The import's text is not passed on: both relayed signals carry an empty string.
    Q_EMIT m_import->actionProgress(40, QStringLiteral("device_update"));
    Q_EMIT m_import->actionProgress(41);
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(0), (QList<QVariant>{40, QString()}));
    QCOMPARE(progress.at(1), (QList<QVariant>{41, QString()}));

    // An operation is begun here, and the import's end below must leave the panel not busy.
    panel.beginOperation();
    Q_EMIT m_import->importStart();
    QCOMPARE(started.size(), 1);
    // The import's start shows its own progress title.
    QCOMPARE(started.at(0).at(0).toString(), QString("Importing log data"));

    // Once relayed, once from the panel's own end of the import.
    Q_EMIT m_import->importFinished();
    QCOMPARE(finished.size(), 2);
    QVERIFY(!panel.isBusy());

    // finished is invoked by name through the meta-object in this thread, and the panel answers it
    // with importDone.
    QMetaObject::invokeMethod(m_import.get(), "finished", Qt::DirectConnection);
    QCOMPARE(importDone.size(), 1);
}

void TestDeviceBase::operationBracket()
{
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    QSignalSpy locked(&panel, &Device_Base::importToLibraryStarted);
    QSignalSpy unlocked(&panel, &Device_Base::importToLibraryFinished);
    QSignalSpy shown(&panel, &Device_Base::initProgress);
    QSignalSpy cleared(&panel, &Device_Base::clearProgress);
    // Entries from construction are dropped, so only this test's calls are compared.
    panel.buttonRules.clear();

    QVERIFY(!panel.isBusy());
    panel.beginOperation("Erasing Lumet");
    QVERIFY(panel.isBusy());
    QCOMPARE(locked.size(), 1);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0), (QList<QVariant>{"Erasing Lumet", QString()}));
    // beginOperation records a single true.
    QCOMPARE(panel.buttonRules, QList<bool>{true});

    panel.endOperation();
    panel.endOperation();
    QVERIFY(!panel.isBusy());
    QCOMPARE(unlocked.size(), 1); // the lock is released once
    QCOMPARE(cleared.size(), 2);
    // Each endOperation clears the progress and records false, though the lock is released only by
    // the first.
    QCOMPARE(panel.buttonRules, (QList<bool>{true, false, false}));
}

// ---- the request helper --------------------------------------------------------------------

void TestDeviceBase::requestAcceptedRunsContinuationOnce()
{
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    int tries = 0;
    int continued = 0;
    panel.beginOperation("Reading data from Lumet");
    // The request function runs at once; the continuation waits for the api's done().
    panel.requestDevice(
        [&] {
            ++tries;
            return Result::Accepted;
        },
        [&] { ++continued; });
    QCOMPARE(tries, 1);
    QVERIFY(panel.requestPending());
    QCOMPARE(continued, 0);

    // done() runs the continuation and ends the pending state.
    Q_EMIT m_api->done();
    QCOMPARE(continued, 1);
    QVERIFY(!panel.requestPending());
    // A later action's done() finds nothing connected.
    Q_EMIT m_api->done();
    QCOMPARE(continued, 1);
    QVERIFY(m_told.isEmpty());
    QVERIFY(panel.isBusy()); // the continuation decides when the operation ends
}

void TestDeviceBase::requestChainedFromContinuation()
{
    // The next step's request is sent from the previous step's continuation (read the
    // header, then the log): each done() runs exactly the step that is waiting.
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    QStringList steps;
    panel.requestDevice([] { return Result::Accepted; },
                        [&] {
                            steps << "header";
                            panel.requestDevice([] { return Result::Accepted; },
                                                [&] { steps << "log"; });
                        });
    // The first done() runs only the header step; the log request it sends stays pending and is
    // not answered by that same done().
    Q_EMIT m_api->done();
    QCOMPARE(steps, QStringList{"header"});
    QVERIFY(panel.requestPending());
    Q_EMIT m_api->done();
    // This extra done() finds nothing pending, so log is recorded once.
    Q_EMIT m_api->done();
    QCOMPARE(steps, (QStringList{"header", "log"}));
    QVERIFY(!panel.requestPending());
}

void TestDeviceBase::requestRetriedWhileBusy()
{
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    int tries = 0;
    int continued = 0;
    panel.beginOperation();
    // The first three tries meet the keep-alive ping; a done() between tries runs nothing.
    panel.requestDevice(
        [&] {
            ++tries;
            // Busy for tries 1 to 3, accepted on try 4.
            return TestDevicePanel::retryUnlessAccepted(tries > 3);
        },
        [&] { ++continued; });
    QCOMPARE(tries, 1);
    // A done() while retrying is not taken as the answer.
    Q_EMIT m_api->done();
    QCOMPARE(continued, 0);
    // Retries come from a timer, so the test waits for them.
    QTRY_COMPARE(tries, 4);
    QVERIFY(panel.requestPending());
    Q_EMIT m_api->done();
    QCOMPARE(continued, 1);
    QVERIFY(m_told.isEmpty());
    QVERIFY(panel.isBusy());
}

void TestDeviceBase::requestRefusedAfterRetryWindow()
{
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    QSignalSpy unlocked(&panel, &Device_Base::importToLibraryFinished);
    QSignalSpy cleared(&panel, &Device_Base::clearProgress);
    int tries = 0;
    int continued = 0;
    QElapsedTimer clock;
    clock.start();
    panel.beginOperation("Reading data from Trelle");
    panel.buttonRules.clear();
    panel.requestDevice(
        [&] {
            ++tries;
            // Always busy, so the retries go on until the retry limit has passed.
            return Result::Busy;
        },
        [&] { ++continued; });

    QTRY_COMPARE_WITH_TIMEOUT(m_told.size(), 1, 10000);
    // The warning comes no sooner than RequestRetryLimitMs and after more than two tries.
    QVERIFY(clock.elapsed() >= Device_Base::RequestRetryLimitMs);
    QVERIFY(tries > 2);
    QCOMPARE(m_told.at(0).icon, QMessageBox::Warning);
    QVERIFY(m_told.at(0).text.contains("did not accept"));
    // The operation is wound up: not busy, lock released, controls back, progress gone.
    QVERIFY(!panel.isBusy());
    QVERIFY(!panel.requestPending());
    QCOMPARE(unlocked.size(), 1);
    QCOMPARE(cleared.size(), 1);
    QCOMPARE(panel.buttonRules, QList<bool>{false});

    const int triesAtRefusal = tries;
    Q_EMIT m_api->done();
    // Three retry intervals without a new try show that retrying stopped at the refusal, and
    // done() now runs nothing.
    QTest::qWait(3 * Device_Base::RequestRetryIntervalMs);
    QCOMPARE(continued, 0);
    QCOMPARE(tries, triesAtRefusal);
}

void TestDeviceBase::requestRefusedForGoodDoesNotRetry()
{
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    int tries = 0;
    int refused = 0;
    panel.beginOperation();
    panel.requestDevice(
        [&] {
            ++tries;
            return Result::Refused;
        },
        [] { QFAIL("continuation after a refusal"); }, [&] { ++refused; });
    QCOMPARE(tries, 1);
    QCOMPARE(refused, 1);
    QVERIFY(m_told.isEmpty()); // the panel told the user itself
    // A refusal ends the running operation without any retry.
    QVERIFY(!panel.isBusy());
    Q_EMIT m_api->done();
    QVERIFY(!panel.requestPending());
}

void TestDeviceBase::writeRequestOutcome_data()
{
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("contentAccepted");
    QTest::addColumn<Result>("result");
    QTest::newRow("started") << true << true << Result::Accepted;
    // Not started with its content accepted is Busy, which the helper retries; refused content is
    // Refused, which ends the request.
    QTest::newRow("worker busy") << false << true << Result::Busy;
    QTest::newRow("content refused") << false << false << Result::Refused;
}

void TestDeviceBase::writeRequestOutcome()
{
    QFETCH(bool, started);
    QFETCH(bool, contentAccepted);
    QFETCH(Result, result);
    QCOMPARE(int(TestDevicePanel::writeRequestResult(started, contentAccepted)), int(result));
}

void TestDeviceBase::secondRequestWhileOneIsPending()
{
    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    int first = 0;
    int secondRefused = 0;
    panel.beginOperation();
    panel.requestDevice([] { return Result::Accepted; }, [&] { ++first; });
    // A second request while one is pending is refused through its own handler, and the first
    // still runs on done().
    panel.requestDevice([] { return Result::Accepted; }, [] { QFAIL("second continuation"); },
                        [&] { ++secondRefused; });
    QCOMPARE(secondRefused, 1);
    QVERIFY(panel.isBusy()); // the running operation goes on
    Q_EMIT m_api->done();
    QCOMPARE(first, 1);
}

void TestDeviceBase::panelDeletedWhileRetrying()
{
    // Made on the heap so deleteLater can destroy it while its request keeps retrying.
    auto *panel = new TestDevicePanel(m_import.get(), m_api.get(), nullptr);
    QPointer<TestDevicePanel> guard(panel);
    int tries = 0;
    panel->requestDevice(
        [&] {
            ++tries;
            return Result::Busy;
        },
        [] {});
    panel->deleteLater();
    // Waits until the event loop has carried out the deferred delete.
    QTRY_VERIFY(!guard);
    const int triesAtDelete = tries;
    // After deletion no try is made and done() calls nothing, and no prompt is shown.
    QTest::qWait(3 * Device_Base::RequestRetryIntervalMs);
    Q_EMIT m_api->done();
    QCOMPARE(tries, triesAtDelete);
    QVERIFY(m_told.isEmpty());
}

// The key handler answers in the GUI thread: the continuation still runs once, later.
void TestDeviceBase::requestsThroughTheKeyHandler()
{
    auto *volumes = new FakeVolumeSource;
    const QString root = volumes->mount("e", false);
    // Drive e is mounted silently with a one-entry system file before the api is given the source
    // and started.
    QVERIFY(writeZrtSystemFile(root, zrtSystemFile({zrtComponentEntry(11, QByteArray(7, '\x01'),
                                                                      QByteArray(8, '\x02'))})));
    // 51 bytes: MIL and 48 bytes of 0x11.
    const QByteArray log = "MIL" + QByteArray(48, '\x11');
    QVERIFY(writeFileAt(root, ".Korvane/mileagelog", log));
    m_api->setVolumeSource(volumes);
    QSignalSpy initDone(m_api.get(), &Device_Api::initDone);
    m_api->start();
    // The api's initDone shows that start() has finished before any request is made.
    QTRY_COMPARE_WITH_TIMEOUT(initDone.size(), 1, 10000);

    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    QByteArray read;
    int continued = 0;
    panel.beginOperation();
    panel.requestDevice(
        [&] { return TestDevicePanel::retryUnlessAccepted(m_api->readZrtMileageLog()); },
        [&] {
            ++continued;
            read = m_api->lastReadData();
        });
    QCOMPARE(continued, 0);
    QTRY_COMPARE(continued, 1);
    // The data read ends with the log's 48 bytes after MIL; what may come before them is not
    // checked.
    QVERIFY(read.endsWith(log.mid(3)));

    // Rotating the log once works; the second time there is no log: told after the retries.
    int rotated = 0;
    panel.requestDevice(
        [&] { return TestDevicePanel::retryUnlessAccepted(m_api->clearZrtMileageLog()); },
        [&] { ++rotated; });
    QTRY_COMPARE(rotated, 1);
    // After the first rotation there is no log, so every try fails, retryUnlessAccepted turns that
    // into Busy and the helper retries until its limit.
    panel.requestDevice(
        [&] { return TestDevicePanel::retryUnlessAccepted(m_api->clearZrtMileageLog()); },
        [&] { ++rotated; });
    QTRY_COMPARE_WITH_TIMEOUT(m_told.size(), 1, 10000);
    QCOMPARE(rotated, 1);
    QVERIFY(!panel.isBusy());
    // Stops what start() began.
    m_api->shutdown();
}

void TestDeviceBase::cleanupRemovesDownloadFolder()
{
    QTemporaryDir temp;
    const QString folder = temp.path() + "/Korvane";
    QVERIFY(QDir().mkpath(folder));
    writeFile(folder + "/update.qri_wen.zip");
    writeFile(folder + "/update.qri_wen");
    writeFile(temp.path() + "/other.txt");

    TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
    // The second listed file does not exist; the folder holding the listed files is removed with
    // all it holds, the unlisted zip included, while other.txt beside it stays.
    panel.extractedFiles() << folder + "/update.qri_wen" << folder + "/second.qri_tu";
    connect(m_api.get(), &Device_Api::done, &panel, &Device_Base::cleanupDownloadedFirmware);
    Q_EMIT m_api->done();
    QVERIFY(!QDir(folder).exists());
    QVERIFY(QFile::exists(temp.path() + "/other.txt"));
    // The list of extracted files is emptied.
    QVERIFY(panel.extractedFiles().isEmpty());
    // It was a one-shot: a later done() finds an empty list and nothing connected.
    panel.extractedFiles() << folder + "/x";
    Q_EMIT m_api->done();
    // The entry added afterwards is still there after a second done().
    QCOMPARE(panel.extractedFiles().size(), 1);
}

// ---- owner rows --------------------------------------------------------------------------

void TestDeviceBase::ownerRowsShowLibraryTextAsText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    // One row for each owner setting and the name of the label that shows it.
    QTest::newRow("name of driver") << kvdb::KeyOwnerName << "lab_ownerName";
    QTest::newRow("make of vehicle") << kvdb::KeyOwnerCarBrand << "lab_ownerCarBrand";
    QTest::newRow("model of vehicle") << kvdb::KeyOwnerCarType << "lab_ownerCarModel";
    QTest::newRow("licence plate") << kvdb::KeyOwnerLicense << "lab_ownerCarLicense";
}

void TestDeviceBase::ownerRowsShowLibraryTextAsText()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    OpenWatch watch;
    QVERIFY(watch.isValid());
    // A library file from anyone: its owner data names a local picture.
    QTemporaryDir dir;
    const QString path = dir.filePath("owner.kvdl");
    // probeImage gives text that names a local picture, and OpenWatch records whether that picture
    // is opened.
    const QString stored = "Anna " + watch.probeImage();
    QVERIFY(buildLibrary(path, kvdb::SchemaVersion, {}));
    // The value goes straight into the settings table of a library built with the current schema.
    QVERIFY(execOnFile(
        path, {QStringLiteral("INSERT INTO settings VALUES ('%1', '%2')").arg(key, stored)}));
    QVERIFY(openDatabase(path));
    {
        TestDevicePanel panel(m_import.get(), m_api.get(), nullptr);
        panel.resize(800, 300);
        panel.updateLibraryInfo(true);
        // Renders the panel as it is shown, so any loading of the named picture would happen here.
        paintAsShown(&panel, QStringLiteral("owner-%1").arg(QTest::currentDataTag()));
        auto *value = panel.findChild<QLabel *>(label);
        QVERIFY(value);
        // No file was opened while the panel was shown.
        QCOMPARE(watch.opened(), QStringList());
        // The user reads the characters, the tag among them.
        QCOMPARE(shownText(value), stored);
    }
}

// ---- the update button ---------------------------------------------------------------------

void TestDeviceBase::shiftButton_data()
{
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("shiftClicks");

    QTest::newRow("plain") << Qt::LeftButton << Qt::KeyboardModifiers() << 1 << 0;
    // Only a left press with Shift alone emits clickedWithShift instead of clicked; Shift together
    // with Ctrl counts as a plain click.
    QTest::newRow("shift") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0 << 1;
    QTest::newRow("shift+ctrl") << Qt::LeftButton
                                << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier)
                                << 1 << 0;
    QTest::newRow("ctrl") << Qt::LeftButton << Qt::KeyboardModifiers(Qt::ControlModifier) << 1 << 0;
    // Right and middle presses emit nothing, with or without Shift.
    QTest::newRow("right") << Qt::RightButton << Qt::KeyboardModifiers() << 0 << 0;
    QTest::newRow("right+shift") << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << 0
                                 << 0;
    QTest::newRow("middle") << Qt::MiddleButton << Qt::KeyboardModifiers() << 0 << 0;
}

void TestDeviceBase::shiftButton()
{
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, clicks);
    QFETCH(int, shiftClicks);

    ShiftSensitivePushButton b("Check for updates");
    b.resize(190, 30);
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    QSignalSpy clicked(&b, &QPushButton::clicked);
    QSignalSpy shift(&b, &ShiftSensitivePushButton::clickedWithShift);

    QTest::mousePress(&b, button, modifiers);
    // It reacts on the press and shows no pressed state.
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(shift.size(), shiftClicks);
    QVERIFY(!b.isDown());
    QTest::mouseRelease(&b, button, modifiers);
    // The release adds nothing, so each press counts once.
    QCOMPARE(clicked.size(), clicks);
    QCOMPARE(shift.size(), shiftClicks);
}

void TestDeviceBase::shiftButtonKeyboard()
{
    ShiftSensitivePushButton b("Check for updates");
    b.show();
    QVERIFY(QTest::qWaitForWindowExposed(&b));
    b.setFocus();
    QSignalSpy clicked(&b, &QPushButton::clicked);
    QSignalSpy shift(&b, &ShiftSensitivePushButton::clickedWithShift);
    QTest::keyClick(&b, Qt::Key_Space);
    // From the keyboard Shift is not considered: Space gives clicked both times.
    QTest::keyClick(&b, Qt::Key_Space, Qt::ShiftModifier);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(shift.size(), 0);

    b.setEnabled(false);
    // Disabled, the button ignores even a Shift click.
    QTest::mouseClick(&b, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(clicked.size(), 2);
    QCOMPARE(shift.size(), 0);
}

KV_TEST_MAIN(TestDeviceBase)
#include "tst_device_base.moc"
