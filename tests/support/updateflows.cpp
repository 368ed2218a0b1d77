/*
 * Drives the update dialogs up to one failing fetch. updateComponents and updatePlacePaths give
 * the device's components and the place-to-path table, and startDeviceUpdateDialog opens a device
 * dialog that is already checking. expectUpdateFailureTold picks the desktop or the device dialog
 * by the place's prefix, walks it as a user would to the fetch at that place, and checks the
 * prompt or view the user is left with. The dialog runner is swapped for the whole run and
 * restored when it returns.
 */
#include "support/updateflows.h"

#include "devicepanels/kvdownloadmanager.h"
#include "devicepanels/kvfirmwareupdatedialog.h"
#include "shell/kvsoftwareupdatedialog.h"
#include "support/promptrecorder.h"
#include "ui_softwareupdate.h"

#include <QDialog>
#include <QDir>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace kvtest::updateflows {

namespace {

// For the steps before the fetch that fails.
constexpr int SetUpTimeout = 15000;

} // namespace

QList<ComponentRecord> updateComponents()
{
    return {ComponentRecord(ComponentWen, 2, 0, 0, 1, 0, 0, 0, ComponentId())};
}

const QHash<QString, QString> &updatePlacePaths()
{
    // Built once on first call; its keys are exactly the place names expectUpdateFailureTold
    // compares, so a test can loop over them and fail the server at each path.
    static const QHash<QString, QString> paths{
        {QStringLiteral("device catalogue"), CataloguePath},
        {QStringLiteral("device release notes"), NotesPath},
        {QStringLiteral("licence"), LicencePath},
        {QStringLiteral("device package"), PackagePath},
        {QStringLiteral("desktop catalogue"), DesktopCataloguePath},
        {QStringLiteral("desktop release notes"), DesktopNotesPath},
        {QStringLiteral("desktop package"), DesktopPackagePath},
    };
    return paths;
}

std::unique_ptr<kvFirmwareUpdateDialog> startDeviceUpdateDialog()
{
    auto dialog =
        std::make_unique<kvFirmwareUpdateDialog>(QStringLiteral("QRI"), updateComponents());
    // Answering the clearing request at once lets Load go straight on to the downloads with no
    // prompt in between.
    QObject::connect(dialog.get(), &kvFirmwareUpdateDialog::requestForLMClearing, dialog.get(),
                     &kvFirmwareUpdateDialog::proceedWithDownloads);
    dialog->checkForDeviceUpdates(false);
    dialog->show();
    return dialog;
}

void expectUpdateFailureTold(const QString &place, const std::function<bool()> &over, int timeout)
{
    PromptRecorder prompts;
    // A failed fetch taken for a success would open its dialog (the licence): it is refused
    // here and counted, so the test fails instead of waiting in the dialog's loop.
    int dialogsRun = 0;
    kvprompt::setDialogRunner([&dialogsRun](QDialog *) {
        ++dialogsRun;
        return int(QDialog::Rejected);
    });
    // Restores the default runner on every exit, including the early returns that QVERIFY and
    // QCOMPARE make on failure.
    const auto restoreRunner = qScopeGuard([] { kvprompt::setDialogRunner({}); });
    // Places named "desktop…" use the desktop dialog; all the others use the device dialog.
    if (place.startsWith(QLatin1String("desktop"))) {
        kvSoftwareUpdateDialog dialog;
        dialog.startVersionCheck(false);
        dialog.show();
        if (place == QLatin1String("desktop catalogue")) {
            QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(ConnectionText) || over(), timeout);
            // The wait also ends when over() holds, so this check is what fails a run that gave
            // up.
            QVERIFY(!over());
            return;
        }
        // Later desktop fetches need a successful catalogue first, so this wait uses the set-up
        // limit and not the caller's timeout.
        QTRY_COMPARE_WITH_TIMEOUT(dialog.state(), kvSoftwareUpdateDialog::State::Offered,
                                  SetUpTimeout);
        if (place == QLatin1String("desktop release notes")) {
            auto *notes = dialog.findChild<kvDownloadManager *>();
            QVERIFY(notes);
            QTRY_VERIFY_WITH_TIMEOUT(notes->failedDownloads().size() == 1 || over(), timeout);
            QVERIFY(!over());
            // There is no box for notes: the view stays empty.
            QVERIFY(dialog.form()->wReleaseNotes->toPlainText().isEmpty());
            QVERIFY(prompts.asked.isEmpty());
            return;
        }
        dialog.form()->pushButton->click(); // Update now
        QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(ConnectionText) || over(), timeout);
        QVERIFY(!over());
        // A failed package fetch must leave no file behind in the package folder.
        QCOMPARE(QDir(dialog.packageFolder()).entryList(QDir::Files), QStringList());
        return;
    }
    const std::unique_ptr<kvFirmwareUpdateDialog> device = startDeviceUpdateDialog();
    kvFirmwareUpdateDialog &dialog = *device;
    QSignalSpy downloaded(&dialog, &kvFirmwareUpdateDialog::updatesDownloaded);
    if (place == QLatin1String("device catalogue")) {
        QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(ConnectionText) || over(), timeout);
        QVERIFY(!over());
        QCOMPARE(dialog.wListOfUpdates->count(), 0);
        return;
    }
    if (place == QLatin1String("device release notes")) {
        QTRY_VERIFY_WITH_TIMEOUT(dialog.wReleaseNotes->toPlainText() == NotesFailedText || over(),
                                 timeout);
        QVERIFY(!over());
        return;
    }
    // Load is enabled only once the catalogue has offered the update; clicking it starts the
    // licence or package fetch.
    QTRY_VERIFY_WITH_TIMEOUT(dialog.pushButton->isEnabled(), SetUpTimeout);
    dialog.pushButton->click(); // Load
    const char *text = place == QLatin1String("licence") ? LicenceFailedText : DownloadFailedText;
    QTRY_VERIFY_WITH_TIMEOUT(prompts.wasAsked(text) || dialogsRun > 0 || over(), timeout);
    // A dialog that was run means the failure was taken for a success, even though it also ended
    // the wait.
    QCOMPARE(dialogsRun, 0);
    QVERIFY(!over());
    QCOMPARE(downloaded.size(), 0);
}

} // namespace kvtest::updateflows
