// The region wizard: every question starts with the stored answer ("No" where none is stored),
// Finish stores the answers as they stand at the end, Cancel stores nothing.
#include "library/kvprompt.h"
#include "shell/kvregionwizard.h"
#include "support/kvtestmain.h"

#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>

namespace {

using Answers = QList<bool>; // radar, laser, jammer

// Each key defaults to false, so a key never stored reads as No. The list order (radar, laser,
// jammer) is the order that run() compares against its "shown" and "expected" columns.
Answers storedAnswers()
{
    const QSettings s;
    return {s.value(kvRegionWizard::KeyRadar, false).toBool(),
            s.value(kvRegionWizard::KeyLaser, false).toBool(),
            s.value(kvRegionWizard::KeyJammer, false).toBool()};
}

// List index i holds the page with id i + 1 (pages() checks page(1) to page(3)), which is why
// run() looks up question page n as pages.at(n - 1).
QList<kvRegionQuestionPage *> questionPages(kvRegionWizard *w)
{
    return {w->radarPage(), w->laserPage(), w->jammerPage()};
}

} // namespace

class TestKvRegionWizard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void run_data();
    void run();
    void pages();
};

// Clearing the settings before every row makes an empty "stored" column really mean that nothing
// is stored.
void TestKvRegionWizard::init()
{
    QSettings().clear();
}

void TestKvRegionWizard::cleanup()
{
    // The runner that run() installs captures that row's locals by reference, so it must not stay
    // installed once the row has returned.
    kvprompt::setDialogRunner({});
}

void TestKvRegionWizard::run_data()
{
    // When this is non-empty it holds three values in Answers order, written to the three keys
    // before the wizard is built.
    QTest::addColumn<QVariantList>("stored"); // empty: nothing stored
    // Steps on the question pages: "y1" answers Yes on page 1, "n2" No on page 2.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("finish");
    // Records which answer is checked on each question page right after restart(), before any step
    // is taken.
    QTest::addColumn<Answers>("shown"); // the answers the pages start with
    QTest::addColumn<Answers>("expected");

    // With nothing stored and no step taken, each page starts on No and Finish stores three Nos.
    QTest::newRow("first run, untouched")
        << QVariantList() << QStringList() << true << Answers{false, false, false}
        << Answers{false, false, false};
    // "y2" answers Yes on the laser page, and "back" returns to page 1. Finish then walks forward
    // again without clicking, so the Yes stays: {false, true, false}.
    QTest::newRow("yes on 2, back to 1")
        << QVariantList() << QStringList{"y2", "back"} << true << Answers{false, false, false}
        << Answers{false, true, false};
    QTest::newRow("second run keeps stored answers")
        << QVariantList{true, false, true} << QStringList() << true << Answers{true, false, true}
        << Answers{true, false, true};
    // Only the jammer answer changes from the stored Yes to No; the other two stored Yeses stand.
    QTest::newRow("second run, one changed")
        << QVariantList{true, true, true} << QStringList{"n3"} << true << Answers{true, true, true}
        << Answers{true, true, false};
    // All three answers change on the pages, but the Cancel leaves the stored {true, false, true}
    // as it was.
    QTest::newRow("cancel after changes")
        << QVariantList{true, false, true} << QStringList{"n1", "y2", "n3"} << false
        << Answers{true, false, true} << Answers{true, false, true};
    QTest::newRow("cancel on first run")
        << QVariantList() << QStringList{"y1"} << false << Answers{false, false, false}
        << Answers{false, false, false};
}

