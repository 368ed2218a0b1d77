// The CSV export job: the exact text of both layouts in both units, fields read back
// unchanged, the edge cases of single fields, progress, the job thread and cancelling.
#include "reports/kvcsvexport.h"
#include "support/csvreader.h"
#include "support/kvtestmain.h"
#include "support/reportrowbuilder.h"
#include "support/threadsafespy.h"

#include <QSignalSpy>
#include <QTest>

using kvtest::tripRow;

namespace {

// Two trips. The first fills every field, with two route points and two pit stops, so it spreads
// over three rows. The second lacks a date and most places, and uses edge values such as start
// time 000000, a street holding %2 and a three-field route.
QList<RecordRow> fixtureTrips()
{
    return {
        tripRow({{"date", "20120105"},
                 {"number", 1},
                 {"type", 2},
                 {"starttime", "083000"},
                 {"endtime", "091500"},
                 {"duration", "004500"},
                 {"startkm", 150.0},
                 {"finishkm", 165.0},
                 {"zipfrom", "1011AB"},
                 {"streetfrom", "Damrak"},
                 {"locationfrom", "Amsterdam"},
                 {"countryfrom", "NL"},
                 {"zipto", "3511"},
                 {"streetto", "Oudegracht"},
                 {"locationto", "Utrecht"},
                 {"countryto", "NL"},
                 {"visitaddress", "Office"},
                 {"pitstopinfo",
                  "(1,084500,000500,Weesp,Main,0,0,NL):(2,143000,000500,Abcoude,Dorp,0,0,NL)"},
                 {"routevia", "(083500,Diemen,Ring,0,0,NL):(084000,Weesp,Stationsweg,0,0,NL)"},
                 {"remarks", "Client \"X\", visit"},
                 {"startgps", "110940000:85420000"},
                 {"stopgps", "110700000:85250000"}}),
        tripRow({{"date", ""},
                 {"number", 2},
                 {"type", 1},
                 {"starttime", "000000"},
                 {"startkm", 12345.6},
                 {"finishkm", 12350.6},
                 {"streetfrom", "Main%2St"},
                 {"locationfrom", "Town"},
                 {"routevia", "(120000,A,B)"},
                 {"remarks", "x"},
                 {"stopgps", "123:456"}}),
    };
}

// Appends count empty quoted fields, each with its leading comma; empties(3) gives three such
// fields.
QString empties(int count)
{
    return QString(",\"\"").repeated(count);
}

// The full layout's 23 column titles. arg fills every %1, so the start, end and distance titles
// all carry the unit.
QString fullHeader(const QString &unit)
{
    return QString("\"Date\",\"Trip #\",\"Trip type\",\"Start time\",\"End time\",\"Duration\","
                   "\"Start (%1)\",\"End (%1)\",\"Distance (%1)\",\"From postal\",\"From street\","
                   "\"From city\",\"From country\",\"To postal\",\"To street\",\"To city\","
                   "\"To country\",\"Destination\",\"Pitstop\",\"Route\",\"Notes\","
                   "\"From GPS location\",\"To GPS location\"\r\n")
        .arg(unit);
}

// In miles, 150, 165 and 15 km become 93.2, 102.5 and 9.3, and 12,345.6 becomes 7,671.2. The first
// trip takes three rows: its main row with the first route point and first pit stop, a row for the
// second route point (3 + 16 + 1 + 3 = 23 fields) and one for the second pit stop (3 + 15 + 1 + 4
// = 23). Extra rows repeat only date, number and type. The undated trip shows No GPS in its date
// and in both position fields.
QString fullText(bool miles)
{
    const QString a = miles ? "\"93.2\",\"102.5\",\"9.3\"" : "\"150.0\",\"165.0\",\"15.0\"";
    const QString b =
        miles ? "\"7,671.2\",\"7,674.3\",\"3.1\"" : "\"12,345.6\",\"12,350.6\",\"5.0\"";
    return fullHeader(miles ? "mi" : "km") +
           "\"05/01/2012\",\"1\",\"Business\",\"08:30:00\",\"09:15:00\",\"00:45:00\"," + a +
           ",\"1011AB\",\"Damrak\",\"Amsterdam\",\"NL\",\"3511\",\"Oudegracht\",\"Utrecht\","
           "\"NL\",\"Office\",\"Pitstop 1 om 08:45:00. Duur: 00:05:00\",\"08:35 Diemen\","
           "\"Client \"\"X\"\", visit\",\"N 52 22.0000, E 4 54.0000\","
           "\"N 52 5.0000, E 4 30.0000\"\r\n" +
           "\"05/01/2012\",\"1\",\"Business\"" + empties(16) + ",\"08:40 Weesp\"" + empties(3) +
           "\r\n" + "\"05/01/2012\",\"1\",\"Business\"" + empties(15) +
           ",\"Pitstop 2 om 14:30:00. Duur: 00:05:00\"" + empties(4) + "\r\n" +
           "\"No GPS\",\"2\",\"Private\",\"\",\"\",\"\"," + b +
           ",\"\",\"Main%2St\",\"Town\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"12:00 B, A\","
           "\"x\",\"No GPS\",\"No GPS\"\r\n";
}

// The tax layout has 11 columns. Places read street, city (country). The first route point shows
// only its city, and later ones show street and city on a row of 1 + 6 + 1 + 3 fields. The undated
// trip shows two spaces as its date, its empty country as () and No GPS in place of its notes.
QString taxText(bool miles)
{
    const QString unit = miles ? "mi" : "km";
    const QString a = miles ? "\"93.2\",\"102.5\",\"9.3\"" : "\"150.0\",\"165.0\",\"15.0\"";
    const QString b =
        miles ? "\"7,671.2\",\"7,674.3\",\"3.1\"" : "\"12,345.6\",\"12,350.6\",\"5.0\"";
    return "\"Date\",\"Trip #\",\"Start\",\"End\",\"Distance (" + unit +
           ")\",\"From\",\"To\",\"Route\",\"Destination\",\"Notes\",\"Trip type\"\r\n" +
           "\"5 jan 12\",\"1\"," + a +
           ",\"Damrak, Amsterdam (NL)\",\"Oudegracht, Utrecht (NL)\",\"Diemen\","
           "\"Office, Oudegracht, 3511, Utrecht\",\"Client \"\"X\"\", visit\",\"Business\"\r\n" +
           "\"5 jan 12\"" + empties(6) + ",\"Stationsweg, Weesp\",\"\",\"\",\"Business\"\r\n" +
           "\"  \",\"2\"," + b + ",\"Main%2St, Town ()\",\"\",\"\",\"\",\"No GPS\",\"Private\"\r\n";
}

// The records of a CSV text; fails the test when the text is no valid CSV.
QList<QStringList> parsed(const QString &text)
{
    bool ok = false;
    const QList<QStringList> records = kvtest::readCsv(text, &ok);
    if (!ok)
        qWarning("not valid CSV");
    // Returning an empty list on bad CSV makes the callers' size and field checks fail, after the
    // warning says why.
    return ok ? records : QList<QStringList>{};
}

} // namespace

