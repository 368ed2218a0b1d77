// Update checks of a device panel in the running main window, against a local update server:
// what the window's header shows when a new check replaces one whose package is still coming.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "devicepanels/kvbetalicensedialog.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/mainprogressview.h"
#include "support/e2ewindow.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/panelupdatesite.h"
#include "support/promptrecorder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"

#include <QAction>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

class Window : public E2eWindow
{
public:
    using E2eWindow::E2eWindow;
    bool panelReady() const { return panel() && panel()->isInitialized(); }
};

} // namespace

class TestWindowUpdateChecks : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void newCheckWhilePackageComes_data();
    void newCheckWhilePackageComes();

private:
    QTemporaryDir m_tmp; // the temporary folder the product sees
};

void TestWindowUpdateChecks::initTestCase()
{
    QVERIFY(m_tmp.isValid());
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
}

void TestWindowUpdateChecks::init()
{
    settingsOfReturningUser();
}

void TestWindowUpdateChecks::cleanup()
{
    kvprompt::setDialogRunner({});
    QSettings().clear();
}

// The user checks again (or for beta software) while the package of the update chosen before
// is still downloading: that download ends with its dialog, and its progress leaves the header.
void TestWindowUpdateChecks::newCheckWhilePackageComes_data()
{
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("beta");
    QTest::newRow("USB key, check again") << true << false;
    QTest::newRow("USB key, beta check") << true << true;
    QTest::newRow("Lumet, check again") << false << false;
    QTest::newRow("Lumet, beta check") << false << true;
}

void TestWindowUpdateChecks::newCheckWhilePackageComes()
{
    QFETCH(bool, key);
    QFETCH(bool, beta);
    const QString module = key ? QStringLiteral("zrt") : QStringLiteral("lm3");
    const QString title = key ? QStringLiteral("ZRT software 9.0.0") : QStringLiteral("Lumet 9.0");
    const QString package =
        module + (key ? QStringLiteral(".kvsu.zip") : QStringLiteral(".lm03.zip"));
    PanelUpdateSite site;
    site.addSection(module, QStringLiteral("9.0.0"), title, package);
    site.publish();
    site.publish(QStringLiteral("beta_versions"));
    site.putPackage(package, {{package.chopped(4), QByteArray("package")}});
    // The package never comes while the story runs.
    site.server->setPathMode(PanelUpdateSite::packagePath(package), KvTestHttpServer::Held);

    PromptRecorder boxes;
    // The beta notice is agreed to.
    kvprompt::setDialogRunner([](QDialog *dialog) {
        if (auto *notice = qobject_cast<kvBetaLicenseDialog *>(dialog)) {
            notice->wAccept->click();
            return notice->result();
        }
        return int(QDialog::Rejected);
    });
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.deviceTickIntervalMs = TestTickMs;
    setup.servicesFile = site.config.filePath(QStringLiteral("services"));
    auto backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
    auto *volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    Window window(setup);
    window.show();
    std::shared_ptr<SimBridge> bridge;
    if (key) {
        QVERIFY(writeZrtSystemFile(volumes->drive(QStringLiteral("e")), zrtKeySystemFile()));
        volumes->mount(QStringLiteral("e"));
    } else {
        // A third-generation Lumet with firmware 2.0.7 and an empty memory.
        auto unit = std::make_shared<SimulatedLmUnit>();
        unit->setGeometry(0, 3, 16, 240);
        unit->setFirmwareVersion(2, 0, 7);
        bridge = backend->plug(Device_Api::LmPortDescription, unit);
    }
    QTRY_VERIFY_WITH_TIMEOUT(window.panelReady(), Wait);
    Device_Base *panel = window.panel();
    auto *check = panel->findChild<QPushButton *>(QStringLiteral("checkForUpdates"));
    QTRY_VERIFY(check->isEnabled());

    check->click();
    const QPointer<kvFirmwareUpdateDialog> first = panel->findChild<kvFirmwareUpdateDialog *>();
    QVERIFY(loadUpdate(first, title, Wait));
    QTRY_COMPARE_WITH_TIMEOUT(site.server->heldCount(), 1, Wait);
    MainProgressView *header = window.progressView();
    QTRY_COMPARE(header->entryMessage(QString()), QStringLiteral("Downloading ") + title);
    QVERIFY(header->isVisible());

    // The device's buttons are still there for a new check.
    QVERIFY(check->isEnabled());
    if (beta) {
        QAction *betaCheck = nullptr;
        for (QAction *action : panel->deviceMenuActions()) {
            if (action->text() == QLatin1String("Check for beta updates..."))
                betaCheck = action;
        }
        QVERIFY(betaCheck && betaCheck->isEnabled());
        betaCheck->trigger();
        // The key's panel shows the notice without waiting for it.
        if (auto *notice = panel->findChild<kvBetaLicenseDialog *>())
            notice->wAccept->click();
    } else {
        check->click();
    }
    QTRY_VERIFY(first.isNull());
    QTRY_VERIFY(header->isHidden());
    QCOMPARE(header->entryMessage(QString()), QString());
    // The new check works as any other.
    auto *second = panel->findChild<kvFirmwareUpdateDialog *>();
    QVERIFY(second);
    QCOMPARE(second->mode(), beta ? 1 : 0);
    QTRY_COMPARE_WITH_TIMEOUT(listedUpdates(second), QStringList{title}, Wait);
    QVERIFY(!panel->isBusy());
    QCOMPARE(promptTexts(boxes.asked), QStringList());
}

KV_TEST_MAIN(TestWindowUpdateChecks)
#include "tst_window_update_checks.moc"
