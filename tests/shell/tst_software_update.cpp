// The application's self-update through the main window against a local update server, over
// plain HTTP and over HTTPS with the committed test certificate authority: which catalogue
// versions are offered, the silent start-up check, connection and archive failures, and when
// an update program is started, a folder opened, or nothing at all. The program starter and
// the folder opener are seams; nothing is ever run.
#include "devicelink/device_api.h"
#include "devicepanels/kvservertransfer.h"
#include "devicepanels/updateservices.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "shell/kvpreferencesdialog.h"
#include "shell/kvsoftwareupdatedialog.h"
#include "support/hostileini.h"
#include "support/keydesk.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"
#include "support/modaldriver.h"
#include "support/promptrecorder.h"
#include "support/rendercheck.h"
#include "support/shownboxes.h"
#include "support/testdevicepanel.h"
#include "support/windowsetup.h"
#include "support/zipbuilder.h"
#include "ui_softwareupdate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QThread>
#include <QTimer>
#include <QTranslator>

#include <functional>

namespace {

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
};

using Prompts = kvtest::PromptRecorder;

// Records every program start and folder opening the update dialog asks for, in place of really
// doing either. The constructor installs both seams and the destructor empties them again, so a
// Starts must live at least as long as any dialog that might start something. Tests declare it
// after the Window, so it is destroyed first.
struct Starts
{
    QList<QPair<QString, QStringList>> programs;
    QStringList folders;
    // Checked inside each start call, so it tells whether the path was an executable regular file
    // at the moment of starting. Later changes to the file do not alter it. Only the last call's
    // result is kept.
    bool programExisted = false;
    // Returned to the dialog from every start call; failedStartIsTold sets it to false to make the
    // start itself fail.
    bool startResult = true;
    std::function<void()> onStart; // runs as the start is made

    Starts()
    {
        kvSoftwareUpdateDialog::setProgramStarter(
            [this](const QString &program, const QStringList &arguments) {
                const QFileInfo info(program);
                // QFileInfo follows links, so a link to an executable would also count here. The
                // dialog's own refusal of links is checked separately in failedStartIsTold.
                programExisted = info.isFile() && info.isExecutable();
                programs << qMakePair(program, arguments);
                // Runs before the result is returned, so busyQuestionComesBeforeTheStart can count
                // the prompts already asked at the instant of the start.
                if (onStart)
                    onStart();
                return startResult;
            });
        kvSoftwareUpdateDialog::setFolderOpener([this](const QString &folder) {
            folders << folder;
            return true;
        });
    }
    // Emptying the seams keeps the dialog from calling lambdas that capture this object after it
    // is gone.
    ~Starts()
    {
        kvSoftwareUpdateDialog::setProgramStarter({});
        kvSoftwareUpdateDialog::setFolderOpener({});
    }
};

// Fragments matched inside prompt texts by PromptRecorder::wasAsked, not whole messages.
const char ConnectionText[] = "not possible to connect with the server";
const char ArchiveText[] = "archive contains errors";
const char CloseText[] = "will close now";
// Content of the single "setup" entry in the genuine package. authenticPackageIsStartedAndQuits
// compares the started file against it.
const QByteArray ProgramBytes = "#!/bin/sh\necho installing\n";

// Returns the first top-level update dialog, or nullptr when none is left. With two open, which
// one comes back depends on topLevelWidgets order, so quitDuringTheSilentCheckLeavesNoFolder
// searches for the second itself.
kvSoftwareUpdateDialog *updateDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<kvSoftwareUpdateDialog *>(w))
            return dialog;
    }
    return nullptr;
}

} // namespace

// Each test function runs between init and cleanup; the _data functions give it its rows.
class TestSoftwareUpdate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void startupCheckOnlyWhenEnabled_data();
    void startupCheckOnlyWhenEnabled();
    void catalogueVersions_data();
    void catalogueVersions();
    void catalogueWithoutLinuxSectionIsUpToDate();
    void hostileCatalogueValuesStayText_data();
    void hostileCatalogueValuesStayText();
    void silentFetchFailureShowsTheBox();
    void quitDuringTheSilentCheckLeavesNoFolder_data();
    void quitDuringTheSilentCheckLeavesNoFolder();
    void connectionFailures_data();
    void connectionFailures();
    void cancelledDownloadLeavesUpdateNowInert();
    void progressIn64Bits();
    void authenticPackageIsStartedAndQuits();
    void closeQuestionCancelStartsNothing();
    void notesArriveWhileTheCloseQuestionIsOpen();
    void refusedPackage_data();
    void refusedPackage();
    void unverifiedPackageOpensItsFolder_data();
    void unverifiedPackageOpensItsFolder();
    void updateWaitsForPreferences();
    void busyQuestionComesBeforeTheStart_data();
    void busyQuestionComesBeforeTheStart();
    void failedStartIsTold_data();
    void failedStartIsTold();
    void rendering_data();
    void rendering();

private:
    // Serves the catalogue with this version (and hash, when given) and a package holding the
    // program "setup"; the services file points the window at the server.
    void serve(bool https, const QString &version, const QByteArray &sha256Hex = {},
               bool withSection = true, const QByteArray &package = {});
    QByteArray packageHash() const;
    kvSoftwareUpdateDialog *openInteractive(Window &window);
    bool tempIsEmpty() const;

    // Lives for the whole run and holds the built package, the server roots, the services file and
    // the libraries, all outside the per-test folder whose emptiness is checked.
    QTemporaryDir m_root;
    // Made anew in init for each test; TMPDIR points at it, so the dialogs' temporary folders land
    // here.
    std::unique_ptr<QTemporaryDir> m_tmp;
    // Replaced by every serve call (the old server is destroyed on reassignment) and dropped in
    // cleanup.
    std::unique_ptr<kvtest::KvTestHttpServer> m_server;
    // Bytes of the genuine zip, built once in initTestCase; packageHash is computed from them.
    QByteArray m_package;
    // TMPDIR as it was before the first test, put back after every test.
    QByteArray m_savedTmp;
};

