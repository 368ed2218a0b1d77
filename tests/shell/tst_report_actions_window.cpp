// "Print..." and "Export..." in the main window: when they are enabled per list entry, which
// rows and print type go to the jobs, the progress entries, the CSV file written from the
// window, a printout of many pages, and quitting or closing the library while a layout runs or
// its pages are drawn.
#include "library/kvcollections.h"
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvunits.h"
#include "reports/kvcsvexport.h"
#include "reports/kvprintrecords.h"
#include "reports/kvreportformat.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "shell/kvreportactions.h"
#include "shell/mainprogressview.h"
#include "support/csvreader.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/lockingprogram.h"
#include "support/pdftools.h"
#include "support/testdevicepanel.h"
#include "support/windowsetup.h"
#include "support/windowtexts.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

// KorvaneDesktop built with the simulated window setup; using-declarations make its protected
// members public, so the tests can reach the actions, entries and views.
class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::deviceEntry;
    using KorvaneDesktop::exportAction;
    using KorvaneDesktop::folderViews;
    using KorvaneDesktop::libraryInfo;
    using KorvaneDesktop::mileageLogEntry;
    using KorvaneDesktop::mileageLogModel;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::printMenuAction;

    // What a click on a side-list entry does.
    void click(QListWidgetItem *item)
    {
        // QListWidget::setCurrentItem does not emit itemClicked, so the signal is emitted by hand.
        // The current item is set first, so a handler that reads it sees the clicked entry.
        item->listWidget()->setCurrentItem(item);
        emit item->listWidget()->itemClicked(item);
    }
    // The entry of the first folder; made here while the folder list does not list its
    // folders itself.
    QListWidgetItem *folderEntry()
    {
        auto *list = findChild<kvCollectionWidget *>(QStringLiteral("col_mileagelogfolders"));
        // Returns null when the folder list widget is missing or no folder view exists.
        if (!list || folderViews.isEmpty())
            return nullptr;
        // An item is added only while the list is empty, so repeated calls return the same item 0,
        // tied to the first folder view.
        if (list->count() == 0) {
            auto *item = new kvCollectionWidgetItem(QStringLiteral("Work"));
            item->setView(folderViews.first());
            list->addItem(item);
        }
        return list->item(0);
    }
};

// Answers the CSV layout dialog (1 full, 2 tax, 0 cancel) and the print dialog (a PDF file).
struct DialogAnswers
{
    int csvLayout = 1;
    QString pdfFile;
    // These count how often run met each kind of dialog, which the tests use to prove that a
    // dialog was or was not reached.
    int csvDialogs = 0;
    int printDialogs = 0;

    // A printout goes to the PDF file printTo, made anew.
    explicit DialogAnswers(const QString &printTo = QString())
        : pdfFile(printTo)
    {
        // A leftover PDF from an earlier row is removed, so a later QFile::exists check sees only
        // this run's printout.
        if (!pdfFile.isEmpty())
            QFile::remove(pdfFile);
        // The runner captures this, so the object must stay in place while the runner is
        // installed; the destructor puts back an empty runner.
        kvprompt::setDialogRunner([this](QDialog *dialog) { return run(dialog); });
    }
    ~DialogAnswers() { kvprompt::setDialogRunner({}); }

    int run(QDialog *dialog)
    {
        // A print dialog is never shown: its printer is switched to PDF output at pdfFile and the
        // dialog is reported as accepted. Every other dialog is handled as the CSV layout dialog.
        if (auto *print = qobject_cast<QPrintDialog *>(dialog)) {
            ++printDialogs;
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdfFile);
            return QDialog::Accepted;
        }
        ++csvDialogs;
        // The buttons are found by object name and clicked. The returned code is the dialog's own
        // result after the click, so cancelling yields whatever the cancel button sets.
        if (csvLayout == 0) {
            dialog->findChild<QPushButton *>(QStringLiteral("wCancel"))->click();
        } else {
            dialog
                ->findChild<QRadioButton *>(csvLayout == 2 ? QStringLiteral("wExportTax")
                                                           : QStringLiteral("wExportStandard"))
                ->setChecked(true);
            dialog->findChild<QPushButton *>(QStringLiteral("wExport"))->click();
        }
        return dialog->result();
    }
};

// Records every prompt and file-dialog request while installed. Every prompt gets button 0, and
// every file dialog gets saveAs, which is empty unless a test sets it. Tests check that asked is
// empty to show no message was raised.
struct Prompts
{
    QList<kvPromptRequest> asked;
    QList<kvFileDialogRequest> fileRequests;
    QString saveAs;