class tst_kvCsvExport : public QObject
{
    Q_OBJECT
private slots:
    void exactText_data();
    void exactText();
    void fieldsReadBack_data();
    void fieldsReadBack();
    void singleField_data();
    void singleField();
    void extraRowsFollowTheirTrip();
    void progress_data();
    void progress();
    void jobRunsInItsThread();
    void unknownLayoutKeepsText();
    void cancelledJobHasNoResult();
};

void tst_kvCsvExport::exactText_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("miles");
    QTest::addColumn<QString>("expected");
    QTest::newRow("full, km") << 1 << false << fullText(false);
    QTest::newRow("full, miles") << 1 << true << fullText(true);
    QTest::newRow("tax, km") << 2 << false << taxText(false);
    QTest::newRow("tax, miles") << 2 << true << taxText(true);
    QTest::newRow("full, no rows") << 1 << false << fullHeader("km");
}

void tst_kvCsvExport::exactText()
{
    QFETCH(int, layout);
    QFETCH(bool, miles);
    QFETCH(QString, expected);
    kvCsvExport job;
    job.setMiles(miles);
    // The data tag picks the empty input, so the table needs no column of rows.
    const QList<RecordRow> rows = QTest::currentDataTag() == QByteArray("full, no rows")
                                      ? QList<RecordRow>{}
                                      : fixtureTrips();
    const QString text =
        layout == 1 ? job.generateFullReportCsv(rows) : job.generateTaxReportCsv(rows);
    QCOMPARE(text, expected);
}

