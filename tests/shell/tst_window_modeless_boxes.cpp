// The boxes that do not wait for their answer, in the running main window with the real boxes:
// the device panels' questions, the device update dialog's connection and download errors and
// the application's own update check. While one is open the window takes its menus, the box
// is a window of its own that a window manager keeps above a window on the screen, and two of
// them never block each other. Clicks go through the window system, which drops those a modal
// box or dialog blocks.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvpaneltexts.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvsoftwareupdatedialog.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/panelupdatesite.h"
#include "support/shownboxes.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"

#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

// The identity of zrtKeySystemFile()'s key.
const QString KeyId = QStringLiteral("1.2.3.4.5.6.7.8");
const QString EraseLumetText = QStringLiteral("before erasing data from your Lumet");
const QString EraseBeforeUpdateText =
    QStringLiteral("This will be erased by performing the update");
const QString RepeatedImportText = QStringLiteral("has already been imported");
const QString MatchQuestionText = QStringLiteral("open the corresponding database");
// The Lumet's update as the update server offers it to a third-generation unit.
const QString LumetModule = QStringLiteral("lm3");
const QString LumetPackage = QStringLiteral("lm3.lm03.zip");
const QString LumetTitle = QStringLiteral("Lumet 9.0");
const QString KeyModule = QStringLiteral("zrt");
const QString KeyPackage = QStringLiteral("zrt.kvsu.zip");
const QString KeyTitle = QStringLiteral("ZRT software 9.0.0");

class Window : public KorvaneDesktop
{
public:
    explicit Window(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::libraryInfo;
    Device_Base *panel() const { return currentDevicePanel; }
};

// The window on the screen over a simulated bridge and fake volumes, aimed at the update site.
// Every dialog of the window's own is recorded by its class and closed at once.
struct Rig
{
    std::shared_ptr<SimBridgeBackend> backend;
    FakeVolumeSource *volumes = nullptr;
    std::unique_ptr<Window> window;
    QStringList dialogsRun;

    explicit Rig(const PanelUpdateSite &site)
    {
        kvprompt::setDialogRunner([this](QDialog *dialog) {
            dialogsRun << QString::fromLatin1(dialog->metaObject()->className());
            return int(QDialog::Rejected);
        });
        KorvaneDesktopSetup setup = simulatedWindowSetup();
        setup.deviceTickIntervalMs = TestTickMs;
        setup.servicesFile = site.config.filePath(QStringLiteral("services"));
        backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
        volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
        window = std::make_unique<Window>(setup);
        window->show();
    }
    ~Rig() { kvprompt::setDialogRunner({}); }
    Rig(const Rig &) = delete;
    Rig &operator=(const Rig &) = delete;

    bool shown() { return QTest::qWaitForWindowExposed(window.get()); }
    // The key of KeyId, with that mileage log when there is one.
    bool plugKey(const QByteArray &log = {})
    {
        const QString root = volumes->drive(QStringLiteral("e"));
        if (!writeZrtSystemFile(root, zrtKeySystemFile()) ||
            (!log.isEmpty() && !writeFileAt(root, ZrtKeyLog, log)))
            return false;
        volumes->mount(QStringLiteral("e"));
        return panelReady();
    }
    // A third-generation Lumet with firmware 2.0.7 whose memory holds that data.
    bool plugLumet(const QByteArray &memory)
    {
        auto unit = std::make_shared<SimulatedLmUnit>();
        unit->setGeometry(0, 3, 16, 240);
        unit->setFirmwareVersion(2, 0, 7);
        unit->setBankData(1, memory);
        backend->plug(Device_Api::LmPortDescription, unit);
        return panelReady();
    }
    bool panelReady() const
    {
        return QTest::qWaitFor(
            [this] { return window->panel() && window->panel()->isInitialized(); }, Wait);
    }
    QPushButton *panelButton(const char *name) const
    {
        return window->panel()->findChild<QPushButton *>(QLatin1String(name));
    }
    // The panel's own update check, asked for with its button: its dialog, shown.
    kvFirmwareUpdateDialog *checkForUpdates() const
    {
        QPushButton *check = panelButton("checkForUpdates");
        if (!QTest::qWaitFor([check] { return check->isEnabled(); }, Wait))
            return nullptr;
        check->click();
        return window->panel()->findChild<kvFirmwareUpdateDialog *>();
    }
};

QMessageBox *waitForBox(const QString &part)
{
    QMessageBox *box = nullptr;
    (void)QTest::qWaitFor([&] { return (box = shownBox(part)) != nullptr; }, Wait);
    return box;
}

// The box blocks no window and is a window of its own, kept above anchor, a window on the
// screen.
void verifyAbove(const QMessageBox *box, const QWidget *anchor)
{
    QVERIFY(box->isWindow());
    QVERIFY(box->windowHandle());
    const QWindow *transientParent = box->windowHandle()->transientParent();
    QVERIFY(transientParent);
    QCOMPARE(transientParent, anchor->windowHandle());
    QVERIFY(transientParent->isVisible());
    QCOMPARE(box->windowModality(), Qt::NonModal);
}

// The main window answers its menus while the box is open: Help > About runs, and the box stays.
void verifyMenuTaken(Rig &rig, const QMessageBox *box)
{
    const qsizetype before = rig.dialogsRun.count(QStringLiteral("kvAboutDialog"));
    QVERIFY(chooseMenuEntry(*rig.window, QStringLiteral("Help"), QStringLiteral("About")));
    QTRY_COMPARE(rig.dialogsRun.count(QStringLiteral("kvAboutDialog")), before + 1);
    QVERIFY(box->isVisible());
    QVERIFY(!QApplication::activeModalWidget());
}

// Above the main window, which takes its menus while the box is open.
void verifyBesideMainWindow(Rig &rig, const QMessageBox *box)
{
    verifyAbove(box, rig.window.get());
    if (QTest::currentTestFailed())
        return;
    verifyMenuTaken(rig, box);
}

} // namespace

