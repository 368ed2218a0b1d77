// One user's first days with the application, over one home folder from the first start to
// the next: the region questions, a Trelle unit plugged in and a library made for it, its log
// imported and shown, a folder, a smart folder and a search, the log printed to PDF and
// exported as CSV, the window quit and started again on the same library and folders.
#include "devicelink/device_api.h"
#include "devicepanels/device_base.h"
#include "devicepanels/updateservices.h"
#include "reports/kvprintrecords.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvpreferencesdialog.h"
#include "shell/kvregionwizard.h"
#include "shell/kvreportactions.h"
#include "shell/kvsoftwareupdatedialog.h"
#include "support/csvreader.h"
#include "support/e2ewindow.h"
#include "support/fakevolumesource.h"
#include "support/kvtesthttpserver.h"
#include "support/kvtestmain.h"
#include "support/panelprobe.h"
#include "support/postalcodedatabasebuilder.h"
#include "support/rendercheck.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"
#include "views/kvalertbookview.h"
#include "views/kvcsvexportdialog.h"
#include "views/kvmileagelogview.h"
#include "views/kvsmartselectiondialog.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <algorithm>

using namespace kvtest;

namespace {

constexpr int Wait = 20000;

// The window as the user sees it now: nothing clipped, every text whole.
#define CHECK_RENDERING(window, name)                                                              \
    do {                                                                                           \
        checkRendering(window, QStringLiteral(name));                                              \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

const QString SmartFolderName = QStringLiteral("From 3 March");

// The region wizard as a user in the Netherlands answers it: radar alerting not allowed,
// laser alerting allowed, the BeamGuard jammer not allowed; Next through the pages, then Finish.
int answerRegionWizard(kvRegionWizard *wizard)
{
    const auto look = [wizard] {
        checkRendering(wizard, QStringLiteral("first_start_region_%1").arg(wizard->currentId()));
    };
    wizard->show();
    look();
    const QList<QPair<kvRegionQuestionPage *, bool>> answers = {
        {wizard->radarPage(), false}, {wizard->laserPage(), true}, {wizard->jammerPage(), false}};
    for (const auto &[page, yes] : answers) {
        wizard->button(QWizard::NextButton)->click();
        if (wizard->currentPage() != page)
            return QDialog::Rejected;
        look();
        (yes ? page->yesButton() : page->noButton())->click();
    }
    wizard->button(QWizard::NextButton)->click();
    look();
    wizard->button(QWizard::FinishButton)->click();
    return wizard->result();
}

// The rule editor filled with one rule, "Date is on or after 3 March 2026", and Ok.
int answerRuleEditor(kvSmartSelectionDialog *dialog)
{
    dialog->findChild<QLineEdit *>(QStringLiteral("selectionName"))->setText(SmartFolderName);
    auto *rows = dialog->findChild<QListWidget *>(QStringLiteral("lw"));
    QLayout *rule = rows->itemWidget(rows->item(0))->layout();
    auto *field = qobject_cast<QComboBox *>(rule->itemAt(0)->widget());
    field->setCurrentIndex(field->findText(QStringLiteral("Date")));
    auto *op = qobject_cast<QComboBox *>(rule->itemAt(1)->widget());
    op->setCurrentIndex(op->findText(QStringLiteral("is on or after")));
    auto *date =
        qobject_cast<QDateEdit *>(rule->itemAt(2)->widget()->layout()->itemAt(0)->widget());
    if (!date || field->currentText() != QLatin1String("Date") ||
        op->currentText() != QLatin1String("is on or after"))
        return QDialog::Rejected;
    date->setDate(QDate(2026, 3, 3));
    dialog->show();
    checkRendering(dialog, QStringLiteral("first_start_rule_editor"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"))->click();
    return dialog->result();
}

// The CSV layout dialog: the full layout, Export.
int answerCsvLayout(kvCsvExportDialog *dialog)
{
    dialog->show();
    checkRendering(dialog, QStringLiteral("first_start_csv_layout"));
    dialog->findChild<QRadioButton *>(QStringLiteral("wExportStandard"))->setChecked(true);
    dialog->findChild<QPushButton *>(QStringLiteral("wExport"))->click();
    return dialog->result();
}

// What Preferences shows of the stored state: the three region answers and, per known device,
// its driver, vehicle and library; then Cancel.
struct PreferencesSeen
{
    QStringList region;
    QList<QStringList> devices;
};

int lookAtPreferences(QDialog *dialog, PreferencesSeen *seen)
{
    for (const char *name : {"label_radar", "label_laser", "label_ls"})
        seen->region << dialog->findChild<QLabel *>(QLatin1String(name))->text();
    const auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("wTabKnownDevices"));
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 1; column <= 5; ++column)
            cells << (table->item(row, column) ? table->item(row, column)->text() : QString());
        seen->devices << cells;
    }
    dialog->reject();
    return dialog->result();
}

// The visible dialogs and boxes besides the main window, by class name.
QStringList visibleDialogs()
{
    QStringList shown;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w->isVisible() && qobject_cast<const QDialog *>(w))
            shown << QString::fromLatin1(w->metaObject()->className());
    }
    return shown;
}

