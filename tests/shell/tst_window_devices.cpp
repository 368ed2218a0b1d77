// The connected device in the running main window: plugging and unplugging simulated units and
// keys, whether the open library belongs to the device, the panel's import and update
// requests, a device that goes while a box is open, quitting while something runs, and the
// start-up after the window is shown.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/logrecord.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvregionwizard.h"
#include "shell/mainprogressview.h"
#include "support/fakevolumesource.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lmrig.h"
#include "support/logrecordbuilder.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"
#include "support/testdevicepanel.h"
#include "support/trellerig.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

// Timeout in milliseconds for every wait in this suite (panels appearing or going, posted events,
// held imports, finished signals), so a stuck step fails after 20 s instead of hanging the run.
constexpr int Wait = 20000;

// Identity the simulated key reports; plugAndUnplug compares the key's panel deviceId with it, and
// libraries tagged with it by belongsTo count as the key's own.
const QString KeyId = QStringLiteral("1.2.3.4.5.6.7.8");
// The deviceId expected from the Lumet unit built by lmUnit(), compared in plugAndUnplug for type
// 1.
const QString LmId = QStringLiteral("9.9.9.9.1.2.3.4:1.2.3.4.5.6.7.8");
// An identity no plugged device reports, so a library tagged with it through belongsTo is another
// device's library, the "foreign" case in the data tables.
const QString OtherId = QStringLiteral("7.7.7.7.7.7.7.7");

// Test view of the desktop window: the using declarations lift protected members into public scope
// so the tests can read them, and the helpers below find widgets by object name.
class Window : public KorvaneDesktop
{
public:
    // Top-level window without a parent; the setup is moved in, so the Rig reads what it needs
    // from its own copy first.
    explicit Window(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::currentDeviceType;
    using KorvaneDesktop::deviceEntry;
    using KorvaneDesktop::deviceMenu;
    using KorvaneDesktop::emptyView;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newLibraryAction;
    using KorvaneDesktop::openLibraryAction;

    // Null while no device is connected; the waits in Rig poll this to see a panel arrive or go.
    Device_Base *panel() const { return currentDevicePanel; }
    // The widget the page stack shows, compared with the panel, the mileage log view or the empty
    // view depending on device and library.
    QWidget *page() const { return pageStack()->currentWidget(); }
    // Looked up by object name on each call; the tests dereference the result, so they rely on a
    // child with this name existing.
    QListWidget *devices() const { return findChild<QListWidget *>(QStringLiteral("col_device")); }
    QLabel *noDevice() const { return findChild<QLabel *>(QStringLiteral("lab_deviceNone")); }
    // Reads the library lock: a running panel operation or import disables both actions, so this
    // is false while either holds the library.
    bool libraryMenuUnlocked() const
    {
        return newLibraryAction->isEnabled() && openLibraryAction->isEnabled();
    }
};

// The window over a simulated bridge and fake volumes, with the test's detection tick.
struct Rig
{
    // Kept as a shared pointer so tests can plug and unplug simulated units; the static cast
    // assumes the simulated setup put a SimBridgeBackend in this slot.
    std::shared_ptr<SimBridgeBackend> backend;
    // Not owned by the rig; cast without a check, on the same assumption about the simulated
    // setup.
    FakeVolumeSource *volumes = nullptr;
    // Declared last, so it is destroyed first, while the backend it uses is still held by this
    // rig.
    std::unique_ptr<Window> window;

    // An empty postal folder keeps whatever folder the simulated setup already names;
    // startupPostalMessage and startupLibrary pass a temporary one.
    explicit Rig(const QString &postalFolder = QString())
    {
        KorvaneDesktopSetup setup = simulatedWindowSetup();
        // The short test tick makes plug and unplug detection quick enough for the waits below.
        setup.deviceTickIntervalMs = TestTickMs;
        if (!postalFolder.isEmpty())
            setup.postalFolder = postalFolder;
        // Both pointers are taken from the setup before the window is built from it.
        backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
        volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
        window = std::make_unique<Window>(setup);
    }

    // The key with its software and identity KeyId, announced as a volume arriving.
    bool plugKey() { return plugZrtKey(volumes, zrtKeySystemFile()); }
    // Unmounts volume "e", which the window's device detection sees on a later tick as the key
    // going.
    void unplugKey() { volumes->unmount(QStringLiteral("e")); }

    // Waits until the panel exists and has finished its initialisation, not just until the
    // connection created it; false after Wait ms.
    bool waitForPanel() const
    {
        return QTest::qWaitFor(
            [this] { return window->panel() && window->panel()->isInitialized(); }, Wait);
    }
    // True once the window has dropped its panel pointer; the panel object itself may still be
    // deleted later, which callers check with a QPointer.
    bool waitForNoPanel() const
    {
        return QTest::qWaitFor([this] { return !window->panel(); }, Wait);
    }
    // The library open and the key connected and initialised.
    bool openLibraryWithKey(const QString &path)
    {
        // Order matters and && stops at the first failure: the library is open before the key
        // connects, so the connection is matched against it.
        return window->libraryOpen(path) && plugKey() && waitForPanel();
    }
    // A test panel of the key's identity as the window's panel.
    template<class Panel = TestDevicePanel>
    Panel *installPanel()
    {
        // Parented to the window so it is deleted with it; it shares the window's importer and
        // device API, as a real panel would.
        auto *panel = new Panel(window->importer(), window->deviceApi(), window.get());
        // With this identity the window treats the panel as the key's, so the ownership checks
        // compare it with the library's matched id.
        panel->id = KeyId;
        // Replaces the window's panel as if a key had connected, without going through device
        // detection.
        window->setCurrentDevicePanel(Device_Api::ZrtDevice, panel);
        return panel;
    }
};

// Records every box and file dialog; answers them in order (0 when none is left). onAsk may
// act (unplug a device) and answer instead.
struct Prompts
{
    // Every box the window asked, in order, whatever answer it got.
    QList<kvPromptRequest> asked;
    // Answers consumed front first; once empty every box gets 0.
    QList<int> answers;
    QList<kvFileDialogRequest> fileRequests;
    QStringList files;
    // Runs before the queued answers; returning -2 means "no answer from me", and the next queued
    // answer (or 0) is used instead.
    std::function<int(const kvPromptRequest &)> onAsk;
    std::function<void(const kvFileDialogRequest &)> onFile;