    Prompts()
    {
        kvprompt::setAnswerer([this](const kvPromptRequest &request) {
            asked << request;
            return 0;
        });
        kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &request) {
            fileRequests << request;
            return saveAs;
        });
    }
    ~Prompts()
    {
        kvprompt::setAnswerer({});
        kvprompt::setFileDialogAnswerer({});
    }
};

// A library with trips and alerts, and one plain folder holding the first folderTrips trips.
QString buildLibrary(const QString &path, int trips, int alerts, int folderTrips)
{
    // Returns an empty string on any failure, and every caller checks this with QVERIFY before
    // using the path.
    if (!kvtest::buildLibrary(path, kvdb::SchemaVersion, {trips, alerts}))
        return QString();
    bool ok = true;
    {
        // A separately named connection keeps the default connection untouched.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("folders"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery(db).exec(QStringLiteral("DELETE FROM smartcollections"));
        // folder is -1 when the file could not be opened, and ok stays false for any id that is
        // not above zero.
        const int folder = ok ? addCollection(QStringLiteral("Work"), db) : -1;
        ok = ok && folder > 0;
        QSqlQuery query(db);
        ok = ok &&
             query.exec(
                 QStringLiteral("SELECT id FROM records ORDER BY id LIMIT %1").arg(folderTrips));
        while (ok && query.next())
            ok = addRecordToCollection(folder, query.value(0).toInt(), db);
        // The QSqlDatabase handle lives in the inner scope, so it is gone before removeDatabase;
        // Qt warns if a handle of the connection is still alive at that point.
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("folders"));
    return ok ? path : QString();
}

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file yields an empty array, so a comparison with the expected CSV
    // content fails instead of erroring.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestReportActionsWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void menuEnabling_data();
    void menuEnabling();
    void printAlertsNeverExport();
    void exportWritesFile_data();
    void exportWritesFile();
    void folderMenuReportsItsTrips_data();
    void folderMenuReportsItsTrips();
    void quitWhileLayingOut();
    void printManyPages_data();
    void printManyPages();
    void printWhileAnotherProgramHoldsTheFile_data();
    void printWhileAnotherProgramHoldsTheFile();

private:
    // One temporary directory serves all functions and rows. newPath numbers each library
    // lib1.kvdl, lib2.kvdl and so on, and never reuses a name.
    QTemporaryDir m_dir;
    int m_file = 0;
    QString newPath() { return m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_file)); }
};

// init runs before each test function and each data row, so settings and units from one case do
// not reach the next.
void TestReportActionsWindow::init()
{
    QVERIFY(m_dir.isValid());
    QSettings settings;
    settings.clear();
    settings.setValue(QStringLiteral("korvanedevice_firststartup"), true);
    kvUnits::reload();
}

void TestReportActionsWindow::menuEnabling_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("trips");
    QTest::addColumn<int>("alerts");
    QTest::addColumn<int>("folderTrips");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("exportCsv");

    // Columns: the entry clicked last; the trips, alerts and folder trips in the library; and
    // whether Print and Export end up enabled. In these rows, Print follows trips on the log or
    // folder and alerts on the alert book, while Export follows trips only.
    QTest::newRow("trips") << "mileagelog" << 4 << 0 << 0 << true << true;
    QTest::newRow("no trips") << "mileagelog" << 0 << 3 << 0 << false << false;
    QTest::newRow("alerts") << "alertbook" << 0 << 3 << 0 << true << false;
    QTest::newRow("no alerts") << "alertbook" << 4 << 0 << 0 << false << false;
    QTest::newRow("folder with trips") << "folder" << 4 << 0 << 2 << true << true;
    QTest::newRow("empty folder") << "folder" << 4 << 3 << 0 << false << false;
    // The device entry disables both actions, even with trips, alerts and folder trips present.
    QTest::newRow("device") << "device" << 4 << 3 << 2 << false << false;
    QTest::newRow("closed") << "closed" << 4 << 3 << 2 << false << false;
}

