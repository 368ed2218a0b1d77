// The Preferences and About dialogs, opened through the main window over a simulated device
// link and temporary libraries: what each shows, what OK and Cancel store, the signals the
// window and the device panel get, and the failures the user is told about.
#include "library/kvdatabase.h"
#include "library/kvdeviceentry.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvaboutdialog.h"
#include "shell/kvapplication.h"
#include "shell/kvpreferencesdialog.h"
#include "shell/kvregionwizard.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lockingprogram.h"
#include "support/promptrecorder.h"
#include "support/readonlyfolder.h"
#include "support/rendercheck.h"
#include "support/testdevicepanel.h"
#include "support/windowsetup.h"
#include "ui_aboutdialog.h"
#include "ui_preferencesdialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTranslator>

#include <functional>

namespace {

// The desktop window on the simulated set-up, plus a way to give it a test device panel.
class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    // Creates a TestDevicePanel on the window's importer and device API, passing the window as
    // third argument, and makes it the current panel for type.
    kvtest::TestDevicePanel *connectPanel(int type)
    {
        auto *panel = new kvtest::TestDevicePanel(importer(), deviceApi(), this);
        setCurrentDevicePanel(type, panel);
        return panel;
    }
};

using Prompts = kvtest::PromptRecorder;

// What a run of the Preferences dialog saw: its signals and its result.
struct PreferencesRun
{
    // Each counter is raised once per emission of the matching dialog signal.
    int metricChanged = 0;
    int devicePreferencesChanged = 0;
    // Every emitted argument in order, so an empty list means the signal never fired.
    QList<bool> registrationChanged;
    int regionInfoUpdated = 0;
    // Stays -1 when no preferences dialog reached the runner.
    int result = -1;
};

// Runs the window's Preferences dialog: act fills it (or clicks), then OK or Cancel is pressed.
// Dialogs the Preferences open in turn go to other.
PreferencesRun runPreferences(KorvaneDesktop &window,
                              const std::function<void(kvPreferencesDialog *)> &act,
                              bool pressOk = true, const std::function<int(QDialog *)> &other = {})
{
    PreferencesRun run;
    // The runner captures run, act and other by reference. This works only because
    // openPreferencesDialog runs the dialog before returning, and the runner is reset afterwards
    // so it can't outlive them.
    kvprompt::setDialogRunner([&](QDialog *d) {
        auto *dialog = qobject_cast<kvPreferencesDialog *>(d);
        // Dialogs opened from inside the preferences, such as the region wizard, go to other, or
        // are rejected when none is given.
        if (!dialog)
            return other ? other(d) : int(QDialog::Rejected);
        // Connected before act runs, so signals raised by act and by OK are both counted.
        QObject::connect(dialog, &kvPreferencesDialog::metricChanged, [&] { ++run.metricChanged; });
        QObject::connect(dialog, &kvPreferencesDialog::devicePreferencesChanged,
                         [&] { ++run.devicePreferencesChanged; });
        QObject::connect(dialog, &kvPreferencesDialog::registrationChanged,
                         [&](bool open) { run.registrationChanged << open; });
        QObject::connect(dialog, &kvPreferencesDialog::regionInfoUpdated,
                         [&] { ++run.regionInfoUpdated; });
        if (act)
            act(dialog);
        (pressOk ? dialog->form()->pushButton : dialog->form()->wCancel)->click();
        run.result = dialog->result();
        // Returned so the window sees the same outcome a real exec would give.
        return dialog->result();
    });
    window.openPreferencesDialog();
    kvprompt::setDialogRunner({});
    return run;
}

// Index 0 is the registered flag; 1 to 4 are owner, brand, licence and type. That is the order of
// the four line edits and the typed lists, so tests use VehicleKeys[i + 1] for field i.
const char *const VehicleKeys[] = {"korvanedevice_registered", "korvanedevice_ownername",
                                   "korvanedevice_ownercarbrand", "korvanedevice_ownerlicense",
                                   "korvanedevice_ownercartype"};

// Reads through the default database connection, which tests query after openLibrary has opened
// the library in the window.
QVariant librarySetting(const char *key)
{
    return getSetting(QString::fromLatin1(key), QSqlDatabase::database());
}

// Brand, type and licence are fixed; only the kind, identifier, driver and library path vary.
kvDeviceEntry device(int type, const QString &id, const QString &driver, const QString &db)
{
    kvDeviceEntry e;
    e.type = type;
    e.identifier = id;
    e.driver = driver;
    e.carbrand = QStringLiteral("Brand");
    e.cartype = QStringLiteral("Type");
    e.carlicense = QStringLiteral("AB-12-CD");
    e.database = db;
    return e;
}

// Keeps the entries' order, so tests can compare whole lists.
QStringList identifiers(const QList<kvDeviceEntry> &devices)
{
    QStringList ids;
    for (const kvDeviceEntry &e : devices)
        ids << e.identifier.toString();
    return ids;
}

} // namespace

