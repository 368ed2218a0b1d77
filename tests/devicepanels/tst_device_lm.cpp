// The Lumet panel standing alone over Device_Api and the simulated LM unit: the log import
// with its duplicate check and erase, the button rule, the question boxes, online updates from
// a local update server, Trapola lists from the picker, manual files and firmware, and picked
// files that are FIFOs.
#include "devicelink/device_api.h"
#include "devicelink/flashcontent.h"
#include "devicelink/lm_layer.h"
#include "devicepanels/device_lm.h"
#include "devicepanels/kvbetalicensedialog.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvlicensedialog.h"
#include "devicepanels/kvlmupdatewizard.h"
#include "devicepanels/kvlmupdatewizardpage1.h"
#include "devicepanels/kvloadsoundsktl.h"
#include "devicepanels/kvpaneltexts.h"
#include "devicepanels/updateservices.h"
#include "library/devicecoordinates.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "support/fifotrap.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lmrig.h"
#include "support/logrecordbuilder.h"
#include "support/otherimport.h"
#include "support/panelprobe.h"
#include "support/triplogbuilder.h"
#include "support/zipbuilder.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTranslator>

#include <memory>

using namespace kvtest;

namespace {

// Every wait in these tests uses this one budget from the rig, so a slow simulated unit makes all
// of them time out together rather than a few at random.
constexpr int Wait = LmRig::Wait;

// The texts below are compared character for character with the prompts the answerer records. If
// the panel's wording changes, the text here must change too, or waitForPrompt runs until Wait and
// fails.
const QString ImportFailedText = QStringLiteral(
    "The log data could not be imported. The database is unchanged and the log data is still on "
    "your Lumet.");
const QString ClearAfterImportText =
    QStringLiteral("The log data has been successfully imported to the Korvane Desktop.\n\nIs it "
                   "okay to erase the "
                   "original log data on your Lumet");
const QString DuplicateText = QStringLiteral(
    "The log data stored on this Lumet has already been imported. Importing the log data again "
    "could create duplicate entries.\n\nDo you want to proceed anyhow?");
const QString ClearLmText = QStringLiteral(
    "Make sure that important information, such as your Mileage Log data, has been imported to "
    "the Korvane Desktop before erasing data from your Lumet.");
const QString EraseBeforeText = QStringLiteral(
    "Your Lumet already contains data. This will be erased by performing the update. Make sure "
    "that important information, such as your Mileage Log data, has been imported to the Korvane "
    "Desktop before you continue.");
const QString SuccessText = QStringLiteral("The update has been successfully loaded to the Lumet.");
const QString FileErrorText = QStringLiteral("The update file can not be used.");
const QString DownloadFailedText = QStringLiteral(
    "The update could not be downloaded. Please check your internet connection and try again.");
const QString ConnectionText = QStringLiteral(
    "The Korvane Desktop cannot check for software updates at this moment, since it is not "
    "possible to connect with the server. Please make sure your internet connection is active "
    "or try again later.");
const QString LicenceFailedText = QStringLiteral(
    "The license agreement of this update could not be downloaded. The update cannot be "
    "installed without it. Please check your internet connection and try again.");

// A fixed position: each coordinate is its offset plus whole degrees (52 and 5) times
// UnitsPerDegree. Every trip in mileageDump ends here.
constexpr quint32 Lat = kvcoord::LatitudeOffset + 52 * kvcoord::UnitsPerDegree;
constexpr quint32 Lon = kvcoord::LongitudeOffset + 5 * kvcoord::UnitsPerDegree;

// A one-page mileage-log dump of `trips` trips; `seed` changes the first record (and so the
// import checksum of the first 100 bytes) only.
QByteArray mileageDump(int trips, quint32 seed = 0)
{
    // Trip i starts i hours after the start and lasts 1200 seconds. Its third value is 1000 +
    // 20·i, plus seed for the first trip only. For example, three trips with seed 5 give 1005,
    // 1020 and 1040.
    QList<QByteArray> records;
    const QDateTime start(QDate(2026, 5, 4), QTime(8, 0));
    for (int i = 0; i < trips; ++i) {
        const QDateTime from = start.addSecs(i * 3600);
        records << dumpRecord(tripSummary(from, from.addSecs(1200),
                                          quint32(1000 + i * 20 + (i == 0 ? seed : 0)), Lat, Lon));
    }
    // The records are packed into the page layout that setBankData expects of a unit's log bank.
    return dumpPages(records);
}

// A dump whose import checksum is a lone surrogate, which the settings table cannot hold as
// one character.
QByteArray surrogateDump()
{
    // Each seed changes only the first trip, so it changes only the checksum of the first 100
    // bytes. The scan keeps the first dump whose checksum character is a surrogate. It returns an
    // empty dump if none of the 100000 seeds gives one, and the caller's QVERIFY(!dump.isEmpty())
    // catches that.
    for (quint32 seed = 0; seed < 100000; ++seed) {
        const QByteArray dump = mileageDump(4, seed);
        if (QChar::isSurrogate(importChecksum(dump.left(100))))
            return dump;
    }
    return {};
}

// A QRI KOS update file of one 32 KiB block ("QRI" + the block count at offset 5).
QByteArray kosUpdateFile()
{
    // The six header bytes are followed by filler up to exactly 32768 bytes, so a test can compare
    // the first 32768 bytes of bank 1 with the whole file.
    QByteArray data("QRI**1");
    data += QByteArray(32768 - data.size(), '\x5a');
    return data;
}

QByteArray trapolaFile()
{
    // The three-byte "KTL" tag plus 4000 filler bytes make 4003 bytes. The tests compare that many
    // leading bytes of bank 1, because the bank can be larger than the file.
    return QByteArray("KTL") + QByteArray(4000, '\x21');
}

int rowCount(const QString &table)
{
    // The query runs on the default connection that openLibrary opened.
    QSqlQuery q(QSqlDatabase::database());
    q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(table));
    // Returns -1 when the query gives no row, for example when no library is open. A missing table
    // then fails a comparison with 0 instead of passing it.
    return q.next() ? q.value(0).toInt() : -1;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // True only if the file opened and every byte was written. Empty data writes 0 of 0 bytes and
    // still counts as success, which the "empty file" row of pickerWrites relies on.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file reads as empty, so a comparison with expected bytes fails
    // rather than aborting the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The panel with its content code open to the test.
class LmPanel : public Device_Lm
{
public:
    using Device_Lm::Device_Lm;
    using Device_Lm::setFlashContent;
};

// The update server of one test, "updatepath" of the "services" file aimed at it, offering
// one Lumet entry (with a licence) for the rig's unit.
struct Site
{
    // root is the folder the test server serves, and the zip is built there. config holds only the
    // services file the product is pointed at.
    QTemporaryDir root;
    QTemporaryDir config;
    std::unique_ptr<KvTestHttpServer> server;

    static constexpr char PackagePath[] = "/updates/eu/packages/lm3.zip";
    static constexpr char LicencePath[] = "/updates/eu/licenses/lumet.html";

    // The server listens before the services file is written, because the file needs the server's
    // base URL. The tests expect the product's requests to arrive under /updates/eu.
    explicit Site(bool licence = true)
    {
        server = std::make_unique<KvTestHttpServer>(root.path());
        server->listen();
        QFile services(config.filePath("services"));
        services.open(QIODevice::WriteOnly);
        services.write("updatepath=" + server->baseUrl().toLatin1() + "/updates\n");
        services.close();
        setServicesFilePath(services.fileName());
        QByteArray catalogue = "[lm3]\nlatest-version=9.0.0\ntitle=Lumet update\n"
                               "release_notes=%1/notes/lm3.html\npath=%1/packages/lm3.zip\n";
        // Site(false) leaves out the license key, so that entry offers no license. onlineFirmware
        // uses it for its firmware entry.
        if (licence)
            catalogue += "license=%1/licenses/lumet.html\n";
        server->putFile("/updates/eu/versions", catalogue);
        server->putFile("/updates/eu/notes/lm3.html", "<p>Notes</p>");
        server->putFile(LicencePath, "<p>Licence of the Lumet update</p>");
    }
    // Clearing the path on destruction stops the next test from reading a services file whose
    // server is already gone.
    ~Site() { setServicesFilePath({}); }

