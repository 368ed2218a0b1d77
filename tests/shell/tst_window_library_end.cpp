// A USB key plugged in while the user works on the open library: its question is answered with a
// real click while Preferences, the rule editor or the trip information shows that library's
// values, or while the window imports a log into it. The library is neither closed nor replaced
// under the dialog: what the user typed there lands in the library it was read from, the key's
// own library keeps its own values, and the change follows once the dialog is closed. During the
// window's own import, an answer that closes the library asks first, as File > Close does. The
// boxes and dialogs are the real ones, running their own loops; the files and the registry are
// read back on the test's own connection.
#include "devicepanels/device_base.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvrulecodes.h"
#include "shell/korvanedesktop.h"
#include "shell/kvapplication.h"
#include "shell/kvpreferencesdialog.h"
#include "support/importhold.h"
#include "support/keydesk.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lockingprocess.h"
#include "support/logrecordbuilder.h"
#include "support/modaldriver.h"
#include "support/shownboxes.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "support/zrtkeyfiles.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogview.h"
#include "views/kvsmartselectiondialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextEdit>

#include <csignal>
#include <functional>
#include <optional>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

constexpr int RemarksColumn = 22;
} // namespace

class TestWindowLibraryEnd : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void dialogFinishesBeforeTheLibraryChanges_data();
    void dialogFinishesBeforeTheLibraryChanges();
    void keysAnswerAsksDuringTheImport_data();
    void keysAnswerAsksDuringTheImport();
    void waitingAnswerGivenUp_data();
    void waitingAnswerGivenUp();
    void closeAnyhowOnlyForAClose_data();
    void closeAnyhowOnlyForAClose();

private:
    // A library of three trips ("trip 1" to "trip 3") bound to the device deviceId, its driver
    // and its smart folder 1 of that name.
    QString library(const QString &deviceId, const QString &driver, const QString &smartFolder);
    std::optional<QTemporaryDir> m_dir;
    int m_count = 0;
};

void TestWindowLibraryEnd::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    startKeyStory();
}

void TestWindowLibraryEnd::cleanup()
{
    endKeyStory();
}

QString TestWindowLibraryEnd::library(const QString &deviceId, const QString &driver,
                                      const QString &smartFolder)
{
    return buildBoundLibrary(m_dir->filePath(QStringLiteral("car%1.kvdl").arg(++m_count)), deviceId,
                             driver, smartFolder);
}

void TestWindowLibraryEnd::dialogFinishesBeforeTheLibraryChanges_data()
{
    QTest::addColumn<QString>("dialog");   // what the user has open
    QTest::addColumn<bool>("keyKnown");    // the key's library is registered (B), or none is
    QTest::addColumn<QString>("question"); // the key's question
    QTest::addColumn<QString>("answer");   // clicked in it
    QTest::addColumn<bool>("endsInB");     // the key's library is open at the end, else none
    QTest::newRow("Preferences, Yes") << "preferences" << true << OpenKeysLibrary << "Yes" << true;
    QTest::newRow("rule editor, Yes") << "rules" << true << OpenKeysLibrary << "Yes" << true;
    QTest::newRow("trip information, Yes") << "trip" << true << OpenKeysLibrary << "Yes" << true;
    QTest::newRow("trip information, unknown key, Cancel")
        << "trip" << false << LibraryMismatch << "Cancel" << false;
    QTest::newRow("Preferences, unknown key, Create new database")
        << "preferences" << false << LibraryMismatch << "Create new database" << false;
}

