// The Trelle panel over Device_Api and a simulated unit: log import with the erase after a
// successful import, Trapola lists, manual and online updates (files written one after the
// other), update checks and the unit's failures.
#include "devicelink/device_api.h"
#include "devicepanels/device_trelle.h"
#include "devicepanels/kvbetalicensedialog.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/kvpaneltexts.h"
#include "devicepanels/updateservices.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "support/fakevolumesource.h"
#include "support/hexbuilder.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/panelupdatesite.h"
#include "support/trellerig.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

using namespace kvtest;
using Fault = SimulatedTrelleUnit::Fault;

namespace {

// Upper bound in milliseconds for every QTRY wait on the unit, dialogs and prompts.
constexpr int Timeout = 30000;
// Flash is addressed in 64 KiB blocks: block n starts at n × Block, e.g. TuBlock 26 starts at 26 ×
// 0x10000 = 0x1A0000.
constexpr quint32 Block = 0x10000;
// Blocks where the tests find a written .qri_tu file and where the .qri_wen file of faultMidWrite
// would have gone.
constexpr int TuBlock = 26;
constexpr int RkBlock = 28;

// Prompts are compared to these texts exactly, so any change in the panel's wording breaks the
// tests.
const QString ImportFailedText = QStringLiteral(
    "The log data could not be imported. The database is unchanged and the log data is still on "
    "your Trelle.");
const QString SuccessText =
    QStringLiteral("The update has been successfully loaded to the Trelle.");
const QString FailedText =
    QStringLiteral("The update process failed and your Trelle may not function properly now. "
                   "Please perform this update again.");

// Builds text of exactly size bytes: the tag line, then 18-byte lines of fill, cut at size − 6,
// plus a 6-byte last line. For size 100000 the body is cut to 99994 and the last line brings it to
// 100000. If size − 6 is shorter than the tag line, that line is cut too.
QByteArray firmwareText(const QByteArray &tag, qsizetype size, char fill = '0')
{
    QByteArray text = tag + " eerste regel\r\n";
    while (text.size() < size - 6)
        text += QByteArray(16, fill) + "\r\n";
    text.truncate(size - 6);
    return text + "0424\r\n";
}

// One trip and one radar alert, as the unit logs them.
QByteArray tripLog()
{
    const quint32 lat = 54000000 + 52 * 600000;
    const quint32 lon = 108000000 + 5 * 600000;
    // Both records share the date and position. logImport expects one row in records and one in
    // records_alertbook from this log.
    return dumpPages({dumpRecord({.type = TripSummaryType,
                                  .startWord = timeWord(9, 0, 0),
                                  .dateWord = dateWord(2026, 3, 5),
                                  .timeWord = timeWord(9, 30, 0),
                                  .latitude = lat,
                                  .longitude = lon,
                                  .odometer = 1200}),
                      dumpRecord({.type = RadarType,
                                  .dateWord = dateWord(2026, 3, 5),
                                  .timeWord = timeWord(9, 10, 0),
                                  .latitude = lat,
                                  .longitude = lon,
                                  .speed = 80,
                                  .frequencyWord = 10525})});
}

QString text(QWidget *panel, const QString &name)
{
    auto *label = panel->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

QString componentVersion(Device_Api *api, int type)
{
    const ComponentRecord *record = findType(api->componentRecords(), type);
    // N/A for an absent type matches what the panel shows for a missing component.
    return record ? record->versionText() : QStringLiteral("N/A");
}

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    // "<missing>" makes a missing file fail the comparison with a readable value.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only if the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestDeviceTrelle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonsAndRows_data();
    void buttonsAndRows();
    void logImport_data();
    void logImport();
    void onlineUpdate_data();
    void onlineUpdate();
    void archivesWrittenInOrder();
    void trapolaFromPicker();
    void manualUpdateByTag_data();
    void manualUpdateByTag();
    void faultMidWrite_data();
    void faultMidWrite();
    void onlineUpdateFailures_data();
    void onlineUpdateFailures();
    void lastCheckLabel();
    void betaNotice_data();
    void betaNotice();
    void recheckWhileFetching();

private:
    // A unit with its loader running, the TU module 1.2.3 in its table and, when asked, a
    // log in its ring; the panel over it, initialised.
    void startUnit(bool withLog = false);
    // Texts of all prompts captured so far, in the order they were asked.
    QStringList promptTexts() const;
    int successBoxes() const { return int(promptTexts().count(SuccessText)); }

    QTemporaryDir m_tmp;
    QTemporaryDir m_postal;
    std::unique_ptr<kvImportRecords> m_import;
    std::unique_ptr<TrelleRig> m_rig;
    std::unique_ptr<Device_Trelle> m_panel;
    // Filled by the answerer set in init, one entry per prompt the panel raised.
    QList<kvPromptRequest> m_prompts;
    // The update dialog's download folders present when the success box showed.
    QStringList m_tmpAtSuccess;
    QString m_chosenFile;
    int m_betaAnswer = 1;
};

void TestDeviceTrelle::initTestCase()
{
    // m_tmp was created before TMPDIR changes, so it sits in the original temporary location. On
    // Unix QDir::tempPath follows TMPDIR, so the update folders are made inside m_tmp.
    QVERIFY(m_tmp.isValid());
    // The update dialog's download folders go here, so the test sees them go.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    // 5000 ms is well below the 30000 ms Timeout the tests wait for.
    setNetworkTransferTimeout(5000);
}

void TestDeviceTrelle::init()
{
    QSettings().clear();
    m_prompts.clear();
    m_tmpAtSuccess.clear();
    m_betaAnswer = 1;
    m_import = std::make_unique<kvImportRecords>(QString(), QString(), m_postal.path());
    // Every prompt is recorded and answered with 0. On the success text, the Korvane-* folders
    // present at that moment are listed, which lets onlineUpdate show they were removed before the
    // box appeared.
    kvprompt::setAnswerer([this](const kvPromptRequest &r) {
        m_prompts << r;
        if (r.text == SuccessText)
            m_tmpAtSuccess = QDir(m_tmp.path()).entryList({"Korvane-*"}, QDir::AllEntries);
        return 0;
    });
    // File dialogs are never shown; they return whatever path the test put in m_chosenFile.
    kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) { return m_chosenFile; });
    // The Trapola picker is accepted by clicking its pushButton and its result returned; any other
    // dialog counts as rejected without being shown.
    kvprompt::setDialogRunner([this](QDialog *d) {
        if (auto *picker = qobject_cast<kvloadktl *>(d)) {
            picker->findChild<QPushButton *>("pushButton")->click();
            return picker->result();
        }
        return int(QDialog::Rejected);
    });
}