    // The package: a zip of one entry named like the archive without ".zip".
    bool setPackage(const QList<ZipEntry> &entries)
    {
        // The zip is built on disk first, and its bytes are then served at PackagePath. The result
        // is false if either step fails, and the callers' QVERIFY catches that.
        const QString zip = root.filePath("lm3.zip");
        if (!buildZip(zip, entries))
            return false;
        return server->putFile(PackagePath, readFile(zip));
    }
};

} // namespace

// Each test builds its own LmRig (the simulated unit and its Device_Api) and a connected LmPanel.
// The dialog and prompt hooks set in init stand in for the user: they record every question and
// answer it from m_answers.
class TestDeviceLm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void importThenEraseOrRepeat_data();
    void importThenEraseOrRepeat();
    void logImportedMeanwhileIsAskedAgain_data();
    void logImportedMeanwhileIsAskedAgain();
    void failedImport_data();
    void failedImport();
    void buttonRule_data();
    void buttonRule();
    void questionOpenOnce();
    void importFirstBeforeCheck_data();
    void importFirstBeforeCheck();
    void automaticCheck_data();
    void automaticCheck();
    void lastCheckLabel_data();
    void lastCheckLabel();

    void onlineUpdate_data();
    void onlineUpdate();
    void onlineUpdateFailures_data();
    void onlineUpdateFailures();
    void onlineFirmware_data();
    void onlineFirmware();
    void betaCheck();
    void writeInterrupted_data();
    void writeInterrupted();

    void refusedErase();
    void manualUpdate_data();
    void manualUpdate();
    void manualRouting_data();
    void manualRouting();
    void pickerWrites_data();
    void pickerWrites();
    void pickedFifoIsRefused_data();
    void pickedFifoIsRefused();
    void rendering_data();
    void rendering();

private:
    // A temporary library on the default connection and its two models on the import thread.
    void openLibrary();
    void closeLibrary();
    std::unique_ptr<LmPanel> connectedPanel(LmRig &rig);
    QStringList promptTexts() const;
    bool waitForPrompt(const QString &text);
    int promptCount(const QString &text) const;
    // Runs an update check on request and presses Load on the first offer.
    kvFirmwareUpdateDialog *checkAndLoad(LmPanel *panel);

    // initTestCase aims TMPDIR here, and cleanup requires it to be empty, so every download folder
    // must be removed by the end of each test.
    QTemporaryDir m_tmp;   // the temporary folder the product sees
    QTemporaryDir m_files; // files the test hands to the panel
    // Handed to kvImportRecords as its third argument in init. No test reads it.
    QTemporaryDir m_postal;
    // Each library file gets a new name in this folder (see openLibrary), so files from earlier
    // tests stay where they are.
    QTemporaryDir m_libraryDir;
    QString m_libraryPath;
    // The import object is recreated in init and destroyed in cleanup before the library closes,
    // because it holds pointers to m_trips and m_alerts.
    std::unique_ptr<kvImportRecords> m_import;
    std::unique_ptr<kvTableModel> m_trips;
    std::unique_ptr<kvTableModel> m_alerts;

    // Every prompt seen since init (or since a test cleared it), in the order it was asked.
    // promptTexts, promptCount and waitForPrompt all read this list.
    QList<kvPromptRequest> m_prompts;
    QHash<QString, int> m_answers; // prompt text -> clicked index (default 0)
    QString m_pickedFile;
    QString m_pickerButton; // the picker's button the dialog runner clicks
    // Counts wizard dialogs that reached the dialog runner. Tests compare it with 0 or 1 to tell
    // the firmware path from the file path.
    int m_wizardRuns = 0;
    // The unit's erase count at the moment the wizard was run. It stays -1 when no wizard ran or
    // when m_rig was not set.
    int m_erasesAtWizardStart = -1;
    LmRig *m_rig = nullptr;
    // When false, the dialog runner rejects the wizard on its first page, which is the same as the
    // user cancelling before the update starts.
    bool m_driveWizard = true;
};

void TestDeviceLm::initTestCase()
{
    // TMPDIR has to be set before the product creates any temporary folder. Otherwise downloads
    // would land outside m_tmp and cleanup could not check them.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    // A 5000 ms transfer timeout keeps the dropped and truncated download cases within the tests'
    // own waits.
    setNetworkTransferTimeout(5000);
}

void TestDeviceLm::init()
{
    // The automatic-check option, the date of the last check and other QSettings values would
    // otherwise carry over from one test to the next.
    QSettings().clear();
    m_prompts.clear();
    m_answers.clear();
    m_pickedFile.clear();
    m_pickerButton = QStringLiteral("pushButton");
    m_wizardRuns = 0;
    m_erasesAtWizardStart = -1;
    m_rig = nullptr;
    m_driveWizard = true;
    // A fresh import object for each test. Its library models are attached later by openLibrary,
    // and only in tests that open a library.
    m_import = std::make_unique<kvImportRecords>(QString(), QString(), m_postal.path());
    // Records each question and returns the index scripted for its exact text. A question that is
    // not scripted gets button 0.
    kvprompt::setAnswerer([this](const kvPromptRequest &r) {
        m_prompts.append(r);
        return m_answers.value(r.text, 0);
    });
    // Returns m_pickedFile, which is empty unless the test set a path, to every file dialog the
    // panel opens.
    kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) { return m_pickedFile; });
    // Replaces running each dialog. A license dialog is accepted. The list picker gets
    // m_pickerButton clicked. The update wizard is either rejected or driven to its end. Any other
    // dialog is rejected.
    kvprompt::setDialogRunner([this](QDialog *d) {
        if (auto *licence = qobject_cast<kvLicenseDialog *>(d)) {
            licence->wAccept->click();
            return licence->result();
        }
        if (auto *picker = qobject_cast<kvloadsoundsktl *>(d)) {
            picker->findChild<QPushButton *>(m_pickerButton)->click();
            return picker->result();
        }
        if (auto *wizard = qobject_cast<kvLmUpdateWizard *>(d)) {
            ++m_wizardRuns;
            // The erase count is taken before the wizard runs, so onlineFirmware can prove that
            // nothing was erased before the user reached the update page.
            if (m_rig)
                m_erasesAtWizardStart = m_rig->unit->commandCount(LM_Layer::CmdErase);
            if (!m_driveWizard) {
                wizard->reject();
                return int(QDialog::Rejected);
            }
            // The wizard is shown and moved to the update page, where the update is started. The
            // runner then waits until the page completes or the wizard closes itself. Finish is
            // clicked only if the wizard is still open, and the wizard's own result is returned.
            wizard->show();
            wizard->next();
            wizard->updatePage()->doUpdate();
            (void)QTest::qWaitFor(
                [wizard] { return wizard->updatePage()->isComplete() || !wizard->isVisible(); },
                Wait);
            if (wizard->isVisible())
                wizard->button(QWizard::FinishButton)->click();
            return wizard->result();
        }
        return int(QDialog::Rejected);
    });
}

// The hooks are removed first, so anything destroyed later cannot call back into this test's
// state. The import object goes before the library because it points at the models.
void TestDeviceLm::cleanup()
{
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setDialogRunner({});
    m_import.reset();
    closeLibrary();
    // Removes dumps and update copies that the panel stored, so checks such as the existence of
    // dump2.bin start from nothing in every test.
    QDir(userDataDir()).removeRecursively();
    // No download folder outlives its update.
    QTRY_COMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
}