class TestAppDialogs : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void languageShownAndStored_data();
    void languageShownAndStored();
    void unitShownAndStored_data();
    void unitShownAndStored();
    void switchesShownAndStored();
    void switchesReachThePanel();
    void withoutLibraryVehicleFieldsAreInert();
    void vehicleDataStoredInLibrary_data();
    void vehicleDataStoredInLibrary();
    void registrationFlagFollowsTheFile_data();
    void registrationFlagFollowsTheFile();
    void unchangedOkWhileAnotherProgramReads_data();
    void unchangedOkWhileAnotherProgramReads();
    void knownDeviceUpdatedOnOk_data();
    void knownDeviceUpdatedOnOk();
    void failingLibraryKeyKeepsAllOldValues();
    void unwritableSettingsAreTold();
    void knownDeviceRemovalIsAsked();
    void regionWizardAnswersStayAfterCancel_data();
    void regionWizardAnswersStayAfterCancel();
    void preferencesRendering_data();
    void preferencesRendering();

    void aboutShowsVersionAndIsFrameless();
    void aboutClosesOnMouseRelease_data();
    void aboutClosesOnMouseRelease();
    void aboutRendering_data();
    void aboutRendering();

private:
    // Returns the library's path, or an empty string when building, editing or opening it fails.
    QString openLibrary(Window &window, const QStringList &extraSettings = {});
    // One folder for the whole run; m_file numbers the libraries so each call gets a fresh file.
    QTemporaryDir m_dir;
    int m_file = 0;
};

void TestAppDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// Clears every stored setting so no test sees another's values, and marks first start-up.
void TestAppDialogs::init()
{
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    // The language stays unless a test changes it: no restart notice.
    settings.setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
    kvprompt::setDialogRunner({});
}

void TestAppDialogs::cleanup()
{
    // Removes the hooks so a later test never calls into a finished test's lambdas.
    kvprompt::setDialogRunner({});
    kvprompt::setAnswerer({});
}

// A library with vehicle data, opened in the window; the settings rows come after the
// builder's (name, value) pairs.
QString TestAppDialogs::openLibrary(Window &window, const QStringList &extraSettings)
{
    // The first call gives lib1.kvdl, the next lib2.kvdl, and so on.
    const QString path = m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_file));
    if (!kvtest::buildLibrary(path, kvdb::SchemaVersion, {1, 0}))
        return {};
    QStringList statements;
    const QStringList values = {QStringLiteral("true"), QStringLiteral("Jan Smit"),
                                QStringLiteral("Volvo"), QStringLiteral("12-AB-34"),
                                QStringLiteral("V70")};
    // Each vehicle key is deleted and then inserted, so a row the builder may have written is
    // replaced instead of duplicated. The values line up index by index with VehicleKeys.
    for (int i = 0; i < 5; ++i)
        statements << QStringLiteral("DELETE FROM settings WHERE name='%1'").arg(VehicleKeys[i])
                   << QStringLiteral("INSERT INTO settings VALUES('%1','%2')")
                          .arg(VehicleKeys[i], values.at(i));
    // Extra statements run after these rows exist, so callers can UPDATE them.
    statements << extraSettings;
    // The file is edited before the window opens it.
    if (!kvtest::execOnFile(path, statements) || !window.libraryOpen(path))
        return {};
    return path;
}

// A row gives the stored locale, the combo index it must show, the index to pick (-1 keeps it),
// the locale stored after OK and whether a restart notice is expected. An unknown or missing
// locale shows English and is stored as en_US, which counts as a change and brings the notice.
void TestAppDialogs::languageShownAndStored_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("notice");
    QTest::newRow("German stays") << QVariant(QStringLiteral("de_DE")) << 2 << -1 << "de_DE"
                                  << false;
    QTest::newRow("unknown locale")
        << QVariant(QStringLiteral("en_GB")) << 0 << -1 << "en_US" << true;
    QTest::newRow("none stored") << QVariant() << 0 << -1 << "en_US" << true;
    QTest::newRow("Dutch to Spanish")
        << QVariant(QStringLiteral("nl_NL")) << 1 << 3 << "es_ES" << true;
}

void TestAppDialogs::languageShownAndStored()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(QString, expected);
    QFETCH(bool, notice);
    // Replaces the en_US that init stored, or removes the key for the none-stored row.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("defaultLocale"), stored);
    else
        QSettings().remove(QStringLiteral("defaultLocale"));
    Window window;
    Prompts prompts;
    int current = -1;
    QStringList items;
    // The current index and the item texts are read before any choice is made.
    const PreferencesRun run = runPreferences(window, [&](kvPreferencesDialog *dialog) {
        QComboBox *combo = dialog->form()->comboLanguage;
        current = combo->currentIndex();
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        if (chosen >= 0)
            combo->setCurrentIndex(chosen);
    });
    // The data rows' indices refer to this order: 1 Dutch, 2 German, 3 Spanish.
    QCOMPARE(items, (QStringList{"English", "Nederlands", "Deutsch", "Espanol"}));
    QCOMPARE(current, shown);
    QCOMPARE(run.result, int(QDialog::Accepted));
    QCOMPARE(QSettings().value(QStringLiteral("defaultLocale")).toString(), expected);
    QCOMPARE(prompts.asked.size(), notice ? 1 : 0);
    if (notice)
        QVERIFY(prompts.asked.first().text.contains(QLatin1String("needs to be restarted")));
}

