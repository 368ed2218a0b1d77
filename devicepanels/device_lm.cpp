/*
 * Device_Lm is the panel for a Lumet unit. It builds the standard page from a PageSpec, shows the
 * unit's flash content code, and drives log import, erasing and update writes through
 * requestDevice, so that each device request ends in a continuation on the next done(). A log
 * import reads the header, compares its checksum with the library's last import, may ask about a
 * repeat, reads the banks and hands the records to the import thread, then asks about erasing.
 * Updates, whether online from the update dialog, from the picker or from a file, are checked
 * first, queued in m_writeQueue and written one by one by writeNextUpdate. The memory may be
 * erased before the first transfer, and firmware goes to a modal wizard. Questions are modeless,
 * with at most one open per kind. An operation begun with beginOperation ends in endOperation, or
 * in abandonWrite for writes, which also removes the unpacked files and the download folder.
 */
#include "devicepanels/device_lm.h"

#include "devicelink/device_api.h"
#include "devicelink/validateupdatefile.h"
#include "devicepanels/kvbetalicensedialog.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvlmupdatewizard.h"
#include "devicepanels/kvlmupdatewizardpage1.h"
#include "devicepanels/kvloadsoundsktl.h"
#include "devicepanels/kvpaneltexts.h"
#include "devicepanels/shiftsensitivepushbutton.h"
#include "devicepanels/updatepackage.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/logrecord.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>
#include <utility>

namespace {

// Setting with the stored date of the last update check; the constructor reads it for the label
// and checkForUpdates writes it.
constexpr char LastCheckedKey[] = "firmware_update_lastChecked";
// Setting behind the auto-check box; checkForUpdatesOnConnect reads it with the default true, and
// the page stores into it through spec.autoCheckKey.
constexpr char AutoCheckKey[] = "korvanedevice_checkforupdates";
// Bytes asked for by the header read that starts an import; the checksum of these bytes is what is
// compared with the last import and stored with the rows.
constexpr int HeaderSize = 100;

} // namespace

Device_Lm::Device_Lm(kvImportRecords *importThread, Device_Api *api, QWidget *parent)
    : Device_Base(importThread, api, parent)
{
    // The value names given here are the labels finishedInitializing later fills by component
    // type; an empty Row in versionRows and extRows gives a blank row in the form.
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
    spec.intro = tr("We recommend that you check here regularly to find and install all "
                    "available software updates for your Korvane.");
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
    spec.autoCheckKey = QString::fromLatin1(AutoCheckKey);
    spec.importActionText = tr("Import log to database");
    spec.notAvailable = tr("N/A");
    m_page = buildStandardPage(spec);

    // Parented to the lasting parent rather than the panel, as adoptPicker requires, so the picker
    // may outlive the panel while it is open.
    m_trapolaPicker = new kvloadsoundsktl(kvprompt::lastingParent(this));
    adoptPicker(m_trapolaPicker);
    // Queued: the write (and its boxes) starts once the picker has closed, so nothing runs
    // inside a picker that may go with the panel.
    connect(m_trapolaPicker, &kvloadsoundsktl::requestForSoundsUpdate, this,
            &Device_Lm::doUpdateSounds, Qt::QueuedConnection);
    connect(m_trapolaPicker, &kvloadsoundsktl::requestForKTLUpdate, this,
            &Device_Lm::doUpdateTrapola, Qt::QueuedConnection);

    // The page's device buttons are looked up by the object names listed in spec.deviceButtons.
    QPushButton *emptyLM = m_page.buttons.value("emptyLM");
    connect(emptyLM, &QPushButton::clicked, this, &Device_Lm::askClearLm);
    connect(m_page.checkForUpdates, &QPushButton::clicked, this, &Device_Lm::doCheckForUpdates);
    connect(m_page.updateTrapola, &QPushButton::clicked, this, &Device_Lm::slotUpdateTrapola);

    // Each menu action follows the enabled state of the button passed with it; the beta action
    // follows the update button, so the two are always on or off together.
    auto *erase = new QAction(tr("Erase Lumet"), this);
    connect(erase, &QAction::triggered, this, &Device_Lm::askClearLm);
    addMenuAction(erase, emptyLM);
    auto *check = new QAction(tr("Check for QRI software updates..."), this);
    connect(check, &QAction::triggered, this, &Device_Lm::doCheckForUpdates);
    addMenuAction(check, m_page.checkForUpdates);
    auto *load = new QAction(tr("Load Sounds or Trapola..."), this);
    connect(load, &QAction::triggered, this, &Device_Lm::slotUpdateTrapola);
    addMenuAction(load, m_page.updateTrapola);
    auto *beta = new QAction(tr("Check for beta updates..."), this);
    connect(beta, &QAction::triggered, this, &Device_Lm::doCheckForBetaUpdates);
    addMenuAction(beta, m_page.checkForUpdates);

    // Without an api there is no disconnect handling; deviceLost acts only while a request waits
    // for its done().
    if (api)
        connect(api, &Device_Api::deviceDisconnected, this, &Device_Lm::deviceLost);

    // The stored date is turned into label text; the label is hidden when that text comes out
    // empty.
    const QString lastCheck =
        lastCheckedLabelText(QSettings().value(QString::fromLatin1(LastCheckedKey)).toString());
    m_page.lastUpdated->setText(lastCheck);
    m_page.lastUpdated->setVisible(!lastCheck.isEmpty());

    // All controls start off until finishedInitializing, and the owner rows stay hidden until the
    // window reports an open library.
    updateButtons(true);
    updateLibraryInfo(false);
}

