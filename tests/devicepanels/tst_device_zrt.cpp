// The ZRT panel over Device_Api and a USB key in a fake volume: log import with the duplicate
// check and the rotation of the log only after a successful import, Trapola lists, manual and
// online updates written to the key off the GUI thread, and their failures.
#include "devicelink/device_api.h"
#include "devicepanels/device_zrt.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/kvpaneltexts.h"
#include "devicepanels/updateservices.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/panelupdatesite.h"
#include "support/simbridgebackend.h"
#include "support/zrtkeyfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

constexpr int Timeout = 15000;
const QString LogPath = QStringLiteral(".Korvane/mileagelog");
const QString FirstBackup = QStringLiteral(".Korvane/mileagelog.bckup1");
const QString UpdateName = QStringLiteral("Korvane_update.kvsu");

const QString DuplicateText = QStringLiteral(
    "The log data stored on this USB key has already been imported. Importing the log data "
    "again could create duplicate entries.\n\nDo you want to proceed anyhow?");
const QString EraseText = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay "
    "to erase the original log data on your Z.R.T. key");
// Each prompt text is compared verbatim with the recorded prompts, so any change to a box's
// wording in the panel makes these tests fail.
const QString ImportFailedText = QStringLiteral(
    "The log data could not be imported. The database is unchanged and the log data is still on "
    "your USB key.");
const QString SuccessText =
    QStringLiteral("The update has been successfully loaded to the USB key.");
const QString UpdateErrorText = QStringLiteral("The update can not be started.");

// Builds the key's system file from two component entries through zrtSystemFile. startKey writes
// it to the key root before Device_Api starts, so the mounted volume is taken for a ZRT key.
QByteArray keySystemFile()
{
    return zrtSystemFile({zrtComponentEntry(11, QByteArray("\x00\x04\x01\x02\x1f\x00\x70", 7),
                                            QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08", 8)),
                          zrtComponentEntry(10, QByteArray("\x00\x01\x02\x00\x05\x00\x00", 7),
                                            QByteArray(8, '\x09'))});
}

// Returns false when the file cannot be opened or fewer bytes are written than given. Callers wrap
// it in QVERIFY, so a short write fails the test before the panel sees the file.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each test builds its own fake key and Device_Api through startKey. init installs prompt,
// file-picker and dialog answerers that record what the panel asks. cleanup tears everything down
// and checks that no work folders are left under TMPDIR.
class TestDeviceZrt : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void importThenEraseOnSecondImport();
    void importFails();
    void duplicateDeclined();
    void onlineUpdate();
    void noTargetNameThenNextUpdate();
    void keyGoneBeforeWrite();
    void emptyArchiveList();
    void trapolaFromPicker();
    void manualUpdateRefused_data();
    void manualUpdateRefused();
    void onlineUpdateFailures_data();
    void onlineUpdateFailures();
    void automaticCheck();

private:
    // Mounts a fake volume, writes the system file and, when withLog is true, a trip-and-alert
    // log. It then starts Device_Api and waits for initDone before building the panel.
    void startKey(bool withLog = true);
    QStringList promptTexts() const;
    // Answers the boxes in order from m_answers, then 0.
    int answerOf(const kvPromptRequest &request);

    // Serves as TMPDIR for the whole run; cleanup and answerOf list its "Korvane-*" entries to see
    // the panel's temporary work folders.
    QTemporaryDir m_tmp;
    // Folder passed to kvImportRecords as its third constructor argument for every test.
    QTemporaryDir m_postal;
    std::unique_ptr<kvImportRecords> m_import;
    std::unique_ptr<Device_Api> m_api;
    FakeVolumeSource *m_volumes = nullptr;
    QString m_root;
    std::unique_ptr<Device_ZRT> m_panel;
    // Every prompt the panel raised, in order; promptTexts() reduces them to their texts.
    QList<kvPromptRequest> m_prompts;
    QList<int> m_answers;
    // Snapshot of the temporary work folders taken when the success box appears, used to prove
    // they were removed before it.
    QStringList m_tmpAtSuccess;
    // Path the file-picker answerer returns. It stays empty unless a test sets it.
    QString m_chosenFile;
    // Filter string of the last file-picker request, checked by trapolaFromPicker.
    QString m_pickerFilter;
};

