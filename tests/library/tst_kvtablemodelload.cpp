// The table model reads a library's rows in one pass with SQLite's own calls. What it then
// holds must be what the Qt SQLite driver gives through QSqlTableModel::select(): the same rows
// in the same order, each value of the same type, null-ness and content.
#include "library/kvtablemodel.h"

#include "support/kvtestmain.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QSqlTableModel>
#include <QTemporaryDir>

#include <cstring>

namespace {

// A named connection of its own, opened and removed around every test function, so the default
// connection is never touched.
const QString Connection = QStringLiteral("kvtablemodelload");

// Why two values differ, or the empty text when they are the same in every respect the
// callers can see.
QString difference(const QVariant &stored, const QVariant &driver)
{
    // Renders a value for the failure message: its type name, its null flag and its content, with
    // byte arrays in hex so that binary and empty content can be read.
    auto describe = [](const QVariant &v) {
        return QStringLiteral("%1 null=%2 %3")
            .arg(QString::fromLatin1(v.typeName()))
            .arg(v.isNull())
            .arg(v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                     : v.toString());
    };
    // Type and null-ness are compared before content, so an integer 12 and a text '12' count as
    // different.
    bool same = stored.typeId() == driver.typeId() && stored.isNull() == driver.isNull();
    if (same) {
        switch (driver.typeId()) {
        case QMetaType::QString:
            // QString's == treats a null string and an empty one as equal, so null-ness of the
            // converted string is compared on its own.
            same = stored.toString().isNull() == driver.toString().isNull() &&
                   stored.toString() == driver.toString();
            break;
        case QMetaType::QByteArray:
            // The same holds for QByteArray: x'' and a null blob would otherwise compare equal.
            same = stored.toByteArray().isNull() == driver.toByteArray().isNull() &&
                   stored.toByteArray() == driver.toByteArray();
            break;
        case QMetaType::Double: {
            const double a = stored.toDouble();
            const double b = driver.toDouble();
            // Bits are compared instead of values, so -0.0 differs from 0.0 and a NaN matches
            // itself.
            same = std::memcmp(&a, &b, sizeof a) == 0;
            break;
        }
        default:
            // Every other type is compared with QVariant's own equality.
            same = stored == driver;
        }
    }
    return same ? QString()
                : describe(stored) + QStringLiteral(" but the driver gives ") + describe(driver);
}

} // namespace

class TestKvTableModelLoad : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QSqlDatabase db() const { return QSqlDatabase::database(Connection); }

private Q_SLOTS:
    void init();
    void cleanup();
    void rowsAsTheDriverGivesThem_data();
    void rowsAsTheDriverGivesThem();
    void failedReadFailsAsTheDriverDoes();
};

// Every test function starts on a newly opened file, load.kvdl, in the temporary directory.
void TestKvTableModelLoad::init()
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), Connection);
    d.setDatabaseName(m_dir.filePath(QStringLiteral("load.kvdl")));
    QVERIFY(d.open());
}

// The inner scope drops this handle before removeDatabase, which expects no QSqlDatabase copy of
// the connection to be left.
void TestKvTableModelLoad::cleanup()
{
    {
        QSqlDatabase d = db();
        d.close();
    }
    QSqlDatabase::removeDatabase(Connection);
    // Removing the file lets the next function create table t again.
    QFile::remove(m_dir.filePath(QStringLiteral("load.kvdl")));
}

