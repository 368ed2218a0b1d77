// The window never waits behind the library file's lock: another program writing to the library
// (a second connection holding the write lock, or locking readers out too) while the user closes
// or quits with edits not yet saved, also during the window's own import, changes a folder, the
// vehicle data or the trips, or reads the library; and the window's own import holding the file
// while the user makes a folder. The GUI thread's longest stall is measured by a 10 ms timer; the
// user is told who holds the file, nothing typed is lost, and a later try saves it. The file is
// read back on the test's own connection.
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvpreferencesdialog.h"
#include "support/boxanswers.h"
#include "support/eventloopgaps.h"
#include "support/filledlibrary.h"
#include "support/folderentry.h"
#include "support/importhold.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/tripedits.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "ui_preferencesdialog.h"
#include "views/focusawarelineedit.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

using kvtest::BoxAnswers;
using kvtest::ImportRunning;
using kvtest::LibraryBusy;
using kvtest::OtherProgram;
using kvtest::shown;
using kvtest::type;

constexpr int Wait = 30000;
constexpr int RemarksColumn = 22;
// The longest the GUI thread may stand still. Generous: under AddressSanitizer on a loaded
// machine a close or a box takes a few hundred milliseconds; the old wait on the lock alone
// was 5 s.
constexpr qint64 MaxStallMs = 2000;

const QString QuitWhileBusy =
    QStringLiteral("Korvane Desktop is currently processing information.\n\nQuitting Korvane "
                   "Desktop now might result in loss of important data!");
const QString Owner = QStringLiteral("Jan de Vries");

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderNameEditor;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newFolderAction;
    using KorvaneDesktop::newSmartFolderAction;
    using KorvaneDesktop::searchField;

    QListWidgetItem *entry(const QString &name) const
    {
        return kvtest::folderEntry(folderList, name);
    }
    QStringList entryNames() const { return kvtest::folderEntryNames(folderList); }
    void click(QListWidgetItem *item)
    {
        QListWidget *list = item->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    }
};

// The longest time the GUI thread went without serving a 10 ms timer since this began.
// Started at once, with a tick every 10 ms.
class StallWatch : public kvtest::EventLoopGaps
{
public:
    StallWatch()
        : EventLoopGaps(10)
    {
        start();
    }
    qint64 longestMs() const { return longest(); }
};

#define VERIFY_NO_STALL(watch)                                                                     \
    QVERIFY2(                                                                                      \
        (watch).longestMs() < MaxStallMs,                                                          \
        qPrintable(QStringLiteral("the window stood still for %1 ms").arg((watch).longestMs())))

const QList<QVariantMap> trips = {
    QVariantMap{{"id", 1}, {"sortid", 1}, {"date", "20260302"}, {"remarks", "trip 1"}},
    QVariantMap{{"id", 2}, {"sortid", 2}, {"date", "20260303"}, {"remarks", "trip 2"}},
    QVariantMap{{"id", 3}, {"sortid", 3}, {"date", "20260304"}, {"remarks", "trip 3"}},
};
const QStringList StoredTrips = {"1:trip 1", "2:trip 2", "3:trip 3"};

// Two trips on 5 March 2026 as the USB key writes them: the import writes the first when it
// meets the second, at 50 %, and holds the file's write lock from then on.
QString writeTwoTripKeyLog(const QString &path)
{
    const auto trip = [](int hour, quint32 odometer) {
        return kvtest::milRecord({.type = kvtest::TripSummaryType,
                                  .dateWord = kvtest::dateWord(2026, 3, 5),
                                  .timeWord = kvtest::timeWord(hour, 0, 0),
                                  .latitude = 85260000,
                                  .longitude = 111060000,
                                  .odometer = odometer,
                                  .duration = 1800,
                                  .tripTypeCode = 1});
    };
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(kvtest::milFile({trip(9, 1234), trip(11, 1300)})) <= 0)
        return QString();
    return path;
}

QStringList storedTrips(const QString &path)
{
    return kvtest::rowsOnFile(path, "SELECT id, remarks FROM records ORDER BY id");
}

QStringList storedFolders(const QString &path)
{
    return kvtest::rowsOnFile(path, "SELECT name FROM collections ORDER BY id") +
           kvtest::rowsOnFile(path, "SELECT name FROM smartcollections ORDER BY id");
}