// Redirecting TMPDIR puts the panel's temporary folders under m_tmp, where cleanup can check them.
// The 5000 ms network timeout keeps failing transfers well inside the 15000 ms waits.
void TestDeviceZrt::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    setNetworkTransferTimeout(5000);
}

void TestDeviceZrt::init()
{
    // Clears stored settings so update flags and last-check dates do not carry over between tests.
    QSettings().clear();
    m_prompts.clear();
    m_answers.clear();
    m_tmpAtSuccess.clear();
    // A fresh importer per test; the panel is later built over its raw pointer.
    m_import = std::make_unique<kvImportRecords>(QString(), QString(), m_postal.path());
    kvprompt::setAnswerer([this](const kvPromptRequest &r) { return answerOf(r); });
    kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &r) {
        m_pickerFilter = r.filter;
        return m_chosenFile;
    });
    // Only the kvloadktl picker is run, by clicking its pushButton and returning its result. Every
    // other modal dialog is rejected at once, so no test blocks on a dialog.
    kvprompt::setDialogRunner([](QDialog *d) {
        if (auto *picker = qobject_cast<kvloadktl *>(d)) {
            picker->findChild<QPushButton *>("pushButton")->click();
            return picker->result();
        }
        return int(QDialog::Rejected);
    });
}

void TestDeviceZrt::cleanup()
{
    // The panel was built over m_api.get() and m_import.get(), so it is destroyed before either of
    // them. The API is shut down before it is reset.
    m_panel.reset();
    if (m_api)
        m_api->shutdown();
    m_api.reset();
    m_import.reset();
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
    kvprompt::setDialogRunner({});
    // Removing the user data folder makes dump numbering start again at dump1.bin in the next
    // test.
    QDir(userDataDir()).removeRecursively();
    // QTRY because the temporary folders may be removed asynchronously; the test fails if any
    // "Korvane-*" entry is still there after the wait.
    QTRY_COMPARE(QDir(m_tmp.path()).entryList({"Korvane-*"}, QDir::AllEntries), QStringList());
}

int TestDeviceZrt::answerOf(const kvPromptRequest &request)
{
    m_prompts << request;
    // The folder snapshot is taken at the moment the success box is shown, before the panel gets
    // the answer.
    if (request.text == SuccessText)
        m_tmpAtSuccess = QDir(m_tmp.path()).entryList({"Korvane-*"}, QDir::AllEntries);
    // With no queued answer, button index 0 is chosen; in duplicateDeclined that declines the
    // import.
    return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
}

void TestDeviceZrt::startKey(bool withLog)
{
    m_volumes = new FakeVolumeSource;
    m_root = m_volumes->mount("e", false);
    QVERIFY(writeZrtSystemFile(m_root, keySystemFile()));
    if (withLog)
        QVERIFY(writeFileAt(m_root, LogPath, zrtTripAndAlertLog()));
    m_api = std::make_unique<Device_Api>(nullptr, std::make_shared<SimBridgeBackend>());
    m_api->setVolumeSource(m_volumes);
    // The spy is attached before start() so that an early initDone is not missed.
    QSignalSpy initDone(m_api.get(), &Device_Api::initDone);
    m_api->start();
    QTRY_COMPARE_WITH_TIMEOUT(initDone.size(), 1, Timeout);
    m_panel = std::make_unique<Device_ZRT>(m_import.get(), m_api.get(), nullptr);
    // The panel is driven only after finishedInitializing, matching the order the tests rely on.
    m_panel->finishedInitializing();
}

