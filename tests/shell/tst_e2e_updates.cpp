// Update stories as a user meets them, in the real main window over a simulated bridge and fake
// USB volumes, with a local server as the maker's update server: a Lumet imported, then given
// new firmware (licence, wizard, restart) and found again; a Z.R.T. key imported, its log
// rotated and an update written to it.
#include "devicelink/device_api.h"
#include "devicelink/validateupdatefile.h"
#include "devicepanels/device_base.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvlicensedialog.h"
#include "devicepanels/kvlmupdatewizard.h"
#include "devicepanels/kvlmupdatewizardpage1.h"
#include "devicepanels/updateservices.h"
#include "library/devicecoordinates.h"
#include "library/kvhelpers.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvvehicledatadialog.h"
#include "shell/mainprogressview.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/logrecordbuilder.h"
#include "support/panelprobe.h"
#include "support/panelupdatesite.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/promptrecorder.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/triplogbuilder.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTextBrowser>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

const QString LicenceText = QStringLiteral("Licence of the Lumet firmware 2.1");
const QString LmEraseText = QStringLiteral("The log data has been successfully imported to the "
                                           "Korvane Desktop.\n\nIs it okay to erase the "
                                           "original log data on your Lumet");
const QString LmSuccessText =
    QStringLiteral("The update has been successfully loaded to the Lumet.");
const QString WizardDoneText =
    QStringLiteral("The firmware update has been successfully completed.");

const QString KeyUpdate = QStringLiteral("Korvane_update.kvsu");
const QString KeyEraseText = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay "
    "to erase the original log data on your Z.R.T. key");
const QString KeySuccessText =
    QStringLiteral("The update has been successfully loaded to the USB key.");

// The main window with what a user sees of it open to the test.
class UpdatesWindow : public KorvaneDesktop
{
public:
    explicit UpdatesWindow(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newLibraryAction;

    Device_Base *panel() const { return currentDevicePanel; }
    QWidget *page() const { return pageStack()->currentWidget(); }
    bool panelReady() const { return panel() && panel()->isInitialized(); }

    // The trips page as the user reads it: date, start and end time of each row, by start.
    QStringList tripTimes() const
    {
        QStringList rows;
        const QAbstractItemModel *model = mileageLogView->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const auto cell = [&](int column) {
                return model->index(row, column).data().toString();
            };
            rows << cell(2) + ' ' + cell(5) + '-' + cell(6);
        }
        rows.sort();
        return rows;
    }
    void press(const char *button) const
    {
        panel()->findChild<QPushButton *>(QLatin1String(button))->click();
    }
};

// The dialogs a user fills in along the way: the vehicle data of a new library, the update's
// licence (declined as often as asked, then agreed) and the firmware wizard, run through to
// its end. What the user read in them is kept.
struct UserAtDialogs
{
    int registrations = 0;
    int licenceRefusals = 0;
    QStringList licencesRead;
    QStringList wizardEndTexts;
    QStringList files;

    UserAtDialogs()
    {
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) {
            return files.isEmpty() ? QString() : files.takeFirst();
        });
        kvprompt::setDialogRunner([this](QDialog *dialog) { return run(dialog); });
    }
    ~UserAtDialogs()
    {
        kvprompt::setFileDialogAnswerer({});
        kvprompt::setDialogRunner({});
    }
    UserAtDialogs(const UserAtDialogs &) = delete;
    UserAtDialogs &operator=(const UserAtDialogs &) = delete;

    int run(QDialog *dialog)
    {
        if (auto *registration = qobject_cast<kvDeviceRegistration *>(dialog)) {
            ++registrations;
            for (const auto &[name, text] :
                 {std::pair{"lineEditOwner", "Jan Smit"}, std::pair{"lineEditCarBrand", "Saab"},
                  std::pair{"lineEditCarType", "9-5"}, std::pair{"lineEditCarLicense", "XK-12-PL"}})
                registration->findChild<QLineEdit *>(QLatin1String(name))
                    ->setText(QLatin1String(text));
            registration->findChild<QPushButton *>(QStringLiteral("pushButtonSave"))->click();
            return registration->result();
        }
        if (auto *licence = qobject_cast<kvLicenseDialog *>(dialog)) {
            licencesRead << licence->wLicenseAgreement->toPlainText();
            if (licenceRefusals > 0) {
                --licenceRefusals;
                licence->wReject->click();
            } else {
                licence->wAccept->click();
            }
            return licence->result();
        }
        if (auto *wizard = qobject_cast<kvLmUpdateWizard *>(dialog))
            return runWizard(wizard);
        return int(QDialog::Rejected);
    }

    // "Continue", "Start update", and "Finish" once the page allows it.
    int runWizard(kvLmUpdateWizard *wizard)
    {
        wizard->show();
        wizard->button(QWizard::NextButton)->click();
        kvLmUpdateWizardPage1 *page = wizard->updatePage();
        if (wizard->currentPage() != page)
            return int(QDialog::Rejected);
        for (QPushButton *button : page->findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("Start update"))
                button->click();
        }
        const bool ended = QTest::qWaitFor(
            [&] {
                return wizard->button(QWizard::FinishButton)->isEnabled() && page->isComplete();
            },
            Wait);
        if (!ended)
            qWarning("The firmware wizard never came to its end");
        for (const QLabel *label : page->findChildren<QLabel *>())
            wizardEndTexts << label->text();
        wizard->button(QWizard::FinishButton)->click();
        return wizard->result();
    }
};

