// Changing the distance unit in the Preferences of the real window: every cell, header, footer,
// editor, dialog and report of the open library follows at once, in both directions, and a
// change the settings could not keep changes nothing.
#include "library/kvprompt.h"
#include "reports/kvprintrecords.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvpreferencesdialog.h"
#include "shell/kvreportactions.h"
#include "support/filledlibrary.h"
#include "support/kvtestmain.h"
#include "support/promptrecorder.h"
#include "support/readonlyfolder.h"
#include "support/unitsetting.h"
#include "support/windowsetup.h"
#include "ui_preferencesdialog.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvalertbookview.h"
#include "views/kvgetinfodialog.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"
#include "views/kvsmartselectiondialog.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Re-exposes members of KorvaneDesktop publicly so the tests can reach the views, entries and
// actions directly, and builds the window from the simulated setup rather than real devices.
class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::activeCellEditor;
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::exportAction;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::printMenuAction;
    using KorvaneDesktop::searchField;

    // Stands in for a user's click on an entry of the window's side list, so the window switches
    // pages exactly as it does for a real click.
    void click(QListWidgetItem *item)
    {
        // The current item is set first, so that handlers of itemClicked that read the list's
        // current item see the clicked one.
        item->listWidget()->setCurrentItem(item);
        // setCurrentItem only emits currentItemChanged, never itemClicked, so the click signal has
        // to be emitted by hand.
        emit item->listWidget()->itemClicked(item);
    }
};

// Model columns of the trip log compared by verifyShown and the editing test; the folder view
// reads the same columns.
constexpr int StartColumn = 8;
constexpr int EndColumn = 9;
constexpr int DistanceColumn = 10;
// Column of the alert page's speed, which is separate from the trip columns above.
constexpr int AlertSpeedColumn = 5;

// Gives a record its id and a matching sortid, so the rows keep the order of the list.
QVariantMap row(int id, QVariantMap fields)
{
    fields.insert("id", id);
    fields.insert("sortid", id);
    return fields;
}

// Trip 1 (business, in the folder "Work"): 100 to 250 km; trip 2 (private): 250 to 265 km.
const QList<QVariantMap> Trips = {
    row(1, {{"date", "20260302"},
            {"number", 1},
            {"type", 2},
            {"startkm", 100.0},
            {"finishkm", 250.0},
            {"distance", 150.0}}),
    row(2, {{"date", "20260303"},
            {"number", 2},
            {"type", 1},
            {"startkm", 250.0},
            {"finishkm", 265.0},
            {"distance", 15.0}}),
};
// A single alert of 120 kph, which shows as 74.6 in miles.
const QList<QVariantMap> Alerts = {row(1, {{"date", "20260302"}, {"speed", 120}})};

// What the user reads in one unit.
struct Shown
{
    // The unit in the column titles, for example "Start (mi)".
    QString unit;  // "mi" or "km"
    QString speed; // "mph" or "kph"
    // Trip 1's readings as shown: 100 km is 62.1 mi, 250 km is 155.3 mi and 150 km is 93.2 mi.
    QString start, end, distance, alertSpeed;
    // Total of both trips: 150 + 15 = 165 km, which is 102.5 mi.
    QString footer;
};

const Shown InMiles{"mi", "mph", "62.1", "155.3", "93.2", "74.6", "Miles Total: 102.5"};
const Shown InKilometres{
    "km", "kph", "100.0", "250.0", "150.0", "120.0", "Kilometers Total: 165.0"};

// Reads the display text of one cell; an index outside the model yields an empty string.
QString cell(const QAbstractItemModel *model, int row, int column)
{
    return model->data(model->index(row, column)).toString();
}

QString title(const QAbstractItemModel *model, int column)
{
    return model->headerData(column, Qt::Horizontal).toString();
}

// The whole dialog story of one window: every dialog the window runs goes to the answerer of
// its class, and what each saw is kept.
struct Dialogs
{
    // The default of -1 leaves the combo as the dialog opened it and only presses the button.
    int metricChoice = -1; // the unit combo's index to pick in the Preferences
    QString pdfFile;
    QStringList ruleFields;      // the field names the rule editor offered
    QStringList tripInfoCaption; // Start, End, Distance captions of the trip information
    QString tripInfoDistance;

