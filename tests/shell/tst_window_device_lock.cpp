// Another program holds the library file while a USB key's log is checked and imported, or while
// the window checks that the open library belongs to the key: a lock is never an answer. The
// log's checksum lands in the file with its rows, so a log imported once is asked about again
// whatever happens after; a check that cannot read the library says so, keeps the library open
// and may be tried again; "Use current database" counts only once it is stored, and the key is
// registered with the vehicle data the file holds. The files and the registry are read back on
// the test's own connection once the window is done.
#include "devicepanels/device_base.h"
#include "devicepanels/kvpaneltexts.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "support/fakevolumesource.h"
#include "support/importwindow.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lockingprogram.h"
#include "support/modaldriver.h"
#include "support/panelprobe.h"
#include "support/shownboxes.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "support/zrtkeyfiles.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

const QString KeyId = QStringLiteral("1.2.3.4.5.6.7.8");
const QString OtherId = QStringLiteral("7.7.7.7.7.7.7.7");
const QString Driver = QStringLiteral("Anna de Vries");
const QString Lost = QStringLiteral("The connection with the Korvane device was lost before the "
                                    "current operation was finished.");

const QString RepeatUnchecked = QStringLiteral(
    "Korvane Desktop cannot check now whether this log data has been imported before.");
const QString ImportedBefore = QStringLiteral(
    "The log data stored on this USB key has already been imported. Importing the log data again "
    "could create duplicate entries.\n\nDo you want to proceed anyhow?");
const QString EraseKey = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay to erase "
    "the original log data on your Z.R.T. key");
const QString Mismatch = QStringLiteral(
    "The Log data of this Korvane device does not belong to the current database. If this is "
    "correct we strongly suggest you create a new database or use the corresponding database "
    "for the Log data of this Korvane device, as importing the Log data into the current "
    "database might seriously impair your administration!");
const QString NotBound = QStringLiteral(
    "The database could not be set up for this Korvane device, so the Log data cannot be "
    "imported into it now. You will be asked again.");

QString matchUnchecked(const QString &name)
{
    return QStringLiteral("Korvane Desktop cannot check now whether the database \"%1\" belongs "
                          "to this Korvane device.")
        .arg(name);
}

class Window : public ImportWindow
{
public:
    using ImportWindow::ImportWindow;
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::newLibraryAction;
    using KorvaneDesktop::openLibraryAction;

    bool ownerShown() const
    {
        const auto *label = panel() ? panel()->findChild<QLabel *>("lab_ownerName") : nullptr;
        return label && !label->isHidden() && label->text() == Driver;
    }
};

// The window, shown, over fake volumes; the key (identity KeyId, with its log) is plugged in
// by plugKey().
struct Desk
{
    FakeVolumeSource *volumes = nullptr;
    std::unique_ptr<Window> window;
    const QByteArray log = zrtTripAndAlertLog();

    Desk()
    {
        KorvaneDesktopSetup setup = simulatedWindowSetup();
        volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
        window = std::make_unique<Window>(setup);
        window->show();
    }
    void unplugKey() { volumes->unmount(QStringLiteral("e")); }
    bool plugKey() { return plugZrtKey(volumes, zrtKeySystemFile(), log); }
};

// Boxes answered by the prompt helper: each request recorded, the answers given in turn (else
// the first button); onAsk runs before the answer is given.
struct Answers
{
    QList<kvPromptRequest> asked;
    QList<int> answers;
    std::function<void(const kvPromptRequest &)> onAsk;

    Answers()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            asked << request;
            if (onAsk)
                onAsk(request);
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
    }
    ~Answers() { kvprompt::setAnswerer({}); }
    QStringList texts() const
    {
        QStringList result;
        for (const kvPromptRequest &request : asked)
            result << request.text;
        return result;
    }
};

QString stored(const QString &path, const char *key)
{
    return rowsOnFile(
               path,
               QStringLiteral("SELECT value FROM settings WHERE name='%1'").arg(QLatin1String(key)))
        .value(0);
}

int storedTrips(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT count(*) FROM records")).value(0).toInt();
}

QStringList registeredLibraries()
{
    QStringList result;
    for (const kvDeviceEntry &entry : readDevices())
        result << QStringLiteral("%1 %2 %3")
                      .arg(entry.identifier.toString(), entry.database.toString(),
                           entry.driver.toString());
    return result;
}

} // namespace

