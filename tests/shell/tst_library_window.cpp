// The main window with a library: open, create and close with their refusals, the record views
// and their columns, the footer, the menus per page and the selection of the side-list entries,
// over temporary libraries and a simulated device link.
#include "devicelink/device_api.h"
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "support/fakevolumesource.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lockingprogram.h"
#include "support/openwatch.h"
#include "support/readonlyfolder.h"
#include "support/rendercheck.h"
#include "support/simbridgebackend.h"
#include "support/testdevicepanel.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Collects Qt's messages about a database connection "still in use". cleanup() fails any test that
// leaves one behind.
QStringList g_sqlWarnings;
// The handler that was installed before, kept so every message is still passed on to it.
QtMessageHandler g_previousHandler = nullptr;

// Records the matching messages, then forwards every message, matching or not, to the previous
// handler.
void recordSqlWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("still in use")))
        g_sqlWarnings << text;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Builds the window's setup with a simulated device bridge and a fake volume source. The map paths
// are empty and the postal folder does not exist, so no real device or data file is touched.
KorvaneDesktopSetup simulatedSetup()
{
    KorvaneDesktopSetup setup;
    setup.bridgeBackend = std::make_shared<kvtest::SimBridgeBackend>();
    setup.volumeSource = new kvtest::FakeVolumeSource;
    setup.mapShapePath.clear();
    setup.mapIsoCodesPath.clear();
    setup.postalFolder = QStringLiteral("/nonexistent");
    return setup;
}

// The window with its library state open to the test.
class Window : public KorvaneDesktop
{
public:
    // Every test window is built from simulatedSetup().
    Window()
        : KorvaneDesktop(nullptr, simulatedSetup())
    {}
    using KorvaneDesktop::activeCellEditor;
    using KorvaneDesktop::addFolderButton;
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookModel;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::closeLibraryAction;
    using KorvaneDesktop::deviceEntry;
    using KorvaneDesktop::deviceMenu;
    using KorvaneDesktop::editMenu;
    using KorvaneDesktop::emptyView;
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::libraryList;
    using KorvaneDesktop::libraryStatus;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::newFolderAction;
    using KorvaneDesktop::newSmartFolderAction;
    using KorvaneDesktop::recordsMenu;

    // A click on the folder's entry in the folder list.
    void showFolder(const kvMileagelogView *view)
    {
        // Emitting itemClicked after setCurrentItem does what a click on that folder's entry
        // would. The static_cast relies on every entry of folderList being a
        // kvCollectionWidgetItem.
        for (int i = 0; i < folderList->count(); ++i) {
            auto *entry = static_cast<kvCollectionWidgetItem *>(folderList->item(i));
            if (entry->view() == view) {
                folderList->setCurrentItem(entry);
                emit folderList->itemClicked(entry);
            }
        }
    }

    // The panel gets the window's importer and device API, plus the given device identity.
    // setCurrentDevicePanel then treats it as the connected device of that type.
    kvtest::TestDevicePanel *connectPanel(int type, const QString &id)
    {
        auto *panel = new kvtest::TestDevicePanel(importer(), deviceApi(), this);
        panel->id = id;
        setCurrentDevicePanel(type, panel);
        return panel;
    }
};

// Answers the window's message boxes and file dialogs for one test. Tests declare it before the
// Window, so it is destroyed after the window and still answers anything asked while the window
// closes down.
struct Prompts
{
    QList<kvPromptRequest> asked;
    QList<int> answers; // taken in order; 0 when none is left
    QStringList files;  // answers of file dialogs, in order
    QList<kvFileDialogRequest> fileRequests;

    Prompts()
    {
        // Records every box and answers with the next queued value, or 0 once the queue is empty.
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            asked << request;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        // An empty string is what the window gets when no file is queued. createCancelled relies
        // on this to act as a cancelled file dialog.
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &request) {
            fileRequests << request;
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    // Removes both answerers so they do not outlive this object's lists.
    ~Prompts()
    {
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
    }
    QStringList texts() const
    {
        QStringList result;
        for (const kvPromptRequest &request : asked)
            result << request.text;
        return result;
    }
};

// Fills the vehicle-data dialog with these four texts and saves it; or cancels it.
void installVehicleRunner(bool accept)
{
    // A rejected dialog returns Rejected. Otherwise the four fields are filled and Save is
    // clicked, so the result is Accepted only if the dialog accepted all four.
    kvprompt::setDialogRunner([accept](QDialog *dialog) {
        if (!accept) {
            dialog->reject();
            return dialog->result();
        }
        // These owner, make, model and plate values are the ones createNames later reads back from
        // the device registry and the library settings.
        const QList<std::pair<const char *, const char *>> values = {
            {"lineEditOwner", "Anna de Vries"},
            {"lineEditCarBrand", "Volvo"},
            {"lineEditCarType", "V60"},
            {"lineEditCarLicense", "XX-123-Y"}};
        for (const auto &[name, text] : values)
            dialog->findChild<QLineEdit *>(QString::fromLatin1(name))
                ->setText(QString::fromLatin1(text));
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonSave"))->click();
        return dialog->result();
    });
}

// Returns an empty string when the build fails, so callers check the path with isEmpty().
QString buildTripLibrary(const QString &path, int trips, int alerts = 0)
{
    if (!kvtest::buildLibrary(path, kvdb::SchemaVersion, {trips, alerts}))
        return QString();
    return path;
}

// Three trips: 10 km private, 20 km business, 5 km commuting.
bool addFooterTrips(const QString &path)
{
    // Types 1, 2 and 3 give private 10 km, business 20 km and commuting 5 km. The footer rows
    // count commuting inside business: Total 35, Business 25 (of which Commuting 5), Private 10.
    return kvtest::execOnFile(
        path, {QStringLiteral("INSERT INTO records (sortid, date, number, type, startkm, finishkm, "
                              "distance) VALUES (1, '2026-03-02', 1, 1, 100, 110, 10)"),
               QStringLiteral("INSERT INTO records (sortid, date, number, type, startkm, finishkm, "
                              "distance) VALUES (2, '2026-03-02', 2, 2, 110, 130, 20)"),
               QStringLiteral("INSERT INTO records (sortid, date, number, type, startkm, finishkm, "
                              "distance) VALUES (3, '2026-03-02', 3, 3, 130, 135, 5)")});
}

// Makes the library belong to the device with this identity.
bool belongsTo(const QString &path, const QString &deviceId)
{
    // INSERT OR REPLACE overwrites any identity already stored under that name.
    return kvtest::execOnFile(
        path, {QStringLiteral("INSERT OR REPLACE INTO settings (name, value) VALUES "
                              "('korvanedevice_matchedid', '%1')")
                   .arg(deviceId)});
}

// The connection lives in an inner block, so the handle is gone before removeDatabase. Otherwise
// Qt reports the connection as still in use, and cleanup() fails the test.
QVariant storedSetting(const QString &path, const QString &key)
{
    QVariant value;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open())
            value = getSetting(key, db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return value;
}

// Returns -1 when the file cannot be opened or the query fails, so a missing table never reads as
// empty.
int storedRowCount(const QString &path, const QString &table)
{
    int count = -1;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("count"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && query.next())
                count = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return count;
}

// Runs one statement on an already open connection and reports whether it succeeded.
bool execOn(QSqlDatabase db, const QString &statement)
{
    QSqlQuery query(db);
    return query.exec(statement);
}

// The message the tests expect for both a missing file and a read-only file.
QString notWritableText()
{
    return QStringLiteral("The database cannot be opened because it is not writable. Please "
                          "verify the permissions of the file.");
}

} // namespace

class TestLibraryWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void openShowsTrips();
    void libraryNameShownAsText();
    void openRefused_data();
    void openRefused();
    void openCloseOpenAgain();

    void createNeedsDevice();
    void createCancelled_data();
    void createCancelled();
    void createNames_data();
    void createNames();
    void createAskedBeforeReplacingAppendedName_data();
    void createAskedBeforeReplacingAppendedName();
    void createReplacesChosenFile();
    void createFailureKeepsOldFile_data();
    void createFailureKeepsOldFile();

    void closeStoresEdits();
    void closeFailureAsks();
    void closeStates_data();
    void closeStates();

    void columnTitles_data();
    void columnTitles();
    void unitChangeRetitles();
    void hiddenColumns();
    void folderViewsInOrder();
    void folderViewsShowTheirTripsInLogOrder();
    void menusPerPage();
    void comboEditorNotAdopted();
    void closeLeavesNoModels();

    void footer_data();
    void footer();
    void footerEmptyCases();
    void importFinishedUpdatesAlertFooter();
    void importAfterCloseOnlyRewritesFooter();
    void clickingEntriesShowsPages();

private:
    // One temporary folder for the whole test case. The counter gives lib1.kvdl, lib2.kvdl and so
    // on, so tests never share a file.
    QTemporaryDir m_dir;
    int m_file = 0;
    QString newPath(const QString &name = QString())
    {
        return m_dir.filePath(name.isEmpty() ? QStringLiteral("lib%1.kvdl").arg(++m_file) : name);
    }
};

void TestLibraryWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The previous handler is kept so recordSqlWarnings can forward to it.
    g_previousHandler = qInstallMessageHandler(recordSqlWarnings);
}

void TestLibraryWindow::init()
{
    // Each test starts from empty settings with only the first-startup flag set.
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    // Units are read again after the clear. With no defaultMetric stored they read as kilometres,
    // which the "none" row of columnTitles expects.
    kvUnits::reload();
    // The footer tests compare decimal points, so the locale must be known; footer() overrides it
    // per row.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    g_sqlWarnings.clear();
    kvprompt::setDialogRunner({});
}

void TestLibraryWindow::cleanup()
{
    kvprompt::setDialogRunner({});
    // Fails the test if any connection was removed while still in use.
    QVERIFY2(g_sqlWarnings.isEmpty(), qPrintable(g_sqlWarnings.join(QLatin1Char('\n'))));
}

// A library with 5 trips and 3 alerts opens without any box. It shows the mileage log first and
// enables the library actions.
void TestLibraryWindow::openShowsTrips()
{
    const QString path = buildTripLibrary(newPath(QStringLiteral("Holiday car.kvdl")), 5, 3);
    QVERIFY(!path.isEmpty());
    Prompts prompts;
    Window window;
    QVERIFY(window.libraryOpen(path));

    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(window.libraryInfo.isOpen());
    QCOMPARE(window.mileageLogView->proxyModel()->rowCount(), 5);
    QCOMPARE(window.alertBookView->proxyModel()->rowCount(), 3);
    QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
    // The name is the file's complete base name: "Holiday car.kvdl" shows as "Holiday car".
    QCOMPARE(window.libraryStatus->text(), QStringLiteral("Name: Holiday car"));
    // The opened path is remembered as the default library.
    QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), path);
    QVERIFY(window.closeLibraryAction->isEnabled());
    QVERIFY(window.newFolderAction->isEnabled());
    QVERIFY(window.newSmartFolderAction->isEnabled());
    QVERIFY(window.addFolderButton->isEnabled());
    QVERIFY(window.editMenu->isEnabled());
    QVERIFY(!window.libraryList->isHidden());
    QCOMPARE(window.libraryList->currentItem(), window.mileageLogEntry);
    // The trip count is followed by four spaces before the distance totals.
    QVERIFY(window.footerText->text().startsWith(QStringLiteral("Number of trips: 5    ")));
    QVERIFY(window.libraryClose());
}

void TestLibraryWindow::libraryNameShownAsText()
{
    // The library name holds an <img> tag. The working folder is switched to the watched folder,
    // where a relative image would be looked up. No file opened there, and the literal text shown,
    // prove the name is shown as plain text.
    kvtest::OpenWatch watch;
    QVERIFY(watch.isValid());
    // A file name may hold markup; a relative <img> name is looked up in the working folder.
    struct WorkingFolder
    {
        // The destructor restores the working folder on every way out, including a failed QVERIFY
        // that returns early.
        const QString previous = QDir::currentPath();
        ~WorkingFolder() { QDir::setCurrent(previous); }
    } restore;
    QVERIFY(QDir::setCurrent(watch.folder()));
    const QString name = QStringLiteral("<img src=probe.png>");
    const QString path = buildTripLibrary(newPath(name + QStringLiteral(".kvdl")), 1);
    QVERIFY(!path.isEmpty());
    Prompts prompts;
    Window window;
    QVERIFY(window.libraryOpen(path));
    window.show();
    // Paints the window as it appears on screen, which is when rich text would try to load the
    // image.
    kvtest::paintAsShown(&window, QStringLiteral("library-name"));
    QCOMPARE(watch.opened(), QStringList());
    QCOMPARE(kvtest::shownText(window.libraryStatus), QStringLiteral("Name: ") + name);
    QVERIFY(window.libraryClose());
}

