// Renders the main window on each of its pages and the dialogs reachable from it, in English
// and German, to PNG files for a look at every screen: clipped or overlapping texts, German
// texts too long for their buttons, missing images. Runs offscreen (or under xvfb-run) with a
// temporary HOME, simulated devices and a generated library, so it never touches the user's
// files. Usage: screenshots [output folder]
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/korvanedesktopstyle.h"
#include "shell/kvapplication.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvregionwizard.h"
#include "shell/kvvehicledatadialog.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lmrig.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWizard>
#include <cstdio>
#include <functional>

using namespace kvtest;

namespace {

// Timeout in milliseconds for QTest::qWaitFor while a device panel appears or disappears.
constexpr int Wait = 20000;
// This text is typed into the rule editor and later searched for in the folder list, so both
// places must use the same value.
const QString SmartFolderName = QStringLiteral("Today");

// Exposes KorvaneDesktop members as public and the current device panel through panel(), so the
// tool can click list entries and watch panels come and go.
class Window : public KorvaneDesktop
{
public:
    explicit Window(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::libraryList;
    using KorvaneDesktop::mileageLogEntry;

    // Null while no device panel is shown; shootPanel polls this until it becomes set and later
    // until it is null again.
    Device_Base *panel() const { return currentDevicePanel; }
};

// Writes grabs into one folder and records any failure instead of stopping, so one missing screen
// still lets the rest be taken; failed() is read at the end.
class Shooter
{
public:
    explicit Shooter(const QString &folder)
        : m_folder(folder)
    {
        QDir().mkpath(folder);
    }

    // Lets layouts, deferred loads and repaints settle before a grab.
    static void settle()
    {
        // Five rounds of event processing, each followed by a 20 ms wait, so at least about 100 ms
        // pass before a grab.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QTest::qWait(20);
        }
    }

    void save(QWidget *widget, const QString &name)
    {
        settle();
        const QString path = m_folder + QLatin1Char('/') + name + QStringLiteral(".png");
        // grab() paints the widget into a pixmap, and QPixmap::save picks the PNG format from the
        // .png suffix.
        if (widget->grab().save(path)) {
            std::printf("%s\n", qPrintable(path));
        } else {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            m_failed = true;
        }
    }

    // A dialog as it opens, each tab of a tab widget and each page of a wizard included.
    void saveDialog(QDialog *dialog, const QString &name)
    {
        dialog->show();
        save(dialog, name);
        const QList<QTabWidget *> tabs = dialog->findChildren<QTabWidget *>();
        for (QTabWidget *tabWidget : tabs) {
            // Tab 0 is the one shown when the dialog opens and is already saved under the plain
            // name; the file numbers are 1-based, so index 1 becomes -tab2.
            for (int i = 1; i < tabWidget->count(); ++i) {
                tabWidget->setCurrentIndex(i);
                save(dialog, name + QStringLiteral("-tab%1").arg(i + 1));
            }
        }
        if (auto *wizard = qobject_cast<QWizard *>(dialog)) {
            // The opening shot counts as page 1; the loop stops when nextId() returns -1 on the
            // last page, so a three-page wizard gives name, name-page2 and name-page3.
            for (int page = 2; wizard->nextId() >= 0; ++page) {
                wizard->next();
                save(dialog, name + QStringLiteral("-page%1").arg(page));
            }
        }
        // The dialog is only hidden; the caller decides which result it reports.
        dialog->hide();
    }