void TestDeviceLm::openLibrary()
{
    // The counter lives across tests, so each call opens a new file, lib1.kvdl, lib2.kvdl and so
    // on.
    static int n = 0;
    m_libraryPath = m_libraryDir.filePath(QStringLiteral("lib%1.kvdl").arg(++n));
    QVERIFY(openDatabase(m_libraryPath));
    // Both models sit on the default connection that getSetting, setSetting and rowCount also use.
    // The import object is given both, and failedImport removes the mileage-log model again.
    m_trips = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    m_trips->setTable("records");
    m_trips->select();
    m_alerts = std::make_unique<kvTableModel>(nullptr, QSqlDatabase::database());
    m_alerts->setTable("records_alertbook");
    m_alerts->select();
    m_import->setMileageLogModel(m_trips.get());
    m_import->setAlertBookModel(m_alerts.get());
}

void TestDeviceLm::closeLibrary()
{
    // The models are destroyed before the connection is closed and removed, because they still use
    // it. The contains check lets cleanup call this when no library was opened.
    m_trips.reset();
    m_alerts.reset();
    if (QSqlDatabase::contains(QSqlDatabase::defaultConnection)) {
        QSqlDatabase::database().close();
        QSqlDatabase::removeDatabase(QSqlDatabase::defaultConnection);
    }
}

std::unique_ptr<LmPanel> TestDeviceLm::connectedPanel(LmRig &rig)
{
    // Returns nullptr when the rig fails to start, and each caller's QVERIFY(panel) reports that.
    if (!rig.start())
        return nullptr;
    auto panel = std::make_unique<LmPanel>(m_import.get(), rig.api.get(), nullptr);
    // Called before the panel is returned, because tests read its status label and button states
    // right after.
    panel->finishedInitializing();
    return panel;
}

QStringList TestDeviceLm::promptTexts() const
{
    QStringList texts;
    for (const kvPromptRequest &r : m_prompts)
        texts << r.text;
    return texts;
}

bool TestDeviceLm::waitForPrompt(const QString &text)
{
    // Polls the recorded prompts, so it also succeeds when the prompt was asked before the call.
    // It returns false once Wait has passed.
    return QTest::qWaitFor([&] { return promptTexts().contains(text); }, Wait);
}

int TestDeviceLm::promptCount(const QString &text) const
{
    // Counts exact matches only, so a prompt text that merely contains the given text does not
    // count.
    return int(promptTexts().count(text));
}

kvFirmwareUpdateDialog *TestDeviceLm::checkAndLoad(LmPanel *panel)
{
    // Returns nullptr if no dialog appears, if the dialog stays hidden, or if Load is not enabled
    // within Wait. Load is then pressed without waiting for the result, so callers wait for the
    // prompts themselves.
    QTest::mouseClick(panel->findChild<QPushButton *>("checkForUpdates"), Qt::LeftButton);
    kvFirmwareUpdateDialog *dialog = panel->updateDialog();
    if (!dialog || !dialog->isVisible())
        return nullptr;
    if (!QTest::qWaitFor([dialog] { return dialog->pushButton->isEnabled(); }, Wait))
        return nullptr;
    dialog->pushButton->click();
    return dialog;
}

// ---- log import ------------------------------------------------------------------------------

void TestDeviceLm::logImportedMeanwhileIsAskedAgain_data()
{
    QTest::addColumn<int>("answer"); // to the repeat question: 0 "No", 1 "Yes"
    QTest::newRow("No") << 0;
    QTest::newRow("Yes") << 1;
}

// Another program commits the unit's log (a trip and its checksum) while the panel's import
// starts, after the check before it read the library: the import writes nothing and the repeat
// question comes instead of the erase offer. "Yes" imports the log already read from the unit,
// which is not read again; "No" leaves the other program's rows alone.
void TestDeviceLm::logImportedMeanwhileIsAskedAgain()
{
    QFETCH(int, answer);
    const QByteArray dump = mileageDump(4);
    LmRig rig;
    rig.unit->setBankData(1, dump);
    openLibrary();
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    // Writes a trip and the unit's log checksum into the library file without committing them yet.
    // The commit happens only once the panel's import has started.
    OtherImport other(m_libraryPath, importChecksumText(dump.left(100)));
    QVERIFY(other.written());
    int started = 0;
    // The commit runs on the first importStart only. After "Yes" the import starts a second time,
    // and that start must find the other program's rows already there.
    connect(m_import.get(), &kvImportRecords::importStart, panel.get(), [&] {
        if (++started == 1)
            QVERIFY(other.commit());
    });
    m_answers.insert(DuplicateText, answer);
    panel->startLogDataImport();
    QVERIFY(waitForPrompt(DuplicateText));
    // Reads counted once the repeat question is shown. The equality below proves that "Yes"
    // imports the log already in memory instead of reading the unit again.
    const int reads = rig.unit->commandCount(LM_Layer::CmdRead);
    if (answer == 1)
        QVERIFY(waitForPrompt(ClearAfterImportText));
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), Wait);
    QCOMPARE(promptCount(DuplicateText), 1);
    QCOMPARE(promptCount(ClearAfterImportText), answer);
    QCOMPARE(promptCount(ImportFailedText), 0);
    // One start for the first import, plus one more after "Yes": 1 for "No", 2 for "Yes".
    QCOMPARE(started, 1 + answer);
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdRead), reads);
    // The other program's one trip, plus the unit's four trips after "Yes": 1 row for "No", 5 for
    // "Yes".
    QCOMPARE(rowCount("records"), 1 + 4 * answer);
    QVERIFY(!rig.unit->bankErased(1));
}

void TestDeviceLm::importThenEraseOrRepeat_data()
{
    QTest::addColumn<QByteArray>("dump");
    // The surrogate row checks that a checksum the settings table cannot hold as one character is
    // still stored and compared as text.
    QTest::newRow("checksum as one character") << mileageDump(4);
    QTest::newRow("checksum in the surrogate range") << surrogateDump();
}