void TestLibraryWindow::openRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("boxes");

    // An empty path is refused without any box.
    QTest::newRow("empty path") << "empty" << QStringList();
    QTest::newRow("missing file") << "missing" << QStringList{notWritableText()};
    QTest::newRow("read-only file") << "readonly" << QStringList{notWritableText()};
    // The library calls the file damaged itself; no second box follows.
    QTest::newRow("damaged file") << "damaged" << QStringList{QStringLiteral("corrupted")};
    QTest::newRow("dbversion 9")
        << "version9"
        << QStringList{QStringLiteral(
               "The database cannot be opened by this Korvane Desktop version. The database has "
               "been modified by a newer Korvane Desktop. Please update the Korvane Desktop to "
               "the latest version.")};
    // A library without a dbversion setting is reported as damaged.
    QTest::newRow("no dbversion") << "noversion" << QStringList{QStringLiteral("corrupted")};
}

void TestLibraryWindow::openRefused()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, boxes);

    // A good library is opened first, so the test can check that a refused open leaves it open.
    const QString good = buildTripLibrary(newPath(), 2);
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("refused.kvdl"));
    std::unique_ptr<kvtest::ReadOnlyFolder> readOnly;
    if (kind == QLatin1String("empty")) {
        path.clear();
    } else if (kind == QLatin1String("readonly")) {
        QVERIFY(!buildTripLibrary(path, 1).isEmpty());
        // The file is made read-only and so is its folder. The row is skipped when the folder's
        // permissions do not take effect here.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        readOnly = std::make_unique<kvtest::ReadOnlyFolder>(folder.path());
        if (!readOnly->isEffective())
            QSKIP("The folder cannot be made read-only here");
    } else if (kind == QLatin1String("damaged")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' are not a database the library can read.
        file.write(QByteArray(4096, 'x'));
    } else if (kind == QLatin1String("version9")) {
        QVERIFY(!buildTripLibrary(path, 1).isEmpty());
        QVERIFY(kvtest::execOnFile(
            path, {QStringLiteral("UPDATE settings SET value = '9' WHERE name = 'dbversion'")}));
    } else if (kind == QLatin1String("noversion")) {
        QVERIFY(!buildTripLibrary(path, 1).isEmpty());
        QVERIFY(kvtest::execOnFile(
            path, {QStringLiteral("DELETE FROM settings WHERE name = 'dbversion'")}));
    }
    // The hash is taken before the open attempt and compared after it, so a refused open must not
    // write to the file.
    const QByteArray hash = kvtest::fileHash(path);

    Prompts prompts;
    Window window;
    QVERIFY(window.libraryOpen(good));
    QVERIFY(!window.libraryOpen(path));

    const QStringList texts = prompts.texts();
    // Each refusal shows exactly the expected boxes, one or none, each containing its expected
    // text.
    QCOMPARE(texts.size(), boxes.size());
    for (int i = 0; i < boxes.size(); ++i)
        QVERIFY2(texts.at(i).contains(boxes.at(i)), qPrintable(texts.at(i)));
    // The library open before stays open: a file that cannot be used costs the user nothing.
    QVERIFY(window.libraryInfo.isOpen());
    QCOMPARE(window.libraryInfo.path(), good);
    QCOMPARE(kvtest::fileHash(path), hash);
    QCOMPARE(window.libraryStatus->text(),
             QStringLiteral("Name: ") + QFileInfo(good).completeBaseName());
    QVERIFY(window.closeLibraryAction->isEnabled());
    QVERIFY(window.mileageLogModel);
    QCOMPARE(window.mileageLogModel->rowCount(), 2);
    QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), good);
    readOnly.reset();
    window.libraryClose();
}

// The same file can be opened again after a close. Opening a second library replaces the first
// without asking anything.
void TestLibraryWindow::openCloseOpenAgain()
{
    const QString first = buildTripLibrary(newPath(), 3);
    const QString second = buildTripLibrary(newPath(), 4);
    Prompts prompts;
    Window window;
    QVERIFY(window.libraryOpen(first));
    QVERIFY(window.libraryClose());
    QVERIFY(window.libraryOpen(first));
    QCOMPARE(window.mileageLogView->proxyModel()->rowCount(), 3);
    // Opening another closes the first on the way.
    QVERIFY(window.libraryOpen(second));
    QCOMPARE(window.mileageLogView->proxyModel()->rowCount(), 4);
    QCOMPARE(window.libraryInfo.path(), second);
    QVERIFY(prompts.asked.isEmpty());
}

// With no device panel connected, New Library warns and stops before any file dialog.
void TestLibraryWindow::createNeedsDevice()
{
    Prompts prompts;
    Window window;
    QVERIFY(!window.action_NewLibrary());
    QCOMPARE(prompts.texts(),
             QStringList{QStringLiteral("You first need to connect a Korvane device to this "
                                        "computer before a new database can be created.")});
    QCOMPARE(prompts.asked.first().icon, QMessageBox::Warning);
    QVERIFY(prompts.fileRequests.isEmpty());
}

void TestLibraryWindow::createCancelled_data()
{
    QTest::addColumn<bool>("chooseFile");
    QTest::newRow("file dialog cancelled") << false;
    QTest::newRow("vehicle dialog cancelled") << true;
}

// Cancelling either the file dialog or the vehicle dialog creates no file, asks nothing and keeps
// the open library.
void TestLibraryWindow::createCancelled()
{
    QFETCH(bool, chooseFile);
    const QString open = buildTripLibrary(newPath(), 2);
    QVERIFY(belongsTo(open, QStringLiteral("LM-1")));
    const QString chosen = newPath();
    Prompts prompts;
    if (chooseFile)
        prompts.files << chosen;
    installVehicleRunner(false);
    Window window;
    // The panel's identity matches the open library's, set by belongsTo above.
    window.connectPanel(Device_Api::LmDevice, QStringLiteral("LM-1"));
    QVERIFY(window.libraryOpen(open));

    QVERIFY(!window.action_NewLibrary());
    QCOMPARE(prompts.fileRequests.size(), 1);
    QCOMPARE(prompts.fileRequests.first().kind, kvFileDialogRequest::SaveFile);
    QCOMPARE(prompts.fileRequests.first().filter, QStringLiteral("Database files (*.kvdl)"));
    QVERIFY(!QFileInfo::exists(chosen));
    QCOMPARE(window.libraryInfo.path(), open);
    QVERIFY(prompts.asked.isEmpty());
}

