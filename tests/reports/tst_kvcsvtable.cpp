// The CSV table writer: exact text of small tables, and fields of every kind read back
// unchanged by an RFC 4180 reader.
#include "reports/kvcsvtable.h"
#include "support/csvreader.h"
#include "support/kvtestmain.h"

#include <QTest>

// Only the written text is compared, never a file, so these cases need no disk access.
class tst_kvCsvTable : public QObject
{
    Q_OBJECT
private slots:
    void text_data();
    void text();
    void readBack();
};

// The expected texts show the rules: every field is quoted, fields are separated by commas and
// every record ends in CRLF. A row is written with exactly its own fields, neither padded nor cut
// to the header's length.
void tst_kvCsvTable::text_data()
{
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("expected");

    QTest::newRow("header and one row") << QStringList{"A", "B"} << QList<QStringList>{{"1", "2"}}
                                        << QString("\"A\",\"B\"\r\n\"1\",\"2\"\r\n");
    QTest::newRow("header only") << QStringList{"A"} << QList<QStringList>{}
                                 << QString("\"A\"\r\n");
    // An empty header writes no line at all, so the output begins with the first row.
    QTest::newRow("no header fields, one field")
        << QStringList{} << QList<QStringList>{{"x"}} << QString("\"x\"\r\n");
    // The empty row adds nothing, not even a line ending, between the header and the next row.
    QTest::newRow("a row without fields writes nothing")
        << QStringList{"A"} << QList<QStringList>{{}, {"1"}} << QString("\"A\"\r\n\"1\"\r\n");
    // A field of one quote character is written as four: the opening quote, the doubled quote and
    // the closing quote.
    QTest::newRow("quotes are doubled") << QStringList{"say \"hi\""} << QList<QStringList>{{"\""}}
                                        << QString("\"say \"\"hi\"\"\"\r\n\"\"\"\"\r\n");
    // Fields that look like QString::arg placeholders come out unchanged, so no substitution is
    // applied to field text.
    QTest::newRow("placeholders stay")
        << QStringList{"%1", "%L2"} << QList<QStringList>{} << QString("\"%1\",\"%L2\"\r\n");
    QTest::newRow("rows keep their own length")
        << QStringList{"A", "B"} << QList<QStringList>{{"1"}, {"1", "2", "3"}}
        << QString("\"A\",\"B\"\r\n\"1\"\r\n\"1\",\"2\",\"3\"\r\n");
    QTest::newRow("empty fields") << QStringList{"", ""} << QList<QStringList>{}
                                  << QString("\"\",\"\"\r\n");
}

// The header is set before the rows are added, in the same order the writer keeps them in the
// output.
void tst_kvCsvTable::text()
{
    QFETCH(QStringList, header);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, expected);
    kvCsvTable table;
    table.setHeader(header);
    for (const QStringList &row : rows)
        table.addRow(row);
    QCOMPARE(table.toString(), expected);
}

// The round trip covers embedded quotes, commas, CRLF and a lone LF inside fields, non-ASCII text
// and empty fields. Each of these must come back as the same field after quoting.
void tst_kvCsvTable::readBack()
{
    const QStringList header = {"Date", "Notes", "Place"};
    const QList<QStringList> rows = {
        {"05/01/2012", "Client \"X\", visit", "Main St, Town"},
        {"", "two\r\nlines", "\"\""},
        {"%1", "a,b,c", "line\nfeed"},
        {"ünïcödé", "", "\"quoted\""},
    };
    kvCsvTable table;
    table.setHeader(header);
    for (const QStringList &row : rows)
        table.addRow(row);
    bool ok = false;
    const QList<QStringList> read = kvtest::readCsv(table.toString(), &ok);
    QVERIFY(ok);
    // The header comes back as the first record, so there is one record more than there are rows.
    QCOMPARE(read.size(), rows.size() + 1);
    QCOMPARE(read.first(), header);
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(read.at(i + 1), rows.at(i));
}

KV_TEST_MAIN(tst_kvCsvTable)
#include "tst_kvcsvtable.moc"