void TestSoftwareUpdate::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Read before any test overwrites TMPDIR.
    m_savedTmp = qgetenv("TMPDIR");
    const QString zip = m_root.filePath(QStringLiteral("setup.zip"));
    // The archive holds one entry named "setup" with ProgramBytes; every test that serves the
    // default package shares these bytes.
    QVERIFY(kvtest::buildZip(zip, {{QStringLiteral("setup"), ProgramBytes}}));
    QFile file(zip);
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_package = file.readAll();
    // The test authority is trusted by this test's clients only.
    setNetworkCaFile(kvtest::KvTestHttpServer::testCaFile());
    // Set once for the whole run, before any window or dialog is made.
    setNetworkTransferTimeout(10000);
}

void TestSoftwareUpdate::init()
{
    QSettings settings;
    // Clearing drops the previous test's korvanedesktop_checkforupdates and defaultLocale; the
    // "absent" row of startupCheckOnlyWhenEnabled depends on the key really being missing.
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    // The random folder name, e.g. tmp-AbC123, is reused by serve and updateWaitsForPreferences so
    // their server root and library are unique to this test.
    m_tmp = std::make_unique<QTemporaryDir>(m_root.filePath(QStringLiteral("tmp-XXXXXX")));
    QVERIFY(m_tmp->isValid());
    // From here on the dialogs create their korvane-desktop-update-* folders inside m_tmp, where
    // tempIsEmpty and the folder checks look.
    qputenv("TMPDIR", m_tmp->path().toLocal8Bit());
}

void TestSoftwareUpdate::cleanup()
{
    // Every dialog of the test is gone before the next one starts.
    QTRY_VERIFY(!updateDialog());
    // Put back only after the wait above, so no dialog of this test still runs with the per-test
    // folder as TMPDIR.
    qputenv("TMPDIR", m_savedTmp);
    // The server is dropped before the services path is cleared; tests that never call serve leave
    // both already empty.
    m_server.reset();
    setServicesFilePath({});
    kvprompt::setAnswerer({});
}

// The catalogue always carries a desktop_win section offering 9.9.9. Only the desktop_linux
// section may decide the outcome, which catalogueWithoutLinuxSectionIsUpToDate proves.
void TestSoftwareUpdate::serve(bool https, const QString &version, const QByteArray &sha256Hex,
                               bool withSection, const QByteArray &package)
{
    // Outside the temporary folder the dialogs use, which must be left empty.
    m_server = std::make_unique<kvtest::KvTestHttpServer>(
        m_root.filePath(QStringLiteral("www-") + QFileInfo(m_tmp->path()).fileName()));
    // With https the server presents a certificate from the test authority, which the clients
    // trust through setNetworkCaFile in initTestCase.
    m_server->setHttps(https);
    QVERIFY(m_server->listen());
    // The "%1" in the paths is left in the served text as it stands; QByteArray has no arg, so
    // nothing is substituted here.
    QByteArray catalogue = "[desktop_win]\nlatest-version=9.9.9\npath=%1/desktop/setup.exe.zip\n";
    if (withSection) {
        catalogue += "[desktop_linux]\nlatest-version=" + version.toLatin1() +
                     "\npath=%1/desktop/setup.zip\nrelease_notes=%1/desktop/notes.html\n";
        // No sha256 line at all when the hash is empty, which is the "without hash" case of
        // unverifiedPackageOpensItsFolder.
        if (!sha256Hex.isEmpty())
            catalogue += "sha256=" + sha256Hex + "\n";
    }
    QVERIFY(m_server->putFile(QStringLiteral("/updates/versions"), catalogue));
    // An empty package means the genuine one; refusedPackage passes its own bytes instead.
    QVERIFY(m_server->putFile(QStringLiteral("/updates/desktop/setup.zip"),
                              package.isEmpty() ? m_package : package));
    QVERIFY(m_server->putFile(QStringLiteral("/updates/desktop/notes.html"),
                              "<h1>What is new</h1><p>Faster imports.</p>"));
    const QString services = m_root.filePath(QStringLiteral("services"));
    QSettings file(services, QSettings::IniFormat);
    // baseUrl plus "/updates" makes the catalogue URL end in /updates/versions, the path the
    // server requests are compared against.
    file.setValue(QStringLiteral("updatepath"), m_server->baseUrl() + QStringLiteral("/updates"));
    // Written to disk before the path is handed over, so the services file is complete when it is
    // read.
    file.sync();
    setServicesFilePath(services);
}

QByteArray TestSoftwareUpdate::packageHash() const
{
    // Upper-case hex; closeQuestionCancelStartsNothing passes it lower-cased and still reaches the
    // close question.
    return QCryptographicHash::hash(m_package, QCryptographicHash::Sha256).toHex().toUpper();
}

// Starts the user's own check and takes the dialog at once, while it still exists. It then waits
// up to 10000 for the catalogue answer. The wait's result is ignored, so callers must check the
// dialog and its state themselves; a dialog that ended on an error comes back as nullptr.
kvSoftwareUpdateDialog *TestSoftwareUpdate::openInteractive(Window &window)
{
    window.checkForDesktopUpdates();
    QPointer<kvSoftwareUpdateDialog> dialog = updateDialog();
    // Until the catalogue has been answered (or the dialog ended on an error).
    (void)QTest::qWaitFor(
        [&] { return !dialog || dialog->state() != kvSoftwareUpdateDialog::State::Checking; },
        10000);
    return dialog;
}

