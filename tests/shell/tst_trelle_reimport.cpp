// A Trelle unit pulled out after its log was imported but before the log was erased keeps the
// log; plugged in again, it offers the same log. The user is asked before it is imported a
// second time, in the real main window over a simulated unit, as for the Lumet and the key.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "support/e2ewindow.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/panelprobe.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/shownboxes.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"
#include "support/windowsetup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace kvtest;

namespace {

constexpr int Wait = 60000;
constexpr int LogBlock = 10;

const QString LostText =
    QStringLiteral("The connection with the Korvane device was lost before the current operation "
                   "was finished.");
const QString ImportedBeforeText = QStringLiteral(
    "The log data stored on this Trelle has already been imported. Importing the log data again "
    "could create duplicate entries.\n\nDo you want to proceed anyhow?");

// The window with a Trelle unit that holds a log of three trips and an alert, and a library
// made for it.
struct Desk
{
    QTemporaryDir dir;
    std::shared_ptr<SimBridgeBackend> backend;
    std::shared_ptr<SimulatedTrelleUnit> unit = trelleUnitWithLog(trelleLog());
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<E2eWindow> window;
    QSemaphore unitGone;

    explicit Desk(E2ePrompts &prompts)
    {
        // The postal codes of the trips' town, as an installation has them.
        if (!buildPostalCodeDatabase(dir.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                     numberedRows({{1000, 2000}})))
            return;
        FakeVolumeSource *volumes = nullptr;
        KorvaneDesktopSetup setup = e2eWindowSetup(dir.path());
        backend = std::static_pointer_cast<SimBridgeBackend>(setup.bridgeBackend);
        window = startE2eWindow(setup, &volumes);
        if (!plug())
            return;
        const QString path = dir.filePath(QStringLiteral("Trelle.kvdl"));
        window->newLibrary(prompts, path, path);
    }

    // Plugs the unit in (the second time freshly powered) and waits until its log can be
    // imported.
    bool plug()
    {
        if (bridge)
            unit->powerOn();
        bridge = backend->plug(Device_Api::TrellePortDescription, unit);
        return QTest::qWaitFor([this] { return panel() && panelEnabled(panel(), "syncLog"); },
                               Wait);
    }
    Device_Base *panel() const { return window ? window->panel() : nullptr; }
    bool importLog() const
    {
        auto *button = panel() ? panel()->findChild<QPushButton *>("syncLog") : nullptr;
        if (!button || !button->isEnabled())
            return false;
        QTest::mouseClick(button, Qt::LeftButton);
        return true;
    }
    int trips() const { return window->tripRows().size(); }
    bool libraryMenuUnlocked() const
    {
        return window->newLibraryAction->isEnabled() && window->libraryInfo.isOpen();
    }

    // Imports the log, the unit pulled out once the rows are being written: the import ends
    // whole, the log stays on the unit.
    void importAndPullBeforeErase()
    {
        QVERIFY(panel());
        // The import waits, once it has begun, until the window has seen the unit go.
        const QMetaObject::Connection pull = QObject::connect(
            window->importer(), &kvImportRecords::importStart, window->importer(),
            [this] {
                backend->unplug(bridge);
                unitGone.acquire();
            },
            Qt::DirectConnection);
        const auto resume = qScopeGuard([this, pull] {
            QObject::disconnect(pull);
            unitGone.release();
        });
        QSignalSpy finished(window->importer(), &kvImportRecords::importFinished);
        QVERIFY(importLog());
        QTRY_VERIFY_WITH_TIMEOUT(!panel(), Wait);
        QVERIFY(window->importer()->isRunning());
        QObject::disconnect(pull);
        unitGone.release();
        QVERIFY(finished.wait(Wait) || !finished.isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(trips(), 3, Wait);
        QTRY_VERIFY(libraryMenuUnlocked());
        QCOMPARE(unit->eraseCount(LogBlock), 0);
    }
};

} // namespace

class TestTrelleReimport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void logKeptByAPulledUnitIsAskedFor();
    void unitPulledWhileTheRealQuestionIsOpen();
};