// The silent self-update check of the nth start has ended: the catalogue was fetched and the
// check's dialog is gone.
bool selfUpdateCheckEnded(const KvTestHttpServer &server, int start)
{
    if (server.requestedPaths().count(QStringLiteral("/updates/versions")) != start)
        return false;
    const QList<QWidget *> windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(), [](QWidget *w) {
        return qobject_cast<kvSoftwareUpdateDialog *>(w) != nullptr;
    });
}

QString pdfText(const QString &file)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each trip of the view as the user reads it under the column titles the view shows.
QList<QMap<QString, QString>> shownTrips(const kvMileagelogView *view)
{
    QList<QMap<QString, QString>> trips;
    const QAbstractItemModel *model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        QMap<QString, QString> trip;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (!view->isColumnHidden(column))
                trip.insert(model->headerData(column, Qt::Horizontal).toString(),
                            model->index(row, column).data().toString());
        }
        trips << trip;
    }
    return trips;
}

} // namespace

class TestE2eFirstStart : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void firstStartToSecondStart();

private:
    QTemporaryDir m_dir;
    QTemporaryDir m_postal;
    QTemporaryDir m_www;
    std::unique_ptr<KvTestHttpServer> m_server;
    QString m_services;
};

void TestE2eFirstStart::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_postal.isValid() && m_www.isValid());
    // Installed with the application: the Dutch postal codes.
    QVERIFY(buildPostalCodeDatabase(m_postal.filePath(QStringLiteral("zipcodes_nl.sqlite")),
                                    numberedRows({{1000, 2000}})));
    // The maker's update server, with nothing newer than what the user has.
    m_server = std::make_unique<KvTestHttpServer>(m_www.path());
    QVERIFY(m_server->listen());
    QVERIFY(m_server->putFile(QStringLiteral("/updates/versions"),
                              "[desktop_linux]\nlatest-version=2.2.2\n"
                              "path=%1/desktop/setup.zip\n"));
    for (const char *region : {"eu", "nl", "uk"})
        QVERIFY(m_server->putFile(QStringLiteral("/updates/%1/versions").arg(QLatin1String(region)),
                                  "[general]\nname=Korvane updates\n"));
    m_services = m_dir.filePath(QStringLiteral("services"));
    QFile services(m_services);
    QVERIFY(services.open(QIODevice::WriteOnly));
    services.write("updatepath=" + m_server->baseUrl().toLatin1() + "/updates\n");
}

void TestE2eFirstStart::cleanupTestCase()
{
    setServicesFilePath({});
}

