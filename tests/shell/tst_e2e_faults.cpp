// What the user meets when things go wrong, in the real main window over a simulated bridge,
// USB key folders and a local update server: a unit pulled out while its log is read or while
// an update is written to it, the update server down, and the program killed in the middle of
// an import. Each time one clear box (or none), nothing lost in the library or on the device,
// and a window that works again afterwards.
#include "devicelink/device_api.h"
#include "devicelink/lm_layer.h"
#include "devicelink/volumesource.h"
#include "devicepanels/device_base.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvupdatefilepanel.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/mainprogressview.h"
#include "support/fakevolumesource.h"
#include "support/foldervolumesource.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/panelprobe.h"
#include "support/panelupdatesite.h"
#include "support/promptrecorder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/simulatedtrelleunit.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>

using namespace kvtest;
using Fault = SimulatedTrelleUnit::Fault;

namespace {

constexpr int Wait = 60000;
constexpr int TuBlock = 26;
constexpr int LogBlock = 10;
// The argument that makes this executable the program killed in the middle of an import.
constexpr char ChildArgument[] = "--import-until-killed";
// What that program prints once its import is writing rows.
constexpr char ImportingLine[] = "importing";

const QString KeyId = QStringLiteral("1.2.3.4.5.6.7.8");

const QString LostText =
    QStringLiteral("The connection with the Korvane device was lost before the current operation "
                   "was finished.");
const QString UpdateFailedText =
    QStringLiteral("The update process failed and your Trelle may not function properly now. "
                   "Please perform this update again.");
const QString UpdateDoneText =
    QStringLiteral("The update has been successfully loaded to the Trelle.");
const QString LumetLostText =
    QStringLiteral("The connection with the Lumet was lost before the operation was completed. "
                   "Please connect the Lumet again and retry.");
const QString LumetEraseBeforeText = QStringLiteral(
    "Your Lumet already contains data. This will be erased by performing the update. Make sure "
    "that important information, such as your Mileage Log data, has been imported to the Korvane "
    "Desktop before you continue.");
const QString LumetUpdateDoneText =
    QStringLiteral("The update has been successfully loaded to the Lumet.");
const QString EraseLumetText = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay "
    "to erase the original log data on your Lumet");
const QString EraseKeyText = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay "
    "to erase the original log data on your Z.R.T. key");
const QString ImportedBeforeText = QStringLiteral(
    "The log data stored on this USB key has already been imported. Importing the log data again "
    "could create duplicate entries.\n\nDo you want to proceed anyhow?");

