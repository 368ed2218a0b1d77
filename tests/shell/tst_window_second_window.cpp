// Two windows of the application on one library, the second a program of its own (this test
// executable started again as its child), whose change is saved before the first window acts on
// what it read earlier: the vehicle data in the Preferences, a smart folder's rules and name,
// folders the second window deleted (renamed, a trip dropped on, the rules edited), and names
// that must be unique (new folders, renames, a new smart folder). Every story is also told in
// one window. The file is judged afterwards on a connection of the test's own, with the boxes
// each window showed.
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvpreferencesdialog.h"
#include "support/folderentry.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/modaldriver.h"
#include "support/windowprogram.h"
#include "support/windowsetup.h"
#include "ui_preferencesdialog.h"
#include "views/focusawarelineedit.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using namespace kvtest;

namespace {

// The argument that makes this executable the second window.
constexpr char ChildArgument[] = "--second-window";
constexpr char SecondWindow[] = "second window";
constexpr char SameWindow[] = "same window";

const QString FolderGone = QStringLiteral(
    "The folder \"%1\" is no longer in the library: it was deleted in another window or by "
    "another program.\nYour change was not saved.");
const QString NameTaken = QStringLiteral(
    "There already is a folder with the name: \"%1\".\nPlease use a name that doesn't exist yet.");

const QStringList VehicleKeys = {
    QStringLiteral("korvanedevice_ownername"), QStringLiteral("korvanedevice_ownercarbrand"),
    QStringLiteral("korvanedevice_ownerlicense"), QStringLiteral("korvanedevice_ownercartype")};
const QStringList Vehicle = {QStringLiteral("Jan Smit"), QStringLiteral("Volvo"),
                             QStringLiteral("12-AB-34"), QStringLiteral("V70")};
// The device the library belongs to, as the known-devices registry names it.
const QString DeviceId = QStringLiteral("QX7:LM3");

class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, simulatedWindowSetup())
    {}
    using KorvaneDesktop::folderList;
    using KorvaneDesktop::folderNameEditor;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::newFolderAction;
    using KorvaneDesktop::newSmartFolderAction;

    QListWidgetItem *entry(const QString &name) const { return folderEntry(folderList, name); }
    QStringList entryNames() const { return folderEntryNames(folderList); }
    int folderId(const QString &name) const
    {
        auto *item = static_cast<kvCollectionWidgetItem *>(entry(name));
        return item && item->view() ? item->view()->collection().id() : -1;
    }
    // The trips a folder's page shows.
    int shownTrips(const QString &name) const
    {
        auto *item = static_cast<kvCollectionWidgetItem *>(entry(name));
        if (!item || !item->view())
            return -1;
        return item->view()->proxyModel()->rowCount();
    }
};

// Twelve trips of 15 to 70 km; the folders "Work" and "Home" and the smart folder "Long"
// (Distance is greater than 40); the vehicle data and the device it belongs to.
bool buildLibraryOfTwo(const QString &path)
{
    QStringList statements = {
        QStringLiteral("UPDATE records SET distance = 10 + sortid * 5"),
        QStringLiteral("DELETE FROM collections"),
        QStringLiteral("DELETE FROM collections_records"),
        QStringLiteral("DELETE FROM smartcollections"),
        QStringLiteral("DELETE FROM smartfilters"),
        QStringLiteral("INSERT INTO collections (name, sortid) VALUES ('Work', 0), ('Home', 0)"),
        QStringLiteral("INSERT INTO smartcollections (name, type) VALUES ('Long', 0)"),
        QStringLiteral("INSERT INTO smartfilters SELECT id, 'distance', 12, 2, '40', 0 FROM "
                       "smartcollections"),
        QStringLiteral("INSERT OR REPLACE INTO settings VALUES ('korvanedevice_qxversion', 'QX7'),"
                       " ('korvanedevice_lmversion', 'LM3'), ('korvanedevice_registered', 'true')"),
    };
    for (int i = 0; i < VehicleKeys.size(); ++i)
        statements << QStringLiteral("INSERT OR REPLACE INTO settings VALUES ('%1', '%2')")
                          .arg(VehicleKeys.at(i), Vehicle.at(i));
    return buildLibrary(path, kvdb::SchemaVersion, {12, 0}) && execOnFile(path, statements);
}

