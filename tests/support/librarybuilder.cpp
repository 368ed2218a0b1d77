/*
 * Builds SQLite library files laid out as older schema versions stored them, and the rows a test
 * compares them with afterwards. schema() picks the CREATE statements for a version.
 * buildLibrary() runs them, writes the version into settings and fills records and
 * records_alertbook through insertRows(), with rows from storedTrip() and storedAlert(), all in
 * one transaction opened by withConnection(). expectedTrip() and expectedAlert() start from the
 * same stored row, then fill the columns of later versions and give pitstopinfo in its version 8
 * form. The other helpers run statements or a select on a file, overwrite bytes, build an
 * unrelated database that has a settings table, and hash a file.
 */
#include "support/librarybuilder.h"

#include "library/kvdatabase.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <functional>

namespace kvtest {

namespace {

// records before version 5: 25 columns, copied by position (the old name of the end reading).
const char RecordsV1[] =
    R"(CREATE TABLE "records" ("id" INTEGER PRIMARY KEY NOT NULL, "sortid" INTEGER, "date" VARCHAR, "number" INTEGER, "type" INTEGER, "starttime" VARCHAR, "endtime" VARCHAR, "duration" VARCHAR, "startkm" FLOAT, "endkm" FLOAT, "distance" FLOAT, "zipfrom" VARCHAR, "streetfrom" VARCHAR, "locationfrom" VARCHAR, "zipto" VARCHAR, "streetto" VARCHAR, "locationto" VARCHAR, "visitaddress" TEXT, "pitstopinfo" VARCHAR, "routevia" TEXT, "remarks" TEXT, "startgps" VARCHAR, "stopgps" VARCHAR, "direction" INTEGER, "speed" INTEGER)";
// RecordsV5 has the same columns as RecordsV1, with endkm renamed finishkm. Neither text closes
// its column list; schema() appends the ")".
const char RecordsV5[] =
    R"(CREATE TABLE "records" ("id" INTEGER PRIMARY KEY  NOT NULL ,"sortid" INTEGER,"date" VARCHAR,"number" INTEGER,"type" INTEGER,"starttime" VARCHAR, "endtime" VARCHAR,"duration" VARCHAR,"startkm" FLOAT,"finishkm" FLOAT,"distance" FLOAT, "zipfrom" VARCHAR,"streetfrom" VARCHAR,"locationfrom" VARCHAR,"zipto" VARCHAR,"streetto" VARCHAR,"locationto" VARCHAR,"visitaddress" TEXT,"pitstopinfo" VARCHAR,"routevia" TEXT,"remarks" TEXT, "startgps" VARCHAR, "stopgps" VARCHAR,"direction" INTEGER, "speed" INTEGER)";
// Left open so that schema() can append the alert columns of later versions before closing the
// list.
const char AlertsV1[] =
    R"(CREATE TABLE "records_alertbook" ("id" INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL , "date" VARCHAR, "number" INTEGER, "time" VARCHAR, "type" VARCHAR, "speed" INTEGER, "info" VARCHAR, "street" VARCHAR, "location" VARCHAR, "direction" INTEGER, "gps" VARCHAR, "amplitude" VARCHAR)";
const char SmartV1[] =
    R"(CREATE TABLE "smartcollections" ("id" INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL , "name" VARCHAR))";

QStringList schema(int version)
{
    QStringList s;
    // From version 7 on, the program's current CREATE statements are used as they stand.
    if (version >= 7) {
        s << QString::fromLatin1(kvdb::CreateRecords)
          << QString::fromLatin1(kvdb::CreateRecordsAlertbook);
    } else {
        const QString records = QString::fromLatin1(version >= 5 ? RecordsV5 : RecordsV1);
        QString alerts = QString::fromLatin1(AlertsV1);
        // For example, version 4 gives alert columns up to amplitude, then sortid and refid.
        if (version >= 3)
            alerts += QStringLiteral(", \"sortid\" INTEGER");
        if (version >= 4)
            alerts += QStringLiteral(", \"refid\" INTEGER");
        if (version >= 6)
            alerts += QStringLiteral(", \"tz_correction\" INTEGER");
        s << records + QStringLiteral(")") << alerts + QStringLiteral(")");
        // In records, tz_correction comes through ALTER TABLE, so it lands after speed, whereas in
        // alerts it is part of the CREATE.
        if (version >= 6)
            s << QStringLiteral(R"(ALTER TABLE "records" ADD COLUMN "tz_correction" INTEGER)");
    }
    s << QString::fromLatin1(kvdb::CreateCollections)
      << QString::fromLatin1(kvdb::CreateCollectionsRecords)
      << (version >= 2 ? QString::fromLatin1(kvdb::CreateSmartCollections)
                       : QString::fromLatin1(SmartV1))
      << QString::fromLatin1(kvdb::CreateSmartFilters) << QString::fromLatin1(kvdb::CreateSettings);
    // Only files at the current schema version or later get the sort index; files of older
    // versions are built without it.
    if (version >= kvdb::SchemaVersion)
        s << QString::fromLatin1(kvdb::CreateRecordsSortIndex);
    return s;
}

QString pitstop(int i, bool current)
{
    // Cycles through four forms by i % 4: NULL, one entry, empty, and an already grouped value.
    // The grouped value is the same in both forms.
    switch (i % 4) {
    case 0:
        return QString(); // NULL
    case 1:
        return current ? QStringLiteral("(5,073000,000500,Town,Main street)")
                       : QStringLiteral("5:073000:000500:Town:Main street");
    case 2:
        return current ? QStringLiteral("()") : QStringLiteral("");
    default:
        return QStringLiteral("(already,grouped)");
    }
}

QVariant nullText()
{
    // A null QVariant typed as QString. Bound, it stores SQL NULL.
    return QVariant(QMetaType::fromType<QString>());
}

// Trip i as stored by a library of that version (current column names).
QVariantMap storedTrip(int i, int version)
{
    QVariantMap m;
    // The ids step by 3 so they never equal sortid. For example, i = 2 gives id 106, sortid 3,
    // date "20240303" and starttime "073002".
    m["id"] = 100 + 3 * i;
    m["sortid"] = i + 1;
    m["date"] = QStringLiteral("2024%1%2")
                    .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
                    .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
    m["number"] = 1 + i % 5;
    m["type"] = i % 3;
    m["starttime"] = QStringLiteral("0730%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    m["endtime"] = QStringLiteral("0815%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    m["duration"] = QStringLiteral("004500");
    m["startkm"] = 1000.5 + i;
    m["finishkm"] = 1012.75 + i;
    m["distance"] = 12.25;
    m["zipfrom"] = QStringLiteral("1011AB");
    m["streetfrom"] = QStringLiteral("Street %1").arg(i);
    m["locationfrom"] = QStringLiteral("Amsterdam");
    m["zipto"] = QStringLiteral("3011CD");
    m["streetto"] = QStringLiteral("Quay %1").arg(i);
    m["locationto"] = QStringLiteral("Rotterdam");
    m["visitaddress"] = QStringLiteral("Visit %1").arg(i);
    // From version 8 on, the stored pitstop already has the current parenthesised form.
    const QString p = pitstop(i, version >= 8);
    m["pitstopinfo"] = p.isNull() ? nullText() : QVariant(p);
    m["routevia"] = QStringLiteral("(073500,Utrecht,A2,85500000,110880000,NL)");
    // Odd i get a remark; even i get NULL.
    m["remarks"] = i % 2 ? QVariant(QStringLiteral("Remark %1").arg(i)) : nullText();
    m["startgps"] = QStringLiteral("%1:85500000").arg(110880000 + i);
    m["stopgps"] = QStringLiteral("%1:85600000").arg(110880000 + i);
    m["direction"] = i % 360;
    m["speed"] = 50 + i % 80;
    // Keys for columns the table lacks do no harm, because insertRows() binds only the table's own
    // columns.
    if (version >= 6)
        m["tz_correction"] = 1 + i % 2;
    if (version >= 7) {
        m["countryfrom"] = QStringLiteral("NL");
        m["countryto"] = QStringLiteral("BE");
    }
    return m;
}

QVariantMap storedAlert(int i, int version)
{
    QVariantMap m;
    m["id"] = 10 + 2 * i;
    m["date"] = QStringLiteral("20240301");
    m["number"] = 1 + i % 3;
    m["time"] = QStringLiteral("1200%1").arg(i % 60, 2, 10, QLatin1Char('0'));
    m["type"] = i % 2 ? QStringLiteral("9") : QStringLiteral("3");
    m["speed"] = 80 + i % 40;
    m["info"] = i % 2 ? QStringLiteral("2") : QStringLiteral("24.150");
    m["street"] = QStringLiteral("Road %1").arg(i);
    m["location"] = QStringLiteral("Utrecht");
    m["direction"] = (i * 7) % 360;
    m["gps"] = QStringLiteral("%1:85500000").arg(110880000 + i);
    m["amplitude"] = QStringLiteral("%1").arg(i % 10);
    if (version >= 3)
        m["sortid"] = 1000 - i; // numbered already; the upgrade keeps it
    if (version >= 4)
        m["refid"] = i % 3 ? QVariant(100 + 3 * i) : QVariant(-1);
    if (version >= 6)
        m["tz_correction"] = 2;
    if (version >= 7)
        m["country"] = QStringLiteral("DE");
    return m;
}

bool insertRows(QSqlDatabase db, const QString &table, int count,
                const std::function<QVariantMap(int)> &row)
{
    QStringList columns;
    {
        QSqlQuery info(db);
        info.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        while (info.next())
            columns << info.value(1).toString();
    }
    QStringList marks;
    QStringList quotedColumns;
    for (const QString &c : columns) {
        marks << QStringLiteral("?");
        quotedColumns << QLatin1Char('"') + c + QLatin1Char('"');
    }
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                       .arg(table, quotedColumns.join(','), marks.join(','))))
        return false;
    for (int i = 0; i < count; ++i) {
        const QVariantMap values = row(i);
        for (int c = 0; c < columns.size(); ++c) {
            // Tables older than version 5 name the end reading endkm, but the maps always use
            // finishkm.
            const QString name = columns.at(c) == QLatin1String("endkm")
                                     ? QStringLiteral("finishkm")
                                     : columns.at(c);
            q.bindValue(c, values.value(name, nullText()));
        }
        // Stops at the first failing row. The caller's transaction then rolls back every row
        // already inserted.
        if (!q.exec()) {
            qWarning("builder: %s", qPrintable(q.lastError().text()));
            return false;
        }
    }
    return true;
}

template<typename Fn>
bool withConnection(const QString &path, Fn fn)
{
    // A fresh connection name on each call keeps these connections apart from the program's own
    // and from each other.
    const QString name = QStringLiteral("kvtest_builder_") + QUuid::createUuid().toString();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            ok = db.transaction() && fn(db);
            // Commits only when fn succeeded. Otherwise it rolls back and reports false whatever
            // the rollback returns.
            ok = ok ? db.commit() : (db.rollback(), false);
            db.close();
        }
    }
    // Called after the block, once the QSqlDatabase copy is gone, so Qt does not find the
    // connection still in use.
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