// Three afternoon trips on 4 May 2026, as the Lumet keeps them in its log bank (in local time).
QByteArray lumetLog()
{
    constexpr quint32 lat = kvcoord::LatitudeOffset + 52 * kvcoord::UnitsPerDegree;
    constexpr quint32 lon = kvcoord::LongitudeOffset + 5 * kvcoord::UnitsPerDegree;
    QList<QByteArray> records;
    for (int i = 0; i < 3; ++i) {
        const QDateTime from(QDate(2026, 5, 4), QTime(13 + i, 0));
        records << dumpRecord(
            tripSummary(from, from.addSecs(1200), quint32(1000 + i * 20), lat, lon));
    }
    return dumpPages(records);
}

// New Lumet firmware as its package holds it: the generation's tag line, the records in hex, the
// end record and the trailer line.
QByteArray lumetFirmware()
{
    QByteArray text = "LM3eerste regel\r\n";
    for (quint32 i = 0; i < 24; ++i)
        text += QByteArray::number(0x10203040 + i * 0x01010101, 16).toUpper() + "\r\n";
    text += SimulatedLmUnit::endRecord().toHex().toUpper() + "\r\n";
    return text + kvFirmwareTrailerLine;
}

// The Lumet of the story: a third-generation unit with firmware 2.0.7 that restarts with 2.1.0.
std::shared_ptr<SimulatedLmUnit> lumet()
{
    auto unit = std::make_shared<SimulatedLmUnit>();
    unit->setGeometry(0, 3, 16, 240);
    unit->setFirmwareVersion(2, 0, 7);
    unit->setFirmwareAfterReboot(2, 1, 0);
    unit->setBankData(1, lumetLog());
    return unit;
}

// The key's software component, which also carries its identity (software 1.2.31).
QByteArray keySystemFile()
{
    return zrtKeySystemFile(QByteArray("\x11\x12\x13\x14\x15\x16\x17\x18", 8));
}

} // namespace

class TestE2eUpdates : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void lumetImportedThenNewFirmware();
    void keyImportedRotatedThenUpdated();

private:
    std::unique_ptr<UpdatesWindow> startWindow(const PanelUpdateSite &site);

    QTemporaryDir m_tmp; // the temporary folder the product sees
    QTemporaryDir m_dir;
    QTemporaryDir m_postal;
    std::shared_ptr<SimBridgeBackend> m_backend;
    FakeVolumeSource *m_volumes = nullptr;
};

void TestE2eUpdates::initTestCase()
{
    QVERIFY(m_tmp.isValid() && m_dir.isValid() && m_postal.isValid());
    qputenv("TMPDIR", m_tmp.path().toLocal8Bit());
    QVERIFY(buildPostalCodeDatabase(m_postal.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                    numberedRows({{1000, 2000}})));
}

void TestE2eUpdates::init()
{
    // A user past the first start and its region wizard; the updates are checked on request
    // only, as the stories ask for them.
    settingsOfReturningUser();
}

void TestE2eUpdates::cleanup()
{
    QSettings().clear();
    QDir(userDataDir()).removeRecursively();
    // No download folder outlives its update.
    QTRY_COMPARE(QDir(m_tmp.path()).entryList({QStringLiteral("Korvane-*")}, QDir::AllEntries),
                 QStringList());
}

std::unique_ptr<UpdatesWindow> TestE2eUpdates::startWindow(const PanelUpdateSite &site)
{
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    setup.deviceTickIntervalMs = TestTickMs;
    setup.postalFolder = m_postal.path();
    setup.servicesFile = site.config.filePath(QStringLiteral("services"));
    m_backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
    m_volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    auto window = std::make_unique<UpdatesWindow>(setup);
    window->show();
    window->afterShowStartup();
    return window;
}