// Hidden entries are listed too, so no dot-file left by a dialog escapes the check; the names left
// are logged to show what stayed.
bool TestSoftwareUpdate::tempIsEmpty() const
{
    // "Korvane Desktop-*" is the root of the window's simulated USB keys.
    QStringList left =
        QDir(m_tmp->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeIf(
        [](const QString &name) { return name.startsWith(QLatin1String("Korvane Desktop-")); });
    if (!left.isEmpty())
        qWarning("Left in the temporary folder: %s", qPrintable(left.join(QLatin1String(", "))));
    return left.isEmpty();
}

void TestSoftwareUpdate::startupCheckOnlyWhenEnabled_data()
{
    // Three rows: true, false, and an invalid QVariant for which the setting is never written.
    QTest::addColumn<QVariant>("setting");
    QTest::newRow("enabled") << QVariant(true);
    QTest::newRow("disabled") << QVariant(false);
    QTest::newRow("absent") << QVariant();
}

void TestSoftwareUpdate::startupCheckOnlyWhenEnabled()
{
    QFETCH(QVariant, setting);
    serve(false, QStringLiteral("2.2.2"));
    // An invalid QVariant writes nothing, so the key stays absent after init's clear.
    if (setting.isValid())
        QSettings().setValue(QStringLiteral("korvanedesktop_checkforupdates"), setting);
    Window window;
    Prompts prompts;
    window.startSilentUpdateCheck();
    QPointer<kvSoftwareUpdateDialog> dialog = updateDialog();
    // toBool() is false for both false and an invalid QVariant, so "disabled" and "absent" both
    // expect no dialog.
    if (!setting.toBool()) {
        QVERIFY(!dialog); // made at once when the check runs
        return;
    }
    QVERIFY(dialog);
    QVERIFY(!dialog->isVisible());
    // Up to date: the invisible dialog ends without ever being shown.
    bool everShown = false;
    // The comma expression first ORs in whether the dialog is visible on this poll, then tests
    // whether it is gone. Any poll that found it shown fails the check below.
    QTRY_VERIFY_WITH_TIMEOUT((everShown |= dialog && dialog->isVisible(), !dialog), 10000);
    QVERIFY(!everShown);
    // Only the catalogue was fetched: an up-to-date result fetches neither the release notes nor
    // the package.
    QCOMPARE(m_server->requestedPaths(), QStringList{"/updates/versions"});
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(tempIsEmpty());
}

void TestSoftwareUpdate::catalogueVersions_data()
{
    // The rows sit around 2.2.2: equal and older are not offered, while one patch, minor or major
    // step above are.
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("offered");
    QTest::newRow("2.2.2") << "2.2.2" << false;
    QTest::newRow("2.1.9") << "2.1.9" << false;
    QTest::newRow("2.2.3") << "2.2.3" << true;
    QTest::newRow("2.3.0") << "2.3.0" << true;
    QTest::newRow("3.0.0") << "3.0.0" << true;
}

void TestSoftwareUpdate::catalogueVersions()
{
    QFETCH(QString, version);
    QFETCH(bool, offered);
    serve(false, version);
    Window window;
    Prompts prompts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // pushButton is "Update now" and pushButton_2 "Update later". pushButton_3 closes the dialog
    // in the up-to-date and downloaded states.
    Ui::SoftwareUpdate *f = dialog->form();
    if (offered) {
        QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::Offered);
        QCOMPARE(f->label->text(), QStringLiteral("A Korvane Desktop update is available:"));
        QCOMPARE(f->wVersionNumber->text(), QStringLiteral("Version %1").arg(version));
        QVERIFY(f->pushButton->isVisible());
        QVERIFY(f->pushButton_2->isVisible());
        QVERIFY(!f->pushButton_3->isVisible());
        // The release notes are a separate transfer that finishes after the offer is shown, hence
        // the waiting check.
        QTRY_VERIFY(f->wReleaseNotes->toPlainText().contains(QLatin1String("Faster imports.")));
        f->pushButton_2->click(); // Update later
    } else {
        QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::UpToDate);
        QCOMPARE(f->label->text(),
                 QStringLiteral("Your Korvane Desktop application is up to date."));
        QCOMPARE(f->wRecommend->text(), QStringLiteral("No updates are available at this time."));
        QVERIFY(!f->pushButton->isVisible());
        QVERIFY(f->pushButton_3->isVisible() && f->pushButton_3->isEnabled());
        QVERIFY(f->wVersionNumber->text().isEmpty());
        f->pushButton_3->click();
    }
    QTRY_VERIFY(!dialog);
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(tempIsEmpty());
    // Neither declining an offer nor the up-to-date case ever requests the package.
    QVERIFY(!m_server->requestedPaths().contains(QStringLiteral("/updates/desktop/setup.zip")));
}

void TestSoftwareUpdate::catalogueWithoutLinuxSectionIsUpToDate()
{
    // With an empty version, no hash and no desktop_linux section, the catalogue holds only the
    // desktop_win entry at 9.9.9, yet the dialog must report up to date.
    serve(false, QString(), {}, false); // only a Windows installer is offered
    Window window;
    Prompts prompts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::UpToDate);
    dialog->form()->pushButton_3->click();
    QTRY_VERIFY(!dialog);
}

void TestSoftwareUpdate::hostileCatalogueValuesStayText_data()
{
    kvtest::addHostileIniRows();
}

void TestSoftwareUpdate::hostileCatalogueValuesStayText()
{
    // As the version the value is text, never a newer version; as the package or the release
    // notes of an offered version it leaves the offer as it is. One key at a time: the deep
    // list takes half of the catalogue's cap.
    QFETCH(QByteArray, value);
    // Sets up the server and the services file; the catalogue it serves is overwritten below for
    // each key.
    serve(false, QStringLiteral("2.2.2"));
    Prompts prompts;
    const QList<QByteArray> keys{"latest-version", "path", "release_notes"};
    for (const QByteArray &key : keys) {
        const bool asVersion = key == "latest-version";
        // For the path key, for example, the catalogue becomes
        // "[desktop_linux]\nlatest-version=3.0.0\npath=<value>\n". The version key gets no
        // latest-version line before it.
        QVERIFY(m_server->putFile(QStringLiteral("/updates/versions"),
                                  "[desktop_linux]\n" +
                                      (asVersion ? QByteArray() : "latest-version=3.0.0\n") + key +
                                      '=' + value + '\n'));
        // A dialog of its own on the stack, outside any window, made and destroyed once per key.
        kvSoftwareUpdateDialog dialog;
        dialog.startVersionCheck(false);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.state() != kvSoftwareUpdateDialog::State::Checking, 10000);
        if (asVersion) {
            QCOMPARE(dialog.state(), kvSoftwareUpdateDialog::State::UpToDate);
            QVERIFY(dialog.form()->wVersionNumber->text().isEmpty());
        } else {
            QCOMPARE(dialog.state(), kvSoftwareUpdateDialog::State::Offered);
            QCOMPARE(dialog.form()->wVersionNumber->text(), QStringLiteral("Version 3.0.0"));
        }
    }
    QVERIFY(prompts.asked.isEmpty());
    // Exactly one catalogue request per key and no other path on this server: a hostile path or
    // notes value led to no request here.
    QCOMPARE(m_server->requestedPaths(), QStringList(keys.size(), "/updates/versions"));
}