void TestDeviceTrelle::cleanup()
{
    // The panel goes first because it holds raw pointers to the rig's API and to m_import.
    m_panel.reset();
    m_rig.reset();
    m_import.reset();
    // Clearing the hooks means no lambda capturing this outlives the test function.
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setDialogRunner({});
    // Removes dumps and update copies the panel wrote, so each test starts with an empty user data
    // folder.
    QDir(userDataDir()).removeRecursively();
    // No download folder outlives its update.
    QTRY_COMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
}

void TestDeviceTrelle::startUnit(bool withLog)
{
    m_rig = std::make_unique<TrelleRig>(true);
    m_rig->unit->setUnitTable({SimulatedTrelleUnit::unitEntry(
        4, QByteArray("\x00\x04\x01\x02\x03\x00\x00", 7), "TU-ID")});
    if (withLog)
        m_rig->unit->setListBlock(10, tripLog());
    QVERIFY(m_rig->startAndWait());
    m_panel = std::make_unique<Device_Trelle>(m_import.get(), m_rig->api.get(), nullptr);
    // Every test using startUnit gets an initialised panel with its buttons already in their idle
    // state.
    m_panel->finishedInitializing();
}

QStringList TestDeviceTrelle::promptTexts() const
{
    return kvtest::promptTexts(m_prompts);
}

