// The print and export actions without the window: printer set-up, proposed file name, the
// file write, when the menu entries are enabled, and whole printouts and exports through the
// dialogs' test seams.
#include "library/kvprompt.h"
#include "reports/kvcsvexport.h"
#include "reports/kvprintrecords.h"
#include "shell/kvreportactions.h"
#include "support/kvtestmain.h"
#include "support/pdftools.h"
#include "support/readonlyfolder.h"
#include "support/reportrowbuilder.h"

#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Registers kvReportMenuInput with the meta-type system. QTest::addColumn and QFETCH need that
// before the struct can be a data column in menuEnabling.
Q_DECLARE_METATYPE(kvReportMenuInput)

namespace {

// Returns an empty array when the file can't be opened, so a missing file compares as empty
// instead of aborting the test.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Chooses a layout in the CSV dialog (0: Cancel) or fills the print dialog.
struct DialogAnswers
{
    // 0 clicks Cancel, 2 picks the tax layout, and any other value picks the standard layout.
    int csvLayout = 1;
    bool printAccepted = true;
    // Output path given to the printer when the print dialog is accepted; tests read the PDF back
    // from here.
    QString pdfFile;
    // Counts every CSV dialog that run hands out; printDialogs below does the same for print
    // dialogs, so tests can check how many of each were opened.
    int csvDialogs = 0;
    int printDialogs = 0;

    // Stands in for exec. A QPrintDialog is counted, then either rejected untouched or accepted
    // after its output is redirected to a PDF. Every other dialog is taken to be the CSV layout
    // dialog and driven through its buttons by object name.
    int run(QDialog *dialog)
    {
        if (auto *print = qobject_cast<QPrintDialog *>(dialog)) {
            ++printDialogs;
            // Rejecting before the printer is touched means no PDF is written, which
            // printDialogCancelled checks.
            if (!printAccepted)
                return QDialog::Rejected;
            // What a user might pick; the printout stays A4 landscape.
            print->printer()->setOutputFormat(QPrinter::PdfFormat);
            print->printer()->setOutputFileName(pdfFile);
            print->printer()->setPageOrientation(QPageLayout::Portrait);
            print->printer()->setPageSize(QPageSize(QPageSize::Letter));
            return QDialog::Accepted;
        }
        // Any dialog that is not a print dialog lands here. findChild must find wCancel,
        // wExportTax, wExportStandard and wExport by those names, or the calls dereference null.
        ++csvDialogs;
        if (csvLayout == 0) {
            dialog->findChild<QPushButton *>("wCancel")->click();
        } else {
            dialog->findChild<QRadioButton *>(csvLayout == 2 ? "wExportTax" : "wExportStandard")
                ->setChecked(true);
            dialog->findChild<QPushButton *>("wExport")->click();
        }
        // Returns Rejected whichever button was clicked; the choice travels through the click, not
        // through this value.
        return QDialog::Rejected;
    }
};

} // namespace

// QTest runs each private slot as a test, with init before and cleanup after each one.
class tst_kvReportActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void printerSetUp();
    void proposedFileName();
    void writeFile();
    void unwritableFolderKeepsTheOldFile();
    void menuEnabling_data();
    void menuEnabling();
    void exportTwiceADay();
    void exportCancelled();
    void printAlertsStaysA4Landscape();
    void printDialogCancelled();
    void printerThatCannotStart();
    void shutdownWhileLayingOut();

private:
    DialogAnswers m_answers;
    QList<kvPromptRequest> m_boxes;
    QList<kvFileDialogRequest> m_fileDialogs;
    // Null means the save dialog answers with the proposed path it was given; an empty but
    // non-null string stands for a cancelled save dialog.
    QString m_saveAs;
};

// Resets all recorded state and routes every dialog, message box and file dialog through kvprompt
// hooks, so no window ever waits for a user.
void tst_kvReportActions::init()
{
    m_answers = DialogAnswers();
    m_boxes.clear();
    m_fileDialogs.clear();
    m_saveAs.clear();
    kvprompt::setDialogRunner([this](QDialog *dialog) { return m_answers.run(dialog); });
    // Records each message box and answers with 0, so tests can count warnings afterwards.
    kvprompt::setAnswerer([this](const kvPromptRequest &request) {
        m_boxes << request;
        return 0;
    });
    kvprompt::setFileDialogAnswerer([this](const kvFileDialogRequest &request) {
        m_fileDialogs << request;
        // Echoing request.directory saves to the proposed file name, which exportTwiceADay then
        // reads back.
        return m_saveAs.isNull() ? request.directory : m_saveAs;
    });
}

