#include "library/kvupgrade.h"

#include "library/kvdatabase.h"
#include "library/kvprompt.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <functional>

namespace {

// The records layout of versions 5 and 6 (tz_correction is added by step 6).
const char CreateRecordsV5[] =
    R"(CREATE TABLE "records" ("id" INTEGER PRIMARY KEY  NOT NULL ,"sortid" INTEGER,"date" VARCHAR,"number" INTEGER,"type" INTEGER,"starttime" VARCHAR, "endtime" VARCHAR,"duration" VARCHAR,"startkm" FLOAT,"finishkm" FLOAT,"distance" FLOAT, "zipfrom" VARCHAR,"streetfrom" VARCHAR,"locationfrom" VARCHAR,"zipto" VARCHAR,"streetto" VARCHAR,"locationto" VARCHAR,"visitaddress" TEXT,"pitstopinfo" VARCHAR,"routevia" TEXT,"remarks" TEXT, "startgps" VARCHAR, "stopgps" VARCHAR,"direction" INTEGER, "speed" INTEGER))";

// The first statement error of the upgrade running on this thread: it tells the caller whether
// the step failed on the file's lock (another program at the file) or on the file itself.
thread_local QSqlError *t_firstError = nullptr;

// Notes the error of a failed statement as the upgrade's first, unless one was noted already;
// always false, for the caller to return.
bool noteFailure(const QSqlError &error)
{
    if (t_firstError && !t_firstError->isValid())
        *t_firstError = error;
    return false;
}

bool exec(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    const bool ok = q.exec(sql);
    if (!ok) {
        qWarning("library upgrade: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        noteFailure(q.lastError());
    }
    q.finish();
    return ok;
}

QString quoted(const QString &identifier)
{
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// Column names of a table in their stored order (empty when the table does not exist).
QStringList columnsOf(QSqlDatabase db, const QString &table)
{
    QStringList names;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted(table)))) {
        while (q.next())
            names << q.value(1).toString();
    } else {
        noteFailure(q.lastError());
    }
    q.finish();
    return names;
}

qint64 rowCount(QSqlDatabase db, const QString &table)
{
    QSqlQuery q(db);
    qint64 n = -1;
    if (q.exec(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table))) && q.next())
        n = q.value(0).toLongLong();
    else
        noteFailure(q.lastError());
    q.finish();
    return n;
}

// Adds a column unless the table already has it (tables created by the open check of an old
// file already have the current layout).
bool addColumn(QSqlDatabase db, const QString &table, const QString &column)
{
    if (columnsOf(db, table).contains(column))
        return true;
    return exec(
        db,
        QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 INTEGER").arg(quoted(table), quoted(column)));
}

// Rebuilds a table in a new layout: renames it, creates the new one, copies every row with the
// given source expressions (one per new column, "" for an old column by position "#n") and
// drops the old table only when the copy holds every row.
bool rebuild(QSqlDatabase db, const QString &table, const QString &createSql,
             int expectedOldColumns, const QStringList &sourceColumns)
{
    const QStringList old = columnsOf(db, table);
    if (old.size() != expectedOldColumns) {
        qWarning("library upgrade: table %s has %d columns, expected %d", qPrintable(table),
                 int(old.size()), expectedOldColumns);
        return false;
    }
    QStringList select;
    for (const QString &src : sourceColumns) {
        if (src.startsWith(QLatin1Char('#')))
            select << quoted(old.at(src.mid(1).toInt()));
        else
            select << src;
    }
    const QString temp = QStringLiteral("__temp__") + table;
    const qint64 before = rowCount(db, table);
    return before >= 0 &&
           exec(db,
                QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(quoted(table), quoted(temp))) &&
           exec(db, createSql) &&
           exec(db, QStringLiteral("INSERT INTO %1 SELECT %2 FROM %3")
                        .arg(quoted(table), select.join(QLatin1Char(',')), quoted(temp))) &&
           rowCount(db, table) == before &&
           exec(db, QStringLiteral("DROP TABLE %1").arg(quoted(temp)));
}

// The column names a CREATE TABLE statement of this file declares, in order.
QStringList declaredColumns(const QString &createSql)
{
    QStringList names;
    const QString body = createSql.mid(createSql.indexOf(QLatin1Char('(')) + 1);
    for (const QString &part : body.split(QLatin1Char(','))) {
        const QString t = part.trimmed();
        if (t.startsWith(QLatin1Char('"')))
            names << t.section(QLatin1Char('"'), 1, 1);
    }
    return names;
}

// Whether a table already has exactly one of the layouts a later step produces. A step may
// skip its rebuild only then: the steps after it copy columns by position.
bool hasLayout(QSqlDatabase db, const QString &table, const QList<QStringList> &layouts)
{
    return layouts.contains(columnsOf(db, table));
}

QStringList positions(int from, int to)
{
    QStringList l;
    for (int i = from; i <= to; ++i)
        l << QStringLiteral("#%1").arg(i);
    return l;
}

bool step2(QSqlDatabase db)
{
    return addColumn(db, QStringLiteral("smartcollections"), QStringLiteral("type"));
}

bool step3(QSqlDatabase db)
{
    kvprompt::Progress progress(
        QCoreApplication::translate("kvUpgrade", "Converting database to latest version.."));
    if (!addColumn(db, QStringLiteral("records_alertbook"), QStringLiteral("sortid")))
        return false;
    // Numbered in the order the alerts were stored.
    QList<qint64> ids;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id FROM records_alertbook ORDER BY rowid")))
            return noteFailure(q.lastError());
        while (q.next())
            ids << q.value(0).toLongLong();
    }
    const qsizetype n = ids.size();
    progress.setRange(0, 100);
    progress.show();
    int shown = 0;
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("UPDATE records_alertbook SET sortid=? WHERE id=?")))
        return noteFailure(update.lastError());
    for (qsizetype k = 1; k <= n; ++k) {
        const double p = double(k) / double(n) * 100.0;
        if (shown + 5 < p) {
            shown = int(p);
            progress.setValue(shown);
        }
        update.bindValue(0, qint64(k));
        update.bindValue(1, ids.at(k - 1));
        if (!update.exec())
            return noteFailure(update.lastError());
    }
    update.finish();
    progress.close();
    return true;
}