class Window : public KorvaneDesktop
{
public:
    explicit Window(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::checkUpdateAction;
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newLibraryAction;
    using KorvaneDesktop::openLibraryAction;

    Device_Base *panel() const { return currentDevicePanel; }
    QWidget *page() const { return pageStack()->currentWidget(); }
    int tripRowCount() const { return mileageLogView->model()->rowCount(); }
    bool libraryMenuUnlocked() const
    {
        return newLibraryAction->isEnabled() && openLibraryAction->isEnabled() &&
               closeLibraryAction->isEnabled();
    }
    bool waitForPanel() const
    {
        return QTest::qWaitFor([this] { return panel() && panel()->isInitialized(); }, Wait);
    }
    // Clicks the panel's button as the user would; false when it can't be clicked.
    bool click(const QString &control) const
    {
        auto *button = panel() ? panel()->findChild<QPushButton *>(control) : nullptr;
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
};

// The texts of the boxes shown so far, in order.
QStringList told(const PromptRecorder &prompts)
{
    return promptTexts(prompts.asked);
}

KorvaneDesktopSetup windowSetup(VolumeSource *volumes = nullptr)
{
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.deviceTickIntervalMs = TestTickMs;
    if (volumes) {
        delete setup.volumeSource;
        setup.volumeSource = volumes;
    }
    return setup;
}

// The window with a Trelle unit (or a Lumet) that can be pulled out and plugged in again.
struct Desk
{
    std::shared_ptr<SimBridgeBackend> backend;
    std::shared_ptr<SimulatedTrelleUnit> unit = std::make_shared<SimulatedTrelleUnit>();
    std::shared_ptr<SimulatedLmUnit> lumet;
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Window> window;

    explicit Desk(bool withLumet = false)
    {
        KorvaneDesktopSetup setup = windowSetup();
        backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
        window = std::make_unique<Window>(setup);
        window->show();
        unit->startLoader();
        unit->setUnitTable({SimulatedTrelleUnit::unitEntry(
            4, QByteArray("\x00\x04\x01\x02\x03\x00\x00", 7), "TU-ID")});
        unit->setUnplugHandler([this] { backend->unplug(bridge); });
        if (withLumet) {
            lumet = std::make_shared<SimulatedLmUnit>();
            lumet->setGeometry(0, 3, 16, 240);
            lumet->setComponentTable({{1, {7, 2, 2, 1, 12, 0, 0x17}, {9, 9, 9, 9, 1, 2, 3, 4}}});
            lumet->setIdentity(QByteArray::fromHex("0102030405060708"));
            lumet->setUnplugHook([this] { backend->unplug(bridge); });
        }
    }

    // Plugs the unit in (the second time freshly powered) and waits for its panel.
    bool plug()
    {
        if (lumet) {
            if (bridge)
                lumet->restart();
            bridge = backend->plug(Device_Api::LmPortDescription, lumet);
        } else {
            if (bridge)
                unit->powerOn();
            bridge = backend->plug(Device_Api::TrellePortDescription, unit);
        }
        return window->waitForPanel();
    }
};

// Somewhere in the Netherlands, in device units.
constexpr quint32 Latitude = 54000000 + 52 * 600000;
constexpr quint32 Longitude = 108000000 + 5 * 600000;

QByteArray keyLog(int trips)
{
    QList<QByteArray> records;
    records.reserve(trips);
    for (int i = 0; i < trips; ++i) {
        records << milRecord({.type = TripSummaryType,
                              .dateWord = dateWord(2020 + i / 336, 1 + i / 28 % 12, 1 + i % 28),
                              .timeWord = timeWord(9, i % 60, 0),
                              .latitude = Latitude,
                              .longitude = Longitude,
                              .odometer = quint32(1000 + i * 10),
                              .duration = 600,
                              .tripTypeCode = 1});
    }
    return milFile(records);
}

QByteArray keySystemFile()
{
    return zrtSystemFile({zrtComponentEntry(11, QByteArray("\x00\x04\x01\x02\x1f\x00\x70", 7),
                                            QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8))});
}

// A module firmware file as the maker ships it.
QByteArray firmwareText(qsizetype size, char fill)
{
    QByteArray text = "TU eerste regel\r\n";
    while (text.size() < size - 6)
        text += QByteArray(16, fill) + "\r\n";
    text.truncate(size - 6);
    return text + "0424\r\n";
}

// A QRI KOS update file of one 32 KiB block ("QRI" and the block count at offset 5).
QByteArray kosUpdateFile(char fill)
{
    QByteArray data("QRI**1");
    return data + QByteArray(32768 - data.size(), fill);
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The library as a user would find it on disk: its rows, and whether SQLite finds the file
// sound. Read through a connection of its own, which also rolls back what a killed writer left.
struct LibraryState
{
    QString integrity;
    int trips = -1;
    int alerts = -1;
    QByteArray digest; // of every row of both record tables, in id order

    bool operator==(const LibraryState &) const = default;
};

LibraryState libraryState(const QString &path)
{
    LibraryState state;
    const QString name = QStringLiteral("e2e_faults_state");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        if (db.open()) {
            QSqlQuery check(QStringLiteral("PRAGMA integrity_check"), db);
            while (check.next())
                state.integrity += check.value(0).toString();
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (const QString table : {"records", "records_alertbook"}) {
                QSqlQuery rows(QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table), db);
                int count = 0;
                while (rows.next()) {
                    ++count;
                    for (int c = 0; c < rows.record().count(); ++c)
                        hash.addData(rows.value(c).toString().toUtf8() + '\x1f');
                    hash.addData("\n");
                }
                (table == QLatin1String("records") ? state.trips : state.alerts) = count;
            }
            state.digest = hash.result();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return state;
}

char *toString(const LibraryState &state)
{
    return QTest::toString(QStringLiteral("integrity %1, %2 trips, %3 alerts, digest %4")
                               .arg(state.integrity)
                               .arg(state.trips)
                               .arg(state.alerts)
                               .arg(QString::fromLatin1(state.digest.toHex().left(12))));
}

// A library with some trips and alerts of its own, bound to the device of that identity.
QString deviceLibrary(const QString &folder, const QString &deviceId)
{
    static int counter = 0;
    const QString path = QDir(folder).filePath(QStringLiteral("Ritten %1.kvdl").arg(++counter));
    const bool built =
        buildLibrary(path, kvdb::SchemaVersion, {3, 2}) &&
        execOnFile(path, {QStringLiteral("INSERT OR REPLACE INTO settings (name, value) "
                                         "VALUES ('%1', '%2')")
                              .arg(QLatin1String(kvdb::KeyMatchedId), deviceId)});
    return built ? path : QString();
}

// The application settings, less the date of the last update check (stored at every try).
QVariantMap settingsSnapshot()
{
    QSettings settings;
    QVariantMap values;
    for (const QString &key : settings.allKeys()) {
        if (!key.endsWith(QLatin1String("_lastChecked")))
            values.insert(key, settings.value(key));
    }
    return values;
}

// Steps of the unit that change its memory: erases, writes and the data lines of a write.
QList<QByteArray> memoryChanges(const SimulatedTrelleUnit &unit)
{
    QList<QByteArray> changes;
    for (const QByteArray &step : unit.steps()) {
        if (step.startsWith("E ") || step.startsWith("W ") || step == "<data>")
            changes << step;
    }
    return changes;
}

// A unit gone while its rows are written: the import still ends whole, the user was told
// once, the gone panel goes and the window is free again. *after: the library then.
void importEndsForGoneUnit(const Window &window, const PromptRecorder &prompts,
                           QSignalSpy &finished, const QPointer<Device_Base> &panel,
                           const QString &path, int trips, LibraryState *after)
{
    QVERIFY(finished.wait(Wait) || !finished.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), Wait);
    QCOMPARE(told(prompts), QStringList{LostText});
    QVERIFY(window.libraryMenuUnlocked());
    QVERIFY(window.progressView()->isHidden());
    QCOMPARE(window.tripRowCount(), trips);
    *after = libraryState(path);
    QCOMPARE(after->integrity, QStringLiteral("ok"));
    QCOMPARE(after->trips, trips);
}

// ---- the program that is killed --------------------------------------------------------------

// Opens the window on the library, imports the key's log and says so on stdout once rows are
// being written; then waits to be killed.
int importUntilKilled(const QString &libraryPath, const QString &keyRoot)
{
    settingsOfReturningUser();
    kvprompt::setAnswerer([](const kvPromptRequest &request) {
        std::fprintf(stderr, "unexpected box: %s\n", qPrintable(request.text));
        return 0;
    });
    auto *volumes = new FolderVolumeSource(keyRoot);
    Window window(windowSetup(volumes));
    window.show();
    if (!window.libraryOpen(libraryPath))
        return 2;
    volumes->mount();
    if (!window.waitForPanel() ||
        !QTest::qWaitFor([&] { return panelEnabled(window.panel(), "syncLog"); }, Wait))
        return 3;
    std::atomic<bool> told{false};
    QObject::connect(
        window.importer(), &kvImportRecords::actionProgress, window.importer(),
        [&told](int percent) {
            if (percent >= 1 && !told.exchange(true)) {
                std::fputs(ImportingLine, stdout);
                std::fputs("\n", stdout);
                std::fflush(stdout);
                // Rows are written: the import stays in the middle until the kill comes.
                QSemaphore never;
                never.acquire();
            }
        },
        Qt::DirectConnection);
    if (!window.click(QStringLiteral("syncLog")))
        return 4;
    const bool ended =
        QTest::qWaitFor([&] { return !window.importer()->isRunning() && told; }, 2 * Wait);
    std::fputs(ended ? "not killed\n" : "stuck\n", stdout);
    std::fflush(stdout);
    return 5;
}

} // namespace