// The folders and smart folders on file, by name in id order.
QStringList storedFolders(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT name FROM collections ORDER BY id"));
}
QStringList storedSmartFolders(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT name FROM smartcollections ORDER BY id"));
}
// Each rule as "smart folder:column:operator:value".
QStringList storedRules(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT s.name, f.column, f.operator, f.value FROM "
                                           "smartfilters f LEFT JOIN smartcollections s ON "
                                           "s.id = f.id ORDER BY f.id, f.\"index\""));
}
// Memberships as "folder:trip".
QStringList storedMembers(const QString &path)
{
    return rowsOnFile(path, QStringLiteral("SELECT c.name, m.id FROM collections_records m LEFT "
                                           "JOIN collections c ON c.id = m.collectionid ORDER BY "
                                           "m.id"));
}
QStringList storedVehicle(const QString &path)
{
    QStringList values;
    for (const QString &key : VehicleKeys + QStringList{QStringLiteral("korvanedevice_registered")})
        values << rowsOnFile(path,
                             QStringLiteral("SELECT value FROM settings WHERE name='%1'").arg(key))
                      .value(0);
    return values;
}

// Nothing on file names a folder that is not there, and the trips are all there, in order.
void verifySoundFile(const QString &path)
{
    QCOMPARE(rowsOnFile(path, QStringLiteral("SELECT count(*) FROM collections_records WHERE "
                                             "collectionid NOT IN (SELECT id FROM collections)")),
             QStringList{"0"});
    QCOMPARE(rowsOnFile(path, QStringLiteral("SELECT count(*) FROM smartfilters WHERE id NOT IN "
                                             "(SELECT id FROM smartcollections)")),
             QStringList{"0"});
    QCOMPARE(rowsOnFile(path, QStringLiteral("SELECT count(*), count(DISTINCT sortid), min(sortid),"
                                             " max(sortid) FROM records")),
             QStringList{"12:12:1:12"});
}

// Every box of the prompt helper is recorded and answered: "Delete" when it offers that, else
// its first button.
struct Boxes
{
    QStringList texts;
    explicit Boxes(const std::function<void(const QString &)> &said = {})
    {
        kvprompt::setAnswerer([this, said](const kvPromptRequest &request) {
            texts << request.text;
            if (said)
                said(request.text);
            for (int i = 0; i < request.buttons.size(); ++i) {
                if (request.buttons.at(i).text == QLatin1String("Delete"))
                    return i;
            }
            return 0;
        });
    }
    ~Boxes() { kvprompt::setAnswerer({}); }
    Boxes(const Boxes &) = delete;
    Boxes &operator=(const Boxes &) = delete;
};

// The rule editor as the user fills it: a name, and a value for the first rule.
struct RuleEditing
{
    QString name;
    QString value;
};

// Runs the rule editors opened while it lives: each fill in turn, then Ok, until Ok closes the
// dialog (stored, or nothing left to store to); still open after the last, it is given up.
struct RuleEditor
{
    QList<RuleEditing> fills;
    int runs = 0;
    explicit RuleEditor(const QList<RuleEditing> &queued)
        : fills(queued)
    {
        kvprompt::setDialogRunner([this](QDialog *dialog) {
            ++runs;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("selectionName"));
            auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
            auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("lw"));
            bool closed = false;
            const QMetaObject::Connection closing =
                QObject::connect(dialog, &QDialog::finished, dialog, [&closed] { closed = true; });
            while (!closed && !fills.isEmpty()) {
                const RuleEditing fill = fills.takeFirst();
                if (!fill.name.isEmpty())
                    name->setText(fill.name);
                if (!fill.value.isEmpty()) {
                    QWidget *row = rows->itemWidget(rows->item(0));
                    QWidget *container = row->layout()->itemAt(2)->widget();
                    qobject_cast<QLineEdit *>(container->layout()->itemAt(0)->widget())
                        ->setText(fill.value);
                }
                ok->click();
            }
            QObject::disconnect(closing);
            if (!closed)
                dialog->reject();
            return dialog->result();
        });
    }
    ~RuleEditor() { kvprompt::setDialogRunner({}); }
    RuleEditor(const RuleEditor &) = delete;
    RuleEditor &operator=(const RuleEditor &) = delete;
};