    void fail(const QString &what)
    {
        std::fprintf(stderr, "%s\n", qPrintable(what));
        m_failed = true;
    }
    bool failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

void selectEntry(QListWidgetItem *item)
{
    QListWidget *list = item->listWidget();
    // The click at the centre of the item's rectangle goes through the list's mouse handling, as a
    // user's click would.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

// False when a screen could not be reached or written.
bool shootLanguage(const QString &language, const QString &folder)
{
    Shooter shooter(folder);
    // No update checks against the maker's server while connecting the simulated units.
    settingsOfReturningUser();
    // Holds the generated library and is deleted with its contents when this function returns.
    QTemporaryDir work;

    // Every box is answered with its first button; every other dialog is captured and closed,
    // except the smart-folder rule editor, which is accepted so the folder exists.
    QString dialogName;
    // The answerers capture this function's locals: removed on every way out.
    struct PromptReset
    {
        ~PromptReset()
        {
            kvprompt::setAnswerer({});
            kvprompt::setFileDialogAnswerer({});
            kvprompt::setDialogRunner({});
        }
    } promptReset;
    kvprompt::setAnswerer([](const kvPromptRequest &request) {
        std::fprintf(stderr, "box: %s\n", qPrintable(request.text));
        // Returning 0 picks the first button of every box.
        return 0;
    });
    // File dialogs get an empty path.
    kvprompt::setFileDialogAnswerer([](const kvFileDialogRequest &) { return QString(); });
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        const QString name = dialogName.isEmpty()
                                 ? QString::fromLatin1(dialog->metaObject()->className())
                                 : dialogName;
        shooter.saveDialog(dialog, name);
        // Every dialog except the rule editor is reported as rejected once it has been captured.
        if (name != QLatin1String("smart-folder-rules"))
            return int(QDialog::Rejected);
        // The rule editor accepts only a named folder.
        auto *nameEdit = dialog->findChild<QLineEdit *>(QStringLiteral("selectionName"));
        // If either widget is not found, the editor stays unaccepted and is rejected below, and
        // the later search for the smart folder records a failure.
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
        if (nameEdit && ok) {
            nameEdit->setText(SmartFolderName);
            ok->click();
        }
        // Ensures the runner reports either Accepted or Rejected, never a result the dialog left
        // unset.
        if (dialog->result() != QDialog::Accepted)
            dialog->reject();
        return dialog->result();
    });

    KorvaneDesktopSetup setup = kvtest::simulatedWindowSetup();
    // The casts rely on simulatedWindowSetup filling these fields with the simulated types, which
    // are needed below to plug units and mount drives.
    auto backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
    auto *volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    Window window(setup);
    window.resize(KorvaneDesktop::DefaultWidth, KorvaneDesktop::DefaultHeight);
    window.show();
    shooter.save(&window, QStringLiteral("main-empty"));

    // Dialogs that stand alone.
    {
        // The scope destroys both stand-alone dialogs before the main window's screens are taken.
        kvDeviceRegistration vehicle;
        shooter.saveDialog(&vehicle, QStringLiteral("vehicle-data"));
        kvRegionWizard wizard;
        shooter.saveDialog(&wizard, QStringLiteral("region-wizard"));
    }
    // Each name is set just before the call that opens its dialog, so the runner saves that dialog
    // as preferences, about and so on.
    dialogName = QStringLiteral("preferences");
    window.openPreferencesDialog();
    dialogName = QStringLiteral("about");
    window.openAboutDialog();

    // A library with trips and alerts.
    const QString libraryPath = work.filePath(QStringLiteral("Trips.kvdl"));
    // Every later main-window screen needs the open library, so failing here ends this language
    // early with false.
    if (!kvtest::buildLibrary(libraryPath, 8, {60, 25}) || !window.libraryOpen(libraryPath)) {
        shooter.fail(QStringLiteral("the library did not open"));
        return false;
    }
    selectEntry(window.mileageLogEntry);
    shooter.save(&window, QStringLiteral("main-mileagelog"));
    dialogName = QStringLiteral("trip-information");
    window.openTripInfo(0);
    dialogName = QStringLiteral("csv-export");
    window.exportToCsv();
    selectEntry(window.alertBookEntry);
    shooter.save(&window, QStringLiteral("main-alertbook"));