void TestLibraryWindow::createNames_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("deviceType");
    QTest::addColumn<int>("registryType");

    // The suffix check is case-sensitive: "a.KVDL" becomes "a.KVDL.kvdl". deviceType is the panel
    // type given to connectPanel, and registryType is the type expected in the device registry (1
    // to 0, 2 to 1, 3 to 2).
    QTest::newRow("no suffix, LM") << "a"
                                   << "a.kvdl" << 1 << 0;
    QTest::newRow(".kvdl, Trelle") << "a.kvdl"
                                   << "a.kvdl" << 2 << 1;
    QTest::newRow(".KVDL, ZRT key") << "a.KVDL"
                                    << "a.KVDL.kvdl" << 3 << 2;
    QTest::newRow("other suffix") << "a.b"
                                  << "a.b.kvdl" << 1 << 0;
}

void TestLibraryWindow::createNames()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QFETCH(int, deviceType);
    QFETCH(int, registryType);

    QTemporaryDir folder;
    Prompts prompts;
    prompts.files << folder.filePath(chosen);
    installVehicleRunner(true);
    Window window;
    auto *panel = window.connectPanel(deviceType, QStringLiteral("DEV-42"));

    QVERIFY(window.action_NewLibrary());
    const QString path = folder.filePath(stored);
    QVERIFY(QFileInfo::exists(path));
    // Only the new library is in the folder, with no side file left behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(window.libraryInfo.isOpen());
    QCOMPARE(window.libraryInfo.path(), path);
    QCOMPARE(QSettings().value(QStringLiteral("defaultlib")).toString(), path);
    QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
    QCOMPARE(window.libraryStatus->text(),
             QStringLiteral("Name: %1").arg(QFileInfo(stored).completeBaseName()));
    // The panel was told once that a library is open.
    QCOMPARE(panel->libraryInfo, QList<bool>{true});

    // The new library is registered for the panel's device, with the driver from the vehicle
    // dialog.
    const QList<kvDeviceEntry> devices = readDevices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().type, registryType);
    QCOMPARE(devices.first().identifier.toString(), QStringLiteral("DEV-42"));
    QCOMPARE(devices.first().database.toString(), path);
    QCOMPARE(devices.first().driver.toString(), QStringLiteral("Anna de Vries"));

    QVERIFY(window.libraryClose());
    // The settings are read after the close, from the file itself. They hold schema version 8 and
    // the device and vehicle values.
    QCOMPARE(storedSetting(path, QStringLiteral("dbversion")).toInt(), 8);
    QVERIFY(storedSetting(path, QStringLiteral("korvanedevice_registered")).toBool());
    QCOMPARE(storedSetting(path, QStringLiteral("korvanedevice_matchedid")).toString(),
             QStringLiteral("DEV-42"));
    QCOMPARE(storedSetting(path, QStringLiteral("korvanedevice_ownername")).toString(),
             QStringLiteral("Anna de Vries"));
    QCOMPARE(storedSetting(path, QStringLiteral("korvanedevice_ownercarbrand")).toString(),
             QStringLiteral("Volvo"));
    QCOMPARE(storedSetting(path, QStringLiteral("korvanedevice_ownercartype")).toString(),
             QStringLiteral("V60"));
    QCOMPARE(storedSetting(path, QStringLiteral("korvanedevice_ownerlicense")).toString(),
             QStringLiteral("XX-123-Y"));
}

// Answer 0 keeps the existing file and creates nothing; answer 1 replaces it.
void TestLibraryWindow::createAskedBeforeReplacingAppendedName_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("cancel") << 0 << false;
    QTest::newRow("replace") << 1 << true;
}

// The chosen name "car" becomes "car.kvdl", which exists. The file dialog never confirmed that
// name, so the window asks once, naming the file.
void TestLibraryWindow::createAskedBeforeReplacingAppendedName()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    QTemporaryDir folder;
    const QString existing = buildTripLibrary(folder.filePath(QStringLiteral("car.kvdl")), 6);
    const QByteArray hash = kvtest::fileHash(existing);
    Prompts prompts;
    prompts.files << folder.filePath(QStringLiteral("car"));
    prompts.answers << answer;
    installVehicleRunner(true);
    Window window;
    window.connectPanel(Device_Api::LmDevice, QStringLiteral("LM-7"));

    QCOMPARE(window.action_NewLibrary(), replaced);
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.asked.first().text.contains(QStringLiteral("car.kvdl")));
    QCOMPARE(window.libraryInfo.isOpen(), replaced);
    window.libraryClose();
    // A replaced file is a new, empty library; a kept one is byte for byte unchanged.
    if (replaced)
        QCOMPARE(storedRowCount(existing, QStringLiteral("records")), 0);
    else
        QCOMPARE(kvtest::fileHash(existing), hash);
}

// The chosen name already ends in .kvdl, so no question is asked. The new empty library takes the
// old file's place and belongs to the panel's device.
void TestLibraryWindow::createReplacesChosenFile()
{
    QTemporaryDir folder;
    const QString existing = buildTripLibrary(folder.filePath(QStringLiteral("old.kvdl")), 6);
    Prompts prompts;
    prompts.files << existing;
    installVehicleRunner(true);
    Window window;
    window.connectPanel(Device_Api::TrelleDevice, QStringLiteral("TR-1"));

    // The file dialog already confirmed this name.
    QVERIFY(window.action_NewLibrary());
    QVERIFY(prompts.asked.isEmpty());
    QCOMPARE(window.mileageLogView->proxyModel()->rowCount(), 0);
    QVERIFY(window.libraryClose());
    QCOMPARE(storedRowCount(existing, QStringLiteral("records")), 0);
    QCOMPARE(storedSetting(existing, QStringLiteral("korvanedevice_matchedid")).toString(),
             QStringLiteral("TR-1"));
}

void TestLibraryWindow::createFailureKeepsOldFile_data()
{
    // False means the chosen file's folder is read-only. True means the chosen path's folder does
    // not exist and another program holds the open library.
    QTest::addColumn<bool>("held"); // else the chosen file's folder is read-only
    QTest::newRow("a file in a read-only folder") << false;
    // The library that is open is never closed for a new one that cannot be made.
    QTest::newRow("a folder that is gone, the open library held by another program") << true;
}

