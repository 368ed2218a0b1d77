// The alert page as the user meets it when its rows are sorted late (when the page is first
// shown or read, or once the trip page has painted): the same alerts, order, count, sort
// indicator, column widths, footer, selection and printout as a page sorted when the library
// opened, whatever the user did before or on the page.
#include "library/kvdatabase.h"
#include "library/kvimportrecords.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "library/kvunits.h"
#include "reports/kvprintrecords.h"
#include "shell/korvanedesktop.h"
#include "shell/kvreportactions.h"
#include "support/folderentry.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"
#include "support/windowsetup.h"
#include "views/focusawarelineedit.h"
#include "views/kvalertbookproxymodel.h"
#include "views/kvalertbookview.h"
#include "views/kvmileagelogview.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>

#include <functional>
#include <map>

namespace {

// The number of alerts passed to buildLibrary together with 3.
constexpr int Alerts = 40;

// The real main window over a simulated setup, with its alert entry, pages, footer, print action
// and search field opened up to the test.
class Window : public KorvaneDesktop
{
public:
    Window()
        : KorvaneDesktop(nullptr, kvtest::simulatedWindowSetup())
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::alertBookView;
    using KorvaneDesktop::footerText;
    using KorvaneDesktop::mileageLogView;
    using KorvaneDesktop::printMenuAction;
    using KorvaneDesktop::searchField;

    void showAlertPage()
    {
        kvtest::clickEntry(alertBookEntry);
        // A failing QCOMPARE returns only from this function, so the caller must check
        // currentTestFailed afterwards; run does so after the reader's second step.
        QCOMPARE(pageStack()->currentWidget(), alertBookView);
    }
    // Whether the alert page still holds its rows, asked without placing them.
    bool alertsHeld() const
    {
        // Any model other than the alert proxy counts as holding no rows.
        const auto *proxy = qobject_cast<const kvAlertBookProxyModel *>(alertBookView->model());
        return proxy && proxy->holdsRows();
    }
};

// What the user meets on the alert page: every cell as the table gets it, in its order, the
// rows it lays out, the sort indicator, the column widths, the footer, the selected rows and
// the pages of the last printout.
struct Seen
{
    QList<QStringList> rows;
    // The rows the vertical header counts. These are compared with the model's rows, so a page
    // whose model has rows the view has not laid out fails.
    int laidOutRows = 0;
    // Stays -1 unless the header reports a sort section.
    int sortSection = -1;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
    QList<int> widths;
    QString footer;
    int selectedRows = 0;
    // The pages of the report actions' print job; empty when no print job exists.
    QStringList printed;
};

Seen seenOn(const Window &window)
{
    Seen seen;
    const kvAlertBookView *view = window.alertBookView;
    const QAbstractItemModel *model = view->model();
    // Reads through the view's model, so rows come in the order and under the filter the table
    // gets, each cell as its display text.
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model->columnCount(); ++c)
            row << model->index(r, c).data().toString();
        seen.rows << row;
    }
    seen.laidOutRows = view->verticalHeader()->count();
    seen.sortSection = view->horizontalHeader()->sortIndicatorSection();
    seen.sortOrder = view->horizontalHeader()->sortIndicatorOrder();
    for (int c = 0; c < model->columnCount(); ++c)
        seen.widths << view->columnWidth(c);
    seen.footer = window.footerText->text();
    // Only fully selected rows count.
    seen.selectedRows = int(view->selectionModel()->selectedRows().size());
    if (const kvPrintRecords *job = window.reportActions()->printJob())
        seen.printed = job->pages();
    return seen;
}

using Event = std::function<void(Window &, const QString &path)>;

struct Reader
{
    // Done before the alert page is first shown, then on the shown page.
    Event before;
    Event onPage;
};

// For readers that act at only one of their two moments.
void nothing(Window &, const QString &) {}

void search(Window &window, const QString &text)
{
    window.searchField->setText(text);
    // Return is pressed after the text is set, as a user confirms a search; with an empty text
    // this clears the search, as the "search cleared" reader does.
    QTest::keyClick(window.searchField, Qt::Key_Return);
}