// changes is the expected number of metricChanged emissions. With nothing stored, the dialog shows
// index 0 and OK stores Kilometers, which counts as one change; keeping a stored unit counts none.
void TestAppDialogs::unitShownAndStored_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("shown");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("changes");
    QTest::newRow("none stored") << QVariant() << 0 << -1 << "Kilometers" << 1;
    QTest::newRow("kilometres kept")
        << QVariant(QStringLiteral("Kilometers")) << 0 << -1 << "Kilometers" << 0;
    QTest::newRow("to miles") << QVariant(QStringLiteral("Kilometers")) << 0 << 1 << "Miles" << 1;
    QTest::newRow("miles kept") << QVariant(QStringLiteral("Miles")) << 1 << -1 << "Miles" << 0;
}

void TestAppDialogs::unitShownAndStored()
{
    QFETCH(QVariant, stored);
    QFETCH(int, shown);
    QFETCH(int, chosen);
    QFETCH(QString, expected);
    QFETCH(int, changes);
    // No removal branch is needed: init cleared every setting and never sets defaultMetric.
    if (stored.isValid())
        QSettings().setValue(QStringLiteral("defaultMetric"), stored);
    Window window;
    Prompts prompts;
    int current = -1;
    const PreferencesRun run = runPreferences(window, [&](kvPreferencesDialog *dialog) {
        current = dialog->form()->comboMetric->currentIndex();
        if (chosen >= 0)
            dialog->form()->comboMetric->setCurrentIndex(chosen);
    });
    QCOMPARE(current, shown);
    QCOMPARE(run.metricChanged, changes);
    QCOMPARE(QSettings().value(QStringLiteral("defaultMetric")).toString(), expected);
    QVERIFY(prompts.asked.isEmpty()); // same language: no restart notice
}

void TestAppDialogs::switchesShownAndStored()
{
    // Same order as the five check boxes below.
    const QStringList keys = {"korvanedesktop_opendefaultlib", "korvanedesktop_checkforupdates",
                              "korvanedevice_checkforupdates", "korvanetrelle_checkforupdates",
                              "device3_checkforupdates"};
    Window window;
    Prompts prompts;
    QList<bool> shown;
    // Absent keys show their defaults; every box is then flipped.
    PreferencesRun run = runPreferences(window, [&](kvPreferencesDialog *dialog) {
        const auto *f = dialog->form();
        for (QCheckBox *box : {f->checkBox_autoOpenLib, f->checkBox_checkForDesktopUpdates,
                               f->checkBox_checkForUpdates, f->checkBox_checkForUpdates_trelle,
                               f->checkBox_checkForUpdates_zrt}) {
            shown << box->isChecked();
            box->setChecked(!box->isChecked());
        }
    });
    // By default the first two boxes are off and the three update checks on; after flipping, the
    // stored values are the inverse.
    QCOMPARE(shown, (QList<bool>{false, false, true, true, true}));
    QSettings settings;
    QList<bool> stored;
    for (const QString &key : keys)
        stored << settings.value(key).toBool();
    QCOMPARE(stored, (QList<bool>{true, true, false, false, false}));
    // One emission per OK, however many switches changed.
    QCOMPARE(run.devicePreferencesChanged, 1);
    QVERIFY(run.registrationChanged.isEmpty()); // no library open

    // Cancel writes nothing.
    run = runPreferences(
        window,
        [](kvPreferencesDialog *dialog) {
            dialog->form()->checkBox_autoOpenLib->setChecked(false);
        },
        false);
    QCOMPARE(run.result, int(QDialog::Rejected));
    QCOMPARE(run.devicePreferencesChanged, 0);
    // The first key keeps true from the first run, even though its box was unticked before Cancel.
    QVERIFY(QSettings().value(keys.first()).toBool());
}

// With a library open and a panel for type 2, OK with nothing touched still notifies. The panel
// sees one devicePreferencesChanged, one registrationChanged(true), one more option update and one
// more library-info entry.
void TestAppDialogs::switchesReachThePanel()
{
    Window window;
    Prompts prompts;
    QVERIFY(!openLibrary(window).isEmpty());
    kvtest::TestDevicePanel *panel = window.connectPanel(2);
    // Baselines are taken after connecting, since the panel may already have been updated before
    // the dialog ran.
    const int optionUpdates = panel->optionUpdates;
    const qsizetype libraryInfos = panel->libraryInfo.size();
    const PreferencesRun run = runPreferences(window, {});
    QCOMPARE(run.devicePreferencesChanged, 1);
    QCOMPARE(run.registrationChanged, QList<bool>{true});
    QCOMPARE(panel->optionUpdates, optionUpdates + 1);
    QCOMPARE(panel->libraryInfo.mid(libraryInfos), QList<bool>{true});
}