void TestDeviceLm::importThenEraseOrRepeat()
{
    QFETCH(QByteArray, dump);
    // Catches a surrogate search that found no seed.
    QVERIFY(!dump.isEmpty());
    LmRig rig;
    rig.unit->setBankData(1, dump);
    openLibrary();
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    // Content code 1 in bank 1 shows as a mileage log and enables the import button.
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"), QString("MileageLog data"));
    // Created before the first import, so the spies count every start and finish in all three
    // rounds.
    QSignalSpy started(panel.get(), &Device_Base::importToLibraryStarted);
    QSignalSpy finished(panel.get(), &Device_Base::importToLibraryFinished);

    // "No" to the erase question.
    m_answers.insert(ClearAfterImportText, 0);
    panel->startLogDataImport();
    // The import button is disabled as soon as the import starts, before any question is asked.
    QVERIFY(!panelEnabled(panel.get(), "syncLog"));
    QVERIFY(waitForPrompt(ClearAfterImportText));
    QCOMPARE(rowCount("records"), 4);
    // Each import that reads the unit keeps a raw copy of the dump, numbered dump1.bin, dump2.bin
    // and so on.
    QCOMPARE(readFile(userDataDir() + "/lm/dump1.bin"), dump);
    const QString stored = getSetting(kvdb::KeyLastChecksum, QSqlDatabase::database()).toString();
    // The stored checksum must equal the text form of the checksum over the first 100 bytes. The
    // next import's duplicate check compares against this value.
    QCOMPARE(stored, importChecksumText(dump.left(100)));
    QVERIFY(!panel->isBusy());
    QCOMPARE(started.size(), 1);
    // At least one finish, because one import may report its end more than once.
    QVERIFY(finished.size() >= 1);
    QTRY_COMPARE(enabledPanelControls(panel.get()),
                 (QStringList{"syncLog", "emptyLM", "checkForUpdates", "autoCheck"}));
    QVERIFY(!rig.unit->bankErased(1));

    // The same log again: the duplicate question; "No" reads nothing.
    const int reads = rig.unit->commandCount(LM_Layer::CmdRead);
    m_answers.insert(DuplicateText, 0);
    panel->startLogDataImport();
    QVERIFY(waitForPrompt(DuplicateText));
    QTRY_VERIFY(!panel->isBusy());
    QTRY_COMPARE(enabledPanelControls(panel.get()),
                 (QStringList{"syncLog", "emptyLM", "checkForUpdates", "autoCheck"}));
    // Only the 100-byte header was read.
    QVERIFY(rig.unit->commandCount(LM_Layer::CmdRead) - reads <= 1);
    QCOMPARE(rowCount("records"), 4);
    // "No" stored no dump, so the next import that reads the unit still writes dump2.bin.
    QVERIFY(!QFile::exists(userDataDir() + "/lm/dump2.bin"));
    QVERIFY(finished.size() >= started.size());

    // "Yes" reads and imports it again.
    m_prompts.clear();
    m_answers.insert(DuplicateText, 1);
    panel->startLogDataImport();
    QVERIFY(waitForPrompt(ClearAfterImportText));
    QCOMPARE(promptCount(DuplicateText), 1);
    // 4 rows from the first import plus the same 4 again after "Yes" make 8. The duplicate
    // question does not block a deliberate repeat.
    QCOMPARE(rowCount("records"), 8);
    QCOMPARE(readFile(userDataDir() + "/lm/dump2.bin"), dump);
    QTRY_VERIFY(panelEnabled(panel.get(), "emptyLM"));

    // Erasing from the button empties the unit.
    m_answers.insert(ClearLmText, 1);
    QTest::mouseClick(panel->findChild<QPushButton *>("emptyLM"), Qt::LeftButton);
    // After the erase the content reads as empty. Only then is the list button enabled and the
    // import and erase buttons disabled.
    QTRY_COMPARE_WITH_TIMEOUT(panelText(panel.get(), "lab_displayStatus"), QString("Empty"), Wait);
    QVERIFY(rig.unit->bankErased(1));
    QCOMPARE(enabledPanelControls(panel.get()),
             (QStringList{"checkForUpdates", "updateTrapola", "autoCheck"}));
    QCOMPARE(promptCount(ImportFailedText), 0);
}

void TestDeviceLm::failedImport_data()
{
    QTest::addColumn<QString>("failure");
    // Two ways to fail: the library refuses every row, or the import never starts because it has
    // no mileage-log model.
    QTest::newRow("rows refused by the library") << "trigger";
    QTest::newRow("import thread refuses to start") << "no models";
}

void TestDeviceLm::failedImport()
{
    QFETCH(QString, failure);
    LmRig rig;
    const QByteArray dump = mileageDump(3);
    rig.unit->setBankData(1, dump);
    openLibrary();
    if (failure == "trigger") {
        QSqlQuery q(QSqlDatabase::database());
        // The trigger aborts every insert into records, so the import fails at its first row.
        QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON records BEGIN "
                       "SELECT RAISE(ABORT, 'refused'); END"));
    } else {
        m_import->setMileageLogModel(nullptr);
    }
    // A known checksum is stored first, so the test can show that a failed import leaves it
    // unchanged.
    setSetting(kvdb::KeyLastChecksum, "crc:0000", QSqlDatabase::database());
    // The file's hash is taken before the panel exists. It is compared after closeLibrary, once
    // nothing holds the file open.
    const QByteArray before = fileHash(m_libraryPath);
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    QSignalSpy cleared(panel.get(), &Device_Base::clearProgress);

    panel->startLogDataImport();
    QVERIFY(waitForPrompt(ImportFailedText));
    // The failure is a warning, and it is the last question asked: no erase offer follows it.
    QCOMPARE(m_prompts.constLast().icon, QMessageBox::Warning);
    QTRY_VERIFY(!panel->isBusy());
    // No erase question, nothing erased, library as it was.
    QCOMPARE(promptCount(ClearAfterImportText), 0);
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
    // Compares only the dump's length, because the bank can hold more than the dump.
    QCOMPARE(rig.unit->bankData(1).left(dump.size()), dump);
    QCOMPARE(rowCount("records"), 0);
    QCOMPARE(getSetting(kvdb::KeyLastChecksum, QSqlDatabase::database()).toString(),
             QString("crc:0000"));
    QVERIFY(cleared.size() >= 1);
    QCOMPARE(enabledPanelControls(panel.get()),
             (QStringList{"syncLog", "emptyLM", "checkForUpdates", "autoCheck"}));
    closeLibrary();
    QCOMPARE(fileHash(m_libraryPath), before);
}

// ---- button rule and questions -------------------------------------------------------------

void TestDeviceLm::buttonRule_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("controls");
    // Content code, status text and enabled controls per row. Only code 0 enables the list button,
    // and only code 1 enables the import. Codes 5 and -1 both show "Unknown" with the same buttons
    // as code 2.
    QTest::newRow("0 empty") << 0 << "Empty"
                             << QStringList{"checkForUpdates", "updateTrapola", "autoCheck"};
    QTest::newRow("1 mileage log")
        << 1 << "MileageLog data"
        << QStringList{"syncLog", "emptyLM", "checkForUpdates", "autoCheck"};
    QTest::newRow("2 Trapola") << 2 << "Trapola data"
                               << QStringList{"emptyLM", "checkForUpdates", "autoCheck"};
    QTest::newRow("5 unknown") << 5 << "Unknown"
                               << QStringList{"emptyLM", "checkForUpdates", "autoCheck"};
    QTest::newRow("-1 unknown") << -1 << "Unknown"
                                << QStringList{"emptyLM", "checkForUpdates", "autoCheck"};
}

void TestDeviceLm::buttonRule()
{
    QFETCH(int, code);
    QFETCH(QString, status);
    QFETCH(QStringList, controls);
    LmRig rig;
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    // The code is set directly, without reading the unit. updateLibraryInfo then applies the same
    // button rule as for a real read.
    panel->setFlashContent(code);
    panel->updateLibraryInfo(false); // applies the rule
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"), status);
    QCOMPARE(enabledPanelControls(panel.get()), controls);
    // The menu follows the buttons: import, erase, check, load, beta.
    QList<bool> menu;
    // The menu's actions are in this order: import, erase, check, load, beta. Check and beta are
    // always enabled, and the other three follow their buttons.
    for (QAction *a : panel->deviceMenuActions())
        menu << a->isEnabled();
    QCOMPARE(menu, (QList<bool>{controls.contains("syncLog"), controls.contains("emptyLM"), true,
                                controls.contains("updateTrapola"), true}));
}

void TestDeviceLm::questionOpenOnce()
{
    LmRig rig;
    // Puts data in bank 1, so erase is enabled.
    rig.unit->fillBanks(1, 1);
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    m_answers.insert(ClearLmText, 0);
    auto *erase = panel->findChild<QPushButton *>("emptyLM");
    // Asked twice before the first answer: one box.
    erase->click();
    // Menu action 1 is erase. It is triggered while the first question is still open and must not
    // open a second box.
    panel->deviceMenuActions().at(1)->trigger();
    QCOMPARE(promptCount(ClearLmText), 1);
    // Two buttons, the second labelled "Erase". The scripted answer 0 therefore picks the other
    // one, "Cancel".
    QCOMPARE(m_prompts.at(0).buttons.size(), 2);
    QCOMPARE(m_prompts.at(0).buttons.at(1).text, QString("Erase"));
    QCOMPARE(m_prompts.at(0).icon, QMessageBox::Warning);
    // Answered "Cancel": nothing erased, and the box can be asked again.
    QSignalSpy cleared(panel.get(), &Device_Base::clearProgress);
    QVERIFY(cleared.wait());
    QVERIFY(panelEnabled(panel.get(), "emptyLM"));
    erase->click();
    QCOMPARE(promptCount(ClearLmText), 2);
    // Lets queued events run before checking that the cancelled question erased nothing.
    QTest::qWait(0);
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
    QVERIFY(!rig.unit->bankErased(1));
}