class TestE2eFaults : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void unpluggedWhileLogIsRead_data();
    void unpluggedWhileLogIsRead();
    void trellePulledWhileRowsAreWritten();
    void keyPulledWhileRowsAreWritten();
    void unpluggedWhileUpdateIsWritten_data();
    void unpluggedWhileUpdateIsWritten();
    void serverDown_data();
    void serverDown();
    void killedDuringImport();

private:
    QTemporaryDir m_dir;
};

void TestE2eFaults::init()
{
    QVERIFY(m_dir.isValid());
    settingsOfReturningUser();
}

void TestE2eFaults::cleanup()
{
    kvprompt::setFileDialogAnswerer({});
    QSettings().clear();
}

// The unit pulled out while its log comes in: one box, the library as it was, the log still
// on the unit; plugged in again, the same log is imported once.
void TestE2eFaults::unpluggedWhileLogIsRead_data()
{
    QTest::addColumn<bool>("lumet");
    QTest::addColumn<QStringList>("importAsks");
    QTest::newRow("Trelle") << false << QStringList();
    // The Lumet asks whether to erase its log; the user keeps it.
    QTest::newRow("Lumet") << true << QStringList{EraseLumetText};
}

void TestE2eFaults::unpluggedWhileLogIsRead()
{
    QFETCH(bool, lumet);
    QFETCH(QStringList, importAsks);
    PromptRecorder prompts;
    Desk desk(lumet);
    Window &window = *desk.window;
    const QByteArray log = dumpPages(dumpTrips(40));
    if (lumet)
        desk.lumet->setBankData(1, log);
    else
        desk.unit->setListBlock(LogBlock, log);
    const auto logOnUnit = [&] {
        return lumet ? desk.lumet->bankData(1).left(log.size()) : desk.unit->block(LogBlock);
    };
    QVERIFY(desk.plug());
    const QString path = deviceLibrary(m_dir.path(), window.panel()->deviceId().toString());
    QVERIFY(!path.isEmpty());
    QVERIFY(window.libraryOpen(path));
    const LibraryState before = libraryState(path);
    QCOMPARE(before.integrity, QStringLiteral("ok"));
    QCOMPARE(window.tripRowCount(), before.trips);
    QTRY_VERIFY(panelEnabled(window.panel(), QStringLiteral("syncLog")));

    // Pulled out in the middle of the log's reads (2048 of the Trelle's block, 273 of the
    // Lumet's bank).
    if (lumet)
        desk.lumet->unplugOn(LM_Layer::CmdRead, 60);
    else
        desk.unit->addFault(Fault::Unplug, "ra", 300);
    const QPointer<Device_Base> panel = window.panel();
    QVERIFY(window.click(QStringLiteral("syncLog")));
    QVERIFY(panel->isBusy());
    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), Wait);
    QCOMPARE(told(prompts), QStringList{LostText});

    // Nothing half done shows or stays locked.
    QVERIFY(!window.panel());
    QCOMPARE(window.page(), static_cast<QWidget *>(window.mileageLogView));
    QVERIFY(window.progressView()->isHidden());
    QVERIFY(window.libraryMenuUnlocked());
    QCOMPARE(window.tripRowCount(), before.trips);
    QCOMPARE(libraryState(path), before);
    QVERIFY(logOnUnit() == log);

    // Plugged in again: the import runs to its end and its trips arrive once.
    if (!lumet)
        desk.unit->clearFaults();
    QVERIFY(desk.plug());
    QTRY_VERIFY(panelEnabled(window.panel(), QStringLiteral("syncLog")));
    QVERIFY(window.click(QStringLiteral("syncLog")));
    QTRY_COMPARE_WITH_TIMEOUT(window.tripRowCount(), before.trips + 40, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel()->isBusy(), Wait);
    QTRY_COMPARE_WITH_TIMEOUT(told(prompts), QStringList{LostText} + importAsks, Wait);
    const LibraryState after = libraryState(path);
    QCOMPARE(after.integrity, QStringLiteral("ok"));
    QCOMPARE(after.trips, before.trips + 40);
    QCOMPARE(after.alerts, before.alerts);
    QVERIFY(window.libraryMenuUnlocked());
    // The Trelle's log goes once imported; the Lumet keeps it, as the user chose.
    if (lumet) {
        QVERIFY(logOnUnit() == log);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(desk.unit->eraseCount(LogBlock), 1, Wait);
        QTRY_VERIFY(!panelEnabled(window.panel(), QStringLiteral("syncLog")));
    }
}

