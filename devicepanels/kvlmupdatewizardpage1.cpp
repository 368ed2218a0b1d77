/*
 * Runs the Lumet firmware transfer on one wizard page. doUpdate connects to the device's progress,
 * completion and disconnect signals. It then either asks for an erase first, when eraseFirst is
 * set and the flash has content, or asks for the transfer at once. Refused requests are retried
 * every StartRetryIntervalMs until StartRetryLimitMs has passed on startTimer. The erase's
 * completion leads to the transfer, the transfer's completion to the success text, and a
 * disconnect to failure text or a refusal. The flags busy, erasing, eraseTaken and started keep
 * this order, and stopListening drops the connections at every end.
 */
#include "devicepanels/kvlmupdatewizardpage1.h"

#include "devicelink/device_api.h"
#include "library/kvprompt.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizard>

kvLmUpdateWizardPage1::kvLmUpdateWizardPage1(Device_Api *api, const QByteArray &firmware,
                                             QWidget *wizard)
    : QWizardPage(wizard)
    , api(api)
    , firmware(firmware)
    , wizard(wizard)
{
    startButton = new QPushButton(tr("Start update"), this);
    startButton->setObjectName(QStringLiteral("startButton"));
    // The label quotes the button's own text, so the two always match.
    label = new QLabel(tr("<h3>Lumet firmware update</h3><p>Click on the \"%1\" button to start "
                          "updating the firmware.</p><p><b>Attention:</b> Make sure the update "
                          "process will not be interrupted!</p>")
                           .arg(startButton->text()),
                       this);
    label->setObjectName(QStringLiteral("label"));
    label->setWordWrap(true);
    startButton->setFixedWidth(160);
    connect(startButton, &QPushButton::clicked, this, &kvLmUpdateWizardPage1::doUpdate);

    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    // dataProgress values are fed straight into this 0 to 100 range.
    progressBar->setRange(0, 100);
    progressBar->reset();
    progressBar->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(progressBar);
    layout->addWidget(startButton);
    layout->addStretch();
    setButtonText(QWizard::FinishButton, tr("Cancel"));
}

bool kvLmUpdateWizardPage1::isComplete() const
{
    // QWizard disables Finish while this returns false, so the user cannot leave during the
    // update.
    return !busy;
}

void kvLmUpdateWizardPage1::doUpdate()
{
    // A second click while busy, or a page without a device link, does nothing.
    if (busy || !api)
        return;
    busy = true;
    // Makes the wizard read isComplete again, which disables Finish.
    emit completeChanged();
    setButtonText(QWizard::FinishButton, tr("Finish"));
    progressBar->show();
    startButton->setEnabled(false);
    startButton->hide();

    // Kept so stopListening can drop exactly these connections.
    connections = {
        connect(api, &Device_Api::dataProgress, progressBar, &QProgressBar::setValue),
        connect(api, &Device_Api::done, this, &kvLmUpdateWizardPage1::updateDone),
        // The unit restarts only after it confirmed the last record; gone before that, the
        // update did not complete.
        connect(api, &Device_Api::deviceDisconnected, this, &kvLmUpdateWizardPage1::deviceLost),
    };
    started = false;
    startTimer.start();
    if (eraseFirst && api->lmFlashContent() != 0) {
        // Nothing is erased for a firmware the unit would refuse.
        if (!api->lmFirmwareFits(firmware)) {
            refuseStart(false);
            return;
        }
        erasing = true;
        eraseTaken = false;
        tryErase();
        return;
    }
    tryStart();
}

void kvLmUpdateWizardPage1::tryErase()
{
    if (!busy || !erasing || eraseTaken)
        return;
    // eraseTaken is set only when the unit accepts; the erase's completion is ignored until then.
    if (api->eraseLm()) {
        eraseTaken = true;
        return;
    }
    if (startTimer.elapsed() < StartRetryLimitMs) {
        QTimer::singleShot(StartRetryIntervalMs, this, &kvLmUpdateWizardPage1::tryErase);
        return;
    }
    // After the retry window, the refusal reports that the update cannot be started.
    erasing = false;
    refuseStart(true);
}

void kvLmUpdateWizardPage1::tryStart()
{
    if (!busy || started)
        return;
    bool accepted = false;
    // accepted reports whether the firmware itself was acceptable, separately from whether the
    // request was taken.
    if (api->updateLmFirmware(firmware, &accepted)) {
        started = true;
        return;
    }
    // Only an accepted firmware is retried; a rejected one is refused at once with the file error.
    if (accepted && startTimer.elapsed() < StartRetryLimitMs) {
        QTimer::singleShot(StartRetryIntervalMs, this, &kvLmUpdateWizardPage1::tryStart);
        return;
    }
    refuseStart(accepted);
}

void kvLmUpdateWizardPage1::refuseStart(bool accepted)
{
    // Disconnected first, so no late device signal reaches the page after it gives up.
    stopListening();
    if (accepted)
        kvprompt::tell(QMessageBox::Warning, tr("Update error"),
                       tr("The update can not be started."), tr("OK"), this);
    else
        kvprompt::tell(QMessageBox::Warning, tr("Update file error"),
                       tr("The update file can not be used."), tr("OK"), this);
    // busy is cleared before the wizard is closed; a page that still counted as running would keep
    // it open.
    busy = false;
    if (auto *dialog = qobject_cast<QDialog *>(wizard))
        dialog->reject();
    else if (wizard)
        wizard->close();
}

void kvLmUpdateWizardPage1::updateDone()
{
    if (busy && erasing) {
        // The erase's end: now the transfer.
        if (!eraseTaken)
            return;
        erasing = false;
        progressBar->reset();
        // The timer restarts so the transfer gets a full retry window of its own.
        startTimer.start();
        tryStart();
        return;
    }
    // A completion before the transfer was taken belongs to another request.
    if (!busy || !started)
        return;
    stopListening();
    progressBar->hide();
    startButton->hide();
    startButton->setEnabled(true);
    // busy is cleared and the page reports complete again, so Finish is available to leave the
    // wizard.
    busy = false;
    completed = true;
    emit completeChanged();
    label->setText(tr("<p>The firmware update has been successfully completed.</p><p>One more "
                      "moment please: the Lumet will now automatically restart and perform a "
                      "brief initialisation.</p>"));
}

void kvLmUpdateWizardPage1::deviceLost()
{
    if (!busy)
        return;
    // A disconnect before the transfer was taken is treated as a failed start and closes the
    // wizard.
    if (!started) {
        refuseStart(true); // gone before the transfer could start
        return;
    }
    stopListening();
    progressBar->hide();
    startButton->hide();
    // The page stays open with the failure text, so the user can read it before leaving.
    busy = false;
    emit completeChanged();
    label->setText(
        tr("<p>The firmware update was not completed. Please perform this update again.</p>"));
}

void kvLmUpdateWizardPage1::stopListening()
{
    // Each stored connection is dropped and the list is emptied, so a second call does nothing.
    for (const QMetaObject::Connection &c : std::as_const(connections))
        disconnect(c);
    connections.clear();
}