// Without a library, the four vehicle edits are disabled and empty, OK is still accepted and no
// registration signal fires.
void TestAppDialogs::withoutLibraryVehicleFieldsAreInert()
{
    Window window;
    Prompts prompts;
    QList<QPair<bool, QString>> fields;
    const PreferencesRun run = runPreferences(window, [&](kvPreferencesDialog *dialog) {
        const auto *f = dialog->form();
        for (QLineEdit *edit :
             {f->lineEditOwner, f->lineEditCarBrand, f->lineEditCarLicense, f->lineEditCarType})
            fields << qMakePair(edit->isEnabled(), edit->text());
    });
    QCOMPARE(fields.size(), 4);
    for (const auto &[enabled, text] : fields) {
        QVERIFY(!enabled);
        QVERIFY(text.isEmpty());
    }
    QCOMPARE(run.result, int(QDialog::Accepted));
    QVERIFY(run.registrationChanged.isEmpty());
    // Passing false to database() only looks the connection up without opening it, so this checks
    // that nothing opened it.
    QVERIFY(
        !QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
}

// registered is the flag expected after OK: one non-empty field is enough to set it, and clearing
// all four clears it.
void TestAppDialogs::vehicleDataStoredInLibrary_data()
{
    QTest::addColumn<QStringList>("typed"); // owner, brand, licence, type
    QTest::addColumn<bool>("registered");
    QTest::newRow("changed") << QStringList{"Els de Vries", "Saab", "99-XY-11", "9-3"} << true;
    QTest::newRow("only licence") << QStringList{"", "", "99-XY-11", ""} << true;
    QTest::newRow("all cleared") << QStringList{"", "", "", ""} << false;
}

void TestAppDialogs::vehicleDataStoredInLibrary()
{
    QFETCH(QStringList, typed);
    QFETCH(bool, registered);
    Window window;
    Prompts prompts;
    QVERIFY(!openLibrary(window).isEmpty());
    QStringList shown;
    const PreferencesRun run = runPreferences(window, [&](kvPreferencesDialog *dialog) {
        const auto *f = dialog->form();
        const QList<QLineEdit *> edits = {f->lineEditOwner, f->lineEditCarBrand,
                                          f->lineEditCarLicense, f->lineEditCarType};
        for (int i = 0; i < 4; ++i) {
            shown << edits.at(i)->text();
            // Each of the four edits must have its context menu turned off.
            QCOMPARE(edits.at(i)->contextMenuPolicy(), Qt::NoContextMenu);
            edits.at(i)->setText(typed.at(i));
        }
    });
    QCOMPARE(shown, (QStringList{"Jan Smit", "Volvo", "12-AB-34", "V70"}));
    // Fired with true in every row, including when all fields are cleared and the stored flag
    // becomes false. Its argument is therefore not the stored flag.
    QCOMPARE(run.registrationChanged, QList<bool>{true});
    QCOMPARE(librarySetting(VehicleKeys[0]).toBool(), registered);
    QCOMPARE(librarySetting("korvanedevice_ownername").toString(), typed.at(0));
    QCOMPARE(librarySetting("korvanedevice_ownercarbrand").toString(), typed.at(1));
    QCOMPARE(librarySetting("korvanedevice_ownerlicense").toString(), typed.at(2));
    QCOMPARE(librarySetting("korvanedevice_ownercartype").toString(), typed.at(3));
}

void TestAppDialogs::registrationFlagFollowsTheFile_data()
{
    QTest::addColumn<QString>("flag");          // as the file holds it when the dialog opens
    QTest::addColumn<QStringList>("stored");    // owner, brand, licence, type on opening
    QTest::addColumn<QStringList>("meanwhile"); // another connection's change while it is open
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("registered");
    const QStringList none = {"", "", "", ""};
    const QStringList vehicle = {"Jan Smit", "Volvo", "12-AB-34", "V70"};
    QTest::newRow("flag set without vehicle data")
        << "true" << none << QStringList() << none << false;
    // As the window writes it, a number.
    QTest::newRow("flag cleared with vehicle data")
        << "0" << vehicle << QStringList() << vehicle << true;
    // The four vehicle fields are cleared through another connection while the dialog is open; OK
    // keeps them cleared and the flag turns false.
    QTest::newRow("vehicle data cleared on another connection meanwhile")
        << "true" << vehicle
        << QStringList{"UPDATE settings SET value='' WHERE name LIKE 'korvanedevice_owner%'"}
        << none << false;
    // Conversely, a plate written elsewhere is kept and sets the flag.
    QTest::newRow("a plate typed on another connection meanwhile")
        << "true" << none
        << QStringList{"UPDATE settings SET value='99-XY-11' WHERE "
                       "name='korvanedevice_ownerlicense'"}
        << QStringList{"", "", "99-XY-11", ""} << true;
}

// A file whose "registered" flag disagrees with its vehicle data: OK with nothing changed keeps
// every value the file holds then (also one changed on another connection while the dialog was
// open) and makes the flag follow them.
void TestAppDialogs::registrationFlagFollowsTheFile()
{
    QFETCH(QString, flag);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, meanwhile);
    QFETCH(QStringList, after);
    QFETCH(bool, registered);
    Window window;
    Prompts prompts;
    // UPDATE, not INSERT: openLibrary's own rows already exist and are overwritten, flag first,
    // then the four fields.
    QStringList extra = {
        QStringLiteral("UPDATE settings SET value='%1' WHERE name='%2'").arg(flag, VehicleKeys[0])};
    for (int i = 0; i < 4; ++i)
        extra << QStringLiteral("UPDATE settings SET value='%1' WHERE name='%2'")
                     .arg(stored.at(i), VehicleKeys[i + 1]);
    const QString path = openLibrary(window, extra);
    QVERIFY(!path.isEmpty());
    // Confirms the flag is stored exactly as written before the dialog opens.
    QCOMPARE(librarySetting(VehicleKeys[0]).toString(), flag);

    const PreferencesRun run = runPreferences(window, [&](kvPreferencesDialog *) {
        // Runs while the dialog is open, before OK, through a connection of its own on the file.
        QVERIFY(meanwhile.isEmpty() || kvtest::execOnFile(path, meanwhile));
    });
    QCOMPARE(run.result, int(QDialog::Accepted));
    QCOMPARE(prompts.asked.size(), 0);
    QStringList values;
    for (int i = 1; i < 5; ++i)
        values << librarySetting(VehicleKeys[i]).toString();
    QCOMPARE(values, after);
    QCOMPARE(librarySetting(VehicleKeys[0]).toBool(), registered);
}