class TestWindowModelessBoxes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void panelQuestions_data();
    void panelQuestions();
    void panelQuestionOverTheUpdateDialog_data();
    void panelQuestionOverTheUpdateDialog();
    void updateDialogErrors_data();
    void updateDialogErrors();
    void ownUpdateCheckError_data();
    void ownUpdateCheckError();
    void matchQuestionBesideConnectionError_data();
    void matchQuestionBesideConnectionError();

private:
    QTemporaryDir m_tmp; // the temporary folder the product sees
    QTemporaryDir m_dir;
};

void TestWindowModelessBoxes::initTestCase()
{
    QVERIFY(m_tmp.isValid() && m_dir.isValid());
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
}

void TestWindowModelessBoxes::init()
{
    settingsOfReturningUser();
}

void TestWindowModelessBoxes::cleanup()
{
    kvprompt::setDialogRunner({});
    QSettings().clear();
}

void TestWindowModelessBoxes::panelQuestions_data()
{
    QTest::addColumn<bool>("key");
    QTest::newRow("Lumet: erase its memory?") << false;
    QTest::newRow("USB key: import its log again?") << true;
}

// The panel's question stays above the main window, which takes its menus meanwhile; the
// answer clicked afterwards is carried out.
void TestWindowModelessBoxes::panelQuestions()
{
    QFETCH(bool, key);
    PanelUpdateSite site;
    Rig rig(site);
    QVERIFY(rig.shown());
    const QByteArray log = zrtTripAndAlertLog();
    QString library;
    QMessageBox *box = nullptr;
    if (key) {
        // The key's log went into the open library before.
        library = m_dir.filePath(QStringLiteral("key.kvdl"));
        QVERIFY(buildLibrary(library, kvdb::SchemaVersion, {0, 0}));
        QVERIFY(rig.window->libraryOpen(library));
        setSetting(QString::fromLatin1(kvdb::KeyMatchedId), KeyId, QSqlDatabase::database());
        setSetting(QString::fromLatin1(kvdb::KeyLastChecksum), importChecksumText(log),
                   QSqlDatabase::database());
        QVERIFY(rig.plugKey(log));
        QPushButton *import = rig.panelButton("syncLog");
        QTRY_VERIFY(import->isEnabled());
        import->click();
        box = waitForBox(RepeatedImportText);
    } else {
        QVERIFY(rig.plugLumet(QByteArray(256, '\x11')));
        QPushButton *erase = rig.panelButton("emptyLM");
        QTRY_VERIFY(erase->isEnabled());
        erase->click();
        box = waitForBox(EraseLumetText);
    }
    QVERIFY(box);
    verifyBesideMainWindow(rig, box);
    if (QTest::currentTestFailed())
        return;

    const QPointer<QMessageBox> open(box);
    if (key) {
        QVERIFY(clickBoxButton(box, QStringLiteral("Yes")));
        QTRY_COMPARE_WITH_TIMEOUT(
            rowsOnFile(library, QStringLiteral("SELECT COUNT(*) FROM records")),
            QStringList{QStringLiteral("1")}, Wait);
    } else {
        QVERIFY(clickBoxButton(box, QStringLiteral("Erase")));
        // An empty memory takes a list again.
        QTRY_VERIFY_WITH_TIMEOUT(rig.panelButton("updateTrapola")->isEnabled(), Wait);
    }
    QVERIFY(open.isNull() || !open->isVisible());
}

