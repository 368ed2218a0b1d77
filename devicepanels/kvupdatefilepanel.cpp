/*
 * Drives a device's update page. setUpdatePage wires its buttons and menu actions; a check or a
 * beta check creates a fresh kvFirmwareUpdateDialog, replacing any earlier one. When the dialog
 * reports downloaded archives, they are unpacked into extractedFiles and queued in m_pendingFiles.
 * The files are then sent one at a time, each next one after updateFileWritten, until the queue
 * empties or updateFileRefused or abandonUpdateWrites ends the run. m_writing guards the queue,
 * m_downloadFolder keeps the downloaded package alive while writing, and m_importing marks a log
 * import started by this panel.
 */
#include "devicepanels/kvupdatefilepanel.h"

#include "devicelink/device_api.h"
#include "devicepanels/kvbetalicensedialog.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "devicepanels/kvloadktl.h"
#include "devicepanels/kvpaneltexts.h"
#include "devicepanels/shiftsensitivepushbutton.h"
#include "devicepanels/updatepackage.h"
#include "library/kvdatabase.h"
#include "library/kvhelpers.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QTemporaryDir>

kvUpdateFilePanel::kvUpdateFilePanel(kvImportRecords *importThread, Device_Api *api,
                                     QWidget *parent)
    : Device_Base(importThread, api, parent)
{}

kvUpdateFilePanel::~kvUpdateFilePanel()
{
    discardUpdateDialog(m_updateDialog, false);
    // The download folder goes with the panel; the unpacked files in it too.
    extractedFiles().clear();
}

kvFirmwareUpdateDialog *kvUpdateFilePanel::updateDialog() const
{
    return m_updateDialog;
}

// Stores the page widgets and texts that the other methods read.
void kvUpdateFilePanel::setUpdatePage(const PageWidgets &page, const UpdateTexts &texts)
{
    m_page = page;
    m_texts = texts;
    // The label stays hidden when lastCheckedLabelText gives nothing for the stored text.
    const QString label =
        lastCheckedLabelText(QSettings().value(m_texts.lastCheckedKey).toString());
    m_page.lastUpdated->setText(label);
    m_page.lastUpdated->setVisible(!label.isEmpty());

    m_trapolaPicker = new kvloadktl(kvprompt::lastingParent(this));
    // The picker's requestForKTLUpdate signal leads to doUpdateTrapola with the chosen path.
    adoptPicker(m_trapolaPicker);
    connect(m_trapolaPicker, &kvloadktl::requestForKTLUpdate, this,
            &kvUpdateFilePanel::doUpdateTrapola);
    connect(m_page.checkForUpdates, &QPushButton::clicked, this,
            &kvUpdateFilePanel::doCheckForUpdates);
    connect(m_page.updateTrapola, &QPushButton::clicked, this,
            &kvUpdateFilePanel::slotUpdateTrapola);

    auto *check = new QAction(m_texts.checkAction, this);
    connect(check, &QAction::triggered, this, &kvUpdateFilePanel::doCheckForUpdates);
    addMenuAction(check, m_page.checkForUpdates);
    auto *load = new QAction(tr("Load Trapola..."), this);
    connect(load, &QAction::triggered, this, &kvUpdateFilePanel::slotUpdateTrapola);
    addMenuAction(load, m_page.updateTrapola);
    auto *beta = new QAction(tr("Check for beta updates..."), this);
    connect(beta, &QAction::triggered, this, &kvUpdateFilePanel::doCheckForBetaUpdates);
    addMenuAction(beta, m_page.checkForUpdates);
    // Every button starts disabled; updateLibraryInfo later calls updateButtons(false), which
    // enables them when the panel is initialised and not busy.
    updateButtons(true);
}

QVariant kvUpdateFilePanel::deviceId() const
{
    return QString("%1").arg(firstIdentity());
}

QList<QAction *> kvUpdateFilePanel::deviceMenuActions()
{
    return mirroredMenuActions();
}

void kvUpdateFilePanel::checkForUpdatesOnConnect()
{
    // When the option was never stored, the default is true, so an automatic check runs.
    if (QSettings().value(m_texts.autoCheckKey, true).toBool())
        checkForUpdates(true);
}

void kvUpdateFilePanel::updateLibraryInfo(bool libraryOpen)
{
    showOwnerRows(libraryOpen);
    updateButtons(false);
}

void kvUpdateFilePanel::updateOptions()
{
    readAutoCheckOption();
}

void kvUpdateFilePanel::updateButtons(bool allOff)
{
    QPushButton *syncLog = m_page.buttons.value("syncLog");
    // Disabled first, so it is enabled only on the full path below.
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
    syncLog->setEnabled(unitHasLog());
}