void TestAppDialogs::unchangedOkWhileAnotherProgramReads_data()
{
    QTest::addColumn<QString>("owner"); // typed into the dialog; empty: nothing changed
    QTest::newRow("nothing changed") << QString();
    QTest::newRow("owner typed") << QStringLiteral("Jan Smit");
}

// A library made for a device with a blank registration (flag true, the four fields empty) while
// another program reads it, so no write can commit: OK with nothing changed closes the dialog and
// leaves the flag's correction to a later OK; what the user typed is told as busy, the dialog
// stays open and nothing is stored.
void TestAppDialogs::unchangedOkWhileAnotherProgramReads()
{
    QFETCH(QString, owner);
    Window window;
    Prompts prompts;
    // Flag true with four empty fields: the disagreement a later OK must correct.
    QStringList blank = {
        QStringLiteral("UPDATE settings SET value='true' WHERE name='%1'").arg(VehicleKeys[0])};
    for (int i = 1; i < 5; ++i)
        blank << QStringLiteral("UPDATE settings SET value='' WHERE name='%1'").arg(VehicleKeys[i]);
    const QString path = openLibrary(window, blank);
    QVERIFY(!path.isEmpty());
    {
        // The reader holds its read lock until the end of this block.
        kvtest::LockingProgram reader(path);
        QVERIFY(reader.take(kvtest::LockingProgram::Lock::Read));
        const PreferencesRun run = runPreferences(window, [&](kvPreferencesDialog *dialog) {
            if (!owner.isEmpty())
                dialog->form()->lineEditOwner->setText(owner);
        });
        // Untouched, the dialog closes on OK and still emits registrationChanged(true). With the
        // owner typed, it reports the library busy and stays open without the signal.
        if (owner.isEmpty()) {
            QCOMPARE(run.result, int(QDialog::Accepted));
            QCOMPARE(prompts.asked.size(), 0);
            QCOMPARE(run.registrationChanged, QList<bool>{true});
        } else {
            QCOMPARE(run.result, int(QDialog::Rejected));
            QCOMPARE(prompts.asked.size(), 1);
            QVERIFY(prompts.wasAsked("Another program is using the library"));
            QVERIFY(run.registrationChanged.isEmpty());
        }
    }
    // In both branches nothing reached the file: the flag is still the string true and the owner
    // still empty.
    QCOMPARE(librarySetting(VehicleKeys[0]).toString(), QStringLiteral("true"));
    QCOMPARE(librarySetting(VehicleKeys[1]).toString(), QString());

    // Once the other program is done, OK with nothing changed makes the flag follow the file.
    const PreferencesRun later = runPreferences(window, {});
    QCOMPARE(later.result, int(QDialog::Accepted));
    // Now the write commits and the flag follows the four empty fields.
    QCOMPARE(librarySetting(VehicleKeys[0]).toBool(), false);
}

// With a hardware version stored, that version is the identifier and the type is 1. Without it,
// the identifier joins the two version settings with a colon and the type is 0.
void TestAppDialogs::knownDeviceUpdatedOnOk_data()
{
    QTest::addColumn<QString>("trelle");
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<int>("type");
    QTest::newRow("Trelle wins over LM versions") << "1.2.3.4.5.6.7.8"
                                                  << "1.2.3.4.5.6.7.8" << 1;
    QTest::newRow("LM unit") << ""
                             << "QX7:LM3" << 0;
}

void TestAppDialogs::knownDeviceUpdatedOnOk()
{
    QFETCH(QString, trelle);
    QFETCH(QString, identifier);
    QFETCH(int, type);
    Window window;
    Prompts prompts;
    QStringList extra = {
        QStringLiteral("INSERT INTO settings VALUES('korvanedevice_qxversion','QX7')"),
        QStringLiteral("INSERT INTO settings VALUES('korvanedevice_lmversion','LM3')")};
    if (!trelle.isEmpty())
        extra << QStringLiteral("INSERT INTO settings VALUES('korvanetrelle_hwversion','%1')")
                     .arg(trelle);
    const QString path = openLibrary(window, extra);
    QVERIFY(!path.isEmpty());
    // Writes an unrelated entry plus one pointing at this library with the matching identifier,
    // but with the other type and an old driver.
    writeDevices({device(2, QStringLiteral("9.9.9.9.9.9.9.9"), QStringLiteral("Other"),
                         QStringLiteral("/other.kvdl")),
                  device(type == 1 ? 0 : 1, identifier, QStringLiteral("Old driver"), path)});

    runPreferences(window, [](kvPreferencesDialog *dialog) {
        dialog->form()->lineEditOwner->setText(QStringLiteral("New driver"));
        dialog->form()->lineEditCarBrand->setText(QStringLiteral("Fiat"));
    });
    // Still two entries: the matching one is updated in place, not added again.
    const QList<kvDeviceEntry> devices = readDevices();
    QCOMPARE(devices.size(), 2);
    const auto entry = std::find_if(devices.cbegin(), devices.cend(), [&](const kvDeviceEntry &e) {
        return e.identifier.toString() == identifier;
    });
    QVERIFY(entry != devices.cend());
    // The type is corrected to the one the library's settings imply.
    QCOMPARE(entry->type, type);
    QCOMPARE(entry->driver.toString(), QStringLiteral("New driver"));
    QCOMPARE(entry->carbrand.toString(), QStringLiteral("Fiat"));
    // Fields left untouched in the dialog keep the library's values.
    QCOMPARE(entry->cartype.toString(), QStringLiteral("V70"));
    QCOMPARE(entry->carlicense.toString(), QStringLiteral("12-AB-34"));
    QCOMPARE(entry->database.toString(), path);
}

