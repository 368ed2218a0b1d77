// A USB key's question answered after the world it asked about has moved: the key pulled out and
// another plugged in while its box is open, a close of the library under way, or the window's own
// import and another program keeping that close from happening. An answer acts on the key and
// the library it asked about: a key plugged in since gets nothing bound or registered to it and
// is asked its own question; an answer that waited for a close still runs once the close has
// happened, after the close's last box and never inside one. The boxes and dialogs are the real
// ones, clicked through their windows; the files and the known-devices registry are read back
// on the test's own connection.
#include "devicelink/device_api.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/kvpreferencesdialog.h"
#include "shell/kvvehicledatadialog.h"
#include "support/importhold.h"
#include "support/keydesk.h"
#include "support/kvtestmain.h"
#include "support/lockingprocess.h"
#include "support/modaldriver.h"
#include "support/shownboxes.h"
#include "support/tripedits.h"
#include "support/windowtexts.h"
#include "views/kvmileagelogview.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <optional>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;
constexpr int LogTrips = 2000;
constexpr int RemarksColumn = 22;
// Longer than the window waits before it tries a waiting change again.
constexpr int LaterMs = 150;

const QString QuitWhileBusy = QStringLiteral("Quitting Korvane Desktop now might result in loss");

// True once a while has passed after it was made: a change that waits for the library has had
// its chance to run by then.
class Later
{
public:
    Later()
    {
        QTimer::singleShot(LaterMs, [due = m_due] { *due = true; });
    }
    bool due() const { return *m_due; }

private:
    std::shared_ptr<bool> m_due = std::make_shared<bool>(false);
};

QString matchedId(const QString &path)
{
    return storedOn(path, QStringLiteral("SELECT value FROM settings WHERE name='%1'")
                              .arg(QLatin1String(kvdb::KeyMatchedId)));
}

QString tripCount(const QString &path)
{
    return storedOn(path, QStringLiteral("SELECT count(*) FROM records"));
}

// A close during the window's import, one step of the user at a time: the key plugged in while
// the close asks about the import, the key's question answered, then "Close anyhow" (the import
// let go first). Returns the next step; 3 once "Close anyhow" was clicked.
int closeAnyhowAfterTheKeysAnswer(int step, Desk &desk, const QString &key, const QString &question,
                                  const QString &answer, ImportHold &hold)
{
    switch (step) {
    case 0:
        if (!shownBox(CloseDuringImport))
            return step;
        return desk.plugKey(key) ? 1 : -1;
    case 1:
        if (QMessageBox *box = shownBox(question)) {
            clickBoxButton(box, answer);
            return 2;
        }
        return step;
    case 2:
        if (shownBox(question))
            return step;
        if (QMessageBox *box = shownBox(CloseDuringImport)) {
            hold.release();
            clickBoxButton(box, QStringLiteral("Close anyhow"));
            return 3;
        }
        return step;
    default:
        return step;
    }
}

} // namespace

class TestWindowDeviceAnswers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void keySwappedWhileItsQuestionIsOpen_data();
    void keySwappedWhileItsQuestionIsOpen();
    void newLibraryOnlyForItsKey_data();
    void newLibraryOnlyForItsKey();
    void answerWaitingForTheCloseRunsAfterIt_data();
    void answerWaitingForTheCloseRunsAfterIt();
    void answerWaitsForTheClosesLastBox();
    void newestAnswerAboutAKeyStands();
    void waitedYesKeepsTheLibraryChosenSince();
    void answerRunsWhenTheQuitIsCalledOff();

private:
    // Library A, bound to neither key, and B, the second key's (registered to it, driver Bert).
    void twoLibraries();
    std::optional<QTemporaryDir> m_dir;
    QString m_a;
    QString m_b;
};

void TestWindowDeviceAnswers::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    startKeyStory();
}

void TestWindowDeviceAnswers::cleanup()
{
    endKeyStory();
}

void TestWindowDeviceAnswers::twoLibraries()
{
    m_a = buildBoundLibrary(m_dir->filePath(QStringLiteral("anna.kvdl")), OtherId,
                            QStringLiteral("Anna"), QStringLiteral("A trips"));
    m_b = buildBoundLibrary(m_dir->filePath(QStringLiteral("bert.kvdl")), SecondKeyId,
                            QStringLiteral("Bert"), QStringLiteral("B holidays"));
    QVERIFY(!m_a.isEmpty() && !m_b.isEmpty());
    registerDevice(2, SecondKeyId, m_b, QStringLiteral("Bert"), QString(), QString(), QString());
}

