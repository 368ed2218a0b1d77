// The device update dialog against a local update server: catalogue, release notes, licence
// agreements and the package download, with the server failing in each of its ways.
#include "devicelink/componentrecord.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvlicensedialog.h"
#include "devicepanels/updateservices.h"
#include "library/kvprompt.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"
#include "support/rendercheck.h"
#include "support/zipbuilder.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

using namespace kvtest;

namespace {

// Upper bound in milliseconds for each wait on the dialog or the server. It is twice the transfer
// timeout set in initTestCase, so a transfer that stalls until its own timeout still ends within
// one wait.
constexpr int Timeout = 10000;

// The "%1" of each address is filled in with the region's folder, so under "eu" the lm1 notes
// resolve to LmNotesPath. The device reports lm1 1.0.5 and wen 2.0.0, below 1.2.0 and 3.0.0, so
// both groups are offered. Only lm1 names a licence, which is why the tests that need an entry
// without a licence pick row 1.
constexpr char Catalogue[] = R"([lm1]
latest-version=1.2.0
title=Lumet firmware 1.2.0
release_notes=%1/notes/lm1.html
path=%1/packages/lm1.zip
license=%1/licenses/lumet.html
[wen]
latest-version=3.0.0
title=WEN module 3.0.0
release_notes=%1/notes/wen.html
path=%1/packages/wen.zip
)";

// Row texts in catalogue order, as the list shows them.
const QString LmTitle = QStringLiteral("Lumet firmware 1.2.0");
const QString WenTitle = QStringLiteral("WEN module 3.0.0");
// Each path must match a catalogue address after "%1" is filled in, since putFile, setPathMode and
// requested() all key on the exact path.
const QString LmNotesPath = QStringLiteral("/updates/eu/notes/lm1.html");
const QString WenNotesPath = QStringLiteral("/updates/eu/notes/wen.html");
const QString LicencePath = QStringLiteral("/updates/eu/licenses/lumet.html");
const QString WenPackagePath = QStringLiteral("/updates/eu/packages/wen.zip");
const QString CataloguePath = QStringLiteral("/updates/eu/versions");

// These texts are compared exactly with the prompts, so any rewording in the dialog must be made
// here too.
const QString ConnectionText = QStringLiteral(
    "The Korvane Desktop cannot check for software updates at this moment, since it is not "
    "possible to connect with the server. Please make sure your internet connection is active "
    "or try again later.");
const QString DownloadFailedText = QStringLiteral(
    "The update could not be downloaded. Please check your internet connection and try again.");

// The LM firmware 1.0.5 (lm1) and the WEN module 2.0.0 of a QRI.
QList<ComponentRecord> components(const QString &lmVersion = "1.0.5",
                                  const QString &wenVersion = "2.0.0")
{
    // Each version needs at least three dot-separated parts, since indexes 0 to 2 are read
    // unchecked. For example, "1.0.5" splits into 1, 0 and 5, passed as the three quint8 version
    // numbers.
    QList<ComponentRecord> list;
    const QStringList lm = lmVersion.split('.');
    const QStringList wen = wenVersion.split('.');
    list.append(ComponentRecord(ComponentLmFirmware, quint8(lm[0].toInt()), quint8(lm[1].toInt()),
                                quint8(lm[2].toInt()), 1, 3, 0, 0, ComponentId()));
    list.append(ComponentRecord(ComponentWen, quint8(wen[0].toInt()), quint8(wen[1].toInt()),
                                quint8(wen[2].toInt()), 1, 0, 0, 0, ComponentId()));
    return list;
}

