// The three device panels as far as the window uses them: identity and initialised flag from
// the unit's component list, the version rows, the owner rows of the open library, the button
// rule and the device menu. Each runs over Device_Api with a simulated unit.
#include "devicelink/device_api.h"
#include "devicelink/flashcontent.h"
#include "devicepanels/device_lm.h"
#include "devicepanels/device_trelle.h"
#include "devicepanels/device_zrt.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/threadsafespy.h"
#include "support/trellerig.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

constexpr int Wait = 15000;

// Returns the named label's text, or "<no name>" when the panel has no such label, so a missing
// label fails a QCOMPARE with a readable value instead of dereferencing null.
QString text(QWidget *panel, const QString &name)
{
    auto *label = panel->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

bool enabled(QWidget *panel, const QString &name)
{
    // A control counts as enabled only if the panel has it and it is enabled; a missing widget
    // reads as disabled.
    auto *w = panel->findChild<QWidget *>(name);
    return w && w->isEnabled();
}

// The result keeps a fixed order: the four buttons as listed in the array, then "autoCheck".
// Expected lists in the tests must follow that order, e.g. a ZRT key with a log gives syncLog,
// checkForUpdates, updateTrapola, autoCheck.
QStringList enabledControls(QWidget *panel)
{
    QStringList on;
    for (const char *name : {"syncLog", "emptyLM", "checkForUpdates", "updateTrapola"}) {
        if (enabled(panel, name))
            on << name;
    }
    // findChild without a name returns whichever QCheckBox it finds first.
    auto *box = panel->findChild<QCheckBox *>();
    if (box && box->isEnabled())
        on << "autoCheck";
    return on;
}

// The eight owner labels are shown or hidden together.
QList<bool> ownerVisibility(QWidget *panel)
{
    // One entry per name, in array order; a label the panel lacks counts as hidden.
    QList<bool> shown;
    for (const char *name : {"__lab1", "__lab2", "__lab3", "__lab4", "lab_ownerName",
                             "lab_ownerCarBrand", "lab_ownerCarModel", "lab_ownerCarLicense"}) {
        auto *label = panel->findChild<QLabel *>(name);
        shown << (label && !label->isHidden());
    }
    return shown;
}

// A library on the default connection with owner data (the settings table is all it needs).
class OwnerLibrary
{
public:
    OwnerLibrary()
    {
        // The open result goes unchecked; the settings table holds the four owner values that
        // updateLibraryInfo(true) reads.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE");
        db.setDatabaseName(m_dir.filePath("owner.kvdl"));
        db.open();
        createTable("settings", db);
        setSetting(kvdb::KeyOwnerName, "Anna de Vries", db);
        setSetting(kvdb::KeyOwnerCarBrand, "Volvo", db);
        setSetting(kvdb::KeyOwnerCarType, "V70", db);
        setSetting(kvdb::KeyOwnerLicense, "12-AB-34", db);
    }
    ~OwnerLibrary()
    {
        // Closing and removing the default connection lets the next OwnerLibrary add it again
        // under the same name.
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }

private:
    // Constructed before the constructor body runs, so filePath is usable there; the database file
    // is deleted along with it.
    QTemporaryDir m_dir;
};

// Saves a picture of a panel when KV_SNAPSHOT_DIR names a folder (to look at by hand).
void snapshot(Device_Base *panel, const QString &name)
{
    const QString dir = qEnvironmentVariable("KV_SNAPSHOT_DIR");
    // An unset or empty variable returns here, so ordinary runs write no pictures.
    if (dir.isEmpty())
        return;
    // A fresh library fills the owner rows for the picture; it closes when snapshot returns, while
    // the rows stay shown.
    OwnerLibrary library;
    panel->updateLibraryInfo(true);
    panel->resize(1000, 760);
    // grab renders the widget off screen, so the panel need not be shown.
    panel->grab().save(dir + "/" + name + ".png");
}

void checkOwnerRows(Device_Base *panel)
{
    // Precondition: the panel has not yet been told about a library, so all eight rows start
    // hidden.
    QCOMPARE(ownerVisibility(panel), QList<bool>(8, false));
    {
        // The library lives only in this block. The later updateLibraryInfo(false) therefore runs
        // with no database open, so hiding the rows must not read it.
        OwnerLibrary library;
        panel->updateLibraryInfo(true);
        QCOMPARE(ownerVisibility(panel), QList<bool>(8, true));
        QCOMPARE(text(panel, "lab_ownerName"), QString("Anna de Vries"));
        QCOMPARE(text(panel, "lab_ownerCarBrand"), QString("Volvo"));
        QCOMPARE(text(panel, "lab_ownerCarModel"), QString("V70"));
        QCOMPARE(text(panel, "lab_ownerCarLicense"), QString("12-AB-34"));
    }
    // Hidden rows keep their texts.
    panel->updateLibraryInfo(false);
    QCOMPARE(ownerVisibility(panel), QList<bool>(8, false));
    QCOMPARE(text(panel, "lab_ownerCarBrand"), QString("Volvo"));
}

QByteArray zrtKey()
{
    // Two component entries and one list entry. The panel's device id, version rows and Trapola
    // row in zrtPanel come from these.
    return zrtSystemFile({zrtComponentEntry(11, QByteArray("\x00\x04\x01\x02\x1f\x00\x70", 7),
                                            QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)),
                          zrtComponentEntry(10, QByteArray("\x00\x01\x02\x00\x05\x00\x00", 7),
                                            QByteArray("\x09\x09\x09\x09\x09\x09\x09\x09", 8)),
                          zrtListEntry(12, 3, "AB")});
}

} // namespace