// ---- panel state -----------------------------------------------------------------------------

void TestDeviceTrelle::buttonsAndRows_data()
{
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<bool>("withLog");
    QTest::addColumn<QStringList>("controls");
    // Without finishedInitializing nothing is enabled, even with a log on the unit.
    QTest::newRow("not initialised") << false << true << QStringList();
    QTest::newRow("idle, log on the unit")
        << true << true << QStringList{"syncLog", "checkForUpdates", "updateTrapola", "autoCheck"};
    QTest::newRow("idle, no log") << true << false
                                  << QStringList{"checkForUpdates", "updateTrapola", "autoCheck"};
}

void TestDeviceTrelle::buttonsAndRows()
{
    QFETCH(bool, initialised);
    QFETCH(bool, withLog);
    QFETCH(QStringList, controls);
    m_rig = std::make_unique<TrelleRig>(true);
    if (withLog)
        m_rig->unit->setListBlock(10, tripLog());
    QVERIFY(m_rig->startAndWait());
    Device_Trelle panel(m_import.get(), m_rig->api.get(), nullptr);
    if (initialised)
        panel.finishedInitializing();

    QCOMPARE(enabledPanelControls(&panel), controls);
    // The id is the type-9 record's id only once the panel is initialised; before that it is
    // empty.
    QCOMPARE(panel.deviceId().toString(),
             initialised ? findType(m_rig->api->componentRecords(), 9)->id().toString()
                         : QString());
    // The unit reports neither module nor list: their rows read N/A once initialised.
    const QString na = initialised ? QStringLiteral("N/A") : QString();
    QCOMPARE(text(&panel, "lab_harmonetVersion"), na);
    QCOMPARE(text(&panel, "lab_lumoraVersion"), na);
    QCOMPARE(text(&panel, "lab_trapolaVersion"), na);

    // The menu follows the buttons it mirrors.
    const QList<QAction *> actions = panel.deviceMenuActions();
    QStringList texts;
    QList<bool> on;
    for (QAction *action : actions) {
        texts << action->text();
        on << action->isEnabled();
    }
    QCOMPARE(texts, (QStringList{"Import log to database", "Check for Trelle software updates...",
                                 "Load Trapola...", "Check for beta updates..."}));
    // The beta action (index 3) follows checkForUpdates, as does the check action.
    QCOMPARE(on, (QList<bool>{controls.contains("syncLog"), controls.contains("checkForUpdates"),
                              controls.contains("updateTrapola"),
                              controls.contains("checkForUpdates")}));
}

// ---- log import ------------------------------------------------------------------------------

void TestDeviceTrelle::logImport_data()
{
    QTest::addColumn<bool>("importFails");
    QTest::newRow("imported, then erased") << false;
    QTest::newRow("import fails, log kept") << true;
}