// Runs the Preferences opened while it lives: during() first, then the vehicle fields given
// (licence plate, make of vehicle) are typed and OK pressed.
struct PreferencesRun
{
    std::function<void()> during;
    QString license;
    QString brand;
    int result = -1;
    PreferencesRun()
    {
        kvprompt::setDialogRunner([this](QDialog *dialog) {
            auto *preferences = qobject_cast<kvPreferencesDialog *>(dialog);
            if (!preferences)
                return int(QDialog::Rejected);
            if (during)
                during();
            if (!license.isNull())
                preferences->form()->lineEditCarLicense->setText(license);
            if (!brand.isNull())
                preferences->form()->lineEditCarBrand->setText(brand);
            preferences->form()->pushButton->click();
            result = dialog->result();
            return result;
        });
    }
    ~PreferencesRun() { kvprompt::setDialogRunner({}); }
    PreferencesRun(const PreferencesRun &) = delete;
    PreferencesRun &operator=(const PreferencesRun &) = delete;
};

// One step of the user in a window, as "what=argument":
//   plate=T     the licence plate in the Preferences, OK
//   delete=N    folder or smart folder N deleted through its entry, the question answered
//   new         New MileageLog folder
//   rename=N>M  folder or smart folder N renamed in place to M, Return
//   rules=V     the rule editor of "Long": its rule's value V, Ok
//   edit=N      the rule editor of "Long": its name N, Ok
//   drop=N      the first two trips dropped on folder N
//   smart=N     New Smart MileageLog folder named N (the rule as it comes: Date is today), Ok
// False when the window offered nothing to do it on.
bool act(Window &window, const QString &step)
{
    const QString what = step.section(QLatin1Char('='), 0, 0);
    const QString argument = step.section(QLatin1Char('='), 1);
    if (what == QLatin1String("plate")) {
        PreferencesRun run;
        run.license = argument;
        window.openPreferencesDialog();
        return run.result == QDialog::Accepted;
    }
    if (what == QLatin1String("new")) {
        window.newFolderAction->trigger();
        return true;
    }
    if (what == QLatin1String("smart")) {
        const RuleEditor editor({RuleEditing{argument, {}}});
        window.newSmartFolderAction->trigger();
        return editor.runs == 1;
    }
    const QString name = what == QLatin1String("rename") ? argument.section(QLatin1Char('>'), 0, 0)
                         : what == QLatin1String("delete") || what == QLatin1String("drop")
                             ? argument
                             : QStringLiteral("Long");
    QListWidgetItem *entry = window.entry(name);
    if (!entry)
        return false;
    if (what == QLatin1String("delete")) {
        window.folderList->setCurrentItem(entry);
        window.folderList->removeCollection();
    } else if (what == QLatin1String("rename")) {
        window.folder_insertEditor(entry);
        QLineEdit *editor = window.folderNameEditor;
        if (!editor)
            return false;
        editor->setText(argument.section(QLatin1Char('>'), 1));
        QTest::keyClick(editor, Qt::Key_Return);
    } else if (what == QLatin1String("rules") || what == QLatin1String("edit")) {
        const RuleEditor editor(
            {RuleEditing{what == QLatin1String("edit") ? argument : QString(),
                         what == QLatin1String("rules") ? argument : QString()}});
        window.folderList->setCurrentItem(entry);
        window.folderList->editCollection();
        return editor.runs == 1;
    } else if (what == QLatin1String("drop")) {
        QMimeData data;
        data.setData(QString::fromLatin1(kvMileagelogView::DragMimeType),
                     rowsOnFile(window.libraryInfo.path(),
                                QStringLiteral("SELECT group_concat(id, ':') || ':' FROM (SELECT "
                                               "id FROM records ORDER BY sortid LIMIT 2)"))
                         .value(0)
                         .toLatin1());
        window.folderList->dropRecords(&data, window.folderId(name));
    } else {
        return false;
    }
    return true;
}

// The second window: opens the library, takes the step, says every box, closes the library.
int secondWindow(const QString &path, const QString &step)
{
    const Boxes boxes([](const QString &text) { sayBox(text); });
    Window window;
    if (!window.libraryOpen(path))
        return 2;
    if (!act(window, step))
        return 3;
    return window.libraryClose() ? 0 : 4;
}

} // namespace

class TestWindowSecondWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void vehicleDataOfTheOtherWindowStays_data();
    void vehicleDataOfTheOtherWindowStays();
    void smartFolderRenameKeepsTheOtherWindowsRules_data();
    void smartFolderRenameKeepsTheOtherWindowsRules();
    void writeToAFolderTheOtherWindowDeleted_data();
    void writeToAFolderTheOtherWindowDeleted();
    void namesStayUnique_data();
    void namesStayUnique();
    void otherWindowAddsWhileTheBoxIsOpen();