// The new library cannot be made: the user is told, the file chosen (if any) is left as it
// was, nothing is left beside it, and the library that was open is open with its trips.
void TestLibraryWindow::createFailureKeepsOldFile()
{
    QFETCH(bool, held);
    QTemporaryDir folder;
    const QString existing = buildTripLibrary(folder.filePath(QStringLiteral("old.kvdl")), 6);
    const QString open = buildTripLibrary(newPath(), 2);
    QVERIFY(belongsTo(open, QStringLiteral("LM-9")));
    const QByteArray hash = kvtest::fileHash(existing);
    Prompts prompts;
    // "gone" is never created, so the new file's folder is missing.
    prompts.files << (held ? folder.filePath(QStringLiteral("gone/new.kvdl")) : existing);
    installVehicleRunner(true);
    Window window;
    window.connectPanel(Device_Api::LmDevice, QStringLiteral("LM-9"));
    QVERIFY(window.libraryOpen(open));
    if (held) {
        // The lock is released at the end of this block, before libraryClose at the end of the
        // test.
        kvtest::LockingProgram other(open);
        QVERIFY(other.take(kvtest::LockingProgram::Lock::Exclusive));
        QVERIFY(!window.action_NewLibrary());
    } else {
        kvtest::ReadOnlyFolder readOnly(folder.path());
        if (!readOnly.isEffective())
            QSKIP("The folder cannot be made read-only here");
        QVERIFY(!window.action_NewLibrary());
    }
    QCOMPARE(kvtest::fileHash(existing), hash);
    // Only old.kvdl is left in the folder: no "gone" folder and no partial file.
    QCOMPARE(QDir(folder.path())
                 .entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("old.kvdl")});
    // One box, telling the user the library could not be created.
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.asked.first().text.contains(QStringLiteral("could not be created")));
    // The library that was open is open, with its trips.
    QCOMPARE(window.libraryInfo.path(), open);
    QCOMPARE(window.mileageLogView->proxyModel()->rowCount(), 2);
    QCOMPARE(window.libraryStatus->text(),
             QStringLiteral("Name: ") + QFileInfo(open).completeBaseName());
    QVERIFY(window.closeLibraryAction->isEnabled());
    // A library that was not made is never registered for the device.
    QVERIFY(readDevices().isEmpty());
    QVERIFY(window.libraryClose());
}

// Edits made in the models (remarks in column 22, street in alert-book column 7) are written by
// the close and read back on the next open.
void TestLibraryWindow::closeStoresEdits()
{
    const QString path = buildTripLibrary(newPath(), 3, 2);
    Window window;
    QVERIFY(window.libraryOpen(path));
    const int remarks = 22;
    QVERIFY(window.mileageLogModel->setData(window.mileageLogModel->index(0, remarks),
                                            QStringLiteral("edited note")));
    QVERIFY(window.alertBookModel->setData(window.alertBookModel->index(1, 7),
                                           QStringLiteral("Edited street")));
    QVERIFY(window.libraryClose());
    QVERIFY(!window.libraryInfo.isOpen());

    QVERIFY(window.libraryOpen(path));
    QCOMPARE(window.mileageLogModel->index(0, remarks).data().toString(),
             QStringLiteral("edited note"));
    QCOMPARE(window.alertBookModel->index(1, 7).data().toString(), QStringLiteral("Edited street"));
}

// The trigger aborts every UPDATE on records, so no close can store the edit. Answer 0 keeps the
// library open with the edit, and answer 1 closes it without the edit.
void TestLibraryWindow::closeFailureAsks()
{
    const QString path = buildTripLibrary(newPath(), 3);
    QVERIFY(kvtest::execOnFile(
        path, {QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON records BEGIN "
                              "SELECT RAISE(ABORT, 'refused'); END")}));
    const QByteArray hash = kvtest::fileHash(path);
    Prompts prompts;
    // The 1 stays last in the queue. Each later step prepends its own 0, so only the final close
    // closes the library.
    prompts.answers << 0 << 1; // keep open, then close without the edit
    Window window;
    QVERIFY(window.libraryOpen(path));
    const QModelIndex cell = window.mileageLogModel->index(0, 22);
    QVERIFY(window.mileageLogModel->setData(cell, QStringLiteral("never stored")));

    // The first close asks once with two buttons. It is answered 0, so the library stays open and
    // the model still holds the unsaved edit.
    QVERIFY(!window.libraryClose());
    QCOMPARE(prompts.asked.size(), 1);
    QCOMPARE(prompts.asked.first().buttons.size(), 2);
    QVERIFY(window.libraryInfo.isOpen());
    QVERIFY(window.mileageLogModel->isDirty());
    QCOMPARE(window.mileageLogModel->index(0, 22).data().toString(),
             QStringLiteral("never stored"));

    // Opening another library stops when the close is refused, as quitting does.
    prompts.answers.prepend(0);
    // The refused close stops the second library from opening, and the first one stays.
    QVERIFY(!window.libraryOpen(buildTripLibrary(newPath(), 1)));
    QCOMPARE(window.libraryInfo.path(), path);
    prompts.answers.prepend(0);
    // A quit asks the same question. Answered 0, it leaves both the library and the device API
    // running.
    window.quitApplication();
    QVERIFY(window.libraryInfo.isOpen());
    QVERIFY(window.deviceApi()->isRunning());

    QVERIFY(window.libraryClose());
    // The fourth box takes the queued 1: the library closes without the edit and the file is
    // unchanged.
    QCOMPARE(prompts.asked.size(), 4);
    QVERIFY(!window.libraryInfo.isOpen());
    QCOMPARE(kvtest::fileHash(path), hash);
}

void TestLibraryWindow::closeStates_data()
{
    QTest::addColumn<bool>("withPanel");
    QTest::newRow("no device") << false;
    QTest::newRow("device connected") << true;
}

// With a connected device that owns the library, opening shows that device's panel rather than the
// log. Closing tells the panel (true, then false) and disables the library actions in both cases.
void TestLibraryWindow::closeStates()
{
    QFETCH(bool, withPanel);
    const QString path = buildTripLibrary(newPath(), 3);
    Window window;
    kvtest::TestDevicePanel *panel = nullptr;
    if (withPanel)
        panel = window.connectPanel(Device_Api::ZrtDevice, QStringLiteral("KEY-1"));
    QVERIFY(belongsTo(path, QStringLiteral("KEY-1")));
    QVERIFY(window.libraryOpen(path));
    if (panel) {
        QCOMPARE(window.pageStack()->currentWidget(), panel);
        QCOMPARE(panel->libraryInfo, QList<bool>{true});
    }

    QVERIFY(window.libraryClose());
    QCOMPARE(window.libraryStatus->text(), QStringLiteral("No database open"));
    QVERIFY(!window.closeLibraryAction->isEnabled());
    QVERIFY(!window.newFolderAction->isEnabled());
    QVERIFY(!window.newSmartFolderAction->isEnabled());
    QVERIFY(!window.addFolderButton->isEnabled());
    QVERIFY(!window.editMenu->isEnabled());
    QVERIFY(window.libraryList->isHidden());
    QCOMPARE(window.footerText->text(), QString());
    if (panel) {
        QCOMPARE(panel->libraryInfo, (QList<bool>{true, false}));
        QCOMPARE(window.pageStack()->currentWidget(), panel);
    } else {
        QCOMPARE(window.pageStack()->currentWidget(), window.emptyView);
    }
    // A second close has nothing to do.
    QVERIFY(window.libraryClose());
}