// The unit pulled out once its log is read, while the rows are written: the import still
// ends whole, one box, the window free again, and the log stays on the unit (it is erased only
// after an import the unit saw end).
void TestE2eFaults::trellePulledWhileRowsAreWritten()
{
    // The import waits at its start until the unit is gone: a short log will do.
    constexpr int Blocks = 1;
    constexpr int Trips = 300;
    PromptRecorder prompts;
    Desk desk;
    Window &window = *desk.window;
    const QByteArray log = dumpPages(dumpTrips(Trips));
    for (int k = 0; k < Blocks; ++k)
        desk.unit->setListBlock(LogBlock + k, log.mid(k * 0x10000, 0x10000));
    QVERIFY(desk.plug());
    const QString path = deviceLibrary(m_dir.path(), window.panel()->deviceId().toString());
    QVERIFY(window.libraryOpen(path));
    const LibraryState before = libraryState(path);
    QTRY_VERIFY(panelEnabled(window.panel(), QStringLiteral("syncLog")));

    // Pulled out the moment the import starts writing.
    const QMetaObject::Connection pull = connect(
        window.importer(), &kvImportRecords::importStart, window.importer(),
        [&desk] { desk.backend->unplug(desk.bridge); }, Qt::DirectConnection);
    ImportHold hold(window.importer());
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    const QPointer<Device_Base> panel = window.panel();
    QVERIFY(window.click(QStringLiteral("syncLog")));
    QVERIFY(hold.waitUntilHeld(Wait));
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel(), Wait);
    disconnect(pull);
    QVERIFY(window.importer()->isRunning());
    QCOMPARE(told(prompts), QStringList{LostText});
    // The library stays locked while the gone unit's rows are written.
    QVERIFY(!window.newLibraryAction->isEnabled());
    hold.release();

    LibraryState after;
    importEndsForGoneUnit(window, prompts, finished, panel, path, before.trips + Trips, &after);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(after.alerts, before.alerts);
    for (int k = 0; k < Blocks; ++k) {
        QCOMPARE(desk.unit->eraseCount(LogBlock + k), 0);
        QVERIFY(desk.unit->block(LogBlock + k) == log.mid(k * 0x10000, 0x10000));
    }

    // Back again, the unit still offers its log.
    QVERIFY(desk.plug());
    QTRY_VERIFY(panelEnabled(window.panel(), QStringLiteral("syncLog")));
    QCOMPARE(told(prompts), QStringList{LostText});
}