    // Installs both answerers as global hooks capturing this, so a Prompts must outlive every box
    // and dialog the window opens; tests declare it before the Rig, so the window is destroyed
    // first.
    Prompts()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            asked << request;
            if (onAsk) {
                const int answer = onAsk(request);
                // Any value other than -2 from onAsk is returned as the box's answer, including 0
                // and -1.
                if (answer != -2)
                    return answer;
            }
            // Example: answers {0, 1} give Cancel to the first box and Quit anyhow to the second,
            // then 0 to any more.
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &request) {
            fileRequests << request;
            if (onFile)
                onFile(request);
            // An empty path when no file is queued, which the window sees like a cancelled dialog;
            // manualUpdate's "cancelled" row relies on it.
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    // Removes all three hooks, including the dialog runner that startupWizard installs itself, so
    // no hook captures a destroyed Prompts.
    ~Prompts()
    {
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
        kvprompt::setDialogRunner({});
    }
    // The boxes asked, by a short name for the ones this suite knows.
    QStringList names() const
    {
        QStringList result;
        for (const kvPromptRequest &request : asked) {
            // The mismatch box is matched by its prefix that continues past the shared first
            // sentence, before the exact "not belonging" text, since both start with the same
            // sentence.
            const QString &text = request.text;
            if (text.startsWith(QLatin1String("Would you like to open the corresponding")))
                result << QStringLiteral("question");
            else if (text.startsWith(QLatin1String("The Log data of this Korvane device does not "
                                                   "belong to the current database. If")))
                result << QStringLiteral("mismatch");
            else if (text == QLatin1String("The Log data of this Korvane device does not belong "
                                           "to the current database."))
                result << QStringLiteral("not belonging");
            else if (text == QLatin1String("No database is currently open."))
                result << QStringLiteral("no library");
            else if (text.startsWith(QLatin1String("The connection with the Korvane device was")))
                result << QStringLiteral("lost");
            else if (text.startsWith(QLatin1String("Korvane Desktop is currently")))
                result << QStringLiteral("busy");
            else if (text.startsWith(QLatin1String("The Postal Code database is missing")))
                result << QStringLiteral("postal");
            else if (text.startsWith(QLatin1String("Unable to open the default database")))
                result << QStringLiteral("default missing");
            else
                result << text;
        }
        // Same length and order as asked, so comparing names also checks how many boxes came and
        // in which order.
        return result;
    }
};

// Tags a library file as matched to deviceId and gives it an owner name; INSERT OR REPLACE means a
// second call overwrites the first. Returns what execOnFile returns, which the tests verify.
bool belongsTo(const QString &path, const QString &deviceId)
{
    return execOnFile(path,
                      {QStringLiteral("INSERT OR REPLACE INTO settings (name, value) "
                                      "VALUES ('korvanedevice_matchedid', '%1')")
                           .arg(deviceId),
                       QStringLiteral("INSERT OR REPLACE INTO settings (name, value) "
                                      "VALUES ('korvanedevice_ownername', 'Anna de Vries')")});
}

// Counts rows of the records table through a separate connection named "count", so the window's
// default connection is untouched; -1 when the file does not open or the query yields no row.
int rowCount(const QString &path)
{
    int count = -1;
    {
        // The inner block ends db and the query before removeDatabase; Qt warns when a connection
        // is removed while QSqlDatabase objects for it still exist.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT COUNT(*) FROM records"), db);
            if (query.next())
                count = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

// Whether everything posted so far has been handled: a call posted now runs after it. What did
// not happen by then would have been posted before.
bool postedEventsHandled()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, Wait);
}

// False when the panel has no such label; isHidden is used because the window is never shown in
// most tests, where isVisible would be false for every child.
bool ownerRowsShown(const Device_Base *panel)
{
    const auto *label = panel->findChild<QLabel *>(QStringLiteral("lab_ownerName"));
    return label && !label->isHidden();
}

// Builds count trip-summary records and parses them through the mileage log file parser, so the
// records are what a real file yields. Example: i = 30 gives day 3, minute 30 and odometer 1300.
QList<LogRecord> manyTrips(int count)
{
    QList<QByteArray> records;
    for (int i = 0; i < count; ++i) {
        MilRecordFields f;
        f.type = TripSummaryType;
        f.dateWord = dateWord(2026, 3, 1 + i % 28);
        f.timeWord = timeWord(8, i % 60, 0);
        f.odometer = quint32(1000 + i * 10);
        f.duration = 600;
        f.tripTypeCode = 1;
        records << milRecord(f);
    }
    return parseMileageLogFile(milFile(records));
}

// A panel whose import first asks the user; the device may go while the box is open.
class AskingPanel : public TestDevicePanel
{
    Q_OBJECT
public:
    using Device_Base::setConnectionLossReported;
    using TestDevicePanel::TestDevicePanel;
    // When set, the panel begins an operation before asking, so it counts as busy when the device
    // goes while the box is open.
    bool busyWhileAsking = false;
    // Points at the test's flag and is dereferenced without a check, so it must be set before an
    // import is requested.
    bool *answered = nullptr;

    // The import asks first; the box blocks inside this call, so the panel may be deleted before
    // the call returns.
    void startLogDataImport() override
    {
        // A QPointer becomes null if the panel is deleted while the box is open, which the test's
        // answerer causes by unplugging and waiting.
        QPointer<AskingPanel> self(this);
        if (busyWhileAsking)
            beginOperation();
        kvprompt::ask({QMessageBox::Question,
                       QString(),
                       QStringLiteral("Import the log again?"),
                       QString(),
                       {{QStringLiteral("No"), QMessageBox::RejectRole},
                        {QStringLiteral("Yes"), QMessageBox::AcceptRole}},
                       1,
                       0,
                       this});
        // After deletion no member may be touched, so the flag stays false and importStarts is not
        // counted.
        if (!self)
            return;
        *answered = true;
        ++importStarts;
    }
};

} // namespace

// Each slot gets a fresh Rig and Prompts; init and cleanup reset the settings and hooks around it.
class TestWindowDevices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void plugAndUnplug_data();
    void plugAndUnplug();
    void unknownTypeMakesNoPanel();
    void secondConnectionReplacesPanel();
    void deviceMenu();

    void knownDevice_data();
    void knownDevice();
    void mismatchButtons_data();
    void mismatchButtons();
    void unplugWhileQuestionOpen();

    void importRequest_data();
    void importRequest();
    void manualUpdate_data();
    void manualUpdate();
    void unplugDuringManualUpdate();
    void unplugDuringPanelBox_data();
    void unplugDuringPanelBox();
    void unplugWhileImportRuns();

    void startupWizard_data();
    void startupWizard();
    void startupPostalMessage_data();
    void startupPostalMessage();
    void startupLibrary_data();
    void startupLibrary();

    void quitWhenBusy_data();
    void quitWhenBusy();
    void quitWithUnitMidAction();

private:
    QString newPath(const QString &name);
    // One temporary folder for the whole test object, holding every library built by newPath;
    // removed when the object is destroyed.
    QTemporaryDir m_dir;
};

// Every test starts from empty settings plus the two kinds of values written below.
void TestWindowDevices::init()
{
    QSettings settings;
    settings.clear();
    // No first-start defaults: each test sets what it starts with.
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    // The panels' own update checks on connection are tested with the panels, against a
    // local server; here they would only add a connection box.
    for (const char *key : {"korvanedevice_checkforupdates", "korvanetrelle_checkforupdates",
                            "device3_checkforupdates"})
        settings.setValue(QLatin1String(key), false);
}

// Removes the hooks and written settings even when a test returned early on a failed check, so
// nothing carries into the next test or data row.
void TestWindowDevices::cleanup()
{
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setDialogRunner({});
    QSettings().clear();
}

