#pragma once
// The work behind "Print..." and "Export..." of the main window: the printer set-up, the
// print and CSV jobs with their completion (print dialog and page drawing, save dialog and
// file write), the proposed CSV file name and when the two menu entries are enabled.
#include "library/kvdatabase.h"
#include "reports/kvprintrecords.h"

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

class QPainter;
class QPrinter;
class QTextDocument;
class QWidget;
class kvCsvExport;

// A4 landscape, 72 dots per inch, margins of 20 device pixels: the page the layout is made
// for. Applied again after the print dialog, whatever the user chose there.
void kvSetUpReportPrinter(QPrinter *printer);

// The file name proposed for a CSV export: the home folder, the library name, a blank, the day
// as "ddMMyy" and ".csv".
QString kvProposedCsvFileName(const QString &libraryName, const QDate &day = QDate::currentDate());

// Replaces the file at path with the text in the local 8-bit encoding; the old file survives a
// failure, which is told to the user. True when the file was written.
bool kvWriteCsvFile(const QString &path, const QString &text, QWidget *parent = nullptr);

// The list entry whose page is shown, as far as printing and exporting care.
enum class kvReportEntry {
    None,       // no current entry
    MileageLog, // the whole mileage log
    AlertBook,  // the alert list
    Folder,     // an entry of the folder list
    Other,      // the device entry
};

struct kvReportMenuInput
{
    bool libraryOpen = false;
    bool tripModelExists = false;
    kvReportEntry entry = kvReportEntry::None;
    // For a folder entry: whether the shown page is one of the folder views.
    bool folderViewShown = false;
    // Rows of the entry: the alert table model's, or the shown trip view's proxy model's.
    int rowCount = 0;
    bool printBusy = false;
    bool exportBusy = false;
};

struct kvReportMenuState
{
    bool print = false;
    bool exportCsv = false;
    bool operator==(const kvReportMenuState &) const = default;
};

// Whether "Print..." and "Export..." are enabled; neither while its own job is under way.
kvReportMenuState kvReportMenuEnabling(const kvReportMenuInput &input);

// Draws the pages of a layout onto a printer, one page per turn of the event loop so that the
// window stays responsive; each page's HTML is made just before it is drawn, so only one is
// held at a time. finished() tells whether every page reached the printer.
class kvPageDrawer : public QObject
{
    Q_OBJECT
public:
    kvPageDrawer(QPrinter *printer, const kvPrintPages &pages, QObject *parent = nullptr);
    ~kvPageDrawer() override;

    // Opens the painter and draws the first page; false (and finished(false)) when the
    // printer cannot be painted on.
    bool start();
    // Stops after the page being drawn; finished(false) follows.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void progress(int percent);
    void finished(bool ok);

private:
    void drawNext();
    void finish(bool ok);

    QPrinter *m_printer;
    kvPrintPages m_pages;
    std::unique_ptr<QPainter> m_painter;
    std::unique_ptr<QTextDocument> m_document;
    int m_next = 0;
    int m_lastPercent = 0;
    bool m_running = false;
    bool m_cancelled = false;
};

class kvReportActions : public QObject
{
    Q_OBJECT
public:
    // Creates the print and CSV jobs; window is the parent of the boxes and the save dialog.
    explicit kvReportActions(QWidget *window, QObject *parent = nullptr);
    // Cancels and waits for whatever still runs.
    ~kvReportActions() override;

    kvPrintRecords *printJob() const { return m_printJob; }
    kvCsvExport *csvJob() const { return m_csvJob; }

    // From the start of a printout until its last page is drawn (or it was given up).
    bool isPrintBusy() const { return m_printBusy; }
    // From the start of an export until its file is written (or it was given up).
    bool isExportBusy() const { return m_exportBusy; }

    // Lays out the rows (print type 0 trips, 1 alerts) with the owner data of the library
    // open on the default connection; when done, asks for the printer and prints. False
    // when a printout is already under way, or the owner data could not be read (the user
    // was asked whether to try again).
    bool print(const QList<RecordRow> &rows, int printType);
    // Asks for the layout, builds the CSV text of the trip rows and asks where to save it,
    // proposing a name after libraryName. False when cancelled or an export is under way.
    bool exportCsv(const QList<RecordRow> &rows, const QString &libraryName);

    // For the quit: cancels the jobs and the drawing and waits for the jobs' threads.
    void shutdown();

signals:
    // A progress entry to show (message and identifier), a percentage for it, its end.
    void progressStarted(const QString &message, const QString &tag);
    void progressChanged(int percent, const QString &tag);
    void progressCleared(const QString &tag);
    // isPrintBusy() or isExportBusy() changed: the menu entries need updating.
    void busyChanged();
    // The end of a printout or export: whether pages were printed or a file written.
    void printFinished(bool printed);
    void exportFinished(bool written);

private:
    // Reads the owner data of the library open on the default connection, asking whether to
    // try again while it cannot be read; false when the user gave up or the library changed.
    bool readOwner(kvPrintOwner *owner);
    void doPrint();
    void writeCsvToFile();
    void endPrint(bool printed);
    void setPrintBusy(bool busy);
    void setExportBusy(bool busy);

    QPointer<QWidget> m_window;
    kvPrintRecords *m_printJob;
    kvCsvExport *m_csvJob;
    std::unique_ptr<QPrinter> m_printer;
    kvPageDrawer *m_drawer = nullptr;
    QString m_libraryName;
    bool m_printBusy = false;
    bool m_exportBusy = false;
};