Device_Lm::~Device_Lm()
{
    // The dialog's transfers end before the download folder goes.
    discardUpdateDialog(updateDialog(), false);
}

kvFirmwareUpdateDialog *Device_Lm::updateDialog() const
{
    // Null when no dialog is held; only newUpdateDialog stores a dialog here, and it is always a
    // kvFirmwareUpdateDialog, which makes the static_cast hold.
    return static_cast<kvFirmwareUpdateDialog *>(m_updateDialog.data());
}

QVariant Device_Lm::deviceId() const
{
    // The two identities joined by a colon, for example "A" and "B" give "A:B".
    return QString("%1:%2").arg(firstIdentity(), secondIdentity());
}

QList<QAction *> Device_Lm::deviceMenuActions()
{
    return mirroredMenuActions();
}

void Device_Lm::checkForUpdatesOnConnect()
{
    // Content code 1 is log data on the unit; an automatic check is skipped then, so connecting
    // never pops up the ImportFirst question.
    if (QSettings().value(QString::fromLatin1(AutoCheckKey), true).toBool() && m_contentCode != 1)
        checkForUpdates(true);
}

QString Device_Lm::manualUpdateFileFilter() const
{
    // Of these patterns only ".qri_lm" and ".lm03" count as firmware for isFirmwareFile; the rest
    // go through the content check and may be erased for.
    return QStringLiteral("*.qrx *.qri *.qri_wen *.qri_tu *.qri_lm *.lm03");
}

bool Device_Lm::isFirmwareFile(const QString &path)
{
    // The suffix is the text after the last dot, for example "a.tar.lm03" gives "lm03"; a path
    // without a dot yields the whole path. The comparison is case-sensitive.
    const QString suffix = path.mid(path.lastIndexOf('.') + 1);
    return suffix == QLatin1String("qri_lm") || suffix == QLatin1String("lm03");
}

QString Device_Lm::flashContentText(int code)
{
    // Codes 2 and 4 share one text; any code not listed, such as 5, shows as Unknown.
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
    // m_contentCode drives updateButtons, checkForUpdatesOnConnect and the ImportFirst guard of
    // the update checks.
    m_contentCode = code;
    m_page.values.value("lab_displayStatus")->setText(flashContentText(code));
}

// ---- questions -------------------------------------------------------------------------------