void TestDeviceLm::importFirstBeforeCheck_data()
{
    QTest::addColumn<bool>("beta");
    QTest::addColumn<int>("answer");
    QTest::newRow("check, Import") << false << 0;
    // Answer index 0 is "Import" and 1 is "Cancel" in the import-first question.
    QTest::newRow("check, Cancel") << false << 1;
    QTest::newRow("beta check, Import") << true << 0;
}

void TestDeviceLm::importFirstBeforeCheck()
{
    QFETCH(bool, beta);
    QFETCH(int, answer);
    LmRig rig;
    // The bank holds content that the panel reports as a mileage log, as the question checked
    // below shows.
    rig.unit->fillBanks(1, 2);
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    QSignalSpy importAsked(panel.get(), &Device_Base::importLogData);
    m_prompts.clear();
    // Every question gets the row's answer, including any question from the automatic check.
    kvprompt::setAnswerer([this, answer](const kvPromptRequest &r) {
        m_prompts.append(r);
        return answer;
    });
    // The automatic check does nothing in this state.
    panel->checkForUpdatesOnConnect();
    QTest::qWait(0);
    QVERIFY(m_prompts.isEmpty());
    if (beta)
        panel->deviceMenuActions().at(4)->trigger();
    else
        panel->findChild<QPushButton *>("checkForUpdates")->click();
    QCOMPARE(m_prompts.size(), 1);
    QVERIFY(m_prompts.at(0).text.contains("Your Lumet contains MileageLog data"));
    // The import is requested only on "Import". Either way no update dialog opens and no check
    // date is stored.
    QTRY_COMPARE(importAsked.size(), answer == 0 ? 1 : 0);
    QVERIFY(!panel->updateDialog());
    QVERIFY(!QSettings().contains("firmware_update_lastChecked"));
    QVERIFY(panel->findChild<QLabel *>("lab_lastUpdated")->isHidden());
}

void TestDeviceLm::automaticCheck_data()
{
    QTest::addColumn<bool>("option");
    QTest::addColumn<bool>("offers");
    // The rows cover the option on with and without an offer, and the option off. Both rows with
    // the option on must store the check date.
    QTest::newRow("option on, update offered") << true << true;
    QTest::newRow("option on, up to date") << true << false;
    QTest::newRow("option off") << false << true;
}

void TestDeviceLm::automaticCheck()
{
    QFETCH(bool, option);
    QFETCH(bool, offers);
    Site site;
    if (!offers)
        site.server->putFile("/updates/eu/versions", "[lm3]\nlatest-version=2.0.7\n");
    LmRig rig;
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    // The panel's only checkbox is the automatic-check option, and setting it writes the QSettings
    // key read right below.
    panel->findChild<QCheckBox *>()->setChecked(option);
    QCOMPARE(QSettings().value("korvanedevice_checkforupdates", true).toBool(), option);
    panel->checkForUpdatesOnConnect();
    kvFirmwareUpdateDialog *dialog = panel->updateDialog();
    // The automatic check creates a dialog only when the option is on.
    QCOMPARE(dialog != nullptr, option);
    if (!dialog)
        return;
    // The dialog starts hidden, so the user does not see a check that finds nothing.
    QVERIFY(!dialog->isVisible());
    // Shown only when it offers something.
    QTRY_VERIFY_WITH_TIMEOUT(site.server->requestedPaths().contains("/updates/eu/versions"), Wait);
    // The list fills in both rows. Whether the dialog becomes visible depends only on the offer.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->wListOfUpdates->count() > 0, Wait);
    QCOMPARE(dialog->isVisible(), offers);
    // Unlike the beta check, an automatic check stores its date and shows the label.
    QVERIFY(QSettings().contains("firmware_update_lastChecked"));
    QVERIFY(!panel->findChild<QLabel *>("lab_lastUpdated")->isHidden());
}

void TestDeviceLm::lastCheckLabel_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("label");
    const QDate date(2012, 11, 27);
    // With nothing stored, the label is hidden. Stored text that parses as a date is formatted.
    // Text that does not parse is shown as stored after the prefix.
    QTest::newRow("nothing stored") << QVariant() << QString();
    QTest::newRow("stored date") << QVariant(lastCheckStoredText(date))
                                 << "Last checked: 27 November 2012";
    QTest::newRow("text that no longer parses")
        << QVariant("dinsdag 27 november 2012") << "Last checked: dinsdag 27 november 2012";
}

void TestDeviceLm::lastCheckLabel()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, label);
    if (stored.isValid())
        QSettings().setValue("firmware_update_lastChecked", stored);
    // A panel on a simulated backend with no unit attached. The label is expected to be correct
    // straight after construction, without a connection.
    Device_Api api(nullptr, std::make_shared<SimBridgeBackend>());
    Device_Lm panel(m_import.get(), &api, nullptr);
    auto *lab = panel.findChild<QLabel *>("lab_lastUpdated");
    QCOMPARE(lab->isHidden(), label.isEmpty());
    if (!label.isEmpty())
        QCOMPARE(lab->text(), label);
}

// ---- online updates --------------------------------------------------------------------------

void TestDeviceLm::onlineUpdate_data()
{
    QTest::addColumn<bool>("filled");
    QTest::newRow("empty memory: no erase question") << false;
    QTest::newRow("Trapola in memory: erase, then write") << true;
}

void TestDeviceLm::onlineUpdate()
{
    QFETCH(bool, filled);
    Site site;
    // The package holds one entry named like the archive without ".zip", which is the form the
    // panel unpacks.
    QVERIFY(site.setPackage({{"lm3", kosUpdateFile()}}));
    LmRig rig;
    if (filled)
        rig.unit->setBankData(1, trapolaFile());
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"),
             QString(filled ? "Trapola data" : "Empty"));
    // Answer index 1 is "Continue" in the erase question. In the empty row that question must not
    // appear at all.
    m_answers.insert(EraseBeforeText, 1);
    QSignalSpy started(panel.get(), &Device_Base::importToLibraryStarted);
    QSignalSpy finished(panel.get(), &Device_Base::importToLibraryFinished);

    QVERIFY(checkAndLoad(panel.get()));
    QVERIFY(waitForPrompt(SuccessText));
    QCOMPARE(promptCount(EraseBeforeText), filled ? 1 : 0);
    // The first 32768 bytes of bank 1, exactly the length of the update file.
    QCOMPARE(rig.unit->bankData(1).left(32768), kosUpdateFile());
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"),
             Device_Lm::flashContentText(rig.api->lmFlashContent()));
    QVERIFY(panelText(panel.get(), "lab_displayStatus").startsWith("QRI"));
    QVERIFY(!panel->isBusy());
    QCOMPARE(started.size(), 1);
    QVERIFY(finished.size() >= 1);
    // The check is remembered and shown; a copy of the file is kept.
    QCOMPARE(QSettings().value("firmware_update_lastChecked").toString(),
             lastCheckStoredText(QDate::currentDate()));
    QCOMPARE(panelText(panel.get(), "lab_lastUpdated"), lastCheckedLabelText(QDate::currentDate()));
    // The downloaded file is kept under the user data folder with the entry's name.
    // onlineUpdateFailures requires that no copy is kept when the package is refused.
    QCOMPARE(readFile(userDataDir() + "/updates/lm3"), kosUpdateFile());
    QVERIFY(!panel->updateDialog());
}