// With no defaultMetric stored, units read as kilometres, the same as "Kilometers".
void TestLibraryWindow::columnTitles_data()
{
    QTest::addColumn<QVariant>("metric");
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("speed");
    QTest::newRow("none") << QVariant() << "km"
                          << "kph";
    QTest::newRow("Miles") << QVariant(QStringLiteral("Miles")) << "mi"
                           << "mph";
    QTest::newRow("Kilometers") << QVariant(QStringLiteral("Kilometers")) << "km"
                                << "kph";
}

void TestLibraryWindow::columnTitles()
{
    QFETCH(QVariant, metric);
    QFETCH(QString, distance);
    QFETCH(QString, speed);
    if (metric.isValid())
        QSettings().setValue(QStringLiteral("defaultMetric"), metric);
    kvUnits::reload();
    const QString path = buildTripLibrary(newPath(), 1, 1);
    Window window;
    QVERIFY(window.libraryOpen(path));
    auto title = [](QAbstractItemModel *model, int column) {
        return model->headerData(column, Qt::Horizontal).toString();
    };
    // Mileage-log columns: 8 start, 9 end, 10 distance, 26 speed, 25 direction, 1 record number.
    // Alert-book columns: 5 speed, 10 direction, 4 trap type, 13 sort id.
    QCOMPARE(title(window.mileageLogModel, 8), QStringLiteral("Start (%1)").arg(distance));
    QCOMPARE(title(window.mileageLogModel, 9), QStringLiteral("End (%1)").arg(distance));
    QCOMPARE(title(window.mileageLogModel, 10), QStringLiteral("Distance (%1)").arg(distance));
    QCOMPARE(title(window.mileageLogModel, 26), QStringLiteral("Speed (%1)").arg(speed));
    QCOMPARE(title(window.mileageLogModel, 25), QStringLiteral("Direction (\u00B0)"));
    QCOMPARE(title(window.mileageLogModel, 1), QStringLiteral("Record #"));
    QCOMPARE(title(window.alertBookModel, 5), QStringLiteral("Speed (%1)").arg(speed));
    QCOMPARE(title(window.alertBookModel, 10), QStringLiteral("Direction (\u00B0)"));
    QCOMPARE(title(window.alertBookModel, 4), QStringLiteral("Trap type"));
    QCOMPARE(title(window.alertBookModel, 13), QStringLiteral("Sort id"));
}

// A units change made while no library is open shows up when one opens. A change while open
// retitles the model and both views' proxies, and recomputes the footer: 35 km, then 21.7 mi, then
// 35.0 km again.
void TestLibraryWindow::unitChangeRetitles()
{
    const QString path = buildTripLibrary(newPath(), 0);
    QVERIFY(addFooterTrips(path));
    Window window;
    // A change while no library is open shows in the next library.
    QSettings().setValue(QStringLiteral("defaultMetric"), QStringLiteral("Miles"));
    kvUnits::reload();
    window.metricsChanged();
    QVERIFY(window.libraryOpen(path));
    QCOMPARE(window.mileageLogModel->headerData(8, Qt::Horizontal).toString(),
             QStringLiteral("Start (mi)"));
    QVERIFY(window.footerText->text().contains(QStringLiteral("Miles Total: 21.7")));

    QSettings().setValue(QStringLiteral("defaultMetric"), QStringLiteral("Kilometers"));
    kvUnits::reload();
    window.metricsChanged();
    QCOMPARE(window.mileageLogModel->headerData(8, Qt::Horizontal).toString(),
             QStringLiteral("Start (km)"));
    QCOMPARE(window.mileageLogView->model()->headerData(8, Qt::Horizontal).toString(),
             QStringLiteral("Start (km)"));
    QCOMPARE(window.alertBookView->proxyModel()->headerData(5, Qt::Horizontal).toString(),
             QStringLiteral("Speed (kph)"));
    QVERIFY(window.footerText->text().contains(QStringLiteral("Kilometers Total: 35.0")));
}

// In the mileage log, column 0 and columns 25 to 27 are hidden. In the alert book, columns 12 to
// 15 are hidden.
void TestLibraryWindow::hiddenColumns()
{
    const QString path = buildTripLibrary(newPath(), 2, 2);
    Window window;
    QVERIFY(window.libraryOpen(path));
    for (int column = 0; column < 28; ++column) {
        const bool hidden = column == 0 || column >= 25;
        QCOMPARE(window.mileageLogView->isColumnHidden(column), hidden);
    }
    for (int column = 0; column < 16; ++column)
        QCOMPARE(window.alertBookView->isColumnHidden(column), column >= 12);
    QCOMPARE(window.mileageLogView->objectName(), QStringLiteral("ritregView"));
    QCOMPARE(window.mileageLogView->horizontalHeader()->height(), 28);
    QCOMPARE(window.alertBookView->objectName(), QStringLiteral("alertbookView"));
    QCOMPARE(window.alertBookView->horizontalHeader()->objectName(), QStringLiteral("abHHeader"));
}

// The default smart folders are deleted so only these three remain. The smart one is stored first,
// yet the plain folders Work and Home come first (kind 1), then Smart (kind 2).
void TestLibraryWindow::folderViewsInOrder()
{
    const QString path = buildTripLibrary(newPath(), 4);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folders"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(execOn(db, QStringLiteral("DELETE FROM smartcollections")));
        // The smart folder is stored first: the plain folders still come first.
        QVERIFY(addSmartCollection(kvCollectionInfo(0, QStringLiteral("Smart"), {}, 0), db) > 0);
        QVERIFY(addCollection(QStringLiteral("Work"), db) > 0);
        QVERIFY(addCollection(QStringLiteral("Home"), db) > 0);
        db.close();
    }
    // Called after the block ends, so no handle to the connection is still alive.
    QSqlDatabase::removeDatabase(QStringLiteral("folders"));

    Window window;
    QVERIFY(window.libraryOpen(path));
    QCOMPARE(window.folderViews.size(), 3);
    QStringList names;
    QList<int> kinds;
    // Each folder page reuses the mileage log's object name, and its entry brings it to the front.
    for (kvMileagelogView *view : std::as_const(window.folderViews)) {
        names << view->collection().name();
        kinds << view->collection().kind();
        QCOMPARE(view->objectName(), QStringLiteral("ritregView"));
        // Its entry shows it as the page.
        window.showFolder(view);
        QCOMPARE(window.pageStack()->currentWidget(), view);
    }
    QCOMPARE(names, (QStringList{"Work", "Home", "Smart"}));
    QCOMPARE(kinds, (QList<int>{1, 1, 2}));
    QVERIFY(window.libraryClose());
    // Closing the library removes every folder view.
    QVERIFY(window.folderViews.isEmpty());
}