void tst_kvCsvExport::fieldsReadBack_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("full") << 1;
    QTest::newRow("tax") << 2;
}

void tst_kvCsvExport::fieldsReadBack()
{
    QFETCH(int, layout);
    // Quotes, commas, CRLF, lone LF and a lone quote test CSV quoting. %1 and %L2 would be
    // replaced if field text went through QString::arg. The rest test non-ASCII and empty fields.
    const QStringList awkward = {"say \"hi\"", "a,b", "two\r\nlines", "%1 and %L2",
                                 "line\nfeed", "\"",  "ünïcödé",      ""};
    QList<RecordRow> rows;
    for (qsizetype i = 0; i < awkward.size(); ++i) {
        const QString t = awkward.at(i);
        // The suffixes s and c make street and city differ from postal code and country, so a
        // swapped column is caught. A stop position is given, as in the located tax cases of
        // singleField.
        rows << tripRow({{"date", "20120105"},
                         {"number", int(i)},
                         {"zipfrom", t},
                         {"streetfrom", t + "s"},
                         {"locationfrom", t + "c"},
                         {"countryfrom", t},
                         {"zipto", t},
                         {"streetto", t + "s"},
                         {"locationto", t + "c"},
                         {"countryto", t},
                         {"visitaddress", t},
                         {"remarks", t},
                         {"stopgps", "1:2"}});
    }
    // Sample trips after the awkward ones check that every record, extra rows included, keeps the
    // layout's width.
    rows << kvtest::sampleTrips(100);
    kvCsvExport job;
    const QString text =
        layout == 1 ? job.generateFullReportCsv(rows) : job.generateTaxReportCsv(rows);
    const QList<QStringList> records = parsed(text);
    // There are more records than rows, because of one header plus any extra rows.
    QVERIFY(records.size() > rows.size());
    const int width = layout == 1 ? 23 : 11;
    for (const QStringList &record : records)
        QCOMPARE(record.size(), width);
    for (qsizetype i = 0; i < awkward.size(); ++i) {
        const QString t = awkward.at(i);
        // Awkward trips have no route or pit stops, so each gives one record, and trip i is record
        // i + 1 after the header.
        const QStringList &record = records.at(i + 1);
        if (layout == 1) {
            // Columns 9 to 17 run from the from place's postal code, through the to place, to the
            // destination.
            QCOMPARE(record.mid(9, 9),
                     (QStringList{t, t + "s", t + "c", t, t, t + "s", t + "c", t, t}));
            QCOMPARE(record.at(20), t);
        } else {
            // Tax column 5 joins the from place as street, city (country), and column 9 holds the
            // notes.
            QCOMPARE(record.at(5), QString(t + "s, " + t + "c (" + t + ")"));
            QCOMPARE(record.at(9), t);
        }
    }
}