// Empty functions drop the hooks, so no lambda capturing this test's members is called outside a
// test.
void tst_kvReportActions::cleanup()
{
    kvprompt::setDialogRunner({});
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
}

// Starting from portrait Letter shows kvSetUpReportPrinter overriding both. At 72 dpi, A4
// landscape is 842 by 595 points. The expected page rect gives 20 + 802 + 20 = 842 and 20 + 555 +
// 20 = 595, a 20-point margin on each side.
void tst_kvReportActions::printerSetUp()
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    kvSetUpReportPrinter(&printer);
    QCOMPARE(printer.resolution(), 72);
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(printer.pageRect(QPrinter::DevicePixel).toRect(), QRect(20, 20, 802, 555));
}

// The expected name is the home folder, the given name, a space, then day, month and year as two
// digits each, then .csv.
void tst_kvReportActions::proposedFileName()
{
    QCOMPARE(kvProposedCsvFileName("My car", QDate(2012, 3, 5)),
             QDir::homePath() + "/My car 050312.csv");
}

// The second write must replace the file, not append to it, and a successful write shows no
// message box.
void tst_kvReportActions::writeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trips.csv");
    QVERIFY(kvWriteCsvFile(path, "\"a\"\r\n"));
    QVERIFY(kvWriteCsvFile(path, "\"b\",\"c\"\r\n"));
    QCOMPARE(contentOf(path), QByteArray("\"b\",\"c\"\r\n"));
    QVERIFY(m_boxes.isEmpty());
}

// Once the folder turns read-only, the write must fail and leave the old bytes in place. It must
// also leave no stray file beside them and show exactly one warning naming the path in native
// separators.
void tst_kvReportActions::unwritableFolderKeepsTheOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("trips.csv");
    QVERIFY(kvWriteCsvFile(path, "old content"));
    kvtest::ReadOnlyFolder readOnly(dir.path());
    // Where read-only can't be enforced, the test is skipped rather than reported as failing.
    if (!readOnly.isEffective())
        QSKIP("The folder cannot be made read-only here");
    QVERIFY(!kvWriteCsvFile(path, "new content"));
    QCOMPARE(contentOf(path), QByteArray("old content"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"trips.csv"});
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().icon, QMessageBox::Warning);
    QVERIFY(m_boxes.first().text.contains(QDir::toNativeSeparators(path)));
}

void tst_kvReportActions::menuEnabling_data()
{
    QTest::addColumn<kvReportMenuInput>("input");
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("exportCsv");

    // Every row starts from an open library with a trip model. Only the entry, the row count and
    // whether the folder view is shown vary, and both busy flags keep their defaults.
    auto input = [](kvReportEntry entry, int rows, bool folderShown = false) {
        kvReportMenuInput in;
        in.libraryOpen = true;
        in.tripModelExists = true;
        in.entry = entry;
        in.rowCount = rows;
        in.folderViewShown = folderShown;
        return in;
    };
    QTest::newRow("mileage log with rows") << input(kvReportEntry::MileageLog, 3) << true << true;
    QTest::newRow("empty mileage log") << input(kvReportEntry::MileageLog, 0) << false << false;
    // Alerts can be printed but not exported.
    QTest::newRow("alerts with rows") << input(kvReportEntry::AlertBook, 3) << true << false;
    QTest::newRow("no alerts") << input(kvReportEntry::AlertBook, 0) << false << false;
    QTest::newRow("folder view with rows") << input(kvReportEntry::Folder, 2, true) << true << true;
    QTest::newRow("empty folder view") << input(kvReportEntry::Folder, 0, true) << false << false;
    // A folder entry counts only while the folder view is shown.
    QTest::newRow("folder entry, other page")
        << input(kvReportEntry::Folder, 2, false) << false << false;
    QTest::newRow("device entry") << input(kvReportEntry::Other, 5) << false << false;
    QTest::newRow("no entry") << input(kvReportEntry::None, 5) << false << false;
    kvReportMenuInput closed = input(kvReportEntry::MileageLog, 3);
    closed.libraryOpen = false;
    QTest::newRow("no library") << closed << false << false;
    kvReportMenuInput noModel = input(kvReportEntry::MileageLog, 3);
    noModel.tripModelExists = false;
    QTest::newRow("no trip model") << noModel << false << false;
    kvReportMenuInput printing = input(kvReportEntry::MileageLog, 3);
    printing.printBusy = true;
    // A running printout blocks only printing, and a running export only exporting.
    QTest::newRow("printout under way") << printing << false << true;
    kvReportMenuInput exporting = input(kvReportEntry::MileageLog, 3);
    exporting.exportBusy = true;
    QTest::newRow("export under way") << exporting << true << false;
}