void TestDeviceTrelle::logImport()
{
    QFETCH(bool, importFails);
    startUnit(true);
    PanelLibrary library(m_import.get());
    // Refusing inserts into the alert table makes the import fail partway, since the radar alert
    // goes there.
    if (importFails)
        QVERIFY(library.refuseInserts("records_alertbook"));
    // The ring is taken before the import to compare against both the dump and the block
    // afterwards.
    const QByteArray ring = m_rig->unit->block(10);
    QSignalSpy started(m_panel.get(), &Device_Base::importToLibraryStarted);
    QSignalSpy finished(m_panel.get(), &Device_Base::importToLibraryFinished);

    m_panel->startLogDataImport();
    // The panel is busy as soon as the call returns and disables every control for the whole
    // operation.
    QVERIFY(m_panel->isBusy());
    QCOMPARE(enabledPanelControls(m_panel.get()), QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->isBusy(), Timeout);

    // The raw read is kept whatever the import's outcome.
    QFile dump(userDataDir() + "/trelle/dump1.bin");
    QVERIFY(dump.open(QIODevice::ReadOnly));
    QCOMPARE(dump.readAll(), ring);
    QCOMPARE(started.size(), 1);
    // At least one finished signal, because the test does not fix how many the import emits.
    QVERIFY(finished.size() >= 1);
    if (importFails) {
        QCOMPARE(promptTexts(), QStringList{ImportFailedText});
        QCOMPARE(library.count("records"), 0);
        QCOMPARE(library.count("records_alertbook"), 0);
        // A failed import never erases: block 10 is unchanged and syncLog stays enabled so the
        // import can be tried again.
        QCOMPARE(m_rig->unit->eraseCount(10), 0);
        QVERIFY(m_rig->unit->block(10) == ring);
        QVERIFY(enabledPanelControls(m_panel.get()).contains("syncLog"));
        return;
    }
    QCOMPARE(promptTexts(), QStringList());
    QCOMPARE(library.count("records"), 1);
    QCOMPARE(library.count("records_alertbook"), 1);
    QCOMPARE(m_rig->unit->eraseCount(10), 1);
    // The erase leaves the whole 64 KiB block at 0xFF, and syncLog drops out because the unit
    // holds no log now.
    QVERIFY(m_rig->unit->block(10) == QByteArray(Block, char(0xFF)));
    QCOMPARE(enabledPanelControls(m_panel.get()),
             (QStringList{"checkForUpdates", "updateTrapola", "autoCheck"}));
    // The imported log is known by its checksum: the same log again is asked about first.
    QCOMPARE(getSetting(kvdb::KeyLastChecksum, QSqlDatabase::database()).toString(),
             importChecksumText(ring));
}

// ---- updates ---------------------------------------------------------------------------------

void TestDeviceTrelle::onlineUpdate_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("TU module package") << "Harmonet 1.3.0";
    QTest::newRow("Trelle software package") << "Trelle software 0.0.160";
}

void TestDeviceTrelle::onlineUpdate()
{
    QFETCH(QString, title);
    startUnit();
    PanelLibrary library(m_import.get());
    // The library file's hash is taken first to show that an update never writes to it.
    const QByteArray libraryBefore = fileHash(library.path());
    const QByteArray tu = firmwareText("TU", 100000);
    const QByteArray software = patternBytes(0x300, 7);
    PanelUpdateSite site;
    site.addSection("trelleos", "0.0.160", "Trelle software 0.0.160", "trelle.trlo.zip");
    site.addSection("tu", "1.3.0", "Harmonet 1.3.0", "harmonet.qri_tu.zip");
    site.addSection("wen", "9.0.0", "Lumora 9.0.0", "lumora.qri_wen.zip");
    site.publish();
    site.putPackage("harmonet.qri_tu.zip", {{"harmonet.qri_tu", tu}});
    // Loaded at 0x80010000, the software lands at flash offset Block; manualUpdateByTag's
    // 0x80020000 lands in block 2, the same 0x80000000 offset.
    site.putPackage("trelle.trlo.zip", {{"trelle.trlo", hexFile(0x80010000, software)}});
    // The unit answers with the new version after the write, so the type-9 record reads 0.0.160.
    m_rig->unit->setSoftwareAnswer("0.0.160");

    m_panel->doCheckForUpdates();
    kvFirmwareUpdateDialog *dialog = m_panel->updateDialog();
    QVERIFY(dialog && dialog->isVisible());
    // loadUpdate picks the row by the title from the data row.
    QVERIFY(loadUpdate(dialog, title));
    // Only the unit's own components are offered (it has no Lumora module).
    QStringList offered = listedUpdates(dialog);
    offered.sort();
    QCOMPARE(offered, (QStringList{"Harmonet 1.3.0", "Trelle software 0.0.160"}));
    QTRY_COMPARE_WITH_TIMEOUT(successBoxes(), 1, Timeout);
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(promptTexts(), QStringList{SuccessText});
    // The unpacked files and the download folder were gone before the box showed.
    QCOMPARE(m_tmpAtSuccess, QStringList());

    if (title.startsWith("Harmonet")) {
        // The TU file lands at block 26 and a copy is kept under the user data folder's updates
        // directory.
        QVERIFY(m_rig->unit->flash().mid(TuBlock * Block, tu.size()) == tu);
        QCOMPARE(readFileBytes(userDataDir() + "/updates/harmonet.qri_tu"), tu);
    } else {
        QVERIFY(m_rig->unit->flash().mid(Block, software.size()) == software);
        QCOMPARE(componentVersion(m_rig->api.get(), 9), QString("0.0.160"));
    }
    // The rows show what the unit reports after the update.
    QCOMPARE(text(m_panel.get(), "lab_kosVersion"), componentVersion(m_rig->api.get(), 9));
    QCOMPARE(text(m_panel.get(), "lab_harmonetVersion"), componentVersion(m_rig->api.get(), 4));
    QCOMPARE(fileHash(library.path()), libraryBefore);
}