QString storedOwner(const QString &path)
{
    return kvtest::rowsOnFile(path, "SELECT value FROM settings WHERE name = "
                                    "'korvanedevice_ownername'")
        .value(0);
}

// The first rule of the smart-folder editor: field and operator by their shown texts.
void fillSmartFolder(QDialog *dialog, const QString &name)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("selectionName"))->setText(name);
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("lw"));
    QWidget *row = list->itemWidget(list->item(0));
    const auto combo = [row](int position) {
        return qobject_cast<QComboBox *>(row->layout()->itemAt(position)->widget());
    };
    combo(0)->setCurrentIndex(combo(0)->findText(QStringLiteral("Notes")));
    combo(1)->setCurrentIndex(combo(1)->findText(QStringLiteral("contains")));
    QWidget *container = row->layout()->itemAt(2)->widget();
    qobject_cast<QLineEdit *>(container->layout()->itemAt(0)->widget())
        ->setText(QStringLiteral("trip"));
}

QPushButton *okButton(QDialog *dialog)
{
    if (auto *preferences = qobject_cast<kvPreferencesDialog *>(dialog))
        return preferences->form()->pushButton;
    return dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
}

} // namespace

class TestWindowLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void closeKeepsEditsWhileAnotherProgramWrites_data();
    void closeKeepsEditsWhileAnotherProgramWrites();
    void importEndsWhileAnotherProgramLocksTheFile();
    void changeWhileAnotherProgramWrites_data();
    void changeWhileAnotherProgramWrites();
    void changeWhileTheWindowsImportWrites_data();
    void changeWhileTheWindowsImportWrites();
    void readsWhileAnotherProgramLocksTheFile();
    void folderBoxOpenWhileTheFileIsLetGo_data();
    void folderBoxOpenWhileTheFileIsLetGo();
    void tripDeleteDoesNotWait_data();
    void tripDeleteDoesNotWait();

private:
    QString newLibrary();

    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestWindowLock::init()
{
    kvtest::settingsOfReturningUser();
    // The Preferences' OK keeps the language: no restart notice.
    QSettings().setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
}

void TestWindowLock::cleanup()
{
    // No write may outlive its test.
    QVERIFY(!kvTableModel::writePending());
}

QString TestWindowLock::newLibrary()
{
    const QString path = m_dir.filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    if (!kvtest::buildFilledLibrary(path, trips, {}, {{QStringLiteral("Work"), {1}}}) ||
        !kvtest::execOnFile(path, {QStringLiteral("INSERT INTO settings VALUES "
                                                  "('korvanedevice_ownername', '%1')")
                                       .arg(Owner)}))
        return QString();
    return path;
}

void TestWindowLock::closeKeepsEditsWhileAnotherProgramWrites_data()
{
    QTest::addColumn<bool>("quit");
    QTest::addColumn<QStringList>("hold"); // what the other program does to hold the file
    QTest::addColumn<bool>("duringImport");
    QTest::addColumn<bool>("realBox");
    QTest::addColumn<bool>("importWhileBoxOpen");
    const QStringList writes{"BEGIN IMMEDIATE"};
    const QStringList locksOut{"BEGIN EXCLUSIVE"};
    QTest::newRow("close") << false << writes << false << false << false;
    QTest::newRow("close, readers locked out too") << false << locksOut << false << false << false;
    QTest::newRow("close, a reader keeps the commit waiting")
        << false << QStringList{"BEGIN", "SELECT count(*) FROM records"} << false << false << false;
    QTest::newRow("quit, the real box; an import ends while it is open")
        << true << locksOut << false << true << true;
    QTest::newRow("quit during the window's import, the real box")
        << true << locksOut << true << true << false;
}