void tst_kvReportActions::menuEnabling()
{
    QFETCH(kvReportMenuInput, input);
    QFETCH(bool, print);
    QFETCH(bool, exportCsv);
    const kvReportMenuState state = kvReportMenuEnabling(input);
    QCOMPARE(state.print, print);
    QCOMPARE(state.exportCsv, exportCsv);
}

// Exports the same rows twice to the same proposed file, first in the standard layout and then in
// the tax layout. It checks the one-at-a-time guard, the progress signals and that the file
// matches what kvCsvExport produces directly.
void tst_kvReportActions::exportTwiceADay()
{
    kvReportActions actions(nullptr);
    QSignalSpy done(&actions, &kvReportActions::exportFinished);
    QSignalSpy started(&actions, &kvReportActions::progressStarted);
    QSignalSpy cleared(&actions, &kvReportActions::progressCleared);
    const QList<RecordRow> rows = kvtest::sampleTrips(20);

    m_answers.csvLayout = 1;
    QVERIFY(actions.exportCsv(rows, "My car"));
    QVERIFY(actions.isExportBusy());
    QVERIFY(!actions.exportCsv(rows, "My car")); // one export at a time
    // The export finishes asynchronously; up to 60 seconds are allowed.
    QVERIFY(done.wait(60000));
    QCOMPARE(done.last().first().toBool(), true);
    QVERIFY(!actions.isExportBusy());
    // progressStarted carries a text and an id, and progressCleared repeats the same id.
    QCOMPARE(started.first(), (QVariantList{"Generating CSV file", "gen_csv_layout"}));
    QCOMPARE(cleared.first(), (QVariantList{"gen_csv_layout"}));

    // Called without a date. It must agree with the name proposed during the export, which the
    // next comparisons check.
    const QString proposed = kvProposedCsvFileName("My car");
    QCOMPARE(m_fileDialogs.size(), 1);
    QCOMPARE(m_fileDialogs.first().kind, kvFileDialogRequest::SaveFile);
    QCOMPARE(m_fileDialogs.first().caption, QString("Save CSV file"));
    QCOMPARE(m_fileDialogs.first().directory, proposed);
    QCOMPARE(m_fileDialogs.first().filter, QString("CSV Files (*.csv)"));
    const QByteArray first = contentOf(proposed);
    kvCsvExport direct;
    // The file holds the generated text in the local 8-bit encoding.
    QCOMPARE(first, direct.generateFullReportCsv(rows).toLocal8Bit());

    m_answers.csvLayout = 2;
    QVERIFY(actions.exportCsv(rows, "My car"));
    QVERIFY(done.wait(60000));
    QCOMPARE(m_fileDialogs.last().directory, proposed);
    QCOMPARE(contentOf(proposed), direct.generateTaxReportCsv(rows).toLocal8Bit());
    QVERIFY(m_boxes.isEmpty());
    // The proposed path lies in the home folder, not in a temporary one, so the file is removed by
    // hand.
    QFile::remove(proposed);
}

// Cancelling the layout dialog stops the export before it starts: false is returned and no
// progress is shown. Cancelling only the save dialog lets the export start, but it finishes with
// false and writes no file.
void tst_kvReportActions::exportCancelled()
{
    kvReportActions actions(nullptr);
    QSignalSpy started(&actions, &kvReportActions::progressStarted);
    m_answers.csvLayout = 0;
    QVERIFY(!actions.exportCsv(kvtest::sampleTrips(3), "My car"));
    QCOMPARE(m_answers.csvDialogs, 1);
    QVERIFY(!actions.isExportBusy());
    QVERIFY(started.isEmpty());

    // A cancelled save dialog writes nothing.
    m_answers.csvLayout = 1;
    // Empty, not null, so the file-dialog hook answers as a cancelled dialog instead of echoing
    // the proposal.
    m_saveAs = "";
    QSignalSpy done(&actions, &kvReportActions::exportFinished);
    QVERIFY(actions.exportCsv(kvtest::sampleTrips(3), "Never written"));
    QVERIFY(done.wait(60000));
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY(!QFile::exists(kvProposedCsvFileName("Never written")));
}

