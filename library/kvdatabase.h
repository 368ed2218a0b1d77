#pragma once
// The library file: its seven tables, the key/value settings table, opening and checking a
// file, and reading rows. Every function takes the connection last, builds one statement on
// it and reports no SQL error: a failed statement leaves the function's default result.
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QVariant>

class QWidget;

// One row of a table: column index (position in the result, for "SELECT *" the table's
// column order) → value as the SQLite driver delivers it.
using RecordRow = QHash<int, QVariant>;

namespace kvdb {

inline constexpr int SchemaVersion = 8;

// How long a statement on the library's main connection, the GUI thread's, waits for another
// connection's lock before it fails: a frame or two, so the window never stands still behind
// another program. Worker threads wait longer, on connections of their own.
inline constexpr int WindowLockWaitMs = 30;

// Statement texts of the current schema, exactly as stored files have always been created.
inline constexpr char CreateRecords[] =
    R"(CREATE TABLE "records" ("id" INTEGER PRIMARY KEY  NOT NULL ,"sortid" INTEGER,"date" VARCHAR,"number" INTEGER,"type" INTEGER,"starttime" VARCHAR, "endtime" VARCHAR,"duration" VARCHAR,"startkm" FLOAT,"finishkm" FLOAT,"distance" FLOAT, "zipfrom" VARCHAR,"streetfrom" VARCHAR,"locationfrom" VARCHAR,"countryfrom" VARCHAR,"zipto" VARCHAR,"streetto" VARCHAR,"locationto" VARCHAR,"countryto" VARCHAR,"visitaddress" TEXT,"pitstopinfo" VARCHAR,"routevia" TEXT,"remarks" TEXT, "startgps" VARCHAR, "stopgps" VARCHAR,"direction" INTEGER, "speed" INTEGER,"tz_correction" INTEGER))";
inline constexpr char CreateRecordsAlertbook[] =
    R"(CREATE TABLE "records_alertbook" ("id" INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL , "date" VARCHAR,"number" INTEGER, "time" VARCHAR, "type" VARCHAR,"speed" INTEGER,"info" VARCHAR,"street" VARCHAR, "location" VARCHAR,"country" VARCHAR,"direction" INTEGER,"gps" VARCHAR, "amplitude" VARCHAR, "sortid" INTEGER, "refid" INTEGER,"tz_correction" INTEGER))";
inline constexpr char CreateCollections[] =
    R"(CREATE TABLE "collections" ("id" INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL , "name" VARCHAR, "sortid" INTEGER))";
inline constexpr char CreateCollectionsRecords[] =
    R"(CREATE TABLE "collections_records" ("id" INTEGER, "collectionid" INTEGER))";
inline constexpr char CreateSmartCollections[] =
    R"(CREATE TABLE "smartcollections" ("id" INTEGER PRIMARY KEY  AUTOINCREMENT  NOT NULL , "name" VARCHAR, "type" INTEGER))";
inline constexpr char CreateSmartFilters[] =
    R"(CREATE TABLE "smartfilters" ("id" INTEGER, "column" VARCHAR, "operator" INTEGER,"operatortype" INTEGER,"value" VARCHAR, "index" INTEGER))";
inline constexpr char CreateSettings[] =
    R"(CREATE TABLE "settings" ("name" VARCHAR PRIMARY KEY NOT NULL , "value" VARCHAR))";

// Files of this release carry it; opening adds it to older ones (record order without a sort).
inline constexpr char CreateRecordsSortIndex[] =
    R"(CREATE INDEX IF NOT EXISTS "records_sortid" ON "records" ("sortid"))";

// Table names in the order a file is checked for them.
inline const QStringList TableNames = {
    "records",          "records_alertbook", "collections", "collections_records",
    "smartcollections", "smartfilters",      "settings"};

// The fields besides "id" that make a stored trip or alert that trip or alert
// (kvTableModel::setRowIdentity): the date and time the unit recorded. Another program may
// renumber a row or change its other fields; a row under the same id with another date or
// time is another trip. Both tables number their rows in "sortid".
inline const QStringList TripIdentityFields = {"date", "starttime"};
inline const QStringList AlertIdentityFields = {"date", "time"};
inline constexpr char RowNumberField[] = "sortid";

// Settings keys of a library.
inline constexpr char KeyDbVersion[] = "dbversion";
inline constexpr char KeyMatchedId[] = "korvanedevice_matchedid";
inline constexpr char KeyLmVersion[] = "korvanedevice_lmversion";
inline constexpr char KeyQxVersion[] = "korvanedevice_qxversion";
inline constexpr char KeyTrelleHwVersion[] = "korvanetrelle_hwversion";
inline constexpr char KeyLastChecksum[] = "korvanedevice_lastchecksum";
inline constexpr char KeyOwnerName[] = "korvanedevice_ownername";
inline constexpr char KeyOwnerCarBrand[] = "korvanedevice_ownercarbrand";
inline constexpr char KeyOwnerCarType[] = "korvanedevice_ownercartype";
inline constexpr char KeyOwnerLicense[] = "korvanedevice_ownerlicense";
inline constexpr char KeyRegistered[] = "korvanedevice_registered";

// The CREATE statement of one of the seven tables; an empty text for any other name.
QString createStatement(const QString &table);

// Why a library file was not opened.
enum class OpenFailure {
    None,       // open and ready
    InUse,      // another program holds the file
    Corrupted,  // SQLite finds its pages damaged, or it has no schema version: no library
    Unreadable, // it could not be opened or brought to the current schema
};

} // namespace kvdb