// The user has typed notes for trip 2; another program holds the file's lock (and, during the
// window's own import, the import waits for it) when the user closes the library or quits. The
// window does not wait: it says another program is writing, stays open with the notes, and a
// close once the other program is done saves them. The window's import is rolled back by the
// quit (the reload at its end meets the lock too, and says so); an import that starts and ends
// while the box is open is kept.
void TestWindowLock::closeKeepsEditsWhileAnotherProgramWrites()
{
    QFETCH(bool, quit);
    QFETCH(QStringList, hold);
    QFETCH(bool, duringImport);
    QFETCH(bool, realBox);
    QFETCH(bool, importWhileBoxOpen);
    BoxAnswers boxes(realBox);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, realBox);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    kvImportRecords *importer = window->importer();
    QVERIFY(type(view, 2, RemarksColumn, "typed while locked"));

    OtherProgram other(path);
    if (duringImport) {
        kvtest::ImportHold started(importer);
        boxes.files << kvtest::writeOneTripKeyLog(m_dir.filePath("one.bin"));
        window->importMileageLogFile();
        QVERIFY(started.waitUntilHeld(Wait));
        for (const QString &statement : hold)
            QVERIFY(other.exec(statement));
        // The import goes on to the file and waits for the other program's lock.
    } else {
        for (const QString &statement : hold)
            QVERIFY(other.exec(statement));
    }
    if (importWhileBoxOpen) {
        boxes.whileOpen = [&] {
            QVERIFY(other.exec("ROLLBACK"));
            boxes.files << kvtest::writeOneTripKeyLog(m_dir.filePath("one.bin"));
            QSignalSpy finished(importer, &kvImportRecords::importFinished);
            window->importMileageLogFile();
            QVERIFY(finished.wait(Wait));
        };
    }

    {
        StallWatch stall;
        if (quit)
            window->close();
        else
            QVERIFY(!window->libraryClose());
        VERIFY_NO_STALL(stall);
    }
    QVERIFY(window->libraryInfo.isOpen());
    QStringList told{LibraryBusy};
    if (duringImport) {
        // The rolled-back import's end reloads the trips: that read meets the lock too.
        QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
        QVERIFY(!importer->importSucceeded());
        told << LibraryBusy;
        if (quit)
            told.prepend(QuitWhileBusy);
    } else {
        QCOMPARE(shown(view, 2, RemarksColumn), "typed while locked");
        QCOMPARE(kvtest::shownIndex(view, 4, 0).isValid(), importWhileBoxOpen);
    }
    QTRY_COMPARE(boxes.texts, told);

    if (!importWhileBoxOpen)
        QVERIFY(other.exec("ROLLBACK"));
    QCOMPARE(storedTrips(path), importWhileBoxOpen ? StoredTrips + QStringList{"4:"} : StoredTrips);
    QVERIFY(window->libraryClose());
    QCOMPARE(boxes.texts, told);
    QStringList expected = StoredTrips;
    expected[1] = "2:typed while locked";
    if (importWhileBoxOpen)
        expected << "4:";
    QCOMPARE(storedTrips(path), expected);
}

// The window's import has written its trip; before its end reaches the window another program
// locks readers out for a short while. The reload does not wait for it: it says another program
// is writing, and the trip list, empty meanwhile, is read again once the file is free, without a
// click, the notes typed before still on it; the close saves them.
void TestWindowLock::importEndsWhileAnotherProgramLocksTheFile()
{
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    QVERIFY(type(window->mileageLogView, 2, RemarksColumn, "typed before the import"));
    boxes.files << kvtest::writeOneTripKeyLog(m_dir.filePath("one.bin"));
    window->importMileageLogFile();
    // Its end is announced from the event loop, which has not run since.
    QVERIFY(importer->wait(Wait));
    QVERIFY(importer->importSucceeded());
    OtherProgram other(path);
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));

    {
        StallWatch stall;
        QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
        VERIFY_NO_STALL(stall);
    }
    QTRY_COMPARE(boxes.texts, QStringList{LibraryBusy});
    kvMileagelogView *view = window->mileageLogView;
    QCOMPARE(view->model()->rowCount(), 0);
    {
        // The list is tried again while the file is held, without the window standing still.
        StallWatch stall;
        QSignalSpy reset(window->mileageLogModel, &QAbstractItemModel::modelReset);
        QVERIFY(reset.wait(Wait));
        QVERIFY(reset.wait(Wait));
        VERIFY_NO_STALL(stall);
    }
    QCOMPARE(view->model()->rowCount(), 0);
    QVERIFY(other.exec("ROLLBACK"));
    // No user action: every trip is listed again within 2 s.
    QTRY_COMPARE_WITH_TIMEOUT(view->model()->rowCount(), 4, 2000);
    QCOMPARE(shown(view, 2, RemarksColumn), "typed before the import");
    QVERIFY(kvtest::shownIndex(view, 4, 0).isValid());
    QCOMPARE(boxes.texts, QStringList{LibraryBusy});
    QVERIFY(window->libraryClose());
    QCOMPARE(boxes.texts, QStringList{LibraryBusy});
    QCOMPARE(storedTrips(path),
             (QStringList{"1:trip 1", "2:typed before the import", "3:trip 3", "4:"}));
}

