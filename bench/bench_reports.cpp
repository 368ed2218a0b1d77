// The print and CSV jobs on logs of realistic trips (two route points each, a pit stop every
// fifth trip, short notes on some):
// - PrintLayout/n: the print job's pagination of n trips into A4 landscape pages at 72 dpi
//   (802 x 555 pixels), without making the page texts; us_per_row is the time per trip,
//   layouts the page layouts made.
// - PrintLayoutReference/n: the plain pagination that lays the page out again after each row
//   (tests/support); fails when its pages differ from the job's.
// - PrintToPdf/n: layout plus drawing every page into a PDF file, as the print action does
//   (each page's text made just before it is drawn). Run alone
//   (--benchmark_filter=PrintToPdf/100000/), rows_rss_mb is the process's peak resident memory
//   once the trips are made and peak_rss_mb the peak after the printout: their difference is
//   what printing takes.
// - CsvFull/n, CsvTax/n: the two CSV layouts; CsvEncode/n: the full text in the local 8-bit
//   encoding; CsvWrite/n: writing the full text to a file (encoding, write, sync, rename).
#include "reports/kvcsvexport.h"
#include "reports/kvprintrecords.h"
#include "shell/kvreportactions.h"
#include "support/printpaginationreference.h"
#include "support/reportrowbuilder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QLocale>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>

namespace {

const QSizeF PageSize(802, 555);
const QRect PageRect(20, 20, 802, 555);

const QList<RecordRow> &trips(int count)
{
    static QHash<int, QList<RecordRow>> cache;
    auto it = cache.find(count);
    if (it == cache.end())
        it = cache.insert(count, kvtest::sampleTrips(count));
    return *it;
}

void setUp(kvPrintRecords &job, int count)
{
    job.setRecords(trips(count));
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    kvPrintOwner owner;
    owner.driver = QStringLiteral("Jan Jansen");
    owner.license = QStringLiteral("AB-123-C");
    owner.carBrand = QStringLiteral("Volvo");
    owner.carType = QStringLiteral("V70");
    job.setOwner(owner);
}

// Microseconds per row over all iterations.
void perRow(benchmark::State &state, int rows)
{
    state.counters["us_per_row"] =
        benchmark::Counter(double(rows) * double(state.iterations()) * 1e-6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void PrintLayout(benchmark::State &state)
{
    const int count = int(state.range(0));
    kvPrintRecords job;
    setUp(job, count);
    qsizetype pages = 0;
    for (auto _ : state) {
        const kvPrintPages layout = job.generatePrintPages();
        pages = layout.count();
        benchmark::DoNotOptimize(pages);
    }
    perRow(state, count);
    state.counters["pages"] = double(pages);
    state.counters["layouts"] = double(job.layoutCount());
}

void PrintLayoutReference(benchmark::State &state)
{
    const int count = int(state.range(0));
    kvPrintRecords job;
    setUp(job, count);
    const QStringList expected = job.generatePrintLayout();
    int layouts = 0;
    for (auto _ : state) {
        const QStringList layout =
            kvtest::referencePrintLayout(job, trips(count), PageSize, PageRect, &layouts);
        if (layout != expected)
            state.SkipWithError("the reference pages differ from the job's");
    }
    perRow(state, count);
    state.counters["pages"] = double(expected.size());
    state.counters["layouts"] = double(layouts);
}

double peakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void PrintToPdf(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    kvPrintRecords job;
    setUp(job, count);
    state.counters["rows_rss_mb"] = peakRssMb();
    for (auto _ : state) {
        QPrinter printer(QPrinter::ScreenResolution);
        kvSetUpReportPrinter(&printer);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("trips.pdf")));
        const kvPrintPages pages = job.generatePrintPages();
        kvPageDrawer drawer(&printer, pages);
        QEventLoop loop;
        bool ok = false;
        QObject::connect(&drawer, &kvPageDrawer::finished, &loop, [&](bool done) {
            ok = done;
            loop.quit();
        });
        if (drawer.start())
            loop.exec();
        if (!ok)
            state.SkipWithError("drawing failed");
        state.counters["pages"] = double(pages.count());
    }
    state.counters["peak_rss_mb"] = peakRssMb();
    perRow(state, count);
}

void csvLayout(benchmark::State &state, bool tax)
{
    const int count = int(state.range(0));
    const QList<RecordRow> &rows = trips(count);
    kvCsvExport job;
    qsizetype size = 0;
    for (auto _ : state)
        size = (tax ? job.generateTaxReportCsv(rows) : job.generateFullReportCsv(rows)).size();
    state.counters["chars"] = double(size);
    perRow(state, count);
}

void CsvFull(benchmark::State &state)
{
    csvLayout(state, false);
}

void CsvTax(benchmark::State &state)
{
    csvLayout(state, true);
}

void CsvEncode(benchmark::State &state)
{
    const int count = int(state.range(0));
    kvCsvExport job;
    const QString text = job.generateFullReportCsv(trips(count));
    for (auto _ : state)
        benchmark::DoNotOptimize(text.toLocal8Bit());
}

void CsvWrite(benchmark::State &state)
{
    const int count = int(state.range(0));
    QTemporaryDir dir;
    kvCsvExport job;
    const QString text = job.generateFullReportCsv(trips(count));
    const QString path = dir.filePath(QStringLiteral("trips.csv"));
    for (auto _ : state) {
        if (!kvWriteCsvFile(path, text))
            state.SkipWithError("write failed");
    }
    state.counters["bytes"] = double(text.toLocal8Bit().size());
}

} // namespace

BENCHMARK(PrintLayout)
    ->Arg(2000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PrintLayoutReference)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PrintToPdf)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(CsvFull)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CsvTax)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CsvEncode)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(CsvWrite)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setOrganizationName(QStringLiteral("Korvane"));
    app.setApplicationName(QStringLiteral("Korvane Desktop"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