// The trigger refuses any insert of the licence row, so saving the cleared fields fails. Owner and
// brand must not be left half written.
void TestAppDialogs::failingLibraryKeyKeepsAllOldValues()
{
    Window window;
    Prompts prompts;
    QVERIFY(!openLibrary(window,
                         {QStringLiteral("CREATE TRIGGER refuse_license BEFORE INSERT ON settings "
                                         "WHEN NEW.name='korvanedevice_ownerlicense' "
                                         "BEGIN SELECT RAISE(ABORT, 'refused'); END")})
                 .isEmpty());
    const PreferencesRun run = runPreferences(window, [](kvPreferencesDialog *dialog) {
        const auto *f = dialog->form();
        for (QLineEdit *edit :
             {f->lineEditOwner, f->lineEditCarBrand, f->lineEditCarLicense, f->lineEditCarType})
            edit->clear();
    });
    QVERIFY(run.registrationChanged.isEmpty());
    QCOMPARE(run.result, int(QDialog::Rejected)); // still open with what was typed
    // One message, saying the data could not be saved.
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.asked.first().text.contains(QLatin1String("could not be saved")));
    QCOMPARE(librarySetting(VehicleKeys[0]).toString(), QStringLiteral("true"));
    QCOMPARE(librarySetting("korvanedevice_ownername").toString(), QStringLiteral("Jan Smit"));
    QCOMPARE(librarySetting("korvanedevice_ownercarbrand").toString(), QStringLiteral("Volvo"));
    QCOMPARE(librarySetting("korvanedevice_ownerlicense").toString(), QStringLiteral("12-AB-34"));
    QCOMPARE(librarySetting("korvanedevice_ownercartype").toString(), QStringLiteral("V70"));
}

// The settings file and its folder are made unwritable while OK tries to store Miles. The dialog
// must stay open, emit nothing, tell the user once and leave Kilometers on disk.
void TestAppDialogs::unwritableSettingsAreTold()
{
    // Writing it here puts the value into the settings file before it becomes read-only.
    QSettings().setValue(QStringLiteral("defaultMetric"), QStringLiteral("Kilometers"));
    const QString folder = QFileInfo(QSettings().fileName()).absolutePath();
    Window window;
    Prompts prompts;
    PreferencesRun run;
    QByteArray stored; // on disk while it can't be written
    const QString settingsFile = QSettings().fileName();
    // Kept to restore the file afterwards, also on the skip path.
    const QFile::Permissions permissions = QFile::permissions(settingsFile);
    {
        // Neither a new file beside it nor a write into it.
        QVERIFY(QFile::setPermissions(settingsFile, QFile::ReadOwner));
        kvtest::ReadOnlyFolder readOnly(folder);
        if (!readOnly.isEffective()) {
            // Restored before QSKIP, which leaves the function at once.
            QFile::setPermissions(settingsFile, permissions);
            QSKIP("the settings folder cannot be made read-only here");
        }
        run = runPreferences(window, [](kvPreferencesDialog *dialog) {
            dialog->form()->comboMetric->setCurrentIndex(1);
        });
        // Read while still unwritable, before the read-only folder is restored at the end of the
        // block.
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        stored = file.readAll();
    }
    QVERIFY(QFile::setPermissions(settingsFile, permissions));
    QCOMPARE(run.result, int(QDialog::Rejected));
    QCOMPARE(run.metricChanged, 0);
    QCOMPARE(run.devicePreferencesChanged, 0);
    QCOMPARE(prompts.asked.size(), 1);
    QVERIFY(prompts.asked.first().text.contains(QLatin1String("could not be saved")));
    QVERIFY2(stored.contains("defaultMetric=Kilometers"), stored.constData());
    QVERIFY(!stored.contains("Miles"));
}

