/*
 * Holds the report helpers and the object that drives printing and CSV export. print() reads the
 * owner data and starts the kvPrintRecords job; when its thread finishes, doPrint() shows the
 * print dialog and passes the laid-out pages to a kvPageDrawer, which paints one page per
 * event-loop turn. exportCsv() asks for a layout and runs the kvCsvExport job, and
 * writeCsvToFile() then asks for a path and writes the file. m_printBusy and m_exportBusy span
 * each chain from its start to its finished signal, blocking re-entry and feeding the menu state;
 * shutdown() detaches and stops everything.
 */
#include "shell/kvreportactions.h"

#include "devicelink/writefilethrough.h"
#include "library/kvprompt.h"
#include "library/kvunits.h"
#include "reports/kvcsvexport.h"
#include "reports/kvprintrecords.h"
#include "reports/kvreportformat.h"
#include "views/kvcsvexportdialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTextDocument>
#include <QTimer>

namespace {

// Tags sent with the progress signals so that listeners can tell the layout, CSV and page-drawing
// entries apart; progressCleared with the same tag removes an entry.
const QString PrintTag = QStringLiteral("gen_print_layout");
const QString CsvTag = QStringLiteral("gen_csv_layout");
const QString DrawTag = QStringLiteral("print_pages");

} // namespace

void kvSetUpReportPrinter(QPrinter *printer)
{
    printer->setPageOrientation(QPageLayout::Landscape);
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setResolution(72);
    // At 72 dots per inch a point is a device pixel.
    printer->setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Point);
}

QString kvProposedCsvFileName(const QString &libraryName, const QDate &day)
{
    // Example: for library "Trips" this gives the home folder, "/Trips", a blank, six digits for
    // day, month and two-digit year, and ".csv"; it is a full path, used as the save dialog's
    // starting selection.
    return QDir::homePath() + QLatin1Char('/') + libraryName + QLatin1Char(' ') +
           day.toString(QStringLiteral("ddMMyy")) + QStringLiteral(".csv");
}

bool kvWriteCsvFile(const QString &path, const QString &text, QWidget *parent)
{
    // On failure a warning naming the path with native separators is shown before false is
    // returned.
    if (writeFileThrough(path, text.toLocal8Bit()))
        return true;
    kvprompt::tell(
        QMessageBox::Warning, QString(),
        QCoreApplication::translate("KorvaneDesktop", "The CSV file could not be written:\n%1")
            .arg(QDir::toNativeSeparators(path)),
        QCoreApplication::translate("KorvaneDesktop", "OK"), parent);
    return false;
}

kvReportMenuState kvReportMenuEnabling(const kvReportMenuInput &input)
{
    kvReportMenuState state;
    // Without an open library and a trip model, both entries stay disabled whatever the entry or
    // row count.
    if (!input.libraryOpen || !input.tripModelExists)
        return state;
    const bool hasRows = input.rowCount > 0;
    // Alert book: print only; mileage log: both; folder: both, but only while a folder view is
    // shown; None and Other: neither. Example: MileageLog with 3 rows and printBusy true gives
    // print false and exportCsv true, because each busy flag masks only its own entry.
    switch (input.entry) {
    case kvReportEntry::AlertBook:
        state.print = hasRows;
        break;
    case kvReportEntry::MileageLog:
        state.print = state.exportCsv = hasRows;
        break;
    case kvReportEntry::Folder:
        state.print = state.exportCsv = input.folderViewShown && hasRows;
        break;
    case kvReportEntry::None:
    case kvReportEntry::Other:
        break;
    }
    state.print = state.print && !input.printBusy;
    state.exportCsv = state.exportCsv && !input.exportBusy;
    return state;
}

// --- kvPageDrawer ---

kvPageDrawer::kvPageDrawer(QPrinter *printer, const kvPrintPages &pages, QObject *parent)
    : QObject(parent)
    , m_printer(printer)
    , m_pages(pages)
{}