void TestSoftwareUpdate::silentFetchFailureShowsTheBox()
{
    serve(false, QStringLiteral("3.0.0"));
    // The catalogue answers 404, although the package and notes would be served.
    m_server->setPathMode(QStringLiteral("/updates/versions"), kvtest::KvTestHttpServer::NotFound);
    QSettings settings;
    settings.setValue(QStringLiteral("korvanedesktop_checkforupdates"), true);
    // OK shows no restart notice.
    settings.setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
    Window window;
    Prompts prompts;
    // Even the silent check, which shows nothing while up to date, must report a failed fetch.
    window.startSilentUpdateCheck();
    QPointer<kvSoftwareUpdateDialog> dialog = updateDialog();
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    // One box only: the connection failure, with no restart notice after its OK.
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.wasAsked(ConnectionText));
    QVERIFY(tempIsEmpty());
}

void TestSoftwareUpdate::quitDuringTheSilentCheckLeavesNoFolder_data()
{
    QTest::addColumn<bool>("offered");
    // The user's own check is only tried together with an offered update.
    QTest::addColumn<bool>("ownCheck"); // the user's own check is open beside it
    QTest::newRow("catalogue still coming") << false << false;
    QTest::newRow("update offered") << true << false;
    QTest::newRow("update offered, and the user's own check") << true << true;
}

// The start-up check's dialog has no parent: it must go with the window, for after the quit
// no event loop runs to delete it later, and its temporary folder would stay behind.
void TestSoftwareUpdate::quitDuringTheSilentCheckLeavesNoFolder()
{
    QFETCH(bool, offered);
    QFETCH(bool, ownCheck);
    serve(false, QStringLiteral("3.0.0"));
    // The catalogue request is held unanswered, so the dialog is still checking when the window
    // quits.
    if (!offered)
        m_server->setPathMode(QStringLiteral("/updates/versions"), kvtest::KvTestHttpServer::Held);
    QSettings().setValue(QStringLiteral("korvanedesktop_checkforupdates"), true);
    Prompts prompts;
    QPointer<kvSoftwareUpdateDialog> dialog;
    QPointer<kvSoftwareUpdateDialog> ownDialog;
    {
        Window window;
        window.startSilentUpdateCheck();
        dialog = updateDialog();
        QVERIFY(dialog);
        if (offered)
            QTRY_VERIFY_WITH_TIMEOUT(dialog->state() == kvSoftwareUpdateDialog::State::Offered &&
                                         dialog->isVisible(),
                                     10000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(
                m_server->requestedPaths().contains(QStringLiteral("/updates/versions")), 10000);
        QPointer<kvSoftwareUpdateDialog> own;
        if (ownCheck) {
            window.checkForDesktopUpdates();
            // updateDialog could return either dialog, so the second one is found by excluding the
            // start-up check's.
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *other = qobject_cast<kvSoftwareUpdateDialog *>(widget);
                if (other && other != dialog)
                    own = other;
            }
            QVERIFY(own);
            // Both dialogs offer an update before the quit, so each has made its temporary folder.
            QTRY_VERIFY_WITH_TIMEOUT(own->state() == kvSoftwareUpdateDialog::State::Offered, 10000);
        }
        // The update folder exists before the quit, in every row. The emptiness checked afterwards
        // is therefore a removal, not a folder that never was.
        QVERIFY(!QDir(m_tmp->path())
                     .entryList({QStringLiteral("korvane-desktop-update-*")}, QDir::Dirs)
                     .isEmpty());
        // As the application quits: the event loop ends, then the window is deleted.
        window.quitApplication();
        // Copied out before the block ends, since own lives only inside it.
        ownDialog = own;
    }
    // No event has run since the window went.
    QVERIFY(!dialog);
    // A QPointer only clears when its object is deleted. With no event run, the dialogs must have
    // been deleted directly as the window went, not scheduled for later.
    QVERIFY(!ownDialog);
    QVERIFY(tempIsEmpty());
    QVERIFY(prompts.asked.isEmpty());
}

void TestSoftwareUpdate::connectionFailures_data()
{
    QTest::addColumn<QString>("path");
    // The server mode is stored as an int and cast back to KvTestHttpServer::Mode in the test.
    QTest::addColumn<int>("mode");
    QTest::newRow("catalogue 404")
        << "/updates/versions" << int(kvtest::KvTestHttpServer::NotFound);
    QTest::newRow("catalogue dropped")
        << "/updates/versions" << int(kvtest::KvTestHttpServer::Drop);
    QTest::newRow("package 404") << "/updates/desktop/setup.zip"
                                 << int(kvtest::KvTestHttpServer::NotFound);
    QTest::newRow("package dropped")
        << "/updates/desktop/setup.zip" << int(kvtest::KvTestHttpServer::Drop);
    QTest::newRow("package truncated")
        << "/updates/desktop/setup.zip" << int(kvtest::KvTestHttpServer::Truncated);
}