void tst_kvCsvExport::singleField_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<RecordRow>("row");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("expected");

    // With positions but no date, the date and both position fields read No GPS.
    const RecordRow undated =
        tripRow({{"startgps", "110940000:85420000"}, {"stopgps", "110940000:85420000"}});
    QTest::newRow("no date: date") << 1 << undated << 0 << "No GPS";
    QTest::newRow("no date: from position") << 1 << undated << 21 << "No GPS";
    QTest::newRow("no date: to position") << 1 << undated << 22 << "No GPS";
    QTest::newRow("position without colon")
        << 1 << tripRow({{"date", "20120105"}, {"startgps", "110940000"}}) << 21 << "No GPS";
    QTest::newRow("unreadable date") << 1 << tripRow({{"date", "20121340"}}) << 0 << "No GPS";
    QTest::newRow("start time 000000") << 1 << tripRow({{"starttime", "000000"}}) << 3 << "";
    QTest::newRow("impossible time") << 1 << tripRow({{"endtime", "256100"}}) << 4 << "";
    QTest::newRow("grouped thousands") << 1 << tripRow({{"startkm", 12345.6}}) << 6 << "12,345.6";
    QTest::newRow("non-numeric reading") << 1 << tripRow({{"finishkm", "abc"}}) << 7 << "0.0";
    // A six-field route group shows time and city; a three-field group shows time, then its third
    // field before its second.
    QTest::newRow("route of six fields")
        << 1 << tripRow({{"routevia", "(101500,Town,Street,1,2,NL)"}}) << 19 << "10:15 Town";
    QTest::newRow("route of three fields")
        << 1 << tripRow({{"routevia", "(101500,Town,Street)"}}) << 19 << "10:15 Street, Town";
    QTest::newRow("route group shorter than its brackets")
        << 1 << tripRow({{"routevia", "("}}) << 19 << "";
    QTest::newRow("pit stop without time")
        << 1 << tripRow({{"pitstopinfo", "(2,,000500,a,b,0,0,NL)"}}) << 18 << "Pitstop 2";
    QTest::newRow("pit stop of two fields") << 1 << tripRow({{"pitstopinfo", "(1,2)"}}) << 18 << "";
    // The %2 must stay literal, as with the fixture's street.
    QTest::newRow("pit stop with %2 in its number")
        << 1 << tripRow({{"pitstopinfo", "(%2,101500,000500)"}}) << 18
        << "Pitstop %2 om 10:15:00. Duur: 00:05:00";
    // Type 4 has no name; types 1, 2 and 3 read Private, Business and Commute.
    QTest::newRow("trip type 4") << 1 << tripRow({{"type", 4}}) << 2 << "";
    QTest::newRow("commute") << 1 << tripRow({{"type", 3}}) << 2 << "Commute";

    QTest::newRow("tax: date") << 2 << tripRow({{"date", "20120305"}}) << 0 << "5 mar 12";
    // Without a stop position the tax layout leaves the route empty; with one, as below, the same
    // route reads B, A.
    QTest::newRow("tax: unlocated trip has no route")
        << 2 << tripRow({{"date", "20120305"}, {"routevia", "(1,A,B)"}}) << 7 << "";
    QTest::newRow("tax: route of three fields")
        << 2 << tripRow({{"date", "20120305"}, {"stopgps", "1:2"}, {"routevia", "(1,A,B)"}}) << 7
        << "B, A";
    QTest::newRow("tax: route group shorter than its brackets")
        << 2 << tripRow({{"date", "20120305"}, {"stopgps", "1:2"}, {"routevia", "()"}}) << 7 << "";
    QTest::newRow("tax: destination of visit address and city")
        << 2 << tripRow({{"visitaddress", "Office"}, {"locationto", "Utrecht"}}) << 8
        << "Office, Utrecht";
    QTest::newRow("tax: unlocated place needs street and city")
        << 2 << tripRow({{"streetfrom", "Damrak"}}) << 5 << "";
    QTest::newRow("tax: notes of an undated trip")
        << 2 << tripRow({{"remarks", "hello"}}) << 9 << "No GPS";
}

