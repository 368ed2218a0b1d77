#include "devicepanels/device_trelle.h"

#include "devicelink/device_api.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/shiftsensitivepushbutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

Device_Trelle::Device_Trelle(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : Device_Base(importThread, api, parent)
{
    PageSpec spec;
    spec.titleName = "lab_Lumet";
    spec.title = tr("Trelle");
    spec.picture = ":/images/device_trelle_full.png";
    spec.ownerCaptions = {tr("Make of vehicle"), tr("Model of vehicle"), tr("Licence plate"),
                          tr("Name of driver")};
    spec.deviceButtons = {{"syncLog", tr("Import log to database")}};
    spec.softwareTitle = tr("Software versions");
    spec.intro = tr("We recommend to regularly check here to find and install all available "
                    "software updates for your Korvane.");
    spec.versionRows = {{"lab_kosVersionText", tr("Trelle software"), "lab_kosVersion"},
                        {},
                        {"lab_harmonetVersionText", tr("Harmonet firmware"), "lab_harmonetVersion"},
                        {"lab_lumoraVersionText", tr("Lumora firmware"), "lab_lumoraVersion"}};
    spec.checkText = tr("Check for updates");
    spec.extTitle = tr("Trapola");
    spec.extIntro = tr("Use the 'Load' button to help install a new Trapola file on your trelle",
                       "KTL introtext");
    spec.extRows = {{"lab_trapolaVersionText", tr("Korvane Trapola"), "lab_trapolaVersion"}};
    spec.loadText = tr("Load");
    spec.optionsTitle = tr("Options");
    spec.optionText = tr("Automatically check for updates when Trelle is connected");
    spec.autoCheckKey = QStringLiteral("korvanetrelle_checkforupdates");
    spec.importActionText = tr("Import log to database");
    spec.notAvailable = tr("N/A");
    m_page = buildStandardPage(spec);
    m_trapolaPicker = new kvloadktl(this);
    updateButtons(true);
    updateLibraryInfo(false);
}

Device_Trelle::~Device_Trelle() = default;

QVariant Device_Trelle::deviceId() const
{
    return QString("%1").arg(firstIdentity());
}

QList<QAction *> Device_Trelle::deviceMenuActions()
{
    return mirroredMenuActions();
}

void Device_Trelle::checkForUpdatesOnConnect() {}

QString Device_Trelle::manualUpdateFileFilter() const
{
    return QStringLiteral("*.trlo *.qri_wen *.qri_tu");
}

void Device_Trelle::manualUpdateFromFile(const QString &) {}

void Device_Trelle::startLogDataImport() {}

void Device_Trelle::progressImportStarted()
{
    Q_EMIT initProgress(tr("Importing log data"), QString());
}

void Device_Trelle::progressImportFinished()
{
    endOperation();
}

void Device_Trelle::finishedInitializing()
{
    setInitialized();
    refreshVersionInfo();
    updateButtons(false);
}

void Device_Trelle::refreshVersionInfo()
{
    showComponentVersions({{ComponentTrelle, "lab_kosVersion"},
                           {ComponentTu, "lab_harmonetVersion"},
                           {ComponentWen, "lab_lumoraVersion"},
                           {ComponentSpeedTrapList, "lab_trapolaVersion"}});
    setFirstIdentity(componentIdText(ComponentTrelle, firstIdentity()));
    m_trapolaPicker->setTl2Supported(deviceApi()->supportsNewTrapola());
}

void Device_Trelle::updateLibraryInfo(bool libraryOpen)
{
    showOwnerRows(libraryOpen);
    updateButtons(false);
}

void Device_Trelle::updateOptions()
{
    readAutoCheckOption();
}

void Device_Trelle::updateButtons(bool allOff)
{
    QPushButton *syncLog = m_page.buttons.value("syncLog");
    m_page.updateTrapola->setEnabled(false);
    if (allOff || !isInitialized() || isBusy()) {
        syncLog->setEnabled(false);
        m_page.checkForUpdates->setEnabled(false);
        m_page.autoCheck->setEnabled(false);
        return;
    }
    m_page.updateTrapola->setEnabled(true);
    m_page.checkForUpdates->setEnabled(true);
    m_page.autoCheck->setEnabled(true);
    syncLog->setEnabled(deviceApi()->trelleHasLogData());
}