// Library A is open with a dialog showing its values; the user types into it, plugs in the key
// and answers its question; A is still open while the dialog is, and OK stores what was typed in
// A. Then the key's answer is carried out.
void TestWindowLibraryEnd::dialogFinishesBeforeTheLibraryChanges()
{
    QFETCH(QString, dialog);
    QFETCH(bool, keyKnown);
    QFETCH(QString, question);
    QFETCH(QString, answer);
    QFETCH(bool, endsInB);
    const QString a = library(OtherId, QStringLiteral("Anna"), QStringLiteral("A trips"));
    const QString b = library(KeyId, QStringLiteral("Bert"), QStringLiteral("B holidays"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    const QString bTrips = storedOn(b, "SELECT group_concat(remarks) FROM records");
    if (keyKnown)
        registerDevice(2, KeyId, b, QStringLiteral("Bert"), QString(), QString(), QString());
    // The new library's file dialog, should one come, is cancelled.
    QueuedFiles files;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(a));

    const QString typed = QStringLiteral("Typed by the user");
    int stage = 0;
    QString openUnderDialog;
    ModalDriver driver([&] {
        QWidget *modal = QApplication::activeModalWidget();
        switch (stage) {
        case 0: {
            // The dialog is up: the user types, then plugs in the key.
            QWidget *field = nullptr;
            if (auto *preferences = qobject_cast<kvPreferencesDialog *>(modal))
                field = preferences->findChild<QLineEdit *>("lineEditOwner");
            else if (auto *rules = qobject_cast<kvSmartSelectionDialog *>(modal))
                field = rules->findChild<QLineEdit *>("selectionName");
            else if (auto *trip = qobject_cast<kvGetInfoDialog *>(modal))
                field = trip->findChild<QTextEdit *>("wRemarks");
            if (!field || !modal->isVisible())
                return;
            if (auto *line = qobject_cast<QLineEdit *>(field))
                line->setText(typed);
            else
                static_cast<QTextEdit *>(field)->setPlainText(typed);
            stage = desk.plugKey() ? 1 : -1;
            return;
        }
        case 1:
            if (QMessageBox *box = shownBox(question)) {
                ++stage;
                clickBoxButton(box, answer);
            }
            return;
        case 2: {
            if (shownBox(question))
                return;
            // The answer is given; the dialog is still open, on the library it was read from.
            auto *open = qobject_cast<QDialog *>(modal);
            if (!open || qobject_cast<QMessageBox *>(modal))
                return;
            openUnderDialog = window.openLibrary();
            ++stage;
            const char *ok = qobject_cast<kvPreferencesDialog *>(open)      ? "pushButton"
                             : qobject_cast<kvSmartSelectionDialog *>(open) ? "pushButton_2"
                                                                            : "wOk";
            clickThroughWindow(open->findChild<QPushButton *>(ok));
            return;
        }
        default:
            return;
        }
    });

    QVERIFY(window.mileageLogView);
    if (dialog == "preferences")
        window.openPreferencesDialog();
    else if (dialog == "rules")
        window.editSmartFolder(1);
    else
        window.openTripInfo(0);
    QCOMPARE(stage, 3);
    QCOMPARE(openUnderDialog, a);

    // The answer follows the dialog.
    QTRY_COMPARE_WITH_TIMEOUT(window.openLibrary(), endsInB ? b : QString(), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    desk.window.reset();

    if (dialog == "preferences") {
        QCOMPARE(ownerName(a), typed);
        QCOMPARE(ownerName(b), QStringLiteral("Bert"));
    } else if (dialog == "rules") {
        QCOMPARE(storedOn(a, "SELECT name FROM smartcollections WHERE id=1"), typed);
        QCOMPARE(storedOn(b, "SELECT name FROM smartcollections WHERE id=1"),
                 QStringLiteral("B holidays"));
    } else {
        QCOMPARE(
            storedOn(a,
                     QStringLiteral("SELECT count(*) FROM records WHERE remarks='%1'").arg(typed)),
            QStringLiteral("1"));
        QCOMPARE(storedOn(b, "SELECT group_concat(remarks) FROM records"), bTrips);
    }
    QCOMPARE(registeredDriver(KeyId), keyKnown ? b + QStringLiteral(" Bert") : QString());
}

void TestWindowLibraryEnd::keysAnswerAsksDuringTheImport_data()
{
    QTest::addColumn<QString>("answer");       // to the key's mismatch question
    QTest::addColumn<QString>("importAnswer"); // to the question about the running import
    QTest::newRow("Cancel, keep the import") << "Cancel"
                                             << "Cancel";
    QTest::newRow("Open other database, keep the import") << "Open other database"
                                                          << "Cancel";
    QTest::newRow("Create new database, keep the import") << "Create new database"
                                                          << "Cancel";
    QTest::newRow("Cancel, close anyhow") << "Cancel"
                                          << "Close anyhow";
    QTest::newRow("Open other database, close anyhow") << "Open other database"
                                                       << "Close anyhow";
}

// The window imports a log file of 2,000 trips into library A when a key of another library is
// plugged in and its question answered with one that closes A: the window asks about the import
// first. Keeping the import keeps A open and the import lands whole; "Close anyhow" stops it, and
// A holds none of the log. The next dialog of "Open other database" comes only after a close.
void TestWindowLibraryEnd::keysAnswerAsksDuringTheImport()
{
    QFETCH(QString, answer);
    QFETCH(QString, importAnswer);
    constexpr int LogTrips = 2000;
    const QString a = library(OtherId, QStringLiteral("Anna"), QStringLiteral("A trips"));
    QVERIFY(!a.isEmpty());
    QueuedFiles files;
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(a));
    kvImportRecords *importer = window.importer();
    // Held with a tenth of its rows written, and let go once the user is asked about it.
    ImportHold hold(importer, 10);
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    QVERIFY(startHeldImport(window, hold, files,
                            writeKeyLog(m_dir->filePath("log.bin"), tripsKeyLog(LogTrips)), Wait));
    const int fileDialogsBefore = files.asked;

    QStringList asked;
    ModalDriver driver([&] {
        QMessageBox *box = shownBox(asked.isEmpty() ? LibraryMismatch : CloseDuringImport);
        if (!box || asked.size() >= 2)
            return;
        asked << box->text();
        if (asked.size() == 1) {
            clickBoxButton(box, answer);
        } else {
            hold.release();
            clickBoxButton(box, importAnswer);
        }
    });
    QVERIFY(desk.plugKey());
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 2, Wait);
    QVERIFY(asked.at(1) == CloseDuringImport);

    int trips = 3;
    if (importAnswer == "Cancel") {
        QVERIFY(finished.wait(Wait));
        QVERIFY(importer->importSucceeded());
        QCOMPARE(window.openLibrary(), a);
        trips += LogTrips;
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
        QVERIFY(!importer->importSucceeded());
        QTRY_COMPARE_WITH_TIMEOUT(files.asked - fileDialogsBefore,
                                  answer == "Open other database" ? 1 : 0, Wait);
        QCOMPARE(window.openLibrary(), QString());
    }
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), Wait);
    // Nothing more was asked, and no dialog came for a library that stayed open.
    QCOMPARE(asked.size(), 2);
    if (importAnswer == "Cancel")
        QCOMPARE(files.asked, fileDialogsBefore);
    desk.window.reset();
    QCOMPARE(storedOn(a, "SELECT count(*) FROM records"), QString::number(trips));
}