void TestReportActionsWindow::menuEnabling()
{
    QFETCH(QString, entry);
    QFETCH(int, trips);
    QFETCH(int, alerts);
    QFETCH(int, folderTrips);
    QFETCH(bool, print);
    QFETCH(bool, exportCsv);

    const QString path = buildLibrary(newPath(), trips, alerts, folderTrips);
    QVERIFY(!path.isEmpty());
    Window window;
    QVERIFY(!window.printMenuAction->isEnabled());
    QVERIFY(!window.exportAction->isEnabled());
    QVERIFY(window.libraryOpen(path));
    window.setCurrentDevicePanel(
        1, new kvtest::TestDevicePanel(window.importer(), window.deviceApi(), &window));

    QListWidgetItem *folderEntry = window.folderEntry();
    QVERIFY(folderEntry);
    // Every entry first enables what it can, so that a disabled result is the entry's own.
    window.click(window.mileageLogEntry);
    // Clicking the mileage log enables Export exactly when the library has trips, which sets the
    // starting state that the final click must change.
    QCOMPARE(window.exportAction->isEnabled(), trips > 0);
    if (entry == QLatin1String("mileagelog"))
        window.click(window.mileageLogEntry); // the entry clicked again
    else if (entry == QLatin1String("alertbook"))
        window.click(window.alertBookEntry);
    else if (entry == QLatin1String("folder"))
        window.click(folderEntry);
    else if (entry == QLatin1String("device"))
        window.click(window.deviceEntry);
    else
        QVERIFY(window.libraryClose());
    if (entry == QLatin1String("folder"))
        QCOMPARE(window.pageStack()->currentWidget(), window.folderViews.first());
    QCOMPARE(window.printMenuAction->isEnabled(), print);
    QCOMPARE(window.exportAction->isEnabled(), exportCsv);
}

void TestReportActionsWindow::printAlertsNeverExport()
{
    // Five trips and seven alerts: mileage log data exists but must not reach the alert printout.
    const QString path = buildLibrary(newPath(), 5, 7, 0);
    QVERIFY(!path.isEmpty());
    Prompts prompts;
    DialogAnswers dialogs;
    // The PDF path is set after construction, so the constructor's removal is skipped; no other
    // test uses this name.
    dialogs.pdfFile = m_dir.filePath(QStringLiteral("alerts.pdf"));
    Window window;
    QVERIFY(window.libraryOpen(path));
    window.click(window.alertBookEntry);
    QVERIFY(window.printMenuAction->isEnabled());
    QVERIFY(!window.exportAction->isEnabled());

    kvReportActions *reports = window.reportActions();
    QSignalSpy printed(reports, &kvReportActions::printFinished);
    window.printMenuAction->trigger();
    // The printout runs asynchronously: right after trigger, the job is busy and its progress
    // entry already exists.
    QVERIFY(reports->isPrintBusy());
    // No second printout while this one runs; the progress view shows the layout.
    QVERIFY(!window.printMenuAction->isEnabled());
    QVERIFY(window.progressView()->hasEntry(QStringLiteral("gen_print_layout")));
    QCOMPARE(window.progressView()->entryMessage(QStringLiteral("gen_print_layout")),
             QStringLiteral("Generating print layout"));
    // printFinished carries success as its first argument; the wait allows up to 120 seconds for
    // the layout.
    QVERIFY(printed.wait(120000));
    QCOMPARE(printed.first().first().toBool(), true);
    QVERIFY(!window.progressView()->hasEntry(QStringLiteral("gen_print_layout")));
    QVERIFY(window.printMenuAction->isEnabled());
    QCOMPARE(dialogs.printDialogs, 1);
    const QStringList pages = reports->printJob()->pages();
    QVERIFY(!pages.isEmpty());
    // The pages are text, so the alert book's marker must appear on the first page and the mileage
    // log's marker on none.
    QVERIFY(pages.first().contains(QStringLiteral("AlertBook data")));
    QVERIFY(!pages.join(QString()).contains(QStringLiteral("MileageLog data")));
    QVERIFY(QFile::exists(dialogs.pdfFile));

    // Even asked directly (the folder list's context menu), the alert page exports nothing.
    window.exportToCsv();
    // Nothing follows from the call: no layout dialog, no export job, no save dialog and no
    // prompt.
    QCOMPARE(dialogs.csvDialogs, 0);
    QVERIFY(!reports->isExportBusy());
    QVERIFY(prompts.fileRequests.isEmpty());
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(window.libraryClose());
}

void TestReportActionsWindow::exportWritesFile_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("fields");

    // rows is the trip count of the shown page (all six, or the two in the folder), and fields is
    // the column count per record for each layout.
    QTest::newRow("mileage log, full") << false << 1 << 6 << 23;
    QTest::newRow("mileage log, tax") << false << 2 << 6 << 11;
    QTest::newRow("folder, full") << true << 1 << 2 << 23;
}