// The static counter makes every file name unique across tests and rows sharing m_dir: the first
// newPath("own") gives "own-1.kvdl", the next "own-2.kvdl". Returns an empty string when
// buildLibrary fails, which the callers' later checks catch.
QString TestWindowDevices::newPath(const QString &name)
{
    static int counter = 0;
    const QString path = m_dir.filePath(QStringLiteral("%1-%2.kvdl").arg(name).arg(++counter));
    return buildLibrary(path, kvdb::SchemaVersion, {2, 0}) ? path : QString();
}

// ---- plug and unplug -----------------------------------------------------------------------

void TestWindowDevices::plugAndUnplug_data()
{
    // type is the value currentDeviceType must hold (1 Lumet, 2 Trelle, 3 USB key) and also
    // selects how the test plugs the device.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("library");
    QTest::addColumn<QString>("entryText");
    QTest::addColumn<QString>("progressText");
    QTest::addColumn<QString>("panelClass");
    // Six rows: each device with and without a library open.
    for (bool library : {false, true}) {
        const char *suffix = library ? ", library open" : ", no library";
        QTest::addRow("Lumet%s", suffix) << 1 << library << "Lumet"
                                         << "Checking Lumet"
                                         << "Device_Lm";
        QTest::addRow("Trelle%s", suffix) << 2 << library << "Trelle"
                                          << "Initializing Trelle"
                                          << "Device_Trelle";
        QTest::addRow("USB key%s", suffix) << 3 << library << "USB key"
                                           << "Initializing USB key"
                                           << "Device_ZRT";
    }
}

// Plugs, checks, unplugs and checks the same device twice, so a reconnection behaves like the
// first connection.
void TestWindowDevices::plugAndUnplug()
{
    QFETCH(int, type);
    QFETCH(bool, library);
    QFETCH(QString, entryText);
    QFETCH(QString, progressText);
    QFETCH(QString, panelClass);

    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    // Before any device the entry in the device list is hidden.
    QVERIFY(window.deviceEntry->isHidden());

    // What the window shows right after the connection, before the unit's initialisation.
    struct Seen
    {
        // Filled by the queued slot below and compared after initialisation, when the progress
        // text has already been cleared.
        QString progress;
        QString entry;
        QString page;
        int listHeight = 0;
        bool noDeviceHidden = false;
        bool iconSet = false;
    } seen;
    // Queued, so the lambda runs from the event loop after deviceConnected's direct handlers have
    // returned, capturing what the window shows at that moment rather than after initialisation.
    connect(
        window.deviceApi(), &Device_Api::deviceConnected, &window,
        [&] {
            seen.progress = window.progressView()->entryMessage(QString());
            seen.entry = window.deviceEntry->text();
            seen.page = window.page() ? window.page()->metaObject()->className() : QString();
            seen.listHeight = window.devices()->height();
            seen.noDeviceHidden = window.noDevice()->isHidden();
            seen.iconSet = !window.deviceEntry->icon().isNull();
        },
        Qt::QueuedConnection);

    std::shared_ptr<SimulatedLmUnit> lm;
    std::shared_ptr<SimulatedTrelleUnit> trelle;
    std::shared_ptr<SimBridge> bridge;
    // Lumet gets a fresh unit each round; the Trelle unit is kept, first started at its loader,
    // then powered on again in round two.
    auto plug = [&] {
        if (type == 1) {
            lm = lmUnit();
            bridge = rig.backend->plug(Device_Api::LmPortDescription, lm);
        } else if (type == 2) {
            // Plugged in again, the unit starts at its boot ROM.
            if (!trelle) {
                trelle = std::make_shared<SimulatedTrelleUnit>();
                trelle->startLoader();
            } else {
                trelle->powerOn();
            }
            bridge = rig.backend->plug(Device_Api::TrellePortDescription, trelle);
        } else {
            QVERIFY(rig.plugKey());
        }
    };
    // The key goes by unmounting its volume; the units go by unplugging their bridge.
    auto unplug = [&] {
        if (type == 3)
            rig.unplugKey();
        else
            rig.backend->unplug(bridge);
    };

    // Round two runs after round one's unplug, with the library from round one still open when
    // library is true.
    for (int round = 0; round < 2; ++round) {
        plug();
        QVERIFY(rig.waitForPanel());
        QCOMPARE(seen.progress, progressText);
        QCOMPARE(seen.entry, entryText);
        QCOMPARE(seen.page, panelClass);
        // The list height with a device connected; after the unplug it is compared with 17.
        QCOMPARE(seen.listHeight, 43);
        QVERIFY(seen.noDeviceHidden);
        QVERIFY(seen.iconSet);
        QCOMPARE(window.currentDeviceType, type);
        QCOMPARE(window.page(), window.panel());
        QVERIFY(window.deviceMenu->isEnabled());
        QVERIFY(window.libraryMenuUnlocked());
        // The initialisation cleared the progress text.
        QCOMPARE(window.progressView()->entryMessage(QString()), QString());
        QVERIFY(window.progressView()->isHidden());

        // Each type's panel must report the identity of the unit that was plugged.
        QString id = window.panel()->deviceId().toString();
        if (type == 1)
            QCOMPARE(id, LmId);
        else if (type == 2)
            QCOMPARE(id, findType(window.deviceApi()->componentRecords(), 9)->id().toString());
        else
            QCOMPARE(id, KeyId);

        QString path;
        // The library is opened only in round zero, after the device is up; tagged with the
        // device's own id it opens without a box and shows the owner rows.
        if (library && round == 0) {
            path = newPath(QStringLiteral("own"));
            QVERIFY(belongsTo(path, id));
            QVERIFY(window.libraryOpen(path));
            QVERIFY(ownerRowsShown(window.panel()));
            QCOMPARE(window.page(), window.panel());
        }

        // Taken before the unplug so the panel's later deletion can be seen; QTRY is needed
        // because it goes some time after the window drops it.
        const QPointer<Device_Base> panel = window.panel();
        unplug();
        QVERIFY(rig.waitForNoPanel());
        QVERIFY(window.deviceEntry->isHidden());
        QVERIFY(!window.devices()->isEnabled());
        QCOMPARE(window.devices()->height(), 17);
        QVERIFY(!window.noDevice()->isHidden());
        QCOMPARE(window.currentDeviceType, 0);
        QVERIFY(window.progressView()->isHidden());
        // With a library open, Close stays enabled and the mileage log view replaces the panel;
        // without one the empty view shows.
        QCOMPARE(window.closeLibraryAction->isEnabled(), library);
        if (library)
            QCOMPARE(window.page(), static_cast<QWidget *>(window.mileageLogView));
        else
            QCOMPARE(window.page(), static_cast<QWidget *>(window.emptyView));
        QTRY_VERIFY(panel.isNull());
        // Reset so round two compares values captured at its own connection.
        seen = Seen();
    }
    // A matching library: nothing was asked in either round.
    QCOMPARE(prompts.names(), QStringList());
}