void TestSoftwareUpdate::connectionFailures()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    // HTTPS with the genuine hash: without the injected failure this package would be verified and
    // started.
    serve(true, QStringLiteral("2.3.0"), packageHash());
    m_server->setPathMode(path, kvtest::KvTestHttpServer::Mode(mode));
    Window window;
    Prompts prompts;
    Starts starts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    // Catalogue failures end the dialog before any offer; package failures need "Update now" to
    // start the download.
    if (dialog->state() == kvSoftwareUpdateDialog::State::Offered)
        dialog->form()->pushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.wasAsked(ConnectionText));
    QVERIFY(starts.programs.isEmpty());
    QVERIFY(starts.folders.isEmpty());
    QVERIFY(tempIsEmpty());
    // A failed transfer never reaches the quit, so the device API keeps running.
    QVERIFY(window.deviceApi()->isRunning());
}

void TestSoftwareUpdate::cancelledDownloadLeavesUpdateNowInert()
{
    serve(true, QStringLiteral("2.3.0"), packageHash());
    m_server->setPathMode(QStringLiteral("/updates/desktop/setup.zip"),
                          kvtest::KvTestHttpServer::Held);
    Window window;
    Prompts prompts;
    Starts starts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    dialog->form()->pushButton->click();
    // One held request means the package transfer has reached the server and is waiting, so the
    // progress dialog is mid-download.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, 10000);
    QVERIFY(dialog->progressDialog() && dialog->progressDialog()->isVisible());
    QCOMPARE(dialog->progressDialog()->labelText(), QStringLiteral("Downloading.."));
    // Taken as the progress dialog's cancel button, the push button it holds.
    QPushButton *cancel = dialog->progressDialog()->findChild<QPushButton *>();
    QVERIFY(cancel);
    cancel->click(); // as the user
    // The transfer ends at once: its connection is closed within a second.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 1000);
    // Cancelling returns the dialog to its offer, still shown.
    QTRY_COMPARE(dialog->state(), kvSoftwareUpdateDialog::State::Offered);
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->progressDialog()->isVisible());

    // "Update now" again: no second transfer.
    dialog->form()->pushButton->click();
    // Checked at once without waiting: the second click changed nothing. The single package
    // request below confirms no new transfer began.
    QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::Offered);
    QVERIFY(!dialog->progressDialog()->isVisible());

    dialog->form()->pushButton_2->click(); // Update later
    QTRY_VERIFY(!dialog);
    QCOMPARE(m_server->requestedPaths().count(QStringLiteral("/updates/desktop/setup.zip")), 1);
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(starts.programs.isEmpty());
    QVERIFY(tempIsEmpty());
}

void TestSoftwareUpdate::progressIn64Bits()
{
    serve(false, QStringLiteral("2.3.0"));
    kvSoftwareUpdateDialog dialog;
    Prompts prompts;
    // A bare dialog offers nothing to download yet: the bar exists only with a transfer.
    dialog.downloadProgress(1, 2);
    // No progress dialog is made by progress reports alone.
    QVERIFY(!dialog.progressDialog());
    dialog.startVersionCheck(false);
    QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), kvSoftwareUpdateDialog::State::Offered, 10000);
    m_server->setPathMode(QStringLiteral("/updates/desktop/setup.zip"),
                          kvtest::KvTestHttpServer::Held);
    // The package is held, so the transfer stays open and the progress reports below are fed by
    // hand against a live bar.
    dialog.runUpdate();
    QProgressDialog *bar = dialog.progressDialog();
    QVERIFY(bar);
    // gib is 2^32 = 4294967296, so every count below lies beyond the 32-bit range.
    const qint64 gib = qint64(1) << 32;
    dialog.downloadProgress(3 * gib, 6 * gib);
    // 3·2^32 of 6·2^32 is half, shown as 50.
    QCOMPARE(bar->value(), 50);
    dialog.downloadProgress(5 * gib, 0); // unknown total: the value stays
    QCOMPARE(bar->value(), 50);
    dialog.downloadProgress(5 * gib, -1);
    QCOMPARE(bar->value(), 50);
    // (2·2^32 − 1) / (3·2^32) is 66.67 percent. It shows as 67, so the value is rounded, where
    // truncation would give 66.
    dialog.downloadProgress(2 * gib - 1, 3 * gib);
    QCOMPARE(bar->value(), 67);
}

void TestSoftwareUpdate::authenticPackageIsStartedAndQuits()
{
    serve(true, QStringLiteral("2.2.3"), packageHash());
    Window window;
    Prompts prompts;
    // The only prompt answered is the close question, with its button at index 1.
    prompts.answers = {1}; // "Ok" in the close question
    Starts starts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::Offered);
    // Both paths are read before the click, while the dialog still exists to be asked.
    const QString program = dialog->packageFolder() + QStringLiteral("/setup");
    const QString folder = dialog->folderPath();
    // The update folder is made under TMPDIR, here the per-test folder.
    QVERIFY(folder.startsWith(m_tmp->path() + QLatin1Char('/')));
    // Neither group nor others may read the folder.
    QVERIFY(!(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther)));
    dialog->form()->pushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);

    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.wasAsked(CloseText));
    QCOMPARE(starts.programs.size(), 1);
    QCOMPARE(starts.programs.first().first, program);
    // The program is started with no arguments.
    QVERIFY(starts.programs.first().second.isEmpty());
    // At the moment of the start, the unpacked setup was an executable regular file.
    QVERIFY(starts.programExisted);
    QVERIFY(starts.folders.isEmpty());
    QVERIFY(!window.deviceApi()->isRunning()); // quitApplication ran
    // The installer runs from the folder: it stays.
    QFile started(program);
    QVERIFY(started.open(QIODevice::ReadOnly));
    QCOMPARE(started.readAll(), ProgramBytes);
    // The package was requested from the server rather than taken from anywhere local.
    QVERIFY(m_server->requestedPaths().contains(QStringLiteral("/updates/desktop/setup.zip")));
}