void TestKvTableModelLoad::rowsAsTheDriverGivesThem_data()
{
    // Column definitions added to the fixed id and k columns; values are spread over every added
    // column.
    QTest::addColumn<QString>("columns");    // after "id INTEGER PRIMARY KEY, k INTEGER"
    QTest::addColumn<QStringList>("values"); // one SQL expression per row, for column v
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<int>("order");
    QTest::addColumn<QString>("filter");

    const int asc = Qt::AscendingOrder;
    // Values meant to test type handling, mixing boundaries, a null, texts and a real in one
    // integer column. The smallest 64-bit integer is written as an expression so that SQLite
    // computes it instead of parsing an out-of-range literal.
    const QStringList numbers = {
        "0",        "-1", "9223372036854775807", "-9223372036854775807 - 1", "NULL", "'12'",
        "'twelve'", "2.5"};
    QTest::newRow("integer column") << "v INTEGER" << numbers << 0 << asc << "";
    // Covers negative zero, the largest and smallest doubles, text and null in a float column, and
    // 1e999, which is beyond the range of a double.
    QTest::newRow("float column") << "v FLOAT" << QStringList{"1.5", "-0.0", "1e308", "4.9e-324",
                                                              "3",   "NULL", "'x'",   "1e999"}
                                  << 0 << asc << "";
    // The last value has each of the 600 zeros of hex(zeroblob(300)) replaced by 'long', giving
    // 2400 characters; the others cover empty text, a NUL inside the text, non-ASCII characters
    // and the highest code point.
    QTest::newRow("text column") << "v VARCHAR"
                                 << QStringList{"''",
                                                "'plain'",
                                                "'Zürich ñ 日本 😀'",
                                                "'a' || char(0) || 'b'",
                                                "char(65279) || 'after a byte-order mark'",
                                                "char(1114111)",
                                                "NULL",
                                                "7",
                                                "replace(hex(zeroblob(300)), '0', 'long')"}
                                 << 0 << asc << "";
    // Texts that are no well-formed UTF-8 are shown as SQLite converts them.
    QTest::newRow("malformed text") << "v TEXT"
                                    << QStringList{"CAST(x'C0AF' AS TEXT)",
                                                   "CAST(x'EDA080' AS TEXT)",
                                                   "CAST(x'F4908080' AS TEXT)",
                                                   "CAST(x'E282' AS TEXT)",
                                                   "CAST(x'80' AS TEXT)",
                                                   "CAST(x'FF41' AS TEXT)",
                                                   "CAST(x'41424344454647C3' AS TEXT)",
                                                   "CAST(x'F09F98' AS TEXT)"}
                                    << 0 << asc << "";
    // x'' is an empty blob that is not null; 't' and 4 are a text and an integer stored in a blob
    // column.
    QTest::newRow("blob column") << "v BLOB"
                                 << QStringList{"x''", "x'00ff'", "zeroblob(3)", "NULL", "'t'", "4"}
                                 << 0 << asc << "";
    // A column with no declared type keeps whatever type each value has.
    QTest::newRow("column without a type")
        << "v" << QStringList{"NULL", "1", "1.25", "'text'", "x'41'", "''", "x''"} << 0 << asc
        << "";
    // Sorted by the column k below: ties and nulls keep the order SQLite gives them.
    QTest::newRow("sorted with ties and nulls")
        << "v VARCHAR" << QStringList{"'a'", "'b'", "'c'", "'d'", "'e'", "'f'", "'g'"} << 1 << asc
        << "";
    QTest::newRow("sorted descending")
        << "v VARCHAR" << QStringList{"'a'", "'b'", "'c'", "'d'", "'e'", "'f'", "'g'"} << 1
        << int(Qt::DescendingOrder) << "";
    // The filter is passed to both models as it stands, which checks that it goes into the
    // statement the model runs itself.
    QTest::newRow("filtered") << "v INTEGER" << numbers << 0 << asc << "k IS NOT NULL AND id > 2";
    QTest::newRow("filter matching nothing") << "v INTEGER" << numbers << 0 << asc << "id < 0";
    // Three commas give four value columns; each row's values are shifted by one per column.
    QTest::newRow("several columns")
        << "v VARCHAR, w FLOAT, x BLOB, y" << QStringList{"'a'", "NULL", "'ü'"} << 0 << asc << "";
}