// isActive() is checked because finish() may already have ended the painter; restore() pairs the
// save() made in start().
kvPageDrawer::~kvPageDrawer()
{
    // Stopped midway (the window quits): the pages drawn so far still make a whole file.
    if (m_painter && m_painter->isActive()) {
        m_painter->restore();
        m_painter->end();
    }
}

bool kvPageDrawer::start()
{
    // A painter that cannot begin is dropped and finished(false) is emitted synchronously, before
    // start() returns; with m_running still false, drawNext() never runs.
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_printer)) {
        m_painter.reset();
        emit finished(false);
        return false;
    }
    m_running = true;
    // This saved state is restored exactly once, either in finish() or in the destructor, always
    // before end().
    m_painter->save();
    m_document = std::make_unique<QTextDocument>();
    // The document is sized to the printer's page in device pixels, so each page's HTML is laid
    // out at the printed width.
    m_document->setPageSize(m_printer->pageRect(QPrinter::DevicePixel).size());
    QTimer::singleShot(0, this, &kvPageDrawer::drawNext);
    return true;
}

void kvPageDrawer::cancel()
{
    // Only sets a flag: the page being drawn completes, and the next drawNext() turns the flag
    // into finish(false).
    m_cancelled = true;
}

void kvPageDrawer::drawNext()
{
    // Stops a queued call that arrives after finish() has already run.
    if (!m_running)
        return;
    if (m_cancelled) {
        finish(false);
        return;
    }
    const int count = m_pages.count();
    if (m_next < count) {
        m_document->setHtml(m_pages.page(m_next));
        m_document->drawContents(m_painter.get());
        ++m_next;
        // A new page is requested only between pages, so no blank page trails the last one; a
        // refused new page ends the job as failed.
        if (m_next < count && !m_printer->newPage()) {
            finish(false);
            return;
        }
        // Progress is emitted only after it moves more than 5 points past the last value, and
        // never for the last page. Example with 40 pages: page 3 gives 7.5, emitting 7; page 4
        // gives 10, not above 12; page 5 gives 12.5, emitting 12.
        const double percent = double(m_next) / double(count) * 100.0;
        if (m_next < count && m_lastPercent + 5 < percent) {
            m_lastPercent = int(percent);
            emit progress(m_lastPercent);
        }
    }
    if (m_next < count) {
        QTimer::singleShot(0, this, &kvPageDrawer::drawNext);
        return;
    }
    // Also reached with zero pages: nothing is drawn and the job finishes as successful.
    finish(true);
}

void kvPageDrawer::finish(bool ok)
{
    m_running = false;
    m_painter->restore();
    const bool ended = m_painter->end();
    m_document.reset();
    // Success needs all three: no cancel or page failure, a clean end(), and a printer not in its
    // error state.
    emit finished(ok && ended && m_printer->printerState() != QPrinter::Error);
}

// --- kvReportActions ---

kvReportActions::kvReportActions(QWidget *window, QObject *parent)
    : QObject(parent)
    , m_window(window)
    , m_printJob(new kvPrintRecords(this))
    , m_csvJob(new kvCsvExport(this))
{
    // Both jobs' progress is forwarded unchanged; shutdown() does not undo these two connections.
    connect(m_printJob, &kvPrintRecords::actionProgress, this, &kvReportActions::progressChanged);
    connect(m_csvJob, &kvCsvExport::actionProgress, this, &kvReportActions::progressChanged);
}

kvReportActions::~kvReportActions()
{
    shutdown();
}

void kvReportActions::setPrintBusy(bool busy)
{
    // busyChanged fires only on a real change, so repeated identical sets do not refresh the
    // menus.
    if (m_printBusy == busy)
        return;
    m_printBusy = busy;
    emit busyChanged();
}

void kvReportActions::setExportBusy(bool busy)
{
    if (m_exportBusy == busy)
        return;
    m_exportBusy = busy;
    emit busyChanged();
}