void TestSoftwareUpdate::closeQuestionCancelStartsNothing()
{
    // Lower-case hex is still accepted, since the package gets as far as the close question.
    serve(true, QStringLiteral("2.2.3"), packageHash().toLower());
    Window window;
    Prompts prompts;
    prompts.answers = {0}; // "Cancel"
    Starts starts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    dialog->form()->pushButton->click();
    // Waits for the question itself; the package has been downloaded and checked by then.
    QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(CloseText), 10000);
    QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::Offered);
    QVERIFY(dialog->isVisible());
    // After "Cancel" no program path is kept for a later start.
    QVERIFY(dialog->updateExecutablePath().isEmpty());
    dialog->form()->pushButton->click(); // inert now
    // Clicking again asked nothing and fetched nothing new.
    QCOMPARE(prompts.asked.size(), 1);
    dialog->form()->pushButton_2->click();
    QTRY_VERIFY(!dialog);
    QVERIFY(starts.programs.isEmpty());
    // Cancel means no quit, and the temporary folder is gone once the dialog ends.
    QVERIFY(window.deviceApi()->isRunning());
    QVERIFY(tempIsEmpty());
}

// The release notes come while the real close question is open (its own event loop runs the
// transfers): they are shown, and the Ok of the box still starts the update.
void TestSoftwareUpdate::notesArriveWhileTheCloseQuestionIsOpen()
{
    serve(true, QStringLiteral("2.2.3"), packageHash());
    // The release-notes request is held, so the notes cannot arrive before the close question
    // opens.
    m_server->setPathMode(QStringLiteral("/updates/desktop/notes.html"),
                          kvtest::KvTestHttpServer::Held);
    Window window;
    Starts starts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::Offered);
    // The held request is the notes, so the notes view is still empty at the offer.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->heldCount(), 1, 10000);
    QVERIFY(dialog->form()->wReleaseNotes->toPlainText().isEmpty());

    bool released = false;
    bool notesShownInBox = false;
    // Polls every 20 ms. Acting only while the close question is the active modal box, it first
    // releases the held notes, then waits until they are shown, then clicks Ok.
    QTimer driver;
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->text().contains(QLatin1String(CloseText)))
            return;
        if (!released) {
            // releaseHeld returns how many requests it let go; exactly the notes request is
            // expected.
            released = m_server->releaseHeld() == 1;
            return;
        }
        // The notes must reach the dialog while the box is still open, before Ok is clicked.
        if (!dialog || !dialog->form()->wReleaseNotes->toPlainText().contains("Faster imports."))
            return;
        notesShownInBox = true;
        const QList<QAbstractButton *> buttons = box->buttons();
        for (QAbstractButton *button : buttons) {
            // The accept-role button is the box's Ok.
            if (box->buttonRole(button) == QMessageBox::AcceptRole)
                button->click();
        }
    });
    driver.start(20);
    // The close question opens from this click, and the driver acts inside that box's event loop.
    dialog->form()->pushButton->click(); // Update now
    // Longer than elsewhere, as the notes and the download both pass through the box's loop.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
    driver.stop();
    QVERIFY(released);
    QVERIFY(notesShownInBox);
    QCOMPARE(starts.programs.size(), 1);
    QVERIFY(starts.programExisted);
}

void TestSoftwareUpdate::refusedPackage_data()
{
    // Both rows end the same way, in the Refused state.
    QTest::addColumn<bool>("tampered"); // else: the hash matches, but it is no zip archive
    QTest::newRow("tampered package") << true;
    QTest::newRow("not an archive") << false;
}

// The archive-error box, the files removed, nothing started, and "Update now" inert.
void TestSoftwareUpdate::refusedPackage()
{
    QFETCH(bool, tampered);
    // Tampered: a sound archive with another program, under the genuine package's hash.
    QByteArray served = "this is not a zip archive";
    // The hash of these non-archive bytes matches them, so the download passes its check and only
    // unpacking can fail.
    QByteArray hash = QCryptographicHash::hash(served, QCryptographicHash::Sha256).toHex();
    // A sound archive whose setup echoes something else, served under the genuine package's hash,
    // so the hash check fails.
    if (tampered) {
        const QString other = m_root.filePath(QStringLiteral("other.zip"));
        QVERIFY(kvtest::buildZip(other, {{QStringLiteral("setup"), "#!/bin/sh\necho other\n"}}));
        QFile file(other);
        QVERIFY(file.open(QIODevice::ReadOnly));
        served = file.readAll();
        hash = packageHash();
    }
    serve(true, QStringLiteral("2.2.3"), hash, true, served);
    Window window;
    Prompts prompts;
    Starts starts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    dialog->form()->pushButton->click();
    // Refused is reached once the archive-error box has been answered.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), kvSoftwareUpdateDialog::State::Refused, 10000);
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.wasAsked(ArchiveText));
    // Both the downloaded archive and anything unpacked from it are removed from the package
    // folder.
    QVERIFY(!QFileInfo::exists(dialog->packageFolder() + QStringLiteral("/setup.zip")));
    QVERIFY(!QFileInfo::exists(dialog->packageFolder() + QStringLiteral("/setup")));
    QVERIFY(dialog->isVisible());
    // A Refused dialog neither downloads again nor asks anything on "Update now".
    dialog->form()->pushButton->click();
    QCOMPARE(m_server->requestedPaths().count(QStringLiteral("/updates/desktop/setup.zip")), 1);
    QCOMPARE(dialog->state(), kvSoftwareUpdateDialog::State::Refused);
    dialog->form()->pushButton_2->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(starts.programs.isEmpty());
    QVERIFY(starts.folders.isEmpty());
    QVERIFY(window.deviceApi()->isRunning());
    QVERIFY(tempIsEmpty());
}

void TestSoftwareUpdate::unverifiedPackageOpensItsFolder_data()
{
    // Only HTTPS together with a hash leads to a start (authenticPackageIsStartedAndQuits); each
    // of these rows lacks one of the two.
    QTest::addColumn<bool>("https");
    QTest::addColumn<bool>("withHash");
    QTest::newRow("https without hash") << true << false;
    QTest::newRow("http with hash") << false << true;
    QTest::newRow("http without hash") << false << false;
}