void TestWindowModelessBoxes::panelQuestionOverTheUpdateDialog_data()
{
    QTest::addColumn<bool>("dialogCancelled"); // before the question is answered
    QTest::newRow("Continue") << false;
    QTest::newRow("update dialog cancelled, then Continue") << true;
}

// A panel question asked while the modal update dialog is open goes above that dialog, for a
// box above the main window would be blocked with it; its answer goes on with the update. The
// dialog takes its own buttons meanwhile: once it is cancelled the box is above the main
// window, and its Continue fetches nothing.
void TestWindowModelessBoxes::panelQuestionOverTheUpdateDialog()
{
    QFETCH(bool, dialogCancelled);
    PanelUpdateSite site;
    site.addSection(LumetModule, QStringLiteral("9.0.0"), LumetTitle, LumetPackage);
    site.publish();
    site.putPackage(LumetPackage, {{LumetPackage.chopped(4), QByteArray("firmware")}});
    site.server->setPathMode(PanelUpdateSite::packagePath(LumetPackage), KvTestHttpServer::Held);
    Rig rig(site);
    QVERIFY(rig.shown());
    // A speed-trap list in the memory: the update erases it, after asking.
    QVERIFY(rig.plugLumet(QByteArray("KTL") + QByteArray(253, '\x22')));
    const QPointer<kvFirmwareUpdateDialog> dialog = rig.checkForUpdates();
    QVERIFY(dialog);
    QVERIFY(loadUpdate(dialog, LumetTitle, Wait));

    QMessageBox *box = waitForBox(EraseBeforeUpdateText);
    QVERIFY(box);
    QVERIFY(dialog->isVisible());
    verifyAbove(box, dialog);
    if (QTest::currentTestFailed())
        return;
    if (dialogCancelled) {
        clickThroughWindow(dialog->pushButton_2);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(box->windowHandle()->transientParent() == rig.window->windowHandle());
        QVERIFY(box->isVisible());
    }
    QVERIFY(clickBoxButton(box, QStringLiteral("Continue")));
    if (dialogCancelled) {
        // The fetch would have started within the click.
        QVERIFY(!dialog->packageDownloading());
        QCOMPARE(site.server->heldCount(), 0);
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(site.server->heldCount(), 1, Wait);
    QVERIFY(!dialog->isVisible());
}

void TestWindowModelessBoxes::updateDialogErrors_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<bool>("automatic"); // the check when the key is plugged in
    QTest::addColumn<QString>("message");
    QTest::newRow("no server, check on connection")
        << "server stopped" << true << ConnectionErrorText;
    QTest::newRow("no server, the user's check, dialog closed")
        << "server stopped" << false << ConnectionErrorText;
    QTest::newRow("package missing") << "package 404" << false << DownloadFailedText;
}

// The box of a failed check or download is above the main window while its dialog is hidden
// (the silent check, the download after the dialog closed), or above the dialog while that is
// shown and above the main window once it is closed.
void TestWindowModelessBoxes::updateDialogErrors()
{
    QFETCH(QString, failure);
    QFETCH(bool, automatic);
    QFETCH(QString, message);
    PanelUpdateSite site;
    site.addSection(KeyModule, QStringLiteral("9.0.0"), KeyTitle, KeyPackage);
    site.publish();
    site.prepareFailure(failure, KeyPackage, kvuPackage(64, 'k'));
    QSettings().setValue(QStringLiteral("device3_checkforupdates"), automatic);
    Rig rig(site);
    QVERIFY(rig.shown());
    QVERIFY(rig.plugKey());

    QPointer<kvFirmwareUpdateDialog> dialog;
    if (!automatic) {
        dialog = rig.checkForUpdates();
        QVERIFY(dialog);
        if (message == DownloadFailedText)
            QVERIFY(loadUpdate(dialog, KeyTitle, Wait));
    }
    QMessageBox *box = waitForBox(message.left(40));
    QVERIFY(box);
    QCOMPARE(box->text(), message);
    if (!dialog)
        dialog = rig.window->panel()->findChild<kvFirmwareUpdateDialog *>();
    QVERIFY(dialog);
    if (dialog->isVisible()) {
        verifyAbove(box, dialog);
        // The user closes the dialog first: the box goes above the main window.
        dialog->close();
        QTRY_VERIFY(box->windowHandle()->transientParent() == rig.window->windowHandle());
        QVERIFY(box->isVisible());
    }
    verifyBesideMainWindow(rig, box);
    if (QTest::currentTestFailed())
        return;

    QSignalSpy finished(dialog.data(), &QDialog::finished);
    const QPointer<QMessageBox> open(box);
    QVERIFY(clickBoxButton(box, QStringLiteral("Ok")));
    QTRY_VERIFY(open.isNull() || !open->isVisible());
    // The box of a failed check ends the check's dialog, even a hidden one.
    if (message == ConnectionErrorText && automatic)
        QTRY_COMPARE(finished.size(), 1);
}

