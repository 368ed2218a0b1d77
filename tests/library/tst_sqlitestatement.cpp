// Rows written and read through SQLite's own calls are those Qt's driver writes and reads: the
// same stored value and storage class for every kind of value the import binds, into columns
// of each affinity, and the same values, types and nulls read back.
#include "library/sqlitestatement.h"
#include "support/kvtestmain.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// Column way tells the row written by Qt's driver (1) from the one written by SqliteStatement (2).
// The same value goes into each of the other three columns.
const QString Insert =
    QStringLiteral("INSERT INTO t (way, plain, text, number) VALUES (?, ?, ?, ?)");
// typeof gives each stored storage class and hex gives the stored bytes, so the two ways are
// compared on what SQLite holds and not only on converted values.
const QString Select = QStringLiteral("SELECT plain, typeof(plain), text, typeof(text), number, "
                                      "typeof(number), hex(plain), hex(text) FROM t WHERE way = ?");

// == alone could accept values of different kinds or a null against an empty value, so the type id
// and the nullness must match too.
bool sameValue(const QVariant &a, const QVariant &b)
{
    return a.typeId() == b.typeId() && a.isNull() == b.isNull() && a == b;
}

} // namespace

// Each bindsAndReadsAsQt row opens a new numbered file in the one temporary directory, counted by
// m_files, so no row sees another row's table.
class TestSqliteStatement : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    int m_files = 0;

private Q_SLOTS:
    void bindsAndReadsAsQt_data();
    void bindsAndReadsAsQt();
    void refusesWhatItCannotDrive();
    void failedStepKeepsItsError();
};

void TestSqliteStatement::bindsAndReadsAsQt_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("int") << QVariant(-42);
    QTest::newRow("bool") << QVariant(true);
    // 4000000000 does not fit in an int, so the unsigned value must not wrap to a negative number
    // on either way.
    QTest::newRow("unsigned int") << QVariant(4000000000u);
    QTest::newRow("long long") << QVariant(qlonglong(1) << 40);
    // The largest qulonglong is beyond qint64, so both ways must store it the same however they
    // convert it.
    QTest::newRow("unsigned long long") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::newRow("double") << QVariant(0.1);
    QTest::newRow("double, whole") << QVariant(1020.0);
    QTest::newRow("float") << QVariant(1.5f);
    QTest::newRow("text") << QVariant(QStringLiteral("20260324"));
    QTest::newRow("text of a number") << QVariant(QStringLiteral("0012"));
    QTest::newRow("text, not ASCII") << QVariant(QStringLiteral("Zürich Straße 東京 🚗"));
    // hex(plain) and hex(text) show whether the character after the NUL was stored, and both ways
    // must agree on it.
    QTest::newRow("text with a NUL") << QVariant(QString(QStringLiteral("a")) + QChar(0) + u'b');
    // A lone surrogate has no valid UTF-8 form, so its stored bytes depend on the conversion, and
    // both writers must produce the same ones.
    QTest::newRow("text with a lone surrogate")
        << QVariant(QString(QStringLiteral("a")) + QChar(0xd800) + u'b');
    // Empty and null QString differ, and this row with the next checks that both ways agree on
    // which of them becomes NULL.
    QTest::newRow("empty text") << QVariant(QString(QLatin1String("")));
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3));
    QTest::newRow("empty bytes") << QVariant(QByteArray(""));
    QTest::newRow("null bytes") << QVariant(QByteArray());
    QTest::newRow("no value") << QVariant();
    QTest::newRow("typed null text") << QVariant(QMetaType::fromType<QString>());
    QTest::newRow("typed null int") << QVariant(QMetaType::fromType<int>());
    QTest::newRow("char") << QVariant(QChar(u'x'));
}