void TestSoftwareUpdate::unverifiedPackageOpensItsFolder()
{
    QFETCH(bool, https);
    QFETCH(bool, withHash);
    serve(https, QStringLiteral("2.2.3"), withHash ? packageHash() : QByteArray());
    Window window;
    Prompts prompts;
    Starts starts;
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    // Read before the click, to match the folder opened later.
    const QString folder = dialog->packageFolder();
    dialog->form()->pushButton->click();
    QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), kvSoftwareUpdateDialog::State::Downloaded, 10000);
    // Instead of starting anything, the dialog opens the package folder, once.
    QCOMPARE(starts.folders, QStringList{folder});
    QVERIFY(starts.programs.isEmpty());
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(
        dialog->form()->wReleaseNotes->toPlainText().contains(QDir::toNativeSeparators(folder)));
    QVERIFY(dialog->form()->pushButton_3->isVisible() && dialog->form()->pushButton_3->isEnabled());
    QVERIFY(!dialog->form()->pushButton->isVisible());
    dialog->form()->pushButton_3->click();
    QTRY_VERIFY(!dialog);
    QVERIFY(starts.programs.isEmpty());
    QVERIFY(window.deviceApi()->isRunning());
    // The folder the user was shown stays, with the tested package in it.
    QVERIFY(QFileInfo(folder + QStringLiteral("/setup")).isFile());
    QVERIFY(QFileInfo(folder + QStringLiteral("/setup.zip")).isFile());
}

// Preferences is open on the library with a new driver typed when the start-up check's dialog
// offers an update over it; "Update now", then "Ok" to the close question. The application does
// not close under Preferences: the update starts and the application quits once the user has
// closed it, with OK storing the driver in the library first. Real dialogs and boxes, clicked.
void TestSoftwareUpdate::updateWaitsForPreferences()
{
    serve(true, QStringLiteral("2.2.3"), packageHash());
    // The library file is named after the per-test folder, e.g. car-tmp-AbC123.kvdl, so each run
    // gets its own.
    const QString library = kvtest::buildBoundLibrary(
        m_root.filePath(QStringLiteral("car-") + QFileInfo(m_tmp->path()).fileName() +
                        QStringLiteral(".kvdl")),
        kvtest::OtherId, QStringLiteral("Anna"), QStringLiteral("Trips"));
    QVERIFY(!library.isEmpty());
    QSettings settings;
    settings.setValue(QStringLiteral("korvanedesktop_checkforupdates"), true);
    // OK shows no restart notice.
    settings.setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
    Window window;
    // Shown, since the Preferences dialog and the update dialog open over it.
    window.show();
    QVERIFY(window.libraryOpen(library));
    Starts starts;
    const QString typed = QStringLiteral("Bert");
    // The driver callback may run many times. Each run moves at most one stage forward, and only
    // when its condition holds, so waiting is just returning.
    int stage = 0;
    bool endedUnderPreferences = false;
    kvtest::ModalDriver driver([&] {
        auto *preferences = qobject_cast<kvPreferencesDialog *>(QApplication::activeModalWidget());
        kvSoftwareUpdateDialog *update = updateDialog();
        switch (stage) {
        case 0:
            if (!preferences || !preferences->isVisible())
                return;
            // A new owner is typed but not yet stored. The start-up check is started while
            // Preferences is the active modal dialog.
            preferences->findChild<QLineEdit *>("lineEditOwner")->setText(typed);
            window.startSilentUpdateCheck();
            stage = 1;
            return;
        case 1:
            if (update && update->isVisible() &&
                update->state() == kvSoftwareUpdateDialog::State::Offered) {
                // Clicks through the window system rather than calling click(), as a user's click
                // would arrive.
                kvtest::clickThroughWindow(update->form()->pushButton);
                stage = 2;
            }
            return;
        case 2:
            if (QMessageBox *box = kvtest::shownBox(QString::fromLatin1(CloseText))) {
                kvtest::clickBoxButton(box, QStringLiteral("Ok"));
                stage = 3;
            }
            return;
        case 3:
            // Stage 3 waits until both the close question and the update dialog are gone and
            // Preferences still exists.
            if (kvtest::shownBox(QString::fromLatin1(CloseText)) || (update && update->isVisible()))
                return;
            if (!preferences)
                return;
            // Anything started or stopped at this point would mean the update ran while
            // Preferences was still open.
            endedUnderPreferences = !starts.programs.isEmpty() || !window.deviceApi()->isRunning();
            // pushButton is Preferences' OK, which must store the typed owner before the quit.
            kvtest::clickThroughWindow(preferences->findChild<QPushButton *>("pushButton"));
            stage = 4;
            return;
        default:
            return;
        }
    });
    // The application's own event loop, which the quit ends; the window is told it runs there,
    // as the application tells it.
    window.setOwnEventLoopLevel(QThread::currentThread()->loopLevel() + 1);
    // Queued so Preferences opens only once exec is running.
    QTimer::singleShot(0, &window, &KorvaneDesktop::openPreferencesDialog);
    QTimer limit;
    limit.setSingleShot(true);
    // After 30000 ms the loop ends with 1, failing the comparison below.
    QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    limit.start(30000);
    // Returns 0 only when the application's quit ends the loop.
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(stage, 4);
    QVERIFY(!endedUnderPreferences);
    QCOMPARE(starts.programs.size(), 1);
    QVERIFY(!window.deviceApi()->isRunning()); // quitApplication ran
    // The owner typed in Preferences reached the library before the quit.
    QCOMPARE(kvtest::ownerName(library), typed);
}

void TestSoftwareUpdate::busyQuestionComesBeforeTheStart_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("started");
    QTest::newRow("Cancel") << 0 << false;
    QTest::newRow("Quit anyhow") << 1 << true;
}