    // Returns the first folder entry whose text matches exactly, or null when there is none.
    auto entryNamed = [&](const QString &name) -> QListWidgetItem * {
        for (int i = 0; i < window.folderList->count(); ++i) {
            if (window.folderList->item(i)->text() == name)
                return window.folderList->item(i);
        }
        return nullptr;
    };
    // The library's smart folder with its trips: a folder's page is styled when first shown.
    if (QListWidgetItem *work = entryNamed(QStringLiteral("Work"))) {
        selectEntry(work);
        shooter.save(&window, QStringLiteral("main-smartfolder-trips"));
    } else {
        shooter.fail(QStringLiteral("no smart folder Work"));
    }
    // Records the names before addEmptyFolder, so the new entry is found as the one whose text was
    // not there before, whatever its default name or position.
    QStringList names;
    for (int i = 0; i < window.folderList->count(); ++i)
        names << window.folderList->item(i)->text();
    window.addEmptyFolder();
    QListWidgetItem *added = nullptr;
    for (int i = 0; i < window.folderList->count() && !added; ++i) {
        if (!names.contains(window.folderList->item(i)->text()))
            added = window.folderList->item(i);
    }
    if (added) {
        selectEntry(added);
        shooter.save(&window, QStringLiteral("main-folder"));
    } else {
        shooter.fail(QStringLiteral("no folder was added"));
    }
    dialogName = QStringLiteral("smart-folder-rules");
    window.addSmartFolder();
    // Cleared again at once, so any later dialog is saved under its class name.
    dialogName.clear();
    if (QListWidgetItem *smart = entryNamed(SmartFolderName)) {
        selectEntry(smart);
        shooter.save(&window, QStringLiteral("main-smartfolder"));
    } else {
        shooter.fail(QStringLiteral("no smart folder was added"));
    }
    // The library is closed before the device panels are shown.
    window.libraryClose();

    // Each device panel, with its simulated unit connected, shot once initialised.
    auto shootPanel = [&](const QString &name, const std::function<void()> &plug,
                          const std::function<void()> &unplug) {
        plug();
        if (QTest::qWaitFor([&] { return window.panel() && window.panel()->isInitialized(); },
                            Wait))
            shooter.save(&window, name);
        else
            shooter.fail(QStringLiteral("no panel for ") + name);
        unplug();
        if (!QTest::qWaitFor([&] { return !window.panel(); }, Wait))
            shooter.fail(QStringLiteral("the panel stayed after unplugging for ") + name);
    };
    // Shared by the plug lambdas and unplugBridge; it holds the bridge plugged most recently.
    std::shared_ptr<SimBridge> bridge;
    auto unplugBridge = [&] { backend->unplug(bridge); };
    shootPanel(
        QStringLiteral("panel-lm"),
        [&] { bridge = backend->plug(Device_Api::LmPortDescription, lmUnit()); }, unplugBridge);
    shootPanel(
        QStringLiteral("panel-trelle"),
        [&] {
            auto trelle = std::make_shared<SimulatedTrelleUnit>();
            trelle->startLoader();
            bridge = backend->plug(Device_Api::TrellePortDescription, trelle);
        },
        unplugBridge);
    shootPanel(
        QStringLiteral("panel-zrt"),
        [&] {
            // Drive e is mounted only when the system file could be written; otherwise no panel
            // appears, and the wait records a failure for panel-zrt.
            if (writeZrtSystemFile(volumes->drive(QStringLiteral("e")), zrtKeySystemFile()))
                volumes->mount(QStringLiteral("e"));
        },
        [&] { volumes->unmount(QStringLiteral("e")); });

    window.close();
    if (shooter.failed())
        std::fprintf(stderr, "%s: some screens are missing\n", qPrintable(language));
    // A failed language returns false but does not stop main from trying the other one.
    return !shooter.failed();
}

} // namespace

int main(int argc, char *argv[])
{
    // Kept alive for the whole run, so the temporary home set up by prepareEnvironment lasts until
    // exit.
    std::optional<QTemporaryDir> home;
    kvtest::prepareEnvironment(home);
    QApplication app(argc, argv);
    kvSetApplicationIdentity();
    kvInstallApplicationFonts();
    // A fixed 96 DPI keeps font sizes in pixels the same from one machine to another, so the
    // screenshots can be compared.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    QApplication::setStyle(new KorvaneDesktopStyle);
    // The first argument, when given, overrides the folder fixed at build time; each language gets
    // its own subfolder.
    const QString root =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(KV_SCREENSHOT_DIR);

    // English is shot first, with no translator installed.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    bool complete = shootLanguage(QStringLiteral("en_US"), root + QStringLiteral("/en_US"));

    QTranslator translator;
    // Without the German translation the tool exits with 1, after the English screens have already
    // been written.
    if (!kvLoadInterfaceTranslator(&translator, QStringLiteral("de_DE"))) {
        std::fprintf(stderr, "no German translation\n");
        return 1;
    }
    app.installTranslator(&translator);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // shootLanguage comes first in the expression, so German is shot even when English was
    // incomplete.
    complete = shootLanguage(QStringLiteral("de_DE"), root + QStringLiteral("/de_DE")) && complete;
    return complete ? 0 : 1;
}