// Two archives handed over at once: both files are written, the first before the second.
void TestDeviceTrelle::archivesWrittenInOrder()
{
    startUnit();
    QTemporaryDir downloads;
    // The fills differ and the second file is shorter, so the bytes after it show whether the
    // block was erased between the two writes.
    const QByteArray first = firmwareText("TU", 3000, '1');
    const QByteArray second = firmwareText("TU", 2000, '2');
    QVERIFY(buildZip(downloads.filePath("a.qri_tu.zip"), {{"a.qri_tu", first}}));
    QVERIFY(buildZip(downloads.filePath("b.qri_tu.zip"), {{"b.qri_tu", second}}));
    m_panel->writeUpdatesToTrelle(
        {downloads.filePath("a.qri_tu.zip"), downloads.filePath("b.qri_tu.zip")});
    QTRY_COMPARE_WITH_TIMEOUT(successBoxes(), 1, Timeout);
    QCOMPARE(promptTexts(), QStringList{SuccessText});
    // Each write erased the block; the second one's bytes are what it holds now.
    QCOMPARE(m_rig->unit->eraseCount(TuBlock), 2);
    // Without the second erase, offsets 2000 to 2999 would still hold the first file's bytes; the
    // 8 bytes read there are 0xFF.
    QVERIFY(m_rig->unit->flash().mid(TuBlock * Block, second.size()) == second);
    QVERIFY(m_rig->unit->flash().mid(TuBlock * Block + second.size(), 8) ==
            QByteArray(8, char(0xFF)));
    QCOMPARE(readFileBytes(userDataDir() + "/updates/a.qri_tu"), first);
    QCOMPARE(readFileBytes(userDataDir() + "/updates/b.qri_tu"), second);
    // Clean-up after the last file: nothing of the download is left.
    QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), QStringList());
}

void TestDeviceTrelle::trapolaFromPicker()
{
    startUnit();
    QTemporaryDir folder;
    // The list file is written to disk, and the file dialog answerer returns its path.
    const QByteArray list = SimulatedTrelleUnit::listFile({{26, 4, "NLD"}}, 5000);
    m_chosenFile = folder.filePath("nl.ktl");
    QVERIFY(writeFile(m_chosenFile, list));
    QSignalSpy progress(m_panel.get(), &Device_Base::initProgress);
    // Action 2 is "Load Trapola...": the file dialog gives m_chosenFile and the picker is accepted
    // by the dialog runner from init.
    m_panel->deviceMenuActions().at(2)->trigger();
    QVERIFY(m_panel->isBusy());
    // The first initProgress text announces the write, and it is emitted before the busy operation
    // ends.
    QCOMPARE(progress.at(0).at(0).toString(), QString("Writing Trapola to Trelle"));
    QTRY_COMPARE_WITH_TIMEOUT(successBoxes(), 1, Timeout);
    // The Trapola list is written to block 16, and the row then shows the list's name and version.
    QVERIFY(m_rig->unit->block(16).left(list.size()) == list);
    QCOMPARE(text(m_panel.get(), "lab_trapolaVersion"), QString("NLD2026v4"));
    QVERIFY(!m_panel->isBusy());
}