const std::map<QString, Reader> &readers()
{
    // Static, so it is built once and kept in name order by std::map. The data function adds two
    // rows per entry, and run looks entries up with at, which throws on an unknown name.
    static const std::map<QString, Reader> all = {
        {QStringLiteral("page shown"), {nothing, nothing}},
        {QStringLiteral("import's end"),
         {[](Window &window, const QString &path) {
              // Alerts written by an import through its own connection, then its end.
              QVERIFY(kvtest::execOnFile(
                  path, {QStringLiteral("INSERT INTO records_alertbook (id, date, number, time, "
                                        "type, speed, street, location, sortid) VALUES "
                                        "(900, '20250102', 4, '080000', '3', 95, 'Dorpsstraat', "
                                        "'Zeist', 5), (901, '', 4, '080100', '9', 50, 'Laan', "
                                        "'Zeist', 0)")}));
              // The end is signalled by hand once the file already holds the two new alerts, one
              // with a date and one without, while the alert page has not yet been shown.
              emit window.importer()->importFinished();
          },
          nothing}},
        {QStringLiteral("units changed"),
         {[](Window &window, const QString &) {
              // The setting is changed, reloaded and only then announced to the window, so the
              // window finds the new unit when it reacts.
              QSettings().setValue(QStringLiteral("defaultMetric"), QStringLiteral("Miles"));
              kvUnits::reload();
              window.metricsChanged();
          },
          nothing}},
        {QStringLiteral("opened again"),
         {[](Window &window, const QString &path) {
              // Closed and opened on the same file, so the page then belongs to a fresh opening of
              // the library.
              QVERIFY(window.libraryClose());
              QVERIFY(window.libraryOpen(path));
          },
          nothing}},
        {QStringLiteral("search"),
         {nothing,
          [](Window &window, const QString &) { search(window, QStringLiteral("Amers")); }}},
        {QStringLiteral("search cleared"),
         {nothing,
          [](Window &window, const QString &) {
              // The search first narrows the rows; then the empty search must bring back every
              // row, in the order an early page shows.
              search(window, QStringLiteral("Amers"));
              search(window, QString());
          }}},
        {QStringLiteral("select all"),
         {nothing, [](Window &window, const QString &) { window.treeEdit_selectAll(); }}},
        {QStringLiteral("delete"),
         {nothing,
          [](Window &window, const QString &) {
              kvAlertBookView *view = window.alertBookView;
              view->setFocus();
              // Rows 3 and 7 are selected and checked to be exactly two before removal; the
              // answerer set in init confirms the deletion.
              view->selectRow(3);
              view->selectionModel()->select(view->model()->index(7, 0),
                                             QItemSelectionModel::Select |
                                                 QItemSelectionModel::Rows);
              QCOMPARE(view->selectionModel()->selectedRows().size(), 2);
              view->removeRecords();
          }}},
        {QStringLiteral("print"),
         {nothing,
          [](Window &window, const QString &) {
              // The spy is made before the trigger so the finish is not missed; up to two minutes
              // are allowed, and the signal's first argument must be true.
              QSignalSpy printed(window.reportActions(), &kvReportActions::printFinished);
              window.printMenuAction->trigger();
              QVERIFY(printed.wait(120000));
              QCOMPARE(printed.first().first().toBool(), true);
          }}},
    };
    return all;
}

// Answers the print dialog with a PDF file.
struct PrintToPdf
{
    // While this lives, every dialog run through kvprompt is answered: a print dialog is set to
    // PDF output into the given file and accepted, and any other dialog is rejected.
    explicit PrintToPdf(const QString &file)
    {
        kvprompt::setDialogRunner([file](QDialog *dialog) {
            auto *print = qobject_cast<QPrintDialog *>(dialog);
            if (!print)
                return int(QDialog::Rejected);
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(file);
            return int(QDialog::Accepted);
        });
    }
    // The runner is cleared when the run ends, so no later run prints into this file.
    ~PrintToPdf() { kvprompt::setDialogRunner({}); }
};

} // namespace

// Each row runs the same reader twice on fresh copies of the library, once with the rows placed at
// open and once placed late, and compares what the user sees.
class TestWindowAlertRows : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void latePageShowsWhatAnEarlyOneShows_data();
    void latePageShowsWhatAnEarlyOneShows();

private:
    // Opens a fresh copy of the library in the window, runs the reader, shows the page.
    // Placed at open: the rows are sorted right after the library opened, as they always were.
    Seen run(const QString &reader, bool shown, bool placedAtOpen);

    // Holds the built library, every copy of it and every PDF for the whole test case.
    QTemporaryDir m_dir;
    QString m_library;
    // Numbers the copies and PDFs, so no run reuses another run's file.
    int m_file = 0;
};

void TestWindowAlertRows::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_library = m_dir.filePath(QStringLiteral("alerts.kvdl"));
    // Built once and copied by each run, so readers that write never change this file. The later
    // updates give id 1 sortid 7 and id 2 sortid 1; ids 2 and 15 both get sortid 1, and ids 13, 26
    // and 39 all get 0.
    QVERIFY(kvtest::buildLibrary(m_library, kvdb::SchemaVersion, {3, Alerts}));
    // Sort ids against the file's order, with ties; some alerts without a date; two cities.
    QVERIFY(kvtest::execOnFile(
        m_library,
        {QStringLiteral("UPDATE records_alertbook SET sortid = (id * 7) % 13"),
         QStringLiteral("UPDATE records_alertbook SET date = '' WHERE id % 5 = 0"),
         QStringLiteral("UPDATE records_alertbook SET location = 'Amersfoort' WHERE id % 3 = 0"),
         QStringLiteral("UPDATE records_alertbook SET street = 'Amersfoortseweg ' || id "
                        "WHERE id % 7 = 1")}));
}