// Sorting by sortid = -id shows the records by falling id. The Work folder gets ids.at(1), at(4)
// and at(3), and shows them as at(4), at(3), at(1).
void TestLibraryWindow::folderViewsShowTheirTripsInLogOrder()
{
    const QString path = buildTripLibrary(newPath(), 6);
    QList<int> ids;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folders"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(execOn(db, QStringLiteral("DELETE FROM smartcollections")));
        // The log order runs against the ids, and members are added out of order.
        QVERIFY(execOn(db, QStringLiteral("UPDATE records SET sortid = -id")));
        QSqlQuery query(QStringLiteral("SELECT id FROM records ORDER BY id"), db);
        while (query.next())
            ids << query.value(0).toInt();
        // Ends the SELECT on this connection before the inserts that follow on it.
        query.finish();
        QCOMPARE(ids.size(), 6);
        const int work = addCollection(QStringLiteral("Work"), db);
        const int home = addCollection(QStringLiteral("Home"), db);
        QVERIFY(work > 0 && home > 0);
        for (int i : {1, 4, 3})
            QVERIFY(addRecordToCollection(work, ids.at(i), db));
        QVERIFY(addRecordToCollection(home, ids.at(2), db));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("folders"));

    Window window;
    QVERIFY(window.libraryOpen(path));
    // A folder page not shown yet places its rows when they are read.
    auto shownIds = [](const kvMileagelogView *view) {
        QList<int> shown;
        const QAbstractItemModel *model = view->proxyModel();
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, 0).data(Qt::EditRole).toInt();
        return shown;
    };
    QList<int> all = ids;
    std::reverse(all.begin(), all.end());
    QCOMPARE(shownIds(window.mileageLogView), all);
    QCOMPARE(window.folderViews.size(), 2);
    // Work's members in log order: the higher id comes first.
    const QList<int> work{ids.at(4), ids.at(3), ids.at(1)};
    QCOMPARE(shownIds(window.folderViews.at(0)), work);
    QCOMPARE(shownIds(window.folderViews.at(1)), QList<int>{ids.at(2)});
    // Shown, the folder view keeps the same rows.
    window.showFolder(window.folderViews.at(0));
    QCOMPARE(window.pageStack()->currentWidget(), window.folderViews.at(0));
    QCOMPARE(shownIds(window.folderViews.at(0)), work);
    QVERIFY(window.libraryClose());
}

// The Records menu follows the page shown: off without a library, the log's actions, then the
// alert book's. A connected panel switches it off, turns on the Device menu and clears the footer.
// Going back to the log clears the device list's selection.
void TestLibraryWindow::menusPerPage()
{
    const QString path = buildTripLibrary(newPath(), 2, 1);
    Window window;
    QVERIFY(!window.recordsMenu->isEnabled());
    QVERIFY(window.libraryOpen(path));
    QVERIFY(window.recordsMenu->isEnabled());
    QVERIFY(!window.deviceMenu->isEnabled());
    // Emitting aboutToShow makes the menu take the current page's actions as it would on opening.
    emit window.recordsMenu->aboutToShow();
    QCOMPARE(window.recordsMenu->actions(), window.mileageLogView->recordActions());

    window.alertBookEntry->listWidget()->setCurrentItem(window.alertBookEntry);
    emit window.alertBookEntry->listWidget()->itemClicked(window.alertBookEntry);
    QCOMPARE(window.pageStack()->currentWidget(), window.alertBookView);
    QVERIFY(window.recordsMenu->isEnabled());
    emit window.recordsMenu->aboutToShow();
    QCOMPARE(window.recordsMenu->actions(), window.alertBookView->recordActions());

    auto *panel = window.connectPanel(Device_Api::LmDevice, QStringLiteral("LM-3"));
    QCOMPARE(window.pageStack()->currentWidget(), panel);
    QVERIFY(!window.recordsMenu->isEnabled());
    QVERIFY(window.deviceMenu->isEnabled());
    QCOMPARE(window.footerText->text(), QString());

    window.mileageLogEntry->listWidget()->setCurrentItem(window.mileageLogEntry);
    emit window.mileageLogEntry->listWidget()->itemClicked(window.mileageLogEntry);
    QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
    QCOMPARE(window.deviceEntry->listWidget()->currentItem(), nullptr);
    QVERIFY(window.recordsMenu->isEnabled());
    QVERIFY(!window.deviceMenu->isEnabled());

    QVERIFY(window.libraryClose());
    QCOMPARE(window.pageStack()->currentWidget(), panel);
    QVERIFY(!window.recordsMenu->isEnabled());
}

// A line edit stands in for the editor of column 4. With the current cell there it is not adopted
// as activeCellEditor. With the current cell in column 22 the same kind of widget is adopted, and
// cleanupViewWidget clears it again.
void TestLibraryWindow::comboEditorNotAdopted()
{
    const QString path = buildTripLibrary(newPath(), 2);
    Window window;
    QVERIFY(window.libraryOpen(path));
    QAbstractItemModel *proxy = window.mileageLogView->model();
    QLineEdit textEditor;
    QLineEdit comboStandIn;

    window.mileageLogView->setCurrentIndex(proxy->index(0, 4));
    window.handleWidgetEditability(&comboStandIn);
    QCOMPARE(window.activeCellEditor, nullptr);

    window.mileageLogView->setCurrentIndex(proxy->index(0, 22));
    window.handleWidgetEditability(&textEditor);
    QCOMPARE(window.activeCellEditor, &textEditor);
    window.cleanupViewWidget(&textEditor);
    QCOMPARE(window.activeCellEditor, nullptr);
}

