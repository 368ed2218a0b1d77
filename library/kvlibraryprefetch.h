#pragma once
// The library the program starts on, read beside the building of the window: its page check,
// and the rows the table models' first load asks for, each on a thread and a read-only
// connection of its own. The open and the models then take those results instead of doing
// the work again, but only for that file, only when its bytes provably have not changed since
// (the same header and change counter, read under a read lock; the same file, size and
// modification time), and only once. Anything that does not match is done as without it.
// Everything here is called from the GUI thread.
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include <functional>
#include <memory>

class kvStoredRows;

class kvLibraryPrefetch
{
public:
    // A table as a model will load it: all its columns, in the order of sortColumn ascending
    // (none: -1), no filter.
    struct Table
    {
        QString name;
        int sortColumn = -1;
    };

    // Starts the page check and the reads of tables from the library at path (an existing
    // file's canonical path). An earlier start is discarded first.
    static void start(const QString &path, const QList<Table> &tables);
    // Waits for the threads; what they read stays offered. Runs no event loop.
    static void waitForFinished();
    // Waits for the threads and drops what they found: nothing is taken after this.
    static void discard();

    // For the open's page check of db (open on a library, in no write transaction): true when
    // the prefetch found this file's pages sound and the file has not changed since. Holds a
    // read lock on db until its transaction ends (at once when it has none). Taken once.
    static bool pagesSound(QSqlDatabase db);
    // The rows of statement on db's file, when the prefetch read exactly that statement with
    // that record and the file has not changed since; null otherwise. Taken once.
    static std::shared_ptr<kvStoredRows> takeRows(QSqlDatabase db, const QString &statement,
                                                  const QSqlRecord &record);

    // Reads table from the library at path as start() does: a sorted table in up to `parts`
    // ranges of its rows at once, each on a connection of its own, all proven to read the same
    // state of the file, joined into what one read of the statement gives; the statement read
    // whole where that cannot be proven. beforePart(i) runs on part i's thread (i >= 1) before
    // it reads. split tells whether the parts were taken.
    struct Read
    {
        QString statement;
        std::shared_ptr<kvStoredRows> rows;
        bool split = false;
    };
    static Read readTable(const QString &path, const Table &table, int parts,
                          const std::function<void(int)> &beforePart = {});

    // What the open took from the last start: the page check, and how many tables' rows.
    struct Use
    {
        bool pageCheck = false;
        int tables = 0;
    };
    static Use used();
};