void TestReportActionsWindow::exportWritesFile()
{
    QFETCH(bool, folder);
    QFETCH(int, layout);
    QFETCH(int, rows);
    QFETCH(int, fields);

    // The library is named so that the suggested CSV name, built from its base name and the
    // current date, can be predicted below.
    const QString file = m_dir.filePath(QStringLiteral("Family car.kvdl"));
    QFile::remove(file);
    const QString path = buildLibrary(file, 6, 2, 2);
    QVERIFY(!path.isEmpty());
    Prompts prompts;
    const QString target = m_dir.filePath(QStringLiteral("trips.csv"));
    QFile::remove(target);
    prompts.saveAs = target;
    DialogAnswers dialogs;
    dialogs.csvLayout = layout;
    Window window;
    QVERIFY(window.libraryOpen(path));
    QListWidgetItem *entry = folder ? window.folderEntry() : window.mileageLogEntry;
    QVERIFY(entry);
    window.click(entry);
    QVERIFY(window.exportAction->isEnabled());
    const kvMileagelogView *view = folder ? window.folderViews.first()
                                          : static_cast<kvMileagelogView *>(window.mileageLogView);
    QCOMPARE(window.pageStack()->currentWidget(), view);

    kvReportActions *reports = window.reportActions();
    QSignalSpy exported(reports, &kvReportActions::exportFinished);
    window.exportAction->trigger();
    QCOMPARE(dialogs.csvDialogs, 1);
    // The layout dialog is answered inside trigger, and Export stays disabled until
    // exportFinished.
    QVERIFY(!window.exportAction->isEnabled());
    QVERIFY(window.progressView()->hasEntry(QStringLiteral("gen_csv_layout")));
    QVERIFY(exported.wait(60000));
    QCOMPARE(exported.first().first().toBool(), true);
    QVERIFY(!window.progressView()->hasEntry(QStringLiteral("gen_csv_layout")));
    QVERIFY(window.exportAction->isEnabled());

    QCOMPARE(prompts.fileRequests.size(), 1);
    // The save dialog is offered a file in the home directory, named after the library plus the
    // date as ddMMyy.
    QCOMPARE(prompts.fileRequests.first().directory,
             QDir::homePath() + QStringLiteral("/Family car ") +
                 QDate::currentDate().toString(QStringLiteral("ddMMyy")) + QStringLiteral(".csv"));
    const QByteArray written = contentOf(target);
    kvCsvExport direct;
    const QList<RecordRow> shown = view->proxyModel()->allRows();
    // The written bytes must equal what kvCsvExport makes from the shown page's rows in local
    // 8-bit encoding, so the export must use that proxy model's rows in its order.
    QCOMPARE(written, (layout == 1 ? direct.generateFullReportCsv(shown)
                                   : direct.generateTaxReportCsv(shown))
                          .toLocal8Bit());
    bool ok = false;
    const QList<QStringList> records = kvtest::readCsv(QString::fromLocal8Bit(written), &ok);
    QVERIFY(ok);
    // At least one record beyond the trip rows must exist, and every record, whatever it holds,
    // has the layout's field count.
    QVERIFY(records.size() > rows);
    for (const QStringList &record : records)
        QCOMPARE(record.size(), fields);
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(window.libraryClose());
}

void TestReportActionsWindow::folderMenuReportsItsTrips_data()
{
    QTest::addColumn<QString>("report");
    // The folder's page was shown once, then the whole log again, before an import ended.
    QTest::addColumn<bool>("shownBefore");
    QTest::newRow("export, page never shown") << "Export as CSV" << false;
    QTest::newRow("export, page shown before") << "Export as CSV" << true;
    QTest::newRow("print, page never shown") << "Print" << false;
    QTest::newRow("print, page shown before") << "Print" << true;
}