void TestWindowDeviceAnswers::keySwappedWhileItsQuestionIsOpen_data()
{
    QTest::addColumn<QString>("answer");    // clicked in the first key's box
    QTest::addColumn<QString>("secondYes"); // the second key's "Yes": "before" or "after" that
                                            // click, or "never"
    QTest::newRow("Use current database, second key not answered") << "Use current database"
                                                                   << "never";
    QTest::newRow("Use current database, then the second key's Yes") << "Use current database"
                                                                     << "after";
    QTest::newRow("the second key's Yes, then Cancel") << "Cancel"
                                                       << "before";
}

// Library A is open; an unknown key is plugged in and its "does not belong" box is open when the
// key is pulled out and a second key, registered to library B, is plugged in; the second key is
// asked its own question. The first box's answer acts on the first key, which has gone: nothing is
// bound or registered to the second key (the registry keeps it with B), A is closed as for a key
// that went, and the second key's "Yes" opens B whenever it was given.
void TestWindowDeviceAnswers::keySwappedWhileItsQuestionIsOpen()
{
    QFETCH(QString, answer);
    QFETCH(QString, secondYes);
    twoLibraries();
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));

    int stage = 0;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
            if (shownBox(LibraryMismatch))
                stage = desk.swapKey(SecondKeyId) ? 1 : -1;
            return;
        case 1:
            if (QMessageBox *box = shownBox(OpenKeysLibrary)) {
                if (secondYes == "before")
                    clickBoxButton(box, QStringLiteral("Yes"));
                stage = 2;
            }
            return;
        case 2:
            if (secondYes == "before" && shownBox(OpenKeysLibrary))
                return;
            if (QMessageBox *box = shownBox(LibraryMismatch)) {
                clickBoxButton(box, answer);
                stage = 3;
            }
            return;
        case 3:
            if (shownBox(LibraryMismatch))
                return;
            if (secondYes == "after") {
                if (QMessageBox *box = shownBox(OpenKeysLibrary)) {
                    clickBoxButton(box, QStringLiteral("Yes"));
                    stage = 4;
                }
            } else {
                stage = 4;
            }
            return;
        default:
            return;
        }
    });
    QVERIFY(desk.plugKey(KeyId));
    QTRY_COMPARE_WITH_TIMEOUT(stage, 4, Wait);
    const bool opensB = secondYes != "never";
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), opensB ? m_b : QString(), Wait);
    // Not answered, the second key's question is still there to be answered.
    QCOMPARE(shownBox(OpenKeysLibrary) != nullptr, !opensB);
    desk.window.reset();

    QCOMPARE(registeredDriver(SecondKeyId), m_b + QStringLiteral(" Bert"));
    QCOMPARE(registeredDriver(KeyId), QString());
    QCOMPARE(matchedId(m_a), OtherId);
    QCOMPARE(matchedId(m_b), SecondKeyId);
}

void TestWindowDeviceAnswers::newLibraryOnlyForItsKey_data()
{
    QTest::addColumn<bool>("secondYes"); // the second key's "Yes" clicked while the dialog is open
    QTest::newRow("second key not answered") << false;
    QTest::newRow("second key's Yes") << true;
}