void tst_kvCsvExport::singleField()
{
    QFETCH(int, layout);
    QFETCH(RecordRow, row);
    QFETCH(int, field);
    QFETCH(QString, expected);
    kvCsvExport job;
    const QString text =
        layout == 1 ? job.generateFullReportCsv({row}) : job.generateTaxReportCsv({row});
    const QList<QStringList> records = parsed(text);
    // A header plus exactly one row: none of these cases may add extra rows.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(1).value(field), expected);
}

void tst_kvCsvExport::extraRowsFollowTheirTrip()
{
    // The (x) group is skipped, leaving three route points. With two pit stops the trip takes 1 +
    // 2 + 1 = 4 rows: the main row holds the first of each, then come the other route points, then
    // the other pit stop.
    const QList<RecordRow> rows = {
        tripRow({{"date", "20120105"},
                 {"number", 1},
                 {"type", 1},
                 {"routevia", "(080000,A,a,1,2,NL):(081000,B,b,1,2,NL):(x):(082000,C,c,1,2,NL)"},
                 {"pitstopinfo", "(1,083000,000100,P,p,1,2,NL):(2,143000,000500,Q,q,1,2,NL)"}}),
        tripRow({{"date", "20120106"}, {"number", 2}}),
    };
    kvCsvExport job;
    const QList<QStringList> full = parsed(job.generateFullReportCsv(rows));
    QStringList routeColumn, pitstopColumn, dates;
    for (const QStringList &record : full.mid(1)) {
        dates << record.at(0);
        routeColumn << record.at(19);
        pitstopColumn << record.at(18);
    }
    QCOMPARE(dates,
             (QStringList{"05/01/2012", "05/01/2012", "05/01/2012", "05/01/2012", "06/01/2012"}));
    QCOMPARE(routeColumn, (QStringList{"08:00 A", "08:10 B", "08:20 C", "", ""}));
    QCOMPARE(pitstopColumn, (QStringList{"Pitstop 1 om 08:30:00. Duur: 00:01:00", "", "",
                                         "Pitstop 2 om 14:30:00. Duur: 00:05:00", ""}));
    // Extra rows repeat date, trip number and type; type 1 reads Private.
    QCOMPARE(full.at(2).mid(0, 3), (QStringList{"05/01/2012", "1", "Private"}));

    // The tax layout: route rows repeat date and trip type, not the trip number.
    RecordRow located = rows.first();
    // The copy gains a value at key 24, which the checks below expect to make the tax layout list
    // the route.
    located.insert(24, "1:2");
    const QList<QStringList> tax = parsed(job.generateTaxReportCsv({located}));
    // The header, the main row and rows for B and C; pit stops add no rows in this layout.
    QCOMPARE(tax.size(), 4);
    QCOMPARE(tax.at(1).at(7), QString("A"));
    QCOMPARE(tax.at(2),
             (QStringList{"5 jan 12", "", "", "", "", "", "", "b, B", "", "", "Private"}));
    QCOMPARE(tax.at(3).at(7), QString("c, C"));
}

void tst_kvCsvExport::progress_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("expected");
    QList<int> tens, sixes;
    // Expected reports are 10, 20 … 90 for ten rows and 6, 12 … 96 for a hundred, in both layouts.
    // A single tax row reports nothing.
    for (int i = 1; i <= 9; ++i)
        tens << i * 10;
    for (int i = 1; i <= 16; ++i)
        sixes << i * 6;
    QTest::newRow("full, 10 rows") << 1 << 10 << tens;
    QTest::newRow("full, 100 rows") << 1 << 100 << sixes;
    QTest::newRow("tax, 100 rows") << 2 << 100 << sixes;
    QTest::newRow("tax, 1 row") << 2 << 1 << QList<int>{};
}