void TestWindowLock::changeWhileAnotherProgramWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("new folder") << "new folder";
    QTest::newRow("folder name") << "rename";
    QTest::newRow("folder deleted") << "delete";
    QTest::newRow("new smart folder") << "smart folder";
    QTest::newRow("vehicle data") << "vehicle data";
    QTest::newRow("trip inserted") << "insert";
}

// Another program holds the file's write lock when the user changes the library. The window
// does not wait: it says another program is writing, keeps what the user typed (the folder name
// in its editor, the dialog open with its fields) and stores nothing; the same change once the
// other program is done is stored.
void TestWindowLock::changeWhileAnotherProgramWrites()
{
    QFETCH(QString, change);
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    OtherProgram other(path);
    const auto stored = [&] {
        return change == "insert"         ? storedTrips(path)
               : change == "vehicle data" ? QStringList{storedOwner(path)}
                                          : storedFolders(path);
    };
    const QStringList storedBefore = stored();
    QStringList storedAfter;
    // The change, tried while the lock is held and again once it is free, and what must be
    // kept of it in between.
    std::function<void()> attempt;
    std::function<void()> kept;
    if (change == "new folder") {
        attempt = [&] { window->newFolderAction->trigger(); };
        kept = [&] { QCOMPARE(window->entryNames(), QStringList{"Work"}); };
        storedAfter = {"Work", "Unnamed folder"};
    } else if (change == "rename") {
        window->folder_insertEditor(window->entry("Work"));
        QPointer<focusawareLineEdit> editor = window->folderNameEditor;
        QVERIFY(editor);
        editor->setText("Office");
        attempt = [editor] { QTest::keyClick(editor, Qt::Key_Return); };
        kept = [&, editor] {
            QVERIFY(editor && editor->isVisible());
            QCOMPARE(window->folderNameEditor, editor.data());
            QCOMPARE(editor->text(), "Office");
        };
        storedAfter = {"Office"};
    } else if (change == "delete") {
        const int work = kvtest::rowsOnFile(path, "SELECT id FROM collections").value(0).toInt();
        attempt = [&, work] { window->removeFolderFromList(work); };
        kept = [&] { QCOMPARE(window->entryNames(), QStringList{"Work"}); };
    } else if (change == "insert") {
        window->mileageLogView->selectRow(0);
        attempt = [&] { window->mileageLogView->insertRecordBeforeSelection(); };
        kept = [&] { QCOMPARE(window->mileageLogView->model()->rowCount(), 3); };
        storedAfter = StoredTrips + QStringList{"4:"};
    } else {
        // A dialog: OK while the lock is held leaves it open with its fields, OK again stores.
        QDialog *shownDialog = nullptr;
        kvprompt::setDialogRunner([&](QDialog *dialog) {
            shownDialog = dialog;
            if (change == "smart folder")
                fillSmartFolder(dialog, "Picked");
            else
                qobject_cast<kvPreferencesDialog *>(dialog)->form()->lineEditOwner->setText(
                    "Piet Jansen");
            const auto ok = [dialog] { okButton(dialog)->click(); };
            [&] {
                {
                    StallWatch stall;
                    ok();
                    VERIFY_NO_STALL(stall);
                }
                QCOMPARE(boxes.texts, QStringList{LibraryBusy});
                QCOMPARE(dialog->result(), int(QDialog::Rejected));
                QCOMPARE(stored(), storedBefore);
                QVERIFY(other.exec("ROLLBACK"));
            }();
            ok();
            return dialog->result();
        });
        attempt = [&] {
            if (change == "smart folder")
                window->newSmartFolderAction->trigger();
            else
                window->openPreferencesDialog();
        };
        storedAfter =
            change == "smart folder" ? QStringList{"Work", "Picked"} : QStringList{"Piet Jansen"};
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        attempt();
        QVERIFY(shownDialog);
        if (QTest::currentTestFailed())
            return;
    }

    if (kept) {
        QVERIFY(other.exec("BEGIN IMMEDIATE"));
        {
            StallWatch stall;
            attempt();
            VERIFY_NO_STALL(stall);
        }
        QCOMPARE(boxes.texts, QStringList{LibraryBusy});
        kept();
        QCOMPARE(stored(), storedBefore);
        QVERIFY(other.exec("ROLLBACK"));
        attempt();
    }
    QCOMPARE(boxes.texts, QStringList{LibraryBusy});
    QVERIFY(window->libraryClose());
    QCOMPARE(stored(), storedAfter);
}

