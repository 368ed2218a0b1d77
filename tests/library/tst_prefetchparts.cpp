// The start-up reads the sorted trip list in ranges of rows on several connections at once.
// Joined, the parts must be exactly what the model's one statement gives (rows, order, values
// and their kinds, record), and they are not taken where that cannot be proven: ties in the
// order, keys that are no integers, or a file that changed between the parts' reads.
#include "library/kvlibraryprefetch.h"
#include "library/kvstoredrows.h"
#include "support/kvtestmain.h"
#include "support/librarybuilder.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>

using namespace kvtest;

namespace {

// The rows of statement read whole on a connection of its own, as the model reads them.
std::shared_ptr<kvStoredRows> readWhole(const QString &path, const QString &statement)
{
    // Stays null when the file cannot be opened or the statement fails to run, and the caller's
    // QVERIFY(whole) turns that into a failed test.
    std::shared_ptr<kvStoredRows> rows;
    const QString name = QStringLiteral("whole");
    {
        // The handle lives only in this inner scope, so no QSqlDatabase copy is left when
        // removeDatabase runs below. The fixed connection name can be reused because each call
        // removes it before returning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            // The statement is run here only so q.record() can give its column names and kinds,
            // which are passed with the same statement to kvStoredRows::read.
            if (q.exec(statement))
                rows = kvStoredRows::read(db, statement, q.record());
        }
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

// Every cell as the model's query gives it, with its kind, row by row.
QList<QVariantList> cellsOf(const kvStoredRows &rows)
{
    QList<QVariantList> cells;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QVariantList row;
        // A null cell becomes an invalid QVariant whatever its column. Any other cell keeps the
        // kind the rows hold it with, so the meta type check in compareWithWhole sees it.
        for (int c = 0; c < rows.columnCount(); ++c)
            row << (rows.isNull(r, c) ? QVariant() : rows.value(r, c));
        cells << row;
    }
    return cells;
}

// The parts are checked against the very statement the read reports: first the record, then the
// row count, then each cell by kind and by value.
void compareWithWhole(const QString &path, const kvLibraryPrefetch::Read &read)
{
    // A missing rows pointer stops the test here, before it is dereferenced below.
    QVERIFY(read.rows);
    const auto whole = readWhole(path, read.statement);
    QVERIFY(whole);
    QCOMPARE(read.rows->record(), whole->record());
    const QList<QVariantList> got = cellsOf(*read.rows);
    const QList<QVariantList> expected = cellsOf(*whole);
    // The sizes are compared first, because the loops below index expected with got's positions.
    // The equal records already make the column counts match.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype r = 0; r < got.size(); ++r) {
        for (qsizetype c = 0; c < got[r].size(); ++c) {
            const QVariant &a = got[r][c];
            const QVariant &b = expected[r][c];
            // Values of different kinds can still compare equal with ==, so the meta types are
            // compared as well. A value read back as another kind fails even where == alone would
            // accept it.
            if (a.metaType() != b.metaType() || a != b)
                QFAIL(qPrintable(QStringLiteral("row %1 column %2: %3 against %4")
                                     .arg(r)
                                     .arg(c)
                                     .arg(a.toString(), b.toString())));
        }
    }
}

} // namespace

class TestPrefetchParts : public QObject
{
    Q_OBJECT

private slots:
    void joinedPartsAreTheStatement_data();
    void joinedPartsAreTheStatement();
    void startupShapedLibrary();
    void fileChangedBetweenParts();
};