QStringList TestDeviceZrt::promptTexts() const
{
    return kvtest::promptTexts(m_prompts);
}

// ---- log import ------------------------------------------------------------------------------

void TestDeviceZrt::importThenEraseOnSecondImport()
{
    startKey();
    PanelLibrary library(m_import.get());
    const QByteArray log = zrtTripAndAlertLog();
    QSignalSpy started(m_panel.get(), &Device_Base::importToLibraryStarted);

    // First import; "No" to the erase question keeps the log on the key.
    m_answers = {0};
    // The import runs asynchronously: the panel reports busy right after the call and is idle
    // again only once the erase question is answered.
    m_panel->startLogDataImport();
    QVERIFY(m_panel->isBusy());
    // No checksum is stored yet, so the duplicate question is skipped and only the erase question
    // appears. Answer 0 keeps the log on the key.
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{EraseText}, Timeout);
    QTRY_VERIFY(enabledPanelControls(m_panel.get()).contains("syncLog"));
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(library.count("records"), 1);
    QCOMPARE(library.count("records_alertbook"), 1);
    // Each import keeps a numbered copy of the raw log under zrt/ in the user data folder.
    QCOMPARE(readFileAt(userDataDir(), "zrt/dump1.bin"), log);
    // The stored checksum is what lets the second import recognise the same log.
    QCOMPARE(getSetting(kvdb::KeyLastChecksum, QSqlDatabase::database()).toString(),
             importChecksumText(log));
    QCOMPARE(readFileAt(m_root, LogPath), log);

    // Second import of the same log: asked first; "Yes", then "Erase".
    m_answers = {1, 1};
    m_panel->startLogDataImport();
    // The second run asks the duplicate question before importing and the erase question after it;
    // the answers 1, 1 accept both.
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), (QStringList{EraseText, DuplicateText, EraseText}),
                              Timeout);
    // Erasing moves the log into the first backup file instead of deleting it outright, as the
    // next check shows.
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->isBusy() && !QFile::exists(m_root + "/" + LogPath), Timeout);
    QCOMPARE(readFileAt(m_root, FirstBackup), log);
    // Accepting the duplicate question really imports the same log a second time.
    QCOMPARE(library.count("records"), 2);
    QCOMPARE(readFileAt(userDataDir(), "zrt/dump2.bin"), log);
    // With no log left on the key, syncLog is no longer enabled, and neither is the first device
    // menu action.
    QTRY_COMPARE(enabledPanelControls(m_panel.get()),
                 (QStringList{"checkForUpdates", "updateTrapola", "autoCheck"}));
    QVERIFY(!m_panel->deviceMenuActions().at(0)->isEnabled());
    // Three starts: one per import plus one for the rotation of the log.
    QCOMPARE(started.size(), 3); // two imports and the rotation
}

void TestDeviceZrt::importFails()
{
    startKey();
    PanelLibrary library(m_import.get());
    // Record inserts are refused, so the import fails partway through.
    QVERIFY(library.refuseInserts("records"));
    m_answers = {1};
    m_panel->startLogDataImport();
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{ImportFailedText}, Timeout);
    QVERIFY(!m_panel->isBusy());
    // Waits past the key's ready delay so that a late prompt, such as an erase question, would
    // have shown up by now.
    QVERIFY(kvtest::waitPastZrtReadyDelay());
    QCOMPARE(promptTexts(), QStringList{ImportFailedText});
    // The alert book stays empty too, so the failed import left no rows in any table.
    QCOMPARE(library.count("records_alertbook"), 0);
    // No checksum is stored after a failure, so a retry is not taken for a duplicate.
    QCOMPARE(getSetting(kvdb::KeyLastChecksum, QSqlDatabase::database()).toString(), QString());
    QCOMPARE(readFileAt(m_root, LogPath), zrtTripAndAlertLog());
    QVERIFY(!QFile::exists(m_root + "/" + FirstBackup));
    QVERIFY(enabledPanelControls(m_panel.get()).contains("syncLog"));
}