void TestWindowLock::changeWhileTheWindowsImportWrites_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("realBox");
    QTest::newRow("new folder") << "new folder" << false;
    QTest::newRow("new folder, the real box open while the import ends") << "new folder" << true;
    QTest::newRow("folder name") << "rename" << false;
}

// The window's own import has written a trip and holds the file until its end when the user
// makes a folder or renames one. The window does not wait for it: the busy box of the trip
// views says an import runs, the folder name stays in its editor, and once the import ended the
// same change is stored beside the imported trips.
void TestWindowLock::changeWhileTheWindowsImportWrites()
{
    QFETCH(QString, change);
    QFETCH(bool, realBox);
    BoxAnswers boxes(realBox);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    QPointer<focusawareLineEdit> editor;
    std::function<void()> attempt;
    if (change == "rename") {
        window->folder_insertEditor(window->entry("Work"));
        editor = window->folderNameEditor;
        QVERIFY(editor);
        editor->setText("Office");
        attempt = [&] { QTest::keyClick(editor, Qt::Key_Return); };
    } else {
        attempt = [&] { window->newFolderAction->trigger(); };
    }
    kvtest::ImportHold hold(importer, 50);
    boxes.files << writeTwoTripKeyLog(m_dir.filePath("two.bin"));
    window->importMileageLogFile();
    QVERIFY(hold.waitUntilHeld(Wait));
    if (realBox) {
        boxes.whileOpen = [&] {
            hold.release();
            QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
        };
    }

    {
        StallWatch stall;
        attempt();
        VERIFY_NO_STALL(stall);
    }
    QCOMPARE(boxes.texts, QStringList{ImportRunning});
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT name FROM collections"), QStringList{"Work"});
    if (editor) {
        QCOMPARE(window->folderNameEditor, editor.data());
        QCOMPARE(editor->text(), "Office");
    }
    hold.release();
    QTRY_VERIFY_WITH_TIMEOUT(!importer->isImporting(), Wait);
    QVERIFY(importer->importSucceeded());
    QCOMPARE(window->mileageLogView->model()->rowCount(), 5);

    attempt();
    QCOMPARE(boxes.texts, QStringList{ImportRunning});
    QVERIFY(window->libraryClose());
    const QStringList folders =
        change == "rename" ? QStringList{"Office"} : QStringList{"Work", "Unnamed folder"};
    QCOMPARE(storedFolders(path), folders);
    QCOMPARE(storedTrips(path), StoredTrips + QStringList({"4:", "5:"}));
}

// Another program locks readers out of the file while the user opens a folder and the
// Preferences. The window does not wait for it; the vehicle data it could not read is not
// shown to be changed, so OK after the other program is done keeps the stored owner, and the
// folder shows its trip once opened again.
void TestWindowLock::readsWhileAnotherProgramLocksTheFile()
{
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    OtherProgram other(path);
    bool ownerShown = true;
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        auto *preferences = qobject_cast<kvPreferencesDialog *>(dialog);
        if (!preferences)
            return int(QDialog::Rejected);
        QLineEdit *owner = preferences->form()->lineEditOwner;
        ownerShown = owner->isEnabled() || !owner->text().isEmpty();
        if (!other.exec("ROLLBACK"))
            return int(QDialog::Rejected);
        okButton(dialog)->click();
        return dialog->result();
    });
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    {
        StallWatch stall;
        window->click(window->entry("Work"));
        window->openPreferencesDialog();
        VERIFY_NO_STALL(stall);
    }
    // The folder's trips could not be read: said once, not shown as an empty folder.
    QTRY_COMPARE(boxes.texts, (QStringList{LibraryBusy, LibraryBusy}));
    QVERIFY(!ownerShown);
    QCOMPARE(storedOwner(path), Owner);

    window->click(window->mileageLogEntry);
    window->click(window->entry("Work"));
    auto *work = qobject_cast<kvMileagelogView *>(window->pageStack()->currentWidget());
    QVERIFY(work);
    QCOMPARE(work->model()->rowCount(), 1);

    // Shown again while the file is locked, the folder keeps the trip it showed.
    window->click(window->mileageLogEntry);
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    window->click(window->entry("Work"));
    QTRY_COMPARE(boxes.texts.size(), 3);
    QCOMPARE(boxes.texts.last(), LibraryBusy);
    QCOMPARE(work->model()->rowCount(), 1);
    // A search in it cannot read them either: the view stays as it is.
    window->searchField->setText(QStringLiteral("trip"));
    QTest::keyClick(window->searchField, Qt::Key_Return);
    QCOMPARE(work->model()->rowCount(), 1);
    QVERIFY(other.exec("ROLLBACK"));
    QVERIFY(window->libraryClose());
    QCOMPARE(storedOwner(path), Owner);
}