class TestWindowDeviceLock : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void repeatedLogIsAskedAboutInTheRealBox();
    void keyGoesWhileTheRealBoxIsOpen_data();
    void keyGoesWhileTheRealBoxIsOpen();
    void checksumLandsWithTheRows();
    void matchUnreadKeepsTheLibrary_data();
    void matchUnreadKeepsTheLibrary();
    void useCurrentDatabaseCountsOnceStored();

private:
    // A library of three trips bound to the device deviceId, its driver Anna de Vries.
    QString library(const QString &deviceId, const QString &checksum = QString());
    std::optional<QTemporaryDir> m_dir;
    int m_count = 0;
};

void TestWindowDeviceLock::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    settingsOfReturningUser();
}

void TestWindowDeviceLock::cleanup()
{
    kvprompt::setAnswerer({});
    QSettings().clear();
}

QString TestWindowDeviceLock::library(const QString &deviceId, const QString &checksum)
{
    const QString path = m_dir->filePath(QStringLiteral("car%1.kvdl").arg(++m_count));
    QStringList settings = {QStringLiteral("INSERT OR REPLACE INTO settings VALUES ('%1', '%2')")
                                .arg(QLatin1String(kvdb::KeyMatchedId), deviceId),
                            QStringLiteral("INSERT OR REPLACE INTO settings VALUES ('%1', '%2')")
                                .arg(QLatin1String(kvdb::KeyOwnerName), Driver)};
    if (!checksum.isEmpty())
        settings << QStringLiteral("INSERT OR REPLACE INTO settings VALUES ('%1', '%2')")
                        .arg(QLatin1String(kvdb::KeyLastChecksum), checksum);
    return buildLibrary(path, kvdb::SchemaVersion, {3, 0}) && execOnFile(path, settings)
               ? path
               : QString();
}

// The key's log was imported into this library before. Another program takes the file just
// after the window found that the library belongs to the key: the real box says the check
// cannot be made now; once the other program let go, "Try again" brings the real question about
// the repeated import, and "No" leaves the library with its trips once.
void TestWindowDeviceLock::repeatedLogIsAskedAboutInTheRealBox()
{
    Desk desk;
    Window &window = *desk.window;
    const QString path = library(KeyId, importChecksumText(desk.log));
    QVERIFY(!path.isEmpty());
    registerDevice(2, KeyId, path, Driver, QString(), QString(), QString());
    QVERIFY(window.libraryOpen(path));
    QVERIFY(desk.plugKey());
    QVERIFY(window.waitForPanel());
    QVERIFY(window.ownerShown());

    LockingProgram other(path);
    QObject::connect(
        window.panel(), &Device_Base::importToLibraryStarted, window.panel(),
        [&other] { QVERIFY(other.take(LockingProgram::Lock::Exclusive)); }, Qt::DirectConnection);
    QSignalSpy imports(window.importer(), &kvImportRecords::importStart);
    QVERIFY(window.clickImport());

    QMessageBox *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = shownBox(RepeatUnchecked)), Wait);
    QCOMPARE(box->informativeText(), LibraryBusy);
    // The window goes on meanwhile.
    QVERIFY(window.isEnabled());
    other.letGo();
    QVERIFY(clickBoxButton(box, QStringLiteral("Try again")));

    QTRY_VERIFY_WITH_TIMEOUT((box = shownBox(ImportedBefore)), Wait);
    QVERIFY(clickBoxButton(box, QStringLiteral("No")));
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel()->isBusy(), Wait);
    QVERIFY(!shownBox(RepeatUnchecked) && !shownBox(ImportedBefore));
    QCOMPARE(imports.count(), 0);
    QCOMPARE(storedTrips(path), 3);
}

void TestWindowDeviceLock::keyGoesWhileTheRealBoxIsOpen_data()
{
    QTest::addColumn<bool>("atImport"); // the box of the import's repeat check, else of the match
    QTest::newRow("the import's check") << true;
    QTest::newRow("the match at plug-in") << false;
}