void Device_Lm::ask(Question question, void (Device_Lm::*onAnswer)(int))
{
    // A question of this kind already open is not asked again, and onAnswer is not called for the
    // dropped call, so that caller waits on the first box's answer.
    if (m_questionOpen[question])
        return;
    // Two buttons each; the reject one also answers a box closed without a button.
    struct Box
    {
        QString text;
        QString first;
        QString second;
        bool firstAccepts = false;
        int defaultButton = 0;
    };
    Box box;
    switch (question) {
    case ImportFirst:
        box = {tr("<p><b>Attention:</b></p><p>Your Lumet contains MileageLog data. Make sure this "
                  "data has been imported to the Korvane Desktop before proceeding! It is not "
                  "possible to check for software updates when the Lumet still contains "
                  "MileageLog data.</p>"),
               tr("Import"), tr("Cancel"), true, 0};
        break;
    case DuplicateImport:
        box = {tr("The log data stored on this Lumet has already been imported. Importing the log "
                  "data again could create duplicate entries.\n\nDo you want to proceed anyhow?"),
               tr("No"), tr("Yes"), false, 0};
        break;
    case ClearAfterImport:
        box = {tr("The log data has been successfully imported to the Korvane Desktop.\n\nIs it "
                  "okay to erase the original log data on your Lumet"),
               tr("No"), tr("Erase"), false, 1};
        break;
    case ClearLm:
        box = {tr("Make sure that important information, such as your Mileage Log data, has been "
                  "imported to the Korvane Desktop before erasing data from your Lumet."),
               tr("Cancel"), tr("Erase"), false, 1};
        break;
    case EraseBeforeUpdate:
        box = {tr("Your Lumet already contains data. This will be erased by performing the update. "
                  "Make sure that important information, such as your Mileage Log data, has been "
                  "imported to the Korvane Desktop before you continue."),
               tr("Cancel"), tr("Continue"), false, 1};
        break;
    }
    kvPromptRequest request;
    request.icon = QMessageBox::Warning;
    request.text = box.text;
    if (question == ImportFirst)
        request.textFormat = Qt::RichText; // its own markup, nothing from outside
    const auto accept = QMessageBox::AcceptRole;
    const auto reject = QMessageBox::RejectRole;
    // The answer handed to onAnswer is the pressed button's index. The accepting button comes
    // first only for ImportFirst. escapeButton picks the rejecting index, so a box closed without
    // a button answers 1 (Cancel) for ImportFirst and 0 for the others, and each handler reads
    // that as no.
    request.buttons = {{box.first, box.firstAccepts ? accept : reject},
                       {box.second, box.firstAccepts ? reject : accept}};
    // The clear and erase-before-update questions make their second button, Erase or Continue, the
    // default; the other two default to the first.
    request.defaultButton = box.defaultButton;
    request.escapeButton = box.firstAccepts ? 1 : 0;
    // Set before the box opens and cleared in the callback before onAnswer runs, so a handler may
    // ask the same question again, as askBeforeRepeatedImport may after an import that found its
    // log imported meanwhile.
    m_questionOpen[question] = true;
    kvprompt::askModeless(request, this, [this, question, onAnswer](int answer) {
        m_questionOpen[question] = false;
        (this->*onAnswer)(answer);
    });
}

// ---- state -----------------------------------------------------------------------------------

void Device_Lm::progressImportStarted()
{
    Q_EMIT initProgress(tr("Importing log data"), QString());
}

