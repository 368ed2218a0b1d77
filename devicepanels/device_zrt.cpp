#include "devicepanels/device_zrt.h"

#include "devicelink/device_api.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/shiftsensitivepushbutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

Device_ZRT::Device_ZRT(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : Device_Base(importThread, api, parent)
{
    PageSpec spec;
    spec.titleName = "lab_Name";
    spec.title = tr("USB key");
    spec.picture = ":/images/device_zrt_full.png";
    spec.devicePaneHeight = 260;
    spec.ownerCaptions = {tr("Make of vehicle"), tr("Model of vehicle"), tr("Licence plate"),
                          tr("Name of driver")};
    spec.memoryCaption = tr("Memory");
    spec.deviceButtons = {{"syncLog", tr("Import log to database")}};
    spec.softwareTitle = tr("Software versions");
    spec.intro = tr("We recommend to regularly check here to find and install all available "
                    "software updates for your Korvane.");
    spec.versionRows = {{"lab_kosVersionText", tr("Operating System"), "lab_kosVersion"},
                        {},
                        {"lab_harmonetVersionText", tr("HZD firmware"), "lab_harmonetVersion"},
                        {"lab_lumoraVersionText", tr("Lumora firmware"), "lab_lumoraVersion"}};
    spec.checkText = tr("Check for ZRT updates");
    spec.extTitle = tr("Trapola");
    spec.extIntro = tr("Use the 'Load' button to help install a new Trapola file on your ZRT.",
                       "KTL and Sounds introtext");
    spec.extRows = {{"lab_trapolaVersionText", tr("Korvane Trapola"), "lab_trapolaVersion"}, {}};
    spec.loadText = tr("Load");
    spec.optionPaneMinHeight = 80;
    spec.optionsTitle = tr("Options");
    spec.optionText = tr("Automatically check for ZRT updates when USB key is connected");
    spec.autoCheckKey = QStringLiteral("device3_checkforupdates");
    spec.importActionText = tr("Import log to database");
    spec.notAvailable = tr("N/A");
    m_page = buildStandardPage(spec);
    m_trapolaPicker = new kvloadktl(this);
    updateButtons(true);
    updateLibraryInfo(false);
}

Device_ZRT::~Device_ZRT() = default;

QVariant Device_ZRT::deviceId() const
{
    return QString("%1").arg(firstIdentity());
}

QList<QAction *> Device_ZRT::deviceMenuActions()
{
    return mirroredMenuActions();
}

void Device_ZRT::checkForUpdatesOnConnect() {}

QString Device_ZRT::manualUpdateFileFilter() const
{
    return QStringLiteral("*.kvsu *.qri_wen *.qri_tu *.tlx");
}

void Device_ZRT::manualUpdateFromFile(const QString &) {}

void Device_ZRT::startLogDataImport() {}

void Device_ZRT::progressImportStarted()
{
    Q_EMIT initProgress(tr("Importing log data"), QString());
}

void Device_ZRT::progressImportFinished()
{
    endOperation();
}

void Device_ZRT::finishedInitializing()
{
    setInitialized();
    showComponentVersions({{ComponentZrt, "lab_kosVersion"},
                           {ComponentHzd, "lab_harmonetVersion"},
                           {ComponentWen, "lab_lumoraVersion"},
                           {ComponentSpeedTrapList, "lab_trapolaVersion"}});
    setFirstIdentity(componentIdText(ComponentZrt, firstIdentity()));
    m_trapolaPicker->setTl2Supported(deviceApi()->supportsNewTrapola());
    updateButtons(false);
}

void Device_ZRT::updateLibraryInfo(bool libraryOpen)
{
    showOwnerRows(libraryOpen);
    updateButtons(false);
}

void Device_ZRT::updateOptions()
{
    readAutoCheckOption();
}

void Device_ZRT::updateButtons(bool allOff)
{
    QPushButton *syncLog = m_page.buttons.value("syncLog");
    m_page.updateTrapola->setEnabled(false);
    if (allOff || !isInitialized() || isBusy()) {
        syncLog->setEnabled(false);
        m_page.checkForUpdates->setEnabled(false);
        m_page.autoCheck->setEnabled(false);
        return;
    }
    syncLog->setEnabled(deviceApi()->zrtHasMileageLog());
    m_page.updateTrapola->setEnabled(true);
    m_page.checkForUpdates->setEnabled(true);
    m_page.autoCheck->setEnabled(true);
}