    Dialogs()
    {
        // Every dialog the code under test runs goes through this runner while the object lives;
        // the destructor removes it, so the object must outlive those dialogs.
        kvprompt::setDialogRunner([this](QDialog *dialog) { return run(dialog); });
    }
    ~Dialogs() { kvprompt::setDialogRunner({}); }

    int run(QDialog *dialog)
    {
        if (auto *preferences = qobject_cast<kvPreferencesDialog *>(dialog)) {
            if (metricChoice >= 0)
                preferences->form()->comboMetric->setCurrentIndex(metricChoice);
            // The result of the button press is returned as the dialog's own result, so the window
            // reacts as if the user had pressed it.
            preferences->form()->pushButton->click();
            return preferences->result();
        }
        if (qobject_cast<kvSmartSelectionDialog *>(dialog)) {
            // Cleared first so that each run records only the dialog just shown.
            ruleFields.clear();
            const auto combos = dialog->findChildren<QComboBox *>();
            // Gathers the entries of every combo in the rule editor, wherever the odometer fields
            // appear.
            for (const QComboBox *combo : combos) {
                for (int i = 0; i < combo->count(); ++i)
                    ruleFields << combo->itemText(i);
            }
            // Rejecting closes the rule editor without keeping a new smart folder.
            return QDialog::Rejected;
        }
        if (qobject_cast<kvGetInfoDialog *>(dialog)) {
            tripInfoCaption.clear();
            // These three labels hold the Start, End and Distance captions, in that order.
            for (const char *name : {"label_8", "label_9", "label_17"})
                tripInfoCaption << dialog->findChild<QLabel *>(QLatin1String(name))->text();
            tripInfoDistance =
                dialog->findChild<QLabel *>(QStringLiteral("wLabelDistance"))->text();
            return QDialog::Rejected;
        }
        if (auto *print = qobject_cast<QPrintDialog *>(dialog)) {
            // Sends the printout to a PDF file instead of a printer, so no print hardware is
            // needed.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdfFile);
            return QDialog::Accepted;
        }
        // The CSV layout choice: the full layout.
        auto *standard = dialog->findChild<QRadioButton *>(QStringLiteral("wExportStandard"));
        auto *exportButton = dialog->findChild<QPushButton *>(QStringLiteral("wExport"));
        // Any dialog without both controls is rejected untouched.
        if (!standard || !exportButton)
            return QDialog::Rejected;
        standard->setChecked(true);
        exportButton->click();
        return dialog->result();
    }
};

struct SavedFiles
{
    QString saveAs;
    SavedFiles()
    {
        // Every file dialog is answered with the same path, whatever it asks for.
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &) { return saveAs; });
    }
    ~SavedFiles() { kvprompt::setFileDialogAnswerer({}); }
};

QVariant storedValue(const QString &path, const QString &sql)
{
    QVariant value;
    {
        // The handle lives in an inner scope, so it is gone before removeDatabase runs; Qt warns
        // if a connection is removed while still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(sql, db);
            if (query.next())
                value = query.value(0);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return value;
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A file that cannot be read gives an empty array, so the checks that follow fail on its
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Drives the window through real Preferences runs and checks the unit in each place it shows a
// distance or a speed.
class TestWindowUnits : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void everythingFollowsTheUnit_data();
    void everythingFollowsTheUnit();
    void typedReadingStoredInKilometres_data();
    void typedReadingStoredInKilometres();
    void searchedNumberFollowsTheUnit();
    void unsavedUnitChangesNothing();

private:
    // Returns null when the library cannot be built or opened, or the window never becomes active.
    // Callers check this with QVERIFY.
    std::unique_ptr<Window> openWindow(QString *path = nullptr);
    // Runs the Preferences with the unit combo set to Miles (1) or Kilometers (0) and OK.
    void chooseUnit(Window &window, int choice);
    void verifyShown(Window &window, const Shown &expected);

    // One temporary folder for the whole run; m_file numbers each library so that no window reuses
    // an earlier file.
    QTemporaryDir m_dir;
    int m_file = 0;
};

void TestWindowUnits::init()
{
    QVERIFY(m_dir.isValid());
    QSettings settings;
    // Settings are wiped before each test, so a unit chosen in one test never carries into the
    // next.
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    // The user chose kilometres in an earlier session.
    settings.setValue(QStringLiteral("defaultMetric"), QStringLiteral("Kilometers"));
    settings.setValue(QStringLiteral("defaultLocale"), QStringLiteral("en_US"));
    settings.sync();
    // Called after sync, so the unit code reads the values just written.
    kvUnits::reload();
}

void TestWindowUnits::cleanup()
{
    // Leaves no dialog runner installed for the next test.
    kvprompt::setDialogRunner({});
}

std::unique_ptr<Window> TestWindowUnits::openWindow(QString *path)
{
    // The counter is raised first, giving units1.kvdl, then units2.kvdl, and so on.
    const QString file = m_dir.filePath(QStringLiteral("units%1.kvdl").arg(++m_file));
    if (path)
        *path = file;
    // The folder "Work" holds only trip 1.
    if (!kvtest::buildFilledLibrary(file, Trips, Alerts, {{QStringLiteral("Work"), {1}}}))
        return nullptr;
    auto window = std::make_unique<Window>();
    if (!window->libraryOpen(file))
        return nullptr;
    window->show();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window.get()))
        return nullptr;
    // Opens the trip log, the page the tests read first.
    window->click(window->mileageLogEntry);
    return window;
}

