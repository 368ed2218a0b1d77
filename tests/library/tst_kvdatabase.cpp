/*
 * Tests of the library database layer: openDatabase on new, old, damaged, newer, locked and
 * read-only files, and the settings, device-matching and record-reading helpers that work on the
 * opened default connection. Each test builds its own file in a temporary directory with the
 * support helpers, opens it, then checks the result through plain SQL or a second connection named
 * "other program". init installs a prompt answerer that records every box instead of showing it,
 * so tests can count boxes in m_asked. cleanup removes that answerer and closes the default
 * connection so the next test starts with nothing open.
 */
#include "library/kvdatabase.h"
#include "library/kvprompt.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <unistd.h>

using namespace kvtest;

namespace {

// Returns the CREATE text of every user table ordered by name, skipping SQLite's internal sqlite_
// tables; a failed query gives an empty list rather than an error.
QStringList sqlOfTables(QSqlDatabase db)
{
    QStringList out;
    QSqlQuery q(db);
    q.exec("SELECT sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
           "ORDER BY name");
    while (q.next())
        out << q.value(0).toString();
    return out;
}

// Counts the settings rows with this name, so duplicates and NULL-valued rows can be told apart
// from missing ones; the name is bound, never spliced into the SQL.
int settingRows(QSqlDatabase db, const QString &key)
{
    QSqlQuery q(db);
    q.prepare("SELECT count(*) FROM settings WHERE name=?");
    q.addBindValue(key);
    q.exec();
    q.next();
    // If the query failed there is no row, the value is invalid and this returns 0.
    return q.value(0).toInt();
}

} // namespace

class TestKvDatabase : public QObject
{
    Q_OBJECT
private:
    // One directory for the whole test object, so every test and data row uses its own file name
    // inside it.
    QTemporaryDir m_dir;
    // Every box openDatabase or the helpers asked for during the current test, in order; init
    // clears it.
    QList<kvPromptRequest> m_asked;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // openDatabase refuses the file after one box with that text and leaves it as it was.
    void refusedAfterOneBox(const QString &file, const QString &text);

private Q_SLOTS:
    void init();
    void cleanup();
    void newLibraryHasCurrentSchema();
    void unusableFilesAreRefused_data();
    void unusableFilesAreRefused();
    void fileHeldByAnotherProgram();
    void missingTableIsCreated();
    void newerVersionIsNotTouched();
    void sortIndexIsAddedOnOpen_data();
    void sortIndexIsAddedOnOpen();
    void indexLeftForLaterBesideAReader();
    void readOnlyFile();
    void settingsRoundTrip();
    void setSettingKeepsOldValueWhenInsertFails();
    void setSettingInsideOuterTransaction();
    void setSettingKeptWaitingByAReader();
    void deviceMatches_data();
    void deviceMatches();
    void readRecordsOrderAndFilter();
};

// Runs before every test and every data row.
void TestKvDatabase::init()
{
    QVERIFY(m_dir.isValid());
    m_asked.clear();
    // The answerer picks 0 for every box without showing anything, so tests never block on a
    // dialog.
    kvprompt::setAnswerer([this](const kvPromptRequest &r) {
        m_asked.append(r);
        return 0;
    });
}

void TestKvDatabase::cleanup()
{
    kvprompt::setAnswerer({});
    // Closing here keeps a file from one test from staying open while the next test opens another.
    QSqlDatabase::database().close();
}

void TestKvDatabase::newLibraryHasCurrentSchema()
{
    const QString file = path("new.kvdl");
    // The file must not exist yet, so openDatabase has to create it from nothing.
    QVERIFY(!QFile::exists(file));
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.isOpen());
    QCOMPARE(db.databaseName(), file);
    QStringList expected;
    for (const QString &t : kvdb::TableNames)
        expected << kvdb::createStatement(t);
    // Both lists are sorted because sqlOfTables orders by table name while TableNames has its own
    // order.
    expected.sort();
    QStringList actual = sqlOfTables(db);
    actual.sort();
    QCOMPARE(actual, expected); // the exact statement texts
    // The version is read back as the string "8", not as an integer.
    QCOMPARE(getSetting("dbversion", db), QVariant(QString("8")));
    QVERIFY(m_asked.isEmpty());
    QSqlQuery q(db);
    QVERIFY(q.exec("PRAGMA synchronous") && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(q.exec("PRAGMA temp_store") && q.next());
    QCOMPARE(q.value(0).toInt(), 2);
}