void kvUpdateFilePanel::manualUpdateFromFile(const QString &path)
{
    // A FIFO or a device gives no data, which the content check refuses.
    bool opened = false;
    const QByteArray data = readUpdateFile(path, &opened);
    // When the file could not be opened, nothing is written and nothing is reported here.
    if (opened)
        writeUpdateFiles({{path, data}});
}

void kvUpdateFilePanel::slotUpdateTrapola()
{
    if (!m_texts.trapolaFilter.isEmpty())
        m_trapolaPicker->setFileFilter(m_texts.trapolaFilter);
    runPicker();
}

void kvUpdateFilePanel::doUpdateTrapola(const QString &path)
{
    // An empty path writes nothing.
    if (path.isEmpty())
        return;
    writeUpdateFiles({{path, readUpdateFile(path)}}, m_texts.trapolaText);
}

// ---- log import ------------------------------------------------------------------------------

void kvUpdateFilePanel::startLogImport(const QList<LogRecord> &records, int alertMode,
                                       const QByteArray &log)
{
    kvImportRecords *import = importThread();
    import->setRecords(records);
    import->setAlertMode(alertMode);
    // Stored with the rows, so a repeated import of this log is asked about.
    import->setLogChecksum(importChecksumText(log));
    // Set before startImport so progressImportFinished claims this import; on an immediate failure
    // the flag is cleared and the end reported at once.
    m_importing = true;
    // An insert still being written ends before the import reads the highest numbers.
    kvTableModel::waitForWrites();
    if (!import->startImport()) {
        m_importing = false;
        logImportEnded(false);
    }
}

void kvUpdateFilePanel::checkRepeatedImport(const QByteArray &log, const QString &text,
                                            std::function<void(bool)> proceed)
{
    readLastImportChecksum(
        [this, log, text, proceed](const QString &last) {
            // A checksum different from the last import proceeds without asking.
            if (importChecksumText(log) != last) {
                proceed(true);
                return;
            }
            kvPromptRequest question;
            question.icon = QMessageBox::Warning;
            question.text = text;
            // The answer is a button index, so "Yes", at index 1, proceeds, and the default, 0, is
            // "No".
            question.buttons = {
                {QCoreApplication::translate("Device_ZRT", "No"), QMessageBox::RejectRole},
                {QCoreApplication::translate("Device_ZRT", "Yes"), QMessageBox::AcceptRole}};
            question.defaultButton = 0;
            kvprompt::askModeless(question, this, [proceed](int answer) { proceed(answer == 1); });
        },
        [proceed] { proceed(false); });
}

void kvUpdateFilePanel::progressImportFinished()
{
    // The window's one import thread: only an import this panel started is its business.
    if (!m_importing)
        return;
    m_importing = false;
    logImportEnded(importThread()->importSucceeded());
}

// ---- update checks ---------------------------------------------------------------------------

void kvUpdateFilePanel::doCheckForUpdates()
{
    checkForUpdates(false);
}

void kvUpdateFilePanel::checkForUpdates(bool automatic)
{
    const QDate today = QDate::currentDate();
    // Storing the date before the dialog runs means a check that finds nothing still counts as
    // done.
    QSettings().setValue(m_texts.lastCheckedKey, lastCheckStoredText(today));
    m_page.lastUpdated->setText(lastCheckedLabelText(today));
    m_page.lastUpdated->show();
    kvFirmwareUpdateDialog *dialog = newUpdateDialog(0);
    dialog->checkForDeviceUpdates(automatic);
    // An automatic check does not show the dialog here.
    if (!automatic)
        dialog->show();
}

void kvUpdateFilePanel::doCheckForBetaUpdates()
{
    auto *notice = new kvBetaLicenseDialog(this);
    connect(notice, &QDialog::finished, this, &kvUpdateFilePanel::betaLicenseDialogResult);
    notice->show();
}

void kvUpdateFilePanel::betaLicenseDialogResult(int result)
{
    // The beta notice is deleted whatever the answer was.
    if (QObject *notice = sender())
        notice->deleteLater();
    if (result != QDialog::Accepted)
        return;
    // A beta check leaves the date of the last check alone.
    kvFirmwareUpdateDialog *dialog = newUpdateDialog(1);
    dialog->checkForDeviceUpdates(false);
    dialog->show();
}

kvFirmwareUpdateDialog *kvUpdateFilePanel::newUpdateDialog(int mode)
{
    // Only one dialog exists at a time: the mode is 0 for a normal check and 1 for a beta check.
    discardUpdateDialog(m_updateDialog);
    auto *dialog =
        new kvFirmwareUpdateDialog(m_texts.deviceName, deviceApi()->componentRecords(), this);
    dialog->setMode(mode);
    connect(dialog, &kvFirmwareUpdateDialog::updatesDownloaded, this,
            &kvUpdateFilePanel::writeDownloadedUpdates);
    connect(dialog, &kvFirmwareUpdateDialog::actionStarted, this,
            [this](const QString &text) { Q_EMIT initProgress(text, QString()); });
    connect(dialog, &kvFirmwareUpdateDialog::progress, this, &Device_Base::downloadProgress);
    connect(dialog, &kvFirmwareUpdateDialog::requestForLMClearing, this,
            &kvUpdateFilePanel::clearBeforeFirmwareUpdate);
    // The dialog told the user; nothing reaches the device.
    connect(dialog, &kvFirmwareUpdateDialog::updateDownloadFailed, this,
            [this] { Q_EMIT clearProgress(QString()); });
    m_updateDialog = dialog;
    return dialog;
}