class TestDevicePanels : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void zrtPanel_data();
    void zrtPanel();
    void lmPanel_data();
    void lmPanel();
    void trellePanel();
    void flashContentTexts_data();
    void flashContentTexts();
    void optionFollowsSetting();

private:
    // Handed to kvImportRecords as its folder and shared by every test function, because the
    // member lives as long as the test object.
    QTemporaryDir m_postal;
    std::unique_ptr<kvImportRecords> m_import;
};

void TestDevicePanels::init()
{
    // Clears stored settings so options such as the auto-check box start from their defaults in
    // each test function.
    QSettings().clear();
    // Rebuilt before each test function and destroyed in cleanup, so no import state carries over
    // between rows.
    m_import = std::make_unique<kvImportRecords>(QString(), QString(), m_postal.path());
}

void TestDevicePanels::cleanup()
{
    m_import.reset();
}

void TestDevicePanels::zrtPanel_data()
{
    QTest::addColumn<bool>("mileageLog");
    // The rows differ only in whether a mileage log file sits on the volume.
    QTest::newRow("key with a mileage log") << true;
    QTest::newRow("key without a mileage log") << false;
}

void TestDevicePanels::zrtPanel()
{
    QFETCH(bool, mileageLog);
    auto backend = std::make_shared<SimBridgeBackend>();
    // Not deleted here; it is passed to the API through setVolumeSource.
    auto *volumes = new FakeVolumeSource;
    const QString root = volumes->mount("e", false);
    QVERIFY(writeZrtSystemFile(root, zrtKey()));
    if (mileageLog)
        QVERIFY(writeFileAt(root, ".Korvane/mileagelog", "MIL" + QByteArray(48, '\x11')));
    Device_Api api(nullptr, backend);
    api.setVolumeSource(volumes);
    // The spy is made before start so an initDone emitted during detection is counted.
    QSignalSpy initDone(&api, &Device_Api::initDone);
    api.start();
    // QTRY runs the event loop until exactly one initDone has arrived or Wait milliseconds have
    // passed.
    QTRY_COMPARE_WITH_TIMEOUT(initDone.size(), 1, Wait);

    // Before finishedInitializing the panel reports no id and enables nothing, whatever the unit
    // holds.
    Device_ZRT panel(m_import.get(), &api, nullptr);
    QCOMPARE(panel.objectName(), QString("kvDeviceView"));
    QVERIFY(!panel.isInitialized());
    QCOMPARE(panel.deviceId(), QVariant(QString()));
    QCOMPARE(enabledControls(&panel), QStringList());
    QCOMPARE(panel.manualUpdateFileFilter(), QString("*.kvsu *.qri_wen *.qri_tu *.tlx"));
    checkOwnerRows(&panel);

    // Identity, version rows and button state are only filled in from the API's component records
    // once this is called.
    panel.finishedInitializing();
    QVERIFY(panel.isInitialized());
    QVERIFY(!panel.isBusy());
    QCOMPARE(panel.deviceId(), QVariant(QString("1.2.3.4.5.6.7.8")));
    QCOMPARE(text(&panel, "lab_kosVersion"), api.componentRecords().at(0).versionText());
    QCOMPARE(text(&panel, "lab_harmonetVersion"), api.componentRecords().at(1).versionText());
    // No component on the key feeds the Lumora row, so it reads N/A.
    QCOMPARE(text(&panel, "lab_lumoraVersion"), QString("N/A"));
    QCOMPARE(text(&panel, "lab_trapolaVersion"), QString("AB12v3"));
    QCOMPARE(text(&panel, "lab_displayStatus"), QString());
    QStringList expected{"checkForUpdates", "updateTrapola", "autoCheck"};
    if (mileageLog)
        expected.prepend("syncLog");
    QCOMPARE(enabledControls(&panel), expected);

    // The menu has four actions in this order; action 0 mirrors the syncLog button's enabled
    // state.
    const QList<QAction *> actions = panel.deviceMenuActions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QString("Import log to database"));
    QCOMPARE(actions.at(1)->text(), QString("Check for ZRT software updates..."));
    QCOMPARE(actions.at(2)->text(), QString("Load Trapola..."));
    QCOMPARE(actions.at(3)->text(), QString("Check for beta updates..."));
    QCOMPARE(actions.at(0)->isEnabled(), mileageLog);
    QSignalSpy importAsked(&panel, &Device_Base::importLogData);
    // Qt ignores trigger() on a disabled QAction, so importLogData is emitted only in the row with
    // a log.
    actions.at(0)->trigger();
    QCOMPARE(importAsked.size(), mileageLog ? 1 : 0);
    snapshot(&panel, "device_zrt");
    // Shut down before api leaves scope, while the panel still exists.
    api.shutdown();
}