void TestWindowLibraryEnd::waitingAnswerGivenUp_data()
{
    QTest::addColumn<bool>("bySignal"); // a stop signal comes, else the key is pulled out
    QTest::newRow("key pulled out") << false;
    QTest::newRow("SIGTERM") << true;
}

// The key's "Yes" waits for Preferences to close. The key is pulled out before OK, or a stop
// signal ends Preferences and the application: the answer means nothing any more. Library A
// stays open (what was typed stored in it by OK), or the stop saves A and names it for the next
// start; the key's library is never opened.
void TestWindowLibraryEnd::waitingAnswerGivenUp()
{
    QFETCH(bool, bySignal);
    const QString a = library(OtherId, QStringLiteral("Anna"), QStringLiteral("A trips"));
    const QString b = library(KeyId, QStringLiteral("Bert"), QStringLiteral("B holidays"));
    QVERIFY(!a.isEmpty() && !b.isEmpty());
    registerDevice(2, KeyId, b, QStringLiteral("Bert"), QString(), QString(), QString());
    Desk desk;
    DeskWindow &window = *desk.window;
    kvQuitOnStopSignals(&window);
    QVERIFY(window.libraryOpen(a));

    const QString typed = QStringLiteral("Typed by the user");
    int stage = 0;
    ModalDriver driver([&] {
        auto *preferences = qobject_cast<kvPreferencesDialog *>(QApplication::activeModalWidget());
        if (!preferences || !preferences->isVisible())
            return;
        if (stage == 0) {
            preferences->findChild<QLineEdit *>("lineEditOwner")->setText(typed);
            stage = desk.plugKey() ? 1 : -1;
        } else if (stage == 1) {
            if (QMessageBox *box = shownBox(OpenKeysLibrary)) {
                stage = 2;
                clickBoxButton(box, QStringLiteral("Yes"));
            }
        } else if (stage == 2 && !shownBox(OpenKeysLibrary)) {
            stage = 3;
            if (bySignal)
                std::raise(SIGTERM);
            else
                desk.unplugKey();
        } else if (stage == 3 && !bySignal && !window.panel()) {
            stage = 4;
            clickThroughWindow(preferences->findChild<QPushButton *>("pushButton"));
        }
    });

    if (bySignal) {
        QTimer::singleShot(0, &window, &KorvaneDesktop::openPreferencesDialog);
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        limit.start(Wait);
        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(stage, 3);
        QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), a);
    } else {
        window.openPreferencesDialog();
        QCOMPARE(stage, 4);
        // The waiting answer would have run before this.
        bool later = false;
        QTimer::singleShot(0, [&later] { later = true; });
        QTRY_VERIFY(later);
        QCOMPARE(window.openLibrary(), a);
        desk.window.reset();
        QCOMPARE(ownerName(a), typed);
    }
    QCOMPARE(ownerName(b), QStringLiteral("Bert"));
    QCOMPARE(registeredDriver(KeyId), b + QStringLiteral(" Bert"));
}

