// The Lumet firmware wizard over Device_Api and the simulated LM unit on the simulated bridge.
#include "devicelink/device_api.h"
#include "devicelink/validateupdatefile.h"
#include "devicepanels/kvlmupdatewizard.h"
#include "devicepanels/kvlmupdatewizardpage1.h"
#include "library/kvprompt.h"
#include "support/kvtestmain.h"
#include "support/lmrig.h"
#include "support/rendercheck.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/threadsafespy.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <algorithm>

#include <memory>

using namespace kvtest;

namespace {

// Timeout in milliseconds, 15 seconds, for each QTRY wait below; the rig's state changes are
// polled until then rather than checked at once.
constexpr int Wait = 15000;

// The exact label text after a successful transfer; it is compared whole, so any wording change in
// the wizard has to be made here too.
const QString CompletedText = QStringLiteral(
    "<p>The firmware update has been successfully completed.</p><p>One more moment please: the "
    "Lumet will now automatically restart and perform a brief initialisation.</p>");
// The label text for a transfer that ended without completing; the tests require it to stay even
// if a completion signal arrives later.
const QString NotCompletedText = QStringLiteral(
    "<p>The firmware update was not completed. Please perform this update again.</p>");

QAbstractButton *finishButton(QWizard *wizard)
{
    return wizard->button(QWizard::FinishButton);
}

// The wizard on its update page.
std::unique_ptr<kvLmUpdateWizard> openOnUpdatePage(Device_Api *api, const QByteArray &firmware)
{
    // The firmware bytes are handed over at construction; show() comes first, then next() moves
    // from the introduction to the update page, and no update is started yet.
    auto wizard = std::make_unique<kvLmUpdateWizard>(api, firmware);
    wizard->show();
    wizard->next();
    return wizard;
}

} // namespace

class TestLmUpdateWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void pagesAndButtons();
    void firmwareLoaded();
    void refusedStart_data();
    void refusedStart();
    void notCompleted_data();
    void notCompleted();
    void closedWhileTransferRuns_data();
    void closedWhileTransferRuns();
    void rendering();

private:
    QList<kvPromptRequest> m_prompts;
};

// Every message box the wizard raises goes to this answerer instead of the screen: it is recorded
// for the checks and answered with 0, so no test blocks on a modal box.
void TestLmUpdateWizard::init()
{
    m_prompts.clear();
    kvprompt::setAnswerer([this](const kvPromptRequest &r) {
        m_prompts.append(r);
        return 0;
    });
}

void TestLmUpdateWizard::cleanup()
{
    // Clearing the answerer after each test stops a lambda that captures this from outliving the
    // test object.
    kvprompt::setAnswerer({});
}

void TestLmUpdateWizard::pagesAndButtons()
{
    // A null Device_Api is enough here, since the wizard is only built and paged through and no
    // update is started.
    kvLmUpdateWizard wizard(nullptr, lmFirmwareText());
    wizard.show();
    QCOMPARE(wizard.objectName(), QString("lmupdateWizard"));
    QCOMPARE(wizard.windowTitle(), QString("Lumet firmware update"));
    QCOMPARE(wizard.size(), QSize(650, 400));
    QCOMPARE(wizard.minimumSize(), wizard.maximumSize());
    // Introduction: "Continue" leads on, "Cancel" (the Finish button) closes; no Back, no Cancel.
    QVERIFY(wizard.button(QWizard::NextButton)->isVisible());
    QCOMPARE(wizard.button(QWizard::NextButton)->text(), QString("Continue"));
    QVERIFY(finishButton(&wizard)->isVisible());
    QVERIFY(finishButton(&wizard)->isEnabled());
    QCOMPARE(finishButton(&wizard)->text(), QString("Cancel"));
    QVERIFY(!wizard.button(QWizard::BackButton)->isVisible());
    QVERIFY(!wizard.button(QWizard::CancelButton)->isVisible());
    QVERIFY(wizard.currentPage()->findChild<QLabel *>()->text().contains(
        "Firmware update successfully completed"));

    wizard.next();
    QCOMPARE(wizard.currentPage(), wizard.updatePage());
    QVERIFY(!wizard.button(QWizard::BackButton)->isVisible());
    QCOMPARE(finishButton(&wizard)->text(), QString("Cancel"));
    QVERIFY(finishButton(&wizard)->isEnabled());
    auto *start = wizard.updatePage()->findChild<QPushButton *>("startButton");
    QCOMPARE(start->text(), QString("Start update"));
    QVERIFY(start->isVisible());
    // Before Start is pressed, the progress bar is hidden and the label directs the user to the
    // Start button.
    QVERIFY(!wizard.updatePage()->findChild<QProgressBar *>()->isVisible());
    QVERIFY(wizard.updatePage()->findChild<QLabel *>()->text().contains("\"Start update\""));

    // On the update page, before any update, the Finish button labelled Cancel closes the wizard
    // with one finished signal, and no update counts as completed.
    QSignalSpy finished(&wizard, &QDialog::finished);
    finishButton(&wizard)->click();
    QCOMPARE(finished.size(), 1);
    QVERIFY(!wizard.updateCompleted());
}