void TestDevicePanels::lmPanel_data()
{
    QTest::addColumn<bool>("mileageLog");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("controls");
    // With a log, emptyLM is enabled and updateTrapola is not; the empty memory is the other way
    // round. The status text is the flashContentText for what the memory holds.
    QTest::newRow("memory with a mileage log")
        << true << "MileageLog data"
        << QStringList{"syncLog", "emptyLM", "checkForUpdates", "autoCheck"};
    QTest::newRow("empty memory") << false << "Empty"
                                  << QStringList{"checkForUpdates", "updateTrapola", "autoCheck"};
}

void TestDevicePanels::lmPanel()
{
    QFETCH(bool, mileageLog);
    QFETCH(QString, status);
    QFETCH(QStringList, controls);

    auto backend = std::make_shared<SimBridgeBackend>();
    auto unit = std::make_shared<SimulatedLmUnit>();
    // The geometry, the single component and the identity are what the id and version rows are
    // checked against below.
    unit->setGeometry(0, 3, 16, 240);
    SimulatedLmUnit::Component kos{1, {7, 2, 2, 1, 12, 0, 0x17}, {9, 9, 9, 9, 1, 2, 3, 4}};
    unit->setComponentTable({kos});
    unit->setIdentity(QByteArray::fromHex("0102030405060708"));
    if (mileageLog)
        unit->fillBanks(1, 2);
    Device_Api api(nullptr, backend);
    // Waited on through qWaitFor polling its size, not through QTRY on a QSignalSpy.
    ThreadSafeSpy initDone(&api, &Device_Api::initDone);
    // The unit is plugged on the LM port before start, so the first detection finds it; bridge
    // stays in scope for the whole test.
    auto bridge = backend->plug(Device_Api::LmPortDescription, unit);
    api.start();
    QVERIFY(QTest::qWaitFor([&] { return initDone.size() >= 1; }, Wait));

    Device_Lm panel(m_import.get(), &api, nullptr);
    // Before initialising, both halves of the colon-joined id are empty.
    QCOMPARE(panel.deviceId(), QVariant(QString(":")));
    QCOMPARE(enabledControls(&panel), QStringList());
    QCOMPARE(panel.manualUpdateFileFilter(),
             QString("*.qrx *.qri *.qri_wen *.qri_tu *.qri_lm *.lm03"));
    checkOwnerRows(&panel);

    panel.finishedInitializing();
    // The main unit's identifier first, then the Lumet firmware's.
    QCOMPARE(panel.deviceId(), QVariant(QString("9.9.9.9.1.2.3.4:1.2.3.4.5.6.7.8")));
    // Unlike the ZRT key, the KOS row comes from record 1 and the Lumet row from record 0.
    QCOMPARE(text(&panel, "lab_kosVersion"), api.componentRecords().at(1).versionText());
    QCOMPARE(text(&panel, "lab_lumetVersion"), api.componentRecords().at(0).versionText());
    QCOMPARE(text(&panel, "lab_harmonetVersion"), QString("N/A"));
    QCOMPARE(text(&panel, "lab_displayStatus"), status);
    QCOMPARE(enabledControls(&panel), controls);
    QCOMPARE(panel.deviceMenuActions().at(0)->isEnabled(), mileageLog);
    snapshot(&panel, "device_lm");
    api.shutdown();
}