// Another program holds the library while the window checks it for the key: the real box says
// so. The key is pulled out while the box is open: the box asks nothing more about the gone key
// (its "Try again" reads nothing for it), nothing is imported, the library stays open and File
// is free again.
void TestWindowDeviceLock::keyGoesWhileTheRealBoxIsOpen()
{
    QFETCH(bool, atImport);
    Desk desk;
    Window &window = *desk.window;
    const QString path = library(KeyId, importChecksumText(desk.log));
    QVERIFY(!path.isEmpty());
    QVERIFY(window.libraryOpen(path));
    LockingProgram other(path);
    QSignalSpy imports(window.importer(), &kvImportRecords::importStart);
    const QString text =
        atImport ? RepeatUnchecked : matchUnchecked(QFileInfo(path).completeBaseName());
    QStringList seen;
    bool pulled = false;
    // The real boxes' own loops run this step; the match's box is modal.
    ModalDriver driver([&] {
        // A gone key's operation is told as cut off; "Ok".
        if (QMessageBox *lost = openBox(); lost && lost->text() == Lost) {
            seen << lost->text();
            clickButton(lost, QString());
            return;
        }
        QMessageBox *box = shownBox(text);
        if (!box)
            return;
        if (!pulled) {
            seen << box->text();
            pulled = true;
            desk.unplugKey();
        } else if (!window.panel()) {
            clickBoxButton(box, QStringLiteral("Try again"));
        }
    });
    if (atImport) {
        QVERIFY(desk.plugKey());
        QVERIFY(window.waitForPanel());
        QObject::connect(
            window.panel(), &Device_Base::importToLibraryStarted, window.panel(),
            [&other] { QVERIFY(other.take(LockingProgram::Lock::Exclusive)); },
            Qt::DirectConnection);
        QVERIFY(window.clickImport());
    } else {
        QVERIFY(other.take(LockingProgram::Lock::Exclusive));
        QVERIFY(desk.plugKey());
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        pulled && !window.panel() && !shownBox(text) && !QApplication::activeModalWidget(), Wait);
    // The operation the import had begun was cut off by the key's going, and told; the match
    // began none.
    QCOMPARE(seen, atImport ? (QStringList{text, Lost}) : QStringList{text});
    QCOMPARE(imports.count(), 0);
    QCOMPARE(window.libraryInfo.path(), path);
    QVERIFY(window.fileActionsFree());
    other.letGo();
    QCOMPARE(storedTrips(path), 3);
}

// Another program takes the file's write lock the moment the import's thread ends, before the
// window hears of the end: the log's checksum is in the file all the same, with its rows, so
// the next import of the same log asks first, and "No" adds nothing.
void TestWindowDeviceLock::checksumLandsWithTheRows()
{
    Answers answers;
    Desk desk;
    Window &window = *desk.window;
    const QString path = library(KeyId);
    QVERIFY(!path.isEmpty());
    registerDevice(2, KeyId, path, Driver, QString(), QString(), QString());
    QVERIFY(window.libraryOpen(path));
    QVERIFY(desk.plugKey());
    QVERIFY(window.waitForPanel());

    LockingProgram other(path);
    kvImportRecords *importer = window.importer();
    const QMetaObject::Connection atEnd = QObject::connect(
        importer, &QThread::finished, importer,
        [&other] { other.take(LockingProgram::Lock::Write); }, Qt::DirectConnection);
    QSignalSpy finished(importer, &kvImportRecords::importFinished);
    QVERIFY(window.clickImport());
    QVERIFY(finished.wait(Wait));
    QObject::disconnect(atEnd);
    QVERIFY(importer->importSucceeded());
    QVERIFY(other.holds());
    // "No": the log stays on the key.
    QTRY_COMPARE_WITH_TIMEOUT(answers.texts(), QStringList{EraseKey}, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel()->isBusy(), Wait);
    other.letGo();
    QCOMPARE(storedTrips(path), 4);
    QCOMPARE(stored(path, kvdb::KeyLastChecksum), importChecksumText(desk.log));

    QVERIFY(window.clickImport());
    QTRY_COMPARE_WITH_TIMEOUT(answers.texts(), (QStringList{EraseKey, ImportedBefore}), Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel()->isBusy(), Wait);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(storedTrips(path), 4);
}

void TestWindowDeviceLock::matchUnreadKeepsTheLibrary_data()
{
    QTest::addColumn<bool>("registered"); // the registry names the library for the key
    QTest::addColumn<bool>("tryAgain");   // once the other program let go; else "Cancel"
    QTest::newRow("registered, Cancel") << true << false;
    QTest::newRow("not registered, Cancel") << false << false;
    QTest::newRow("registered, Try again") << true << true;
    QTest::newRow("not registered, Try again") << false << true;
}

