/*
 * Builds a fixed-size, two-page wizard: an introduction with the rules to follow, then the update
 * page that does the transfer. Finish is relabelled Cancel. With HaveFinishButtonOnEarlyPages and
 * an introduction marked final, it appears on the first page too, so the user can leave before
 * anything starts. done() consults the update page, so the wizard cannot close while that page
 * reports it is running.
 */
#include "devicepanels/kvlmupdatewizard.h"

#include "devicepanels/kvlmupdatewizardpage1.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWizardPage>

kvLmUpdateWizard::kvLmUpdateWizard(Device_Api *api, const QByteArray &firmware, QWidget *parent)
    : QWizard(parent)
{
    setObjectName(QStringLiteral("lmupdateWizard"));
    // The minimum and maximum sizes are equal, which fixes the window size.
    setMinimumSize(650, 400);
    setMaximumSize(650, 400);
    // Without a Cancel button, the Finish button labelled Cancel is the only way out before the
    // update.
    setOptions(NoBackButtonOnStartPage | NoBackButtonOnLastPage | NoCancelButton |
               HaveFinishButtonOnEarlyPages);
    setWindowTitle(tr("Lumet firmware update"));
    setButtonText(FinishButton, tr("Cancel"));
    setButtonText(NextButton, tr("Continue"));
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(203, 212, 216));
    setPalette(p);

    auto *intro = new QWizardPage(this);
    intro->setObjectName(QStringLiteral("introPage"));
    // Marked final so Finish (labelled Cancel) shows on the introduction as well.
    intro->setFinalPage(true);
    intro->setButtonText(FinishButton, tr("Cancel"));
    auto *text = new QLabel(
        tr("<h3>Introduction</h3><p>By clicking on 'Next' you'll be offered the option to update "
           "the firmware on your Lumet. The firmware is specific software for the Lumet. Updates "
           "are designed to improve the performance of this software.</p><p>When performing the "
           "update the original firmware will be erased. It's therefore important that the "
           "update process is not interrupted. Please observe the following rules while the "
           "update is in progress:</p><ul><li>Do not attempt to shut down your Mac or PC "
           "computer, nor the Korvane Desktop application running on it.</li><li>Do not remove "
           "the Lumet from the PC Interface.</li><li>Do not disconnect the USB connector of your "
           "PC Interface from your Mac or PC or otherwise interrupt the connection between the "
           "Lumet and your Mac or PC computer.</li><li>When performing the update from a "
           "notebook or other type of portable computer, please make sure it is connected to a "
           "power outlet or its batteries have been sufficiently charged.</li></ul><p>You'll "
           "know the update process has been completed when the message \"Firmware update "
           "successfully completed\" appears on the window of the Korvane Desktop. The Lumet "
           "will then automatically restart and perform a brief initialisation.</p>"),
        intro);
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(intro);
    layout->addWidget(text);

    // The page gets the device link and the firmware bytes and does all the device work.
    m_updatePage = new kvLmUpdateWizardPage1(api, firmware, this);
    m_updatePage->setObjectName(QStringLiteral("updatePage"));
    addPage(intro);
    addPage(m_updatePage);
}

bool kvLmUpdateWizard::updateCompleted() const
{
    return m_updatePage->updateCompleted();
}

void kvLmUpdateWizard::done(int result)
{
    // Returning without QWizard::done keeps the wizard open, so Finish, Esc and the close button
    // are all ignored while the page reports it is running.
    if (m_updatePage->isRunning())
        return;
    QWizard::done(result);
}