void TestDevicePanels::trellePanel()
{
    TrelleRig rig(true);
    QVERIFY(rig.startAndWait());
    Device_Trelle panel(m_import.get(), rig.api.get(), nullptr);
    QCOMPARE(panel.deviceId(), QVariant(QString()));
    QCOMPARE(enabledControls(&panel), QStringList());
    QCOMPARE(panel.manualUpdateFileFilter(), QString("*.trlo *.qri_wen *.qri_tu"));
    checkOwnerRows(&panel);
    // The Trelle panel has no display status label at all; text() would return its "<no ...>"
    // marker.
    QVERIFY(!panel.findChild<QLabel *>("lab_displayStatus"));

    panel.finishedInitializing();
    // The Trelle panel's id and KOS row come from the record of component type 9.
    const ComponentRecord *own = findType(rig.api->componentRecords(), 9);
    QVERIFY(own);
    QCOMPARE(panel.deviceId(), QVariant(own->id().toString()));
    QCOMPARE(text(&panel, "lab_kosVersion"), own->versionText());
    QCOMPARE(text(&panel, "lab_lumoraVersion"), QString("N/A"));
    // The unit holds no log data.
    QCOMPARE(enabledControls(&panel),
             (QStringList{"checkForUpdates", "updateTrapola", "autoCheck"}));
    QVERIFY(!panel.deviceMenuActions().at(0)->isEnabled());
    snapshot(&panel, "device_trelle");
}

void TestDevicePanels::flashContentTexts_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Codes -1, 5 and 14 fall outside the known set and read Unknown; codes 2 and 4 share the same
    // text.
    QTest::newRow("-1") << -1 << "Unknown";
    QTest::newRow("0") << 0 << "Empty";
    QTest::newRow("1") << 1 << "MileageLog data";
    QTest::newRow("2") << 2 << "Trapola data";
    QTest::newRow("3") << 3 << "Trapola data (demo)";
    QTest::newRow("4") << 4 << "Trapola data";
    QTest::newRow("5") << 5 << "Unknown";
    QTest::newRow("6") << 6 << "QRI QX-01/QX-02 KOS update";
    QTest::newRow("9") << 9 << "QRI QX-03 KOS update (demo)";
    QTest::newRow("10") << 10 << "TU firmware";
    QTest::newRow("11") << 11 << "WEN firmware";
    QTest::newRow("13") << 13 << "QRI Sounds (demo)";
    QTest::newRow("14") << 14 << "Unknown";
}

void TestDevicePanels::flashContentTexts()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    // Static, so no unit or panel is needed.
    QCOMPARE(Device_Lm::flashContentText(code), text);
}

void TestDevicePanels::optionFollowsSetting()
{
    // The API is never started; the checkbox only reads and writes QSettings.
    Device_Api api(nullptr, std::make_shared<SimBridgeBackend>());
    Device_ZRT panel(m_import.get(), &api, nullptr);
    auto *box = panel.findChild<QCheckBox *>();
    QVERIFY(box->isChecked()); // default on
    // Unchecking writes the setting at once, before any other call.
    box->setChecked(false);
    QCOMPARE(QSettings().value("device3_checkforupdates"), QVariant(false));
    QSettings().setValue("device3_checkforupdates", true);
    // updateOptions reads the setting back into the box, so a change made elsewhere shows up.
    panel.updateOptions();
    QVERIFY(box->isChecked());
}

KV_TEST_MAIN(TestDevicePanels)
#include "tst_device_panels.moc"