void tst_kvCsvExport::progress()
{
    QFETCH(int, layout);
    QFETCH(int, rows);
    QFETCH(QList<int>, expected);
    kvCsvExport job;
    QSignalSpy spy(&job, &kvCsvExport::actionProgress);
    const QList<RecordRow> trips = kvtest::sampleTrips(rows);
    // The text is discarded; only the signals matter here.
    layout == 1 ? job.generateFullReportCsv(trips) : job.generateTaxReportCsv(trips);
    QList<int> values;
    for (const QList<QVariant> &call : spy) {
        values << call.at(0).toInt();
        // Every report carries the same action name.
        QCOMPARE(call.at(1).toString(), QString("gen_csv_layout"));
    }
    QCOMPARE(values, expected);
}

void tst_kvCsvExport::jobRunsInItsThread()
{
    kvCsvExport job;
    const QList<RecordRow> rows = kvtest::sampleTrips(300);
    QThread *progressThread = nullptr;
    // A direct connection runs the lambda in the emitting thread, so progressThread records where
    // the export ran.
    connect(
        &job, &kvCsvExport::actionProgress, &job,
        [&](int, const QString &) { progressThread = QThread::currentThread(); },
        Qt::DirectConnection);
    // kvCsvExport is a QThread, so its finished signal ends the wait.
    QSignalSpy finished(&job, &QThread::finished);
    job.setRecords(rows);
    job.setLayoutType(2);
    job.setMiles(true);
    QVERIFY(job.startExport());
    QVERIFY(!job.startExport()); // one job at a time
    QVERIFY(finished.wait(60000));
    QVERIFY(job.hasResult());
    QCOMPARE(progressThread, static_cast<QThread *>(&job));
    // A synchronous run on a fresh job with the same unit must give the same text as the threaded
    // run.
    kvCsvExport direct;
    direct.setMiles(true);
    QCOMPARE(job.csvText(), direct.generateTaxReportCsv(rows));
}

void tst_kvCsvExport::unknownLayoutKeepsText()
{
    kvCsvExport job;
    job.setRecords(fixtureTrips());
    job.setLayoutType(1);
    QSignalSpy finished(&job, &QThread::finished);
    job.startExport();
    QVERIFY(finished.wait(60000));
    const QString first = job.csvText();
    QCOMPARE(first, fullText(false));
    // Layouts 0 and 3 are unknown. Each run finishes without a result and leaves the earlier text
    // in place. The same spy serves each run, since wait looks for a new emission.
    for (int layout : {0, 3}) {
        job.setLayoutType(layout);
        job.startExport();
        QVERIFY(finished.wait(60000));
        QVERIFY(!job.hasResult());
        QCOMPARE(job.csvText(), first);
    }
}

void tst_kvCsvExport::cancelledJobHasNoResult()
{
    kvCsvExport job;
    job.setRecords(fixtureTrips());
    job.setLayoutType(1);
    QSignalSpy finished(&job, &QThread::finished);
    job.startExport();
    // The first run leaves text that the cancelled run must not replace.
    QVERIFY(finished.wait(60000));
    const QString previous = job.csvText();

    // Cancelled at its first progress report, from the job's own thread.
    kvtest::ThreadSafeSpy progress(&job, &kvCsvExport::actionProgress);
    // The direct connection makes cancel run inside the export at its first report.
    connect(
        &job, &kvCsvExport::actionProgress, &job, [&job](int, const QString &) { job.cancel(); },
        Qt::DirectConnection);
    // A thousand trips would give many reports, yet exactly one must arrive.
    job.setRecords(kvtest::sampleTrips(1000));
    job.startExport();
    QVERIFY(finished.wait(60000));
    QCOMPARE(progress.size(), 1);
    QVERIFY(!job.hasResult());
    QCOMPARE(job.csvText(), previous);
}

KV_TEST_MAIN(tst_kvCsvExport)
#include "tst_kvcsvexport.moc"