void TestDeviceLm::onlineUpdateFailures_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");
    // Catalogue failures report the connection problem. Download failures report a failed
    // download. Unusable archives or content report an unusable file. A missing license has its
    // own text.
    QTest::newRow("catalogue 404") << "catalogue 404" << ConnectionText;
    QTest::newRow("catalogue server stopped") << "server stopped" << ConnectionText;
    QTest::newRow("package 404") << "package 404" << DownloadFailedText;
    QTest::newRow("package truncated") << "truncated" << DownloadFailedText;
    QTest::newRow("package dropped") << "drop" << DownloadFailedText;
    QTest::newRow("corrupt zip") << "corrupt zip" << FileErrorText;
    QTest::newRow("wrong entry name") << "wrong entry" << FileErrorText;
    QTest::newRow("file fails the content check") << "bad content" << FileErrorText;
    QTest::newRow("licence 404") << "licence 404" << LicenceFailedText;
}

void TestDeviceLm::onlineUpdateFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    Site site;
    // The package is published first and then broken by one of the steps below, so each row
    // differs from a working site in one way only.
    QVERIFY(site.setPackage(
        {{failure == "wrong entry" ? "other.bin" : "lm3",
          failure == "bad content" ? QByteArray("XYZ garbage") : kosUpdateFile()}}));
    if (failure == "catalogue 404")
        site.server->setPathMode("/updates/eu/versions", KvTestHttpServer::NotFound);
    // Destroying the server leaves nothing listening at the address in the services file.
    if (failure == "server stopped")
        site.server.reset();
    if (failure == "package 404")
        site.server->setPathMode(Site::PackagePath, KvTestHttpServer::NotFound);
    if (failure == "truncated")
        site.server->setPathMode(Site::PackagePath, KvTestHttpServer::Truncated);
    if (failure == "drop")
        site.server->setPathMode(Site::PackagePath, KvTestHttpServer::Drop);
    // Replaces the published zip with bytes that start like an archive but are not a valid one.
    if (failure == "corrupt zip")
        site.server->putFile(Site::PackagePath, QByteArray("PK\x03\x04 broken archive"));
    if (failure == "licence 404")
        site.server->setPathMode(Site::LicencePath, KvTestHttpServer::NotFound);

    LmRig rig;
    // Bank 1 holds a list, so any erase or write would show as changed bank data.
    rig.unit->setBankData(1, trapolaFile());
    openLibrary();
    // A stored checksum and a library with no rows show that a failed update touches neither.
    setSetting(kvdb::KeyLastChecksum, "crc:1234", QSqlDatabase::database());
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    m_answers.insert(EraseBeforeText, 1); // "Continue"
    // Bank 1 and the component records are captured before the check, to prove after the failure
    // that neither changed.
    const QByteArray bank1 = rig.unit->bankData(1);
    const QList<ComponentRecord> versions = rig.api->componentRecords();

    QTest::mouseClick(panel->findChild<QPushButton *>("checkForUpdates"), Qt::LeftButton);
    kvFirmwareUpdateDialog *dialog = panel->updateDialog();
    QVERIFY(dialog);
    // A catalogue that cannot be fetched closes the dialog as rejected after the connection
    // message, and Load is never offered.
    if (message == ConnectionText) {
        QVERIFY(waitForPrompt(ConnectionText));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(dialog->result(), int(QDialog::Rejected));
    } else {
        // The wait ends either when Load becomes enabled or when the expected message is already
        // showing. Load is clicked in both cases.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->pushButton->isEnabled() || promptTexts().contains(message),
                                 Wait);
        dialog->pushButton->click();
        QVERIFY(waitForPrompt(message));
    }
    // Nothing reached the unit, the library or the panel's state.
    QTest::qWait(50);
    QCOMPARE(promptCount(SuccessText), 0);
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdWrite), 0);
    QCOMPARE(rig.unit->bankData(1), bank1);
    QCOMPARE(rig.api->componentRecords().size(), versions.size());
    QCOMPARE(getSetting(kvdb::KeyLastChecksum, QSqlDatabase::database()).toString(),
             QString("crc:1234"));
    QCOMPARE(rowCount("records"), 0);
    QVERIFY(!panel->isBusy());
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"), QString("Trapola data"));
    QCOMPARE(enabledPanelControls(panel.get()),
             (QStringList{"emptyLM", "checkForUpdates", "autoCheck"}));
    // A refused package leaves no copy behind.
    QVERIFY(!QFile::exists(userDataDir() + "/updates/lm3"));
    // The dialog still exists after a failure, unlike after a successful load.
    delete panel->updateDialog();
}

// Online Lumet firmware goes through the wizard. A memory that holds data is erased only once
// the user started the update and the firmware fits the unit, right before the transfer.
void TestDeviceLm::onlineFirmware_data()
{
    // Whether the memory holds a list, the firmware's tag, whether the user starts the update, and
    // the exact questions expected in order.
    QTest::addColumn<bool>("listInMemory");
    QTest::addColumn<QByteArray>("tag");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("empty memory") << false << QByteArray("LM3eerste regel") << true
                                  << QStringList{SuccessText};
    QTest::newRow("list in memory, update started") << true << QByteArray("LM3eerste regel") << true
                                                    << QStringList{EraseBeforeText, SuccessText};
    QTest::newRow("list in memory, cancelled on the first page")
        << true << QByteArray("LM3eerste regel") << false << QStringList{EraseBeforeText};
    QTest::newRow("list in memory, firmware of another generation")
        << true << QByteArray("LM eerste regel") << true
        << QStringList{EraseBeforeText, FileErrorText};
}

void TestDeviceLm::onlineFirmware()
{
    QFETCH(bool, listInMemory);
    QFETCH(QByteArray, tag);
    QFETCH(bool, started);
    QFETCH(QStringList, told);
    // The rows that end with the success text are the ones where the firmware was loaded.
    const bool loaded = told.contains(SuccessText);
    Site site(false);
    // The archive holds a firmware file, "lm3.lm03". It is also published under the file's own
    // name plus ".zip", because the catalogue below points there.
    QVERIFY(site.setPackage({{"lm3.lm03", lmFirmwareText(tag)}}));
    // The archive is named after the file it holds.
    site.server->putFile("/updates/eu/packages/lm3.lm03.zip",
                         readFile(site.root.filePath("lm3.zip")));
    // The catalogue is replaced by an entry without a license, pointing at that archive.
    QVERIFY(site.server->putFile("/updates/eu/versions",
                                 "[lm3]\nlatest-version=9.0.0\ntitle=Lumet firmware\n"
                                 "path=%1/packages/lm3.lm03.zip\n"));
    LmRig rig;
    // Lets the dialog runner record the unit's erase count when the wizard starts.
    m_rig = &rig;
    if (listInMemory)
        rig.unit->setBankData(1, trapolaFile());
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    m_answers.insert(EraseBeforeText, 1);
    // In the cancel row the runner rejects the wizard on its first page.
    m_driveWizard = started;
    QVERIFY(checkAndLoad(panel.get()));
    // The wizard has run exactly once, and the panel has finished whatever it did afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(m_wizardRuns == 1 && !panel->isBusy(), Wait);
    if (loaded)
        QVERIFY(waitForPrompt(SuccessText));
    // The questions must match exactly and in order. For example, with a list in memory and the
    // update started, the erase question comes first and then the success text.
    QCOMPARE(promptTexts(), told);
    // Nothing was erased before the user was on the update page.
    QCOMPARE(m_erasesAtWizardStart, 0);
    // Erased only when the memory held data and the firmware was loaded. A wrong generation is
    // refused before any erase.
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase) > 0, listInMemory && loaded);
    // The unit restarts once after loaded firmware, and never otherwise.
    QCOMPARE(rig.unit->reboots(), loaded ? 1 : 0);
    if (!loaded) {
        QCOMPARE(rig.unit->bankData(1).left(trapolaFile().size()), trapolaFile());
        QCOMPARE(panelText(panel.get(), "lab_displayStatus"), QString("Trapola data"));
        QVERIFY(panelEnabled(panel.get(), "emptyLM"));
        return;
    }
    // The unit is found again with its new firmware.
    QTRY_VERIFY_WITH_TIMEOUT(rig.initDone->size() >= 2, Wait);
    Device_Lm again(m_import.get(), rig.api.get(), nullptr);
    again.finishedInitializing();
    // A new panel on the same api reads the new version and the memory left empty by the update.
    QCOMPARE(panelText(&again, "lab_lumetVersion"), QString("2.1.00"));
    QCOMPARE(panelText(&again, "lab_displayStatus"), QString("Empty"));
}