// Each row gives the VALUES tuples to insert, the number of parts asked for, and whether readTable
// must report the read as split.
void TestPrefetchParts::joinedPartsAreTheStatement_data()
{
    QTest::addColumn<QStringList>("inserts");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("split");

    // Row i gets id i, the sortid expression with each # replaced by i, a note and a km made from
    // i, and a two-byte blob. For i = 12 and '1000 - #' the tuple is (12, 1000 - 12, 'trip 12',
    // 12.5, x'0a0c').
    const auto rows = [](int count, const QString &sortid) {
        QStringList inserts;
        for (int i = 1; i <= count; ++i)
            inserts << QStringLiteral("(%1, %2, 'trip %1', %1.5, x'0a%3')")
                           .arg(i)
                           .arg(QString(sortid).replace(QLatin1String("#"), QString::number(i)))
                           .arg(i % 16, 2, 16, QLatin1Char('0'));
        return inserts;
    };

    // With fewer rows than parts the read is expected unsplit, while four rows over four parts is
    // expected split.
    QTest::newRow("empty table") << QStringList() << 4 << false;
    QTest::newRow("one row") << rows(1, QStringLiteral("#")) << 4 << false;
    QTest::newRow("as many rows as parts") << rows(4, QStringLiteral("#")) << 4 << true;
    QTest::newRow("fewer rows than parts") << rows(3, QStringLiteral("#")) << 4 << false;
    // The sortid falls as the rowid rises, so the sorted order is the rowids reversed.
    QTest::newRow("keys against rowid order") << rows(50, QStringLiteral("1000 - #")) << 3 << true;
    // 61 is prime and 37 is no multiple of it, so i from 1 to 60 gives 60 different keys scattered
    // over the ranges: i = 1 gives 37, i = 2 gives 74 % 61 = 13.
    QTest::newRow("keys mixed over the ranges")
        << rows(60, QStringLiteral("(# * 37) % 61")) << 4 << true;
    // Gaps between rowids, a rowid above 32 bits, a negative key, nulls, empty text and blob, and
    // text that is not ASCII are all still expected split.
    QTest::newRow("sparse rowids")
        << QStringList{QStringLiteral("(1, 5, 'a', NULL, NULL)"),
                       QStringLiteral("(2, 3, NULL, 2.25, x'')"),
                       QStringLiteral("(900000, 4, 'Zoë ✓', -1e300, x'00ff')"),
                       QStringLiteral("(9000000000, -7, '', 0.0, NULL)")}
        << 4 << true;
    // A single NULL key has no equal, so the read is still expected split. Two NULL keys tie with
    // each other and make it unsplit.
    QTest::newRow("one NULL key first")
        << rows(20, QStringLiteral("CASE # WHEN 17 THEN NULL ELSE # END")) << 4 << true;
    QTest::newRow("two NULL keys")
        << rows(20, QStringLiteral("CASE WHEN # IN (3, 18) THEN NULL ELSE # END")) << 4 << false;
    // SQLite divides integers as integers, so rows 2 and 3 share key 1, rows 4 and 5 share key 2,
    // and so on: there are ties all through.
    QTest::newRow("equal keys across a range") << rows(40, QStringLiteral("# / 2")) << 4 << false;
    // Only rows 1 and 2 share a key (1). That single tie is enough to make the read unsplit.
    QTest::newRow("equal keys in one range")
        << rows(40, QStringLiteral("CASE # WHEN 2 THEN 1 ELSE # END")) << 4 << false;
    // A real with a fraction stays a real even in the INTEGER column, so these keys are not
    // integers and the read is expected unsplit.
    QTest::newRow("real keys") << rows(20, QStringLiteral("# + 0.5")) << 4 << false;
    // 'nine' does not look like a number, so it is stored as text in the INTEGER column.
    QTest::newRow("text key") << rows(20, QStringLiteral("CASE # WHEN 9 THEN 'nine' ELSE # END"))
                              << 4 << false;
}

void TestPrefetchParts::joinedPartsAreTheStatement()
{
    QFETCH(QStringList, inserts);
    QFETCH(int, parts);
    QFETCH(bool, split);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("parts.kvdl"));
    // id INTEGER PRIMARY KEY makes id the rowid, so the inserted ids are the rowids the data rows
    // describe.
    QStringList statements{QStringLiteral(
        "CREATE TABLE records (id INTEGER PRIMARY KEY, sortid INTEGER, note VARCHAR, "
        "km FLOAT, raw BLOB)")};
    // An empty table gets no INSERT at all, because a VALUES list with no tuples is not valid SQL.
    if (!inserts.isEmpty())
        statements << QStringLiteral("INSERT INTO records VALUES ") +
                          inserts.join(QLatin1Char(','));
    QVERIFY(execOnFile(path, statements));

    const kvLibraryPrefetch::Read read =
        kvLibraryPrefetch::readTable(path, {QStringLiteral("records"), 1}, parts);
    QVERIFY(read.statement.contains(QLatin1String("ORDER BY")));
    QCOMPARE(read.split, split);
    compareWithWhole(path, read);
    // Every inserted tuple must come back exactly once. compareWithWhole alone would pass if both
    // reads lost the same rows.
    QCOMPARE(read.rows->rowCount(), inserts.size());
}

void TestPrefetchParts::startupShapedLibrary()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.kvdl"));
    QVERIFY(buildLibrary(path, 8, {3000, 50}));
    // Edits leave the trips' order apart from their rowids, as the user's reordering does.
    QVERIFY(execOnFile(path, {QStringLiteral("UPDATE records SET sortid = 5000 - sortid "
                                             "WHERE id % 3 = 0")}));

    const kvLibraryPrefetch::Read read =
        kvLibraryPrefetch::readTable(path, {QStringLiteral("records"), 1}, 4);
    // The read must be split here, so compareWithWhole checks joined parts and not a single
    // statement.
    QVERIFY(read.split);
    compareWithWhole(path, read);
    QCOMPARE(read.rows->rowCount(), 3000);
}

void TestPrefetchParts::fileChangedBetweenParts()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("library.kvdl"));
    QVERIFY(buildLibrary(path, 8, {400, 5}));

    // Another program writes the file while the third part starts: its bytes, so its stamp,
    // are not those the other parts read.
    const kvLibraryPrefetch::Read read =
        kvLibraryPrefetch::readTable(path, {QStringLiteral("records"), 1}, 4, [&path](int part) {
            // The hook is called with each part's index, and only index 2 touches the file.
            if (part != 2)
                return;
            // Only the modification time changes: the access time is left alone with UTIME_OMIT
            // and the modification time is set to a fixed value. The rows themselves stay as they
            // were.
            const timespec times[2] = {{0, UTIME_OMIT}, {1234567, 0}};
            utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0);
        });
    // The changed stamp alone must make readTable refuse the parts. The rows must still equal the
    // whole statement's, since the contents never changed.
    QVERIFY(!read.split);
    compareWithWhole(path, read);
}

KV_TEST_MAIN(TestPrefetchParts)
#include "tst_prefetchparts.moc"
