// The same USB key log imported twice at once: by two windows of the application (two programs)
// on one library, or by this window while another program commits the log's trips and its
// checksum. The window's check before the import read the library before the other import
// landed; the import reads the checksum again once it holds the file, writes nothing of a log
// that is there by then, and the user is asked the repeat question as before any repeated
// import: "No" leaves every trip once, "Yes" imports knowingly. Nobody hears "successfully
// imported" or is offered to erase the key for rows this import did not write. The file is
// judged afterwards on a connection of the test's own.
#include "devicepanels/device_base.h"
#include "devicepanels/kvpaneltexts.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "support/fakevolumesource.h"
#include "support/foldervolumesource.h"
#include "support/importhold.h"
#include "support/importwindow.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/logrecordbuilder.h"
#include "support/modaldriver.h"
#include "support/otherimport.h"
#include "support/panelprobe.h"
#include "support/shownboxes.h"
#include "support/windowprogram.h"
#include "support/windowsetup.h"
#include "support/zrtkeyfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <optional>

using namespace kvtest;

namespace {

constexpr int Wait = 60000;
// The argument that makes this executable one of the two windows.
constexpr char ChildArgument[] = "--import-window";
// What a window prints: its import holds the file with rows written (the first), its import
// has started after its check read the library (the second), and its end; and its boxes.
constexpr char HoldingLine[] = "holding";
constexpr char StartedLine[] = "started";
constexpr char DoneLine[] = "done";

const QString KeyId = QStringLiteral("1.2.3.4.5.6.7.8");
const QString ImportedBefore = QStringLiteral(
    "The log data stored on this USB key has already been imported. Importing the log data again "
    "could create duplicate entries.\n\nDo you want to proceed anyhow?");
const QString EraseKey = QStringLiteral(
    "The log data has been successfully imported to the Korvane Desktop.\n\nIs it okay to erase "
    "the original log data on your Z.R.T. key");

using Window = ImportWindow;

KorvaneDesktopSetup windowSetup(VolumeSource *volumes = nullptr)
{
    KorvaneDesktopSetup setup = simulatedWindowSetup();
    if (volumes) {
        delete setup.volumeSource;
        setup.volumeSource = volumes;
    }
    return setup;
}

// A library of three trips bound to the key.
bool buildKeyLibrary(const QString &path)
{
    return buildLibrary(path, kvdb::SchemaVersion, {3, 0}) &&
           execOnFile(path, {QStringLiteral("INSERT OR REPLACE INTO settings VALUES ('%1', '%2')")
                                 .arg(QLatin1String(kvdb::KeyMatchedId), KeyId)});
}

int storedTrips(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT count(*) FROM records")).value(0).toInt();
}

// Trips stored more than once (the same day, start and end).
int repeatedTrips(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM records GROUP BY "
                                           "date, starttime, endtime HAVING count(*) > 1)"))
        .value(0)
        .toInt();
}

QString storedChecksum(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT value FROM settings WHERE name='%1'")
                                .arg(QLatin1String(kvdb::KeyLastChecksum)))
        .value(0);
}

// ---- a window of its own program ---------------------------------------------------------------

// Opens the window on the library with the key at keyRoot and imports the key's log. Every box
// is printed and answered with its first button ("No"). The first window holds its import,
// with rows written, until the file goFile exists; the second says when its import started.
// Ends once a box came and the panel is idle again.
int importWindow(const QString &role, const QString &libraryPath, const QString &keyRoot,
                 const QString &goFile)
{
    settingsOfReturningUser();
    int boxes = 0;
    kvprompt::setAnswerer([&boxes](const kvPromptRequest &request) {
        ++boxes;
        sayBox(request.text);
        return 0;
    });
    auto *volumes = new FolderVolumeSource(keyRoot);
    Window window(windowSetup(volumes));
    window.show();
    if (!window.libraryOpen(libraryPath))
        return 2;
    volumes->mount();
    if (!window.waitForPanel())
        return 3;
    kvImportRecords *importer = window.importer();
    std::optional<ImportHold> hold;
    if (role == QLatin1String("first"))
        hold.emplace(importer, 50);
    else
        QObject::connect(importer, &kvImportRecords::importStart, &window,
                         [] { sayLine(StartedLine); });
    if (!window.clickImport())
        return 4;
    if (hold) {
        if (!hold->waitUntilHeld(2 * Wait))
            return 5;
        sayLine(HoldingLine);
        if (!QTest::qWaitFor([&] { return QFile::exists(goFile); }, 2 * Wait))
            return 6;
        hold->release();
    }
    const bool ended = QTest::qWaitFor(
        [&] { return boxes > 0 && !importer->isImporting() && !window.panel()->isBusy(); },
        2 * Wait);
    window.close();
    if (!ended)
        return 7;
    sayLine(DoneLine);
    return 0;
}

} // namespace

class TestWindowRepeatImport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void otherProgramImportsTheLogMeanwhile_data();
    void otherProgramImportsTheLogMeanwhile();
    void twoWindowsImportTheSameKeyLog();

private:
    std::optional<QTemporaryDir> m_dir;
};

void TestWindowRepeatImport::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    settingsOfReturningUser();
}

void TestWindowRepeatImport::cleanup()
{
    kvprompt::setAnswerer({});
    QSettings().clear();
}

void TestWindowRepeatImport::otherProgramImportsTheLogMeanwhile_data()
{
    QTest::addColumn<QString>("answer"); // to the repeat question; empty: the key is pulled out
    QTest::newRow("No") << QStringLiteral("No");
    QTest::newRow("Yes") << QStringLiteral("Yes");
    QTest::newRow("key pulled out") << QString();
}