void TestLmUpdateWizard::firmwareLoaded()
{
    LmRig rig;
    QVERIFY(rig.start());
    auto wizard = openOnUpdatePage(rig.api.get(), lmFirmwareText());
    kvLmUpdateWizardPage1 *page = wizard->updatePage();
    auto *bar = page->findChild<QProgressBar *>();
    auto *label = page->findChild<QLabel *>("label");
    auto *start = page->findChild<QPushButton *>("startButton");
    // Collects the progress values the bar takes while the page is incomplete; after the transfer
    // there must be more than two of them, in rising order, with the last at 90 or above.
    QList<int> values;
    // Values that were on their way when the transfer ended land in the hidden bar; only the
    // transfer's own count.
    connect(bar, &QProgressBar::valueChanged, this, [&values, page](int v) {
        if (!page->isComplete())
            values.append(v);
    });
    // The unit restarts after taking its firmware, and the API reports that as a disconnect; this
    // spy is used at the end to check that the completion text survives it.
    QSignalSpy lost(rig.api.get(), &Device_Api::deviceDisconnected);

    // The checks that follow run straight after the click, with no wait, so the page has to switch
    // to its running state inside the click handling.
    QTest::mouseClick(start, Qt::LeftButton);
    // Running: Finish cannot be pressed, no Back, progress shown.
    QVERIFY(!page->isComplete());
    QCOMPARE(finishButton(wizard.get())->text(), QString("Finish"));
    QVERIFY(!finishButton(wizard.get())->isEnabled());
    QVERIFY(!wizard->button(QWizard::BackButton)->isVisible());
    QVERIFY(bar->isVisible());
    QVERIFY(!start->isVisible());
    QVERIFY(!label->text().contains("successfully completed"));
    checkRendering(wizard.get(), "lmupdatewizard-running");

    // rig.done counts the API's completion signal; only after it does the page have to turn
    // complete, show the completed text and enable Finish.
    QTRY_COMPARE_WITH_TIMEOUT(rig.done->size(), 1, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(page->isComplete(), Wait);
    QCOMPARE(label->text(), CompletedText);
    QVERIFY(finishButton(wizard.get())->isEnabled());
    QVERIFY(!bar->isVisible());
    QVERIFY(!start->isVisible());
    QVERIFY(wizard->updateCompleted());
    checkRendering(wizard.get(), "lmupdatewizard-done");
    // The bar followed the unit's progress to its end.
    QVERIFY(values.size() > 2);
    QVERIFY(std::is_sorted(values.cbegin(), values.cend()));
    QVERIFY(values.constLast() >= 90);
    // A completed transfer is followed by exactly one restart of the unit.
    QCOMPARE(rig.unit->reboots(), 1);
    // The restarting unit goes away: the completion text stays.
    QTRY_VERIFY_WITH_TIMEOUT(lost.size() >= 1, Wait);
    QCOMPARE(label->text(), CompletedText);
    // A successful update raises no message box at all.
    QVERIFY(m_prompts.isEmpty());
    finishButton(wizard.get())->click();
    QVERIFY(!wizard->isVisible());
}

void TestLmUpdateWizard::refusedStart_data()
{
    QTest::addColumn<QByteArray>("firmware");
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // In every row the update is turned away before any firmware reaches the unit; only the last
    // row uses a unit that is never initialised, and it expects a different title and text from
    // the file-error rows.
    QTest::newRow("other generation")
        << lmFirmwareText("LM eerste regel") << true << "Update file error"
        << "The update file can not be used.";
    // The standard test firmware with its last six bytes cut off.
    QTest::newRow("no trailer") << lmFirmwareText().chopped(6) << true << "Update file error"
                                << "The update file can not be used.";
    QTest::newRow("empty") << QByteArray() << true << "Update file error"
                           << "The update file can not be used.";
    QTest::newRow("unit not initialised")
        << lmFirmwareText("LM eerste regel") << false << "Update error"
        << "The update can not be started.";
}

void TestLmUpdateWizard::refusedStart()
{
    QFETCH(QByteArray, firmware);
    QFETCH(bool, initialised);
    QFETCH(QString, title);
    QFETCH(QString, text);
    LmRig rig;
    if (initialised) {
        QVERIFY(rig.start());
    } else {
        // The unit turns the host away: its worker runs, the unit is never initialised.
        rig.unit->setAcceptsHost(false);
        // The unit is plugged and the API started by hand instead of through rig.start(); the wait
        // then makes sure the unit has received command 207 at least once before the update is
        // asked for.
        rig.bridge = rig.backend->plug(Device_Api::LmPortDescription, rig.unit);
        rig.api->start();
        QTRY_VERIFY_WITH_TIMEOUT(rig.unit->commandCount(207) >= 1, Wait);
    }
    auto wizard = openOnUpdatePage(rig.api.get(), firmware);
    QSignalSpy finished(wizard.get(), &QDialog::finished);
    // The clock measures how long a refused start is retried before the box appears; the row with
    // the uninitialised unit requires at least 2000 ms.
    QElapsedTimer clock;
    clock.start();
    wizard->updatePage()->doUpdate();
    if (initialised) {
        // A file the unit cannot take is refused at once.
        QCOMPARE(m_prompts.size(), 1);
    } else {
        // A refused start is tried again for a while (the worker turns requests away while it
        // pings the unit), then reported.
        QVERIFY(m_prompts.isEmpty());
        QVERIFY(!wizard->updatePage()->isComplete());
        QTRY_COMPARE_WITH_TIMEOUT(m_prompts.size(), 1, Wait);
        QVERIFY(clock.elapsed() >= 2000);
    }
    QCOMPARE(m_prompts.at(0).title, title);
    QCOMPARE(m_prompts.at(0).text, text);
    QCOMPARE(m_prompts.at(0).icon, QMessageBox::Warning);
    // The box has to be a warning whose parent is the update page, not the wizard.
    QCOMPARE(m_prompts.at(0).parent, wizard->updatePage());
    // The wizard closes after the box.
    QCOMPARE(finished.size(), 1);
    // After the box, the wizard finishes as Rejected, and the unit has seen no handshake and no
    // loader records, so nothing was sent to it.
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QVERIFY(!wizard->updateCompleted());
    QCOMPARE(rig.unit->handshakes(), 0);
    QVERIFY(rig.unit->loaderRecords().isEmpty());
}

void TestLmUpdateWizard::notCompleted_data()
{
    QTest::addColumn<QString>("failure");
    // Two ways a transfer can end without completing: the loader never restarts the unit, or the
    // rig unplugs the unit at loader record 10.
    QTest::newRow("loader never restarts the unit") << "no reboot";
    QTest::newRow("unplugged mid-transfer") << "unplug";
}

void TestLmUpdateWizard::notCompleted()
{
    QFETCH(QString, failure);
    LmRig rig;
    QVERIFY(rig.start());
    if (failure == "no reboot")
        rig.unit->setLoaderReboots(false);
    else
        rig.unit->unplugOnLoaderRecord(10);
    auto wizard = openOnUpdatePage(rig.api.get(), lmFirmwareText());
    kvLmUpdateWizardPage1 *page = wizard->updatePage();
    auto *label = page->findChild<QLabel *>("label");
    page->doUpdate();
    QVERIFY(!finishButton(wizard.get())->isEnabled());
    // Both failures end with the device lost; the page then has to complete with NotCompletedText,
    // enable Finish and hide the progress bar.
    QTRY_VERIFY_WITH_TIMEOUT(rig.lost->size() >= 1, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(page->isComplete(), Wait);
    QCOMPARE(label->text(), NotCompletedText);
    QVERIFY(finishButton(wizard.get())->isEnabled());
    QCOMPARE(finishButton(wizard.get())->text(), QString("Finish"));
    QVERIFY(!page->findChild<QProgressBar *>()->isVisible());
    QVERIFY(!wizard->updateCompleted());
    QCOMPARE(rig.done->size(), 0);
    checkRendering(wizard.get(), "lmupdatewizard-notcompleted");
    // No further box: the page is the report.
    QVERIFY(m_prompts.isEmpty());
    // A late completion signal changes nothing.
    QMetaObject::invokeMethod(rig.api.get(), "done", Qt::DirectConnection);
    QCoreApplication::processEvents();
    QCOMPARE(label->text(), NotCompletedText);
    QVERIFY(!wizard->updateCompleted());
}

// Esc or the window's close button in the middle of the transfer: the wizard stays until the
// unit has its firmware and reports it; then Finish closes it.
void TestLmUpdateWizard::closedWhileTransferRuns_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("the window's close button") << false;
}

void TestLmUpdateWizard::closedWhileTransferRuns()
{
    QFETCH(bool, escape);
    LmRig rig;
    QVERIFY(rig.start());
    auto wizard = openOnUpdatePage(rig.api.get(), lmFirmwareText("LM3eerste regel", 400));
    kvLmUpdateWizardPage1 *page = wizard->updatePage();
    QSignalSpy finished(wizard.get(), &QDialog::finished);
    page->doUpdate();
    // Waiting for two loader records, and then checking that the page is still incomplete, makes
    // sure the close attempt below lands while the transfer is running.
    QTRY_VERIFY_WITH_TIMEOUT(rig.unit->loaderRecords().size() >= 2, Wait);
    QVERIFY2(!page->isComplete(), "the transfer ended before the user tried to close");

    // close() returning false means the wizard ignored the close event; Esc returns nothing, so
    // both rows check that the wizard is still visible and that finished never fired.
    if (escape)
        QTest::keyClick(wizard.get(), Qt::Key_Escape);
    else
        QVERIFY(!wizard->close());
    QVERIFY(wizard->isVisible());
    QCOMPARE(finished.size(), 0);

    // The transfer then carries on to its normal end: completed text, one reboot and no box.
    QTRY_VERIFY_WITH_TIMEOUT(page->isComplete(), Wait);
    QVERIFY(wizard->isVisible());
    QCOMPARE(page->findChild<QLabel *>("label")->text(), CompletedText);
    QVERIFY(wizard->updateCompleted());
    QCOMPARE(rig.unit->reboots(), 1);
    QVERIFY(m_prompts.isEmpty());
    // Done: now it closes.
    finishButton(wizard.get())->click();
    // This time there is exactly one finished signal, and the wizard is hidden.
    QCOMPARE(finished.size(), 1);
    QVERIFY(!wizard->isVisible());
}

void TestLmUpdateWizard::rendering()
{
    // Rendering needs no device, so the wizard is built with a null API and both pages are
    // rendered without starting an update.
    kvLmUpdateWizard wizard(nullptr, lmFirmwareText());
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    checkRendering(&wizard, "lmupdatewizard-intro");
    wizard.next();
    checkRendering(&wizard, "lmupdatewizard-update");
}

KV_TEST_MAIN(TestLmUpdateWizard)
#include "tst_kvlmupdatewizard.moc"