private:
    // The other window's step: by a second window of its own program, or by window itself.
    // False (after a failed check) when it did not end well.
    bool otherStep(const QString &where, Window &window, const QString &step);

    std::optional<QTemporaryDir> m_dir;
    QString m_path;
    WindowProgram *m_second = nullptr;
};

void TestWindowSecondWindow::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    settingsOfReturningUser();
    // The language stays: no restart notice from the Preferences.
    QSettings().setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
    m_path = m_dir->filePath(QStringLiteral("car.kvdl"));
    QVERIFY(buildLibraryOfTwo(m_path));
    kvDeviceEntry device;
    device.type = 0;
    device.identifier = DeviceId;
    device.driver = Vehicle.at(0);
    device.carbrand = Vehicle.at(1);
    device.carlicense = Vehicle.at(2);
    device.cartype = Vehicle.at(3);
    device.database = m_path;
    writeDevices({device});
    // The second window reads them from disk.
    QSettings().sync();
}

void TestWindowSecondWindow::cleanup()
{
    kvprompt::setAnswerer({});
    kvprompt::setDialogRunner({});
    QSettings().clear();
}

bool TestWindowSecondWindow::otherStep(const QString &where, Window &window, const QString &step)
{
    if (where == QLatin1String(SameWindow)) {
        const Boxes boxes;
        const bool done = act(window, step);
        [&] {
            QVERIFY2(done, qPrintable(step));
            QCOMPARE(boxes.texts.size(), step.startsWith(QLatin1String("delete")) ? 1 : 0);
        }();
        return !QTest::currentTestFailed();
    }
    WindowProgram second;
    second.start(ChildArgument, {m_path, step});
    const bool ended = second.ended();
    [&] {
        QVERIFY2(ended, qPrintable(second.report()));
        // The delete question only.
        QCOMPARE(second.boxes().size(), step.startsWith(QLatin1String("delete")) ? 1 : 0);
    }();
    return !QTest::currentTestFailed();
}

void TestWindowSecondWindow::vehicleDataOfTheOtherWindowStays_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("license");    // typed in this window's Preferences; null: untouched
    QTest::addColumn<QStringList>("stored"); // driver, make, plate, model, registered
    // Written as the window writes it, a number.
    const QStringList mixed = {"Jan Smit", "Saab", "99-XY-11", "V70", "1"};
    QTest::newRow("plate there, make here") << SecondWindow << QString() << mixed;
    QTest::newRow("plate there, make here, in one window") << SameWindow << QString() << mixed;
    QTest::newRow("plate in both: the last wins")
        << SecondWindow << "77-ZZ-77" << QStringList{"Jan Smit", "Saab", "77-ZZ-77", "V70", "1"};
}

// This window's Preferences are open with the vehicle data as read; the other window saves a
// new licence plate; here only the make of vehicle is changed and OK pressed. The plate stays
// the other's, unless this window changed it too: the last writer wins. The known-devices
// registry gets the data as the file holds it.
void TestWindowSecondWindow::vehicleDataOfTheOtherWindowStays()
{
    QFETCH(QString, where);
    QFETCH(QString, license);
    QFETCH(QStringList, stored);
    Window window;
    QVERIFY(window.libraryOpen(m_path));
    const QString otherPlate = QStringLiteral("plate=99-XY-11");
    if (where == QLatin1String(SameWindow))
        QVERIFY(otherStep(where, window, otherPlate));

    const Boxes boxes;
    PreferencesRun run;
    if (where == QLatin1String(SecondWindow))
        run.during = [&] { QVERIFY(otherStep(where, window, otherPlate)); };
    run.license = license;
    run.brand = QStringLiteral("Saab");
    window.openPreferencesDialog();
    QCOMPARE(run.result, int(QDialog::Accepted));
    QCOMPARE(boxes.texts, QStringList());
    QVERIFY(window.libraryClose());

    QCOMPARE(storedVehicle(m_path), stored);
    const QList<kvDeviceEntry> devices = readDevices();
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().identifier.toString(), DeviceId);
    QCOMPARE(
        (QStringList{devices.first().driver.toString(), devices.first().carbrand.toString(),
                     devices.first().carlicense.toString(), devices.first().cartype.toString()}),
        stored.mid(0, 4));
    verifySoundFile(m_path);
}