void TestWindowLibraryEnd::closeAnyhowOnlyForAClose_data()
{
    QTest::addColumn<bool>("typed");  // notes typed before the close, to be saved by it
    QTest::addColumn<bool>("wal");    // the library is in WAL journal mode, else a rollback journal
    QTest::addColumn<int>("lock");    // what the other program holds (LockingProgram::Lock)
    QTest::addColumn<bool>("closes"); // the close happens, else it is refused and told
    const int reading = int(LockingProgram::Lock::Read);
    QTest::newRow("notes typed, another program reading") << true << false << reading << false;
    QTest::newRow("notes typed, another program holding the file")
        << true << false << int(LockingProgram::Lock::Exclusive) << false;
    QTest::newRow("nothing typed, another program reading") << false << false << reading << true;
    // A WAL reader never blocks the save; another writer does.
    QTest::newRow("WAL, notes typed, another program reading") << true << true << reading << true;
    QTest::newRow("WAL, notes typed, another program with the file open")
        << true << true << int(LockingProgram::Lock::Open) << true;
    QTest::newRow("WAL, notes typed, another program writing")
        << true << true << int(LockingProgram::Lock::Write) << false;
}

// The window imports a log of 2,000 trips while another program is at the library; the user
// closes it and answers "Close anyhow". When the other program's lock would refuse the save of the
// notes typed (any lock in rollback-journal mode, a writer's in WAL mode), the close cannot
// happen: the user is told, and the import goes on and lands whole once it has let go; the notes
// are saved by a later close. Otherwise the close happens, with the notes, and the import is given
// up.
void TestWindowLibraryEnd::closeAnyhowOnlyForAClose()
{
    QFETCH(bool, typed);
    QFETCH(bool, wal);
    QFETCH(int, lock);
    QFETCH(bool, closes);
    constexpr int LogTrips = 2000;
    const QString a = library(OtherId, QStringLiteral("Anna"), QStringLiteral("A trips"));
    QVERIFY(!a.isEmpty());
    // Another tool can switch a library to WAL; the file keeps it.
    if (wal) {
        OtherProgram tool(a);
        QVERIFY(tool.exec(QStringLiteral("PRAGMA journal_mode=WAL")));
    }
    QCOMPARE(rowsOnFile(a, QStringLiteral("PRAGMA journal_mode")),
             QStringList{wal ? "wal" : "delete"});
    QueuedFiles files;
    files.queued << writeKeyLog(m_dir->filePath("log.bin"), tripsKeyLog(LogTrips));
    Desk desk;
    DeskWindow &window = *desk.window;
    QVERIFY(window.libraryOpen(a));
    const int trip = storedOn(a, "SELECT min(id) FROM records").toInt();
    if (typed)
        QVERIFY(type(window.mileageLogView, trip, RemarksColumn, QStringLiteral("to Utrecht")));
    kvImportRecords *importer = window.importer();
    // Held with a tenth of its rows written, or before it reaches the file when the other program
    // then takes the write lock.
    const auto other = LockingProgram::Lock(lock);
    const bool importWaits =
        other == LockingProgram::Lock::Exclusive || other == LockingProgram::Lock::Write;
    std::optional<ImportHold> hold;
    if (importWaits)
        hold.emplace(importer);
    else
        hold.emplace(importer, 10);
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    window.importMileageLogFile();
    QVERIFY(hold->waitUntilHeld(Wait));
    LockingProcess program(a);
    QVERIFY(program.take(other));
    if (importWaits)
        hold->release();

    QStringList asked;
    kvprompt::setAnswerer([&](const kvPromptRequest &request) {
        asked << request.text;
        hold->release();
        return request.text == CloseDuringImport ? 1 : 0;
    });
    window.closeLibraryAction->trigger();
    if (!closes) {
        QCOMPARE(asked, (QStringList{CloseDuringImport, CannotCloseDuringImport}));
        QCOMPARE(window.openLibrary(), a);
        program.letGo();
        QVERIFY(finished.wait(Wait));
        QVERIFY(importer->importSucceeded());
        QVERIFY(window.libraryClose());
        QCOMPARE(storedOn(a, "SELECT count(*) FROM records"), QString::number(3 + LogTrips));
    } else {
        QCOMPARE(asked, QStringList{CloseDuringImport});
        QCOMPARE(window.openLibrary(), QString());
        QVERIFY(!importer->importSucceeded());
        program.letGo();
        QCOMPARE(storedOn(a, "SELECT count(*) FROM records"), QStringLiteral("3"));
    }
    if (typed) {
        QCOMPARE(storedOn(a, QStringLiteral("SELECT remarks FROM records WHERE id=%1").arg(trip)),
                 QStringLiteral("to Utrecht"));
    }
}

KV_TEST_MAIN(TestWindowLibraryEnd)
#include "tst_window_library_end.moc"