void TestKvDatabase::unusableFilesAreRefused_data()
{
    // A row either runs statements on a valid version 8 library, writes rawBytes as the whole
    // file, or damages a larger library, chosen in that order by damagedPage and then by whether
    // rawBytes is empty.
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QByteArray>("rawBytes");
    QTest::addColumn<bool>("damagedPage");
    QTest::newRow("no dbversion") << QStringList{"DELETE FROM settings"} << QByteArray() << false;
    QTest::newRow("version 0") << QStringList{"UPDATE settings SET value='0'"} << QByteArray()
                               << false;
    QTest::newRow("version below 0")
        << QStringList{"UPDATE settings SET value='-3'"} << QByteArray() << false;
    QTest::newRow("not a number") << QStringList{"UPDATE settings SET value='eight'"}
                                  << QByteArray() << false;
    QTest::newRow("no settings table")
        << QStringList{"DROP TABLE settings"} << QByteArray() << false;
    // 4096 bytes of one letter, with no database header at all.
    QTest::newRow("not a database") << QStringList() << QByteArray(4096, 'x') << false;
    // The header starts with the SQLite magic text and its terminating NUL, then filler that
    // cannot be a valid header.
    QByteArray header("SQLite format 3");
    header.append('\0');
    header.append(QByteArray(2000, '\x7f'));
    QTest::newRow("damaged header") << QStringList() << header << false;
    // Its settings still read: only a check of the pages finds it.
    QTest::newRow("damaged page of 2000 trips") << QStringList() << QByteArray() << true;
}

void TestKvDatabase::unusableFilesAreRefused()
{
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, rawBytes);
    QFETCH(bool, damagedPage);
    // Spaces in the data tag become underscores so each row gets its own file name.
    const QString file =
        path(QString("bad_%1.kvdl").arg(QTest::currentDataTag()).replace(' ', '_'));
    if (damagedPage) {
        QVERIFY(buildLibrary(file, 8, {2000, 0}));
        QVERIFY(damageFile(file));
    } else if (rawBytes.isEmpty()) {
        QVERIFY(buildLibrary(file, 8, {2, 2}));
        QVERIFY(execOnFile(file, statements));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(rawBytes);
    }
    // Every row, whatever the damage, must end with the same single box naming the file.
    refusedAfterOneBox(file,
                       QString("The database \"%1\" appears to be corrupted and cannot be opened. "
                               "For further help please contact your local Korvane distributor.")
                           .arg(file));
}

void TestKvDatabase::refusedAfterOneBox(const QString &file, const QString &text)
{
    // The hash taken before opening proves the refused file is left byte for byte as it was.
    const QByteArray before = fileHash(file);
    bool told = false;
    QVERIFY(!openDatabase(file, &told));
    QVERIFY(told);
    // Passing false asks for the connection without opening it, so this only checks whether
    // openDatabase left it open.
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
    QCOMPARE(m_asked.size(), 1);
    QCOMPARE(m_asked.first().text, text);
    QCOMPARE(m_asked.first().title, QString("Korvane Desktop"));
    QCOMPARE(m_asked.first().buttons.size(), 1);
    QCOMPARE(m_asked.first().buttons.first().text, QString("Ok"));
    QCOMPARE(fileHash(file), before);
}

void TestKvDatabase::fileHeldByAnotherProgram()
{
    const QString file = path("held.kvdl");
    QVERIFY(buildLibrary(file, 8, {3, 1}));
    {
        // A second, separately named connection plays the other program holding the same file.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery hold(other);
        // An exclusive transaction locks the file against both readers and writers until the
        // rollback.
        QVERIFY(hold.exec("BEGIN EXCLUSIVE"));

        refusedAfterOneBox(file, QString("The database \"%1\" is in use by another program and "
                                         "cannot be opened. Close the other program and try again.")
                                     .arg(file));
        // Failures inside refusedAfterOneBox only return from that helper, so the test stops here
        // instead of going on with a locked file.
        if (QTest::currentTestFailed())
            return;

        // Once the other program lets go, the same file opens as it was.
        QVERIFY(hold.exec("ROLLBACK"));
        // The query and connection are let go inside the block so no handle is still in use when
        // removeDatabase runs below.
        hold.finish();
        other.close();
    }
    QSqlDatabase::removeDatabase("other program");
    QVERIFY(openDatabase(file));
    QCOMPARE(readRecords("records", {}, QSqlDatabase::database()).size(), 3);
    // Still one box: the successful second open must not ask anything.
    QCOMPARE(m_asked.size(), 1);
}