void kvUpdateFilePanel::clearBeforeFirmwareUpdate()
{
    // Does nothing when no dialog exists.
    if (m_updateDialog)
        m_updateDialog->proceedWithDownloads();
}

// ---- writing update files ----------------------------------------------------------------------

void kvUpdateFilePanel::writeDownloadedUpdates(const QStringList &archives)
{
    Q_EMIT actionDone(QString());
    // The package lives in the dialog's private folder: kept until the writes have ended.
    std::unique_ptr<QTemporaryDir> folder;
    // Only the current dialog hands over its folder; a signal from any other sender brings none.
    if (m_updateDialog && sender() == m_updateDialog)
        folder = m_updateDialog->takeDownloadFolder();
    // When busy, the taken folder is destroyed as this scope ends, which removes it, since
    // QTemporaryDir removes its folder by default.
    if (isBusy()) {
        tellRequestRefused();
        return;
    }
    // Whatever an earlier update left behind is never written now.
    dropDownloadedFiles();
    m_downloadFolder = std::move(folder);

    QStringList files;
    // An empty archive list counts as a failed unpack; the unpacked list is recorded even on
    // failure so dropDownloadedFiles can clean it up.
    const bool unpacked = !archives.isEmpty() && unpackUpdateArchives(archives, &files);
    extractedFiles() = files;
    if (!unpacked) {
        dropDownloadedFiles();
        Q_EMIT clearProgress(QString());
        tellUpdateRefused(false);
        return;
    }
    QList<UpdateFile> updates;
    // Unreadable: empty data, which the content check refuses.
    for (const QString &path : std::as_const(files))
        updates.append({path, readUpdateFile(path)});
    writeUpdateFiles(updates);
}

void kvUpdateFilePanel::writeUpdateFiles(const QList<UpdateFile> &files,
                                         const QString &progressText)
{
    if (isBusy()) {
        tellRequestRefused();
        return;
    }
    m_pendingFiles = files;
    m_writing = true;
    // An empty progressText falls back to the page's writing text.
    beginOperation(progressText.isEmpty() ? m_texts.writingText : progressText);
    writeNextFile();
}

void kvUpdateFilePanel::writeNextFile()
{
    // After a refusal or abandonment, a late updateFileWritten finds m_writing false and does
    // nothing.
    if (!m_writing)
        return;
    if (m_pendingFiles.isEmpty()) {
        m_writing = false;
        // Only files the unit has taken are kept.
        for (const QString &path : std::as_const(extractedFiles()))
            keepUpdateCopy(path);
        dropDownloadedFiles();
        endOperation();
        QPointer<kvUpdateFilePanel> self(this);
        // updatesWritten may destroy the panel; the guard stops the success message from using a
        // deleted object.
        updatesWritten();
        if (!self)
            return;
        kvPromptRequest box;
        box.icon = QMessageBox::Information;
        box.text = m_texts.successText;
        box.buttons = {{tr("Ok"), QMessageBox::AcceptRole}};
        box.defaultButton = 0;
        kvprompt::ask(box);
        return;
    }
    // Files go in queue order; the next one goes only after updateFileWritten.
    sendUpdateFile(m_pendingFiles.takeFirst());
}

void kvUpdateFilePanel::updateFileWritten()
{
    writeNextFile();
}

void kvUpdateFilePanel::updateFileRefused(bool contentAccepted)
{
    m_writing = false;
    // The rest of the queue is dropped, so no further file reaches the unit.
    m_pendingFiles.clear();
    dropDownloadedFiles();
    endOperation();
    tellUpdateRefused(contentAccepted);
}

bool kvUpdateFilePanel::abandonUpdateWrites()
{
    // Returns true only when a write run was actually ended.
    if (!m_writing)
        return false;
    m_writing = false;
    m_pendingFiles.clear();
    dropDownloadedFiles();
    endOperation();
    return true;
}

void kvUpdateFilePanel::dropDownloadedFiles()
{
    // The firmware cleanup runs only when unpacked files exist; resetting the folder then deletes
    // the downloaded package.
    if (!extractedFiles().isEmpty())
        cleanupDownloadedFirmware();
    extractedFiles().clear();
    m_downloadFolder.reset();
}