// Calls the connection handler directly with 7, a type none of the device rows use: no panel, no
// page and no device entry are added.
void TestWindowDevices::unknownTypeMakesNoPanel()
{
    Rig rig;
    Window &window = *rig.window;
    const int pages = window.pageStack()->count();
    window.device_Connected(7);
    QVERIFY(!window.panel());
    QCOMPARE(window.pageStack()->count(), pages);
    QVERIFY(window.deviceEntry->isHidden());
}

// A second connection while a panel exists logs a warning and replaces the panel; the page count
// grows by one only, so the old page is taken out, and the old panel is deleted later.
void TestWindowDevices::secondConnectionReplacesPanel()
{
    Rig rig;
    Window &window = *rig.window;
    const int pages = window.pageStack()->count();
    window.device_Connected(Device_Api::ZrtDevice);
    const QPointer<Device_Base> first = window.panel();
    QVERIFY(first);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("current device view was not NULL"));
    window.device_Connected(Device_Api::LmDevice);
    QVERIFY(window.panel() != first);
    QCOMPARE(window.panel()->metaObject()->className(), "Device_Lm");
    QCOMPARE(window.deviceEntry->text(), QStringLiteral("Lumet"));
    QCOMPARE(window.page(), window.panel());
    QCOMPARE(window.pageStack()->count(), pages + 1);
    QTRY_VERIFY(first.isNull());
}

// aboutToShow is emitted by hand because the menu is never opened; the window fills the menu on
// that signal from the current panel's actions.
void TestWindowDevices::deviceMenu()
{
    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    // No device: the menu shows nothing.
    emit window.deviceMenu->aboutToShow();
    QVERIFY(window.deviceMenu->actions().isEmpty());

    QVERIFY(rig.plugKey());
    QVERIFY(rig.waitForPanel());
    emit window.deviceMenu->aboutToShow();
    QCOMPARE(window.deviceMenu->actions(), window.panel()->deviceMenuActions());
    QVERIFY(!window.deviceMenu->actions().isEmpty());

    rig.unplugKey();
    QVERIFY(rig.waitForNoPanel());
    emit window.deviceMenu->aboutToShow();
    QVERIFY(window.deviceMenu->actions().isEmpty());
}

// ---- the device and the open library -------------------------------------------------------

void TestWindowDevices::knownDevice_data()
{
    // registered: the library the registry names for the key ("" not registered, "open" the
    // one open at the connection, "other" another one of the key). open: "none", "own" (the
    // key's), "foreign" (another device's).
    QTest::addColumn<QString>("registered");
    QTest::addColumn<QString>("open");
    // Answers in order: for the "No" row with a foreign library, 0 declines the question and 0
    // cancels the mismatch box that follows, leaving no library.
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("after"); // library open afterwards: "none", "open", "other"
    QTest::addColumn<bool>("ownerShown");

    // A registered library that is open and tagged with the key's id opens nothing new and asks
    // nothing.
    QTest::newRow("known and matching") << "open"
                                        << "own" << QList<int>{} << QStringList{} << "open" << true;
    // Registered to the open library, which is now tagged with another id: no box, but the owner
    // rows stay hidden.
    QTest::newRow("known, its library open but no longer matching")
        << "open"
        << "foreign" << QList<int>{} << QStringList{} << "open" << false;
    QTest::newRow("known with another library: No")
        << "other"
        << "foreign" << QList<int>{0, 0} << QStringList{"question", "mismatch"} << "none" << false;
    QTest::newRow("known with another library: Yes")
        << "other"
        << "foreign" << QList<int>{1} << QStringList{"question"} << "other" << true;
    QTest::newRow("known without library: No")
        << "other"
        << "none" << QList<int>{0} << QStringList{"question"} << "none" << false;
    QTest::newRow("known without library: Yes")
        << "other"
        << "none" << QList<int>{1} << QStringList{"question"} << "other" << true;
    // An unregistered key with no library open asks nothing.
    QTest::newRow("unknown without library")
        << ""
        << "none" << QList<int>{} << QStringList{} << "none" << false;
}

// Builds the libraries and the registry entry before the window exists, opens one if the row asks,
// plugs the key and checks the boxes and the library that ends up open.
void TestWindowDevices::knownDevice()
{
    QFETCH(QString, registered);
    QFETCH(QString, open);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, asked);
    QFETCH(QString, after);
    QFETCH(bool, ownerShown);

    const QString openPath = newPath(QStringLiteral("open"));
    const QString otherPath = newPath(QStringLiteral("other"));
    // The open library is tagged with the key's id for "own", with OtherId otherwise; the other
    // library always belongs to the key.
    QVERIFY(belongsTo(openPath, open == QLatin1String("own") ? KeyId : OtherId));
    QVERIFY(belongsTo(otherPath, KeyId));
    // Registers the key with type 2, the type readDevices reports for the key in mismatchButtons,
    // pointing at whichever library the row names.
    if (!registered.isEmpty())
        registerDevice(2, KeyId, registered == QLatin1String("open") ? openPath : otherPath,
                       QString(), QString(), QString(), QString());

    Prompts prompts;
    prompts.answers = answers;
    Rig rig;
    Window &window = *rig.window;
    if (open != QLatin1String("none"))
        QVERIFY(window.libraryOpen(openPath));

    QVERIFY(rig.plugKey());
    QVERIFY(rig.waitForPanel());
    // QTRY because the question is modeless and its answer, with any box that follows, arrives
    // through the event loop.
    QTRY_COMPARE(prompts.names(), asked);
    // The answer of the modeless question comes through the event loop.
    QTRY_COMPARE(window.libraryInfo.path(), after == QLatin1String("open")    ? openPath
                                            : after == QLatin1String("other") ? otherPath
                                                                              : QString());
    QCOMPARE(ownerRowsShown(window.panel()), ownerShown);
    QCOMPARE(window.libraryMenuUnlocked(), true);
    QCOMPARE(window.closeLibraryAction->isEnabled(), after != QLatin1String("none"));
    // The first box is the question: information icon, two buttons, the second Yes and the
    // default.
    if (!asked.isEmpty()) {
        const kvPromptRequest &question = prompts.asked.first();
        QCOMPARE(question.icon, QMessageBox::Information);
        QCOMPARE(question.buttons.size(), 2);
        QCOMPARE(question.buttons.at(1).text, QStringLiteral("Yes"));
        QCOMPARE(question.defaultButton, 1);
    }
    QCOMPARE(prompts.names(), asked);
}

void TestWindowDevices::mismatchButtons_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QString>("fileDialog"); // caption of the dialog that follows, queued
    // -1 stands for a box closed without a button; like Cancel it keeps nothing.
    QTest::newRow("Cancel") << 0 << false << "";
    QTest::newRow("box closed") << -1 << false << "";
    QTest::newRow("Use current database") << 1 << true << "";
    // The two last answers lead to a file dialog, queued to run after libraryOpen returns.
    QTest::newRow("Open other database") << 2 << false << "Open existing database";
    QTest::newRow("Create new database") << 3 << false << "Create new database";
}