void TestDeviceZrt::duplicateDeclined()
{
    startKey();
    PanelLibrary library(m_import.get());
    // Presets the checksum of the very log on the key, so the duplicate question is asked first.
    setSetting(kvdb::KeyLastChecksum, importChecksumText(zrtTripAndAlertLog()),
               QSqlDatabase::database());
    QSignalSpy started(m_panel.get(), &Device_Base::importToLibraryStarted);
    QSignalSpy finished(m_panel.get(), &Device_Base::importToLibraryFinished);
    m_answers = {0};
    m_panel->startLogDataImport();
    QTRY_VERIFY_WITH_TIMEOUT(!m_panel->isBusy(), Timeout);
    QCOMPARE(promptTexts(), QStringList{DuplicateText});
    QCOMPARE(m_prompts.at(0).buttons.size(), 2);
    // Two buttons with index 0 as the default; answer 0 therefore declines.
    QCOMPARE(m_prompts.at(0).defaultButton, 0);
    QCOMPARE(library.count("records"), 0);
    // A declined import still emits one started and one finished signal.
    QCOMPARE(started.size(), 1);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!QFile::exists(userDataDir() + "/zrt/dump1.bin"));
    QCOMPARE(enabledPanelControls(m_panel.get()),
             (QStringList{"syncLog", "checkForUpdates", "updateTrapola", "autoCheck"}));
}

// ---- updates ---------------------------------------------------------------------------------

void TestDeviceZrt::onlineUpdate()
{
    startKey();
    PanelUpdateSite site;
    // The site lists a ZRT and an HZD section. Only the ZRT entry is loaded, and only its package
    // is placed on the site.
    site.addSection("zrt", "9.0.0", "ZRT software 9.0.0", "zrt.kvsu.zip");
    site.addSection("hzd", "9.0.0", "HZD firmware 9.0.0", "hzd.qri_tu.zip");
    site.publish();
    const QByteArray kvu = kvuPackage(5000, 'k');
    site.putPackage("zrt.kvsu.zip", {{"zrt.kvsu", kvu}});
    QSignalSpy progress(m_panel.get(), &Device_Base::initProgress);

    m_panel->doCheckForUpdates();
    // Selects the entry by its title in the update dialog and starts the download.
    QVERIFY(loadUpdate(m_panel->updateDialog(), "ZRT software 9.0.0"));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{SuccessText}, Timeout);
    // The package is written to the key root under UpdateName, and a copy is kept under updates/
    // in the user data folder.
    QCOMPARE(readFileAt(m_root, UpdateName), kvu);
    QCOMPARE(readFileAt(userDataDir(), "updates/zrt.kvsu"), kvu);
    // The clean-up came before the success box.
    QCOMPARE(m_tmpAtSuccess, QStringList());
    QVERIFY(!m_panel->isBusy());
    QStringList texts;
    for (const auto &args : progress)
        texts << args.at(0).toString();
    // Progress texts arrive as the first argument of initProgress; the key write must be among
    // them.
    QVERIFY(texts.contains("Writing update to USB key"));
}