// The software path is taken for ".trlo" exactly; other names go by the file's header.
void TestDeviceTrelle::manualUpdateByTag_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("written");
    QTest::newRow(".trlo") << "soft.trlo" << true;
    // The suffix test is case-sensitive: ".TRLO" goes by the file's header instead, which is not
    // accepted here, so block 2 stays as it was.
    QTest::newRow(".TRLO") << "soft.TRLO" << false;
}

void TestDeviceTrelle::manualUpdateByTag()
{
    QFETCH(QString, name);
    QFETCH(bool, written);
    startUnit();
    QTemporaryDir folder;
    const QByteArray software = patternBytes(0x200, 3);
    QVERIFY(writeFile(folder.filePath(name), hexFile(0x80020000, software)));
    const QByteArray before = m_rig->unit->block(2);
    m_panel->manualUpdateFromFile(folder.filePath(name));
    // Exactly one prompt ends either case, success or the file error.
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts.size(), 1, Timeout);
    QVERIFY(!m_panel->isBusy());
    if (written) {
        QCOMPARE(promptTexts(), QStringList{SuccessText});
        QVERIFY(m_rig->unit->block(2).left(software.size()) == software);
        return;
    }
    QCOMPARE(m_prompts.at(0).title, QString("Update file error"));
    QCOMPARE(promptTexts(), QStringList{UpdateFileErrorText});
    QVERIFY(m_rig->unit->block(2) == before);
    QCOMPARE(enabledPanelControls(m_panel.get()),
             (QStringList{"checkForUpdates", "updateTrapola", "autoCheck"}));
}

// The unit fails in the middle of the first of two files: one failure box, the second file
// is never written, and the library is untouched.
void TestDeviceTrelle::faultMidWrite_data()
{
    QTest::addColumn<int>("fault");
    QTest::newRow("wrong replies") << int(Fault::WrongReply);
    QTest::newRow("unplugged") << int(Fault::Unplug);
}

void TestDeviceTrelle::faultMidWrite()
{
    QFETCH(int, fault);
    startUnit();
    PanelLibrary library(m_import.get());
    const QByteArray libraryBefore = fileHash(library.path());
    QTemporaryDir downloads;
    QVERIFY(buildZip(downloads.filePath("a.qri_tu.zip"), {{"a.qri_tu", firmwareText("TU", 5000)}}));
    QVERIFY(
        buildZip(downloads.filePath("b.qri_wen.zip"), {{"b.qri_wen", firmwareText("RK", 5000)}}));
    // Three wrong-reply faults, or a single unplug, hit the first file's data writes.
    for (int i = 0; i < (fault == int(Fault::WrongReply) ? 3 : 1); ++i)
        m_rig->unit->addFault(Fault(fault), "<data>", 20);
    QSignalSpy started(m_panel.get(), &Device_Base::importToLibraryStarted);
    QSignalSpy finished(m_panel.get(), &Device_Base::importToLibraryFinished);
    // The initDone count before the write shows below that the unit was detected again after the
    // failure.
    const qsizetype initsBefore = m_rig->initDone->size();
    m_panel->writeUpdatesToTrelle(
        {downloads.filePath("a.qri_tu.zip"), downloads.filePath("b.qri_wen.zip")});
    QTRY_COMPARE_WITH_TIMEOUT(m_prompts.size(), 1, Timeout);
    QCOMPARE(promptTexts(), QStringList{FailedText});
    // The panel's operation had ended when the box showed (the window tells nothing more).
    QVERIFY(!m_panel->isBusy());
    // Exactly one started and one finished signal, even though the operation failed.
    QCOMPARE(started.size(), 1);
    QCOMPARE(finished.size(), 1);
    // Nothing more comes: the unit is found again and the detection goes on.
    if (fault == int(Fault::Unplug)) {
        // An unplugged unit must first be seen as disconnected, then be plugged back in before it
        // can be detected again.
        QTRY_VERIFY_WITH_TIMEOUT(m_rig->disconnected->size() > 0, Timeout);
        m_rig->replug();
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->initDone->size() > initsBefore, Timeout);
    // After the next ping, any late prompt would already have arrived, so the single prompt count
    // is final.
    QVERIFY(m_rig->nextPing());
    QCOMPARE(m_prompts.size(), 1);
    // No erase of the .qri_wen block shows the second file was never started.
    QCOMPARE(m_rig->unit->eraseCount(RkBlock), 0);
    QCOMPARE(fileHash(library.path()), libraryBefore);
    // The downloads are removed even when the write fails.
    QCOMPARE(QDir(downloads.path()).entryList(QDir::Files), QStringList());
}