bool buildLibrary(const QString &path, int version, LibraryContent content)
{
    return withConnection(path, [&](QSqlDatabase db) {
        // Any failing schema statement stops the build and rolls the whole file back.
        for (const QString &sql : schema(version)) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                qWarning("builder: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                return false;
            }
        }
        QSqlQuery s(db);
        s.prepare(QStringLiteral("INSERT INTO settings VALUES(?,?)"));
        s.addBindValue(QStringLiteral("dbversion"));
        s.addBindValue(version);
        if (!s.exec())
            return false;
        QSqlQuery smart(db);
        // Every built file has one smart collection, id 1, named 'Work'.
        if (!smart.exec(
                QStringLiteral("INSERT INTO smartcollections (id, name) VALUES (1, 'Work')")))
            return false;
        return insertRows(db, QStringLiteral("records"), content.trips,
                          [version](int i) { return storedTrip(i, version); }) &&
               insertRows(db, QStringLiteral("records_alertbook"), content.alerts,
                          [version](int i) { return storedAlert(i, version); });
    });
}

QVariantMap expectedTrip(int i, int fromVersion)
{
    QVariantMap m = storedTrip(i, fromVersion);
    // Whatever the source version, pitstopinfo is expected in its current form.
    m["pitstopinfo"] = [&]() -> QVariant {
        const QString p = pitstop(i, true);
        return p.isNull() ? nullText() : QVariant(p);
    }();
    // Columns added by later versions are expected as an untyped null (tz_correction) or as empty
    // text (the countries).
    if (fromVersion < 6)
        m["tz_correction"] = QVariant();
    if (fromVersion < 7) {
        m["countryfrom"] = QStringLiteral("");
        m["countryto"] = QStringLiteral("");
    }
    return m;
}