void TestTrelleReimport::init()
{
    settingsOfReturningUser();
}

void TestTrelleReimport::cleanup()
{
    QSettings().clear();
}

void TestTrelleReimport::logKeptByAPulledUnitIsAskedFor()
{
    E2ePrompts prompts;
    Desk desk(prompts);
    desk.importAndPullBeforeErase();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(prompts.asked, QStringList{LostText});

    // Back again with the same log: asked first, and "No" leaves library and unit as they are.
    QVERIFY(desk.plug());
    prompts.answers = {0};
    QVERIFY(desk.importLog());
    QTRY_COMPARE_WITH_TIMEOUT(prompts.asked, (QStringList{LostText, ImportedBeforeText}), Wait);
    QTRY_VERIFY(!desk.panel()->isBusy());
    QCOMPARE(desk.trips(), 3);
    QVERIFY(desk.libraryMenuUnlocked());
    QVERIFY(desk.unit->block(LogBlock) == trelleLog());
    QCOMPARE(desk.unit->eraseCount(LogBlock), 0);

    // Asked again, "Yes" imports the log once more, and now it is erased.
    prompts.answers = {1};
    QTRY_VERIFY(panelEnabled(desk.panel(), "syncLog"));
    QVERIFY(desk.importLog());
    QTRY_COMPARE_WITH_TIMEOUT(desk.trips(), 6, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(desk.unit->eraseCount(LogBlock), 1, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!desk.panel()->isBusy(), Wait);
    QCOMPARE(prompts.asked, (QStringList{LostText, ImportedBeforeText, ImportedBeforeText}));
}

// The question is a real box, open while the unit is pulled out again: the window tells of the
// lost unit, and an answer given afterwards imports nothing.
void TestTrelleReimport::unitPulledWhileTheRealQuestionIsOpen()
{
    E2ePrompts prompts;
    Desk desk(prompts);
    desk.importAndPullBeforeErase();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(desk.plug());

    // From here on the boxes are real ones; every box but the question is closed as a user
    // would, by its button.
    kvprompt::setAnswerer({});
    // Whatever is left when the test ends does not wait for a user.
    const auto answerAgain =
        qScopeGuard([] { kvprompt::setAnswerer([](const kvPromptRequest &) { return 0; }); });
    QStringList shown;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&shown] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box->text() == ImportedBeforeText)
            return;
        shown << box->text();
        box->buttons().first()->click();
    });
    closer.start();

    QVERIFY(desk.importLog());
    QPointer<QMessageBox> question;
    QTRY_VERIFY_WITH_TIMEOUT((question = kvtest::shownBox(ImportedBeforeText)), Wait);
    QCOMPARE(question->text(), ImportedBeforeText);

    desk.backend->unplug(desk.bridge);
    QTRY_VERIFY_WITH_TIMEOUT(!desk.panel(), Wait);
    QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList{LostText}, Wait);
    QTRY_VERIFY(desk.libraryMenuUnlocked());

    // "Yes" on a question whose unit is gone starts nothing: an import would have begun
    // within the click.
    QSignalSpy started(desk.window->importer(), &kvImportRecords::importStart);
    if (question && question->isVisible()) {
        QAbstractButton *yes = nullptr;
        for (QAbstractButton *button : question->buttons()) {
            if (button->text() == QStringLiteral("Yes"))
                yes = button;
        }
        QVERIFY(yes);
        yes->click();
    }
    QVERIFY(!desk.window->importer()->isRunning());
    QTRY_VERIFY(question.isNull() || !question->isVisible());
    QCOMPARE(started.size(), 0);
    QCOMPARE(desk.trips(), 3);
    QVERIFY(desk.libraryMenuUnlocked());
    closer.stop();
}

KV_TEST_MAIN(TestTrelleReimport)
#include "tst_trelle_reimport.moc"