void TestWindowModelessBoxes::ownUpdateCheckError_data()
{
    QTest::addColumn<bool>("silent");
    QTest::newRow("check at start-up") << true;
    QTest::newRow("the user's check") << false;
}

// The application's own check without a server: the box is above the main window when the
// check's dialog is hidden, and above the dialog when the user asked; Ok ends the check.
void TestWindowModelessBoxes::ownUpdateCheckError()
{
    QFETCH(bool, silent);
    PanelUpdateSite site;
    site.server.reset();
    QSettings().setValue(QStringLiteral("korvanedesktop_checkforupdates"), true);
    Rig rig(site);
    QVERIFY(rig.shown());
    if (silent)
        rig.window->startSilentUpdateCheck();
    else
        QVERIFY(chooseMenuEntry(*rig.window, QStringLiteral("Help"),
                                QStringLiteral("Check for Korvane Desktop update")));
    QPointer<kvSoftwareUpdateDialog> dialog;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (auto *found = qobject_cast<kvSoftwareUpdateDialog *>(window))
            dialog = found;
    }
    QVERIFY(dialog);
    QMessageBox *box = waitForBox(ConnectionErrorText.left(40));
    QVERIFY(box);
    QCOMPARE(dialog->isVisible(), !silent);
    if (silent)
        verifyBesideMainWindow(rig, box);
    else
        verifyAbove(box, dialog);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(clickBoxButton(box, QStringLiteral("Ok")));
    QTRY_VERIFY_WITH_TIMEOUT(!dialog, Wait);
}

void TestWindowModelessBoxes::matchQuestionBesideConnectionError_data()
{
    QTest::addColumn<bool>("errorFirst");
    QTest::newRow("connection error answered first") << true;
    QTest::newRow("question answered first") << false;
}

// One plug-in brings the question whether to open the key's library and the update check's
// connection error: both are above the main window, neither covers the other, and each takes
// its answer in either order.
void TestWindowModelessBoxes::matchQuestionBesideConnectionError()
{
    QFETCH(bool, errorFirst);
    const QString library = m_dir.filePath(QStringLiteral("own-%1.kvdl").arg(errorFirst));
    QVERIFY(buildLibrary(library, kvdb::SchemaVersion, {0, 0}));
    QVERIFY(execOnFile(library, {QStringLiteral("INSERT OR REPLACE INTO settings (name, value) "
                                                "VALUES ('korvanedevice_matchedid', '%1')")
                                     .arg(KeyId)}));
    registerDevice(2, KeyId, library, QString(), QString(), QString(), QString());
    PanelUpdateSite site;
    site.server.reset();
    QSettings().setValue(QStringLiteral("device3_checkforupdates"), true);
    Rig rig(site);
    QVERIFY(rig.shown());
    QVERIFY(rig.plugKey());

    QMessageBox *question = waitForBox(MatchQuestionText);
    QMessageBox *error = waitForBox(ConnectionErrorText.left(40));
    QVERIFY(question && error);
    verifyAbove(error, rig.window.get());
    if (QTest::currentTestFailed())
        return;
    verifyBesideMainWindow(rig, question);
    if (QTest::currentTestFailed())
        return;
    // Neither hides the other.
    QVERIFY(!question->frameGeometry().intersects(error->frameGeometry()));

    QPointer<kvFirmwareUpdateDialog> dialog =
        rig.window->panel()->findChild<kvFirmwareUpdateDialog *>();
    QVERIFY(dialog);
    QSignalSpy rejected(dialog.data(), &QDialog::finished);
    const QPointer<QMessageBox> openQuestion(question);
    const QPointer<QMessageBox> openError(error);
    auto answerError = [&] {
        QVERIFY(clickBoxButton(error, QStringLiteral("Ok")));
        QTRY_COMPARE(rejected.size(), 1);
        QVERIFY(openError.isNull() || !openError->isVisible());
    };
    auto answerQuestion = [&] {
        QVERIFY(clickBoxButton(question, QStringLiteral("Yes")));
        QTRY_COMPARE_WITH_TIMEOUT(rig.window->libraryInfo.path(), library, Wait);
        QVERIFY(openQuestion.isNull() || !openQuestion->isVisible());
    };
    // The other box is still open after the first answer, and takes its own.
    if (errorFirst) {
        answerError();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(openQuestion && openQuestion->isVisible());
        answerQuestion();
    } else {
        answerQuestion();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(openError && openError->isVisible());
        answerError();
    }
}

KV_TEST_MAIN(TestWindowModelessBoxes)
#include "tst_window_modeless_boxes.moc"