void TestWindowSecondWindow::smartFolderRenameKeepsTheOtherWindowsRules_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("rename");
    for (const char *where : {SecondWindow, SameWindow}) {
        QTest::addRow("in place, %s", where) << where << "rename=Long>Far";
        QTest::addRow("in the rule editor, %s", where) << where << "edit=Far";
    }
}

// The other window changes the rule of "Long" (Distance greater than 30 instead of 40); this
// window then renames "Long": the file holds the new name with the other window's rule, and this
// window's folder shows the trips of that rule.
void TestWindowSecondWindow::smartFolderRenameKeepsTheOtherWindowsRules()
{
    QFETCH(QString, where);
    QFETCH(QString, rename);
    Window window;
    QVERIFY(window.libraryOpen(m_path));
    QCOMPARE(window.shownTrips(QStringLiteral("Long")), 6);
    QVERIFY(otherStep(where, window, QStringLiteral("rules=30")));

    const Boxes boxes;
    QVERIFY(act(window, rename));
    QCOMPARE(storedRules(m_path), QStringList{"Far:distance:12:30"});
    QCOMPARE(storedSmartFolders(m_path), QStringList{"Far"});
    QCOMPARE(boxes.texts, QStringList());
    QCOMPARE(window.entryNames(), (QStringList{"Work", "Home", "Far"}));
    // 35 km and more.
    QCOMPARE(window.shownTrips(QStringLiteral("Far")), 8);
    QVERIFY(window.libraryClose());
    QCOMPARE(storedRules(m_path), QStringList{"Far:distance:12:30"});
    verifySoundFile(m_path);
}

void TestWindowSecondWindow::writeToAFolderTheOtherWindowDeleted_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("deleted");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("listed"); // afterwards
    const QStringList noWork = {"Home", "Long"};
    const QStringList noLong = {"Work", "Home"};
    for (const char *where : {SecondWindow, SameWindow}) {
        QTest::addRow("folder renamed, %s", where) << where << "Work"
                                                   << "rename=Work>Office" << noWork;
        QTest::addRow("trips dropped on the folder, %s", where) << where << "Work"
                                                                << "drop=Work" << noWork;
        QTest::addRow("smart folder renamed, %s", where) << where << "Long"
                                                         << "rename=Long>Far" << noLong;
        QTest::addRow("smart folder's rule edited, %s", where) << where << "Long"
                                                               << "rules=30" << noLong;
    }
}

// The other window deletes "Work" (or "Long"); this window still lists it and writes to it. The
// write is refused and told, the list is read again, and no row names a folder that is not
// there. In one window the folder's entry is gone with it: there is nothing to write to.
void TestWindowSecondWindow::writeToAFolderTheOtherWindowDeleted()
{
    QFETCH(QString, where);
    QFETCH(QString, deleted);
    QFETCH(QString, step);
    QFETCH(QStringList, listed);
    Window window;
    QVERIFY(window.libraryOpen(m_path));
    QVERIFY(otherStep(where, window, QStringLiteral("delete=") + deleted));

    const Boxes boxes;
    const bool offered = act(window, step);
    QCOMPARE(offered, where == QLatin1String(SecondWindow));
    verifySoundFile(m_path);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(boxes.texts, offered ? QStringList{FolderGone.arg(deleted)} : QStringList());
    QCOMPARE(window.entryNames(), listed);
    QCOMPARE(window.folderNameEditor, nullptr);
    QVERIFY(window.libraryClose());

    QCOMPARE(storedFolders(m_path) + storedSmartFolders(m_path), listed);
    QCOMPARE(storedMembers(m_path), QStringList());
    QCOMPARE(storedRules(m_path),
             deleted == QLatin1String("Long") ? QStringList() : QStringList{"Long:distance:12:40"});
    verifySoundFile(m_path);
}

void TestWindowSecondWindow::namesStayUnique_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("taken");      // the name refused here; empty: none
    QTest::addColumn<QString>("then");       // the name typed next, stored
    QTest::addColumn<QStringList>("stored"); // folders, then smart folders
    for (const char *where : {SecondWindow, SameWindow}) {
        QTest::addRow("new folder in both, %s", where)
            << where << "new"
            << "new" << QString() << QString()
            << QStringList{"Work", "Home", "Unnamed folder", "Unnamed folder 1", "Long"};
        QTest::addRow("renamed to one name, %s", where)
            << where << "rename=Home>Office"
            << "rename=Work>Office"
            << "Office"
            << "Office 2" << QStringList{"Office 2", "Office", "Long"};
        QTest::addRow("new smart folder named as a renamed folder, %s", where)
            << where << "rename=Home>Picked"
            << "smart=Picked"
            << "Picked"
            << "Picked 2" << QStringList{"Work", "Picked", "Long", "Picked 2"};
    }
}