QVariantMap expectedAlert(int i, int fromVersion)
{
    QVariantMap m = storedAlert(i, fromVersion);
    // For example, alert 0 gets sortid 1.
    if (fromVersion < 3)
        m["sortid"] = i + 1; // numbered in storage order
    if (fromVersion < 4)
        m["refid"] = QVariant();
    if (fromVersion < 6)
        m["tz_correction"] = QVariant();
    if (fromVersion < 7)
        m["country"] = QStringLiteral("");
    return m;
}

bool execOnFile(const QString &path, const QStringList &statements)
{
    // All the statements run in one transaction, so a failing one undoes those before it.
    return withConnection(path, [&](QSqlDatabase db) {
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            if (!q.exec(sql)) {
                qWarning("execOnFile: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
                return false;
            }
        }
        return true;
    });
}

// Each row comes back as its values joined with ':', for example "1:Work", with NULL as empty
// text. A select that fails gives an empty list, just as a select with no rows does.
QStringList rowsOnFile(const QString &path, const QString &select)
{
    QStringList rows;
    withConnection(path, [&](QSqlDatabase db) {
        QSqlQuery q(db);
        if (!q.exec(select)) {
            qWarning("rowsOnFile: %s: %s", qPrintable(select), qPrintable(q.lastError().text()));
            return false;
        }
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char(':'));
        }
        return true;
    });
    return rows;
}

bool damageFile(const QString &path, qint64 offset, int size)
{
    // A fixed seed writes the same bytes on every run.
    QRandomGenerator random(4096);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &b : bytes)
        b = char(random.bounded(256));
    QFile f(path);
    // Writes nothing and returns false when the file is shorter than offset + size.
    return f.open(QIODevice::ReadWrite) && f.size() >= offset + size && f.seek(offset) &&
           f.write(bytes) == size;
}

bool buildForeignFile(const QString &path)
{
    // The file has a settings table with a dbversion row, but its records table has unrelated
    // columns.
    return execOnFile(path,
                      {QStringLiteral("CREATE TABLE settings (name VARCHAR, value VARCHAR)"),
                       QStringLiteral("INSERT INTO settings VALUES ('dbversion', '1')"),
                       QStringLiteral("CREATE TABLE records (title VARCHAR, done INTEGER)"),
                       QStringLiteral("INSERT INTO records VALUES ('milk', 0), ('bread', 1)")});
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // SHA-256 of the whole content. An unreadable file gives an empty array, which matches no real
    // hash.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace kvtest
