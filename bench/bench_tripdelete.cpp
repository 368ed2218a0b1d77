// Deleting 10,000 of 100,000 trips (every tenth in record order; two folders hold every seventh
// trip, about 14,000 memberships) through the trip view, the user's delete confirmed, until the
// view shows what is left: each trip checked against the file, the trips and their memberships
// deleted in one transaction, the model's rows taken out. Beside it, in the same run, the floor: a
// plain SQLite delete of the same trips and their memberships in one transaction (plain_ms,
// and view / plain as ratio).
#include "bench/benchfixtures.h"
#include "bench/benchwidgetsmain.h"
#include "library/kvdatabase.h"
#include "library/kvprompt.h"
#include "library/kvtablemodel.h"
#include "tests/support/librarybuilder.h"
#include "views/kvmileagelogproxymodel.h"
#include "views/kvmileagelogview.h"

#include <QElapsedTimer>
#include <QFile>
#include <QItemSelectionModel>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

constexpr int Deleted = kvbench::LibraryTrips / 10;

const QString &templateLibrary()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("template.kvdl"));
        if (!kvbench::buildLargeLibrary(file))
            qFatal("cannot build the library");
        return file;
    }();
    return path;
}

QString freshCopy(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("work.kvdl"));
    QFile::remove(path);
    if (!QFile::copy(templateLibrary(), path))
        qFatal("cannot copy the library");
    return path;
}

bool exec(sqlite3 *db, const char *sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The plain delete with SQLite's own calls: every tenth trip in record order by its id, then
// their memberships in one statement over a temporary table of the ids, in one transaction.
// Nanoseconds.
qint64 plainDeleteNs(const QString &path)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        qFatal("cannot open the library");
    std::vector<qint64> ids;
    sqlite3_stmt *read = nullptr;
    sqlite3_prepare_v2(db, "SELECT id FROM records WHERE sortid % 10 = 0", -1, &read, nullptr);
    while (read && sqlite3_step(read) == SQLITE_ROW)
        ids.push_back(sqlite3_column_int64(read, 0));
    sqlite3_finalize(read);
    if (ids.size() != size_t(Deleted))
        qFatal("the library holds %zu trips to delete", ids.size());
    QElapsedTimer timer;
    timer.start();
    bool ok = exec(db, "BEGIN") && exec(db, "CREATE TEMP TABLE gone (id INTEGER PRIMARY KEY)");
    sqlite3_stmt *remove = nullptr;
    sqlite3_stmt *note = nullptr;
    ok = ok &&
         sqlite3_prepare_v2(db, "DELETE FROM records WHERE id = ?", -1, &remove, nullptr) ==
             SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO gone VALUES (?)", -1, &note, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < ids.size(); ++i) {
        for (sqlite3_stmt *statement : {remove, note}) {
            sqlite3_bind_int64(statement, 1, ids[i]);
            ok = sqlite3_step(statement) == SQLITE_DONE;
            sqlite3_reset(statement);
        }
    }
    sqlite3_finalize(remove);
    sqlite3_finalize(note);
    ok = ok && exec(db, "DELETE FROM collections_records WHERE id IN (SELECT id FROM gone)") &&
         exec(db, "COMMIT");
    const qint64 elapsed = timer.nsecsElapsed();
    if (!ok)
        qFatal("the plain delete failed: %s", sqlite3_errmsg(db));
    sqlite3_close(db);
    return elapsed;
}

void BM_DeleteTenThousandTrips(benchmark::State &state)
{
    kvprompt::setAnswerer([](const kvPromptRequest &) { return 1; }); // Delete
    QTemporaryDir dir;
    double plainMs = 0;
    double viewMs = 0;
    for (auto _ : state) {
        plainMs += double(plainDeleteNs(freshCopy(dir))) / 1e6;

        if (!openDatabase(freshCopy(dir)))
            qFatal("cannot open the library");
        {
            kvTableModel model(nullptr, QSqlDatabase::database());
            model.setTable(QStringLiteral("records"));
            model.setRowIdentity(kvdb::TripIdentityFields, QLatin1String(kvdb::RowNumberField));
            model.setEditStrategy(QSqlTableModel::OnManualSubmit);
            model.setSort(1, Qt::AscendingOrder);
            model.select();
            kvMileagelogView view(&model);
            view.resize(1200, 800);
            view.sortByColumn(1, Qt::AscendingOrder);
            QItemSelection selection;
            for (int row = 9; row < kvbench::LibraryTrips; row += 10)
                selection.select(view.model()->index(row, 0), view.model()->index(row, 0));
            view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);

            QElapsedTimer timer;
            timer.start();
            view.removeRecords();
            const qint64 elapsed = timer.nsecsElapsed();
            state.SetIterationTime(double(elapsed) / 1e9);
            viewMs += double(elapsed) / 1e6;
            if (model.rowCount() != kvbench::LibraryTrips - Deleted)
                qFatal("the view deleted %d trips", kvbench::LibraryTrips - model.rowCount());
            QSqlQuery query = model.query();
            query.finish();
            model.clear();
        }
        QSqlDatabase::database().close();
    }
    kvprompt::setAnswerer({});
    const double iterations = double(state.iterations());
    state.counters["plain_ms"] = plainMs / iterations;
    state.counters["view_ms"] = viewMs / iterations;
    state.counters["ratio"] = viewMs / plainMs;
}
BENCHMARK(BM_DeleteTenThousandTrips)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

KV_BENCHMARK_WIDGETS_MAIN()