void TestKvDatabase::missingTableIsCreated()
{
    const QString file = path("nofilters.kvdl");
    QVERIFY(buildLibrary(file, 8, {1, 1}));
    // Two tables are dropped from a current library, which openDatabase should recreate without
    // needing an upgrade.
    QVERIFY(execOnFile(file, {"DROP TABLE smartfilters", "DROP TABLE collections_records"}));
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(db.tables().contains("smartfilters"));
    QVERIFY(db.tables().contains("collections_records"));
    // The recreated table must carry exactly the library's own CREATE text, not just the same
    // name.
    QVERIFY(sqlOfTables(db).contains(QString::fromLatin1(kvdb::CreateSmartFilters)));
    QVERIFY(m_asked.isEmpty());
}

void TestKvDatabase::newerVersionIsNotTouched()
{
    const QString file = path("newer.kvdl");
    QVERIFY(buildLibrary(file, 8, {3, 3}));
    // Version 9 is newer than the code knows; the dropped table and index are the kind of gap that
    // openDatabase repairs on a version 8 file.
    QVERIFY(execOnFile(file, {"UPDATE settings SET value='9' WHERE name='dbversion'",
                              "DROP TABLE smartfilters", "DROP INDEX records_sortid"}));
    const QByteArray before = fileHash(file);
    QVERIFY(openDatabase(file)); // refusing it is the caller's task
    QSqlDatabase db = QSqlDatabase::database();
    // Neither the version is lowered nor the missing table created, and after close the hash
    // proves nothing was written.
    QCOMPARE(getSetting("dbversion", db).toInt(), 9);
    QVERIFY(!db.tables().contains("smartfilters"));
    db.close();
    QCOMPARE(fileHash(file), before);
}

void TestKvDatabase::sortIndexIsAddedOnOpen_data()
{
    QTest::addColumn<int>("version");
    // Both an upgrade from version 5 and a current file that lost its index must end up with the
    // index.
    QTest::newRow("upgraded from 5") << 5;
    QTest::newRow("current without the index") << 8;
}

void TestKvDatabase::sortIndexIsAddedOnOpen()
{
    QFETCH(int, version);
    const QString file = path(QString("index%1.kvdl").arg(version));
    QVERIFY(buildLibrary(file, version, {5, 1}));
    // Only the current-version file needs the index dropped by hand.
    if (version == kvdb::SchemaVersion)
        QVERIFY(execOnFile(file, {"DROP INDEX records_sortid"}));
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    // The trip list's order comes from the index, not from a sort of the whole table.
    QSqlQuery plan(db);
    QVERIFY(plan.exec("EXPLAIN QUERY PLAN SELECT * FROM records ORDER BY sortid"));
    QString steps;
    while (plan.next())
        steps += plan.value(3).toString() + QLatin1Char('\n');
    // A TEMP B-TREE step would mean SQLite sorts the rows itself instead of walking the index.
    QVERIFY2(steps.contains("records_sortid") && !steps.contains("TEMP B-TREE"), qPrintable(steps));
    QCOMPARE(readRecords("records", {}, db).size(), 5);
}