// Collects the row texts top to bottom, so a test can compare the whole list and its order in one
// QCOMPARE.
QStringList rows(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

// The update server of one test, "updatepath" in the "services" file aimed at it.
struct Site
{
    // Served directory; the zip is also built here. Declared before server, so it is made first
    // and removed only after the server is destroyed.
    QTemporaryDir root;
    // Holds only the "services" file the dialog reads.
    QTemporaryDir config;
    std::unique_ptr<KvTestHttpServer> server;
    // Zip bytes served under both package paths, kept to compare with what the dialog stores.
    QByteArray package;

    // Takes a catalogue text so a test can append entries, as licenceTextsPerEntry does, before
    // anything is served.
    Site(const QByteArray &catalogue = Catalogue)
    {
        server = std::make_unique<KvTestHttpServer>(root.path());
        // Listening comes first, because baseUrl, written into the services file, needs the bound
        // address.
        server->listen();
        QFile services(config.filePath("services"));
        services.open(QIODevice::WriteOnly);
        // The dialog appends the region folder and catalogue name to this base, giving for example
        // ".../updates/eu/versions".
        services.write("updatepath=" + server->baseUrl().toLatin1() + "/updates\n");
        services.close();
        // Points the dialog at this server. The destructor resets it to an empty path so that no
        // later test reaches a stopped server.
        setServicesFilePath(services.fileName());
        server->putFile(CataloguePath, catalogue);
        server->putFile(LmNotesPath, "<p>Notes of the Lumet firmware</p>");
        server->putFile(WenNotesPath, "<p>Notes of the WEN module</p>");
        server->putFile(LicencePath, "<p>Licence of the Lumet firmware</p>");
        const QString zip = root.filePath("wen.zip");
        // One entry in the archive. The same bytes go out as both packages, so one comparison
        // covers whichever is downloaded.
        buildZip(zip, {{"wen.bin", QByteArray("TU module firmware\r\n0424\r\n")}});
        QFile file(zip);
        file.open(QIODevice::ReadOnly);
        package = file.readAll();
        server->putFile(WenPackagePath, package);
        server->putFile("/updates/eu/packages/lm1.zip", package);
    }
    // Clears the services path again; see the constructor.
    ~Site() { setServicesFilePath({}); }
    // True if the server saw at least one request for the path. requestedPaths keeps repeats, so
    // count() on it tells how many requests there were.
    bool requested(const QString &path) const { return server->requestedPaths().contains(path); }
};

// The ways a download fails: an error status, a body cut short, a dropped connection.
void addFailureModes()
{
    // Modes are stored as int, the column type, and each test turns them back with
    // KvTestHttpServer::Mode(mode).
    QTest::addColumn<int>("mode");
    QTest::newRow("404") << int(KvTestHttpServer::NotFound);
    QTest::newRow("truncated") << int(KvTestHttpServer::Truncated);
    QTest::newRow("dropped") << int(KvTestHttpServer::Drop);
}

struct Spies
{
    // A spy records only from its construction on. Tests build Spies right after check(), before
    // any wait, because replies are handled only once the event loop runs, so no emission is
    // missed.
    explicit Spies(kvFirmwareUpdateDialog *d)
        : clearing(d, &kvFirmwareUpdateDialog::requestForLMClearing)
        , downloaded(d, &kvFirmwareUpdateDialog::updatesDownloaded)
        , failed(d, &kvFirmwareUpdateDialog::updateDownloadFailed)
        , started(d, &kvFirmwareUpdateDialog::actionStarted)
        , progress(d, &kvFirmwareUpdateDialog::progress)
        , finished(d, &QDialog::finished)
    {}
    QSignalSpy clearing, downloaded, failed, started, progress, finished;
};

} // namespace

// Each test builds its own Site and dialog. init() and cleanup() install and remove the prompt
// hooks around every row.
class TestFirmwareUpdateDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void offersWithReleaseNotes();
    void rowChosenBeforeNotes();
    void betaCatalogue();
    void automaticCheckShowsOffers();
    void regionFolder();
    void upToDate_data();
    void upToDate();
    void connectionError_data();
    void connectionError();
    void licenceAgreement_data();
    void licenceAgreement();
    void loadWaitsForLicence();
    void failedLicenceBlocksEntry_data();
    void failedLicenceBlocksEntry();
    void licenceTextsPerEntry_data();
    void licenceTextsPerEntry();
    void updateWithoutLicence();
    void failedReleaseNotes();
    void packageDownload();
    void downloadFolderGoesWithDialog();
    void packageFailures_data();
    void packageFailures();
    void rendering();

private:
    // Builds a dialog for the device "QRI" and starts a check. mode is set first because it picks
    // the catalogue file: 1 gives "beta_versions".
    std::unique_ptr<kvFirmwareUpdateDialog>
    check(bool automatic, int mode = 0, const QList<ComponentRecord> &list = components());
    // True once any row exists. The up-to-date message counts as a row too.
    bool waitForRows(kvFirmwareUpdateDialog *dialog);
    // Rows listed and Load offered (notes and licence of row 0 are there).
    bool waitForLoad(kvFirmwareUpdateDialog *dialog);
    // Clicks the centre of the row in viewport coordinates, which visualItemRect uses. The
    // selection then changes the way a user's click changes it.
    void clickRow(kvFirmwareUpdateDialog *dialog, int row);
    // Prompt texts in the order they were asked, for one comparison.
    QStringList promptTexts() const;

    // Becomes TMPDIR, so download folders land here and cleanup can check that none is left. Each
    // Site's temporary dirs land here too, but they go when the test function returns, before
    // cleanup.
    QTemporaryDir m_tmp;
    // Each prompt the answerer hook received during the current row.
    QList<kvPromptRequest> m_prompts;
    // Plain text of each licence dialog run, in order.
    QStringList m_licencesShown;
    // 1 makes the runner click Accept, any other value Reject. init resets it to 1.
    int m_licenceAnswer = 1;
};