// Another program holds the file's write lock when the user deletes trip 2: the window does not
// wait for it, tells the failure after the confirmation and deletes nothing; the same delete once
// the other program is done is stored.
void TestWindowLock::folderBoxOpenWhileTheFileIsLetGo_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("let go") << false;
    QTest::newRow("let go, and an import of the window ends") << true;
}

// The real box that says the folder's trips could not be read is open while the other program
// lets go of the file (and an import of the window ends): once the user closes the box the folder
// shows its trip; the imported trip, in no folder, stays out of it.
void TestWindowLock::folderBoxOpenWhileTheFileIsLetGo()
{
    QFETCH(bool, import);
    BoxAnswers boxes(true);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvImportRecords *importer = window->importer();
    OtherProgram other(path);
    QVERIFY(other.exec("BEGIN EXCLUSIVE"));
    bool imported = false;
    boxes.whileOpen = [&] {
        QVERIFY(other.exec("ROLLBACK"));
        if (!import)
            return;
        boxes.files << kvtest::writeOneTripKeyLog(m_dir.filePath("one.bin"));
        QSignalSpy finished(importer, &kvImportRecords::importFinished);
        window->importMileageLogFile();
        QVERIFY(finished.wait(Wait));
        imported = importer->importSucceeded();
    };
    window->click(window->entry("Work"));
    auto *work = qobject_cast<kvMileagelogView *>(window->pageStack()->currentWidget());
    QVERIFY(work);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{LibraryBusy}, Wait);
    QCOMPARE(imported, import);
    QTRY_COMPARE(work->model()->rowCount(), 1);
    QVERIFY(kvtest::shownIndex(work, 1, 0).isValid());
    QVERIFY(window->libraryClose());
    QCOMPARE(boxes.texts, QStringList{LibraryBusy});
    QCOMPARE(storedTrips(path), import ? StoredTrips + QStringList{"4:"} : StoredTrips);
}

void TestWindowLock::tripDeleteDoesNotWait_data()
{
    QTest::addColumn<QStringList>("hold");
    QTest::newRow("another program writes") << QStringList{"BEGIN IMMEDIATE"};
    QTest::newRow("a reader keeps the commit waiting")
        << QStringList{"BEGIN", "SELECT count(*) FROM records"};
}

void TestWindowLock::tripDeleteDoesNotWait()
{
    QFETCH(QStringList, hold);
    BoxAnswers boxes(false);
    const QString path = newLibrary();
    auto window = kvtest::openLibraryWindow<Window>(path, true);
    QVERIFY(window);
    kvMileagelogView *view = window->mileageLogView;
    const auto remove = [&] {
        view->selectRow(kvtest::shownIndex(view, 2, 0).row());
        boxes.answers << 1; // "Delete"
        view->removeRecords();
    };
    OtherProgram other(path);
    for (const QString &statement : hold)
        QVERIFY(other.exec(statement));
    {
        StallWatch stall;
        remove();
        VERIFY_NO_STALL(stall);
    }
    QCOMPARE(boxes.texts.size(), 2);
    QCOMPARE(boxes.texts.at(1), LibraryBusy);
    QCOMPARE(storedTrips(path), StoredTrips);
    QVERIFY(other.exec("ROLLBACK"));

    remove();
    QCOMPARE(boxes.texts.size(), 3);
    QVERIFY(window->libraryClose());
    QCOMPARE(storedTrips(path), (QStringList{"1:trip 1", "3:trip 3"}));
    QCOMPARE(kvtest::rowsOnFile(path, "SELECT id FROM collections_records"), QStringList{"1"});
}

KV_TEST_MAIN(TestWindowLock)
#include "tst_window_lock.moc"