// QPointer shows that the close deleted the models and the view, not only cleared the window's
// pointers. Only one page is left in the stack, and startImport refuses without models.
void TestLibraryWindow::closeLeavesNoModels()
{
    const QString path = buildTripLibrary(newPath(), 2, 2);
    Window window;
    QVERIFY(window.libraryOpen(path));
    QPointer<kvTableModel> trips = window.mileageLogModel;
    QPointer<kvTableModel> alerts = window.alertBookModel;
    QPointer<kvMileagelogView> view = window.mileageLogView;
    QVERIFY(window.libraryClose());
    QVERIFY(!trips && !alerts && !view);
    QVERIFY(!window.mileageLogModel && !window.alertBookModel);
    QVERIFY(!window.mileageLogView && !window.alertBookView);
    QCOMPARE(window.pageStack()->count(), 1);
    // The import thread holds no model any more.
    QVERIFY(!window.importer()->startImport());
}

void TestLibraryWindow::footer_data()
{
    QTest::addColumn<QString>("metric");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");
    // The footer counts commuting inside business: 35 total, 25 business of which 5 commuting, and
    // 10 private.
    QTest::newRow("kilometres")
        << "Kilometers" << QLocale(QLocale::English, QLocale::UnitedStates)
        << "Number of trips: 3    Kilometers Total: 35.0 - Kilometers Business: 25.0 (of which "
           "Commuting: 5.0) - Kilometers Private: 10.0";
    // 35 km is about 21.75 mi, shown as 21.7. 25 km shows as 15.5, 5 km as 3.1 and 10 km as 6.2.
    QTest::newRow("miles")
        << "Miles" << QLocale(QLocale::English, QLocale::UnitedStates)
        << "Number of trips: 3    Miles Total: 21.7 - Miles Business: 15.5 (of which "
           "Commuting: 3.1) - Miles Private: 6.2";
    // The default locale sets the decimal separator, here a comma.
    QTest::newRow("German comma")
        << "Kilometers" << QLocale(QLocale::German, QLocale::Germany)
        << "Number of trips: 3    Kilometers Total: 35,0 - Kilometers Business: 25,0 (of which "
           "Commuting: 5,0) - Kilometers Private: 10,0";
}

void TestLibraryWindow::footer()
{
    QFETCH(QString, metric);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);
    QSettings().setValue(QStringLiteral("defaultMetric"), metric);
    kvUnits::reload();
    QLocale::setDefault(locale);
    const QString path = buildTripLibrary(newPath(), 0);
    QVERIFY(addFooterTrips(path));
    Window window;
    QVERIFY(window.libraryOpen(path));
    QCOMPARE(window.footerText->text(), expected);
    // Choosing the page already shown keeps the footer.
    emit window.mileageLogEntry->listWidget()->itemClicked(window.mileageLogEntry);
    QCOMPARE(window.footerText->text(), expected);
}

// An empty library shows "No records" on both pages. After the close, with only the empty view
// left, the footer is blank.
void TestLibraryWindow::footerEmptyCases()
{
    const QString path = buildTripLibrary(newPath(), 0, 0);
    Window window;
    QVERIFY(window.libraryOpen(path));
    QCOMPARE(window.footerText->text(), QStringLiteral("No records"));
    window.alertBookEntry->listWidget()->setCurrentItem(window.alertBookEntry);
    emit window.alertBookEntry->listWidget()->itemClicked(window.alertBookEntry);
    QCOMPARE(window.footerText->text(), QStringLiteral("No records"));
    QVERIFY(window.libraryClose());
    QCOMPARE(window.pageStack()->currentWidget(), window.emptyView);
    window.updateFooterMessage();
    QCOMPARE(window.footerText->text(), QString());
}

// Two alerts written through another connection show up when importFinished is emitted: the footer
// and the view go from 3 records to 5.
void TestLibraryWindow::importFinishedUpdatesAlertFooter()
{
    const QString path = buildTripLibrary(newPath(), 2, 3);
    Window window;
    QVERIFY(window.libraryOpen(path));
    window.alertBookEntry->listWidget()->setCurrentItem(window.alertBookEntry);
    emit window.alertBookEntry->listWidget()->itemClicked(window.alertBookEntry);
    QCOMPARE(window.footerText->text(), QStringLiteral("Records: 3"));

    // What an import writes through its own connection.
    QVERIFY(kvtest::execOnFile(
        path, {QStringLiteral("INSERT INTO records_alertbook (date, number, sortid) VALUES "
                              "('2026-03-02', 9, 100)"),
               QStringLiteral("INSERT INTO records_alertbook (date, number, sortid) VALUES "
                              "('2026-03-02', 9, 101)")}));
    emit window.importer()->importFinished();
    QCOMPARE(window.footerText->text(), QStringLiteral("Records: 5"));
    QCOMPARE(window.alertBookView->model()->rowCount(), 5);
}

// After a close, importFinished only rewrites the footer, to blank, and builds no model again.
void TestLibraryWindow::importAfterCloseOnlyRewritesFooter()
{
    const QString path = buildTripLibrary(newPath(), 2, 3);
    Window window;
    QVERIFY(window.libraryOpen(path));
    QVERIFY(window.libraryClose());
    emit window.importer()->importFinished();
    QCOMPARE(window.footerText->text(), QString());
    QVERIFY(!window.mileageLogModel);
}

// 40 built trips plus the 3 footer trips give 43. Real mouse clicks at each entry's centre switch
// the page and the footer. Clicking the device entry shows the panel and clears the library list's
// selection.
void TestLibraryWindow::clickingEntriesShowsPages()
{
    const QString path = buildTripLibrary(newPath(QStringLiteral("Family car.kvdl")), 40, 5);
    QVERIFY(addFooterTrips(path));
    Window window;
    window.connectPanel(Device_Api::LmDevice, QStringLiteral("LM-R"));
    QVERIFY(belongsTo(path, QStringLiteral("LM-R")));
    QVERIFY(window.libraryOpen(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto click = [](QListWidgetItem *item) {
        QListWidget *list = item->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(item).center());
    };
    click(window.mileageLogEntry);
    // Lets the events from the first click on the newly shown window run before the page is
    // checked.
    QCoreApplication::processEvents();
    QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
    QVERIFY(window.footerText->text().startsWith(QStringLiteral("Number of trips: 43    ")));
    QCOMPARE(window.deviceEntry->listWidget()->currentItem(), nullptr);
    click(window.alertBookEntry);
    QCOMPARE(window.pageStack()->currentWidget(), window.alertBookView);
    QCOMPARE(window.footerText->text(), QStringLiteral("Records: 5"));
    click(window.deviceEntry);
    QCOMPARE(window.pageStack()->currentWidget(), window.findChild<kvtest::TestDevicePanel *>());
    QCOMPARE(window.footerText->text(), QString());
    QCOMPARE(window.mileageLogEntry->listWidget()->currentItem(), nullptr);
}

KV_TEST_MAIN(TestLibraryWindow)
#include "tst_library_window.moc"