void TestSoftwareUpdate::busyQuestionComesBeforeTheStart()
{
    QFETCH(int, answer);
    QFETCH(bool, started);
    serve(true, QStringLiteral("2.2.3"), packageHash());
    Window window;
    auto *panel = new kvtest::TestDevicePanel(window.importer(), window.deviceApi(), &window);
    // The busy panel placed in the window makes the quit ask whether to quit anyhow.
    window.setCurrentDevicePanel(2, panel);
    panel->setBusy(true);
    Prompts prompts;
    // Index 1 answers "Ok" to the close question; the row's answer goes to the busy question.
    prompts.answers = {1, answer}; // "Ok" to close, then the busy question
    Starts starts;
    qsizetype askedAtStart = -1;
    // Records how many prompts had been asked at the moment of the start.
    starts.onStart = [&] { askedAtStart = prompts.asked.size(); };
    QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
    QVERIFY(dialog);
    dialog->form()->pushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    QVERIFY(prompts.asked.size() >= 2);
    // The second prompt is the busy question, and its button at index 1 is "Quit anyhow".
    QVERIFY(prompts.asked.at(1).text.contains(QLatin1String("processing information")));
    QCOMPARE(prompts.asked.at(1).buttons.at(1).text, QStringLiteral("Quit anyhow"));
    if (started)
        QCOMPARE(askedAtStart, 2); // the busy question came first
    QCOMPARE(starts.programs.size(), started ? 1 : 0);
    if (!started) {
        QVERIFY(window.deviceApi()->isRunning());
        QVERIFY(tempIsEmpty());
    }
    // Cleared before the window and its panel go at the end of scope.
    panel->setBusy(false);
}

void TestSoftwareUpdate::failedStartIsTold_data()
{
    // "link" puts a link to an executable copy in place of the program, "folder" a folder, and
    // "remove" leaves nothing.
    QTest::addColumn<QString>("change"); // done to the unpacked program while the user confirms
    // Only the unchanged program reaches the starter; every change is refused before any start
    // call.
    QTest::addColumn<int>("startCalls");
    QTest::newRow("the start fails") << "" << 1;
    QTest::newRow("program became a link") << "link" << 0;
    QTest::newRow("program became a folder") << "folder" << 0;
    QTest::newRow("program removed") << "remove" << 0;
}

// Only the unpacked regular file is ever started; anything else ends in the failure box.
void TestSoftwareUpdate::failedStartIsTold()
{
    QFETCH(QString, change);
    QFETCH(int, startCalls);
    serve(true, QStringLiteral("2.2.3"), packageHash());
    Window window;
    QList<kvPromptRequest> asked;
    QPointer<kvSoftwareUpdateDialog> dialog;
    // Every prompt is recorded. The close question is the moment the unpacked program is changed;
    // every other prompt is answered 0.
    kvprompt::setAnswerer([&](const kvPromptRequest &request) {
        asked << request;
        if (!request.text.contains(QLatin1String(CloseText)))
            return 0;
        const QString program = dialog->packageFolder() + QStringLiteral("/setup");
        const QString elsewhere = m_root.filePath(QStringLiteral("elsewhere"));
        // Every row but the unchanged one first removes the program; "remove" stops there.
        if (!change.isEmpty())
            QFile::remove(program);
        if (change == QLatin1String("link")) {
            QFile target(elsewhere);
            if (target.open(QIODevice::WriteOnly))
                target.write(ProgramBytes);
            target.close();
            // The link target is an owner-executable regular file, so only its being a link can
            // cause the refusal.
            target.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::link(elsewhere, program);
        } else if (change == QLatin1String("folder")) {
            QDir().mkpath(program);
        }
        return 1; // Ok
    });
    Starts starts;
    // Matters only for the unchanged row, whose single start call then fails.
    starts.startResult = false;
    dialog = openInteractive(window);
    QVERIFY(dialog);
    dialog->form()->pushButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, 10000);
    kvprompt::setAnswerer({});
    QCOMPARE(starts.programs.size(), startCalls);
    // Two prompts in every row: the close question, then the failure box.
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(1).title, QStringLiteral("Failed to start the update"));
    QCOMPARE(asked.at(1).text, QStringLiteral("Could not start the update. Please try again."));
    QCOMPARE(asked.at(1).icon, QMessageBox::Critical);
    // A failed start ends without quitting, with the temporary folder removed.
    QVERIFY(window.deviceApi()->isRunning());
    QVERIFY(tempIsEmpty());
}

void TestSoftwareUpdate::rendering_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US";
    QTest::newRow("German") << "de_DE";
}

void TestSoftwareUpdate::rendering()
{
    QFETCH(QString, locale);
    QTranslator translator;
    // English uses the built-in texts. Other locales install the translator only if it loaded.
    if (locale != QLatin1String("en_US") && kvLoadInterfaceTranslator(&translator, locale))
        QCoreApplication::installTranslator(&translator);
    serve(false, QStringLiteral("2.3.0"));
    Window window;
    Prompts prompts;
    Starts starts;
    {
        QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
        QVERIFY(dialog);
        QTRY_VERIFY(!dialog->form()->wReleaseNotes->toPlainText().isEmpty());
        // Each snapshot name carries the state and the locale, e.g. softwareupdate-offered-de_DE.
        kvtest::checkRendering(dialog, QStringLiteral("softwareupdate-offered-%1").arg(locale));
        dialog->form()->pushButton->click();
        // Over plain HTTP without a hash the download ends in Downloaded, the folder-opening
        // state.
        QTRY_COMPARE_WITH_TIMEOUT(dialog->state(), kvSoftwareUpdateDialog::State::Downloaded,
                                  10000);
        kvtest::checkRendering(dialog, QStringLiteral("softwareupdate-downloaded-%1").arg(locale));
        dialog->reject();
        QTRY_VERIFY(!dialog);
    }
    // A new server and services file for the same window, now serving the running version.
    serve(false, QStringLiteral("2.2.2"));
    {
        QPointer<kvSoftwareUpdateDialog> dialog = openInteractive(window);
        QVERIFY(dialog);
        kvtest::checkRendering(dialog, QStringLiteral("softwareupdate-uptodate-%1").arg(locale));
        dialog->reject();
        QTRY_VERIFY(!dialog);
    }
    // The translator is removed before it goes out of scope.
    QCoreApplication::removeTranslator(&translator);
}

KV_TEST_MAIN(TestSoftwareUpdate)
#include "tst_software_update.moc"