void TestWindowUnits::chooseUnit(Window &window, int choice)
{
    Dialogs dialogs;
    dialogs.metricChoice = choice;
    window.openPreferencesDialog();
    // Checks that the choice was stored as the text the settings hold.
    QCOMPARE(QSettings().value(QStringLiteral("defaultMetric")).toString(),
             choice == 1 ? QStringLiteral("Miles") : QStringLiteral("Kilometers"));
}

void TestWindowUnits::verifyShown(Window &window, const Shown &expected)
{
    // The cells and titles of the whole log, of a folder view and of the alerts.
    const QAbstractItemModel *trips = window.mileageLogView->model();
    QCOMPARE(cell(trips, 0, StartColumn), expected.start);
    QCOMPARE(cell(trips, 0, EndColumn), expected.end);
    QCOMPARE(cell(trips, 0, DistanceColumn), expected.distance);
    QCOMPARE(title(trips, StartColumn), QStringLiteral("Start (%1)").arg(expected.unit));
    QCOMPARE(title(trips, DistanceColumn), QStringLiteral("Distance (%1)").arg(expected.unit));
    QVERIFY(!window.folderViews.isEmpty());
    // A folder page not shown yet places its rows when they are read.
    const QAbstractItemModel *folder = window.folderViews.first()->proxyModel();
    // Only trip 1 belongs to the folder, so the folder view has one row.
    QCOMPARE(folder->rowCount(), 1);
    QCOMPARE(cell(folder, 0, DistanceColumn), expected.distance);
    QCOMPARE(title(folder, EndColumn), QStringLiteral("End (%1)").arg(expected.unit));
    // So does the alert page.
    const QAbstractItemModel *alerts = window.alertBookView->proxyModel();
    QCOMPARE(cell(alerts, 0, AlertSpeedColumn), expected.alertSpeed);
    QCOMPARE(title(alerts, AlertSpeedColumn), QStringLiteral("Speed (%1)").arg(expected.speed));

    // The real footer text is printed when the check fails.
    QVERIFY2(window.footerText->text().contains(expected.footer),
             qPrintable(window.footerText->text()));

    // Declared once, so the smart folder, trip information, print and export below all go through
    // the same runner.
    Dialogs dialogs;
    dialogs.pdfFile = m_dir.filePath(QStringLiteral("trips.pdf"));

    // The rule editor of a new smart folder names its odometer fields in the unit.
    window.addSmartFolder();
    QVERIFY(dialogs.ruleFields.contains(QStringLiteral("Start (%1)").arg(expected.unit)));
    // The other unit's caption must not appear alongside the current one.
    QVERIFY(!dialogs.ruleFields.contains(
        QStringLiteral("Start (%1)").arg(expected.unit == QLatin1String("mi") ? "km" : "mi")));

    // The trip information of trip 1.
    window.openTripInfo(0);
    QCOMPARE(dialogs.tripInfoCaption,
             (QStringList{QStringLiteral("Start (%1):").arg(expected.unit),
                          QStringLiteral("End (%1):").arg(expected.unit),
                          QStringLiteral("Distance (%1):").arg(expected.unit)}));
    QCOMPARE(dialogs.tripInfoDistance, expected.distance);

    // The printout of the whole log.
    kvReportActions *reports = window.reportActions();
    QSignalSpy printed(reports, &kvReportActions::printFinished);
    window.printMenuAction->trigger();
    // Printing runs asynchronously; the wait lasts up to 60 seconds for the finish signal.
    QVERIFY(printed.wait(60000));
    QCOMPARE(printed.first().first().toBool(), true);
    const QString pages = reports->printJob()->pages().join(QString());
    for (const QString &value : {expected.start, expected.end, expected.distance})
        QVERIFY2(pages.contains(QLatin1Char('>') + value), qPrintable(value));
    // The other unit's End reading must be absent: 155.3 in kilometres, or 250.0 in miles.
    QVERIFY(!pages.contains(QLatin1Char('>') +
                            (expected.unit == QLatin1String("mi") ? InKilometres : InMiles).end));

    // The CSV file of the whole log.
    SavedFiles saved;
    // The file name carries the unit, so the two data rows never read each other's export.
    saved.saveAs = m_dir.filePath(QStringLiteral("trips%1.csv").arg(expected.unit));
    QSignalSpy exported(reports, &kvReportActions::exportFinished);
    window.exportAction->trigger();
    QVERIFY(exported.wait(60000));
    QCOMPARE(exported.first().first().toBool(), true);
    const QByteArray csv = contentOf(saved.saveAs);
    for (const QString &value : {expected.start, expected.end, expected.distance})
        QVERIFY2(csv.contains('"' + value.toLatin1() + '"'), csv.constData());
    QVERIFY2(csv.contains(QStringLiteral("\"Start (%1)\"").arg(expected.unit).toLatin1()),
             csv.constData());
}