bool step4(QSqlDatabase db)
{
    return addColumn(db, QStringLiteral("records_alertbook"), QStringLiteral("refid"));
}

bool step5(QSqlDatabase db)
{
    // A records table created by the open check already has a later layout.
    const QStringList v5 = declaredColumns(QString::fromLatin1(CreateRecordsV5));
    const QStringList v6 = v5 + QStringList{QStringLiteral("tz_correction")};
    if (hasLayout(db, QStringLiteral("records"),
                  {v5, v6, declaredColumns(QString::fromLatin1(kvdb::CreateRecords))}))
        return true;
    return rebuild(db, QStringLiteral("records"), QString::fromLatin1(CreateRecordsV5), 25,
                   positions(0, 24));
}

bool step6(QSqlDatabase db)
{
    return addColumn(db, QStringLiteral("records"), QStringLiteral("tz_correction")) &&
           addColumn(db, QStringLiteral("records_alertbook"), QStringLiteral("tz_correction"));
}

bool step7(QSqlDatabase db)
{
    const QString empty = QStringLiteral("''");
    if (!hasLayout(db, QStringLiteral("records"),
                   {declaredColumns(QString::fromLatin1(kvdb::CreateRecords))})) {
        const QStringList src = positions(0, 13) + QStringList{empty} + positions(14, 16) +
                                QStringList{empty} + positions(17, 25);
        if (!rebuild(db, QStringLiteral("records"), QString::fromLatin1(kvdb::CreateRecords), 26,
                     src))
            return false;
    }
    if (!hasLayout(db, QStringLiteral("records_alertbook"),
                   {declaredColumns(QString::fromLatin1(kvdb::CreateRecordsAlertbook))})) {
        const QStringList src = positions(0, 8) + QStringList{empty} + positions(9, 14);
        if (!rebuild(db, QStringLiteral("records_alertbook"),
                     QString::fromLatin1(kvdb::CreateRecordsAlertbook), 15, src))
            return false;
    }
    return true;
}

bool step8(QSqlDatabase db)
{
    // Old pit-stop texts hold one stop's fields joined by ":"; the current form is a group.
    QList<QPair<qint64, QString>> changes;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT id, pitstopinfo FROM records WHERE pitstopinfo IS NOT "
                                   "NULL ORDER BY sortid")))
            return noteFailure(q.lastError());
        while (q.next()) {
            QString t = q.value(1).toString();
            if (t.startsWith(QLatin1Char('(')))
                continue;
            t.replace(QLatin1Char(':'), QLatin1Char(','));
            changes.append({q.value(0).toLongLong(), QLatin1Char('(') + t + QLatin1Char(')')});
        }
    }
    QSqlQuery update(db);
    if (!update.prepare(QStringLiteral("UPDATE records SET pitstopinfo = ? WHERE  id = ?")))
        return noteFailure(update.lastError());
    for (const auto &c : changes) {
        update.bindValue(0, c.second);
        update.bindValue(1, c.first);
        if (!update.exec())
            return noteFailure(update.lastError());
    }
    update.finish();
    return true;
}

bool upgradeSteps(QSqlDatabase db)
{
    bool ok = false;
    const int v = getSetting(QString::fromLatin1(kvdb::KeyDbVersion), db).toInt(&ok);
    // Below version 1 there is no library to upgrade.
    if (!ok || v < 1)
        return false;
    if (v >= kvdb::SchemaVersion)
        return true;
    // One savepoint around all steps: inside the caller's transaction it nests, alone it is the
    // transaction, and a failed step takes every earlier one back with it.
    if (!exec(db, QStringLiteral("SAVEPOINT kv_upgrade")))
        return false;
    const std::function<bool(QSqlDatabase)> steps[] = {step2, step3, step4, step5,
                                                       step6, step7, step8};
    bool done = true;
    for (int version = v + 1; done && version <= kvdb::SchemaVersion; ++version) {
        QSqlError versionError;
        done = steps[version - 2](db) &&
               (setSetting(QString::fromLatin1(kvdb::KeyDbVersion), version, db, &versionError) ||
                noteFailure(versionError));
        if (!done)
            qWarning("library upgrade: step %d failed; the file stays at version %d", version, v);
    }
    if (!done)
        exec(db, QStringLiteral("ROLLBACK TO kv_upgrade"));
    if (!exec(db, QStringLiteral("RELEASE kv_upgrade"))) {
        // Alone, the release is the commit: when it fails nothing may stay pending.
        exec(db, QStringLiteral("ROLLBACK"));
        return false;
    }
    return done;
}

} // namespace

bool upgradeDatabase(QSqlDatabase db, QSqlError *error)
{
    QSqlError first;
    t_firstError = &first;
    const bool done = upgradeSteps(db);
    t_firstError = nullptr;
    if (error)
        *error = first;
    return done;
}