void TestFirmwareUpdateDialog::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    // Set before any dialog or Site makes a temporary directory, so QDir::tempPath points into
    // m_tmp where the platform reads TMPDIR.
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    // Half of Timeout, so a dropped or stalled transfer fails inside one wait.
    setNetworkTransferTimeout(5000);
}

void TestFirmwareUpdateDialog::init()
{
    m_prompts.clear();
    m_licencesShown.clear();
    m_licenceAnswer = 1;
    // Prompts are recorded rather than shown. Every prompt gets answer 0; those checked here have
    // a single Ok button.
    kvprompt::setAnswerer([this](const kvPromptRequest &r) {
        m_prompts.append(r);
        return 0;
    });
    // Modal dialogs are handed here instead of being run. Anything other than a licence dialog is
    // rejected without being shown. A licence dialog has its text recorded and its Accept or
    // Reject button clicked.
    kvprompt::setDialogRunner([this](QDialog *d) {
        auto *licence = qobject_cast<kvLicenseDialog *>(d);
        if (!licence)
            return int(QDialog::Rejected);
        m_licencesShown.append(licence->wLicenseAgreement->toPlainText());
        (m_licenceAnswer == 1 ? licence->wAccept : licence->wReject)->click();
        // Returns the result the clicked button left on the licence dialog, as the caller of a run
        // dialog would see it.
        return licence->result();
    });
}

void TestFirmwareUpdateDialog::cleanup()
{
    // Empty hooks, so nothing outside this test case sees the recorders bound to this object.
    kvprompt::setAnswerer({});
    kvprompt::setDialogRunner({});
    // No download folder outlives its dialog.
    QTRY_COMPARE(QDir(m_tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
}

std::unique_ptr<kvFirmwareUpdateDialog>
TestFirmwareUpdateDialog::check(bool automatic, int mode, const QList<ComponentRecord> &list)
{
    auto dialog = std::make_unique<kvFirmwareUpdateDialog>(QStringLiteral("QRI"), list);
    dialog->setMode(mode);
    // The catalogue request starts here. Its reply is handled only in later event-loop turns,
    // which the wait helpers provide.
    dialog->checkForDeviceUpdates(automatic);
    if (!automatic)
        dialog->show(); // the panel shows a check on request at once
    return dialog;
}

bool TestFirmwareUpdateDialog::waitForRows(kvFirmwareUpdateDialog *dialog)
{
    // qWaitFor spins the event loop, which is what lets the dialog handle the server's replies.
    return QTest::qWaitFor([dialog] { return dialog->wListOfUpdates->count() > 0; }, Timeout);
}

bool TestFirmwareUpdateDialog::waitForLoad(kvFirmwareUpdateDialog *dialog)
{
    return waitForRows(dialog) &&
           QTest::qWaitFor([dialog] { return dialog->pushButton->isEnabled(); }, Timeout);
}

void TestFirmwareUpdateDialog::clickRow(kvFirmwareUpdateDialog *dialog, int row)
{
    QListWidget *list = dialog->wListOfUpdates;
    // The click goes to the viewport, not the list widget, because visualItemRect is in viewport
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(row)).center());
}

QStringList TestFirmwareUpdateDialog::promptTexts() const
{
    QStringList texts;
    for (const kvPromptRequest &r : m_prompts)
        texts.append(r.text);
    return texts;
}