// The key's own library is open while another program holds the file as the key is plugged
// in: the window says it cannot check the library now, asks nothing about another database and
// keeps the library open; the registry stays as it was. "Try again", once the other program let
// go, finds the library the key's; after "Cancel" the import checks again and imports the log.
void TestWindowDeviceLock::matchUnreadKeepsTheLibrary()
{
    QFETCH(bool, registered);
    QFETCH(bool, tryAgain);
    const QString path = library(KeyId);
    QVERIFY(!path.isEmpty());
    if (registered)
        registerDevice(2, KeyId, path, Driver, QString(), QString(), QString());
    const QStringList registry = registeredLibraries();
    const QString unchecked = matchUnchecked(QFileInfo(path).completeBaseName());

    Answers answers;
    Desk desk;
    Window &window = *desk.window;
    QVERIFY(window.libraryOpen(path));
    LockingProgram other(path);
    QVERIFY(other.take(LockingProgram::Lock::Exclusive));
    answers.answers = {tryAgain ? 1 : 0};
    answers.onAsk = [&](const kvPromptRequest &request) {
        if (tryAgain && request.text == unchecked)
            other.letGo();
    };
    QVERIFY(desk.plugKey());
    QVERIFY(window.waitForPanel());
    QTRY_VERIFY_WITH_TIMEOUT(!answers.asked.isEmpty(), Wait);
    QCOMPARE(answers.texts(), QStringList{unchecked});
    QCOMPARE(answers.asked.first().informativeText, LibraryBusy);
    QStringList buttons;
    for (const kvPromptButton &button : answers.asked.first().buttons)
        buttons << button.text;
    QCOMPARE(buttons, (QStringList{"Cancel", "Try again"}));
    QCOMPARE(window.libraryInfo.path(), path);
    QCOMPARE(window.ownerShown(), tryAgain);
    other.letGo();
    QCOMPARE(registeredLibraries(), registry);
    QCOMPARE(stored(path, kvdb::KeyMatchedId), KeyId);

    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    QVERIFY(window.clickImport());
    QVERIFY(finished.wait(Wait));
    QTRY_COMPARE_WITH_TIMEOUT(answers.texts(), (QStringList{unchecked, EraseKey}), Wait);
    QCOMPARE(window.libraryInfo.path(), path);
    QCOMPARE(storedTrips(path), 4);
}

// Another key's library is open; the user answers "Use current database" while another program
// holds the file. That is not stored, and the window says so: the library stays open, bound to
// the other key, and the key is not registered. Once the other program let go, the import asks
// again; "Use current database" is stored then, the key is registered with the driver the file
// holds, and the log is imported.
void TestWindowDeviceLock::useCurrentDatabaseCountsOnceStored()
{
    const QString path = library(OtherId);
    QVERIFY(!path.isEmpty());
    Answers answers;
    Desk desk;
    Window &window = *desk.window;
    QVERIFY(window.libraryOpen(path));
    LockingProgram other(path);
    answers.answers = {1, 0};
    answers.onAsk = [&](const kvPromptRequest &request) {
        if (request.text == Mismatch && answers.texts().count(Mismatch) == 1)
            QVERIFY(other.take(LockingProgram::Lock::Exclusive));
    };
    QVERIFY(desk.plugKey());
    QVERIFY(window.waitForPanel());
    QTRY_COMPARE_WITH_TIMEOUT(answers.texts(), (QStringList{Mismatch, NotBound}), Wait);
    QCOMPARE(answers.asked.last().informativeText, LibraryBusy);
    QCOMPARE(window.libraryInfo.path(), path);
    QVERIFY(!window.ownerShown());
    other.letGo();
    QCOMPARE(stored(path, kvdb::KeyMatchedId), OtherId);
    QCOMPARE(registeredLibraries(), QStringList());

    // "Use current database" again, then "No" to erasing the key's log.
    answers.answers = {1, 0};
    QSignalSpy finished(window.importer(), &kvImportRecords::importFinished);
    QVERIFY(window.clickImport());
    QVERIFY(finished.wait(Wait));
    QTRY_COMPARE_WITH_TIMEOUT(answers.texts(),
                              (QStringList{Mismatch, NotBound, Mismatch, EraseKey}), Wait);
    QCOMPARE(window.libraryInfo.path(), path);
    QVERIFY(window.ownerShown());
    QCOMPARE(stored(path, kvdb::KeyMatchedId), KeyId);
    QCOMPARE(registeredLibraries(),
             QStringList{QStringLiteral("%1 %2 %3").arg(KeyId, path, Driver)});
    QCOMPARE(storedTrips(path), 4);
}

KV_TEST_MAIN(TestWindowDeviceLock)
#include "tst_window_device_lock.moc"
