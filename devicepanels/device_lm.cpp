#include "devicepanels/device_lm.h"

#include "devicelink/device_api.h"
#include "devicepanels/kvloadsoundsktl.h"
#include "devicepanels/shiftsensitivepushbutton.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

Device_Lm::Device_Lm(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : Device_Base(importThread, api, parent)
{
    PageSpec spec;
    spec.titleName = "lab_Lumet";
    spec.title = tr("Lumet");
    spec.picture = ":/images/device_lm_full.png";
    spec.ownerCaptions = {tr("Make of vehicle"), tr("Model of vehicle"), tr("Licence plate"),
                          tr("Name of driver")};
    spec.memoryCaption = tr("Memory");
    spec.deviceButtons = {{"syncLog", tr("Import log to database")},
                          {"emptyLM", tr("Erase Lumet")}};
    spec.softwareTitle = tr("Software versions");
    spec.intro = tr("We recommend to regularly check here to find and install all available "
                    "software updates for your Korvane.");
    spec.versionRows = {{"lab_kosVersionText", tr("Korvane Operating System"), "lab_kosVersion"},
                        {},
                        {"lab_lumetVersionText", tr("Lumet firmware"), "lab_lumetVersion"},
                        {"lab_harmonetVersionText", tr("Harmonet firmware"), "lab_harmonetVersion"},
                        {"lab_lumoraVersionText", tr("Lumora firmware"), "lab_lumoraVersion"}};
    spec.checkText = tr("Check for QRI updates");
    spec.extTitle = tr("Trapola and Sounds");
    spec.extIntro = tr("Use the 'Load' button to help install a new Trapola or Sounds file on "
                       "your QRI",
                       "KTL and Sounds introtext");
    spec.extRows = {{"lab_trapolaVersionText", tr("Korvane Trapola"), "lab_trapolaVersion"}, {}};
    spec.loadText = tr("Load");
    spec.optionsTitle = tr("Options");
    spec.optionText = tr("Automatically check for QRI updates when Lumet is connected");
    spec.autoCheckKey = QStringLiteral("korvanedevice_checkforupdates");
    spec.importActionText = tr("Import log to database");
    spec.notAvailable = tr("N/A");
    m_page = buildStandardPage(spec);
    m_trapolaPicker = new kvloadsoundsktl(this);
    updateButtons(true);
    updateLibraryInfo(false);
}

Device_Lm::~Device_Lm() = default;

QVariant Device_Lm::deviceId() const
{
    return QString("%1:%2").arg(firstIdentity(), secondIdentity());
}

QList<QAction *> Device_Lm::deviceMenuActions()
{
    return mirroredMenuActions();
}

void Device_Lm::checkForUpdatesOnConnect() {}

QString Device_Lm::manualUpdateFileFilter() const
{
    return QStringLiteral("*.qrx *.qri *.qri_wen *.qri_tu *.qri_lm *.lm03");
}

void Device_Lm::manualUpdateFromFile(const QString &) {}

void Device_Lm::startLogDataImport() {}

QString Device_Lm::flashContentText(int code)
{
    switch (code) {
    case 0:
        return tr("Empty", "Flash content");
    case 1:
        return tr("MileageLog data", "Flash content");
    case 2:
    case 4:
        return tr("Trapola data", "Flash content");
    case 3:
        return tr("Trapola data (demo)", "Flash content");
    case 6:
        return tr("QRI QX-01/QX-02 KOS update", "Flash content");
    case 7:
        return tr("QRI QX-01/QX-02 KOS update (demo)", "Flash content");
    case 8:
        return tr("QRI QX-03 KOS update", "Flash content");
    case 9:
        return tr("QRI QX-03 KOS update (demo)", "Flash content");
    case 10:
        return tr("TU firmware", "Flash content");
    case 11:
        return tr("WEN firmware", "Flash content");
    case 12:
        return tr("QRI Sounds", "Flash content");
    case 13:
        return tr("QRI Sounds (demo)", "Flash content");
    default:
        return tr("Unknown", "Flash content");
    }
}

void Device_Lm::setFlashContent(int code)
{
    m_contentCode = code;
    m_page.values.value("lab_displayStatus")->setText(flashContentText(code));
}

void Device_Lm::progressImportStarted()
{
    Q_EMIT initProgress(tr("Importing log data"), QString());
}

void Device_Lm::progressImportFinished()
{
    endOperation();
}

void Device_Lm::finishedInitializing()
{
    setInitialized();
    showComponentVersions({{ComponentKos, "lab_kosVersion"},
                           {ComponentLmFirmware, "lab_lumetVersion"},
                           {ComponentTu, "lab_harmonetVersion"},
                           {ComponentWen, "lab_lumoraVersion"},
                           {ComponentSpeedTrapList, "lab_trapolaVersion"}});
    setFirstIdentity(componentIdText(ComponentKos, firstIdentity()));
    setSecondIdentity(componentIdText(ComponentLmFirmware, secondIdentity()));
    m_trapolaPicker->setTl2Supported(deviceApi()->supportsNewTrapola());
    setFlashContent(deviceApi()->lmFlashContent());
    updateButtons(false);
}

void Device_Lm::updateLibraryInfo(bool libraryOpen)
{
    showOwnerRows(libraryOpen);
    updateButtons(false);
}

void Device_Lm::updateOptions()
{
    readAutoCheckOption();
}

void Device_Lm::updateButtons(bool allOff)
{
    QPushButton *syncLog = m_page.buttons.value("syncLog");
    QPushButton *emptyLM = m_page.buttons.value("emptyLM");
    m_page.updateTrapola->setEnabled(false);
    if (allOff || !isInitialized() || isBusy()) {
        syncLog->setEnabled(false);
        emptyLM->setEnabled(false);
        m_page.checkForUpdates->setEnabled(false);
        m_page.autoCheck->setEnabled(false);
        return;
    }
    if (m_contentCode == 0) {
        syncLog->setEnabled(false);
        emptyLM->setEnabled(false);
        m_page.updateTrapola->setEnabled(true);
    } else {
        emptyLM->setEnabled(true);
        syncLog->setEnabled(m_contentCode == 1);
    }
    m_page.checkForUpdates->setEnabled(true);
    m_page.autoCheck->setEnabled(true);
}