void TestWindowUnits::everythingFollowsTheUnit_data()
{
    QTest::addColumn<bool>("startInMiles");
    QTest::newRow("to miles") << false;
    // Each row starts in one unit and switches to the other.
    QTest::newRow("back to kilometres") << true;
}

void TestWindowUnits::everythingFollowsTheUnit()
{
    QFETCH(bool, startInMiles);
    kvtest::setMilesSetting(startInMiles);
    kvtest::PromptRecorder prompts;
    const std::unique_ptr<Window> window = openWindow();
    QVERIFY(window);
    verifyShown(*window, startInMiles ? InMiles : InKilometres);
    // Stops here if the starting state already failed, so one fault is not reported twice.
    if (QTest::currentTestFailed())
        return;

    chooseUnit(*window, startInMiles ? 0 : 1);
    verifyShown(*window, startInMiles ? InKilometres : InMiles);
    // A unit change that succeeds asks the user nothing.
    QVERIFY(prompts.asked.isEmpty());
}

void TestWindowUnits::typedReadingStoredInKilometres_data()
{
    QTest::addColumn<bool>("startInMiles");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shownDistance");

    // Trip 2 starts at 250 km.
    QTest::newRow("to miles") << false << 1 << "200" << 321.9 << "44.7";
    QTest::newRow("back to kilometres") << true << 0 << "300" << 300.0 << "50.0";
}

void TestWindowUnits::typedReadingStoredInKilometres()
{
    QFETCH(bool, startInMiles);
    QFETCH(int, choice);
    QFETCH(QString, typed);
    QFETCH(double, stored);
    QFETCH(QString, shownDistance);

    kvtest::setMilesSetting(startInMiles);
    kvtest::PromptRecorder prompts;
    QString path;
    std::unique_ptr<Window> window = openWindow(&path);
    QVERIFY(window);
    chooseUnit(*window, choice);

    // The end reading of trip 2 typed into its cell, as shown in the unit now chosen.
    const QModelIndex index = window->mileageLogView->model()->index(1, EndColumn);
    // The cell is made current before editing, so the editor opens on trip 2's End cell.
    window->mileageLogView->setCurrentIndex(index);
    window->mileageLogView->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(window->activeCellEditor);
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor goes away once Return commits the value; QTRY waits for that.
    QTRY_VERIFY(!window->activeCellEditor);

    // The reading comes back in the chosen unit with one decimal, for example "200" shown as
    // "200.0".
    QCOMPARE(cell(window->mileageLogView->model(), 1, EndColumn), typed + QStringLiteral(".0"));
    QCOMPARE(cell(window->mileageLogView->model(), 1, DistanceColumn), shownDistance);
    // The library is closed before its file is read through a separate connection.
    QVERIFY(window->libraryClose());
    QCOMPARE(
        storedValue(path, QStringLiteral("SELECT finishkm FROM records WHERE id = 2")).toDouble(),
        stored);
    QVERIFY(prompts.asked.isEmpty());
}