// "Create new database" for an unknown key: while the new library's vehicle-data dialog is open,
// the key is pulled out and a second key, registered to library B, plugged in. Save creates
// nothing for a key that has gone, and says so; the second key keeps B, and its "Yes" given
// meanwhile opens B once the dialog is closed.
void TestWindowDeviceAnswers::newLibraryOnlyForItsKey()
{
    QFETCH(bool, secondYes);
    twoLibraries();
    const QString created = m_dir->filePath(QStringLiteral("new.kvdl"));
    QueuedFiles files;
    files.queued << created;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));

    int stage = 0;
    QString openUnderDialog = QStringLiteral("<not seen>");
    ModalDriver driver([&] {
        auto *registration =
            qobject_cast<kvDeviceRegistration *>(QApplication::activeModalWidget());
        switch (stage) {
        case 0:
            if (QMessageBox *box = shownBox(LibraryMismatch)) {
                clickBoxButton(box, QStringLiteral("Create new database"));
                stage = 1;
            }
            return;
        case 1:
            if (!registration || !registration->isVisible())
                return;
            for (const char *field :
                 {"lineEditOwner", "lineEditCarBrand", "lineEditCarType", "lineEditCarLicense"})
                registration->findChild<QLineEdit *>(field)->setText(QStringLiteral("Carla"));
            stage = desk.swapKey(SecondKeyId) ? 2 : -1;
            return;
        case 2:
            if (QMessageBox *box = shownBox(OpenKeysLibrary)) {
                if (secondYes)
                    clickBoxButton(box, QStringLiteral("Yes"));
                stage = 3;
            }
            return;
        case 3:
            if (!registration || (secondYes && shownBox(OpenKeysLibrary)))
                return;
            openUnderDialog = window.openLibrary();
            clickThroughWindow(registration->findChild<QPushButton *>("pushButtonSave"));
            stage = 4;
            return;
        case 4:
            if (QMessageBox *box = shownBox(NewLibraryDeviceGone)) {
                clickBoxButton(box, QStringLiteral("Ok"));
                stage = 5;
            }
            return;
        default:
            return;
        }
    });
    QVERIFY(desk.plugKey(KeyId));
    QTRY_COMPARE_WITH_TIMEOUT(stage, 5, Wait);
    // The second key's answer waited for the dialog.
    QCOMPARE(openUnderDialog, QString());
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), secondYes ? m_b : QString(), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    desk.window.reset();

    QVERIFY(!QFile::exists(created));
    QCOMPARE(registeredDriver(SecondKeyId), m_b + QStringLiteral(" Bert"));
    QCOMPARE(registeredDriver(KeyId), QString());
    QCOMPARE(matchedId(m_b), SecondKeyId);
}

void TestWindowDeviceAnswers::answerWaitingForTheCloseRunsAfterIt_data()
{
    QTest::addColumn<QString>("key");      // plugged in while the close asks about the import
    QTest::addColumn<QString>("question"); // its question
    QTest::addColumn<QString>("answer");   // clicked in it
    QTest::newRow("registered key, Yes") << SecondKeyId << OpenKeysLibrary << "Yes";
    QTest::newRow("unknown key, Open other database")
        << KeyId << LibraryMismatch << "Open other database";
    QTest::newRow("unknown key, Create new database")
        << KeyId << LibraryMismatch << "Create new database";
}

// File > Close while the window imports a log of 2,000 trips into library A: the question about
// the import is open when a key is plugged in and its question answered. "Close anyhow" closes A
// without the log; then the key's answer runs: "Yes" opens the key's library B, "Open other
// database" and "Create new database" show their file dialog. The user is never left without a
// library and without a word.
void TestWindowDeviceAnswers::answerWaitingForTheCloseRunsAfterIt()
{
    QFETCH(QString, key);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    twoLibraries();
    QueuedFiles files;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    kvImportRecords *importer = window.importer();
    // Held with a tenth of its rows written, until "Close anyhow".
    ImportHold hold(importer, 10);
    QVERIFY(startHeldImport(window, hold, files,
                            writeKeyLog(m_dir->filePath("log.bin"), tripsKeyLog(LogTrips)), Wait));
    const int fileDialogsBefore = files.asked;

    int stage = 0;
    ModalDriver driver(
        [&] { stage = closeAnyhowAfterTheKeysAnswer(stage, desk, key, question, answer, hold); });
    window.closeLibraryAction->trigger();
    QCOMPARE(stage, 3);
    QTRY_VERIFY_WITH_TIMEOUT(!importer->isRunning(), Wait);
    QVERIFY(!importer->importSucceeded());
    if (answer == "Yes") {
        QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), m_b, Wait);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(files.asked, fileDialogsBefore + 1, Wait);
        QCOMPARE(window.openLibrary(), QString());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    desk.window.reset();
    QCOMPARE(tripCount(m_a), QStringLiteral("3"));
    QCOMPARE(registeredDriver(SecondKeyId), m_b + QStringLiteral(" Bert"));
}