// A current library whose index is still missing, opened while another program reads it: the
// index waits for a later open, the library opens at once and without a box.
void TestKvDatabase::indexLeftForLaterBesideAReader()
{
    const QString file = path("reader.kvdl");
    QVERIFY(buildLibrary(file, 8, {4, 1}));
    QVERIFY(execOnFile(file, {"DROP INDEX records_sortid"}));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery read(other);
        // BEGIN plus a SELECT gives this connection a read lock; finish ends the statement but the
        // transaction and its lock stay until the ROLLBACK.
        QVERIFY(read.exec("BEGIN"));
        QVERIFY(read.exec("SELECT count(*) FROM records"));
        read.finish();

        QVERIFY(openDatabase(file));
        QCOMPARE(readRecords("records", {}, QSqlDatabase::database()).size(), 4);
        QVERIFY(m_asked.isEmpty());
        QVERIFY(read.exec("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other program");
    // The count is run on the file after the reader has gone, and shows the index was not built
    // during the first open.
    QCOMPARE(rowsOnFile(file, "SELECT count(*) FROM sqlite_master WHERE name='records_sortid'"),
             QStringList{"0"});
    // With no reader left, opening again builds the index.
    QVERIFY(openDatabase(file));
    QCOMPARE(rowsOnFile(file, "SELECT count(*) FROM sqlite_master WHERE name='records_sortid'"),
             QStringList{"1"});
}

// Root ignores file permissions, so under root the check runs as an unprivileged user.
struct Unprivileged
{
    // True only after the switch succeeded, so the destructor restores root only when it left it.
    bool switched = false;
    Unprivileged()
    {
        // Only a process running as root switches; any other user already has its file permissions
        // enforced.
        if (geteuid() == 0)
            switched = setresuid(65534, 65534, 0) == 0; // the saved id lets us return
    }
    ~Unprivileged()
    {
        if (switched)
            (void)setresuid(0, 0, 0);
    }
};

void TestKvDatabase::readOnlyFile()
{
    // The directory gets write permission for its owner only, so once switched to another user
    // nothing new can be created in it beside the libraries.
    QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::ExeOther));
    const QString current = path("ro8.kvdl");
    const QString old = path("ro4.kvdl");
    QVERIFY(buildLibrary(current, 8, {3, 3}));
    QVERIFY(buildLibrary(old, 4, {3, 3}));
    // Both files become readable by everyone and writable by no one.
    for (const QString &f : {current, old})
        QVERIFY(QFile::setPermissions(f, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                             QFileDevice::ReadOther));
    const QByteArray beforeOld = fileHash(old);
    Unprivileged user;
    // Still root here means the switch failed, and the permission checks would prove nothing.
    if (geteuid() == 0)
        QSKIP("cannot drop root privileges here");

    // A current-version file needs no writes, so it opens and reads even though it is read-only.
    QVERIFY(openDatabase(current));
    QCOMPARE(readRecords("records", {}, QSqlDatabase::database()).size(), 3);

    // An old file that cannot be written cannot be upgraded: refused, unchanged.
    QVERIFY(!openDatabase(old));
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
    QCOMPARE(fileHash(old), beforeOld);
    // The default connection is closed before user goes out of scope and takes root back.
    QSqlDatabase::database().close();
}

void TestKvDatabase::settingsRoundTrip()
{
    QVERIFY(openDatabase(path("settings.kvdl")));
    QSqlDatabase db = QSqlDatabase::database();

    const QVariant missing = getSetting("nokey", db);
    // A missing key gives a string-typed value that is empty but not null, unlike a row holding
    // NULL further down.
    QCOMPARE(missing.metaType(), QMetaType::fromType<QString>());
    QVERIFY(!missing.toString().isNull());
    QVERIFY(missing.toString().isEmpty());

    QVERIFY(setSetting("korvanedevice_ownername", "Anna", db));
    QVERIFY(setSetting("korvanedevice_ownername", "Bert", db));
    QCOMPARE(getSetting("korvanedevice_ownername", db), QVariant(QString("Bert")));
    // Setting the same key twice replaces the value: one row holds it, not two.
    QCOMPARE(settingRows(db, "korvanedevice_ownername"), 1);

    QVERIFY(setSetting("number", 8, db));
    // An integer is read back as the string "8".
    QCOMPARE(getSetting("number", db), QVariant(QString("8")));

    // An invalid QVariant stores a row whose value is NULL, which reads back as a null string.
    QVERIFY(setSetting("korvanedevice_registered", QVariant(), db));
    QCOMPARE(settingRows(db, "korvanedevice_registered"), 1);
    QVERIFY(getSetting("korvanedevice_registered", db).toString().isNull());

    // A key with quotes and SQL in it is only ever a value.
    const QString odd = "x'); DROP TABLE records; --";
    QVERIFY(setSetting(odd, "v", db));
    QCOMPARE(getSetting(odd, db).toString(), QString("v"));
    // The records table still existing shows the key was bound as data and never run as SQL.
    QVERIFY(db.tables().contains("records"));
}