void TestFirmwareUpdateDialog::offersWithReleaseNotes()
{
    Site site;
    // The second notes file waits: the first is stored by the time it is asked for.
    site.server->setPathMode(WenNotesPath, KvTestHttpServer::Held);
    auto dialog = check(false);
    QVERIFY(waitForRows(dialog.get()));
    QCOMPARE(rows(dialog->wListOfUpdates), QStringList({LmTitle, WenTitle}));
    QCOMPARE(dialog->wListOfUpdates->currentRow(), 0);
    QVERIFY(dialog->pushButton->isVisible());
    QVERIFY(dialog->pushButton_2->isVisible());
    QCOMPARE(dialog->pushButton->text(), QString("Load"));
    // One held request means the dialog has asked for the WEN notes, so the lm1 notes are already
    // stored.
    QTRY_COMPARE_WITH_TIMEOUT(site.server->heldCount(), 1, Timeout);
    // Even the stored lm1 notes stay hidden, and Load stays off, while another notes file is
    // outstanding.
    QVERIFY(!dialog->pushButton->isEnabled());
    QVERIFY(dialog->wReleaseNotes->toPlainText().isEmpty());

    // releaseHeld returns how many requests it let go; exactly the one notes request was waiting.
    QCOMPARE(site.server->releaseHeld(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(dialog->wReleaseNotes->toPlainText(),
                              QString("Notes of the Lumet firmware"), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->pushButton->isEnabled(), Timeout);
    clickRow(dialog.get(), 1);
    // Compared without waiting: the notes are already stored, so changing the row shows them at
    // once.
    QCOMPARE(dialog->wReleaseNotes->toPlainText(), QString("Notes of the WEN module"));
    // The keyboard shows the notes too.
    QTest::keyClick(dialog->wListOfUpdates, Qt::Key_Up);
    QCOMPARE(dialog->wListOfUpdates->currentRow(), 0);
    QCOMPARE(dialog->wReleaseNotes->toPlainText(), QString("Notes of the Lumet firmware"));
    QVERIFY(site.requested(CataloguePath));
    QCOMPARE(dialog->label->text(), QString("Korvane QRI software updates"));
    QCOMPARE(dialog->windowTitle(), QString("Korvane device update"));
    // Exact pixel geometry of the image; a layout change must update these numbers.
    QCOMPARE(dialog->wImage->geometry(), QRect(82, 356, 119, 92));
}

void TestFirmwareUpdateDialog::rowChosenBeforeNotes()
{
    Site site;
    site.server->setPathMode(WenNotesPath, KvTestHttpServer::Held);
    auto dialog = check(false);
    QVERIFY(waitForRows(dialog.get()));
    QTRY_COMPARE_WITH_TIMEOUT(site.server->heldCount(), 1, Timeout);
    clickRow(dialog.get(), 1);
    // Load is on for row 1 while its notes are still held, since the WEN entry has no licence to
    // wait for.
    QVERIFY(dialog->pushButton->isEnabled());
    QVERIFY(dialog->wReleaseNotes->toPlainText().isEmpty());
    site.server->releaseHeld();
    // The notes appear without another click: the arriving file fills the view for the row already
    // chosen.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->wReleaseNotes->toPlainText(),
                              QString("Notes of the WEN module"), Timeout);
}

void TestFirmwareUpdateDialog::betaCatalogue()
{
    Site site;
    // The beta catalogue has a title and version only, no notes, package or licence address.
    site.server->putFile("/updates/eu/beta_versions", "[wen]\nlatest-version=4.0.0\n"
                                                      "title=WEN beta 4.0.0\n");
    auto dialog = check(false, 1);
    // Checked right after check(), before any reply, so the file name is chosen when the check
    // starts.
    QCOMPARE(dialog->catalogueFileName(), QString("beta_versions"));
    QVERIFY(dialog->wExplanation->toPlainText().contains("Beta Software"));
    QVERIFY(waitForRows(dialog.get()));
    QCOMPARE(rows(dialog->wListOfUpdates), QStringList({"WEN beta 4.0.0"}));
    // With mode 1 the default catalogue is never fetched.
    QVERIFY(!site.requested(CataloguePath));
    QVERIFY(site.requested("/updates/eu/beta_versions"));
    // Changing the mode rewrites the explanation at once, without a new check.
    dialog->setMode(0);
    QVERIFY(!dialog->wExplanation->toPlainText().contains("Beta Software"));
    QVERIFY(dialog->wExplanation->toPlainText().contains("Note:"));
}

void TestFirmwareUpdateDialog::automaticCheckShowsOffers()
{
    Site site;
    auto dialog = check(true);
    // An automatic check stays hidden while the catalogue loads and shows itself, modal, once rows
    // exist.
    QVERIFY(!dialog->isVisible());
    QVERIFY(waitForRows(dialog.get()));
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->isModal());
    QCOMPARE(rows(dialog->wListOfUpdates), QStringList({LmTitle, WenTitle}));
}