// With the key connected first, opening a foreign library asks the mismatch box directly, and the
// answer decides whether the library stays open.
void TestWindowDevices::mismatchButtons()
{
    QFETCH(int, answer);
    QFETCH(bool, kept);
    QFETCH(QString, fileDialog);

    // The car brand setting lets the test see owner fields copied from the library into the
    // registry when the library is kept.
    const QString path = newPath(QStringLiteral("foreign"));
    QVERIFY(belongsTo(path, OtherId));
    QVERIFY(execOnFile(path, {QStringLiteral("INSERT OR REPLACE INTO settings (name, value) "
                                             "VALUES ('korvanedevice_ownercarbrand', 'Volvo')")}));
    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    QVERIFY(rig.plugKey());
    QVERIFY(rig.waitForPanel());
    // The key was connected with no library open and none registered, so nothing was asked.
    QCOMPARE(prompts.names(), QStringList());

    prompts.answers = {answer};
    // libraryOpen returns true only when the user chose to use the current database.
    QCOMPARE(window.libraryOpen(path), kept);
    QCOMPARE(prompts.names(), QStringList{"mismatch"});
    const kvPromptRequest &box = prompts.asked.first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.informativeText, QStringLiteral("How would you like to proceed?"));
    QStringList buttons;
    for (const kvPromptButton &button : box.buttons)
        buttons << button.text;
    QCOMPARE(buttons, (QStringList{"Cancel", "Use current database", "Open other database",
                                   "Create new database"}));
    QCOMPARE(box.defaultButton, 0);

    QCOMPARE(window.libraryInfo.isOpen(), kept);
    QCOMPARE(ownerRowsShown(window.panel()), kept);
    const QList<kvDeviceEntry> devices = readDevices();
    // Kept: the library is retagged with the key's id, and the registry gets one entry of type 2
    // naming the library, with the owner name and car brand read from its settings.
    if (kept) {
        QCOMPARE(getSetting(QStringLiteral("korvanedevice_matchedid"), QSqlDatabase::database())
                     .toString(),
                 KeyId);
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().type, 2);
        QCOMPARE(devices.first().identifier.toString(), KeyId);
        QCOMPARE(devices.first().database.toString(), path);
        QCOMPARE(devices.first().driver.toString(), QStringLiteral("Anna de Vries"));
        QCOMPARE(devices.first().carbrand.toString(), QStringLiteral("Volvo"));
    } else {
        QVERIFY(devices.isEmpty());
    }

    // The following dialog runs once the event loop is reached again, and only once.
    QVERIFY(prompts.fileRequests.isEmpty());
    if (!fileDialog.isEmpty()) {
        QTRY_COMPARE(prompts.fileRequests.size(), 1);
        QCOMPARE(prompts.fileRequests.first().caption, fileDialog);
    }
    // After everything posted has run, at most one file dialog came, so it was not queued twice.
    QVERIFY(postedEventsHandled());
    QCOMPARE(prompts.fileRequests.size(), fileDialog.isEmpty() ? 0 : 1);
}

// The key is registered to a closed library, so plugging it asks whether to open that library.
void TestWindowDevices::unplugWhileQuestionOpen()
{
    const QString otherPath = newPath(QStringLiteral("other"));
    QVERIFY(belongsTo(otherPath, KeyId));
    registerDevice(2, KeyId, otherPath, QString(), QString(), QString(), QString());

    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    // The key goes while the question is open; then the user says Yes.
    prompts.onAsk = [&](const kvPromptRequest &request) {
        if (request.text.startsWith(QLatin1String("Would you like")))
            rig.unplugKey();
        return 1;
    };
    QVERIFY(rig.plugKey());
    QTRY_COMPARE(prompts.names(), QStringList{"question"});
    // The disconnect is handled before the modeless question's answer comes through the event
    // loop.
    QVERIFY(rig.waitForNoPanel());
    // The answer arrives after the disconnect: nothing is opened and nothing more is asked.
    QVERIFY(postedEventsHandled());
    QVERIFY(!window.libraryInfo.isOpen());
    QCOMPARE(prompts.names(), QStringList{"question"});
    // No library opened, and with no device the empty view shows.
    QCOMPARE(window.page(), static_cast<QWidget *>(window.emptyView));
}

// ---- the panel's requests ------------------------------------------------------------------

void TestWindowDevices::importRequest_data()
{
    // Which library is open when the panel asks to import: none, one tagged OtherId, or one tagged
    // KeyId.
    QTest::addColumn<QString>("library"); // "none", "foreign", "own"
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("imports");
    QTest::newRow("no library") << "none" << QStringList{"no library"} << 0;
    QTest::newRow("another device's library") << "foreign" << QStringList{"not belonging"} << 0;
    QTest::newRow("the device's library") << "own" << QStringList{} << 1;
}

// Emits the panel's import request directly; the window checks the library and only for the
// device's own library calls the panel's import, which TestDevicePanel counts in importStarts.
void TestWindowDevices::importRequest()
{
    QFETCH(QString, library);
    QFETCH(QStringList, asked);
    QFETCH(int, imports);

    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    if (library != QLatin1String("none")) {
        const QString path = newPath(QStringLiteral("lib"));
        QVERIFY(belongsTo(path, library == QLatin1String("own") ? KeyId : OtherId));
        QVERIFY(window.libraryOpen(path));
    }
    TestDevicePanel *panel = rig.installPanel();

    emit panel->importLogData();
    QCOMPARE(panel->importStarts, imports);
    QCOMPARE(prompts.names(), asked);
    // The foreign box has a single Ok and leaves the library open.
    if (library == QLatin1String("foreign")) {
        const kvPromptRequest &box = prompts.asked.first();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.informativeText,
                 QStringLiteral("Please open the corresponding database or create a new "
                                "database for this Korvane device."));
        QCOMPARE(box.buttons.size(), 1);
        QCOMPARE(box.buttons.first().text, QStringLiteral("Ok"));
        // The library stays as it was.
        QVERIFY(window.libraryInfo.isOpen());
    }
}

void TestWindowDevices::manualUpdate_data()
{
    // Whether an updates folder exists under the user data folder; it decides where the file
    // dialog starts.
    QTest::addColumn<bool>("updatesFolder");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("updates folder, file chosen") << true << "/media/e/update.kvsu";
    QTest::newRow("no updates folder, file chosen") << false << "/media/e/update.tlx";
    QTest::newRow("cancelled") << true << "";
}

