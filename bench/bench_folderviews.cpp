// The folders of a library of 100,000 trips and 10,000 alerts in the main window (offscreen):
// - BM_ImportEnd: the end of an import that wrote 100 trips (ten of them into a folder) while
//   the whole log is shown, until the page has painted again; with the library's own two
//   folders and smart folder ("extra_folders" 0) and with 60 more folders of about 1,000 trips
//   each and 20 more smart folders, every one of them shown once before ("extra_folders" 80).
//   Goal: the second at most 1.25 times the first.
// - BM_FolderFirstShow: a click on a folder of 1,000 trips not shown before, until its page has
//   painted with its rows. Goal: within 100 ms.
#include "bench/benchfixtures.h"
#include "bench/benchwidgetsmain.h"
#include "bench/benchwindow.h"
#include "library/kvimportrecords.h"
#include "shell/korvanedesktop.h"
#include "shell/kvcollectionwidget.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTest>

namespace {

constexpr int ImportedTrips = 100;

struct OpenWindow
{
    QTemporaryDir dir;
    QString path;
    KorvaneDesktop window;
    kvCollectionWidget *folders = nullptr;
    kvCollectionWidget *library = nullptr;

    explicit OpenWindow(bool manyFolders)
        : path(dir.filePath(QStringLiteral("bench.kvdl")))
        , window(nullptr, kvbench::simulatedWindowSetup(dir.path()))
    {
        if (!(manyFolders ? kvbench::buildLargeLibraryWithFolders(path)
                          : kvbench::buildLargeLibrary(path)))
            qFatal("cannot build the library");
        window.resize(1200, 900);
        window.show();
        QCoreApplication::processEvents();
        if (!window.libraryOpen(path))
            qFatal("the library did not open");
        folders = window.findChild<kvCollectionWidget *>(QStringLiteral("col_mileagelogfolders"));
        library = window.findChild<kvCollectionWidget *>(QStringLiteral("col_library"));
        if (!folders || !library)
            qFatal("no folder list");
        paint();
    }
    ~OpenWindow() { window.libraryClose(); }

    QWidget *page() const { return window.pageStack()->currentWidget(); }
    // The page shown, painted.
    void paint() const
    {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(page()->grab());
    }
    void click(QListWidgetItem *entry) const
    {
        QListWidget *list = entry->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(entry).center());
    }
    QListWidgetItem *folder(const QString &name) const
    {
        const QList<QListWidgetItem *> found = folders->findItems(name, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
};

// What an import writes: trips after the last one, ten of them into the first folder.
bool writeImportedTrips(int firstId)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (!db.transaction())
        return false;
    QSqlQuery insert(db);
    bool ok = insert.prepare(QStringLiteral(
        "INSERT INTO records (id, sortid, date, number, type, starttime, endtime, duration, "
        "startkm, finishkm, distance) VALUES (?, ?, '20260305', 1, 2, '080000', '083000', "
        "'003000', 500000, 500012.25, 12.25)"));
    QSqlQuery member(db);
    ok = ok && member.prepare(QStringLiteral("INSERT INTO collections_records (id, collectionid) "
                                             "SELECT ?, min(id) FROM collections"));
    for (int i = 0; ok && i < ImportedTrips; ++i) {
        insert.addBindValue(firstId + i);
        insert.addBindValue(firstId + i);
        ok = insert.exec();
        if (ok && i % 10 == 0) {
            member.addBindValue(firstId + i);
            ok = member.exec();
        }
    }
    return ok ? db.commit() : (db.rollback(), false);
}

bool removeImportedTrips(int firstId)
{
    QSqlQuery remove(QSqlDatabase::database());
    return remove.exec(
               QStringLiteral("DELETE FROM collections_records WHERE id >= %1").arg(firstId)) &&
           remove.exec(QStringLiteral("DELETE FROM records WHERE id >= %1").arg(firstId));
}

void BM_ImportEnd(benchmark::State &state)
{
    const bool manyFolders = state.range(0) != 0;
    OpenWindow open(manyFolders);
    // A user who looked through every folder once, then went back to the whole log.
    for (int i = 0; i < open.folders->count(); ++i) {
        open.click(open.folders->item(i));
        open.paint();
    }
    open.click(open.library->item(0));
    open.paint();
    const auto *log = qobject_cast<const QAbstractItemView *>(open.page());
    if (!log || log->model()->rowCount() != kvbench::LibraryTrips)
        qFatal("the whole log is not shown");

    const int firstId = kvbench::LibraryTrips * 10;
    for (auto _ : state) {
        if (!writeImportedTrips(firstId))
            qFatal("cannot write the trips");
        QElapsedTimer timer;
        timer.start();
        emit open.window.importer()->importFinished();
        open.paint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        if (!removeImportedTrips(firstId))
            qFatal("cannot remove the trips");
    }
    state.counters["extra_folders"] =
        manyFolders ? kvbench::ManyFolders + kvbench::ManySmartFolders : 0;
    state.counters["trips"] = kvbench::LibraryTrips + ImportedTrips;
}
BENCHMARK(BM_ImportEnd)
    ->Arg(0)
    ->Arg(80)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

void BM_FolderFirstShow(benchmark::State &state)
{
    OpenWindow open(true);
    int next = 1;
    for (auto _ : state) {
        QListWidgetItem *entry = open.folder(QStringLiteral("Client %1").arg(next++));
        if (!entry) {
            state.SkipWithError("no such folder");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        open.click(entry);
        open.paint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        const auto *view = qobject_cast<const QAbstractItemView *>(open.page());
        if (!view || view->model()->rowCount() != 1000) {
            state.SkipWithError("the folder's page does not show its 1,000 trips");
            break;
        }
    }
    state.counters["folder_trips"] = 1000;
    state.counters["trips"] = kvbench::LibraryTrips;
}
BENCHMARK(BM_FolderFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

KV_BENCHMARK_WINDOW_MAIN()