// The ways an online update fails before anything reaches the unit.
void TestDeviceTrelle::onlineUpdateFailures_data()
{
    // Adds the failure and message columns shared by the panels' update tests.
    addOnlineUpdateFailures();
}

void TestDeviceTrelle::onlineUpdateFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    startUnit();
    PanelLibrary library(m_import.get());
    // Owner data gives the library content whose hash must stay unchanged.
    setSetting(kvdb::KeyOwnerName, "Anna", QSqlDatabase::database());
    const QByteArray libraryBefore = fileHash(library.path());
    const QByteArray flashBefore = m_rig->unit->flash();
    PanelUpdateSite site;
    const QString package = "harmonet.qri_tu.zip";
    site.addSection("tu", "1.3.0", "Harmonet 1.3.0", package);
    site.publish();
    site.prepareFailure(failure, package, firmwareText("TU", 3000));

    m_panel->doCheckForUpdates();
    // On a connection error no catalogue arrives, so there is no update to load and the prompt
    // comes from the check itself.
    if (message != ConnectionErrorText)
        QVERIFY(loadUpdate(m_panel->updateDialog(), "Harmonet 1.3.0"));
    // Compares the whole prompt list, so a second prompt would also fail here.
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{message}, Timeout);
    // A barrier: the unit's next ping came after anything the panel could have sent.
    QVERIFY(m_rig->nextPing());
    QCOMPARE(promptTexts(), QStringList{message});
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(m_rig->unit->eraseCount(TuBlock), 0);
    // The whole flash is unchanged: nothing reached the unit.
    QVERIFY(m_rig->unit->flash() == flashBefore);
    QCOMPARE(fileHash(library.path()), libraryBefore);
}

// ---- update checks ---------------------------------------------------------------------------

void TestDeviceTrelle::lastCheckLabel()
{
    m_rig = std::make_unique<TrelleRig>(true);
    QVERIFY(m_rig->startAndWait());
    {
        // No check stored yet: hidden.
        Device_Trelle panel(m_import.get(), m_rig->api.get(), nullptr);
        // QSettings was cleared in init, so no date is stored and the label is hidden.
        QVERIFY(panel.findChild<QLabel *>("lab_lastUpdated")->isHidden());
    }
    // The stored form comes from lastCheckStoredText and the panel reads it when it is built, so a
    // second panel is made after setting it.
    QSettings().setValue("trellefirmware_update_lastChecked",
                         lastCheckStoredText(QDate(2013, 3, 5)));
    m_panel = std::make_unique<Device_Trelle>(m_import.get(), m_rig->api.get(), nullptr);
    QLabel *label = m_panel->findChild<QLabel *>("lab_lastUpdated");
    QVERIFY(!label->isHidden());
    QCOMPARE(label->text(), QString("Last checked: 5 March 2013"));
    m_panel->finishedInitializing();

    // An automatic check records today even though its dialog stays hidden.
    PanelUpdateSite site;
    site.publish();
    // The check on connect stores today and updates the label even though its dialog is never
    // shown.
    m_panel->checkForUpdatesOnConnect();
    QCOMPARE(QSettings().value("trellefirmware_update_lastChecked").toString(),
             lastCheckStoredText(QDate::currentDate()));
    QCOMPARE(label->text(), lastCheckedLabelText(QDate::currentDate()));
    QVERIFY(!m_panel->updateDialog()->isVisible());

    // Off: no check on connect.
    kvFirmwareUpdateDialog *first = m_panel->updateDialog();
    // With the option off, checkForUpdatesOnConnect builds no new dialog, so updateDialog still
    // returns the same one.
    QSettings().setValue("korvanetrelle_checkforupdates", false);
    m_panel->checkForUpdatesOnConnect();
    QCOMPARE(m_panel->updateDialog(), first);
}