void Device_Lm::finishedInitializing()
{
    setInitialized();
    // Each component type maps to the label that shows its version; the trapola version lands in
    // the extension pane.
    showComponentVersions({{ComponentKos, "lab_kosVersion"},
                           {ComponentLmFirmware, "lab_lumetVersion"},
                           {ComponentTu, "lab_harmonetVersion"},
                           {ComponentWen, "lab_lumoraVersion"},
                           {ComponentSpeedTrapList, "lab_trapolaVersion"}});
    // The current identity is the fallback, so an identity stays as it was when the unit reports
    // no component of that type.
    setFirstIdentity(componentIdText(ComponentKos, firstIdentity()));
    setSecondIdentity(componentIdText(ComponentLmFirmware, secondIdentity()));
    // The picker is told what supportsNewTrapola reports for this unit.
    m_trapolaPicker->setTl2Supported(deviceApi()->supportsNewTrapola());
    // The content code is read back from the api here, when the firmware dialog closes and after a
    // write; an erase sets it to 0 directly.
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
    // The Load button is turned off first, and only the empty-memory branch turns it on again, so
    // files can be loaded only while the content code is 0.
    m_page.updateTrapola->setEnabled(false);
    // While a device operation runs nothing else may start, whoever asks for the rule.
    if (allOff || !isInitialized() || isBusy() || requestPending()) {
        syncLog->setEnabled(false);
        emptyLM->setEnabled(false);
        m_page.checkForUpdates->setEnabled(false);
        m_page.autoCheck->setEnabled(false);
        return;
    }
    // Code 0: nothing to import or erase. Any other code enables erasing, and importing only for
    // code 1; for example, code 2 enables Erase and leaves both Import and Load off.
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

void Device_Lm::deviceLost()
{
    // A loss while no request waits, for example during a question or an import-thread run, is
    // left to the window.
    if (!requestPending())
        return;
    dropPendingRequest();
    // This also ends the operation and removes unpacked files, whether or not a write was running.
    abandonWrite();
    // The window tells of a lost unit once: a panel it has already let go adds no box, and a
    // panel that tells first keeps the window from telling again.
    if (isDeviceGone())
        return;
    setConnectionLossReported();
    kvprompt::tell(QMessageBox::Warning, QString(),
                   tr("The connection with the Lumet was lost before the operation was completed. "
                      "Please connect the Lumet again and retry."),
                   tr("Ok"), kvprompt::lastingParent(this));
}

// ---- log import ------------------------------------------------------------------------------

void Device_Lm::startLogDataImport()
{
    if (isBusy() || requestPending())
        return;
    // The library stays locked from the header read on, so the duplicate check and the
    // import see the same library.
    beginOperation();
    // retryUnlessAccepted turns a refused read into Busy, so it is tried again until the retry
    // limit; a read still refused then ends the operation and shows the default refusal box.
    requestDevice([this] { return retryUnlessAccepted(deviceApi()->readLmHeader(HeaderSize)); },
                  [this] { checkDuplicity(); });
}

void Device_Lm::checkDuplicity()
{
    // The header arrives as the api's last read data once done() came; an empty result ends the
    // operation without a box.
    m_headerData = deviceApi()->lastReadData();
    if (m_headerData.isEmpty()) {
        endOperation();
        return;
    }
    // Marks that the banks are not read yet, so a Yes to the duplicate question reads them instead
    // of importing again.
    m_logRead = false;
    askBeforeRepeatedImport();
}

void Device_Lm::askBeforeRepeatedImport()
{
    readLastImportChecksum(
        [this](const QString &stored) {
            // The same checksum as the last import asks first; a different one goes on as if the
            // user had answered Yes (1).
            if (importChecksumText(m_headerData) == stored)
                ask(DuplicateImport, &Device_Lm::duplicateImportMsgResult);
            else
                duplicateImportMsgResult(1);
        },
        [this] { endOperation(); });
}

void Device_Lm::duplicateImportMsgResult(int answer)
{
    // Only 1 (Yes) goes on; No or a closed box ends the operation.
    if (answer != 1)
        endOperation();
    else if (m_logRead) // asked again after an import that found it imported meanwhile
        importLog();
    else
        action_readData();
}

void Device_Lm::action_readData()
{
    // Called again inside the operation that startLogDataImport began, this time with the reading
    // text for the progress.
    beginOperation(tr("Reading data from Lumet"));
    requestDevice([this] { return retryUnlessAccepted(deviceApi()->readLmBanks()); },
                  [this] { action_importData(); });
}

void Device_Lm::action_importData()
{
    // Controls go off and the reading progress is cleared before the import thread shows its own
    // progress.
    updateButtons(true);
    Q_EMIT actionDone(QString());
    m_logData = deviceApi()->lastReadData();
    // Empty banks count as a failed import: the operation ends with the failure box.
    if (m_logData.isEmpty()) {
        importFailed();
        return;
    }
    m_logRead = true;
    importLog();
}

void Device_Lm::importLog()
{
    // The dump is saved on each try, including a repeat after an "imported meanwhile" end.
    saveLogDump(m_logData, QStringLiteral("lm"));
    kvImportRecords *import = importThread();
    if (!import) {
        importFailed();
        return;
    }
    // The unit keeps local time.
    import->setRecords(parseLogDump(m_logData, false));
    import->setAlertMode(0);
    // Stored with the rows, so a repeated import of this log is asked about.
    if (!m_headerData.isEmpty())
        import->setLogChecksum(importChecksumText(m_headerData));
    // An insert still being written ends before the import reads the highest numbers.
    kvTableModel::waitForWrites();
    // m_importing marks that the next progressImportFinished belongs to this panel; an import that
    // does not start fails at once.
    m_importing = import->startImport();
    if (!m_importing)
        importFailed();
}

void Device_Lm::progressImportFinished()
{
    if (!m_importing)
        return; // not an import of this panel
    m_importing = false;
    // A failed import either found its log imported meanwhile and asks again, where a Yes goes to
    // importLog with the banks still in memory since m_logRead is true, or shows the failure box.
    if (!importThread() || !importThread()->importSucceeded()) {
        if (!endedAsImportedMeanwhile([this] { askBeforeRepeatedImport(); }))
            importFailed();
        return;
    }
    // The operation and its library lock end before the erase question, while updateButtons(true)
    // keeps the controls off until it is answered.
    endOperation();
    // The unit was pulled out while its rows were written: its log stays on it, and nobody is
    // asked about erasing a unit that is not there.
    if (isDeviceGone())
        return;
    // The controls wait for the answer to the erase question.
    updateButtons(true);
    ask(ClearAfterImport, &Device_Lm::clearAfterImportMsgResult);
}

void Device_Lm::importFailed()
{
    endOperation();
    kvprompt::tell(QMessageBox::Warning, QString(),
                   importFailedText(tr("The log data could not be imported. The database is "
                                       "unchanged and the log data is still on your Lumet.")),
                   tr("Ok"), kvprompt::lastingParent(this));
}

// ---- erasing -------------------------------------------------------------------------------

void Device_Lm::clearAfterImportMsgResult(int answer)
{
    // An answer to the question after an import is handled like the plain erase question.
    clearLMResultMsg(answer);
}

void Device_Lm::clearLMResultMsg(int answer)
{
    // 1 is Erase; any other answer brings the controls back and clears the progress.
    if (answer == 1) {
        eraseLumet();
        return;
    }
    updateButtons(false);
    Q_EMIT clearProgress(QString());
}

void Device_Lm::eraseLumet()
{
    // Erasing does not call beginOperation: the controls go off and the progress shows, but the
    // busy flag and library lock stay as they were; requestPending keeps other starts and the
    // controls off until done().
    if (isBusy() || requestPending())
        return;
    updateButtons(true);
    Q_EMIT initProgress(tr("Erasing Lumet"), QString());
    // The log read last is dropped, as the unit will not hold it any more.
    m_logData.clear();
    requestDevice(
        [this] { return retryUnlessAccepted(deviceApi()->eraseLm()); },
        [this] {
            // On done() the memory is shown as Empty without reading the content back from the
            // api.
            m_contentCode = 0;
            m_page.values.value("lab_displayStatus")->setText(tr("Empty", "Flash content"));
            updateButtons(false);
            Q_EMIT clearProgress(QString());
        });
}

void Device_Lm::importMilageLogFirstMsg(int answer)
{
    // 0 is the Import button; the window gets importLogData and runs its library checks before it
    // calls startLogDataImport.
    if (answer == 0)
        Q_EMIT importLogData();
}

// ---- update checks ---------------------------------------------------------------------------

void Device_Lm::doCheckForUpdates()
{
    checkForUpdates(false);
}

void Device_Lm::checkForUpdates(bool automatic)
{
    // With log data on the unit no check runs and no date is stored; the ImportFirst question
    // comes instead.
    if (m_contentCode == 1) {
        ask(ImportFirst, &Device_Lm::importMilageLogFirstMsg);
        return;
    }
    const QDate today = QDate::currentDate();
    // The date is stored and shown as soon as a check starts, whether or not it finds anything.
    QSettings().setValue(QString::fromLatin1(LastCheckedKey), lastCheckStoredText(today));
    m_page.lastUpdated->setText(lastCheckedLabelText(today));
    m_page.lastUpdated->show();

    kvFirmwareUpdateDialog *dialog = newUpdateDialog();
    dialog->checkForDeviceUpdates(automatic);
    // An automatic check leaves the dialog hidden here.
    if (!automatic)
        dialog->show();
}

void Device_Lm::doCheckForBetaUpdates()
{
    if (m_contentCode == 1) {
        ask(ImportFirst, &Device_Lm::importMilageLogFirstMsg);
        return;
    }
    // runDialog is modal and the panel may be deleted while it runs, taking the notice with it as
    // a child; the notice is only scheduled for deletion when both still exist.
    auto *notice = new kvBetaLicenseDialog(this);
    // The answer is handled by betaLicenseDialogResult through finished, during the run.
    connect(notice, &QDialog::finished, this, &Device_Lm::betaLicenseDialogResult);
    QPointer<Device_Lm> self(this);
    kvprompt::runDialog(notice);
    if (self && notice)
        notice->deleteLater();
}

void Device_Lm::betaLicenseDialogResult(int answer)
{
    if (answer != QDialog::Accepted)
        return;
    kvFirmwareUpdateDialog *dialog = newUpdateDialog();
    // Besides setMode(1), a beta check differs from checkForUpdates in always showing the dialog
    // and in not storing the check date.
    dialog->setMode(1);
    dialog->checkForDeviceUpdates(false);
    dialog->show();
}

kvFirmwareUpdateDialog *Device_Lm::newUpdateDialog()
{
    // An earlier dialog's download ends with it; nothing of it is erased or written.
    if (updateDialog() && updateDialog()->packageDownloading())
        m_eraseBeforeWrite = false;
    // At most one update dialog exists; the earlier one goes with its transfers, and its progress
    // is cleared.
    discardUpdateDialog(updateDialog());
    auto *dialog = new kvFirmwareUpdateDialog(tr("QRI"), deviceApi()->componentRecords(), this);
    m_updateDialog = dialog;
    // Route of an online update: requestForLMClearing leads to the erase question,
    // updatesDownloaded to the write, updateDownloadFailed to a reset, and finished to a fresh
    // content display.
    connect(dialog, &kvFirmwareUpdateDialog::updatesDownloaded, this,
            &Device_Lm::writeUpdatesToDisplay);
    connect(dialog, &kvFirmwareUpdateDialog::actionStarted, this,
            [this](const QString &text) { Q_EMIT initProgress(text, QString()); });
    connect(dialog, &kvFirmwareUpdateDialog::progress, this, &Device_Lm::downloadProgress);
    connect(dialog, &kvFirmwareUpdateDialog::requestForLMClearing, this,
            &Device_Lm::clearBeforeFirmwareUpdate);
    connect(dialog, &kvFirmwareUpdateDialog::updateDownloadFailed, this,
            &Device_Lm::updateDownloadFailed);
    connect(dialog, &QDialog::finished, this, &Device_Lm::firmwareDialogResult);
    return dialog;
}

void Device_Lm::firmwareDialogResult(int)
{
    // The unit may be busy with a write by now; its last known content stays shown then.
    if (!isBusy())
        setFlashContent(deviceApi()->lmFlashContent());
}

void Device_Lm::updateDownloadFailed()
{
    // The dialog told the user; nothing was erased or written.
    m_eraseBeforeWrite = false;
    // The progress the download showed is cleared.
    Q_EMIT clearProgress(QString());
}

// ---- online updates --------------------------------------------------------------------------

void Device_Lm::clearBeforeFirmwareUpdate()
{
    // The request comes to nothing when the dialog is already gone.
    if (!m_updateDialog)
        return;
    // Reset first; only a Continue to the erase question sets it again.
    m_eraseBeforeWrite = false;
    // With empty memory the downloads go on without a question.
    if (deviceApi()->lmFlashContent() == 0)
        updateDialog()->proceedWithDownloads();
    else
        ask(EraseBeforeUpdate, &Device_Lm::updateEraseBeforeDialogResult);
}

void Device_Lm::updateEraseBeforeDialogResult(int answer)
{
    // Cancel or a closed box leaves the downloads waiting; the dialog is not told to proceed.
    if (answer != 1 || !m_updateDialog)
        return;
    // The erase waits for the package: it runs right before the write.
    m_eraseBeforeWrite = true;
    updateDialog()->proceedWithDownloads();
}

void Device_Lm::writeUpdatesToDisplay(const QStringList &archives)
{
    // When the package comes from a dialog, its download folder is taken over, so the unpacked
    // files outlive it; the dialog is deleted later, and forgotten if it is the current one.
    if (auto *dialog = qobject_cast<kvFirmwareUpdateDialog *>(sender()); dialog) {
        m_downloadFolder = dialog->takeDownloadFolder();
        dialog->deleteLater();
        if (dialog == m_updateDialog)
            m_updateDialog = nullptr;
    }
    // Taken and reset here, so a refused or unusable package never leaves the erase pending; it is
    // set again only once every file has passed.
    const bool eraseFirst = std::exchange(m_eraseBeforeWrite, false);
    Q_EMIT actionDone(QString());
    // The package is dropped and its folder released; the refusal box says the file itself was
    // taken.
    if (isBusy() || requestPending()) {
        // Another operation holds the unit; this package is not written.
        m_downloadFolder.reset();
        tellUpdateRefused(true);
        return;
    }
    beginOperation();
    extractedFiles().clear();
    m_writeQueue.clear();

    // Each unpacked file is read and checked in order, and the first failure ends the loop. For
    // example, with three files and the second invalid, two are queued, the loop stops at the
    // third, and abandonWrite clears the queue.
    bool usable = !archives.isEmpty() && unpackUpdateArchives(archives, &extractedFiles());
    for (const QString &path : std::as_const(extractedFiles())) {
        if (!usable)
            break;
        const QByteArray data = readUpdateFile(path);
        // Firmware is checked by the unit's worker when the wizard starts it.
        if (isFirmwareFile(path) ? data.isEmpty() : !validateUpdateFile(data, path))
            usable = false;
        m_writeQueue.append({path, data});
    }
    if (!usable) {
        abandonWrite();
        tellUpdateRefused(false);
        return;
    }
    // The files go to keepUpdateCopy only after all of them have passed.
    for (const QString &path : std::as_const(extractedFiles()))
        keepUpdateCopy(path);
    m_eraseBeforeWrite = eraseFirst;
    writeNextUpdate();
}

void Device_Lm::writeNextUpdate()
{
    // An empty queue means every file was written.
    if (m_writeQueue.isEmpty()) {
        updateWritten();
        return;
    }
    // Stored data goes right before the first transfer, once every file passed its check.
    const bool eraseFirst =
        std::exchange(m_eraseBeforeWrite, false) && deviceApi()->lmFlashContent() != 0;
    updateButtons(true);
    // The firmware entry leaves the queue before the wizard runs; the wizard gets the erase
    // decision.
    if (isFirmwareFile(m_writeQueue.first().first)) {
        // The wizard erases once the user started the update and the firmware fits the unit.
        runFirmwareWizard(m_writeQueue.takeFirst().second, eraseFirst);
        return;
    }
    if (eraseFirst) {
        Q_EMIT initProgress(tr("Erasing Lumet"), QString());
        requestDevice([this] { return retryUnlessAccepted(deviceApi()->eraseLm()); },
                      [this] { writeNextUpdate(); },
                      [this] {
                          abandonWrite();
                          tellRequestRefused();
                      });
        return;
    }
    const QString name = m_writeQueue.first().first;
    const QByteArray data = m_writeQueue.takeFirst().second;
    Q_EMIT initProgress(tr("Writing update to Lumet"), QString());
    // Shared so that each try of the request and the refusal handler see the content result of the
    // last try.
    auto accepted = std::make_shared<bool>(false);
    requestDevice(
        [this, data, name, accepted] {
            const bool started = deviceApi()->writeLmUpdate(data, name, accepted.get());
            return writeRequestResult(started, *accepted);
        },
        [this] { writeNextUpdate(); },
        [this, accepted] {
            abandonWrite();
            tellUpdateRefused(*accepted);
        });
}

void Device_Lm::runFirmwareWizard(const QByteArray &firmware, bool eraseFirst)
{
    // The panel may go while the modal wizard runs, for example when the unit restarts.
    QPointer<Device_Lm> self(this);
    // The wizard has no parent and lives on this stack; it is deleted when the function returns.
    kvLmUpdateWizard wizard(deviceApi(), firmware, nullptr);
    wizard.updatePage()->setEraseFirst(eraseFirst);
    // The unit restarts as soon as it has taken the firmware: the operation ends there, so its
    // restart is not taken for a connection lost in the middle of it.
    connect(wizard.updatePage(), &QWizardPage::completeChanged, this, [this, &wizard] {
        if (wizard.updateCompleted())
            endOperation();
    });
    kvprompt::runDialog(&wizard);
    // Read before the panel is checked, so the result is known even when the panel has gone.
    const bool completed = wizard.updateCompleted();
    if (!self) {
        // The restarted unit has a panel of its own by now; the result is told all the same.
        if (completed)
            tellUpdateLoaded();
        return;
    }
    // On success the next queued file follows.
    if (completed) {
        writeNextUpdate();
        return;
    }
    // Cancelled, refused or cut off: the wizard told the user; no done() follows. The memory
    // may have been erased before a transfer that did not complete.
    abandonWrite();
    // The content is read back only when an erase may have happened.
    if (eraseFirst) {
        setFlashContent(deviceApi()->lmFlashContent());
        updateButtons(false);
    }
}

void Device_Lm::updateWritten()
{
    // On success the operation ends, the unpacked files and the download folder go, and the
    // content is read back before the success box.
    m_writeQueue.clear();
    endOperation();
    cleanupDownloadedFirmware();
    m_downloadFolder.reset();
    setFlashContent(deviceApi()->lmFlashContent());
    updateButtons(false);
    tellUpdateLoaded();
}

void Device_Lm::tellUpdateLoaded()
{
    kvPromptRequest request;
    request.icon = QMessageBox::Information;
    request.text = tr("The update has been successfully loaded to the Lumet.");
    request.buttons = {{tr("Ok"), QMessageBox::AcceptRole}};
    kvprompt::ask(request);
}

void Device_Lm::abandonWrite()
{
    // Every failed write path and deviceLost end here; pending picker data is dropped too.
    m_writeQueue.clear();
    m_eraseBeforeWrite = false;
    m_pendingUpdateData.clear();
    endOperation();
    cleanupDownloadedFirmware();
    m_downloadFolder.reset();
}

// ---- lists, sounds and manual files -------------------------------------------------------

void Device_Lm::slotUpdateTrapola()
{
    // What the picker hands over arrives through the queued connections made in the constructor.
    runPicker();
}

void Device_Lm::doUpdateTrapola(const QString &path)
{
    // An empty path starts nothing.
    if (path.isEmpty())
        return;
    // The name is stored first because doUpdate decides between firmware and content check by
    // m_pendingUpdateName's suffix.
    m_pendingUpdateName = path;
    m_pendingUpdateData = readUpdateFile(path);
    doUpdate(m_pendingUpdateData);
}

void Device_Lm::doUpdateSounds(const QString &path)
{
    // A sounds file takes the same path as a list file.
    doUpdateTrapola(path);
}

void Device_Lm::doUpdate(const QByteArray &data)
{
    // While another operation runs, the request is dropped without a box.
    if (isBusy() || requestPending())
        return;
    m_pendingUpdateData = data;
    beginOperation();
    // Checked before anything is erased: a file the unit would refuse leaves the memory as it
    // was. Firmware is checked by the unit's worker when the wizard starts it.
    const bool firmware = isFirmwareFile(m_pendingUpdateName);
    // A firmware file needs only to be non-empty here; any other file must pass validateUpdateFile
    // under its name.
    if (firmware ? data.isEmpty() : !validateUpdateFile(data, m_pendingUpdateName)) {
        abandonWrite();
        tellUpdateRefused(false);
        return;
    }
    // The single file becomes the whole write queue.
    m_writeQueue = {{m_pendingUpdateName, m_pendingUpdateData}};
    // Firmware does not go into the memory: nothing is erased for it.
    m_eraseBeforeWrite = !firmware;
    writeNextUpdate();
}

void Device_Lm::manualUpdateFromFile(const QString &path)
{
    if (path.isEmpty() || isBusy() || requestPending())
        return;
    m_pendingUpdateName = path;
    if (isFirmwareFile(path)) {
        // Firmware does not go into the memory: no erase, no question.
        bool opened = false;
        // A file that cannot be opened ends the request without a box.
        const QByteArray data = readUpdateFile(path, &opened);
        if (opened)
            doUpdate(data);
        return;
    }
    m_manualUpdatePath = path;
    // A non-firmware file while the memory holds data asks first; with empty memory it goes
    // straight on.
    if (deviceApi()->lmFlashContent() != 0)
        ask(EraseBeforeUpdate, &Device_Lm::manualUpdateEraseBeforeDialogResult);
    else
        doManualUpdate_followup();
}

void Device_Lm::manualUpdateEraseBeforeDialogResult(int answer)
{
    // The erase itself runs once the file was read and passed its check.
    if (answer == 1)
        doManualUpdate_followup();
}

void Device_Lm::doManualUpdate_followup()
{
    // A FIFO or a device gives no data, which the content check refuses.
    bool opened = false;
    const QByteArray data = readUpdateFile(m_manualUpdatePath, &opened);
    if (!opened)
        return;
    // Set again, as a picker choice may have replaced m_pendingUpdateName while the question was
    // open.
    m_pendingUpdateName = m_manualUpdatePath;
    doUpdate(data);
}
