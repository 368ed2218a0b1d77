// How long one action of the user keeps the main window from answering while the window's own
// log import waits at its commit for another program that reads the library: a search of the
// alert book that cannot read it, a click on the alert book that reads the table again after
// that failed load, and a search of three letters. Each action is timed from its start until
// control is back in the event loop; an iteration's time is the longest of the three
// ("search_ms", "click_ms", "search3_ms" each).
#include "bench/benchwidgetsmain.h"
#include "bench/benchwindow.h"
#include "library/kvimportrecords.h"
#include "library/kvlockwait.h"
#include "library/kvprompt.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"
#include "tests/support/librarybuilder.h"
#include "tests/support/logrecordbuilder.h"
#include "views/focusawarelineedit.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

class Window : public KorvaneDesktop
{
public:
    explicit Window(KorvaneDesktopSetup setup)
        : KorvaneDesktop(nullptr, std::move(setup))
    {}
    using KorvaneDesktop::alertBookEntry;
    using KorvaneDesktop::searchField;

    void clickAlertBook()
    {
        QListWidget *list = alertBookEntry->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(alertBookEntry).center());
    }
    void search(const QString &text)
    {
        searchField->setText(text);
        QTest::keyClick(searchField, Qt::Key_Return);
    }
};

// Milliseconds from the action's start until control is back in the event loop.
double actionMs(const std::function<void()> &action)
{
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    timer.start();
    action();
    return double(timer.nsecsElapsed()) / 1e6;
}

void BM_ActionWhileOwnImportCommits(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.kvdl"));
    const QString log = dir.filePath(QStringLiteral("log.bin"));
    QFile logFile(log);
    if (!kvtest::buildLibrary(path, 8, {300, 30}) || !logFile.open(QIODevice::WriteOnly) ||
        logFile.write(kvtest::tripsKeyLog(1)) <= 0)
        qFatal("cannot build the fixtures");
    logFile.close();
    // Every box the window shows is answered at once; every file dialog chooses the log.
    kvprompt::setAnswerer([](const kvPromptRequest &) { return 0; });
    kvprompt::setFileDialogAnswerer([log](const kvFileDialogRequest &) { return log; });

    Window window(kvbench::simulatedWindowSetup(dir.path()));
    window.show();
    if (!window.libraryOpen(path))
        qFatal("the library did not open");
    window.clickAlertBook();

    double search = 0;
    double click = 0;
    double search3 = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString reader = QStringLiteral("bench_reader");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), reader);
            other.setDatabaseName(path);
            if (!other.open() || !QSqlQuery(other).exec(QStringLiteral("BEGIN")) ||
                !QSqlQuery(QStringLiteral("SELECT count(*) FROM records"), other).next())
                qFatal("the other program cannot read the library");
            window.importMileageLogFile();
            if (!QTest::qWaitFor([] { return kvOwnWrites::committing(); }, 60000))
                qFatal("the import did not reach its commit");
            state.ResumeTiming();
            const double ms[] = {actionMs([&] { window.search(QStringLiteral("alert")); }),
                                 actionMs([&] { window.clickAlertBook(); }),
                                 actionMs([&] { window.search(QStringLiteral("ale")); })};
            search = std::max(search, ms[0]);
            click = std::max(click, ms[1]);
            search3 = std::max(search3, ms[2]);
            state.SetIterationTime(*std::max_element(std::begin(ms), std::end(ms)) / 1e3);
            state.PauseTiming();
            QSqlQuery(other).exec(QStringLiteral("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase(reader);
        if (!QTest::qWaitFor([&window] { return !window.importer()->isImporting(); }, 60000))
            qFatal("the import did not end");
        window.search(QString());
        state.ResumeTiming();
    }
    state.counters["search_ms"] = search;
    state.counters["click_ms"] = click;
    state.counters["search3_ms"] = search3;
    window.libraryClose();
    kvprompt::setAnswerer({});
    kvprompt::setFileDialogAnswerer({});
}
BENCHMARK(BM_ActionWhileOwnImportCommits)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

KV_BENCHMARK_WINDOW_MAIN()