// The key pulled out while its rows are written: the import still ends whole, the key's log
// stays (nobody is asked about erasing a key that is gone), and the window is free again. The
// key back, the same log is known as imported.
void TestE2eFaults::keyPulledWhileRowsAreWritten()
{
    constexpr int Trips = 300;
    PromptRecorder prompts;
    FakeVolumeSource *volumes = nullptr;
    KorvaneDesktopSetup setup = windowSetup();
    volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    Window window(setup);
    window.show();
    const QString path = deviceLibrary(m_dir.path(), KeyId);
    QVERIFY(!path.isEmpty());
    QVERIFY(window.libraryOpen(path));
    const LibraryState before = libraryState(path);
    const QString root = volumes->drive(QStringLiteral("e"));
    const QByteArray log = keyLog(Trips);
    QVERIFY(writeZrtSystemFile(root, keySystemFile()));
    QVERIFY(writeFileAt(root, ZrtKeyLog, log));
    volumes->mount(QStringLiteral("e"));
    QVERIFY(window.waitForPanel());
    QTRY_VERIFY(panelEnabled(window.panel(), QStringLiteral("syncLog")));

    // The import waits at its start until the key is gone.
    ImportHold hold(window.importer());
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    const QPointer<Device_Base> panel = window.panel();
    QVERIFY(window.click(QStringLiteral("syncLog")));
    QVERIFY(hold.waitUntilHeld(Wait));
    volumes->unmount(QStringLiteral("e"));
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel(), Wait);
    QVERIFY(window.importer()->isRunning());
    QCOMPARE(told(prompts), QStringList{LostText});
    hold.release();

    LibraryState after;
    importEndsForGoneUnit(window, prompts, finished, panel, path, before.trips + Trips, &after);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(readFileAt(root, ZrtKeyLog), log);
    QVERIFY(!QFile::exists(QDir(root).filePath(ZrtKeyLogBackup)));

    // Back again: the log is the one imported, so the user is asked first; "No" keeps the
    // library as it is.
    volumes->mount(QStringLiteral("e"));
    QVERIFY(window.waitForPanel());
    QTRY_VERIFY(panelEnabled(window.panel(), QStringLiteral("syncLog")));
    QVERIFY(window.click(QStringLiteral("syncLog")));
    QTRY_COMPARE_WITH_TIMEOUT(told(prompts), (QStringList{LostText, ImportedBeforeText}), Wait);
    QTRY_VERIFY(!window.panel()->isBusy());
    QCOMPARE(libraryState(path), after);
    QCOMPARE(window.tripRowCount(), after.trips);
    QVERIFY(window.libraryMenuUnlocked());
}