// Export and Print from the folder menu hand the job the folder's trips as the library holds them
// now, in record order: also when its page has never been shown, or an import ended while it
// waited behind the whole log.
void TestReportActionsWindow::folderMenuReportsItsTrips()
{
    QFETCH(QString, report);
    QFETCH(bool, shownBefore);
    // Twelve trips, with the first four in the folder; one more is filed below, so the folder ends
    // with five.
    const QString path = buildLibrary(newPath(), 12, 0, 4);
    QVERIFY(!path.isEmpty());
    Prompts prompts;
    const QString target = m_dir.filePath(QStringLiteral("folder.csv"));
    QFile::remove(target);
    prompts.saveAs = target;
    const QString pdf = m_dir.filePath(QStringLiteral("folder.pdf"));
    DialogAnswers dialogs(pdf);
    Window window;
    // The window is shown and exposed so the list item has a visual rectangle for the context menu
    // position.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.libraryOpen(path));
    auto *list = window.findChild<kvCollectionWidget *>(QStringLiteral("col_mileagelogfolders"));
    QVERIFY(list && list->count() == 1);
    kvMileagelogView *view = window.folderViews.first();
    if (shownBefore) {
        window.click(list->item(0));
        QCOMPARE(window.pageStack()->currentWidget(), view);
        window.click(window.mileageLogEntry);
        QCOMPARE(window.pageStack()->currentWidget(), window.mileageLogView);
    }

    // The import stored a trip that is filed in the folder, then ended.
    {
        QSqlDatabase db = QSqlDatabase::database();
        // The trip goes straight into the open library through the default connection, with the
        // visit address "Visit new" that the printout check matches.
        QVERIFY(QSqlQuery(db).exec(
            QStringLiteral("INSERT INTO records (id, sortid, date, type, startkm, finishkm, "
                           "visitaddress) VALUES (9000, 13, '20250101', 2, 10, 30, 'Visit new')")));
        QVERIFY(addRecordToCollection(view->collection().id(), 9000, db));
    }
    // importFinished is emitted by hand, standing in for the end of an import that the window must
    // react to.
    emit window.importer()->importFinished();

    // What the library holds in the folder, in record order.
    kvMileagelogProxyModel reference;
    // The reference proxy applies the folder's own filters to the same source model and sorts by
    // column 1 ascending, giving the rows the job must receive.
    reference.setSourceModel(window.mileageLogModel);
    reference.setFilters(view->collection().proxyFilters());
    reference.sort(1, Qt::AscendingOrder);
    const QList<RecordRow> expected = reference.allRows();
    QCOMPARE(expected.size(), 5);

    // The menu is built for the point at the item's centre and owned here; the action is then
    // found by its text, with the last match winning.
    const std::unique_ptr<QMenu> menu =
        list->contextMenuAt(list->visualItemRect(list->item(0)).center());
    QVERIFY(menu);
    QAction *action = nullptr;
    for (QAction *a : menu->actions()) {
        if (a->text() == report)
            action = a;
    }
    QVERIFY(action);
    QVERIFY(action->isEnabled());
    kvReportActions *reports = window.reportActions();
    if (report == QLatin1String("Export as CSV")) {
        QSignalSpy exported(reports, &kvReportActions::exportFinished);
        action->trigger();
        QVERIFY(exported.wait(60000));
        // DialogAnswers picks the full layout by default, so the file must match the full CSV of
        // the expected rows.
        QCOMPARE(contentOf(target), kvCsvExport().generateFullReportCsv(expected).toLocal8Bit());
    } else {
        QSignalSpy printed(reports, &kvReportActions::printFinished);
        action->trigger();
        QVERIFY(printed.wait(60000));
        QCOMPARE(printed.first().first().toBool(), true);
        const QString text = kvtest::pdfText(pdf);
        if (text.isEmpty())
            QSKIP("pdftotext is not available");
        QStringList printedVisits;
        // The pattern also matches "Visit new", so the inserted trip must appear in the printed
        // order too.
        const QRegularExpression visit(QStringLiteral("Visit (\\d+|new)"));
        for (auto it = visit.globalMatch(text); it.hasNext();)
            printedVisits << it.next().captured(0);
        QStringList expectedVisits;
        for (const RecordRow &row : expected)
            expectedVisits << row.value(kvreport::TripVisitAddress).toString();
        QCOMPARE(printedVisits, expectedVisits);
    }
    QVERIFY(prompts.asked.isEmpty());
    QVERIFY(window.libraryClose());
}

void TestReportActionsWindow::quitWhileLayingOut()
{
    // 3000 trips keep the layout running when it is checked right after trigger, so the quit comes
    // mid-job.
    const QString path = buildLibrary(newPath(), 3000, 0, 0);
    QVERIFY(!path.isEmpty());
    Prompts prompts;
    DialogAnswers dialogs;
    dialogs.pdfFile = m_dir.filePath(QStringLiteral("never.pdf"));
    Window window;
    QVERIFY(window.libraryOpen(path));
    window.click(window.mileageLogEntry);
    kvPrintRecords *job = window.reportActions()->printJob();
    window.printMenuAction->trigger();
    QVERIFY(job->isRunning());

    window.quitApplication();
    QVERIFY(!window.libraryInfo.isOpen());
    QVERIFY(!job->isRunning());
    QVERIFY(!job->hasResult());
    // The job's end is already queued: it leads to no print dialog and no printout.
    QCoreApplication::processEvents();
    QCOMPARE(dialogs.printDialogs, 0);
    QVERIFY(!QFile::exists(dialogs.pdfFile));
    QVERIFY(prompts.asked.isEmpty());
}