// The window answers the panel's manual update request with a file dialog and hands the chosen
// path to the panel; an empty path hands nothing.
void TestWindowDevices::manualUpdate()
{
    QFETCH(bool, updatesFolder);
    QFETCH(QString, chosen);

    const QString updates = userDataDir() + QStringLiteral("/updates");
    // Removed first so a folder made by an earlier row does not change this row's start folder.
    QDir(updates).removeRecursively();
    if (updatesFolder)
        QVERIFY(QDir().mkpath(updates));

    Prompts prompts;
    prompts.files = {chosen};
    Rig rig;
    TestDevicePanel *panel = rig.installPanel();

    emit panel->manualUpdate();
    QCOMPARE(prompts.fileRequests.size(), 1);
    const kvFileDialogRequest &request = prompts.fileRequests.first();
    QCOMPARE(request.kind, kvFileDialogRequest::OpenFile);
    QCOMPARE(request.caption, QStringLiteral("Open update file"));
    // The dialog starts in the updates folder when it exists, else in the documents folder.
    QCOMPARE(request.directory, updatesFolder ? updates : documentsDir());
    QCOMPARE(request.filter, QStringLiteral("Update files (*.kvsu *.tlx)"));
    QCOMPARE(panel->manualUpdatePaths, chosen.isEmpty() ? QStringList() : QStringList{chosen});
}

// The key goes while the update file dialog is open; the dialog then returns a path although the
// panel has been deleted.
void TestWindowDevices::unplugDuringManualUpdate()
{
    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    QVERIFY(rig.plugKey());
    QVERIFY(rig.waitForPanel());
    QPointer<Device_Base> panel = window.panel();
    prompts.files = {QStringLiteral("/media/e/update.kvsu")};
    // The answerer unplugs and waits inside the dialog until the panel is deleted, before the path
    // is returned.
    prompts.onFile = [&](const kvFileDialogRequest &) {
        rig.unplugKey();
        QVERIFY(QTest::qWaitFor([&] { return panel.isNull(); }, Wait));
    };
    emit panel->manualUpdate();
    QCOMPARE(prompts.fileRequests.size(), 1);
    // The returned path goes nowhere: no panel and no box.
    QVERIFY(!window.panel());
    QCOMPARE(prompts.names(), QStringList());
}

void TestWindowDevices::unplugDuringPanelBox_data()
{
    QTest::addColumn<bool>("busy");
    // panelReported: the panel has already marked the connection loss as reported to the user.
    QTest::addColumn<bool>("panelReported");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("idle panel") << false << false << QStringList{"Import the log again?"};
    // Only a busy panel that did not report the loss itself makes the window show the "lost" box.
    QTest::newRow("busy panel") << true << false << QStringList{"Import the log again?", "lost"};
    QTest::newRow("busy panel that told the user itself")
        << true << true << QStringList{"Import the log again?"};
}

// A panel's own box is open when the key goes; the panel is deleted inside the box, and the window
// must leave the library usable.
void TestWindowDevices::unplugDuringPanelBox()
{
    QFETCH(bool, busy);
    QFETCH(bool, panelReported);
    QFETCH(QStringList, asked);

    const QString path = newPath(QStringLiteral("own"));
    QVERIFY(belongsTo(path, KeyId));
    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    // The key's own library is open, so the import request reaches the panel.
    QVERIFY(rig.openLibraryWithKey(path));

    // A panel whose import asks first.
    auto *panel = rig.installPanel<AskingPanel>();
    panel->busyWhileAsking = busy;
    bool answered = false;
    panel->answered = &answered;
    if (panelReported)
        panel->setConnectionLossReported();
    // Null once the panel is deleted, which both the answerer and the checks below wait for.
    QPointer<AskingPanel> guard(panel);

    // Other boxes, such as "lost", fall through with -2 to the queued answers, which are empty, so
    // they get 0.
    prompts.onAsk = [&](const kvPromptRequest &request) {
        if (request.text != QLatin1String("Import the log again?"))
            return -2;
        rig.unplugKey();
        // The window reacts while the box is still open.
        if (!QTest::qWaitFor([&] { return guard.isNull(); }, Wait))
            return 0;
        return 1;
    };
    emit panel->importLogData();
    QVERIFY(guard.isNull());
    // The panel returned early on deletion, so it never recorded an answer.
    QVERIFY(!answered);
    QCOMPARE(prompts.names(), asked);
    QVERIFY(!window.panel());
    // The library stays open, so its mileage log view shows.
    QCOMPARE(window.page(), static_cast<QWidget *>(window.mileageLogView));
    // The lock of the gone panel's operation is lifted.
    QVERIFY(window.libraryMenuUnlocked());
    QVERIFY(window.closeLibraryAction->isEnabled());
}

// The key goes while an import into its library runs: the panel is kept out of sight until the
// import ends, then deleted, and every record is written.
void TestWindowDevices::unplugWhileImportRuns()
{
    const QString path = newPath(QStringLiteral("own"));
    QVERIFY(belongsTo(path, KeyId));
    // Row count before the import; the end checks before + 200.
    const int before = rowCount(path);
    Prompts prompts;
    Rig rig;
    Window &window = *rig.window;
    QVERIFY(rig.openLibraryWithKey(path));
    TestDevicePanel *panel = rig.installPanel();
    QPointer<TestDevicePanel> guard(panel);
    QSignalSpy unlocked(panel, &Device_Base::importToLibraryFinished);

    // The panel's import: the library is locked from its start to the import's end.
    panel->beginOperation();
    QVERIFY(!window.libraryMenuUnlocked());
    const QList<LogRecord> trips = manyTrips(200);
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    // Holds the import at its start; waitUntilHeld ensures it is running when the key goes.
    ImportHold hold(window.importer());
    window.importer()->setRecords(trips);
    QVERIFY(window.importer()->startImport());
    QVERIFY(hold.waitUntilHeld(Wait));

    // The panel is busy and did not report the loss itself, so the window asks the "lost" box.
    rig.unplugKey();
    QVERIFY(rig.waitForNoPanel());
    QCOMPARE(prompts.names(), QStringList{"lost"});
    // Kept, out of sight, with the library locked until the import ends.
    QVERIFY(window.importer()->isRunning());
    QVERIFY(!guard.isNull());
    QVERIFY(!window.libraryMenuUnlocked());
    QVERIFY(!window.closeLibraryAction->isEnabled());
    // Out of the page stack but not yet deleted.
    QVERIFY(window.pageStack()->indexOf(panel) < 0);
    hold.release();

    // wait only sees a new emission, so a signal that came before it is accepted through the spy's
    // count.
    QVERIFY(finished.wait(Wait) || finished.size() == 1);
    // The panel saw the import end (its operation ended and lifted the lock), then went.
    QTRY_VERIFY(guard.isNull());
    QVERIFY(!unlocked.isEmpty());
    QVERIFY(window.libraryMenuUnlocked());
    QVERIFY(window.closeLibraryAction->isEnabled());
    QVERIFY(window.libraryClose());
    QCOMPARE(rowCount(path), before + trips.size());
}

// ---- start-up after show -------------------------------------------------------------------

void TestWindowDevices::startupWizard_data()
{
    // The values of the two wizard settings before start-up; an invalid QVariant means the setting
    // is not written.
    QTest::addColumn<QVariant>("run");
    QTest::addColumn<QVariant>("done");
    QTest::addColumn<bool>("accept");
    // runs: whether the wizard opens, only when asked and not yet done.
    QTest::addColumn<bool>("runs");
    QTest::newRow("asked, not done, finished") << QVariant(true) << QVariant() << true << true;
    QTest::newRow("asked, not done, cancelled")
        << QVariant(true) << QVariant(false) << false << true;
    QTest::newRow("asked and done") << QVariant(true) << QVariant(true) << true << false;
    QTest::newRow("not asked") << QVariant(false) << QVariant() << true << false;
    QTest::newRow("no setting") << QVariant() << QVariant() << true << false;
}

