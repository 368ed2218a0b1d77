/*
 * Builds the Trelle panel's page from a PageSpec and hands it, with the texts of its update steps,
 * to kvUpdateFilePanel, then adds the Trelle's own device steps. A log import is a chain of
 * callbacks: action_readData asks the unit for its log, action_importData takes what was read,
 * askBeforeRepeatedImport runs the repeat check, importLogData saves a dump and starts the import,
 * and logImportEnded erases the log on the unit once the import succeeded. m_logData carries the
 * log through that chain. Update files go through sendUpdateFile, and finishedInitializing
 * connects the api's updateError to updatingFailed before the version labels are first filled.
 */
#include "devicepanels/device_trelle.h"

#include "devicelink/device_api.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/shiftsensitivepushbutton.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/logrecord.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <memory>

namespace {
// The same key is given to the page's option checkbox and to the update settings, so both name one
// setting.
constexpr char AutoCheckKey[] = "korvanetrelle_checkforupdates";
} // namespace

Device_Trelle::Device_Trelle(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : kvUpdateFilePanel(importThread, api, parent)
{
    PageSpec spec;
    spec.titleName = "lab_Lumet";
    spec.title = tr("Trelle");
    spec.picture = ":/images/device_trelle_full.png";
    spec.ownerCaptions = {tr("Make of vehicle"), tr("Model of vehicle"), tr("Licence plate"),
                          tr("Name of driver")};
    spec.deviceButtons = {{"syncLog", tr("Import log to database")}};
    spec.softwareTitle = tr("Software versions");
    spec.intro = tr("We recommend that you check here regularly to find and install all "
                    "available software updates for your Korvane.");
    spec.versionRows = {{"lab_kosVersionText", tr("Trelle software"), "lab_kosVersion"},
                        {},
                        {"lab_harmonetVersionText", tr("Harmonet firmware"), "lab_harmonetVersion"},
                        {"lab_lumoraVersionText", tr("Lumora firmware"), "lab_lumoraVersion"}};
    spec.checkText = tr("Check for updates");
    spec.extTitle = tr("Trapola");
    spec.extIntro = tr("Use the 'Load' button to help install a new Trapola file on your Trelle",
                       "KTL introtext");
    spec.extRows = {{"lab_trapolaVersionText", tr("Korvane Trapola"), "lab_trapolaVersion"}};
    spec.loadText = tr("Load");
    spec.optionsTitle = tr("Options");
    spec.optionText = tr("Automatically check for updates when Trelle is connected");
    spec.autoCheckKey = QString::fromLatin1(AutoCheckKey);
    spec.importActionText = tr("Import log to database");
    spec.notAvailable = tr("N/A");
    // The seventh entry is an empty string here, where the ZRT panel passes a file pattern.
    setUpdatePage(buildStandardPage(spec),
                  {tr("Trelle"), QStringLiteral("trellefirmware_update_lastChecked"),
                   QString::fromLatin1(AutoCheckKey), tr("Check for Trelle software updates..."),
                   tr("Writing update to Trelle"), tr("Writing Trapola to Trelle"), QString(),
                   tr("The update has been successfully loaded to the Trelle.")});
    updateLibraryInfo(false);
}

Device_Trelle::~Device_Trelle() = default;

QString Device_Trelle::manualUpdateFileFilter() const
{
    // Filters the file dialog for a manual update; ".trlo" files are written as software, the
    // other two kinds by their header.
    return QStringLiteral("*.trlo *.qri_wen *.qri_tu");
}

void Device_Trelle::writeUpdatesToTrelle(const QStringList &archives)
{
    writeDownloadedUpdates(archives);
}

void Device_Trelle::sendUpdateFile(const UpdateFile &file)
{
    Device_Api *api = deviceApi();
    // Shared, not a local: the request callable sets it through the pointer, and the refusal
    // callback reads it later, after this method has returned.
    auto accepted = std::make_shared<bool>(false);
    // The software comes as Intel HEX text (".trlo", exactly); everything else goes by its
    // header.
    const bool software = file.path.mid(file.path.lastIndexOf('.') + 1) == QLatin1String("trlo");
    requestDevice(
        [api, file, software, accepted] {
            const bool started = software
                                     ? api->updateTrelleFirmware(file.data, accepted.get())
                                     : api->writeTrelleUpdate(file.data, file.path, accepted.get());
            // writeRequestResult gets both whether the write started and the unit's verdict on the
            // content.
            return writeRequestResult(started, *accepted);
        },
        [this] { updateFileWritten(); }, [this, accepted] { updateFileRefused(*accepted); });
}

void Device_Trelle::updatesWritten()
{
    // After all updates are written, the labels are read again so that they show the new versions.
    refreshVersionInfo();
}

void Device_Trelle::updatingFailed()
{
    // The worker drops the unit after a failed write: no done() comes for it. The operation
    // ends before the box, so the window does not report the same failure as a lost unit.
    if (!isWritingUpdate())
        return;
    dropPendingRequest();
    abandonUpdateWrites();
    // A unit pulled out mid-write: the window has told the user that the operation was cut
    // short; a second box for the same failure would only confuse.
    if (isDeviceGone())
        return;
    kvprompt::tell(QMessageBox::Warning, QString(),
                   tr("The update process failed and your Trelle may not function properly now. "
                      "Please perform this update again."),
                   tr("Ok"));
}

// ---- log import ------------------------------------------------------------------------------

void Device_Trelle::startLogDataImport()
{
    // The panel interface's import and the button's action take the same path.
    action_readData();
}

void Device_Trelle::action_readData()
{
    // A click while another operation runs is ignored, and no second operation begins.
    if (isBusy())
        return;
    beginOperation(tr("Reading data from Trelle"));
    Device_Api *api = deviceApi();
    // Once the read is accepted, action_importData picks up what was read.
    requestDevice([api] { return retryUnlessAccepted(api->readTrelleLog()); },
                  [this] { action_importData(); });
}

void Device_Trelle::action_importData()
{
    Q_EMIT actionDone(QString());
    m_logData = deviceApi()->lastReadData();
    // A missing import thread gets the same message as an empty log. In both cases the operation
    // ends before the box appears.
    if (m_logData.isEmpty() || !importThread()) {
        endOperation();
        kvprompt::tell(QMessageBox::Information, QString(),
                       tr("No log data was found on your Trelle."), tr("Ok"));
        return;
    }
    // The log stays on the unit until an import the unit saw end: one pulled out before its
    // erase offers the same log again.
    askBeforeRepeatedImport();
}

void Device_Trelle::askBeforeRepeatedImport()
{
    const QString question =
        tr("The log data stored on this Trelle has already been imported. Importing the log "
           "data again could create duplicate entries.\n\nDo you want to proceed anyhow?");
    checkRepeatedImport(m_logData, question, [this](bool proceed) {
        if (proceed) {
            importLogData();
            return;
        }
        // Dropped on "no", so a later step never imports a log that the user turned down.
        m_logData.clear();
        endOperation();
    });
}

void Device_Trelle::importLogData()
{
    // The raw log is saved under "trelle" before the import starts, so a dump exists even if the
    // import fails.
    saveLogDump(m_logData, "trelle");
    // Every alert row is inserted when it is met.
    startLogImport(parseLogDump(m_logData, true), 1, m_logData);
}

void Device_Trelle::progressImportStarted()
{
    Q_EMIT initProgress(tr("Importing log data"), QString());
}

void Device_Trelle::logImportEnded(bool succeeded)
{
    // Failures that endedAsImportedMeanwhile claims are handled there, with the repeat question as
    // what it may call back; only the others are reported as failed.
    if (!succeeded && endedAsImportedMeanwhile([this] { askBeforeRepeatedImport(); }))
        return;
    if (!succeeded) {
        importFailed();
        return;
    }
    // Only now is the log taken off the unit; a unit pulled out before keeps it, and its gone
    // panel just ends the operation (no request would reach the unit).
    if (isDeviceGone()) {
        endOperation();
        return;
    }
    Q_EMIT initProgress(tr("Erasing log data on Trelle"), QString());
    Device_Api *api = deviceApi();
    // After the erase, the operation ends. That is the last step of a successful import.
    requestDevice([api] { return retryUnlessAccepted(api->eraseTrelleLog()); },
                  [this] { endOperation(); });
}

void Device_Trelle::importFailed()
{
    endOperation();
    kvprompt::tell(QMessageBox::Warning, QString(),
                   importFailedText(tr("The log data could not be imported. The database is "
                                       "unchanged and the log data is still on your Trelle.")),
                   tr("Ok"));
}

// ---- state -----------------------------------------------------------------------------------

void Device_Trelle::finishedInitializing()
{
    // UniqueConnection: initializing again would otherwise add another connection, and
    // updatingFailed would run once for each.
    connect(deviceApi(), &Device_Api::updateError, this, &Device_Trelle::updatingFailed,
            Qt::UniqueConnection);
    setInitialized();
    refreshVersionInfo();
    updateButtons(false);
}

void Device_Trelle::refreshVersionInfo()
{
    // Each component's version goes to the label named beside it. The Tu and Wen components fill
    // the second and third firmware rows.
    showComponentVersions({{ComponentTrelle, "lab_kosVersion"},
                           {ComponentTu, "lab_harmonetVersion"},
                           {ComponentWen, "lab_lumoraVersion"},
                           {ComponentSpeedTrapList, "lab_trapolaVersion"}});
    setFirstIdentity(componentIdText(ComponentTrelle, firstIdentity()));
    // The Trapola picker learns whether this unit takes the new Trapola format.
    trapolaPicker()->setTl2Supported(deviceApi()->supportsNewTrapola());
}

bool Device_Trelle::unitHasLog() const
{
    // Asked of the device link each time; the panel keeps no copy.
    return deviceApi()->trelleHasLogData();
}