// Another program has written the key's log (its trip and its checksum) and commits just as the
// window's import starts: the window's check had read the library before that. The real repeat
// question comes instead of "successfully imported"; "No" adds nothing, "Yes" imports the log
// again and then offers to erase the key; a key pulled out while the question is open leaves
// the library as the other program left it and File free.
void TestWindowRepeatImport::otherProgramImportsTheLogMeanwhile()
{
    QFETCH(QString, answer);
    const QString path = m_dir->filePath(QStringLiteral("car.kvdl"));
    QVERIFY(buildKeyLibrary(path));
    KorvaneDesktopSetup setup = windowSetup();
    auto *volumes = static_cast<FakeVolumeSource *>(setup.volumeSource);
    Window window(setup);
    window.show();
    QVERIFY(window.libraryOpen(path));
    const QByteArray log = zrtTripAndAlertLog();
    const QString root = volumes->drive(QStringLiteral("e"));
    QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()) && writeFileAt(root, ZrtKeyLog, log));
    volumes->mount(QStringLiteral("e"));
    QVERIFY(window.waitForPanel());

    // Modal boxes (the key's going told) are recorded and closed.
    QStringList modal;
    ModalDriver driver([&modal] {
        if (QMessageBox *box = openBox()) {
            modal << box->text();
            clickButton(box, QString());
        }
    });
    OtherImport other(path, importChecksumText(log));
    QVERIFY(other.written());
    kvImportRecords *importer = window.importer();
    int started = 0;
    int finished = 0;
    QObject::connect(importer, &kvImportRecords::importStart, &window, [&] { ++started; });
    QObject::connect(importer, &kvImportRecords::importFinished, &window, [&] { ++finished; });
    QVERIFY(window.clickImport());
    QTRY_COMPARE_WITH_TIMEOUT(started, 1, Wait);
    QVERIFY(other.commit());

    QMessageBox *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = shownBox(ImportedBefore)), Wait);
    QCOMPARE(finished, 1);
    QVERIFY(!shownBox(EraseKey));
    QCOMPARE(storedTrips(path), 4);
    if (answer.isEmpty()) {
        volumes->unmount(QStringLiteral("e"));
        QTRY_VERIFY_WITH_TIMEOUT(!window.panel() && !shownBox(ImportedBefore), Wait);
        QTRY_VERIFY_WITH_TIMEOUT(window.fileActionsFree(), Wait);
        QVERIFY(!shownBox(EraseKey));
        QCOMPARE(started, 1);
        QCOMPARE(storedTrips(path), 4);
        return;
    }
    QVERIFY(clickBoxButton(box, answer));
    if (answer == QLatin1String("Yes")) {
        QTRY_VERIFY_WITH_TIMEOUT((box = shownBox(EraseKey)), Wait);
        QVERIFY(clickBoxButton(box, QStringLiteral("No")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.panel()->isBusy() && window.fileActionsFree(), Wait);
    QVERIFY(!shownBox(ImportedBefore) && !shownBox(EraseKey));
    QCOMPARE(modal, QStringList());
    const bool again = answer == QLatin1String("Yes");
    QCOMPARE(started, again ? 2 : 1);
    QCOMPARE(storedTrips(path), again ? 5 : 4);
    QCOMPARE(storedChecksum(path), importChecksumText(log));
    // The log stays on the key.
    QCOMPARE(readFileAt(root, ZrtKeyLog), log);
}

// Two windows, each a program of its own, on one library import the same key log: the second
// is clicked while the first writes its rows (its check finds nothing imported yet). The first
// imports and offers to erase the key; the second asks the repeat question and, on "No", adds
// nothing: every trip is in the file once.
void TestWindowRepeatImport::twoWindowsImportTheSameKeyLog()
{
    constexpr int Trips = 2000;
    const QString path = m_dir->filePath(QStringLiteral("car.kvdl"));
    QVERIFY(buildKeyLibrary(path));
    const QString root = m_dir->filePath(QStringLiteral("key"));
    QVERIFY(writeZrtSystemFile(root, zrtKeySystemFile()));
    QVERIFY(writeFileAt(root, ZrtKeyLog, tripsKeyLog(Trips)));
    const QString go = m_dir->filePath(QStringLiteral("go"));

    WindowProgram first;
    first.start(ChildArgument, {QStringLiteral("first"), path, root, go});
    QVERIFY2(first.waitFor(HoldingLine), qPrintable(first.report()));
    WindowProgram second;
    second.start(ChildArgument, {QStringLiteral("second"), path, root, go});
    QVERIFY2(second.waitFor(StartedLine), qPrintable(second.report()));
    QVERIFY(QFile(go).open(QIODevice::WriteOnly));

    QVERIFY2(first.ended(), qPrintable(first.report()));
    QVERIFY2(second.ended(), qPrintable(second.report()));
    QCOMPARE(storedTrips(path), 3 + Trips);
    QCOMPARE(repeatedTrips(path), 0);
    QCOMPARE(first.boxes(), QStringList{EraseKey});
    QCOMPARE(second.boxes(), QStringList{ImportedBefore});
}

int main(int argc, char *argv[])
{
    std::optional<QTemporaryDir> home;
    kvtest::prepareEnvironment(home);
    QApplication app(argc, argv);
    kvtest::prepareApplication(app);
    if (argc == 6 && qstrcmp(argv[1], ChildArgument) == 0)
        return importWindow(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromLocal8Bit(argv[4]), QString::fromLocal8Bit(argv[5]));
    TestWindowRepeatImport tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_window_repeat_import.moc"