void TestReportActionsWindow::printManyPages_data()
{
    // meanwhile names what happens after the first page is drawn: nothing, a library close, a
    // quit, or a message box.
    QTest::addColumn<QString>("meanwhile");
    QTest::newRow("undisturbed") << QString();
    QTest::newRow("library closed while pages are drawn") << QStringLiteral("close");
    QTest::newRow("quit while pages are drawn") << QStringLiteral("quit");
    QTest::newRow("a box open while pages are drawn") << QStringLiteral("box");
}

void TestReportActionsWindow::printManyPages()
{
    QFETCH(QString, meanwhile);
    // However the drawing ends, the painter is closed in order.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("QPainter")));
    // 300 trips give at least ten pages, which is checked below.
    const QString path = buildLibrary(newPath(), 300, 0, 0);
    QVERIFY(!path.isEmpty());
    Prompts prompts;
    DialogAnswers dialogs(m_dir.filePath(QStringLiteral("trips.pdf")));
    Window window;
    QVERIFY(window.libraryOpen(path));
    window.click(window.mileageLogEntry);
    // The destination of every trip, in the order the view shows them.
    QStringList shown;
    for (const RecordRow &row : window.mileageLogView->proxyModel()->allRows())
        shown << row.value(kvreport::TripVisitAddress).toString();
    QCOMPARE(shown.size(), 300);

    kvReportActions *reports = window.reportActions();
    kvPrintRecords *job = reports->printJob();
    QSignalSpy printed(reports, &kvReportActions::printFinished);
    // scheduled limits the action to one run; done records that it ran (after the box closed, for
    // "box"); endedUnderTheBox records whether printFinished came while the box was open.
    bool scheduled = false;
    bool done = false;
    bool endedUnderTheBox = false;
    // A real box (a device's question, say) that is answered only once the printout has ended,
    // or when the test gives up.
    auto showBox = [&] {
        // With no answerer installed, tell opens a real QMessageBox, whose own event loop keeps
        // the page drawing going.
        kvprompt::setAnswerer({});
        QDeadlineTimer deadline(240000);
        QTimer closer;
        closer.setInterval(20);
        // Every 20 ms the timer clicks the box's first button, once printFinished has been spied
        // or 240 seconds have passed.
        connect(&closer, &QTimer::timeout, &window, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (box && (!printed.isEmpty() || deadline.hasExpired()))
                box->buttons().first()->click();
        });
        closer.start();
        kvprompt::tell(QMessageBox::Information, QString(), QStringLiteral("Meanwhile"),
                       QStringLiteral("OK"), &window);
        endedUnderTheBox = !printed.isEmpty();
    };
    connect(reports, &kvReportActions::progressChanged, &window, [&](int, const QString &tag) {
        // Only the first "print_pages" progress of a row with a meanwhile action schedules
        // anything.
        if (tag != QLatin1String("print_pages") || meanwhile.isEmpty() || scheduled)
            return;
        scheduled = true;
        // Between two pages, as a click of the user comes.
        QTimer::singleShot(0, &window, [&] {
            if (meanwhile == QLatin1String("quit"))
                window.quitApplication();
            else if (meanwhile == QLatin1String("close"))
                window.libraryClose();
            else
                showBox();
            done = true;
        });
    });
    window.printMenuAction->trigger();
    QVERIFY(job->isRunning());

    int expectedPages = 0;
    if (meanwhile == QLatin1String("quit")) {
        // In the quit row printFinished never comes, so the wait is on done.
        QTRY_VERIFY_WITH_TIMEOUT(done, 240000);
        QVERIFY(!window.libraryInfo.isOpen());
        QVERIFY(!job->isRunning());
        // The drawing stopped with the window: no end of it is told, no box shown.
        QCoreApplication::processEvents();
        QVERIFY(printed.isEmpty());
        QVERIFY(prompts.asked.isEmpty());
    } else {
        // done must be true exactly when a meanwhile action exists, so the undisturbed row waits
        // only for printFinished.
        QTRY_VERIFY_WITH_TIMEOUT(!printed.isEmpty() && done == !meanwhile.isEmpty(), 240000);
        QCOMPARE(printed.first().first().toBool(), true);
        QCOMPARE(window.libraryInfo.isOpen(), meanwhile != QLatin1String("close"));
        // The box's own loop drew the rest of the pages.
        QCOMPARE(endedUnderTheBox, meanwhile == QLatin1String("box"));
        QVERIFY(prompts.asked.isEmpty());
        expectedPages = job->printPages().count();
        // On failure, the message shows the page count.
        QVERIFY2(expectedPages >= 10, qPrintable(QString::number(expectedPages)));
    }
    QCOMPARE(dialogs.printDialogs, 1);

    const int pages = kvtest::pdfPageCount(dialogs.pdfFile);
    // A negative count means pdfinfo is missing, and the PDF checks are skipped.
    if (pages < 0)
        QSKIP("pdfinfo is not available");
    const QString text = kvtest::pdfText(dialogs.pdfFile);
    QStringList printedTrips;
    // Unlike the folder test, only numbered visits count here.
    static const QRegularExpression visit(QStringLiteral("Visit \\d+"));
    for (auto it = visit.globalMatch(text); it.hasNext();)
        printedTrips << it.next().captured();
    if (meanwhile == QLatin1String("quit")) {
        // What was drawn before the quit is a readable file: the first pages, in order.
        const int all = job->printPages().count();
        // The partial PDF must have at least one page and fewer pages than the layout made, with
        // its trips a prefix of the shown order.
        QVERIFY2(pages >= 1 && pages < all, qPrintable(QString("%1 of %2").arg(pages).arg(all)));
        QVERIFY(!printedTrips.isEmpty());
        QCOMPARE(printedTrips, shown.mid(0, printedTrips.size()));
        return;
    }
    // Every page, numbered in order, every trip once and in the view's order, the summary last.
    QCOMPARE(pages, expectedPages);
    qsizetype at = 0;
    for (int page = 1; page <= pages; ++page) {
        // Each search starts at the previous match, so the footers must occur in order: for 12
        // pages, "Page 2 / 12" is found only after "Page 1 / 12".
        at = text.indexOf(QStringLiteral("Page %1 / %2").arg(page).arg(pages), at);
        QVERIFY2(at >= 0, qPrintable(QString("page %1").arg(page)));
    }
    QCOMPARE(printedTrips, shown);
    // The summary must come after the last shown trip's address in the text.
    QVERIFY(text.indexOf(QStringLiteral("Summary")) > text.lastIndexOf(shown.last()));
    QVERIFY(text.contains(QStringLiteral("over 300 trips")));
}

