/*
 * Checks how kvSmartFilter turns one rule into a SQL condition, and how kvCollectionInfo joins
 * several rules into one filter. A rule is a field name, an operator code, a value-type code and a
 * value. The row names show what each code means: types 1 text, 2 number, 3 date, 4 time, 5 trip
 * type, 6 gps and 7 zip, with operators numbered per test. The expected strings pin down several
 * behaviours. They show how values are quoted and escaped, and that an operator a type does not
 * allow falls back to the bare column name. They also show that unknown fields give a condition
 * matching nothing, and how a NUL inside the value is spelled.
 */
#include "library/kvcollectioninfo.h"
#include "library/kvsmartfilter.h"
#include "support/kvtestmain.h"

#include <QSqlDatabase>

class TestKvSmartFilter : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toSql_data();
    void toSql();
    void smartFolderSql_data();
    void smartFolderSql();
    void descriptors();
};

void TestKvSmartFilter::toSql_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sql");

    // For text, op 1 wraps the value in % wildcards. Ops 2 to 6 give not-contains, equality,
    // inequality, starts-with and ends-with.
    QTest::newRow("text contains") << "remarks" << 1 << 1 << "work"
                                   << "remarks LIKE '%work%'";
    QTest::newRow("text not contains") << "remarks" << 1 << 2 << "work"
                                       << "remarks NOT LIKE '%work%'";
    QTest::newRow("text is") << "locationto" << 1 << 3 << "Delft"
                             << "locationto='Delft'";
    QTest::newRow("text is not") << "locationto" << 1 << 4 << "Delft"
                                 << "locationto!='Delft'";
    QTest::newRow("text starts with") << "streetfrom" << 1 << 5 << "Dam"
                                      << "streetfrom LIKE 'Dam%'";
    QTest::newRow("text ends with") << "streetfrom" << 1 << 6 << "weg"
                                    << "streetfrom LIKE '%weg'";
    // An empty value still produces a comparison, against ''.
    QTest::newRow("text is empty") << "remarks" << 1 << 3 << ""
                                   << "remarks=''";
    // An operator not allowed for the type reduces the condition to the bare column name, here
    // "remarks".
    QTest::newRow("text with number operator") << "remarks" << 1 << 12 << "5"
                                               << "remarks";
    // Numbers are compared against quoted literals.
    QTest::newRow("number is") << "number" << 2 << 3 << "2"
                               << "number='2'";
    QTest::newRow("number is not") << "startkm" << 2 << 4 << "10"
                                   << "startkm!='10'";
    QTest::newRow("number greater") << "distance" << 2 << 12 << "80"
                                    << "distance>'80'";
    QTest::newRow("number less, decimals") << "distance" << 2 << 13 << "80.5"
                                           << "distance<'80.5'";
    // The rule says endkm but the SQL uses finishkm. Naming finishkm directly is refused, as the
    // "unknown field" row shows.
    QTest::newRow("number on end odometer") << "endkm" << 2 << 12 << "1000"
                                            << "finishkm>'1000'";
    // duration is a text column, so it is cast to REAL before the comparison.
    QTest::newRow("number on a text column") << "duration" << 2 << 12 << "3000"
                                             << "CAST(duration AS REAL)>'3000'";
    // A value that is not a number as a whole becomes 0, so "80 km" gives '0'.
    QTest::newRow("number value no number") << "distance" << 2 << 12 << "80 km"
                                            << "distance>'0'";
    // Blanks around the value are trimmed first, so " 80 " gives '80'.
    QTest::newRow("number value with blanks") << "distance" << 2 << 3 << " 80 "
                                              << "distance='80'";
    QTest::newRow("number with date operator") << "distance" << 2 << 14 << "1"
                                               << "distance";
    // For dates, op 14 gives <= and op 15 gives >=.
    QTest::newRow("date is") << "date" << 3 << 3 << "20240315"
                             << "date='20240315'";
    QTest::newRow("date is not") << "date" << 3 << 4 << "20240315"
                                 << "date!='20240315'";
    QTest::newRow("date on or before") << "date" << 3 << 14 << "20240315"
                                       << "date<='20240315'";
    QTest::newRow("date on or after") << "date" << 3 << 15 << "20240315"
                                      << "date>='20240315'";
    // Times use op 7 for after (>) and op 8 for before (<). Op 3 (is) is not accepted for a time.
    QTest::newRow("time after") << "starttime" << 4 << 7 << "083000"
                                << "starttime>'083000'";
    QTest::newRow("time before") << "endtime" << 4 << 8 << "170000"
                                 << "endtime<'170000'";
    QTest::newRow("time is") << "endtime" << 4 << 3 << "170000"
                             << "endtime";
    QTest::newRow("trip type is") << "type" << 5 << 3 << "1"
                                  << "type='1'";
    QTest::newRow("trip type is not") << "type" << 5 << 4 << "1"
                                      << "type!='1'";
    // gps fields allow only is and is not; contains falls back to the bare column.
    QTest::newRow("gps is") << "startgps" << 6 << 3 << "1:2"
                            << "startgps='1:2'";
    QTest::newRow("gps is not") << "stopgps" << 6 << 4 << "1:2"
                                << "stopgps!='1:2'";
    QTest::newRow("gps contains") << "stopgps" << 6 << 1 << "1"
                                  << "stopgps";
    QTest::newRow("zip contains") << "zipfrom" << 7 << 1 << "AB"
                                  << "zipfrom LIKE '%AB%'";
    QTest::newRow("zip is") << "zipfrom" << 7 << 3 << "1234AB"
                            << "zipfrom='1234AB'";
    // Zip ordering compares the column's first four characters with the value's leading digits
    // only. "1234AB" gives '1234', and "AB" gives ''.
    QTest::newRow("zip greater") << "zipto" << 7 << 12 << "1234AB"
                                 << "SUBSTR(zipto,1,4)>'1234'";
    QTest::newRow("zip less") << "zipto" << 7 << 13 << "1234"
                              << "SUBSTR(zipto,1,4)<'1234'";
    QTest::newRow("zip greater, no digits") << "zipto" << 7 << 12 << "AB"
                                            << "SUBSTR(zipto,1,4)>''";
    // starts-with is not among the zip operators.
    QTest::newRow("zip starts with") << "zipto" << 7 << 5 << "12"
                                     << "zipto";
    // The unknown type code 9 also gives the bare column.
    QTest::newRow("type outside") << "remarks" << 9 << 3 << "x"
                                  << "remarks";

    // Values never leave their literal; fields are trip fields only.
    QTest::newRow("quote doubled") << "remarks" << 1 << 3 << "O'Brien"
                                   << "remarks='O''Brien'";
    // The quote in the value is doubled, so everything after it stays inside the LIKE literal
    // instead of closing it.
    QTest::newRow("injection attempt") << "remarks" << 1 << 1 << "x' OR 1=1 --"
                                       << "remarks LIKE '%x'' OR 1=1 --%'";
    // When the value holds % or _, each one gets a backslash, a backslash in the value is doubled,
    // and ESCAPE '\' is appended.
    QTest::newRow("percent escaped") << "remarks" << 1 << 1 << "50%"
                                     << "remarks LIKE '%50\\%%' ESCAPE '\\'";
    QTest::newRow("underscore and backslash") << "remarks" << 1 << 5 << "a_b\\c"
                                              << "remarks LIKE 'a\\_b\\\\c%' ESCAPE '\\'";
    // Without % or _, no ESCAPE clause is added and the backslash is left as it is.
    QTest::newRow("backslash alone stays") << "remarks" << 1 << 6 << "a\\b"
                                           << "remarks LIKE '%a\\b'";
    QTest::newRow("quoted zip digits") << "zipto" << 7 << 3 << "1'2"
                                       << "zipto='1''2'";
    // A field not on the accepted list yields 0=1, which matches no row, whatever the operator.
    QTest::newRow("unknown field") << "finishkm" << 2 << 12 << "1"
                                   << "0=1";
    // A field name carrying SQL is refused the same way instead of being inserted.
    QTest::newRow("field with SQL") << "1=1 OR remarks" << 1 << 1 << "x"
                                    << "0=1";
    QTest::newRow("unknown field, bad operator") << "nope" << 1 << 12 << "x"
                                                 << "0=1";

    // A NUL would end the statement text: the value is joined around char(0), and LIKE
    // (which stops at a NUL) gives way to whole-text comparisons.
    const QString nul(QChar(0));
    // The value is split at each NUL. The pieces are quoted separately, joined with ||char(0)||,
    // and the whole is put in parentheses.
    QTest::newRow("NUL is") << "remarks" << 1 << 3 << "a" + nul + "b"
                            << "remarks=('a'||char(0)||'b')";
    QTest::newRow("NUL and quote")
        << "remarks" << 1 << 4 << "O'" + nul << "remarks!=('O'''||char(0)||'')";
    // LIKE would stop at the NUL, so matching uses instr() on lowercased text: >0 for contains, =0
    // for not-contains and =1 for starts-with. Here % is an ordinary character.
    QTest::newRow("NUL contains") << "remarks" << 1 << 1 << "a" + nul
                                  << "instr(lower(remarks),lower(('a'||char(0)||'')))>0";
    QTest::newRow("NUL not contains")
        << "zipto" << 7 << 2 << nul << "instr(lower(zipto),lower((''||char(0)||'')))=0";
    QTest::newRow("NUL starts with") << "remarks" << 1 << 5 << nul + "%"
                                     << "instr(lower(remarks),lower((''||char(0)||'%')))=1";
    // Ends-with compares hex text of the column's tail against the hex of the value. 'é' is 2
    // UTF-8 bytes and the NUL is 1 more, so 3 bytes give 6 hex digits, hence -6.
    QTest::newRow("NUL ends with")
        << "remarks" << 1 << 6 << "é" + nul
        << "substr(hex(lower(remarks)),-6)=hex(lower(('é'||char(0)||'')))";
    // In number and zip contexts the NUL is not spelled out. "8" plus NUL is not a number and so
    // gives 0, while the zip keeps only its leading digits "12".
    QTest::newRow("NUL number") << "distance" << 2 << 12 << "8" + nul << "distance>'0'";
    QTest::newRow("NUL zip digits") << "zipto" << 7 << 12 << "12" + nul << "SUBSTR(zipto,1,4)>'12'";
}