void TestWindowUnits::searchedNumberFollowsTheUnit()
{
    kvtest::setMilesSetting(true);
    const std::unique_ptr<Window> window = openWindow();
    QVERIFY(window);
    // 93.2 miles is trip 1's distance of 150 km.
    window->searchField->setText(QStringLiteral("93.2"));
    window->performSearch();
    const QAbstractItemModel *trips = window->mileageLogView->model();
    QCOMPARE(trips->rowCount(), 1);
    QCOMPARE(cell(trips, 0, DistanceColumn), QStringLiteral("93.2"));

    // The same text now means 93.2 km: no trip shows it.
    chooseUnit(*window, 0);
    QCOMPARE(window->searchField->text(), QStringLiteral("93.2"));
    // The search stays in place after the unit change, but its text is now taken in kilometres.
    QCOMPARE(trips->rowCount(), 0);
    QVERIFY(window->footerText->text().contains(QStringLiteral("No records")));

    window->searchField->setText(QStringLiteral("150.0"));
    window->performSearch();
    QCOMPARE(trips->rowCount(), 1);
    chooseUnit(*window, 1);
    // Back in miles, "150.0" no longer matches trip 1's 93.2.
    QCOMPARE(trips->rowCount(), 0);
}

void TestWindowUnits::unsavedUnitChangesNothing()
{
    kvtest::PromptRecorder prompts;
    const std::unique_ptr<Window> window = openWindow();
    QVERIFY(window);
    const QString settingsFile = QSettings().fileName();
    const QFile::Permissions permissions = QFile::permissions(settingsFile);
    {
        // The settings file is made owner-read-only and its folder read-only, so the new unit
        // cannot be saved.
        QVERIFY(QFile::setPermissions(settingsFile, QFile::ReadOwner));
        kvtest::ReadOnlyFolder readOnly(QFileInfo(settingsFile).absolutePath());
        if (!readOnly.isEffective()) {
            // Permissions are restored before skipping, so later tests can still write their
            // settings.
            QFile::setPermissions(settingsFile, permissions);
            QSKIP("the settings folder cannot be made read-only here");
        }
        Dialogs dialogs;
        dialogs.metricChoice = 1;
        // Inside this scope, so the runner and the read-only folder are gone before permissions
        // are restored.
        window->openPreferencesDialog();
    }
    QVERIFY(QFile::setPermissions(settingsFile, permissions));
    // The failure to save is reported to the user.
    QVERIFY(prompts.wasAsked("could not be saved"));
    // Told that nothing was kept: the window stays in kilometres throughout.
    const QAbstractItemModel *trips = window->mileageLogView->model();
    QCOMPARE(cell(trips, 0, DistanceColumn), InKilometres.distance);
    QCOMPARE(title(trips, DistanceColumn), QStringLiteral("Distance (km)"));
    // Leaving the trip log and coming back rebuilds the footer, which shows it was not left in
    // miles.
    window->click(window->alertBookEntry);
    window->click(window->mileageLogEntry);
    QVERIFY(window->footerText->text().contains(InKilometres.footer));

    // Chosen again once the settings can be written, the unit takes effect.
    chooseUnit(*window, 1);
    QCOMPARE(cell(trips, 0, DistanceColumn), InMiles.distance);
    QCOMPARE(title(trips, DistanceColumn), QStringLiteral("Distance (mi)"));
    QVERIFY(window->footerText->text().contains(InMiles.footer));
    // Only the one failed save asked anything; the successful change asked nothing.
    QCOMPARE(prompts.asked.size(), 1);
}

KV_TEST_MAIN(TestWindowUnits)
#include "tst_window_units.moc"