bool kvReportActions::readOwner(kvPrintOwner *owner)
{
    // The message box runs its own event loop, during which this object may be deleted; self then
    // turns null, and the loop returns without touching members.
    const QPointer<kvReportActions> self(this);
    for (;;) {
        QSqlError error;
        QString path;
        {
            // No handle on the connection outlives the read: the box's loop may close it.
            const QSqlDatabase library =
                QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
            if (kvPrintOwner::read(library, owner, &error))
                return true;
            path = library.databaseName();
        }
        // A read refused by a lock is no owner without vehicle data: never printed blank.
        const int answer = kvprompt::ask(
            {QMessageBox::Warning,
             QCoreApplication::applicationName(),
             QCoreApplication::translate("KorvaneDesktop",
                                         "The vehicle data for the printout could not be read "
                                         "from the library."),
             heldByAnother(error) ? libraryHeldText() : QString(),
             {{QCoreApplication::translate("KorvaneDesktop", "Cancel"), QMessageBox::RejectRole},
              {QCoreApplication::translate("KorvaneDesktop", "Try again"),
               QMessageBox::AcceptRole}},
             1,
             0,
             m_window});
        // Only "Try again" (index 1) repeats the read; a printout started while the box was open
        // also ends this attempt.
        if (!self || answer != 1 || m_printBusy)
            return false;
        // The box's loop may have closed or replaced the library: its rows are not printed.
        const QSqlDatabase now = QSqlDatabase::database(QSqlDatabase::defaultConnection, false);
        if (!now.isOpen() || now.databaseName() != path)
            return false;
    }
}

bool kvReportActions::print(const QList<RecordRow> &rows, int printType)
{
    if (m_printBusy)
        return false;
    // Everything the job needs from the library and the settings is read here, in the thread
    // that owns the connection.
    kvPrintOwner owner;
    if (!readOwner(&owner))
        return false;
    setPrintBusy(true);
    // Starts at screen resolution, but kvSetUpReportPrinter resets it to 72 dpi before its page
    // rect sizes the layout.
    m_printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    kvSetUpReportPrinter(m_printer.get());
    emit progressStarted(QCoreApplication::translate("KorvaneDesktop", "Generating print layout"),
                         PrintTag);

    m_printJob->setRecords(rows);
    m_printJob->setPrintType(printType);
    m_printJob->setOwner(owner);
    m_printJob->setMiles(kvUnits::miles());
    const QRect pageRect = m_printer->pageRect(QPrinter::DevicePixel).toRect();
    m_printJob->setPageSize(QSizeF(pageRect.width(), pageRect.height()));
    m_printJob->setPageRect(pageRect);
    // UniqueConnection prevents a duplicate slot; doPrint() disconnects itself, so it runs once
    // per job.
    connect(m_printJob, &QThread::finished, this, &kvReportActions::doPrint, Qt::UniqueConnection);
    m_printJob->startPrint();
    return true;
}

void kvReportActions::doPrint()
{
    disconnect(m_printJob, &QThread::finished, this, &kvReportActions::doPrint);
    emit progressCleared(PrintTag);
    // A job without a result ends the printout as not printed, without showing a dialog.
    if (!m_printJob->hasResult()) {
        endPrint(false);
        return;
    }

    // Set up before the dialog so that it opens on the page the layout was made for.
    kvSetUpReportPrinter(m_printer.get());
    QPrintDialog dialog(m_printer.get());
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    if (kvprompt::runDialog(&dialog) != QDialog::Accepted) {
        endPrint(false);
        return;
    }
    // The layout was made for this page: the dialog's choices of paper and orientation give
    // way to it.
    kvSetUpReportPrinter(m_printer.get());

    // The drawer keeps its own kvPrintPages value, taken from the job's pages.
    m_drawer = new kvPageDrawer(m_printer.get(), m_printJob->printPages(), this);
    connect(m_drawer, &kvPageDrawer::progress, this,
            [this](int percent) { emit progressChanged(percent, DrawTag); });
    connect(m_drawer, &kvPageDrawer::finished, this, [this](bool ok) {
        emit progressCleared(DrawTag);
        if (!ok) {
            kvprompt::tell(QMessageBox::Warning, QString(),
                           QCoreApplication::translate("KorvaneDesktop",
                                                       "The printout could not be completed."),
                           QCoreApplication::translate("KorvaneDesktop", "OK"), m_window);
        }
        // deleteLater() is used because this lambda runs inside the drawer's own signal; clearing
        // m_drawer keeps shutdown() from deleting it a second time.
        m_drawer->deleteLater();
        m_drawer = nullptr;
        endPrint(ok);
    });
    emit progressStarted(QCoreApplication::translate("KorvaneDesktop", "Printing"), DrawTag);
    // If start() fails, it emits finished(false) at once, so the lambda above has already cleaned
    // up by the time it returns.
    m_drawer->start();
}