// The region answers choose the catalogue's folder and the "%1" of its addresses.
void TestFirmwareUpdateDialog::regionFolder()
{
    Site site;
    // Copies the catalogue and renames the WEN title in the copy, so the rows tell which folder
    // answered. LmTitle is unchanged.
    QByteArray nl(Catalogue);
    site.server->putFile("/updates/nl/versions", nl.replace("WEN module", "WEN NL"));
    site.server->putFile("/updates/nl/notes/wen.html", "<p>Dutch notes</p>");
    QSettings settings;
    // With this answer set the dialog reads the "nl" folder instead of "eu".
    settings.setValue("korvanedesktop_regionq2", true);
    auto dialog = check(false);
    QVERIFY(waitForRows(dialog.get()));
    // Removed before the comparisons below, so a failing one does not leave the answer set for
    // later tests.
    settings.remove("korvanedesktop_regionq2");
    QCOMPARE(rows(dialog->wListOfUpdates), QStringList({LmTitle, "WEN NL 3.0.0"}));
    QVERIFY(site.requested("/updates/nl/versions"));
    QVERIFY(!site.requested(CataloguePath));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->pushButton->isEnabled(), Timeout);
    clickRow(dialog.get(), 1);
    QCOMPARE(dialog->wReleaseNotes->toPlainText(), QString("Dutch notes"));
}

void TestFirmwareUpdateDialog::upToDate_data()
{
    // Four rows: manual or automatic, with either versions that match the catalogue or a catalogue
    // that lists nothing.
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<bool>("emptyCatalogue");
    QTest::newRow("manual, current versions") << false << false;
    QTest::newRow("manual, empty catalogue") << false << true;
    QTest::newRow("automatic, current versions") << true << false;
    QTest::newRow("automatic, empty catalogue") << true << true;
}

void TestFirmwareUpdateDialog::upToDate()
{
    QFETCH(bool, automatic);
    QFETCH(bool, emptyCatalogue);
    Site site;
    if (emptyCatalogue)
        site.server->setPathMode(CataloguePath, KvTestHttpServer::EmptyOk);
    // Versions equal to the catalogue's latest-version, so no entry is newer.
    auto dialog = check(automatic, 0, components("1.2.0", "3.0.0"));
    Spies spies(dialog.get());
    QVERIFY(waitForRows(dialog.get()));
    // The single row names the device passed in check(), "QRI".
    QCOMPARE(rows(dialog->wListOfUpdates), QStringList({"QRI is up to date"}));
    // An automatic check with nothing to offer never shows; a manual one was shown by check.
    QCOMPARE(dialog->isVisible(), !automatic);
    QCOMPARE(dialog->pushButton->text(), QString("Ok"));
    QVERIFY(dialog->pushButton->isEnabled());
    QVERIFY(!dialog->pushButton->isHidden());
    QVERIFY(dialog->pushButton_2->isHidden());
    // The list is disabled, so the message cannot be selected as an update.
    QVERIFY(!dialog->wListOfUpdates->isEnabled());
    dialog->pushButton->click();
    // Ok closes the dialog with one finished signal. It requests no clearing, asks no prompt and
    // makes no download folder.
    QCOMPARE(spies.finished.size(), 1);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(spies.clearing.size(), 0);
    QVERIFY(m_prompts.isEmpty());
    QVERIFY(dialog->downloadFolder().isEmpty());
}

void TestFirmwareUpdateDialog::connectionError_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("automatic");
    // Three failures times two check kinds gives six rows; the failure string picks the server
    // behaviour below.
    for (const bool automatic : {false, true}) {
        const char *kind = automatic ? "automatic" : "manual";
        QTest::addRow("server stopped, %s", kind) << "stopped" << automatic;
        QTest::addRow("404, %s", kind) << "404" << automatic;
        QTest::addRow("dropped, %s", kind) << "drop" << automatic;
    }
}