void TestKvSmartFilter::toSql()
{
    QFETCH(QString, column);
    QFETCH(int, type);
    QFETCH(int, op);
    QFETCH(QString, value);
    QFETCH(QString, sql);
    // Codes as integers and as the decimal text a loaded rule holds.
    QCOMPARE(kvSmartFilter(column, op, type, value).toSql(), sql);
    QCOMPARE(kvSmartFilter(column, QString::number(op), QString::number(type), value).toSql(), sql);
    // With a default connection the driver quotes; the text is the same.
    {
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
        QCOMPARE(kvSmartFilter(column, op, type, value).toSql(), sql);
    }
    // Removing the default connection lets the next data row add it again under the same name.
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void TestKvSmartFilter::smartFolderSql_data()
{
    QTest::addColumn<int>("matchType");
    QTest::addColumn<QString>("sql");
    // matchType 1 joins the rules with OR and 0 with AND; each rule's SQL is used as it is,
    // without parentheses.
    QTest::newRow("any") << 1 << "remarks LIKE '%work%' OR distance>'80'";
    QTest::newRow("all") << 0 << "remarks LIKE '%work%' AND distance>'80'";
}

void TestKvSmartFilter::smartFolderSql()
{
    QFETCH(int, matchType);
    QFETCH(QString, sql);
    const kvCollectionInfo info(
        2, "Work", {kvSmartFilter("remarks", 1, 1, "work"), kvSmartFilter("distance", 12, 2, "80")},
        matchType);
    QCOMPARE(info.sqlFilter(), sql);
}

void TestKvSmartFilter::descriptors()
{
    const QList<kvSmartFilter> rules{kvSmartFilter("remarks", 1, 1, "work")};
    kvCollectionInfo smart(4, "Work", rules, 1);
    // A collection built with rules reports kind 2. The folder form below reports kind 1 and has
    // no rules.
    QCOMPARE(smart.kind(), 2);
    QCOMPARE(smart.id(), 4);
    QCOMPARE(smart.matchType(), 1);
    QCOMPARE(smart.rules(), rules);
    // The copy is independent: renaming it leaves the original's name unchanged, and the rules are
    // copied along.
    kvCollectionInfo copy = smart;
    copy.setName("Renamed");
    QCOMPARE(copy.name(), QStringLiteral("Renamed"));
    QCOMPARE(smart.name(), QStringLiteral("Work"));
    QCOMPARE(copy.rules(), rules);

    // Without rules, matchType() is 0 and rules() is empty.
    const kvCollectionInfo folder(7, "Trips", 1);
    QCOMPARE(folder.kind(), 1);
    QCOMPARE(folder.matchType(), 0);
    QVERIFY(folder.rules().isEmpty());
}

KV_TEST_MAIN(TestKvSmartFilter)
#include "tst_kvsmartfilter.moc"