void TestDeviceLm::betaCheck()
{
    Site site;
    // The beta catalogue is a separate file that only the beta check requests.
    site.server->putFile("/updates/eu/beta_versions",
                         "[lm3]\nlatest-version=9.0.1\ntitle=Lumet beta\n"
                         "path=%1/packages/lm3.zip\n");
    LmRig rig;
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    panel->deviceMenuActions().at(4)->trigger();
    kvFirmwareUpdateDialog *dialog = panel->updateDialog();
    QVERIFY(dialog);
    // A check started from the beta action puts the dialog in mode 1, and its list shows the beta
    // entry's title.
    QCOMPARE(dialog->mode(), 1);
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(dialog->wListOfUpdates->count() > 0, Wait);
    QCOMPARE(dialog->wListOfUpdates->item(0)->text(), QString("Lumet beta"));
    QVERIFY(site.server->requestedPaths().contains("/updates/eu/beta_versions"));
    // A beta check leaves the date of the last check alone.
    QVERIFY(!QSettings().contains("firmware_update_lastChecked"));
    QVERIFY(panel->findChild<QLabel *>("lab_lastUpdated")->isHidden());
    // The notice is gone once answered.
    QTRY_VERIFY(!panel->findChild<kvBetaLicenseDialog *>());
}

void TestDeviceLm::writeInterrupted_data()
{
    QTest::addColumn<QString>("failure");
    // The loader never restarts the unit, the unit is unplugged during a file write, or it is
    // unplugged during the firmware load.
    QTest::newRow("loader never restarts the unit") << "no reboot";
    QTest::newRow("unplugged mid-write") << "unplug write";
    QTest::newRow("unplugged mid-firmware") << "unplug firmware";
}

void TestDeviceLm::writeInterrupted()
{
    QFETCH(QString, failure);
    // Two of the three rows load firmware, which runs through the wizard. The remaining row writes
    // an update file directly.
    const bool firmware = failure != "unplug write";
    LmRig rig;
    if (failure == "no reboot")
        rig.unit->setLoaderReboots(false);
    else if (failure == "unplug write")
        rig.unit->unplugOn(LM_Layer::CmdWrite, 3);
    else
        rig.unit->unplugOnLoaderRecord(10);
    openLibrary();
    auto panel = std::unique_ptr<LmPanel>();
    panel = connectedPanel(rig);
    QVERIFY(panel);
    const QString file = m_files.filePath(firmware ? "update.lm03" : "update.qri");
    QVERIFY(writeFile(file, firmware ? lmFirmwareText() : kosUpdateFile()));
    panel->manualUpdateFromFile(file);
    // The panel must first see the unit lost and then leave its busy state. No success is reported
    // and the library gets no rows.
    QTRY_VERIFY_WITH_TIMEOUT(rig.lost->size() >= 1, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isBusy(), Wait);
    QCOMPARE(promptCount(SuccessText), 0);
    QCOMPARE(rowCount("records"), 0);
    QCOMPARE(m_wizardRuns, firmware ? 1 : 0);
    if (!firmware) // the user is told; the wizard's page is the report for firmware
        QVERIFY(!m_prompts.isEmpty());
    QFile::remove(file);

    // After the unit was switched off and on again, the next update works.
    if (failure == "no reboot")
        rig.backend->unplug(rig.bridge);
    rig.unit->restart();
    QVERIFY(rig.replug());
    // A new panel on the reconnected api, as a user would get after plugging the unit in again.
    Device_Lm again(m_import.get(), rig.api.get(), nullptr);
    again.finishedInitializing();
    // A call with an empty path. Its questions, if any, are dropped by the clear below, so only
    // the real write's prompts are checked.
    again.doUpdateTrapola(QString());
    const QString list = m_files.filePath("list.ktl");
    QVERIFY(writeFile(list, trapolaFile()));
    m_prompts.clear();
    // The next write of a list must succeed and land in bank 1.
    again.doUpdateTrapola(list);
    QVERIFY(waitForPrompt(SuccessText));
    QCOMPARE(rig.unit->bankData(1).left(trapolaFile().size()), trapolaFile());
    QFile::remove(list);
}

// ---- files from the picker and manual updates ---------------------------------------------

void TestDeviceLm::refusedErase()
{
    LmRig rig;
    rig.unit->fillBanks(1, 1);
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    // The unit's worker is busy with a read that takes longer than the panel keeps asking.
    // (Each read chunk answered late, yet within the worker's reply time.)
    for (int chunk = 1; chunk <= 12; ++chunk)
        rig.unit->delayReply(LM_Layer::CmdRead, chunk, 250);
    // Starts the slow read so that the unit's worker is busy when the erase request arrives.
    QVERIFY(rig.api->readLmBanks());
    QSignalSpy cleared(panel.get(), &Device_Base::clearProgress);
    m_answers.insert(ClearLmText, 1);
    panel->findChild<QPushButton *>("emptyLM")->click();
    // The panel gives up on the busy worker and tells the user. The buttons return to the state
    // for a mileage log.
    const QString refused = QStringLiteral(
        "The Korvane device did not accept the request. Please wait a moment and try again.");
    QVERIFY(waitForPrompt(refused));
    QVERIFY(cleared.size() >= 1);
    QCOMPARE(enabledPanelControls(panel.get()),
             (QStringList{"syncLog", "emptyLM", "checkForUpdates", "autoCheck"}));
    // The read's own end does not run the erase's continuation.
    QTRY_VERIFY_WITH_TIMEOUT(rig.done->size() >= 1, Wait);
    // Lets the read's late end run its handlers before the check that the erase never happened and
    // the status stayed the same.
    QTest::qWait(50);
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"), QString("MileageLog data"));
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
}

void TestDeviceLm::manualUpdate_data()
{
    QTest::addColumn<int>("answer");
    // Answer 1 ("Continue") erases and then writes the file. Answer 0 leaves the unit as it was.
    QTest::newRow("Continue: erased, then written") << 1;
    QTest::newRow("Cancel: nothing happens") << 0;
}

void TestDeviceLm::manualUpdate()
{
    QFETCH(int, answer);
    LmRig rig;
    rig.unit->setBankData(1, trapolaFile());
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    const QString path = m_files.filePath("kos.qri");
    QVERIFY(writeFile(path, kosUpdateFile()));
    m_answers.insert(EraseBeforeText, answer);
    // On "Cancel" no progress is started at all, which the spy proves.
    QSignalSpy asked(panel.get(), &Device_Base::initProgress);
    panel->manualUpdateFromFile(path);
    QVERIFY(waitForPrompt(EraseBeforeText));
    if (answer == 1) {
        QVERIFY(waitForPrompt(SuccessText));
        QVERIFY(rig.unit->commandCount(LM_Layer::CmdErase) > 0);
        QCOMPARE(rig.unit->bankData(1).left(32768), kosUpdateFile());
        QVERIFY(panelText(panel.get(), "lab_displayStatus").startsWith("QRI"));
    } else {
        QTest::qWait(50);
        QCOMPARE(promptCount(SuccessText), 0);
        QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
        QCOMPARE(rig.unit->bankData(1).left(trapolaFile().size()), trapolaFile());
        QVERIFY(asked.isEmpty());
    }
    QVERIFY(!panel->isBusy());
    QFile::remove(path);
}