// The window imports into library A with notes typed while another program reads the file; File >
// Close asks about the import, and meanwhile an unknown key is plugged in and its "does not
// belong" box answered Cancel, which waits. "Close anyhow" cannot close A now (its notes could not
// be saved) and says so: the key's answer does not run inside that box. It runs after it, and asks
// about the import itself; kept, the import lands whole once the other program lets go, and the
// notes are saved with the close.
void TestWindowDeviceAnswers::answerWaitsForTheClosesLastBox()
{
    twoLibraries();
    QueuedFiles files;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    const int trip = storedOn(m_a, "SELECT min(id) FROM records").toInt();
    QVERIFY(type(window.mileageLogView, trip, RemarksColumn, QStringLiteral("to Utrecht")));
    kvImportRecords *importer = window.importer();
    ImportHold hold(importer, 10);
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    QVERIFY(startHeldImport(window, hold, files,
                            writeKeyLog(m_dir->filePath("log.bin"), tripsKeyLog(LogTrips)), Wait));
    LockingProcess other(m_a);
    QVERIFY(other.take(LockingProgram::Lock::Read));

    int stage = 0;
    bool askedInsideTheBox = false;
    bool later = false;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
        case 1:
        case 2:
            stage = closeAnyhowAfterTheKeysAnswer(stage, desk, KeyId, LibraryMismatch,
                                                  QStringLiteral("Cancel"), hold);
            return;
        case 3:
            // Whatever would run once this box's loop is reached has run when the marker has.
            if (shownBox(CannotCloseDuringImport)) {
                QTimer::singleShot(0, [&later] { later = true; });
                stage = 4;
            }
            return;
        case 4:
            if (!later)
                return;
            if (QMessageBox *inside = shownBox(CloseDuringImport)) {
                askedInsideTheBox = true;
                clickBoxButton(inside, QStringLiteral("Cancel"));
                return;
            }
            clickBoxButton(shownBox(CannotCloseDuringImport), QStringLiteral("Ok"));
            stage = 5;
            return;
        case 5:
            // The key's answer, after the box: its own question about the import.
            if (QMessageBox *box = shownBox(CloseDuringImport)) {
                clickBoxButton(box, QStringLiteral("Cancel"));
                stage = 6;
            }
            return;
        default:
            return;
        }
    });
    window.closeLibraryAction->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(stage == 6 || askedInsideTheBox, Wait);
    QVERIFY(!askedInsideTheBox);
    QCOMPARE(window.openLibrary(), m_a);
    other.letGo();
    QVERIFY(finished.wait(Wait));
    QVERIFY(importer->importSucceeded());
    QVERIFY(window.libraryClose());
    QCOMPARE(tripCount(m_a), QString::number(3 + LogTrips));
    QCOMPARE(storedOn(m_a, QStringLiteral("SELECT remarks FROM records WHERE id=%1").arg(trip)),
             QStringLiteral("to Utrecht"));
}

// Preferences open on library A; an unknown key is plugged in and its "does not belong" box
// answered Cancel, which waits for Preferences. The key is pulled out and plugged in again, and
// this time "Use current database" binds A to it. That newest answer stands: Preferences' OK
// leaves A open and bound to the key, not closed by the older Cancel.
void TestWindowDeviceAnswers::newestAnswerAboutAKeyStands()
{
    twoLibraries();
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));

    int stage = 0;
    ModalDriver driver([&] {
        auto *preferences = qobject_cast<kvPreferencesDialog *>(QApplication::activeModalWidget());
        switch (stage) {
        case 0:
            if (preferences && preferences->isVisible())
                stage = desk.plugKey(KeyId) ? 1 : -1;
            return;
        case 1:
            if (answerBox(LibraryMismatch, QStringLiteral("Cancel")))
                stage = 2;
            return;
        case 2:
            if (preferences)
                stage = desk.swapKey(KeyId) ? 3 : -1;
            return;
        case 3:
            if (answerBox(LibraryMismatch, QStringLiteral("Use current database")))
                stage = 4;
            return;
        case 4:
            if (!preferences)
                return;
            clickThroughWindow(preferences->findChild<QPushButton *>(QStringLiteral("pushButton")));
            stage = 5;
            return;
        default:
            return;
        }
    });
    window.openPreferencesDialog();
    QCOMPARE(stage, 5);
    const Later later;
    QTRY_VERIFY_WITH_TIMEOUT(later.due(), Wait);
    QCOMPARE(window.openLibrary(), m_a);
    QVERIFY(!QApplication::activeModalWidget());
    desk.window.reset();
    QCOMPARE(matchedId(m_a), KeyId);
    QCOMPARE(registeredDriver(KeyId), m_a + QStringLiteral(" Anna"));
}