void TestE2eFirstStart::firstStartToSecondStart()
{
    // Nothing stored yet: the very first start of the application in this home folder.
    QVERIFY2(QSettings().allKeys().isEmpty(), qPrintable(QSettings().allKeys().join(", ")));
    const auto setup = [this] {
        KorvaneDesktopSetup s = e2eWindowSetup(m_postal.path());
        s.servicesFile = m_services;
        return s;
    };

    E2ePrompts prompts;
    int printDialogs = 0;
    PreferencesSeen preferences;
    const QString pdfFile = m_dir.filePath(QStringLiteral("trips.pdf"));
    prompts.otherDialog = [&](QDialog *dialog) {
        if (auto *wizard = qobject_cast<kvRegionWizard *>(dialog))
            return answerRegionWizard(wizard);
        if (auto *rules = qobject_cast<kvSmartSelectionDialog *>(dialog))
            return answerRuleEditor(rules);
        if (auto *layout = qobject_cast<kvCsvExportDialog *>(dialog))
            return answerCsvLayout(layout);
        if (qobject_cast<kvPreferencesDialog *>(dialog))
            return lookAtPreferences(dialog, &preferences);
        if (auto *print = qobject_cast<QPrintDialog *>(dialog)) {
            ++printDialogs;
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdfFile);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    };

    KorvaneDesktopSetup firstSetup = setup();
    auto backend = std::static_pointer_cast<SimBridgeBackend>(firstSetup.bridgeBackend);
    FakeVolumeSource *volumes = nullptr;
    std::unique_ptr<E2eWindow> window = startE2eWindow(firstSetup, &volumes);

    // 1. The region questions come first, and their answers are kept.
    QCOMPARE(prompts.dialogs, QStringList{"kvRegionWizard"});
    if (QTest::currentTestFailed())
        return;
    {
        const QSettings settings;
        QCOMPARE(settings.value(kvRegionWizard::KeyRadar), QVariant(false));
        QCOMPARE(settings.value(kvRegionWizard::KeyLaser), QVariant(true));
        QCOMPARE(settings.value(kvRegionWizard::KeyJammer), QVariant(false));
    }
    QVERIFY(!window->libraryInfo.isOpen());
    // The silent check of the first start finds the application up to date and shows nothing.
    QTRY_VERIFY_WITH_TIMEOUT(selfUpdateCheckEnded(*m_server, 1), Wait);
    QCOMPARE(prompts.asked, QStringList());
    QCOMPARE(visibleDialogs(), QStringList());

    // 2. The Trelle unit is plugged in with three trips and an alert.
    std::shared_ptr<SimulatedTrelleUnit> unit = trelleUnitWithLog(trelleLog());
    auto bridge = backend->plug(Device_Api::TrellePortDescription, unit);
    QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), Wait);
    QCOMPARE(window->panel()->metaObject()->className(), "Device_Trelle");
    // Its automatic update check asks the server for the updates of the user's region.
    QTRY_VERIFY_WITH_TIMEOUT(
        m_server->requestedPaths().contains(QStringLiteral("/updates/nl/versions")), Wait);
    QTRY_VERIFY(window->newLibraryAction->isEnabled());

    // A new library for it, named in the file dialog, its vehicle data filled in.
    const QString libraryPath = m_dir.filePath(QStringLiteral("Volvo V70.kvdl"));
    window->newLibrary(prompts, m_dir.filePath(QStringLiteral("Volvo V70")), libraryPath);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_ownerName")),
             QStringLiteral("Anna de Vries"));
    QTRY_VERIFY(panelEnabled(window->panel(), QStringLiteral("syncLog")));

    // The import: the trips and the alert shown, the unit's log erased, nothing asked.
    window->panel()->findChild<QPushButton *>(QStringLiteral("syncLog"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(window->tripRows().size(), 3, Wait);
    QTRY_VERIFY_WITH_TIMEOUT(!window->panel()->isBusy(), Wait);
    QTRY_COMPARE_WITH_TIMEOUT(unit->eraseCount(10), 1, Wait);
    QCOMPARE(window->page(), window->mileageLogView);
    CHECK_RENDERING(window.get(), "first_start_trips");
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 3 ")),
             qPrintable(window->footerText->text()));
    // Three days' trips from 9:00 to 9:40 local time; the first one, with no earlier
    // odometer reading in the library, starts at its own end.
    const QList<QStringList> all = window->tripRowsByDate();
    QCOMPARE(all.size(), 3);
    const QList<QStringList> expectedTrips = {
        {"03/02/2026", "Private", "9:00:00 AM", "9:40:00 AM", "1,200.0", "1,200.0", "0.0"},
        {"03/03/2026", "Private", "9:00:00 AM", "9:40:00 AM", "1,200.0", "1,300.0", "100.0"},
        {"03/04/2026", "Private", "9:00:00 AM", "9:40:00 AM", "1,300.0", "1,400.0", "100.0"}};
    for (int i = 0; i < all.size(); ++i)
        QCOMPARE(all.at(i).mid(2, 1) + all.at(i).mid(4, 3) + all.at(i).mid(8, 3),
                 expectedTrips.at(i));
    QCOMPARE(window->footerText->text(),
             QStringLiteral("Number of trips: 3    Kilometers Total: 200.0 - Kilometers Business: "
                            "0.0 (of which Commuting: 0.0) - Kilometers Private: 200.0"));

    window->click(window->alertBookEntry);
    QCOMPARE(window->page(), window->alertBookView);
    QCOMPARE(window->footerText->text(), QStringLiteral("Records: 1"));
    CHECK_RENDERING(window.get(), "first_start_alerts");
    const QList<QStringList> alerts = window->tripRows(window->alertBookView);
    QCOMPARE(alerts.size(), 1);
    QCOMPARE(alerts.first().mid(1, 1) + alerts.first().mid(3, 4),
             (QStringList{"03/03/2026", "9:10:00 AM", "Radar", "80.0", "34.525 GHz"}));

    // 3. A folder filled with the first and the last trip, as a drop on it does.
    window->click(window->mileageLogEntry);
    kvCollectionWidgetItem *folder = window->newFolderWithTrips({all.at(0), all.at(2)});
    QVERIFY(folder);
    QCOMPARE(window->folderList->count(), 1);
    const QString folderName = folder->text();
    QCOMPARE(folderName, QStringLiteral("Unnamed folder"));
    window->click(folder);
    QCOMPARE(window->page(), folder->view());
    QCOMPARE(window->tripRowsByDate(folder->view()), (QList<QStringList>{all.at(0), all.at(2)}));
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 2 ")),
             qPrintable(window->footerText->text()));

    // A smart folder made in the rule editor: the trips from 3 March on, shown at once.
    window->newSmartFolderAction->trigger();
    QCOMPARE(prompts.dialogs.count(QStringLiteral("kvSmartSelectionDialog")), 1);
    auto *smart = window->folderEntry(SmartFolderName);
    QVERIFY(smart);
    QCOMPARE(window->folderList->count(), 2);
    QCOMPARE(window->page(), smart->view());
    QCOMPARE(window->tripRowsByDate(smart->view()), (QList<QStringList>{all.at(1), all.at(2)}));
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 2 ")),
             qPrintable(window->footerText->text()));
    CHECK_RENDERING(window.get(), "first_start_smart_folder");

    // A search for an odometer reading as shown, within the smart folder: of its two trips
    // only the one that ended there; an empty search gives the folder's trips back.
    window->search(QStringLiteral("1,400.0"));
    QCOMPARE(window->page(), smart->view());
    QCOMPARE(window->tripRows(smart->view()), QList<QStringList>{all.at(2)});
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 1 ")),
             qPrintable(window->footerText->text()));
    window->search(QString());
    QCOMPARE(window->tripRowsByDate(smart->view()), (QList<QStringList>{all.at(1), all.at(2)}));
    window->click(window->mileageLogEntry);
    QCOMPARE(window->tripRowsByDate(), all);

    // 4. The whole log printed to a PDF file.
    QVERIFY(window->printMenuAction->isEnabled());
    QSignalSpy printed(window->reportActions(), &kvReportActions::printFinished);
    window->printMenuAction->trigger();
    QVERIFY(printed.wait(120000));
    QCOMPARE(printed.first().first(), QVariant(true));
    QCOMPARE(printDialogs, 1);
    // The printout names the vehicle and the period, and lists each trip on its own line with
    // its date, number, odometer readings and distance.
    const QString printout = pdfText(pdfFile);
    for (const char *text : {"MileageLog data", "Anna de Vries", "12-AB-34", "Volvo V70",
                             "2 march 2026 to 4 march 2026", "200.0 km over 3 trips"})
        QVERIFY2(printout.contains(QLatin1String(text)), text);
    for (const char *line : {"2 mar 26 +1 +1,200\\.0 +1,200\\.0 +0\\.0 ",
                             "3 mar 26 +1 +1,200\\.0 +1,300\\.0 +100\\.0 ",
                             "4 mar 26 +1 +1,300\\.0 +1,400\\.0 +100\\.0 "}) {
        const QRegularExpression trip(QLatin1Char('^') + QLatin1String(line),
                                      QRegularExpression::MultilineOption);
        QVERIFY2(printout.count(trip) == 1, qPrintable(printout));
    }

    // The whole log exported as CSV in the full layout: read back, it holds the trips the view
    // shows, in the view's order, with the dates and times in the file's fixed forms.
    QVERIFY(window->exportAction->isEnabled());
    const QString csvFile = m_dir.filePath(QStringLiteral("trips.csv"));
    prompts.files = {csvFile};
    QSignalSpy exported(window->reportActions(), &kvReportActions::exportFinished);
    const QDate exportDay = QDate::currentDate();
    window->exportAction->trigger();
    QVERIFY(exported.wait(60000));
    QCOMPARE(exported.first().first(), QVariant(true));
    // The file dialog proposed a file in the home folder named after the library and the day
    // (either day, should the export have run over midnight).
    const auto proposal = [](const QDate &day) {
        return QDir::homePath() + QStringLiteral("/Volvo V70 ") +
               day.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".csv");
    };
    const QString proposed = prompts.fileRequests.last().directory;
    QVERIFY2(proposed == proposal(exportDay) || proposed == proposal(QDate::currentDate()),
             qPrintable(proposed));
    bool ok = false;
    QList<QStringList> records = readCsv(QString::fromLocal8Bit(contentOf(csvFile)), &ok);
    QVERIFY(ok);
    QVERIFY(!records.isEmpty());
    const QStringList header = records.takeFirst();
    QList<QMap<QString, QString>> exportedTrips;
    for (const QStringList &record : std::as_const(records)) {
        QCOMPARE(record.size(), header.size());
        QMap<QString, QString> trip;
        for (int i = 0; i < header.size(); ++i)
            trip.insert(header.at(i), record.at(i));
        exportedTrips << trip;
    }
    const QList<QMap<QString, QString>> shown = shownTrips(window->mileageLogView);
    QCOMPARE(exportedTrips.size(), shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        QMap<QString, QString> expected = shown.at(i);
        expected.remove(QStringLiteral("Record #"));
        expected[QStringLiteral("Date")] =
            QDate::fromString(expected.value(QStringLiteral("Date")), QStringLiteral("MM/dd/yyyy"))
                .toString(QStringLiteral("dd/MM/yyyy"));
        for (const QString &time : {QStringLiteral("Start time"), QStringLiteral("End time")})
            expected[time] = QTime::fromString(expected.value(time), QStringLiteral("h:mm:ss AP"))
                                 .toString(QStringLiteral("hh:mm:ss"));
        QCOMPARE(exportedTrips.at(i), expected);
    }
    QCOMPARE(exportedTrips.first().value(QStringLiteral("Date")), QStringLiteral("02/03/2026"));
    QCOMPARE(exportedTrips.first().value(QStringLiteral("Start time")), QStringLiteral("09:00:00"));
    QCOMPARE(prompts.asked, QStringList());
    QCOMPARE(visibleDialogs(), QStringList());

    // 5. Quit, and start again in the same home folder.
    window->close();
    QVERIFY(!window->libraryInfo.isOpen());
    window.reset();
    bridge.reset();
    prompts.dialogs.clear();
    KorvaneDesktopSetup secondSetup = setup();
    backend = std::static_pointer_cast<SimBridgeBackend>(secondSetup.bridgeBackend);
    window = startE2eWindow(secondSetup, &volumes);
    QCOMPARE(prompts.dialogs, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(selfUpdateCheckEnded(*m_server, 2), Wait);
    QCOMPARE(window->libraryInfo.path(), libraryPath);
    QCOMPARE(window->page(), window->mileageLogView);
    QCOMPARE(window->tripRowsByDate(), all);
    QVERIFY2(window->footerText->text().startsWith(QLatin1String("Number of trips: 3 ")),
             qPrintable(window->footerText->text()));
    QCOMPARE(window->folderList->count(), 2);
    folder = window->folderEntry(folderName);
    QVERIFY(folder);
    window->click(folder);
    QCOMPARE(window->page(), folder->view());
    QCOMPARE(window->tripRowsByDate(folder->view()), (QList<QStringList>{all.at(0), all.at(2)}));
    smart = window->folderEntry(SmartFolderName);
    QVERIFY(smart);
    window->click(smart);
    QCOMPARE(window->page(), smart->view());
    QCOMPARE(window->tripRowsByDate(smart->view()), (QList<QStringList>{all.at(1), all.at(2)}));
    CHECK_RENDERING(window.get(), "second_start_smart_folder");
    window->click(window->alertBookEntry);
    QCOMPARE(window->tripRows(window->alertBookView), alerts);

    // Preferences show the region answers of the first start and the unit with its vehicle.
    window->preferencesAction->trigger();
    QCOMPARE(preferences.region,
             (QStringList{"Radar Alerting is not allowed.", "Laser Alerting is allowed.",
                          "Laser Shielding is not allowed."}));
    QCOMPARE(preferences.devices,
             (QList<QStringList>{{"Anna de Vries", "Volvo", "V70", "12-AB-34", libraryPath}}));

    // The unit plugged in again belongs to this library: its driver is shown, its log was
    // imported already, and nothing is asked.
    bridge = backend->plug(Device_Api::TrellePortDescription, unit);
    QTRY_VERIFY_WITH_TIMEOUT(window->panel() && window->panel()->isInitialized(), Wait);
    QTRY_VERIFY(window->newLibraryAction->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(
        m_server->requestedPaths().count(QStringLiteral("/updates/nl/versions")), 2, Wait);
    QCOMPARE(panelText(window->panel(), QStringLiteral("lab_ownerName")),
             QStringLiteral("Anna de Vries"));
    QVERIFY(!panelEnabled(window->panel(), QStringLiteral("syncLog")));
    QCOMPARE(window->libraryInfo.path(), libraryPath);
    QCOMPARE(prompts.asked, QStringList());
    QCOMPARE(visibleDialogs(), QStringList());
    window->close();
}

KV_TEST_MAIN(TestE2eFirstStart)
#include "tst_e2e_first_start.moc"