void TestE2eUpdates::lumetImportedThenNewFirmware()
{
    // The maker offers new Lumet firmware under a licence.
    PanelUpdateSite site;
    site.addSection(QStringLiteral("lm3"), QStringLiteral("2.1.0"),
                    QStringLiteral("Lumet firmware 2.1"), QStringLiteral("lm3.lm03.zip"));
    site.publish();
    QByteArray catalogue = readFileAt(site.root.path(), QStringLiteral("updates/eu/versions"));
    catalogue += "license=%1/licenses/lumet.html\n";
    QVERIFY(site.server->putFile(QStringLiteral("/updates/eu/versions"), catalogue));
    QVERIFY(site.server->putFile(QStringLiteral("/updates/eu/licenses/lumet.html"),
                                 "<p>" + LicenceText.toUtf8() + "</p>"));
    const QByteArray firmware = lumetFirmware();
    site.putPackage(QStringLiteral("lm3.lm03.zip"), {{QStringLiteral("lm3.lm03"), firmware}});

    PromptRecorder boxes;
    UserAtDialogs user;
    std::unique_ptr<UpdatesWindow> window = startWindow(site);
    QVERIFY(!window->libraryInfo.isOpen());

    // The unit arrives on its PC interface, with three trips in its memory.
    auto unit = lumet();
    std::shared_ptr<SimBridge> bridge = m_backend->plug(Device_Api::LmPortDescription, unit);
    unit->setUnplugHook([&] { m_backend->unplug(bridge); });
    QTRY_VERIFY_WITH_TIMEOUT(window->panelReady(), Wait);
    QCOMPARE(window->panel()->metaObject()->className(), "Device_Lm");
    QCOMPARE(window->page(), window->panel());
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_lumetVersion")),
             QStringLiteral("2.0.07"));
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_displayStatus")),
             QStringLiteral("MileageLog data"));

    // A new library for it.
    QTRY_VERIFY(window->newLibraryAction->isEnabled());
    user.files = {m_dir.filePath(QStringLiteral("Lumet.kvdl"))};
    window->newLibraryAction->trigger();
    QCOMPARE(user.registrations, 1);
    QVERIFY(window->libraryInfo.isOpen());
    QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("syncLog")));
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_ownerName")),
             QStringLiteral("Jan Smit"));

    // The import, and "Erase" when it has gone well: the trips are shown, the memory empty.
    boxes.answers = {1};
    window->press("syncLog");
    QTRY_COMPARE_WITH_TIMEOUT(
        window->tripTimes(),
        (QStringList{"05/04/2026 1:00:00 PM-1:20:00 PM", "05/04/2026 2:00:00 PM-2:20:00 PM",
                     "05/04/2026 3:00:00 PM-3:20:00 PM"}),
        Wait);
    QTRY_COMPARE_WITH_TIMEOUT(panelText(window->panel(), QStringLiteral("lab_displayStatus")),
                              QStringLiteral("Empty"), Wait);
    QVERIFY(unit->bankErased(1));
    QCOMPARE(promptTexts(boxes.asked), QStringList{LmEraseText});
    QTRY_VERIFY(!window->panel()->isBusy());

    // The update check offers the firmware; its licence is read and first declined: nothing
    // is fetched and Load is offered again.
    boxes.asked.clear();
    QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("checkForUpdates")));
    user.licenceRefusals = 1;
    window->press("checkForUpdates");
    QPointer<kvFirmwareUpdateDialog> dialog =
        window->panel()->findChild<kvFirmwareUpdateDialog *>();
    QVERIFY(dialog);
    QVERIFY(loadUpdate(dialog, QStringLiteral("Lumet firmware 2.1"), Wait));
    QCOMPARE(user.licencesRead, QStringList{LicenceText});
    QVERIFY(dialog->isVisible());
    QTRY_VERIFY(dialog->pushButton->isEnabled());
    QVERIFY(!site.server->requestedPaths().contains(PanelUpdateSite::packagePath("lm3.lm03.zip")));

    // Agreed the second time: the firmware is fetched and loaded through the wizard.
    dialog->pushButton->click();
    QCOMPARE(user.licencesRead, (QStringList{LicenceText, LicenceText}));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(boxes.asked), QStringList{LmSuccessText}, Wait);
    QVERIFY2(user.wizardEndTexts.join(' ').contains(WizardDoneText),
             qPrintable(user.wizardEndTexts.join(' ')));
    QCOMPARE(unit->reboots(), 1);
    // The unit took the package's firmware: every record line up to the end record.
    QList<QByteArray> records;
    for (const QByteArray &line : firmware.split('\n').mid(1)) {
        records << QByteArray::fromHex(line.trimmed());
        if (records.last() == SimulatedLmUnit::endRecord())
            break;
    }
    QCOMPARE(unit->loaderRecords(), records);
    QVERIFY(site.server->requestedPaths().contains(PanelUpdateSite::packagePath("lm3.lm03.zip")));
    // The library keeps its trips.
    QCOMPARE(window->tripTimes().size(), 3);

    // The unit restarts and is found again, now with its new firmware.
    QTRY_VERIFY_WITH_TIMEOUT(window->panelReady() &&
                                 panelText(window->panel(), QStringLiteral("lab_lumetVersion")) ==
                                     QStringLiteral("2.1.00"),
                             Wait);
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_ownerName")),
             QStringLiteral("Jan Smit"));
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_displayStatus")),
             QStringLiteral("Empty"));
    QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("checkForUpdates")));
    QVERIFY(!window->panel()->isBusy());
    QCOMPARE(promptTexts(boxes.asked), QStringList{LmSuccessText});
    QCOMPARE(readFileAt(userDataDir(), QStringLiteral("updates/lm3.lm03")), firmware);
    // No progress left standing in the window's header.
    QTRY_VERIFY(!window->progressView()->isVisible());
    window->close();
}