void TestDeviceLm::manualRouting_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("wizard");
    // The firmware extensions are matched case-sensitively: ".QRI_LM" is not firmware and goes the
    // update-file way.
    QTest::newRow(".qri_lm") << "update.qri_lm" << true;
    QTest::newRow(".lm03") << "update.lm03" << true;
    QTest::newRow(".QRI_LM is no firmware") << "update.QRI_LM" << false;
}

void TestDeviceLm::manualRouting()
{
    QFETCH(QString, name);
    QFETCH(bool, wizard);
    QCOMPARE(Device_Lm::isFirmwareFile(name), wizard);
    LmRig rig;
    rig.unit->setBankData(1, trapolaFile());
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    const QString path = m_files.filePath(name);
    // Every row writes the same firmware content. In the non-wizard row that content fails the
    // update-file check.
    QVERIFY(writeFile(path, lmFirmwareText()));
    // The wizard is rejected, so the wizard rows write nothing either and only the routing is
    // tested.
    m_driveWizard = false;
    m_answers.insert(EraseBeforeText, 1);
    panel->manualUpdateFromFile(path);
    if (wizard) {
        // Straight to the wizard, no erase question, nothing erased.
        QCOMPARE(m_wizardRuns, 1);
        QCOMPARE(promptCount(EraseBeforeText), 0);
    } else {
        // The erase question, then the content check refuses the file before any erase.
        QVERIFY(waitForPrompt(FileErrorText));
        QCOMPARE(m_wizardRuns, 0);
        QCOMPARE(promptCount(EraseBeforeText), 1);
    }
    QTRY_VERIFY(!panel->isBusy());
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
    QCOMPARE(rig.unit->bankData(1).left(trapolaFile().size()), trapolaFile());
    QCOMPARE(enabledPanelControls(panel.get()),
             (QStringList{"emptyLM", "checkForUpdates", "autoCheck"}));
    QFile::remove(path);
}

void TestDeviceLm::pickerWrites_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // Lists go into empty or filled memory. Content without the list tag and an empty file both
    // fail the content check before any erase.
    QTest::newRow("Trapola into empty memory") << false << trapolaFile() << SuccessText;
    QTest::newRow("Trapola into filled memory: erased first")
        << true << trapolaFile() << SuccessText;
    QTest::newRow("file failing the check") << true << QByteArray("XYZ no list") << FileErrorText;
    QTest::newRow("empty file") << true << QByteArray() << FileErrorText;
}

void TestDeviceLm::pickerWrites()
{
    QFETCH(bool, filled);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    LmRig rig;
    // A two-trip log, so filled memory shows as a mileage log with its import and erase buttons.
    const QByteArray old = mileageDump(2);
    if (filled)
        rig.unit->setBankData(1, old);
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    m_pickedFile = m_files.filePath("list.ktl");
    QVERIFY(writeFile(m_pickedFile, content));
    if (filled)
        panel->doUpdateTrapola(m_pickedFile); // the picker is offered for empty memory only
    else
        panel->findChild<QPushButton *>("updateTrapola")->click();
    QVERIFY(waitForPrompt(message));
    // The list path never asks the erase question, even when the memory holds data.
    QCOMPARE(promptCount(EraseBeforeText), 0);
    QTRY_VERIFY(!panel->isBusy());
    if (message == SuccessText) {
        QCOMPARE(rig.unit->bankData(1).left(content.size()), content);
        QCOMPARE(panelText(panel.get(), "lab_displayStatus"), QString("Trapola data"));
        // An erase happens only when the memory was filled.
        QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase) > 0, filled);
    } else {
        QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
        QCOMPARE(rig.unit->bankData(1).left(old.size()), old);
        QCOMPARE(enabledPanelControls(panel.get()),
                 (QStringList{"syncLog", "emptyLM", "checkForUpdates", "autoCheck"}));
    }
    QFile::remove(m_pickedFile);
}

// A FIFO picked in the list picker or as a manual file is refused with the update-file error
// before anything is erased or written, and the panel never waits for a writer.
void TestDeviceLm::pickedFifoIsRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pickerButton"); // empty: a manual update
    // Each picker row clicks the named picker button. An empty name means a manual update, once as
    // an update file and once as firmware.
    QTest::newRow("Trapola list from the picker") << "list.ktl"
                                                  << "pushButton";
    QTest::newRow("sound set from the picker") << "sounds.qri_snd"
                                               << "pushButton_2";
    QTest::newRow("manual update") << "kos.qri"
                                   << "";
    QTest::newRow("manual firmware") << "update.lm03"
                                     << "";
}

void TestDeviceLm::pickedFifoIsRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, pickerButton);
    LmRig rig;
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"), QString("Empty"));
    // Creates a FIFO at the path. readerWasBlocked reports whether anything opened it for reading
    // and waited for a writer.
    FifoTrap fifo(m_files.filePath(name));
    QVERIFY(fifo.isValid());
    m_pickedFile = fifo.path();
    if (pickerButton.isEmpty()) {
        panel->manualUpdateFromFile(fifo.path());
    } else {
        m_pickerButton = pickerButton;
        panel->findChild<QPushButton *>("updateTrapola")->click();
    }
    QVERIFY(waitForPrompt(FileErrorText));
    QVERIFY(!fifo.readerWasBlocked());
    // The file error is the only question. In particular, no erase question comes before it.
    QCOMPARE(promptTexts(), QStringList{FileErrorText});
    // Even a firmware name is refused before the wizard.
    QCOMPARE(m_wizardRuns, 0);
    QTRY_VERIFY(!panel->isBusy());
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdErase), 0);
    QCOMPARE(rig.unit->commandCount(LM_Layer::CmdWrite), 0);
    // The memory is still empty and no command changed it.
    QCOMPARE(panelText(panel.get(), "lab_displayStatus"), QString("Empty"));
    QFile::remove(fifo.path());
}

// ---- looks -----------------------------------------------------------------------------------

void TestDeviceLm::rendering_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "en";
    QTest::newRow("German") << "de_DE";
}

void TestDeviceLm::rendering()
{
    // Saves pictures when KV_SNAPSHOT_DIR names a folder (to look at by hand).
    QFETCH(QString, language);
    // Snapshots are taken only on request. Without the variable the test is skipped, so normal
    // runs are not affected.
    const QString dir = qEnvironmentVariable("KV_SNAPSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("KV_SNAPSHOT_DIR not set");
    QTranslator translator;
    // English needs no translator. Other languages load their .qm file from resources, and a
    // missing file fails the row.
    if (language != "en")
        QVERIFY(translator.load(":/translations/" + language + ".qm"));
    QCoreApplication::installTranslator(&translator);
    // A stored check date so that the label is visible in the picture.
    QSettings().setValue("firmware_update_lastChecked", lastCheckStoredText(QDate(2026, 3, 9)));
    LmRig rig;
    rig.unit->fillBanks(1, 1);
    auto panel = connectedPanel(rig);
    QVERIFY(panel);
    openLibrary();
    // Owner values in the library, so that updateLibraryInfo(true) has something to show.
    setSetting(kvdb::KeyOwnerName, "Anna de Vries", QSqlDatabase::database());
    setSetting(kvdb::KeyOwnerCarBrand, "Volvo", QSqlDatabase::database());
    panel->updateLibraryInfo(true);
    panel->resize(1000, 760);
    panel->show();
    QVERIFY(QTest::qWaitForWindowExposed(panel.get()));
    // One picture per language, named after the language code, in the chosen folder.
    panel->grab().save(dir + "/device_lm_" + language + ".png");
    // Removed so the translation does not reach later rows or tests, whose prompt texts are
    // English.
    QCoreApplication::removeTranslator(&translator);
}

KV_TEST_MAIN(TestDeviceLm)
#include "tst_device_lm.moc"