void TestReportActionsWindow::printWhileAnotherProgramHoldsTheFile_data()
{
    QTest::addColumn<bool>("vehicleData"); // the library has an owner and a vehicle
    QTest::addColumn<bool>("held");        // another program holds the file when Print is chosen
    QTest::addColumn<QString>("answer");   // the button the user clicks once it let go
    QTest::addColumn<bool>("realBox");
    QTest::addColumn<bool>("closed"); // the library is closed while the box is open

    // Unheld rows have no answer and expect no box; the real-box rows click the QMessageBox itself
    // instead of going through the answerer.
    QTest::newRow("vehicle data") << true << false << QString() << false << false;
    QTest::newRow("no vehicle data") << false << false << QString() << false << false;
    QTest::newRow("held, tried again once let go") << true << true << "Try again" << false << false;
    QTest::newRow("held, tried again once let go, real box")
        << true << true << "Try again" << true << false;
    QTest::newRow("held, cancelled") << true << true << "Cancel" << false << false;
    QTest::newRow("held, library closed meanwhile, real box")
        << true << true << "Try again" << true << true;
}

// Another program holds the library for a moment when the user prints: the printout is not
// made with blank vehicle data. The user is told the library is in use and may try again; the
// printout then shows the driver, the licence plate and the vehicle.
void TestReportActionsWindow::printWhileAnotherProgramHoldsTheFile()
{
    QFETCH(bool, vehicleData);
    QFETCH(bool, held);
    QFETCH(QString, answer);
    QFETCH(bool, realBox);
    QFETCH(bool, closed);
    const QString path = buildLibrary(newPath(), 4, 0, 0);
    QVERIFY(!path.isEmpty());
    // The owner and vehicle settings are written into the file before the window opens it.
    if (vehicleData) {
        QVERIFY(kvtest::execOnFile(
            path, {QStringLiteral("INSERT INTO settings VALUES ('korvanedevice_ownername', "
                                  "'Jan de Vries')"),
                   QStringLiteral("INSERT INTO settings VALUES ('korvanedevice_ownerlicense', "
                                  "'AB-123-C')"),
                   QStringLiteral("INSERT INTO settings VALUES ('korvanedevice_ownercarbrand', "
                                  "'Volvo')"),
                   QStringLiteral("INSERT INTO settings VALUES ('korvanedevice_ownercartype', "
                                  "'V70')")}));
    }
    Prompts prompts;
    DialogAnswers dialogs(m_dir.filePath(QStringLiteral("held.pdf")));
    Window window;
    QVERIFY(window.libraryOpen(path));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.click(window.mileageLogEntry);
    QVERIFY(window.printMenuAction->isEnabled());

    // other takes an exclusive lock only in held rows; letGo is called from inside the box
    // handling.
    kvtest::LockingProgram other(path);
    if (held)
        QVERIFY(other.take(kvtest::LockingProgram::Lock::Exclusive));
    QList<kvPromptRequest> boxes;
    // The other program lets go while the box is open; the user then clicks answer.
    const auto answerBox = [&](const kvPromptRequest &request) {
        boxes << request;
        other.letGo();
        if (closed)
            window.libraryClose();
        for (int i = 0; i < request.buttons.size(); ++i) {
            if (request.buttons.at(i).text == answer)
                return i;
        }
        return -1;
    };
    QTimer clicker;
    if (realBox) {
        kvprompt::setAnswerer({});
        // The timer polls every 20 ms for a modal QMessageBox and stops once one appears. It
        // rebuilds a request from the box's text and its two buttons in Cancel, Try again order,
        // so answerBox handles both kinds of box alike.
        connect(&clicker, &QTimer::timeout, &window, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            clicker.stop();
            // The real box lists its buttons in the order it lays them out.
            kvPromptRequest shown;
            shown.text = box->text();
            shown.informativeText = box->informativeText();
            QAbstractButton *cancel = nullptr;
            QAbstractButton *tryAgain = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Cancel"))
                    cancel = button;
                else if (button->text() == QLatin1String("Try again"))
                    tryAgain = button;
            }
            QVERIFY(cancel && tryAgain && box->buttons().size() == 2);
            shown.buttons = {kvPromptButton{cancel->text()}, kvPromptButton{tryAgain->text()}};
            // Index 0 clicks Cancel, and any other index clicks Try again.
            const int index = answerBox(shown);
            (index == 0 ? cancel : tryAgain)->click();
        });
        clicker.start(20);
    } else {
        kvprompt::setAnswerer(answerBox);
    }

    kvReportActions *reports = window.reportActions();
    QSignalSpy printed(reports, &kvReportActions::printFinished);
    // The box is asked for within trigger, since the number of boxes is checked right after it
    // without waiting.
    window.printMenuAction->trigger();
    if (held) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first().text,
                 QStringLiteral("The vehicle data for the printout could not be read from the "
                                "library."));
        QCOMPARE(boxes.first().informativeText, kvtest::LibraryBusy);
        QCOMPARE(boxes.first().buttons.size(), 2);
        QCOMPARE(boxes.first().buttons.at(0).text, QStringLiteral("Cancel"));
        QCOMPARE(boxes.first().buttons.at(1).text, QStringLiteral("Try again"));
    } else {
        QVERIFY(boxes.isEmpty());
    }
    if (answer == QLatin1String("Cancel") || closed) {
        // Nothing started: no layout, no print dialog, and Print stays at hand while the
        // library is open.
        QVERIFY(!reports->isPrintBusy());
        QVERIFY(!window.progressView()->hasEntry(QStringLiteral("gen_print_layout")));
        QCOMPARE(window.printMenuAction->isEnabled(), !closed);
        QCOMPARE(dialogs.printDialogs, 0);
        QVERIFY(!QFile::exists(dialogs.pdfFile));
        QCOMPARE(boxes.size(), 1);
        QVERIFY(!closed || !window.libraryInfo.isOpen());
        if (!closed)
            QVERIFY(window.libraryClose());
        return;
    }
    // Otherwise the printout runs after Try again, or at once when the file was never held.
    QVERIFY(printed.wait(60000));
    QCOMPARE(printed.first().first().toBool(), true);
    QCOMPARE(dialogs.printDialogs, 1);
    // The box comes only once: after the lock is let go, a single retry succeeds.
    QCOMPARE(boxes.size(), held ? 1 : 0);
    QVERIFY(window.libraryClose());

    if (kvtest::pdfPageCount(dialogs.pdfFile) < 0)
        QSKIP("pdfinfo is not available");
    // The header as printed, its blanks as one.
    const QString text =
        kvtest::pdfText(dialogs.pdfFile).replace(QChar(0xa0), QLatin1Char(' ')).simplified();
    for (const QString &label : QStringList{"Driver:", "License:", "Vehicle:"})
        QVERIFY2(text.contains(label), qPrintable(text));
    // The labels print in every row, but the owner values only when the library holds them, with
    // brand and type joined as one vehicle text.
    for (const QString &value : QStringList{"Jan de Vries", "AB-123-C", "Volvo V70"})
        QVERIFY2(text.contains(value) == vehicleData, qPrintable(text));
}

KV_TEST_MAIN(TestReportActionsWindow)
#include "tst_report_actions_window.moc"