// A name that must be unique is checked against the file: the automatic name of a new folder
// differs from the one the other window just added, and a name the other window gave is refused
// here with the box, the name staying in its editor or dialog until the user types another.
void TestWindowSecondWindow::namesStayUnique()
{
    QFETCH(QString, where);
    QFETCH(QString, other);
    QFETCH(QString, step);
    QFETCH(QString, taken);
    QFETCH(QString, then);
    QFETCH(QStringList, stored);
    Window window;
    QVERIFY(window.libraryOpen(m_path));
    QVERIFY(otherStep(where, window, other));

    const Boxes boxes;
    if (step.startsWith(QLatin1String("smart="))) {
        const RuleEditor editor({RuleEditing{taken, {}}, RuleEditing{then, {}}});
        window.newSmartFolderAction->trigger();
        QCOMPARE(editor.runs, 1);
    } else {
        QVERIFY(act(window, step));
    }
    // No name twice in the file.
    QCOMPARE(rowsOnFile(m_path, QStringLiteral("SELECT name FROM (SELECT name FROM collections "
                                               "UNION ALL SELECT name FROM smartcollections) "
                                               "GROUP BY name HAVING count(*) > 1")),
             QStringList());
    const QStringList told = taken.isEmpty() ? QStringList() : QStringList{NameTaken.arg(taken)};
    QCOMPARE(boxes.texts, told);
    if (!taken.isEmpty() && step.startsWith(QLatin1String("rename="))) {
        // The edit goes on with the name typed; the next name is stored without a box.
        QVERIFY(window.folderNameEditor);
        QCOMPARE(window.folderNameEditor->text(), taken);
        window.folderNameEditor->setText(then);
        QTest::keyClick(window.folderNameEditor, Qt::Key_Return);
        QCOMPARE(window.folderNameEditor, nullptr);
        QCOMPARE(boxes.texts, told);
    }
    // The list shows what the file holds, plain folders first.
    QCOMPARE(window.entryNames(), stored);
    QVERIFY(window.libraryClose());
    QCOMPARE(storedFolders(m_path) + storedSmartFolders(m_path), stored);
    verifySoundFile(m_path);
}

// The real box says "Work" is gone while the other window adds a folder: once it is closed the
// list shows what the file holds then, the other window's new folder included.
void TestWindowSecondWindow::otherWindowAddsWhileTheBoxIsOpen()
{
    Window window;
    QVERIFY(window.libraryOpen(m_path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(otherStep(QLatin1String(SecondWindow), window, QStringLiteral("delete=Work")));

    QStringList shown;
    std::optional<WindowProgram> second;
    bool secondWell = false;
    ModalDriver driver([&] {
        QMessageBox *box = openBox();
        if (!box)
            return;
        if (!second) {
            shown << box->text();
            second.emplace();
            second->start(ChildArgument, {m_path, QStringLiteral("new")});
            return;
        }
        second->read();
        if (second->process.state() != QProcess::NotRunning)
            return;
        secondWell = second->ended();
        clickButton(box, QString());
    });
    QVERIFY(act(window, QStringLiteral("rename=Work>Office")));
    QCOMPARE(shown, QStringList{FolderGone.arg(QLatin1String("Work"))});
    QVERIFY2(secondWell, qPrintable(second->report()));
    QCOMPARE(window.entryNames(), (QStringList{"Home", "Unnamed folder", "Long"}));
    QVERIFY(window.libraryClose());
    QCOMPARE(storedFolders(m_path), (QStringList{"Home", "Unnamed folder"}));
    verifySoundFile(m_path);
}

int main(int argc, char *argv[])
{
    std::optional<QTemporaryDir> home;
    prepareEnvironment(home);
    QApplication app(argc, argv);
    prepareApplication(app);
    if (argc == 4 && qstrcmp(argv[1], ChildArgument) == 0)
        return secondWindow(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestWindowSecondWindow tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_window_second_window.moc"