void kvReportActions::endPrint(bool printed)
{
    setPrintBusy(false);
    emit printFinished(printed);
}

bool kvReportActions::exportCsv(const QList<RecordRow> &rows, const QString &libraryName)
{
    if (m_exportBusy)
        return false;
    // The dialog is destroyed at the end of its own scope before the job starts; a choice of 0
    // means no layout was picked, so nothing is marked busy.
    int choice = 0;
    {
        kvCsvExportDialog dialog;
        kvprompt::runDialog(&dialog);
        choice = dialog.layoutChoice();
    }
    if (choice == 0)
        return false;
    setExportBusy(true);
    emit progressStarted(QCoreApplication::translate("KorvaneDesktop", "Generating CSV file"),
                         CsvTag);
    // Kept for the proposed file name, which is made only when the job has finished.
    m_libraryName = libraryName;
    m_csvJob->setRecords(rows);
    m_csvJob->setLayoutType(choice);
    m_csvJob->setMiles(kvUnits::miles());
    connect(m_csvJob, &QThread::finished, this, &kvReportActions::writeCsvToFile,
            Qt::UniqueConnection);
    m_csvJob->startExport();
    return true;
}

void kvReportActions::writeCsvToFile()
{
    emit progressCleared(CsvTag);
    // Disconnected here so that each export's finish reaches this slot only once.
    disconnect(m_csvJob, &QThread::finished, this, &kvReportActions::writeCsvToFile);
    bool written = false;
    if (m_csvJob->hasResult()) {
        kvFileDialogRequest request;
        request.kind = kvFileDialogRequest::SaveFile;
        request.caption = QCoreApplication::translate("KorvaneDesktop", "Save CSV file");
        request.directory = kvProposedCsvFileName(m_libraryName);
        request.filter = QStringLiteral("CSV Files (*.csv)");
        request.parent = m_window;
        const QString path = kvprompt::chooseFile(request);
        // An empty path means the save dialog was closed; written stays false, but the export
        // still ends normally below.
        if (!path.isEmpty())
            written = kvWriteCsvFile(path, m_csvJob->csvText(), m_window);
    }
    // Busy is cleared only after the save dialog and the write, so "Export..." stays disabled
    // throughout both.
    setExportBusy(false);
    emit exportFinished(written);
}

void kvReportActions::shutdown()
{
    // Detached first, so a thread that finishes during the wait below cannot open the print or
    // save dialog.
    disconnect(m_printJob, &QThread::finished, this, &kvReportActions::doPrint);
    disconnect(m_csvJob, &QThread::finished, this, &kvReportActions::writeCsvToFile);
    m_printJob->cancel();
    m_csvJob->cancel();
    // The drawer ends its painter before the printer it paints on goes.
    delete m_drawer;
    m_drawer = nullptr;
    // Waits only after the cancels above, so the time spent blocking is whatever the jobs need to
    // notice them.
    m_printJob->wait();
    m_csvJob->wait();
}