void TestWindowAlertRows::init()
{
    kvtest::settingsOfReturningUser();
    // Each row starts in kilometres because the "units changed" reader switches to miles.
    QSettings().setValue(QStringLiteral("defaultMetric"), QStringLiteral("Kilometers"));
    kvUnits::reload();
    // The deletion is confirmed.
    kvprompt::setAnswerer([](const kvPromptRequest &) { return 1; });
}

void TestWindowAlertRows::cleanup()
{
    // Clears the answerer, so no later prompt is confirmed on its own.
    kvprompt::setAnswerer({});
}

Seen TestWindowAlertRows::run(const QString &reader, bool shown, bool placedAtOpen)
{
    // Pre-increment, so the first run uses lib1.kvdl and print1.pdf, and the early and late runs
    // of one row never share a file; QFile::copy below does not overwrite a file that already
    // exists.
    const QString path = m_dir.filePath(QStringLiteral("lib%1.kvdl").arg(++m_file));
    // Declared before the window, so it is destroyed after the window and its dialog runner
    // outlasts any print the window makes.
    PrintToPdf printer(m_dir.filePath(QStringLiteral("print%1.pdf").arg(m_file)));
    // Records a failure at this file and returns an empty Seen, so each step of run can stop with
    // a single return.
    auto failed = [](const char *why) {
        QTest::qFail(why, __FILE__, __LINE__);
        return Seen();
    };
    if (!QFile::copy(m_library, path))
        return failed("library not copied");
    // Set again because the early run of a "units changed" row leaves miles in place for the late
    // run.
    QSettings().setValue(QStringLiteral("defaultMetric"), QStringLiteral("Kilometers"));
    kvUnits::reload();
    Window window;
    // A fixed size keeps column widths comparable between the two runs.
    window.resize(1000, 600);
    if (shown) {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return failed("window not exposed");
    }
    if (!window.libraryOpen(path))
        return failed("library not opened");
    // The early run sorts at once. A shown late run waits until the window has placed the rows
    // itself after painting the trip page. An unshown late run must still hold its rows, or it
    // would not test a late sort.
    if (placedAtOpen) {
        window.alertBookView->placeRows();
    } else if (shown) {
        // The trip page painted, then the alerts are sorted.
        if (!QTest::qWaitFor([&] { return !window.alertsHeld(); }))
            return failed("alerts not placed after the trip page painted");
    } else if (!window.alertsHeld()) {
        return failed("alerts placed at open");
    }
    // The reader's first step runs before the page is first shown, and its second step runs on the
    // shown page.
    readers().at(reader).before(window, path);
    window.showAlertPage();
    readers().at(reader).onPage(window, path);
    // A QVERIFY failing inside a reader returns only from its lambda, so the failure is caught
    // here before the page is read.
    if (QTest::currentTestFailed())
        return {};
    Seen seen = seenOn(window);
    // Closed after reading, so a library that cannot be closed fails the row.
    if (!window.libraryClose())
        return failed("library not closed");
    return seen;
}

void TestWindowAlertRows::latePageShowsWhatAnEarlyOneShows_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<bool>("shown");
    // Two rows per reader, one with the window hidden and one with it shown; the nine readers give
    // eighteen rows.
    for (const auto &[name, reader] : readers()) {
        QTest::addRow("%s, window not shown", qPrintable(name)) << name << false;
        QTest::addRow("%s, trip page painted", qPrintable(name)) << name << true;
    }
}

void TestWindowAlertRows::latePageShowsWhatAnEarlyOneShows()
{
    QFETCH(QString, reader);
    QFETCH(bool, shown);
    // The early run is checked before the late one starts, so a broken reference fails the row
    // before any comparison.
    const Seen early = run(reader, shown, true);
    QVERIFY(!QTest::currentTestFailed());
    const Seen late = run(reader, shown, false);
    QVERIFY(!QTest::currentTestFailed());

    QVERIFY(!early.rows.isEmpty());
    QCOMPARE(late.rows.size(), early.rows.size());
    QCOMPARE(late.rows, early.rows);
    // The late view must lay out as many rows as the early model holds, not only as many as the
    // early view.
    QCOMPARE(late.laidOutRows, early.rows.size());
    QCOMPARE(late.laidOutRows, early.laidOutRows);
    // The late page must show its sort indicator on column 0, as the early page does.
    QCOMPARE(late.sortSection, 0);
    QCOMPARE(late.sortSection, early.sortSection);
    QCOMPARE(late.sortOrder, early.sortOrder);
    QCOMPARE(late.widths, early.widths);
    // The footer's count must equal the early page's number of rows, so after the delete reader it
    // is two lower than in the "page shown" row.
    QCOMPARE(late.footer, QStringLiteral("Records: %1").arg(early.rows.size()));
    QCOMPARE(late.footer, early.footer);
    QCOMPARE(late.selectedRows, early.selectedRows);
    QCOMPARE(late.printed, early.printed);
}

KV_TEST_MAIN(TestWindowAlertRows)
#include "tst_window_alert_rows.moc"