// The window imports into library A; File > Open, library C chosen, asks about the import; the
// second key (registered to B) is plugged in meanwhile and its "Yes" waits. "Close anyhow": C
// opens and asks its own question about the key, answered "Use current database". The waiting
// Yes was asked about A: it does not take the user away from C, just bound to the key.
void TestWindowDeviceAnswers::waitedYesKeepsTheLibraryChosenSince()
{
    twoLibraries();
    const QString c = buildBoundLibrary(m_dir->filePath(QStringLiteral("carla.kvdl")), OtherId,
                                        QStringLiteral("Carla"), QStringLiteral("C work"));
    QVERIFY(!c.isEmpty());
    QueuedFiles files;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    ImportHold hold(window.importer(), 10);
    QVERIFY(startHeldImport(window, hold, files,
                            writeKeyLog(m_dir->filePath("log.bin"), tripsKeyLog(LogTrips)), Wait));
    // File > Open chooses C.
    files.queued << c;

    int stage = 0;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
        case 1:
        case 2:
            stage = closeAnyhowAfterTheKeysAnswer(stage, desk, SecondKeyId, OpenKeysLibrary,
                                                  QStringLiteral("Yes"), hold);
            return;
        case 3:
            if (answerBox(LibraryMismatch, QStringLiteral("Use current database")))
                stage = 4;
            return;
        default:
            return;
        }
    });
    window.openLibraryAction->trigger();
    QCOMPARE(stage, 4);
    const Later later;
    QTRY_VERIFY_WITH_TIMEOUT(later.due(), Wait);
    QCOMPARE(window.openLibrary(), c);
    QVERIFY(!QApplication::activeModalWidget());
    desk.window.reset();
    QCOMPARE(matchedId(c), SecondKeyId);
    QCOMPARE(registeredDriver(SecondKeyId), c + QStringLiteral(" Carla"));
    QCOMPARE(tripCount(m_a), QStringLiteral("3"));
}

// The window imports into library A; File > Quit asks whether to quit while it is busy, and
// meanwhile an unknown key is plugged in and "Create new database" answered. "Cancel" calls the
// quit off: the answer runs then, asking about the import as a close does, and after "Close
// anyhow" the new library's file dialog comes.
void TestWindowDeviceAnswers::answerRunsWhenTheQuitIsCalledOff()
{
    twoLibraries();
    QueuedFiles files;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(m_a));
    ImportHold hold(window.importer(), 10);
    QVERIFY(startHeldImport(window, hold, files,
                            writeKeyLog(m_dir->filePath("log.bin"), tripsKeyLog(LogTrips)), Wait));
    const int fileDialogsBefore = files.asked;

    int stage = 0;
    ModalDriver driver([&] {
        switch (stage) {
        case 0:
            if (shownBox(QuitWhileBusy))
                stage = desk.plugKey(KeyId) ? 1 : -1;
            return;
        case 1:
            if (answerBox(LibraryMismatch, QStringLiteral("Create new database")))
                stage = 2;
            return;
        case 2:
            if (shownBox(LibraryMismatch))
                return;
            if (answerBox(QuitWhileBusy, QStringLiteral("Cancel")))
                stage = 3;
            return;
        case 3:
            if (QMessageBox *box = shownBox(CloseDuringImport)) {
                hold.release();
                clickBoxButton(box, QStringLiteral("Close anyhow"));
                stage = 4;
            }
            return;
        default:
            return;
        }
    });
    window.quitAction->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(stage, 4, Wait);
    QTRY_COMPARE_WITH_TIMEOUT(files.asked, fileDialogsBefore + 1, Wait);
    QCOMPARE(window.openLibrary(), QString());
    QVERIFY(window.deviceApi()->isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    desk.window.reset();
    QCOMPARE(tripCount(m_a), QStringLiteral("3"));
}

KV_TEST_MAIN(TestWindowDeviceAnswers)
#include "tst_window_device_answers.moc"