// Three known devices. Column 0 is hidden, column 5 holds the library path and column 6 an icon,
// and only a click on column 6 asks before removing.
void TestAppDialogs::knownDeviceRemovalIsAsked()
{
    writeDevices(
        {device(0, QStringLiteral("QX1:LM1"), QStringLiteral("Anna"), QStringLiteral("/a.kvdl")),
         device(1, QStringLiteral("1.1.1.1.1.1.1.1"), QStringLiteral("Bert"),
                QStringLiteral("/b.kvdl")),
         device(2, QStringLiteral("2.2.2.2.2.2.2.2"), QStringLiteral("Cor"),
                QStringLiteral("/c.kvdl"))});
    Window window;
    Prompts prompts;
    QStringList afterCancel;
    QStringList afterRemove;
    QStringList drivers;
    const PreferencesRun run = runPreferences(
        window,
        [&](kvPreferencesDialog *dialog) {
            QTableWidget *table = dialog->form()->wTabKnownDevices;
            QCOMPARE(table->rowCount(), 3);
            QVERIFY(table->isColumnHidden(0));
            QCOMPARE(table->item(1, 5)->text(), QStringLiteral("/b.kvdl"));
            QVERIFY(!table->item(1, 6)->icon().isNull());
            dialog->devicesCellClicked(1, 2); // not the remove column: nothing, no question
            QCOMPARE(prompts.asked.size(), 0);
            // Answers index the prompt's buttons: 0 is Cancel and 1 is Remove, as checked after
            // the run.
            prompts.answers = {0}; // Cancel
            dialog->devicesCellClicked(1, 6);
            afterCancel = identifiers(readDevices());
            QCOMPARE(table->rowCount(), 3);
            prompts.answers = {1}; // Remove
            dialog->devicesCellClicked(1, 6);
            // Read after the removal is answered, so the stored list already lacks the second
            // device.
            afterRemove = identifiers(readDevices());
            // Column 1 shows the driver; the table loses the removed row too.
            for (int row = 0; row < table->rowCount(); ++row)
                drivers << table->item(row, 1)->text();
        },
        false);
    // Two prompts: one for the cancelled removal, one for the confirmed one.
    QCOMPARE(prompts.asked.size(), 2);
    QCOMPARE(prompts.asked.at(0).buttons.at(0).text, QStringLiteral("Cancel"));
    QCOMPARE(prompts.asked.at(0).buttons.at(1).text, QStringLiteral("Remove"));
    QCOMPARE(afterCancel.size(), 3);
    QCOMPARE(afterRemove, (QStringList{"QX1:LM1", "2.2.2.2.2.2.2.2"}));
    QCOMPARE(drivers, (QStringList{"Anna", "Cor"}));
    // The dialog was cancelled: the removal stays.
    QCOMPARE(run.result, int(QDialog::Rejected));
    QCOMPARE(identifiers(readDevices()), afterRemove);
}

void TestAppDialogs::regionWizardAnswersStayAfterCancel_data()
{
    QTest::addColumn<bool>("acceptWizard");
    QTest::newRow("wizard accepted") << true;
    QTest::newRow("wizard cancelled") << false;
}

// Sets the wizard-pending flag, so the test can see accepting clear it and cancelling keep it.
void TestAppDialogs::regionWizardAnswersStayAfterCancel()
{
    QFETCH(bool, acceptWizard);
    QSettings().setValue(QStringLiteral("korvanedesktop_runregionwizard"), true);
    Window window;
    Prompts prompts;
    QStringList before;
    QStringList after;
    PreferencesRun run;
    run = runPreferences(
        window,
        [&](kvPreferencesDialog *dialog) {
            const auto *f = dialog->form();
            before =
                QStringList{f->label_radar->text(), f->label_laser->text(), f->label_ls->text()};
            // The change button opens the wizard, which goes to the other handler below.
            f->wButtonChange->click();
            after =
                QStringList{f->label_radar->text(), f->label_laser->text(), f->label_ls->text()};
        },
        false,
        [acceptWizard](QDialog *d) {
            auto *wizard = qobject_cast<kvRegionWizard *>(d);
            // Any dialog other than the wizard is rejected.
            if (!wizard)
                return int(QDialog::Rejected);
            // The jammer answer shows up as the laser-shielding label.
            wizard->radarPage()->setAnswer(true);
            wizard->laserPage()->setAnswer(false);
            wizard->jammerPage()->setAnswer(true);
            if (acceptWizard)
                wizard->accept();
            else
                wizard->reject();
            return wizard->result();
        });
    // With settings cleared, all three labels start as not allowed.
    QCOMPARE(before,
             (QStringList{"Radar Alerting is not allowed.", "Laser Alerting is not allowed.",
                          "Laser Shielding is not allowed."}));
    // Emitted once even when the wizard is cancelled.
    QCOMPARE(run.regionInfoUpdated, 1);
    // The preferences are cancelled, yet an accepted wizard's answers stay stored.
    QCOMPARE(run.result, int(QDialog::Rejected));
    QSettings settings;
    if (acceptWizard) {
        QCOMPARE(after, (QStringList{"Radar Alerting is allowed.", "Laser Alerting is not allowed.",
                                     "Laser Shielding is allowed."}));
        QCOMPARE(settings.value(kvRegionWizard::KeyRadar).toBool(), true);
        QCOMPARE(settings.value(kvRegionWizard::KeyLaser).toBool(), false);
        QCOMPARE(settings.value(kvRegionWizard::KeyJammer).toBool(), true);
        QCOMPARE(settings.value(QStringLiteral("korvanedesktop_regionwizarddone")).toBool(), true);
        QCOMPARE(settings.value(QStringLiteral("korvanedesktop_runregionwizard")).toBool(), false);
    } else {
        QCOMPARE(after, before);
        // A cancelled wizard stores no answer and leaves the pending flag set.
        QVERIFY(!settings.contains(kvRegionWizard::KeyRadar));
        QVERIFY(!settings.contains(QStringLiteral("korvanedesktop_regionwizarddone")));
        QCOMPARE(settings.value(QStringLiteral("korvanedesktop_runregionwizard")).toBool(), true);
    }
}