// A file the content check passes but the key has no name for: "Update error"; the next
// update writes its own file, not the earlier one.
void TestDeviceZrt::noTargetNameThenNextUpdate()
{
    startKey(false);
    QTemporaryDir downloads;
    // The "CAU" content passes the file check, but the key has no target name for it, so the write
    // is refused with "Update error".
    QVERIFY(
        buildZip(downloads.filePath("cau.kvsu.zip"), {{"cau.kvsu", "CAU" + QByteArray(50, 'c')}}));
    m_panel->writeUpdatesToDevice({downloads.filePath("cau.kvsu.zip")});
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{UpdateErrorText}, Timeout);
    QCOMPARE(m_prompts.at(0).title, QString("Update error"));
    QVERIFY(!m_panel->isBusy());
    QVERIFY(!QFile::exists(m_root + "/" + UpdateName));
    // The refused update's files are gone with it.
    QVERIFY(!QFile::exists(downloads.filePath("cau.kvsu")));

    QTemporaryDir next;
    const QByteArray kvu = kvuPackage(100, 'n');
    QVERIFY(buildZip(next.filePath("next.kvsu.zip"), {{"next.kvsu", kvu}}));
    m_panel->writeUpdatesToDevice({next.filePath("next.kvsu.zip")});
    // The second archive gets its own success box, and the key holds its bytes rather than the
    // refused file's.
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), (QStringList{UpdateErrorText, SuccessText}), Timeout);
    QCOMPARE(readFileAt(m_root, UpdateName), kvu);
}

void TestDeviceZrt::keyGoneBeforeWrite()
{
    startKey(false);
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("u.kvsu"), kvuPackage(100, 'g')));
    // The key's folder disappears without a removal notice.
    QVERIFY(QDir(m_root).removeRecursively());
    // The update is refused before anything is written, although the panel received no removal
    // notice.
    m_panel->manualUpdateFromFile(folder.filePath("u.kvsu"));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{UpdateErrorText}, Timeout);
    QVERIFY(!QFile::exists(m_root + "/" + UpdateName));
    QVERIFY(!m_panel->isBusy());
}

// Nothing to write ends at once with its message; the panel is not left busy.
void TestDeviceZrt::emptyArchiveList()
{
    startKey(false);
    QSignalSpy started(m_panel.get(), &Device_Base::importToLibraryStarted);
    QSignalSpy finished(m_panel.get(), &Device_Base::importToLibraryFinished);
    m_panel->writeUpdatesToDevice({});
    // Compared without waiting: an empty list is refused synchronously.
    QCOMPARE(promptTexts(), QStringList{UpdateFileErrorText});
    QVERIFY(!m_panel->isBusy());
    // Equal counts mean every started signal was matched by a finished one, possibly none of
    // either.
    QCOMPARE(started.size(), finished.size());
    QCOMPARE(enabledPanelControls(m_panel.get()),
             (QStringList{"checkForUpdates", "updateTrapola", "autoCheck"}));
}

void TestDeviceZrt::trapolaFromPicker()
{
    startKey(false);
    QTemporaryDir folder;
    const QByteArray list = "TLX" + QByteArray(300, 't');
    m_chosenFile = folder.filePath("list.tlx");
    QVERIFY(writeFile(m_chosenFile, list));
    // The click opens the file picker, whose answerer returns m_chosenFile with the Trapola
    // filter.
    QTest::mouseClick(m_panel->findChild<QPushButton *>("updateTrapola"), Qt::LeftButton);
    QCOMPARE(m_pickerFilter, QString("Trapola files (*.tlx)"));
    QVERIFY(m_panel->isBusy());
    // Every control is disabled while the write runs off the GUI thread.
    QCOMPARE(enabledPanelControls(m_panel.get()), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{SuccessText}, Timeout);
    // A Trapola list goes to the key under the .tlx name rather than UpdateName.
    QCOMPARE(readFileAt(m_root, "Korvane_update.tlx"), list);
    QCOMPARE(enabledPanelControls(m_panel.get()),
             (QStringList{"checkForUpdates", "updateTrapola", "autoCheck"}));
}

void TestDeviceZrt::manualUpdateRefused_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("message");
    // Rows: content the check rejects, a KVU package cut to 120 bytes, and a KTL file the check
    // accepts but the key has no name for.
    QTest::newRow("fails the content check")
        << QByteArray("not an update") << "Update file error" << UpdateFileErrorText;
    QTest::newRow("KVU of the wrong size")
        << kvuPackage(100, 'w').left(120) << "Update file error" << UpdateFileErrorText;
    QTest::newRow("no name on the key")
        << QByteArray("KTL" + QByteArray(40, 'x')) << "Update error" << UpdateErrorText;
}