void TestDeviceTrelle::betaNotice_data()
{
    QTest::addColumn<bool>("agreed");
    QTest::newRow("agreed") << true;
    QTest::newRow("declined") << false;
}

void TestDeviceTrelle::betaNotice()
{
    QFETCH(bool, agreed);
    startUnit();
    PanelUpdateSite site;
    site.addSection("trelleos", "0.0.170", "Trelle beta 0.0.170", "beta.trlo.zip");
    // Published under the beta_versions catalogue, which the beta dialog asks for instead of the
    // usual one.
    site.publish("beta_versions");
    // Action 3 is "Check for beta updates...", which shows the notice before any update dialog.
    m_panel->deviceMenuActions().at(3)->trigger();
    auto *notice = m_panel->findChild<kvBetaLicenseDialog *>();
    QVERIFY(notice && notice->isVisible());
    (agreed ? notice->wAccept : notice->wReject)->click();
    QPointer<kvBetaLicenseDialog> gone(notice);
    // The notice is deleted after either button; QPointer turns null once that happens.
    QTRY_VERIFY(!gone);
    // The date of the last check is never a beta check's.
    QVERIFY(!QSettings().contains("trellefirmware_update_lastChecked"));
    if (!agreed) {
        // Declining creates no update dialog.
        QVERIFY(!m_panel->updateDialog());
        return;
    }
    kvFirmwareUpdateDialog *dialog = m_panel->updateDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->catalogueFileName(), QString("beta_versions"));
    QTRY_COMPARE_WITH_TIMEOUT(listedUpdates(dialog), QStringList{"Trelle beta 0.0.170"}, Timeout);
}

// A new check (or the panel's end) while the last one's catalogue is still on its way: the old
// dialog goes quietly.
void TestDeviceTrelle::recheckWhileFetching()
{
    startUnit();
    PanelUpdateSite site;
    site.addSection("tu", "1.3.0", "Harmonet 1.3.0", "harmonet.qri_tu.zip");
    site.publish();
    // Held mode keeps catalogue requests pending, so each check's request stays in flight.
    site.server->setPathMode("/updates/eu/versions", KvTestHttpServer::Held);
    m_panel->checkForUpdatesOnConnect();
    QTRY_COMPARE_WITH_TIMEOUT(site.server->heldCount(), 1, Timeout);
    QPointer<kvFirmwareUpdateDialog> first = m_panel->updateDialog();
    m_panel->doCheckForUpdates();
    // The new check deletes the old dialog at once, within the call.
    QVERIFY(!first);
    QTRY_COMPARE_WITH_TIMEOUT(site.server->heldCount(), 2, Timeout);
    // Destroying the panel while the second request is held must also end its dialog without a
    // prompt.
    m_panel.reset();
    // Runs pending deferred deletes and queued events, so any late prompt would be recorded before
    // the check.
    QVERIFY(kvtest::drainPostedEvents());
    QCOMPARE(promptTexts(), QStringList());
}

KV_TEST_MAIN(TestDeviceTrelle)
#include "tst_device_trelle.moc"