// Opens (or creates) the library at path as the default connection, checks it and upgrades it.
// A new file is made for its owner alone. False when the file cannot be opened, is damaged or
// held by another program (after telling the user) or the upgrade failed; the file is then
// left as it was and the connection closed.
// userTold (when given) is set when the user was already told why the file was refused.
bool openDatabase(const QString &path, bool *userTold = nullptr);
// Opens the existing library at path as openDatabase does, on the connection of that name (the
// default connection when empty), and tells the user nothing; a file that does not exist is
// not made. Returns why it failed (the connection is closed then), or OpenFailure::None.
kvdb::OpenFailure openLibraryFile(const QString &path, const QString &connectionName = {});
// Creates a new library at path (which must not exist) on the connection of that name, with
// every table and the current schema version, made for its owner alone, and tells the user
// nothing. False when it could not be made; nothing is left at path then. The connection stays
// open on success.
bool createLibraryOn(const QString &path, const QString &connectionName);
// SQLite's own check of the file's pages and records, stopping at the first fault. A file
// that is no database at all fails here too; error (when given) tells why a statement failed.
bool checkPages(QSqlDatabase db, QSqlError *error = nullptr);
// True when SQLite finds the file's pages sound and it has a "dbversion" of 1 or more; creates
// missing tables (not in a file of a newer schema). Tells the user the file is damaged, or in
// use by another program, and returns false otherwise.
bool checkDatabase(QSqlDatabase db);
// Tells the user that the library at path cannot be used: in use by another program, or
// damaged (OpenFailure::Corrupted).
void tellLibraryUnusable(const QString &path, kvdb::OpenFailure failure);
// The text that tells the user another program holds the library at path.
QString libraryInUseText(const QString &path);
// Whether a failed statement met the file held by another connection (SQLite's busy or locked
// codes) rather than a damaged one.
bool heldByAnother(const QSqlError &error);
// Whether a failed statement found the file damaged or no database at all (SQLite's corrupt or
// not-a-database codes). Only this is damage; a lock, a full disk or a read error is not.
bool damagedFile(const QSqlError &error);
// Whether another connection holds the write lock of db's file at this moment (or locks it
// against readers); asked on a connection of its own, without waiting.
bool writeLockHeldElsewhere(const QSqlDatabase &db);
// After a change or a read of the open library failed (with error, when the caller has it):
// when another connection holds the file, tells the user who (libraryHeldText: nothing is wrong
// with the change, it can be tried again once that one is done) and returns true. False, with
// nothing told, otherwise.
bool tellIfLibraryBusy(QWidget *parent, const QSqlError &error = QSqlError());
// Begins a transaction that reads before it writes, taking the file's write lock at once (waiting
// for another connection's as db's lock wait says): a change after a read in a transaction begun
// the usual way fails at once, without waiting, when another connection holds that lock. On a
// failure error (when given) tells why.
bool beginWriteTransaction(QSqlDatabase db, QSqlError *error = nullptr);
// Commits db's transaction by a statement of its own: the driver's commit() drops SQLite's code
// from its error, and a reader of another program that keeps the commit waiting shows only
// there. On a failure error (when given) tells why; the transaction is still open then.
bool commitTransaction(QSqlDatabase db, QSqlError *error = nullptr);
// That box (with libraryHeldText), and the text for another program.
void tellLibraryBusy(QWidget *parent);
QString libraryBusyText();
// Who holds the library when a statement of the window met its lock: the window's own import or
// a save of its own still running (kvOwnWrites), or else another program.
QString libraryHeldText();
// Creates the tables of a group: "records" (records, records_alertbook), "collections",
// "collections_records", "smartcollections" (smartcollections, smartfilters), "settings".
void createTables(const QString &group, QSqlDatabase db);
// Creates one of the seven tables by its exact name.
void createTable(const QString &table, QSqlDatabase db);

// The value of a settings key; the empty text when the key has no row (or it could not be read).
QVariant getSetting(const QVariant &key, QSqlDatabase db);
// The same, telling a failed read apart from a key without a row: false when the statement
// failed (another program holding the file, say); error (when given) then tells why and *value
// is left alone.
bool readSetting(const QVariant &key, QSqlDatabase db, QVariant *value, QSqlError *error = nullptr);
// Replaces the key's value atomically (a null value stores NULL). False when it failed; error
// (when given) then tells why.
bool setSetting(const QVariant &key, const QVariant &value, QSqlDatabase db,
                QSqlError *error = nullptr);

namespace kvdb {
// Whether a library belongs to a device: it does, it belongs to another device (or to none),
// or that could not be read (Unread: another program holds the file, say), which is neither.
enum class DeviceMatch { Belongs, Differs, Unread };
} // namespace kvdb

// Whether the library belongs to the device with this identity; fills in a missing matched id
// from the identity keys older releases stored (when that cannot be stored now, it is derived
// again next time). error (when given) tells why a read failed.
kvdb::DeviceMatch matchDevice(const QVariant &identity, QSqlDatabase db,
                              QSqlError *error = nullptr);
// matchDevice() is Belongs.
bool deviceMatches(const QVariant &identity, QSqlDatabase db);

// Every row of one of the library tables in sortid order, limited by filter (a condition built
// by this program, never user text) when it is not empty.
QList<RecordRow> readRecords(const QString &table, const QString &filter, QSqlDatabase db);