void TestDeviceZrt::manualUpdateRefused()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QFETCH(QString, message);
    startKey();
    // Snapshot of every file on the key, so the test can show a refused update changes nothing
    // there.
    const QMap<QString, QByteArray> before = filesUnder(m_root);
    QTemporaryDir folder;
    QVERIFY(writeFile(folder.filePath("m.kvsu"), content));
    QSignalSpy started(m_panel.get(), &Device_Base::importToLibraryStarted);
    QSignalSpy finished(m_panel.get(), &Device_Base::importToLibraryFinished);
    m_panel->manualUpdateFromFile(folder.filePath("m.kvsu"));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{message}, Timeout);
    QCOMPARE(m_prompts.at(0).title, title);
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(started.size(), finished.size());
    QCOMPARE(filesUnder(m_root), before);
    // syncLog stays enabled because this key still has its log.
    QCOMPARE(enabledPanelControls(m_panel.get()),
             (QStringList{"syncLog", "checkForUpdates", "updateTrapola", "autoCheck"}));
}

void TestDeviceZrt::onlineUpdateFailures_data()
{
    addOnlineUpdateFailures();
}

void TestDeviceZrt::onlineUpdateFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);
    startKey();
    PanelLibrary library(m_import.get());
    setSetting(kvdb::KeyOwnerName, "Anna", QSqlDatabase::database());
    // The library file's hash and the key's files are taken before the failure, so the test can
    // show neither changed.
    const QByteArray libraryBefore = fileHash(library.path());
    const QMap<QString, QByteArray> keyBefore = filesUnder(m_root);
    PanelUpdateSite site;
    const QString package = "zrt.kvsu.zip";
    site.addSection("zrt", "9.0.0", "ZRT software 9.0.0", package);
    site.publish();
    // prepareFailure makes the site fail in the way named by the data row when the package is
    // fetched.
    site.prepareFailure(failure, package, kvuPackage(300, 'z'));

    m_panel->doCheckForUpdates();
    // For a connection error the dialog lists no update, so there is nothing to load.
    if (message != ConnectionErrorText)
        QVERIFY(loadUpdate(m_panel->updateDialog(), "ZRT software 9.0.0"));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(), QStringList{message}, Timeout);
    // A write would have been announced by now.
    QVERIFY(kvtest::waitPastZrtReadyDelay());
    QCOMPARE(promptTexts(), QStringList{message});
    QVERIFY(!m_panel->isBusy());
    QCOMPARE(filesUnder(m_root), keyBefore);
    QCOMPARE(fileHash(library.path()), libraryBefore);
}

void TestDeviceZrt::automaticCheck()
{
    startKey(false);
    PanelUpdateSite site;
    site.publish();
    QVERIFY(m_panel->findChild<QLabel *>("lab_lastUpdated")->isHidden());
    // With the setting false, checkForUpdatesOnConnect opens no dialog; once it is true, the
    // dialog opens.
    QSettings().setValue("device3_checkforupdates", false);
    m_panel->checkForUpdatesOnConnect();
    QVERIFY(!m_panel->updateDialog());
    QSettings().setValue("device3_checkforupdates", true);
    m_panel->checkForUpdatesOnConnect();
    QVERIFY(m_panel->updateDialog());
    QCOMPARE(m_panel->updateDialog()->windowTitle(), QString("Korvane device update"));
    // The check stores today's date and shows it in the label that was hidden before any check.
    QCOMPARE(QSettings().value("device3_update_lastChecked").toString(),
             lastCheckStoredText(QDate::currentDate()));
    QCOMPARE(m_panel->findChild<QLabel *>("lab_lastUpdated")->text(),
             lastCheckedLabelText(QDate::currentDate()));
}

KV_TEST_MAIN(TestDeviceZrt)
#include "tst_device_zrt.moc"