void TestSqliteStatement::bindsAndReadsAsQt()
{
    QFETCH(QVariant, value);
    const QString name = QStringLiteral("statement");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(m_dir.filePath(QStringLiteral("%1.sqlite").arg(++m_files)));
        QVERIFY(db.open());
        QSqlQuery q(db);
        // plain has no declared type, so it stores values as given, while text and number have
        // TEXT and INTEGER affinity. Each value therefore meets three conversions.
        QVERIFY(q.exec(
            QStringLiteral("CREATE TABLE t (way INTEGER, plain, text TEXT, number INTEGER)")));

        // Row 1 is written through Qt's driver with the value bound in all three value columns.
        QVERIFY(q.prepare(Insert));
        q.addBindValue(1);
        for (int i = 0; i < 3; ++i)
            q.addBindValue(value);
        QVERIFY(q.exec());

        SqliteStatement insert;
        QVERIFY(insert.prepare(db, Insert));
        // A value bound before is replaced, not kept.
        insert.bind(1, QStringLiteral("earlier, longer text"));
        // SqliteStatement binds by zero-based position: 0 is way and 1 to 3 are the value columns.
        insert.bind(0, 2);
        for (int i = 1; i <= 3; ++i)
            insert.bind(i, value);
        QVERIFY(insert.exec());
        // The table has no INTEGER PRIMARY KEY, so its rowids count from 1 and the second insert
        // gets 2.
        QCOMPARE(insert.lastInsertRowId(), 2);

        QSqlQuery byQt(db);
        QVERIFY(byQt.prepare(Select));
        SqliteStatement byCalls;
        QVERIFY(byCalls.prepare(db, Select));
        // The same Select runs through Qt and through the calls for each way. byCalls is bound and
        // reset each time, so its second run starts again from the first row.
        for (int way : {1, 2}) {
            byQt.addBindValue(way);
            byCalls.bind(0, way);
            byCalls.reset();
            QVERIFY(byQt.exec() && byQt.next());
            QVERIFY(byCalls.next());
            // There are eight columns: the three values, their three storage classes, and the two
            // hex columns.
            for (int c = 0; c < 8; ++c) {
                QVERIFY2(
                    sameValue(byCalls.value(c), byQt.value(c)),
                    qPrintable(QStringLiteral("way %1 column %2: %3 / %4")
                                   .arg(way)
                                   .arg(c)
                                   .arg(byCalls.value(c).toString(), byQt.value(c).toString())));
            }
            // Each way wrote exactly one row, so a second next() must report the end.
            QVERIFY(!byCalls.next());
            // finish() ends Qt's active result before byQt runs again and before q's count query
            // below.
            byQt.finish();
        }
        // Counts pairs of row 1 and row 2 that agree in every value column. IS counts two NULLs as
        // equal, and the typeof check catches a kind difference in the untyped column. Exactly one
        // pair must be found.
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM t a JOIN t b ON a.way = 1 AND "
                                      "b.way = 2 WHERE a.plain IS b.plain AND typeof(a.plain) = "
                                      "typeof(b.plain) AND a.text IS b.text AND a.number IS "
                                      "b.number")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }
    QSqlDatabase::removeDatabase(name);
}

void TestSqliteStatement::refusesWhatItCannotDrive()
{
    SqliteStatement unprepared;
    // A default QSqlDatabase has no open SQLite connection to prepare on.
    QVERIFY(!unprepared.prepare(QSqlDatabase(), QStringLiteral("SELECT 1")));
    QVERIFY(!unprepared.next());
    QVERIFY(!unprepared.exec());
    QVERIFY(!unprepared.value(0).isValid());

    const QString name = QStringLiteral("refused");
    {
        SqliteStatement statement;
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        // A statement SQLite cannot compile leaves the object unprepared.
        QVERIFY(!statement.prepare(db, QStringLiteral("SELECT FROM nothing")));
        QVERIFY(!statement.isPrepared());
        // Numbers read another way than Qt's default would not be Qt's values.
        db.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY(!statement.prepare(db, QStringLiteral("SELECT 1")));
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        QVERIFY(statement.prepare(db, QStringLiteral("SELECT 1")));
        QVERIFY(statement.next());
        // The integer result comes back as qlonglong, and column 1 of a one-column result is an
        // invalid QVariant rather than an error.
        QCOMPARE(statement.value(0), QVariant(qlonglong(1)));
        QVERIFY(!statement.value(1).isValid());
    }
    QSqlDatabase::removeDatabase(name);
}

void TestSqliteStatement::failedStepKeepsItsError()
{
    const QString name = QStringLiteral("failing");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE u (k INTEGER UNIQUE)")));
        SqliteStatement insert;
        QVERIFY(insert.prepare(db, QStringLiteral("INSERT INTO u (k) VALUES (?)")));
        insert.bind(0, 5);
        QVERIFY(insert.exec());
        // Inserting 5 a second time breaks the UNIQUE constraint, and the failure's message is
        // kept for errorText().
        QVERIFY(!insert.exec());
        QVERIFY2(insert.errorText().contains(QStringLiteral("UNIQUE")),
                 qPrintable(insert.errorText()));
        // After the failure the same statement takes a new value and runs again. The table then
        // holds 5 and 6 and no second 5.
        insert.bind(0, 6);
        QVERIFY(insert.exec());
        QSqlQuery count(db);
        QVERIFY(count.exec(QStringLiteral("SELECT group_concat(k) FROM u")) && count.next());
        QCOMPARE(count.value(0).toString(), QStringLiteral("5,6"));
    }
    QSqlDatabase::removeDatabase(name);
}

KV_TEST_MAIN(TestSqliteStatement)
#include "tst_sqlitestatement.moc"
