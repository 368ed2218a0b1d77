// The main window's application dialogs: About, Preferences and the self-update.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvaboutdialog.h"
#include "shell/kvlibrarygate.h"
#include "shell/kvpreferencesdialog.h"
#include "shell/kvsoftwareupdatedialog.h"

#include <QPointer>
#include <QSettings>

// The dialog lives on the stack, so it is destroyed as soon as runDialog returns.
void KorvaneDesktop::openAboutDialog()
{
    kvAboutDialog dialog;
    kvprompt::runDialog(&dialog);
}

void KorvaneDesktop::openPreferencesDialog()
{
    // Whether a library is open is passed in only when the dialog is built; a library opened or
    // closed while it runs is not seen by it.
    kvPreferencesDialog dialog(libraryInfo.isOpen());
    connect(&dialog, &kvPreferencesDialog::metricChanged, this, &KorvaneDesktop::metricsChanged);
    // Only the panel present when the dialog opens gets its registration and option changes; a
    // device connected later is not wired up.
    if (currentDevicePanel) {
        connect(&dialog, &kvPreferencesDialog::registrationChanged, currentDevicePanel.data(),
                &Device_Base::updateLibraryInfo);
        connect(&dialog, &kvPreferencesDialog::devicePreferencesChanged, currentDevicePanel.data(),
                &Device_Base::updateOptions);
    }
    // The confirmed values are always handed on with the dialog's result, whatever it was, and the
    // gate decides what to keep.
    const int result = m_gate->runDialog(&dialog);
    m_gate->keepConfirmedValues(dialog.confirmedValues(), result);
}

void KorvaneDesktop::checkForDesktopUpdates()
{
    // Made without a parent and not deleted here: desktopUpdateDialogResult deletes it once it
    // finishes.
    auto *dialog = new kvSoftwareUpdateDialog;
    connect(dialog, &QDialog::finished, this, &KorvaneDesktop::desktopUpdateDialogResult);
    // Not left behind when the window goes first.
    m_updateDialogs.removeAll(nullptr);
    m_updateDialogs << dialog;
    dialog->startVersionCheck(false);
    dialog->show();
}

void KorvaneDesktop::startSilentUpdateCheck()
{
    // The check is off unless the setting was stored as true.
    if (!QSettings().value(QStringLiteral("korvanedesktop_checkforupdates"), false).toBool())
        return;
    auto *dialog = new kvSoftwareUpdateDialog;
    connect(dialog, &QDialog::finished, this, &KorvaneDesktop::desktopUpdateDialogResult);
    m_updateDialogs.removeAll(nullptr);
    m_updateDialogs << dialog;
    // Passing true asks for the silent check, and this dialog is never shown from here.
    dialog->startVersionCheck(true);
}

// Returns true when nothing is busy or when the user picks the second button, Quit anyhow (index
// 1); Cancel (index 0) is the default.
bool KorvaneDesktop::confirmQuitWhenBusy()
{
    const bool panelBusy = (currentDevicePanel && currentDevicePanel->isBusy()) ||
                           (m_importer && m_importer->isRunning());
    const bool linkBusy = m_deviceApi && m_deviceApi->isBusy();
    if (!panelBusy && !linkBusy)
        return true;
    kvPromptRequest request;
    request.icon = QMessageBox::Warning;
    request.title = tr("Korvane Desktop");
    // When both panel and link are busy, the panel's wording is the one shown.
    request.text = tr("Korvane Desktop is currently %1.\n\nQuitting Korvane Desktop now might "
                      "result in loss of important data!",
                      "quitting desktop when busy")
                       .arg(panelBusy ? tr("processing information", "quitting desktop when busy")
                                      : tr("communicating \nwith a connected Korvane device",
                                           "quitting desktop when busy"));
    request.buttons = {{tr("Cancel"), QMessageBox::RejectRole},
                       {tr("Quit anyhow", "quitting desktop when busy"), QMessageBox::AcceptRole}};
    request.defaultButton = 0;
    return kvprompt::ask(request) == 1;
}

void KorvaneDesktop::desktopUpdateDialogResult(int result)
{
    // Only a kvSoftwareUpdateDialog sender counts; any other caller is ignored.
    auto *dialog = qobject_cast<kvSoftwareUpdateDialog *>(sender());
    if (!dialog)
        return;
    if (result != QDialog::Accepted) {
        dialog->deleteLater();
        return;
    }
    // The update quits: a dialog that shows the library's values (Preferences, open as the
    // start-up check's dialog came over it) is closed by the user first, so what its OK stores
    // lands; the installer starts only then.
    m_gate->whenFree([this, accepted = QPointer<kvSoftwareUpdateDialog>(dialog)] {
        // The QPointer lets startDesktopUpdate see whether the dialog was deleted before the gate
        // freed up.
        startDesktopUpdate(accepted);
    });
}

void KorvaneDesktop::startDesktopUpdate(const QPointer<kvSoftwareUpdateDialog> &dialog)
{
    if (!dialog)
        return;
    // deleteLater only queues the deletion, so the dialog can still be read below unless an event
    // loop runs in between, which the second null check covers.
    dialog->deleteLater();
    // Asked before the start: the installer would already run when the user cancels after it.
    if (!confirmQuitWhenBusy() || !dialog)
        return;
    const QString program = dialog->startableProgram();
    // An empty program or a failed start falls through to the error box.
    if (!program.isEmpty() && kvSoftwareUpdateDialog::startProgram(program, {})) {
        dialog->keepFolder();
        // Set before quitApplication so that the quit goes ahead.
        m_quitConfirmed = true;
        quitApplication();
        return;
    }
    kvprompt::ask({QMessageBox::Critical,
                   tr("Failed to start the update"),
                   tr("Could not start the update. Please try again."),
                   {},
                   {{tr("Cancel"), QMessageBox::RejectRole}},
                   0});
}