void TestE2eUpdates::keyImportedRotatedThenUpdated()
{
    PanelUpdateSite site;
    site.addSection(QStringLiteral("zrt"), QStringLiteral("9.0.0"),
                    QStringLiteral("ZRT software 9.0.0"), QStringLiteral("zrt.kvsu.zip"));
    site.publish();
    const QByteArray software = kvuPackage(6000, 'k');
    site.putPackage(QStringLiteral("zrt.kvsu.zip"), {{QStringLiteral("zrt.kvsu"), software}});

    PromptRecorder boxes;
    UserAtDialogs user;
    std::unique_ptr<UpdatesWindow> window = startWindow(site);

    // The key arrives with its log.
    const QString root = m_volumes->drive(QStringLiteral("e"));
    QVERIFY(writeZrtSystemFile(root, keySystemFile()));
    QVERIFY(writeFileAt(root, ZrtKeyLog, zrtTripAndAlertLog()));
    m_volumes->mount(QStringLiteral("e"));
    QTRY_VERIFY_WITH_TIMEOUT(window->panelReady(), Wait);
    QCOMPARE(window->panel()->metaObject()->className(), "Device_ZRT");

    // A new library, the import and "Erase": the trip is shown and the log rotated away.
    QTRY_VERIFY(window->newLibraryAction->isEnabled());
    user.files = {m_dir.filePath(QStringLiteral("Sleutel.kvdl"))};
    window->newLibraryAction->trigger();
    QCOMPARE(user.registrations, 1);
    QVERIFY(window->libraryInfo.isOpen());
    QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("syncLog")));
    boxes.answers = {1};
    window->press("syncLog");
    QTRY_COMPARE_WITH_TIMEOUT(window->tripTimes(),
                              QStringList{"03/05/2026 10:00:00 AM-10:30:00 AM"}, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(root + QLatin1Char('/') + ZrtKeyLog), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!window->panel()->isBusy(), Wait);
    QCOMPARE(promptTexts(boxes.asked), QStringList{KeyEraseText});
    QCOMPARE(filesUnder(root),
             (QMap<QString, QByteArray>{{ZrtKeySystem, keySystemFile()},
                                        {ZrtKeyLogBackup, zrtTripAndAlertLog()}}));
    QTRY_VERIFY(!panelEnabled(window->panel(), QStringLiteral("syncLog")));

    // The update check offers the key's software; Load writes it to the key.
    boxes.asked.clear();
    QVERIFY(panelEnabled(window->panel(), QStringLiteral("checkForUpdates")));
    window->press("checkForUpdates");
    auto *dialog = window->panel()->findChild<kvFirmwareUpdateDialog *>();
    QVERIFY(dialog);
    QVERIFY(loadUpdate(dialog, QStringLiteral("ZRT software 9.0.0"), Wait));
    QTRY_COMPARE_WITH_TIMEOUT(promptTexts(boxes.asked), QStringList{KeySuccessText}, Wait);
    QCOMPARE(filesUnder(root), (QMap<QString, QByteArray>{{ZrtKeySystem, keySystemFile()},
                                                          {ZrtKeyLogBackup, zrtTripAndAlertLog()},
                                                          {KeyUpdate, software}}));
    QVERIFY(!window->panel()->isBusy());
    QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("checkForUpdates")));
    QCOMPARE(window->tripTimes().size(), 1);
    QCOMPARE(user.licencesRead, QStringList());
    QTRY_VERIFY(!window->progressView()->isVisible());
    window->close();
}

KV_TEST_MAIN(TestE2eUpdates)
#include "tst_e2e_updates.moc"