// The dialog hook asks for Letter portrait, yet the PDF must come out at 842 x 595 points, A4
// landscape. It must have one PDF page per laid-out page of the job.
void tst_kvReportActions::printAlertsStaysA4Landscape()
{
    QTemporaryDir dir;
    m_answers.pdfFile = dir.filePath("alerts.pdf");
    kvReportActions actions(nullptr);
    QSignalSpy done(&actions, &kvReportActions::printFinished);
    QSignalSpy busy(&actions, &kvReportActions::busyChanged);
    QSignalSpy started(&actions, &kvReportActions::progressStarted);
    QVERIFY(actions.print(kvtest::sampleAlerts(60), kvPrintRecords::AlertBook));
    QVERIFY(actions.isPrintBusy());
    QVERIFY(!actions.print(kvtest::sampleAlerts(1), kvPrintRecords::AlertBook));
    QVERIFY(done.wait(120000));
    QCOMPARE(done.first().first().toBool(), true);
    QVERIFY(!actions.isPrintBusy());
    // busyChanged fires twice: once when printing starts and once when it ends.
    QCOMPARE(busy.size(), 2);
    QCOMPARE(started.first(), (QVariantList{"Generating print layout", "gen_print_layout"}));
    QCOMPARE(m_answers.printDialogs, 1);
    QVERIFY(m_boxes.isEmpty());

    const QString info = kvtest::pdfInfo(m_answers.pdfFile);
    const QString text = kvtest::pdfText(m_answers.pdfFile);
    // An empty info means the pdfinfo tool is missing; the assertions on signals and dialogs above
    // have already run.
    if (info.isEmpty())
        QSKIP("pdfinfo is not available");
    QVERIFY2(info.contains("842 x 595 pts"), qPrintable(info));
    QVERIFY(info.contains(
        QRegularExpression(QString("Pages:\\s+%1\n").arg(actions.printJob()->pages().size()))));
    QVERIFY(text.contains("AlertBook data"));
    QVERIFY(text.contains("Trap details"));
    // The alert-book printout must not carry a Summary section.
    QVERIFY(!text.contains("Summary"));
}

void tst_kvReportActions::printDialogCancelled()
{
    QTemporaryDir dir;
    m_answers.pdfFile = dir.filePath("never.pdf");
    m_answers.printAccepted = false;
    kvReportActions actions(nullptr);
    QSignalSpy done(&actions, &kvReportActions::printFinished);
    QVERIFY(actions.print(kvtest::sampleTrips(5), kvPrintRecords::MileageLog));
    QVERIFY(done.wait(120000));
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(m_answers.printDialogs, 1);
    QVERIFY(!QFile::exists(m_answers.pdfFile));
    QVERIFY(m_boxes.isEmpty());
}

// The PDF target lies in a read-only folder, so the printer can't open its output. The print
// finishes with false and shows one warning.
void tst_kvReportActions::printerThatCannotStart()
{
    QTemporaryDir dir;
    m_answers.pdfFile = dir.filePath("trips.pdf");
    kvtest::ReadOnlyFolder readOnly(dir.path());
    if (!readOnly.isEffective())
        QSKIP("The folder cannot be made read-only here");
    kvReportActions actions(nullptr);
    QSignalSpy done(&actions, &kvReportActions::printFinished);
    QVERIFY(actions.print(kvtest::sampleTrips(5), kvPrintRecords::MileageLog));
    QVERIFY(done.wait(120000));
    QCOMPARE(done.first().first().toBool(), false);
    QCOMPARE(m_boxes.size(), 1);
    QCOMPARE(m_boxes.first().icon, QMessageBox::Warning);
}

void tst_kvReportActions::shutdownWhileLayingOut()
{
    kvReportActions actions(nullptr);
    QSignalSpy done(&actions, &kvReportActions::printFinished);
    // 3000 rows keep the layout running long enough for shutdown to interrupt it.
    QVERIFY(actions.print(kvtest::sampleTrips(3000), kvPrintRecords::MileageLog));
    QVERIFY(actions.printJob()->isRunning());
    actions.shutdown();
    QVERIFY(!actions.printJob()->isRunning());
    // Stopping discards the partial layout: no result is left.
    QVERIFY(!actions.printJob()->hasResult());
    // The job's finished() is queued by now; it leads to no print dialog.
    QCoreApplication::processEvents();
    // pdfFile is left empty here, which would matter only if a print dialog opened; the count
    // shows none did.
    QCOMPARE(m_answers.printDialogs, 0);
}

KV_TEST_MAIN(tst_kvReportActions)
#include "tst_kvreportactions.moc"