void TestFirmwareUpdateDialog::connectionError()
{
    QFETCH(QString, failure);
    QFETCH(bool, automatic);
    Site site;
    if (failure == "stopped")
        site.server.reset();
    else
        site.server->setPathMode(CataloguePath, failure == "404" ? KvTestHttpServer::NotFound
                                                                 : KvTestHttpServer::Drop);
    auto dialog = check(automatic);
    Spies spies(dialog.get());
    QTRY_COMPARE_WITH_TIMEOUT(spies.finished.size(), 1, Timeout);
    // Whatever the failure, the dialog finishes Rejected and shows one information prompt with a
    // single Ok, even for an automatic check.
    QCOMPARE(spies.finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(promptTexts(), QStringList({ConnectionText}));
    QCOMPARE(m_prompts.at(0).icon, QMessageBox::Information);
    QCOMPARE(m_prompts.at(0).buttons.size(), 1);
    QCOMPARE(m_prompts.at(0).buttons.at(0).text, QString("Ok"));
    QVERIFY(!dialog->isVisible());
    // No row is added on failure, so nothing from the failed catalogue is shown.
    QCOMPARE(dialog->wListOfUpdates->count(), 0);
}

void TestFirmwareUpdateDialog::licenceAgreement_data()
{
    QTest::addColumn<int>("answer");
    // answer also gives the number of clearing signals expected: 1 after accepting, 0 after
    // rejecting.
    QTest::newRow("agree") << 1;
    QTest::newRow("don't agree") << 0;
}

void TestFirmwareUpdateDialog::licenceAgreement()
{
    QFETCH(int, answer);
    Site site;
    m_licenceAnswer = answer;
    auto dialog = check(false);
    Spies spies(dialog.get());
    QVERIFY(waitForLoad(dialog.get()));
    // Row 0 is lm1, the entry with a licence, so Load runs the licence dialog through the hook.
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    QCOMPARE(m_licencesShown, QStringList({"Licence of the Lumet firmware"}));
    QCOMPARE(spies.clearing.size(), answer);
    // After an accept, Load is off until a row is chosen again; after a reject it stays on.
    QCOMPARE(dialog->pushButton->isEnabled(), answer == 0);
    // QTRY_VERIFY polls, so a licence dialog removed through the event loop still passes.
    QTRY_VERIFY(dialog->findChildren<kvLicenseDialog *>().isEmpty());
    if (answer == 0) {
        // Asked again on the next Load.
        QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
        QCOMPARE(m_licencesShown.size(), 2);
    } else {
        // The panel did not go on: choosing a row offers Load again.
        clickRow(dialog.get(), 0);
        QVERIFY(dialog->pushButton->isEnabled());
    }
    QVERIFY(dialog->isVisible());
    // Neither answer downloads anything; downloads start only when proceedWithDownloads is called.
    QCOMPARE(spies.downloaded.size(), 0);
}

void TestFirmwareUpdateDialog::loadWaitsForLicence()
{
    Site site;
    site.server->setPathMode(LicencePath, KvTestHttpServer::Held);
    auto dialog = check(false);
    Spies spies(dialog.get());
    QVERIFY(waitForRows(dialog.get()));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->wReleaseNotes->toPlainText(),
                              QString("Notes of the Lumet firmware"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(site.server->heldCount(), 1, Timeout);
    // The notes are shown, the licence is not there yet: Load waits.
    QVERIFY(!dialog->pushButton->isEnabled());
    clickRow(dialog.get(), 0);
    QVERIFY(!dialog->pushButton->isEnabled());
    // Calling the Load action directly while the licence is outstanding does nothing: no licence
    // dialog and no clearing signal.
    dialog->performSelectedUpdates();
    QVERIFY(m_licencesShown.isEmpty());
    QCOMPARE(spies.clearing.size(), 0);
    // The entry without a licence goes on meanwhile.
    clickRow(dialog.get(), 1);
    // Row 1 has no licence, so its Load does not wait for the held one.
    QVERIFY(dialog->pushButton->isEnabled());
    clickRow(dialog.get(), 0);
    QVERIFY(!dialog->pushButton->isEnabled());

    site.server->releaseHeld();
    QTRY_VERIFY_WITH_TIMEOUT(dialog->pushButton->isEnabled(), Timeout);
    // Once released, the licence is shown exactly once and accepting it gives one clearing signal.
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    QCOMPARE(m_licencesShown, QStringList({"Licence of the Lumet firmware"}));
    QCOMPARE(spies.clearing.size(), 1);
}

void TestFirmwareUpdateDialog::failedLicenceBlocksEntry_data()
{
    addFailureModes();
}

void TestFirmwareUpdateDialog::failedLicenceBlocksEntry()
{
    // Run once for each way a download fails, applied to the lm1 licence.
    QFETCH(int, mode);
    Site site;
    site.server->setPathMode(LicencePath, KvTestHttpServer::Mode(mode));
    auto dialog = check(false);
    Spies spies(dialog.get());
    // Load is still offered once the licence download has ended, even if it failed.
    QVERIFY(waitForLoad(dialog.get()));
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    QCOMPARE(m_prompts.size(), 1);
    // Only the start is compared, since the prompt goes on after it. QVERIFY2 prints the real text
    // on a mismatch.
    QVERIFY2(m_prompts.at(0).text.startsWith(
                 "The license agreement of this update could not be downloaded."),
             qPrintable(m_prompts.at(0).text));
    QCOMPARE(m_prompts.at(0).icon, QMessageBox::Warning);
    QVERIFY(m_licencesShown.isEmpty());
    QCOMPARE(spies.clearing.size(), 0);
    // Other entries are not affected.
    clickRow(dialog.get(), 1);
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    QCOMPARE(spies.clearing.size(), 1);
}

void TestFirmwareUpdateDialog::licenceTextsPerEntry_data()
{
    QTest::addColumn<QString>("wenLicence");
    QTest::addColumn<QString>("wenText");
    // Same file name under a different folder: each entry must show the text of its own address.
    QTest::newRow("same file name elsewhere") << "/updates/eu/other/lumet.html"
                                              << "Licence of the WEN module";
    // Both entries use one address, so both show the lm1 text and it is fetched once.
    QTest::newRow("same file") << LicencePath << "Licence of the Lumet firmware";
}

void TestFirmwareUpdateDialog::licenceTextsPerEntry()
{
    QFETCH(QString, wenLicence);
    QFETCH(QString, wenText);
    QByteArray catalogue(Catalogue);
    // mid drops the 11 characters of "/updates/eu", so "/updates/eu/other/lumet.html" becomes
    // "license=%1/other/lumet.html". Since [wen] is the last group, the line joins it.
    catalogue += "license=%1" + wenLicence.mid(QString("/updates/eu").size()).toLatin1() + "\n";
    Site site(catalogue);
    // Served in both rows; only the first row's catalogue points at it.
    site.server->putFile("/updates/eu/other/lumet.html", "<p>Licence of the WEN module</p>");
    // Every licence is rejected, so Load stays on and the next row can be taken without a clearing
    // step in between.
    m_licenceAnswer = 0;
    auto dialog = check(false);
    QVERIFY(waitForLoad(dialog.get()));
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    clickRow(dialog.get(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->pushButton->isEnabled(), Timeout);
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    QCOMPARE(m_licencesShown, QStringList({"Licence of the Lumet firmware", wenText}));
    // One download per distinct address.
    QCOMPARE(site.server->requestedPaths().count(LicencePath), 1);
}

void TestFirmwareUpdateDialog::updateWithoutLicence()
{
    Site site;
    auto dialog = check(false);
    Spies spies(dialog.get());
    QVERIFY(waitForLoad(dialog.get()));
    clickRow(dialog.get(), 1);
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    // WEN has no licence, so Load goes straight to clearing without a licence dialog, then turns
    // off.
    QCOMPARE(spies.clearing.size(), 1);
    QVERIFY(m_licencesShown.isEmpty());
    QVERIFY(!dialog->pushButton->isEnabled());
    // The panel did not go on (say the user kept the unit's data): a row offers Load again.
    clickRow(dialog.get(), 1);
    QVERIFY(dialog->pushButton->isEnabled());
}

void TestFirmwareUpdateDialog::failedReleaseNotes()
{
    Site site;
    // Only the lm1 notes fail; the WEN notes are served normally.
    site.server->setPathMode(LmNotesPath, KvTestHttpServer::NotFound);
    auto dialog = check(false);
    QVERIFY(waitForRows(dialog.get()));
    // A failed notes file is replaced by a fixed message in the notes view, not by a prompt.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->wReleaseNotes->toPlainText(),
                              QString("The release notes of this update could not be "
                                      "downloaded."),
                              Timeout);
    // Failed notes do not block Load for the entry.
    QTRY_VERIFY_WITH_TIMEOUT(dialog->pushButton->isEnabled(), Timeout);
    clickRow(dialog.get(), 1);
    QCOMPARE(dialog->wReleaseNotes->toPlainText(), QString("Notes of the WEN module"));
}

void TestFirmwareUpdateDialog::packageDownload()
{
    Site site;
    auto dialog = check(false);
    Spies spies(dialog.get());
    QVERIFY(waitForLoad(dialog.get()));
    clickRow(dialog.get(), 1);
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    // The test stands in for the panel: Load only emits clearing, and proceedWithDownloads starts
    // the transfer.
    QCOMPARE(spies.clearing.size(), 1);
    dialog->proceedWithDownloads();
    // The dialog hides as soon as downloads start.
    QVERIFY(!dialog->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(spies.downloaded.size(), 1, Timeout);
    QCOMPARE(spies.started.size(), 1);
    // One started signal for one package, carrying the entry's title.
    QCOMPARE(spies.started.at(0).at(0).toString(), "Downloading " + WenTitle);
    QVERIFY(!spies.progress.isEmpty());
    const QStringList files = spies.downloaded.at(0).at(0).toStringList();
    const QString folder = dialog->downloadFolder();
    // The stored file takes its name from the package address, "wen.zip", inside the dialog's
    // download folder.
    QCOMPARE(files, QStringList({QDir(folder).filePath("wen.zip")}));
    QFile stored(files.at(0));
    QVERIFY(stored.open(QIODevice::ReadOnly));
    QCOMPARE(stored.readAll(), site.package);
    stored.close();
    // A folder of this dialog's own, not the shared one, open to its user only.
    QVERIFY(folder.startsWith(QDir::tempPath() + "/"));
    QVERIFY(QFileInfo(folder).absoluteFilePath() != QDir::tempPath() + "/Korvane");
    // Masks group and other bits; an empty result means only the owner has access.
    QCOMPARE(QFile::permissions(folder) & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
             QFile::Permissions());
    QCOMPARE(spies.failed.size(), 0);
    QVERIFY(m_prompts.isEmpty());

    // The panel keeps the folder until its write has ended.
    std::unique_ptr<QTemporaryDir> kept = dialog->takeDownloadFolder();
    QVERIFY(kept);
    dialog.reset();
    QVERIFY(QFile::exists(files.at(0)));
    kept.reset();
    QVERIFY(!QFile::exists(folder));
}

void TestFirmwareUpdateDialog::downloadFolderGoesWithDialog()
{
    Site site;
    auto dialog = check(false);
    QVERIFY(waitForLoad(dialog.get()));
    const QString folder = dialog->downloadFolder();
    // The folder exists once offers are loaded, holding stored notes and licences in these
    // subfolders.
    QVERIFY(QFileInfo::exists(folder + "/relnotes"));
    QVERIFY(QFileInfo::exists(folder + "/licenses"));
    dialog.reset();
    // With no takeDownloadFolder call, destroying the dialog removes the whole folder.
    QVERIFY(!QFile::exists(folder));
}

void TestFirmwareUpdateDialog::packageFailures_data()
{
    addFailureModes();
}

void TestFirmwareUpdateDialog::packageFailures()
{
    QFETCH(int, mode);
    Site site;
    // Run once for each way a download fails, applied to the WEN package.
    site.server->setPathMode(WenPackagePath, KvTestHttpServer::Mode(mode));
    auto dialog = check(false);
    Spies spies(dialog.get());
    QVERIFY(waitForLoad(dialog.get()));
    clickRow(dialog.get(), 1);
    QTest::mouseClick(dialog->pushButton, Qt::LeftButton);
    dialog->proceedWithDownloads();
    QTRY_COMPARE_WITH_TIMEOUT(spies.failed.size(), 1, Timeout);
    // One warning prompt per failed download, with the exact text.
    QCOMPARE(promptTexts(), QStringList({DownloadFailedText}));
    QCOMPARE(m_prompts.at(0).icon, QMessageBox::Warning);
    QCOMPARE(spies.downloaded.size(), 0);
    // No wen.zip is left behind, including the truncated case where part of the body arrived.
    QVERIFY(!QFile::exists(QDir(dialog->downloadFolder()).filePath("wen.zip")));
    // A second call starts nothing new.
    QCOMPARE(spies.started.size(), 1);
    dialog->proceedWithDownloads();
    QCOMPARE(spies.started.size(), 1);
    QCOMPARE(spies.failed.size(), 1);
}

void TestFirmwareUpdateDialog::rendering()
{
    Site site;
    auto dialog = check(false);
    // Waits for exposure before waiting for rows, so the rendering comparison gets a painted
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(waitForLoad(dialog.get()));
    // Fixed size; the reference image depends on it.
    QCOMPARE(dialog->size(), QSize(781, 500));
    checkRendering(dialog.get(), "firmwareupdatedialog");

    // The second dialog is built while the first is still alive; both are destroyed when the test
    // returns.
    auto upToDate = check(false, 0, components("1.2.0", "3.0.0"));
    QVERIFY(QTest::qWaitForWindowExposed(upToDate.get()));
    QVERIFY(waitForRows(upToDate.get()));
    checkRendering(upToDate.get(), "firmwareupdatedialog-uptodate");
}

// The .moc include below is needed because the Q_OBJECT test class is declared in this .cpp file.
KV_TEST_MAIN(TestFirmwareUpdateDialog)
#include "tst_kvfirmwareupdatedialog.moc"