void TestKvDatabase::setSettingKeepsOldValueWhenInsertFails()
{
    QVERIFY(openDatabase(path("trigger.kvdl")));
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(setSetting("korvanedevice_lastchecksum", "A", db));
    QSqlQuery q(db);
    // The trigger fires only on INSERT with value 'B', so it reaches setSetting's own write and
    // leaves other values alone.
    QVERIFY(q.exec("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.value = 'B' "
                   "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    // The failed write must leave "A" in place, so whatever setSetting does before its INSERT has
    // to be undone together with it.
    QVERIFY(!setSetting("korvanedevice_lastchecksum", "B", db));
    QCOMPARE(getSetting("korvanedevice_lastchecksum", db).toString(), QString("A"));
    // Any other value still goes through, so the failed call left no transaction or lock behind.
    QVERIFY(setSetting("korvanedevice_lastchecksum", "C", db));
    QCOMPARE(getSetting("korvanedevice_lastchecksum", db).toString(), QString("C"));
}

void TestKvDatabase::setSettingInsideOuterTransaction()
{
    QVERIFY(openDatabase(path("outer.kvdl")));
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(setSetting("k", "before", db));
    // setSetting runs inside the caller's transaction here and must not commit it.
    QVERIFY(db.transaction());
    QVERIFY(setSetting("k", "inside", db));
    QCOMPARE(getSetting("k", db).toString(), QString("inside"));
    // Rolling back the outer transaction also undoes the setting written inside it.
    QVERIFY(db.rollback());
    QCOMPARE(getSetting("k", db).toString(), QString("before"));
}

// Alone, the value is stored by a commit, which a reader of another program keeps waiting: the
// write is refused, says so, and leaves the old value and no transaction behind.
void TestKvDatabase::setSettingKeptWaitingByAReader()
{
    const QString file = path("waiting.kvdl");
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();
    QVERIFY(setSetting("korvanedevice_ownername", "Anna", db));
    {
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other program");
        other.setDatabaseName(file);
        QVERIFY(other.open());
        QSqlQuery read(other);
        // BEGIN plus a SELECT on settings holds a read lock on the file, and finish keeps the
        // transaction open until the ROLLBACK.
        QVERIFY(read.exec("BEGIN"));
        QVERIFY(read.exec("SELECT value FROM settings"));
        read.finish();

        QSqlError error;
        QVERIFY(!setSetting("korvanedevice_ownername", "Bert", db, &error));
        // heldByAnother must recognise the returned error as the lock held by the other
        // connection.
        QVERIFY(heldByAnother(error));
        QVERIFY(read.exec("ROLLBACK"));
        other.close();
    }
    QSqlDatabase::removeDatabase("other program");
    QCOMPARE(getSetting("korvanedevice_ownername", db).toString(), QString("Anna"));
    // Both the connection and a separate read of the file still show "Anna", so nothing of the
    // failed write reached the file.
    QCOMPARE(rowsOnFile(file, "SELECT value FROM settings WHERE name='korvanedevice_ownername'"),
             QStringList{"Anna"});
    // With the reader gone the same write succeeds and reaches the file.
    QVERIFY(setSetting("korvanedevice_ownername", "Bert", db));
    QCOMPARE(rowsOnFile(file, "SELECT value FROM settings WHERE name='korvanedevice_ownername'"),
             QStringList{"Bert"});
}

void TestKvDatabase::deviceMatches_data()
{
    // A value "-" means: no row; "NULL" means a row holding NULL.
    QTest::addColumn<QString>("matched");
    QTest::addColumn<QString>("lm");
    QTest::addColumn<QString>("qx");
    QTest::addColumn<QString>("hw");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("storedAfter");
    // matched is the stored id, lm, qx and hw the older version keys, identity the value compared,
    // result what deviceMatches returns, and storedAfter the stored id expected afterwards ("-"
    // checks its row count instead).
    QTest::newRow("stored id matches") << "1.2.3"
                                       << "9"
                                       << "9"
                                       << "9"
                                       << "1.2.3" << true << "1.2.3";
    QTest::newRow("stored id differs") << "1.2.3"
                                       << "-"
                                       << "-"
                                       << "-"
                                       << "1.2.4" << false << "1.2.3";
    QTest::newRow("case matters") << "abc"
                                  << "-"
                                  << "-"
                                  << "-"
                                  << "ABC" << false << "abc";
    // With no stored id, qx and lm joined as "Q7:L1" match the identity, and the joined value is
    // stored.
    QTest::newRow("from qx and lm") << "-"
                                    << "L1"
                                    << "Q7"
                                    << "-"
                                    << "Q7:L1" << true << "Q7:L1";
    // An empty stored id counts as none: the id is derived from qx and lm and stored even though
    // it does not match "X".
    QTest::newRow("empty id, from qx and lm") << ""
                                              << "L1"
                                              << "Q7"
                                              << "H"
                                              << "X" << false << "Q7:L1";
    // A NULL lm falls back to hw, so "HW5" is used and stored although qx is set.
    QTest::newRow("lm NULL, from hw") << "-"
                                      << "NULL"
                                      << "Q7"
                                      << "HW5"
                                      << "HW5" << true << "HW5";
    QTest::newRow("only hw") << "-"
                             << "-"
                             << "-"
                             << "HW5"
                             << "HW5" << true << "HW5";
    // The identity ":" is what qx and lm would join to if both were empty; with no keys it still
    // does not match and nothing is stored.
    QTest::newRow("no older keys") << "-"
                                   << "-"
                                   << "-"
                                   << "-"
                                   << ":" << false << "-";
    QTest::newRow("no keys, empty identity") << "-"
                                             << "-"
                                             << "-"
                                             << "-"
                                             << "" << false << "-";
    QTest::newRow("all NULL") << "-"
                              << "NULL"
                              << "NULL"
                              << "NULL"
                              << "" << false << "-";
}

void TestKvDatabase::deviceMatches()
{
    QFETCH(QString, matched);
    QFETCH(QString, lm);
    QFETCH(QString, qx);
    QFETCH(QString, hw);
    QFETCH(QString, identity);
    QFETCH(bool, result);
    QFETCH(QString, storedAfter);
    // Each row opens its own file named from a hash of its data tag, so keys set by one row are
    // not seen by another.
    QVERIFY(openDatabase(path(QString("match_%1.kvdl").arg(qHash(QTest::currentDataTag())))));
    QSqlDatabase db = QSqlDatabase::database();
    const QList<QPair<QString, QString>> keys = {{kvdb::KeyMatchedId, matched},
                                                 {kvdb::KeyLmVersion, lm},
                                                 {kvdb::KeyQxVersion, qx},
                                                 {kvdb::KeyTrelleHwVersion, hw}};
    for (const auto &[key, value] : keys) {
        // "NULL" writes a row holding NULL and "-" writes no row, matching the table's legend.
        if (value == "NULL")
            QVERIFY(setSetting(key, QVariant(), db));
        else if (value != "-")
            QVERIFY(setSetting(key, value, db));
    }
    QCOMPARE(::deviceMatches(identity, db), result);
    if (storedAfter == "-")
        QCOMPARE(settingRows(db, kvdb::KeyMatchedId), matched == "-" ? 0 : 1);
    else
        QCOMPARE(getSetting(kvdb::KeyMatchedId, db).toString(), storedAfter);

    db.close();
    // With the connection closed, deviceMatches must return false instead of matching.
    QVERIFY(!::deviceMatches(identity, db));
}

void TestKvDatabase::readRecordsOrderAndFilter()
{
    const QString file = path("read.kvdl");
    QVERIFY(buildLibrary(file, 8, {8, 0}));
    // Each sortid becomes 100 minus itself, so the order by sortid is the reverse of the order the
    // rows were built in.
    QVERIFY(execOnFile(file, {"UPDATE records SET sortid = 100 - sortid"}));
    QVERIFY(openDatabase(file));
    QSqlDatabase db = QSqlDatabase::database();

    const QList<RecordRow> all = readRecords("records", {}, db);
    QCOMPARE(all.size(), 8);
    // Each row holds 28 values, one per column of records.
    QCOMPARE(all.first().size(), 28);
    QCOMPARE(all.first().value(0).toInt(), 100 + 3 * 7); // highest sortid last → reversed
    // The row listed first carries 92 in column 1, the smallest value left by the update, and the
    // row with 100 in column 0 comes last.
    QCOMPARE(all.first().value(1).toInt(), 92);
    QCOMPARE(all.last().value(0).toInt(), 100);
    QCOMPARE(all.first().value(9).toDouble(), 1012.75 + 7); // finishkm by position

    const QList<RecordRow> withStops = readRecords("records", "pitstopinfo IS NOT NULL", db);
    // Only 6 of the 8 rows pass the filter text, and column 20 of each of them is not null.
    QCOMPARE(withStops.size(), 6); // every fourth trip has none
    for (const RecordRow &r : withStops)
        QVERIFY(!r.value(20).isNull());

    // A table name with extra SQL and an unknown table name both give no rows, and the following
    // check shows records was not dropped.
    QVERIFY(readRecords("records; DROP TABLE records", {}, db).isEmpty());
    QVERIFY(readRecords("nosuchtable", {}, db).isEmpty());
    QVERIFY(db.tables().contains("records"));
}

// Expands to the test runner's main function for this class.
KV_TEST_MAIN(TestKvDatabase)
#include "tst_kvdatabase.moc"