// afterShowStartup runs the region wizard through the dialog runner hook; the runner below drives
// it without a visible dialog.
void TestWindowDevices::startupWizard()
{
    QFETCH(QVariant, run);
    QFETCH(QVariant, done);
    QFETCH(bool, accept);
    QFETCH(bool, runs);

    {
        QSettings settings;
        if (run.isValid())
            settings.setValue(QStringLiteral("korvanedesktop_runregionwizard"), run);
        if (done.isValid())
            settings.setValue(QStringLiteral("korvanedesktop_regionwizarddone"), done);
    }
    Prompts prompts;
    int wizards = 0;
    // Replaces running a dialog; other dialogs are rejected, and the wizard's answers come from
    // here.
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        auto *wizard = qobject_cast<kvRegionWizard *>(dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        ++wizards;
        // Restarted and answered Yes on the radar page, then either rejected or advanced until its
        // current id reaches 4 and accepted.
        wizard->restart();
        wizard->radarPage()->setAnswer(true);
        if (!accept) {
            wizard->reject();
            return wizard->result();
        }
        while (wizard->currentId() < 4)
            wizard->next();
        wizard->accept();
        return wizard->result();
    });
    Rig rig;
    rig.window->afterShowStartup();
    QCOMPARE(wizards, runs ? 1 : 0);

    const QSettings settings;
    const bool stored = runs && accept;
    // The radar key is stored only when the wizard ran to the end; then both settings record it as
    // done and not to be asked again.
    QCOMPARE(settings.contains(kvRegionWizard::KeyRadar), stored);
    if (stored) {
        QCOMPARE(settings.value(kvRegionWizard::KeyRadar), QVariant(true));
        QCOMPARE(settings.value(kvRegionWizard::KeyLaser), QVariant(false));
        QCOMPARE(settings.value(QStringLiteral("korvanedesktop_regionwizarddone")), QVariant(true));
        QCOMPARE(settings.value(QStringLiteral("korvanedesktop_runregionwizard")), QVariant(false));
    } else {
        // Otherwise both settings are as written before; an invalid QVariant matches a setting
        // that is absent.
        QCOMPARE(settings.value(QStringLiteral("korvanedesktop_runregionwizard")), run);
        QCOMPARE(settings.value(QStringLiteral("korvanedesktop_regionwizarddone")), done);
    }
}

void TestWindowDevices::startupPostalMessage_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("no postal-code database") << false;
    QTest::newRow("a postal-code database") << true;
}

// The postal folder is a temporary folder, either empty or holding a built postal-code database;
// only without it does start-up show the message.
void TestWindowDevices::startupPostalMessage()
{
    QFETCH(bool, database);
    QTemporaryDir postal;
    if (database)
        QVERIFY(buildPostalCodeDatabase(postal.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                        numberedRows({{1000, 2000}})));
    Prompts prompts;
    Rig rig(postal.path());
    rig.window->afterShowStartup();
    if (!database) {
        QCOMPARE(prompts.names(), QStringList{"postal"});
        const kvPromptRequest &box = prompts.asked.first();
        QCOMPARE(box.title, QStringLiteral("Cannot locate Postal Code database"));
        QCOMPARE(box.icon, QMessageBox::Information);
        // The box text is checked by its end and a middle part, so wording earlier in it can vary.
        QVERIFY2(box.text.endsWith(QLatin1String("can be downloaded from "
                                                 "http://www.korvane.invalid under 'Downloads'.")),
                 qPrintable(box.text));
        QVERIFY(box.text.contains(QLatin1String("Log data.\n\nWe suggest")));
        QCOMPARE(box.buttons.size(), 1);
        QCOMPARE(box.buttons.first().text, QStringLiteral("Ok"));
    } else {
        QCOMPARE(prompts.names(), QStringList());
    }
}

void TestWindowDevices::startupLibrary_data()
{
    // pending: a library path handed to the window before start-up; "missing" points into a folder
    // that does not exist.
    QTest::addColumn<QString>("pending");   // "", "valid", "missing"
    QTest::addColumn<QVariant>("openLast"); // korvanedesktop_opendefaultlib
    QTest::addColumn<QString>("last");      // "", "valid", "missing"
    QTest::addColumn<QString>("opened");    // "", "pending", "last"
    // Every row builds the postal-code database, so its message never appears.
    QTest::addColumn<QStringList>("asked"); // besides the postal-code message

    // A pending path wins over the last library.
    QTest::newRow("pending library") << "valid" << QVariant(true) << "valid"
                                     << "pending" << QStringList{};
    QTest::newRow("pending library missing")
        << "missing" << QVariant(true) << "valid"
        << ""
        << QStringList{"The database cannot be opened because it is not writable. Please "
                       "verify the permissions of the file."};
    QTest::newRow("last library") << "" << QVariant(true) << "valid"
                                  << "last" << QStringList{};
    QTest::newRow("last library missing") << "" << QVariant(true) << "missing"
                                          << "" << QStringList{"default missing"};
    QTest::newRow("last library not wanted") << "" << QVariant(false) << "valid"
                                             << "" << QStringList{};
    QTest::newRow("no last library") << "" << QVariant(true) << ""
                                     << "" << QStringList{};
}

// Writes the open-last flag and the last library path, optionally hands a pending path, runs
// start-up and checks the boxes and the library that ends up open.
void TestWindowDevices::startupLibrary()
{
    QFETCH(QString, pending);
    QFETCH(QVariant, openLast);
    QFETCH(QString, last);
    QFETCH(QString, opened);
    QFETCH(QStringList, asked);

    // Missing paths lie under the subfolder "gone" of m_dir, which nothing creates.
    const QString pendingPath = pending == QLatin1String("valid")
                                    ? newPath(QStringLiteral("pending"))
                                    : m_dir.filePath(QStringLiteral("gone/pending.kvdl"));
    const QString lastPath = last == QLatin1String("valid")
                                 ? newPath(QStringLiteral("last"))
                                 : m_dir.filePath(QStringLiteral("gone/Ritten 2026.kvdl"));
    {
        QSettings settings;
        settings.setValue(QStringLiteral("korvanedesktop_opendefaultlib"), openLast);
        // An empty value stands for no last library.
        settings.setValue(QStringLiteral("defaultlib"), last.isEmpty() ? QString() : lastPath);
    }
    QTemporaryDir postal;
    QVERIFY(buildPostalCodeDatabase(postal.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                    numberedRows({{1000, 2000}})));
    Prompts prompts;
    Rig rig(postal.path());
    Window &window = *rig.window;
    if (!pending.isEmpty())
        window.setPendingLibraryPath(pendingPath);
    window.afterShowStartup();

    QCOMPARE(prompts.names(), asked);
    QCOMPARE(window.libraryInfo.path(), opened == QLatin1String("pending") ? pendingPath
                                        : opened == QLatin1String("last")  ? lastPath
                                                                           : QString());
    // A missing last library is named by file name only, and its setting is left in place.
    if (last == QLatin1String("missing")) {
        QCOMPARE(prompts.asked.first().text,
                 QStringLiteral("Unable to open the default database \"Ritten 2026.kvdl\"."));
        // The setting stays for the next start.
        QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), lastPath);
    }
}