// The unit pulled out in the middle of an update: one box, and once the unit is back the next
// update is written and reported.
void TestE2eFaults::unpluggedWhileUpdateIsWritten_data()
{
    QTest::addColumn<bool>("lumet");
    QTest::addColumn<QString>("panelText"); // the panel's own box for the cut-off write
    QTest::addColumn<QStringList>("nextAsks");
    QTest::newRow("Trelle") << false << UpdateFailedText << QStringList{UpdateDoneText};
    // What the cut-off write left on the Lumet is erased by the next update, after asking.
    QTest::newRow("Lumet") << true << LumetLostText
                           << QStringList{LumetEraseBeforeText, LumetUpdateDoneText};
}

void TestE2eFaults::unpluggedWhileUpdateIsWritten()
{
    QFETCH(bool, lumet);
    QFETCH(QString, panelText);
    QFETCH(QStringList, nextAsks);
    PromptRecorder prompts;
    Desk desk(lumet);
    Window &window = *desk.window;
    QVERIFY(desk.plug());
    const QString path = deviceLibrary(m_dir.path(), window.panel()->deviceId().toString());
    QVERIFY(window.libraryOpen(path));
    const LibraryState before = libraryState(path);
    const QString suffix = lumet ? QStringLiteral(".qri") : QStringLiteral(".qri_tu");
    const QString firstFile = m_dir.filePath(QStringLiteral("first") + suffix);
    const QString secondFile = m_dir.filePath(QStringLiteral("second") + suffix);
    QVERIFY(writeFile(firstFile, lumet ? kosUpdateFile('\x5a') : firmwareText(20000, '1')));
    const QByteArray secondBytes = lumet ? kosUpdateFile('\x3c') : firmwareText(8000, '2');
    QVERIFY(writeFile(secondFile, secondBytes));

    // A manual update (Shift and the update button), pulled out in the middle of the write.
    if (lumet)
        desk.lumet->unplugOn(LM_Layer::CmdWrite, 3);
    else
        desk.unit->addFault(Fault::Unplug, "<data>", 20);
    auto *update = window.panel()->findChild<QPushButton *>(QStringLiteral("checkForUpdates"));
    QVERIFY(update && update->isEnabled());
    const QPointer<Device_Base> panel = window.panel();
    QStringList files = {firstFile};
    kvprompt::setFileDialogAnswerer([&files](const kvFileDialogRequest &) {
        return files.isEmpty() ? QString() : files.takeFirst();
    });
    QTest::mouseClick(update, Qt::LeftButton, Qt::ShiftModifier);
    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), Wait);
    // One box: the window's when it saw the unit go first, else the panel's for the failed
    // write; the panel is gone, so nothing more can come.
    const QStringList first = told(prompts);
    QCOMPARE(first.size(), 1);
    QVERIFY2(first.first() == LostText || first.first() == panelText, qPrintable(first.first()));
    QVERIFY(window.libraryMenuUnlocked());
    QVERIFY(window.progressView()->isHidden());

    if (!lumet)
        desk.unit->clearFaults();
    QVERIFY(desk.plug());
    update = window.panel()->findChild<QPushButton *>(QStringLiteral("checkForUpdates"));
    QTRY_VERIFY(update->isEnabled());
    QCOMPARE(told(prompts), first);
    files = {secondFile};
    if (lumet)
        prompts.answers = {1}; // "Continue" when asked to erase
    QTest::mouseClick(update, Qt::LeftButton, Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(told(prompts), first + nextAsks, Wait);
    if (lumet)
        QVERIFY(desk.lumet->bankData(1).left(secondBytes.size()) == secondBytes);
    else
        QVERIFY(desk.unit->flash().mid(TuBlock * 0x10000, secondBytes.size()) == secondBytes);
    QTRY_VERIFY(!window.panel()->isBusy());
    QVERIFY(window.libraryMenuUnlocked());
    QCOMPARE(libraryState(path), before);
}