void TestKvTableModelLoad::rowsAsTheDriverGivesThem()
{
    QFETCH(QString, columns);
    QFETCH(QStringList, values);
    QFETCH(int, sortColumn);
    QFETCH(int, order);
    QFETCH(QString, filter);

    QSqlQuery q(db());
    QVERIFY2(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, k INTEGER, " + columns + ")"),
             qPrintable(q.lastError().text()));
    // The number of value columns, for example 4 for "v VARCHAR, w FLOAT, x BLOB, y".
    const int extra = int(columns.count(QLatin1Char(','))) + 1;
    for (int i = 0; i < values.size(); ++i) {
        // k repeats and leaves gaps, so a sort on it has ties and nulls.
        const QString k = i % 3 == 2 ? QStringLiteral("NULL") : QString::number(i % 4);
        // The ids fall as rows are inserted (70, 60 … 10 for seven rows), so id order, insertion
        // order and k order all differ.
        QStringList row{QString::number(10 * (values.size() - i)), k};
        for (int c = 0; c < extra; ++c)
            row << values.at((i + c) % values.size());
        QVERIFY2(q.exec("INSERT INTO t VALUES (" + row.join(", ") + ")"),
                 qPrintable(q.lastError().text() + " " + row.join(", ")));
    }

    QSqlTableModel driver(nullptr, db());
    kvTableModel stored(nullptr, db());
    // Both models get the same table, strategy, sort and filter, so any difference comes from the
    // reading.
    for (QSqlTableModel *model :
         {static_cast<QSqlTableModel *>(&driver), static_cast<QSqlTableModel *>(&stored)}) {
        model->setTable("t");
        model->setEditStrategy(QSqlTableModel::OnManualSubmit);
        model->setSort(sortColumn, Qt::SortOrder(order));
        model->setFilter(filter);
    }
    QVERIFY(driver.select());
    // The driver's model fetches rows in batches; it is fetched to the end so that both row counts
    // stand for the whole result.
    while (driver.canFetchMore())
        driver.fetchMore();
    QVERIFY(stored.select());
    // Read in one pass, not through the driver: its result holds no statement.
    QVERIFY(!stored.query().result()->handle().isValid());
    QVERIFY(driver.query().result()->handle().isValid());

    // Everything is read during select, so nothing is left to fetch.
    QCOMPARE(stored.canFetchMore(), false);
    QCOMPARE(stored.rowCount(), driver.rowCount());
    QCOMPARE(stored.columnCount(), driver.columnCount());
    QCOMPARE(stored.query().record(), driver.query().record());
    QCOMPARE(stored.record(), driver.record());
    for (int c = 0; c < driver.columnCount(); ++c) {
        // Field metatypes are compared one by one, as well as the records as a whole.
        QCOMPARE(stored.record().field(c).metaType(), driver.record().field(c).metaType());
        QCOMPARE(stored.headerData(c, Qt::Horizontal), driver.headerData(c, Qt::Horizontal));
    }
    for (int r = 0; r < driver.rowCount(); ++r) {
        for (int c = 0; c < driver.columnCount(); ++c) {
            const QModelIndex s = stored.index(r, c);
            const QModelIndex d = driver.index(r, c);
            // Both roles are checked, since a model can answer them differently.
            for (int role : {int(Qt::DisplayRole), int(Qt::EditRole)}) {
                const QString why = difference(stored.data(s, role), driver.data(d, role));
                QVERIFY2(why.isEmpty(),
                         qPrintable(QStringLiteral("row %1 column %2: %3").arg(r).arg(c).arg(why)));
            }
        }
        // Whole records are compared as well as single cells.
        QCOMPARE(stored.record(r), driver.record(r));
    }
    // The query the views' sort and the print read from gives the same values too.
    QSqlQuery storedQuery = stored.query();
    QSqlQuery driverQuery = driver.query();
    // Seeking from the last row backwards shows the query answers random access, not only a
    // forward read.
    for (int r = driver.rowCount() - 1; r >= 0; --r) {
        QVERIFY(storedQuery.seek(r));
        QVERIFY(driverQuery.seek(r));
        for (int c = 0; c < driver.columnCount(); ++c) {
            QCOMPARE(storedQuery.isNull(c), driverQuery.isNull(c));
            QVERIFY(difference(storedQuery.value(c), driverQuery.value(c)).isEmpty());
        }
    }
    // A seek one past the last row must fail or succeed for both queries alike.
    QCOMPARE(storedQuery.seek(driver.rowCount()), driverQuery.seek(driver.rowCount()));
}

void TestKvTableModelLoad::failedReadFailsAsTheDriverDoes()
{
    QSqlQuery q(db());
    QVERIFY(q.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, v VARCHAR)"));
    QVERIFY(q.exec("INSERT INTO t VALUES (1, 'a'), (2, 'b')"));
    kvTableModel model(nullptr, db());
    model.setTable("t");
    model.setEditStrategy(QSqlTableModel::OnManualSubmit);
    // The first select succeeds, so the model holds rows before the failing one.
    QVERIFY(model.select());
    QCOMPARE(model.rowCount(), 2);

    // A filter the file cannot answer: no rows, and the driver's error.
    model.setFilter(QStringLiteral("nosuchcolumn = 1"));
    QVERIFY(!model.select());
    // A failed select leaves no rows from the earlier read.
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(model.lastError().isValid());
    QVERIFY(model.lastError().text().contains(QLatin1String("nosuchcolumn")));
}

KV_TEST_MAIN(TestKvTableModelLoad)
#include "tst_kvtablemodelload.moc"