// ---- quitting ------------------------------------------------------------------------------

void TestWindowDevices::quitWhenBusy_data()
{
    // What keeps the window busy: an operation of the panel or a running import.
    QTest::addColumn<QString>("busy"); // "panel" or "import"
    QTest::addColumn<bool>("library");
    QTest::addColumn<int>("answer");
    // viaClose: closing the window instead of calling quitApplication, which shows the same box.
    QTest::addColumn<bool>("viaClose");
    QTest::newRow("busy panel, Cancel") << "panel" << true << 0 << false;
    QTest::newRow("busy panel, box closed, window close") << "panel" << false << -1 << true;
    QTest::newRow("busy panel, Quit anyhow") << "panel" << true << 1 << false;
    QTest::newRow("busy panel without library, Quit anyhow") << "panel" << false << 1 << true;
    QTest::newRow("import running, Cancel") << "import" << true << 0 << false;
    QTest::newRow("import running, Quit anyhow") << "import" << true << 1 << true;
}

// Both ways of quitting ask the busy box; Cancel or closing the box changes nothing, Quit anyhow
// closes the library, stops device detection and saves the window size.
void TestWindowDevices::quitWhenBusy()
{
    QFETCH(QString, busy);
    QFETCH(bool, library);
    QFETCH(int, answer);
    QFETCH(bool, viaClose);

    const QString path = newPath(QStringLiteral("own"));
    QVERIFY(belongsTo(path, KeyId));
    // Row count before any import, for the cancelled and the stopped import.
    const int before = rowCount(path);
    Prompts prompts;
    prompts.answers = {answer};
    Rig rig;
    Window &window = *rig.window;
    // Set so the test can check that quitting does not forget the last library.
    QSettings().setValue(QStringLiteral("defaultlib"), path);
    if (library)
        QVERIFY(window.libraryOpen(path));
    // Shown so close() delivers a real close event and isVisible tells whether the window stayed.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    TestDevicePanel *panel = rig.installPanel();
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    // The import waits at its start until the question is answered, so it certainly runs
    // when asked about. One that is quit must still run when stopped: that one is long.
    ImportHold hold(window.importer());
    if (busy == QLatin1String("panel")) {
        panel->beginOperation();
    } else {
        // 20000 trips when the import is quit, so it still runs when stopped; 200 when cancelled,
        // so the count can be checked after it ends.
        window.importer()->setRecords(manyTrips(answer == 1 ? 20000 : 200));
        QVERIFY(window.importer()->startImport());
        QVERIFY(hold.waitUntilHeld(Wait));
        // Releases the import when the box appears, then lets the queued answer decide with -2.
        prompts.onAsk = [&hold](const kvPromptRequest &) {
            hold.release();
            return -2;
        };
    }

    if (viaClose)
        window.close();
    else
        window.quitApplication();

    QCOMPARE(prompts.names(), QStringList{"busy"});
    const kvPromptRequest &box = prompts.asked.first();
    QCOMPARE(box.title, QStringLiteral("Korvane Desktop"));
    QCOMPARE(box.text, QStringLiteral("Korvane Desktop is currently processing information.\n\n"
                                      "Quitting Korvane Desktop now might result in loss of "
                                      "important data!"));
    QCOMPARE(box.buttons.at(0).text, QStringLiteral("Cancel"));
    QCOMPARE(box.buttons.at(1).text, QStringLiteral("Quit anyhow"));
    QCOMPARE(box.defaultButton, 0);

    const QSettings settings;
    // Not quitting: the window, the library and device detection run on, and no window size is
    // saved.
    if (answer != 1) {
        // Nothing changed: the window, the library and the device detection run on.
        QVERIFY(window.isVisible());
        QCOMPARE(window.libraryInfo.isOpen(), library);
        QVERIFY(window.deviceApi()->isRunning());
        QVERIFY(!settings.contains(QStringLiteral("MainWindow/size")));
        QCOMPARE(settings.value(QStringLiteral("defaultlib")).toString(), path);
        // A cancelled quit lets the import finish and write all 200 records.
        if (busy == QLatin1String("import")) {
            QVERIFY(finished.wait(Wait) || finished.size() == 1);
            QVERIFY(window.libraryClose());
            QCOMPARE(rowCount(path), before + 200);
        }
        return;
    }
    // Quitting closed the library, stopped detection and the import, and saved the window size.
    QVERIFY(!window.libraryInfo.isOpen());
    QVERIFY(!window.deviceApi()->isRunning());
    QVERIFY(!window.importer()->isRunning());
    QVERIFY(settings.contains(QStringLiteral("MainWindow/size")));
    // Only a library the user closed is forgotten; none was opened here.
    QCOMPARE(settings.value(QStringLiteral("defaultlib")).toString(), path);
    // A stopped import was rolled back.
    QCOMPARE(rowCount(path), before);
}

// The Lumet unit is mid-read when quit is asked: the first answer, 0, cancels and detection runs
// on; the second, 1, quits.
void TestWindowDevices::quitWithUnitMidAction()
{
    Prompts prompts;
    prompts.answers = {0, 1};
    Rig rig;
    Window &window = *rig.window;
    auto unit = lmUnit();
    // Banks are filled and pacing turned on so the read started below is still running when quit
    // is asked.
    unit->fillBanks(1, 3);
    auto bridge = rig.backend->plug(Device_Api::LmPortDescription, unit);
    QVERIFY(rig.waitForPanel());
    unit->setPacing(true, true);
    QVERIFY(window.deviceApi()->readLmBanks());
    // Waits until the device API reports the read as busy, so the box asks about the device and
    // not about the library.
    QTRY_VERIFY(window.deviceApi()->isBusy());

    window.quitApplication();
    QCOMPARE(prompts.names(), QStringList{"busy"});
    QCOMPARE(prompts.asked.first().text,
             QStringLiteral("Korvane Desktop is currently communicating \nwith a connected "
                            "Korvane device.\n\nQuitting Korvane Desktop now might result in "
                            "loss of important data!"));
    QVERIFY(window.deviceApi()->isRunning());

    // "Quit anyhow" returns while the unit is still in the middle of its read.
    window.quitApplication();
    QCOMPARE(prompts.names(), (QStringList{"busy", "busy"}));
    QVERIFY(!window.deviceApi()->isRunning());
    // No library was opened and init cleared the settings, so quitting stores no last library.
    QVERIFY(!QSettings().contains(QStringLiteral("defaultlib")));
}

KV_TEST_MAIN(TestWindowDevices)
#include "tst_window_devices.moc"