void TestAppDialogs::preferencesRendering_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US";
    QTest::newRow("German") << "de_DE";
}

// Renders every tab of the preferences in each locale, with a library open and one known device in
// the table.
void TestAppDialogs::preferencesRendering()
{
    QFETCH(QString, locale);
    QTranslator translator;
    // The translator is installed only when loading succeeds; otherwise the German row renders
    // untranslated.
    if (locale != QLatin1String("en_US") && kvLoadInterfaceTranslator(&translator, locale))
        QCoreApplication::installTranslator(&translator);
    writeDevices({device(1, QStringLiteral("1.1.1.1.1.1.1.1"), QStringLiteral("Bert Jansen"),
                         QStringLiteral("/home/bert/Documents/Bert.kvdl"))});
    Window window;
    Prompts prompts;
    QVERIFY(!openLibrary(window).isEmpty());
    runPreferences(
        window,
        [&](kvPreferencesDialog *dialog) {
            dialog->show();
            QTabWidget *tabs = dialog->form()->tabWidget;
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                // One reference per locale and tab, such as preferences-de_DE-0.
                kvtest::checkRendering(dialog,
                                       QStringLiteral("preferences-%1-%2").arg(locale).arg(i));
            }
        },
        false);
    // Removed before the local translator goes out of scope.
    QCoreApplication::removeTranslator(&translator);
}

// The About dialog must be frameless and have no title bar. Its size is fixed, since minimum
// equals maximum, and its labels are filled.
void TestAppDialogs::aboutShowsVersionAndIsFrameless()
{
    kvAboutDialog dialog;
    QCOMPARE(dialog.windowFlags() & Qt::FramelessWindowHint, Qt::FramelessWindowHint);
    QVERIFY(!(dialog.windowFlags() & Qt::WindowTitleHint));
    QCOMPARE(dialog.size(), QSize(611, 345));
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QCOMPARE(dialog.form()->wLabelVersion->text(), QStringLiteral("Version 2.2.2"));
    QCOMPARE(dialog.form()->wLabelAppname->text(), QStringLiteral("Korvane Desktop Beta"));
    QVERIFY(dialog.form()->wLabelCopyright->text().contains(QLatin1String("2012")));
    QVERIFY(!dialog.form()->wLabelHomeUrl->text().isEmpty());
    QCOMPARE(dialog.form()->wLabelLicense->text(), QStringLiteral("Korvane Desktop"));
}

void TestAppDialogs::aboutClosesOnMouseRelease_data()
{
    // Besides an empty target, an object name aims at a child label, and escape presses the Escape
    // key; button is unused for escape.
    QTest::addColumn<QString>("target"); // empty: the picture
    QTest::addColumn<int>("button");
    QTest::newRow("picture, left") << "" << int(Qt::LeftButton);
    QTest::newRow("picture, right") << "" << int(Qt::RightButton);
    QTest::newRow("label") << "wLabelVersion" << int(Qt::LeftButton);
    QTest::newRow("Escape") << "escape" << 0;
}

void TestAppDialogs::aboutClosesOnMouseRelease()
{
    QFETCH(QString, target);
    QFETCH(int, button);
    Window window;
    bool shownBefore = false;
    bool pressKeptIt = false;
    bool closed = false;
    kvprompt::setDialogRunner([&](QDialog *dialog) {
        dialog->show();
        // Shown and exposed first, so the later visibility checks mean something.
        shownBefore = QTest::qWaitForWindowExposed(dialog);
        if (target == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QWidget *widget = target.isEmpty() ? dialog : dialog->findChild<QWidget *>(target);
            const QPoint at = target.isEmpty() ? QPoint(40, 40) : widget->rect().center();
            // The press goes to the deepest child under the point, as a real click would; the
            // point is mapped from widget into receiver coordinates.
            QWidget *receiver = widget->childAt(at) ? widget->childAt(at) : widget;
            QTest::mousePress(receiver, Qt::MouseButton(button), {}, receiver->mapFrom(widget, at));
            // Still visible after the press: closing must wait for the release.
            pressKeptIt = dialog->isVisible();
            QTest::mouseRelease(receiver, Qt::MouseButton(button), {},
                                receiver->mapFrom(widget, at));
        }
        closed = !dialog->isVisible();
        return dialog->result();
    });
    window.openAboutDialog();
    QVERIFY(shownBefore);
    // The Escape row presses no mouse button, so only its closing is checked.
    if (!target.startsWith(QLatin1String("esc")))
        QVERIFY(pressKeptIt);
    QVERIFY(closed);
}

void TestAppDialogs::aboutRendering_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US";
    QTest::newRow("German") << "de_DE";
}

void TestAppDialogs::aboutRendering()
{
    QFETCH(QString, locale);
    QTranslator translator;
    if (locale != QLatin1String("en_US") && kvLoadInterfaceTranslator(&translator, locale))
        QCoreApplication::installTranslator(&translator);
    {
        kvAboutDialog dialog;
        dialog.show();
        kvtest::checkRendering(&dialog, QStringLiteral("about-%1").arg(locale));
    }
    QCoreApplication::removeTranslator(&translator);
}

KV_TEST_MAIN(TestAppDialogs)
#include "tst_app_dialogs.moc"