// The update server down: the user is told, and neither the unit, nor the settings, nor the
// library change.
void TestE2eFaults::serverDown_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("message");
    QTest::newRow("down before the device check") << "check" << ConnectionErrorText;
    QTest::newRow("down once the updates are listed") << "load" << DownloadFailedText;
    QTest::newRow("down before the program's own check") << "own check" << ConnectionErrorText;
}

void TestE2eFaults::serverDown()
{
    QFETCH(QString, step);
    QFETCH(QString, message);
    PromptRecorder prompts;
    PanelUpdateSite site;
    site.addSection("tu", "1.3.0", "Harmonet 1.3.0", "harmonet.qri_tu.zip");
    site.publish();
    site.putPackage("harmonet.qri_tu.zip", {{"harmonet.qri_tu", firmwareText(3000, '3')}});
    Desk desk;
    Window &window = *desk.window;
    QVERIFY(desk.plug());
    const QString path = deviceLibrary(m_dir.path(), window.panel()->deviceId().toString());
    QVERIFY(window.libraryOpen(path));
    const LibraryState before = libraryState(path);
    const QVariantMap settings = settingsSnapshot();
    const QByteArray flash = desk.unit->flash();
    desk.unit->clearSteps();

    if (step == QLatin1String("load")) {
        QVERIFY(window.click(QStringLiteral("checkForUpdates")));
        auto *panel = qobject_cast<kvUpdateFilePanel *>(window.panel());
        kvFirmwareUpdateDialog *dialog = panel ? panel->updateDialog() : nullptr;
        QVERIFY(dialog && dialog->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(listedUpdates(dialog), QStringList{"Harmonet 1.3.0"}, Wait);
        site.server.reset();
        QVERIFY(loadUpdate(dialog, QStringLiteral("Harmonet 1.3.0")));
    } else {
        site.server.reset();
        if (step == QLatin1String("check"))
            QVERIFY(window.click(QStringLiteral("checkForUpdates")));
        else
            window.checkUpdateAction->trigger();
    }
    QTRY_COMPARE_WITH_TIMEOUT(told(prompts), QStringList{message}, Wait);
    QTRY_VERIFY(!window.panel()->isBusy());
    QVERIFY(window.libraryMenuUnlocked());
    // Two more keep-alive pings: whatever the panel could have sent came before them.
    const auto pings = [&] { return int(desk.unit->steps().count("?")); };
    const int seen = pings();
    QTRY_VERIFY_WITH_TIMEOUT(pings() >= seen + 2, Wait);
    QCOMPARE(told(prompts), QStringList{message});
    QCOMPARE(memoryChanges(*desk.unit), QList<QByteArray>());
    QVERIFY(desk.unit->flash() == flash);
    QCOMPARE(settingsSnapshot(), settings);
    QCOMPARE(libraryState(path), before);
    // The unit still answers: the panel can start what the user asks next.
    QVERIFY(panelEnabled(window.panel(), QStringLiteral("checkForUpdates")));
}

// The program killed while it imports a key's log: the library opens as it was, the key keeps
// its log, and the next start imports it.
void TestE2eFaults::killedDuringImport()
{
    // The killed import waits in the middle of writing: a short log will do.
    constexpr int Trips = 300;
    const QString path = deviceLibrary(m_dir.path(), KeyId);
    QVERIFY(!path.isEmpty());
    const QString root = m_dir.filePath(QStringLiteral("key"));
    const QByteArray log = keyLog(Trips);
    QVERIFY(writeZrtSystemFile(root, keySystemFile()));
    QVERIFY(writeFileAt(root, ZrtKeyLog, log));
    const LibraryState before = libraryState(path);
    QCOMPARE(before.integrity, QStringLiteral("ok"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The killed program's own temporary HOME stays behind in here.
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("tmp"))));
    env.insert(QStringLiteral("TMPDIR"), m_dir.filePath(QStringLiteral("tmp")));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromLatin1(ChildArgument), path, root});
    QVERIFY(child.waitForStarted());
    QByteArray output;
    QVERIFY(QTest::qWaitFor(
        [&] {
            output += child.readAllStandardOutput();
            return output.contains(ImportingLine) || child.state() == QProcess::NotRunning;
        },
        2 * Wait));
    QVERIFY2(output.contains(ImportingLine), output.constData());
    // Rows are being written: the transaction's journal is there.
    QVERIFY(QFile::exists(path + QStringLiteral("-journal")));
    child.kill();
    QVERIFY(child.waitForFinished(Wait));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    output += child.readAllStandardOutput();
    QVERIFY2(!output.contains("not killed"), output.constData());

    // Nothing of the half import: the rows from before, a sound file, the key's log untouched.
    QCOMPARE(libraryState(path), before);
    QCOMPARE(readFileAt(root, ZrtKeyLog), log);
    QVERIFY(!QFile::exists(QDir(root).filePath(ZrtKeyLogBackup)));

    // The next start imports the log whole, and the key's log is put aside when the user lets
    // it.
    PromptRecorder prompts;
    prompts.answers = {1};
    auto *volumes = new FolderVolumeSource(root);
    Window window(windowSetup(volumes));
    window.show();
    QVERIFY(window.libraryOpen(path));
    QCOMPARE(window.tripRowCount(), before.trips);
    volumes->mount();
    QVERIFY(window.waitForPanel());
    QTRY_VERIFY(panelEnabled(window.panel(), QStringLiteral("syncLog")));
    QVERIFY(window.click(QStringLiteral("syncLog")));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(QDir(root).filePath(ZrtKeyLog)), 2 * Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel()->isBusy(), Wait);
    QCOMPARE(told(prompts), QStringList{EraseKeyText});
    QCOMPARE(readFileAt(root, ZrtKeyLogBackup), log);
    QCOMPARE(window.tripRowCount(), before.trips + Trips);
    const LibraryState after = libraryState(path);
    QCOMPARE(after.integrity, QStringLiteral("ok"));
    QCOMPARE(after.trips, before.trips + Trips);
    QCOMPARE(after.alerts, before.alerts);
    window.close();
}

int main(int argc, char *argv[])
{
    std::optional<QTemporaryDir> home;
    kvtest::prepareEnvironment(home);
    QApplication app(argc, argv);
    kvtest::prepareApplication(app);
    if (argc == 4 && qstrcmp(argv[1], ChildArgument) == 0)
        return importUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestE2eFaults tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_e2e_faults.moc"