// Nothing in this test shows the wizard. The runner drives it by calls and reports its result as
// runDialog's. Any failed check inside the runner returns Rejected early, so it shows up as a
// mismatch on the result or on "seen".
void TestKvRegionWizard::run()
{
    QFETCH(QVariantList, stored);
    QFETCH(QStringList, steps);
    QFETCH(bool, finish);
    QFETCH(Answers, shown);
    QFETCH(Answers, expected);

    {
        QSettings s;
        if (!stored.isEmpty()) {
            s.setValue(kvRegionWizard::KeyRadar, stored.at(0));
            s.setValue(kvRegionWizard::KeyLaser, stored.at(1));
            s.setValue(kvRegionWizard::KeyJammer, stored.at(2));
        }
        // The wizard is only built once this flag is set. The cancel rows check that it is still
        // true afterwards, so Cancel does not clear it.
        s.setValue("korvanedesktop_runregionwizard", true);
    }

    Answers seen;
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        auto *wizard = qobject_cast<kvRegionWizard *>(dialog);
        if (!wizard)
            return int(QDialog::Rejected);
        // restart() puts the wizard back on its start page (id 0) and initializes the pages as
        // showing it would, so the checked buttons reflect the stored answers.
        wizard->restart();
        const QList<kvRegionQuestionPage *> pages = questionPages(wizard);
        for (kvRegionQuestionPage *page : pages) {
            // Exactly one of the two answers is checked.
            if (page->yesButton()->isChecked() == page->noButton()->isChecked())
                return int(QDialog::Rejected);
            seen << page->yesButton()->isChecked();
        }
        // Moves from the intro page (id 0) to the radar question (id 1).
        wizard->next(); // to the first question
        for (const QString &step : steps) {
            if (step == "back") {
                wizard->back();
                continue;
            }
            // "n3" gives page 3. next() is called until that id is reached. After a "back", a step
            // for an earlier page does not move the wizard, and the check below then catches it.
            const int page = step.mid(1).toInt();
            while (wizard->currentId() < page)
                wizard->next();
            auto *current = qobject_cast<kvRegionQuestionPage *>(wizard->currentPage());
            // Guards that page id n really is the nth question page, so a click lands on the
            // answer the row intends.
            if (current != pages.at(page - 1))
                return int(QDialog::Rejected);
            (step.startsWith('y') ? current->yesButton() : current->noButton())->click();
        }
        // The Cancel path. reject() sets the Rejected result without running saveRegionAnswers, so
        // nothing is stored.
        if (!finish) {
            wizard->reject();
            return wizard->result();
        }
        // Id 4 is the last of pageIds 0..4. accept() is only reached from there, as Finish would
        // be.
        while (wizard->currentId() < 4)
            wizard->next();
        wizard->accept();
        return wizard->result();
    });

    kvRegionWizard wizard;
    QSignalSpy updated(&wizard, &kvRegionWizard::regionInfoUpdated);
    // Goes through the runner installed above, not a real modal exec.
    const int result = kvprompt::runDialog(&wizard);
    // What the callers do with the result.
    if (result == QDialog::Accepted)
        wizard.saveRegionAnswers();

    // "seen" only has three entries if every page passed the one-checked rule.
    QCOMPARE(seen, shown);
    QCOMPARE(result, finish ? int(QDialog::Accepted) : int(QDialog::Rejected));
    // The spy covers both runDialog and the save that follows it. A single emission is expected on
    // Finish and none on Cancel.
    QCOMPARE(updated.size(), finish ? 1 : 0);
    QCOMPARE(storedAnswers(), expected);
    if (!finish) {
        const QSettings s;
        // After Cancel, the radar key exists only when this row wrote it, so Cancel never writes
        // an answer.
        QCOMPARE(s.contains(kvRegionWizard::KeyRadar), !stored.isEmpty());
        QCOMPARE(s.value("korvanedesktop_runregionwizard"), QVariant(true));
    }
}

// Checks the wizard's fixed layout, then steps through ids 0 to 4 with next(), one page per step.
void TestKvRegionWizard::pages()
{
    kvRegionWizard wizard;
    QCOMPARE(wizard.objectName(), QString("regionWizard"));
    QCOMPARE(wizard.windowTitle(), QString("Update Settings"));
    QCOMPARE(wizard.pageIds(), (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(wizard.buttonText(QWizard::NextButton), QString("Next"));
    QCOMPARE(wizard.buttonText(QWizard::BackButton), QString("Back"));
    QCOMPARE(wizard.buttonText(QWizard::FinishButton), QString("Finish"));
    QCOMPARE(wizard.buttonText(QWizard::CancelButton), QString("Cancel"));
    QCOMPARE(wizard.palette().color(QPalette::Window), QColor(203, 212, 216));
    QCOMPARE(wizard.page(1), wizard.radarPage());
    QCOMPARE(wizard.page(2), wizard.laserPage());
    QCOMPARE(wizard.page(3), wizard.jammerPage());

    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    // Images are written only when KV_SNAPSHOT_DIR is set, one file per page id.
    const QString dir = qEnvironmentVariable("KV_SNAPSHOT_DIR");
    for (int id = 0; id < 5; ++id) {
        QCOMPARE(wizard.currentId(), id);
        if (!dir.isEmpty())
            wizard.grab().save(QString("%1/kvregionwizard_%2.png").arg(dir).arg(id));
        wizard.next();
    }
}

KV_TEST_MAIN(TestKvRegionWizard)
#include "tst_kvregionwizard.moc"
