// The print job: exact header, row and summary texts, pagination equal to the plain
// reference, progress, the job thread, cancelling, pages made after the inputs changed, and
// pages drawn into a PDF.
#include "reports/kvprintrecords.h"
#include "shell/kvreportactions.h"
#include "support/kvtestmain.h"
#include "support/pdftools.h"
#include "support/printpaginationreference.h"
#include "support/reportrowbuilder.h"

#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <utility>

using kvtest::alertRow;
using kvtest::tripRow;

namespace {

// The same size as the printer page rectangle that pdf() checks, so the text-only tests paginate
// as on the real page.
const QSizeF PageSize(802, 555);
const QRect PageRect(20, 20, 802, 555);

// The contents of the cells of an HTML text, in order.
QStringList cells(const QString &html)
{
    // The match is non-greedy, so a cell that contains a nested table captures only up to the
    // first inner </td>. The inner label cells then come back joined to their outer cell. The
    // static object compiles the pattern once.
    static const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"));
    QStringList out;
    for (auto it = cell.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

// Fields of kvPrintOwner not set here keep their default values.
kvPrintOwner owner(const QString &driver, const QString &license, const QString &brand,
                   const QString &type)
{
    kvPrintOwner o;
    o.driver = driver;
    o.license = license;
    o.carBrand = brand;
    o.carType = type;
    return o;
}

// A note of about the given number of words.
QString words(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("word%1 ").arg(i % 50);
    return text;
}

// The exact first page header for the owner used in headers(), over 5 to 7 March 2012, page 1 of
// 3. The driver text is HTML escaped while its %2 stays as written, and an empty car type leaves
// "Volvo " with a trailing space.
const QString TripFirstHeader = QStringLiteral(
    R"(<table bgcolor="#E7E7E8" style="margin-left:1px;margin-right:1px;" cellspacing="0" cellpadding="0" height="32" width="100%">)"
    R"(<tr>)"
    R"(<td style="padding:4px;padding-left:10px;font-size:9pt;font-weight:bold;font-family:Arial;">MileageLog data</td>)"
    R"(<td style="padding:4px;">)"
    R"(<table>)"
    R"(<tr><td style="font-size:6px;font-family:Arial">Period:&nbsp;&nbsp;</td><td style="font-size:6px;font-family:Arial">5 march 2012 to 7 march 2012</td>)"
    R"(<tr><td style="font-size:6px;font-family:Arial">Driver:&nbsp;&nbsp;</td><td style="font-size:6px;font-family:Arial">Jan %2 &lt;b&gt;&amp;</td>)"
    R"(</table>)"
    R"(</td>)"
    R"(<td style="padding:4px;">)"
    R"(<table>)"
    R"(<tr><td style="font-size:6px;font-family:Arial">License:&nbsp;&nbsp;</td><td style="font-size:6px;font-family:Arial">AB-12</td>)"
    R"(<tr><td style="font-size:6px;font-family:Arial">Vehicle:&nbsp;&nbsp;</td><td style="font-size:6px;font-family:Arial">Volvo </td>)"
    R"(</table>)"
    R"(</td>)"
    R"(<td width="300" align="right" style="padding:4px;font-size:6px;font-family:Arial;padding-right:10px;">Page 1 / 3</td>)"
    R"(</tr>)"
    R"(</table>)");

// %1 is the print title and %2 and %3 are the dates in dd-MM-yyyy form; the tests fill all three
// with one arg() call.
const QString FollowingHeader = QStringLiteral(
    R"(<table style="margin-left:1px;margin-right:1px;" cellspacing="0" cellpadding="0" width="100%">)"
    R"(<tr bgcolor="#E7E7E8">)"
    R"(<td style="padding:4px;padding-left:10px;font-size:6px;color:#000;font-weight:bold;font-family:Arial;">%1</td>)"
    R"(<td align="right" style="padding:4px;padding-right:10px;font-size:6px;color:#000;font-family:Arial;">AB-12&nbsp;&nbsp;&nbsp;Period %2 to %3&nbsp;&nbsp;&nbsp;Page 2 / 3</td>)"
    R"(</tr>)"
    R"(</table>)");

const QString TripColumns = QStringLiteral(
    R"(<tr bgcolor="#6D6E71">)"
    R"(<td width="50" style="padding:4px;padding-left:10px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Date</td>)"
    R"(<td width="30" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Trip #</td>)"
    R"(<td width="50" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Start</td>)"
    R"(<td width="50" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">End</td>)"
    R"(<td width="40" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Distance</td>)"
    R"(<td style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">From</td>)"
    R"(<td style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">To</td>)"
    R"(<td width="160" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Route</td>)"
    R"(<td width="90" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Destination</td>)"
    R"(<td width="120" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Notes</td>)"
    R"(<td width="50"style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Trip type</td>)"
    R"(</tr>)");

// The exact row that tripRowExact() expects. The distance shows 12.5, finish minus start, although
// the row stores 99. The route gives street then place for each group, joined by " > ".
const QString TripRow = QStringLiteral(
    R"(<tr bgcolor="#E7E7E8" style="page-break-before:auto;">)"
    R"(<td width="50" style="padding:3px;padding-left:10px;font-size:6px;font-family:Arial">5 mar 12</td>)"
    R"(<td width="50" style="padding:3px;font-size:6px;font-family:Arial">7</td>)"
    R"(<td width="50" style="padding:3px;font-size:6px;font-family:Arial">100.0</td>)"
    R"(<td width="50" style="padding:3px;font-size:6px;font-family:Arial">112.5</td>)"
    R"(<td width="50" style="padding:3px;font-size:6px;font-family:Arial">12.5</td>)"
    R"(<td style="padding:3px;font-size:6px;font-family:Arial">Damrak, Amsterdam (NL)</td>)"
    R"(<td style="padding:3px;font-size:6px;font-family:Arial">Oudegracht, Utrecht (NL)</td>)"
    R"(<td width="210" style="padding:3px;font-size:6px;font-family:Arial">Ring, Diemen > Stationsweg, Weesp</td>)"
    R"(<td width="90" style="padding:3px;font-size:6px;font-family:Arial">Office</td>)"
    R"(<td width="145" style="padding:3px;font-size:6px;font-family:Arial">ok</td>)"
    R"(<td width="50" style="padding:3px;font-size:6px;font-family:Arial">Business</td>)"
    R"(</tr>)");

// The exact summary of threePrivateTrips(): the start and end readings, 30 km over 3 private
// trips, and "None" for the types with no trips.
const QString Summary = QStringLiteral(
    R"(<br/><br/><br/>)"
    R"(<table style="margin-left:1px;margin-right:1px;" cellspacing="0" width="100%">)"
    R"(<tr bgcolor="#E7E7E8">)"
    R"(<td style="padding:2px;padding-left:10px;font-size:9px;font-weight:bold;font-family:Arial;">Summary</td>)"
    R"(</tr>)"
    R"(</table>)"
    R"(<table cellspacing="1" cellpadding="0" width="100%">)"
    R"(<tr bgcolor="#6D6E71">)"
    R"(<td width="60" style="padding:4px;padding-left:10px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Start</td>)"
    R"(<td width="60" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">End</td>)"
    R"(<td width="120" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Private kilometers</td>)"
    R"(<td width="120" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Business kilometers</td>)"
    R"(<td width="120" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Commute kilometers</td>)"
    R"(<td style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">Total kilometers</td>)"
    R"(</tr>)"
    R"(<tr>)"
    R"(<td width="60" style="padding:3px;padding-left:10px;font-size:6px;font-family:Arial">0.0 km</td>)"
    R"(<td width="60" style="padding:3px;font-size:6px;font-family:Arial">30.0 km</td>)"
    R"(<td width="120" style="padding:3px;font-size:6px;font-family:Arial">30.0 km over 3 trips</td>)"
    R"(<td width="120" style="padding:3px;font-size:6px;font-family:Arial">None</td>)"
    R"(<td width="120" style="padding:3px;font-size:6px;font-family:Arial">None</td>)"
    R"(<td style="padding:3px;font-size:6px;font-family:Arial">30.0 km over 3 trips</td>)"
    R"(</tr>)"
    R"(</table>)");

// The trips are all private, on consecutive days, each 10 km and continuing the previous trip's
// reading, so the log runs from 0 to 30 km.
QList<RecordRow> threePrivateTrips()
{
    return {tripRow({{"date", "20120301"}, {"type", 1}, {"startkm", 0}, {"finishkm", 10}}),
            tripRow({{"date", "20120302"}, {"type", 1}, {"startkm", 10}, {"finishkm", 20}}),
            tripRow({{"date", "20120303"}, {"type", 1}, {"startkm", 20}, {"finishkm", 30}})};
}

} // namespace

class tst_kvPrintRecords : public QObject
{
    Q_OBJECT
private slots:
    void headers();
    void alertHeaders();
    void tripRowExact();
    void tripRowCells_data();
    void tripRowCells();
    void alertRowCells_data();
    void alertRowCells();
    void summaryExact();
    void summaryCells_data();
    void summaryCells();
    void period_data();
    void period();
    void noRows_data();
    void noRows();
    void paginationEqualsReference_data();
    void paginationEqualsReference();
    void summaryOnAPageOfItsOwn();
    void tallRowsAndColours();
    void progress_data();
    void progress();
    void jobKeepsTheWindowResponsive();
    void ownerDataWithoutALibrary();
    void cancelledJobHasNoResult();
    void completedPagesKeepTheirInputs();
    void pdf();
};

void tst_kvPrintRecords::headers()
{
    kvPrintRecords job;
    job.setOwner(owner("Jan %2 <b>&", "AB-12", "Volvo", ""));
    const QDate first(2012, 3, 5), last(2012, 3, 7);
    // The last two arguments are the page number and the page count, printed as "Page 1 / 3".
    QCOMPARE(job.tripFirstPageHeader(first, last, 1, 3), TripFirstHeader);
    QCOMPARE(job.followingPageHeader(first, last, 2, 3),
             FollowingHeader.arg("MileageLog data", "05-03-2012", "07-03-2012"));
    QCOMPARE(job.tripColumnHeaderRow(), TripColumns);

    // No dated rows and no owner data: empty texts, no placeholders left.
    job.setOwner(kvPrintOwner());
    // Cells 1 and 5 open the two label tables, so the label rows' cells follow them.
    const QStringList empty = cells(job.tripFirstPageHeader(QDate(), QDate(), 0, 0));
    // With the label cells joined to their outer cells, the empty header yields ten captured
    // cells.
    QCOMPARE(empty.size(), 10);
    QVERIFY(empty.at(1).endsWith(">Period:&nbsp;&nbsp;"));
    // Null dates print as empty text, leaving only the spaces around "to".
    QCOMPARE(empty.at(2), QString("   to   "));
    QCOMPARE(empty.mid(3, 2), (QStringList{"Driver:&nbsp;&nbsp;", ""}));
    QVERIFY(empty.at(5).endsWith(">License:&nbsp;&nbsp;"));
    // An empty brand and type still leave the single space that joins them.
    QCOMPARE(empty.mid(6, 3), (QStringList{"", "Vehicle:&nbsp;&nbsp;", " "}));
    QCOMPARE(empty.last(), QString("Page 0 / 0"));
    // The following header with null dates leaves two spaces between "Period" and "to".
    QCOMPARE(cells(job.followingPageHeader(QDate(), QDate(), 0, 0)).last(),
             QString("&nbsp;&nbsp;&nbsp;Period  to &nbsp;&nbsp;&nbsp;Page 0 / 0"));
}

// The alert print reuses the trip first page layout exactly, with only the title text changed.
void tst_kvPrintRecords::alertHeaders()
{
    kvPrintRecords job;
    job.setPrintType(kvPrintRecords::AlertBook);
    job.setOwner(owner("Jan %2 <b>&", "AB-12", "Volvo", ""));
    const QDate first(2012, 3, 5), last(2012, 3, 7);
    QString expected = TripFirstHeader;
    expected.replace(">MileageLog data<", ">AlertBook data<");
    QCOMPARE(job.alertFirstPageHeader(first, last, 1, 3), expected);
    QCOMPARE(job.followingPageHeader(first, last, 2, 3),
             FollowingHeader.arg("AlertBook data", "05-03-2012", "07-03-2012"));

    const QStringList titles = {"Date",      "Trip #",        "Time",
                                "Trap type", "Speed (kph)",   "Trap details",
                                "Location",  "Direction (°)", "GPS Coordinate"};
    QCOMPARE(cells(job.alertColumnHeaderRow()), titles);
    const QString opening = QStringLiteral(
        R"(<tr bgcolor="#6D6E71"><td width="50" style="padding:4px;padding-left:10px;)");
    QVERIFY(job.alertColumnHeaderRow().startsWith(opening));
    // Switching to miles changes only the speed column's title, the fifth cell.
    job.setMiles(true);
    QCOMPARE(cells(job.alertColumnHeaderRow()).at(4), QString("Speed (mph)"));
}

void tst_kvPrintRecords::tripRowExact()
{
    kvPrintRecords job;
    const RecordRow row =
        tripRow({{"date", "20120305"},
                 {"number", 7},
                 {"type", 2},
                 {"startkm", 100},
                 {"finishkm", 112.5},
                 {"distance", 99},
                 {"streetfrom", "Damrak"},
                 {"locationfrom", "Amsterdam"},
                 {"countryfrom", "NL"},
                 {"streetto", "Oudegracht"},
                 {"locationto", "Utrecht"},
                 {"countryto", "NL"},
                 {"visitaddress", "Office"},
                 {"routevia", "(083500,Diemen,Ring,0,0,NL):(084000,Weesp,Stationsweg,0,0,NL)"},
                 {"remarks", "ok"},
                 {"stopgps", "1:2"}});
    // Passing "#E7E7E8" gives the grey row of the alternation used on the pages.
    QCOMPARE(job.tripRowHtml(row, "#E7E7E8"), TripRow);
}

// Expected cells in column order: date, number, start, end, distance, from, to, route,
// destination, notes and trip type.
void tst_kvPrintRecords::tripRowCells_data()
{
    QTest::addColumn<RecordRow>("row");
    QTest::addColumn<bool>("miles");
    QTest::addColumn<QStringList>("expected");

    // Without a date the date cell holds two spaces. With only a street, the from cell stays empty
    // while a full address reads "B, C (NL)", and the notes cell shows "No GPS".
    QTest::newRow("no date") << tripRow({{"number", 3},
                                         {"type", 1},
                                         {"startkm", 10},
                                         {"finishkm", 20},
                                         {"streetfrom", "A"},
                                         {"streetto", "B"},
                                         {"locationto", "C"},
                                         {"countryto", "NL"},
                                         {"routevia", "(1,X,Y)"},
                                         {"remarks", "r"},
                                         {"stopgps", "1:2"}})
                             << false
                             << QStringList{"  ",        "3", "10.0", "20.0",   "10.0",   "",
                                            "B, C (NL)", "",  "",     "No GPS", "Private"};
    // A missing street still leaves its comma, and a missing address leaves ",  ()". Type 3 prints
    // as Commute.
    QTest::newRow("located without street")
        << tripRow({{"date", "20120305"},
                    {"stopgps", "1:2"},
                    {"locationfrom", "Town"},
                    {"countryfrom", "DE"},
                    {"type", 3}})
        << false << QStringList{"5 mar 12", "0", "0.0", "0.0", "0.0",    ", Town (DE)",
                                ",  ()",    "",  "",    "",    "Commute"};
    // A final route group too short to hold a place adds nothing but still leaves its " > "
    // separator.
    QTest::newRow("route ending in a group without fields")
        << tripRow({{"date", "20120305"}, {"stopgps", "1:2"}, {"routevia", "(1,Alpha,Beta):(x)"}})
        << false << QStringList{"5 mar 12",       "0", "0.0", "0.0", "0.0", ",  ()", ",  ()",
                                "Beta, Alpha > ", "",  "",    ""};
    // A group without the fields of a route stop is dropped, leaving only "B, A" from the complete
    // group.
    QTest::newRow("route group shorter than its brackets")
        << tripRow({{"date", "20120305"}, {"stopgps", "1:2"}, {"routevia", "(:(1,A,B)"}}) << false
        << QStringList{"5 mar 12", "0", "0.0", "0.0", "0.0", ",  ()", ",  ()", "B, A", "", "", ""};
    // Trip types other than 1, 2 and 3 print an empty type cell. A row without a stored position
    // shows "No GPS" in the notes cell.
    QTest::newRow("trip type 4") << tripRow({{"type", 4}}) << false
                                 << QStringList{"  ", "0", "0.0", "0.0",    "0.0", "",
                                                "",   "",  "",    "No GPS", ""};
    // Readings are converted from kilometres: 150 km is 93.2 miles and 300 km is 186.4, and the
    // distance is their difference.
    QTest::newRow("miles") << tripRow({{"startkm", 150}, {"finishkm", 300}}) << true
                           << QStringList{"  ", "0", "93.2", "186.4",  "93.2", "",
                                          "",   "",  "",     "No GPS", ""};
    // Stored texts are HTML escaped but never passed to arg(), so "Main%2St" and "%1" print
    // unchanged. A number that is not numeric prints as 0.
    QTest::newRow("stored texts are escaped")
        << tripRow({{"date", "20120305"},
                    {"number", "x"},
                    {"streetfrom", "Main%2St"},
                    {"locationfrom", "<i>Town</i>"},
                    {"countryfrom", "N&L"},
                    {"visitaddress", "a<b"},
                    {"remarks", "<b>&"},
                    {"stopgps", "1:2"},
                    {"routevia", "(1,<x>,%1)"}})
        << false << QStringList{"5 mar 12", "0",
                                "0.0",      "0.0",
                                "0.0",      "Main%2St, &lt;i&gt;Town&lt;/i&gt; (N&amp;L)",
                                ",  ()",    "%1, &lt;x&gt;",
                                "a&lt;b",   "&lt;b&gt;&amp;",
                                ""};
}

void tst_kvPrintRecords::tripRowCells()
{
    QFETCH(RecordRow, row);
    QFETCH(bool, miles);
    QFETCH(QStringList, expected);
    kvPrintRecords job;
    job.setMiles(miles);
    const QString html = job.tripRowHtml(row, "#FFFFFF");
    const QString opening =
        QStringLiteral(R"(<tr bgcolor="#FFFFFF" style="page-break-before:auto;">)");
    // Every trip row opens with the given colour and page-break-before:auto.
    QVERIFY(html.startsWith(opening));
    QCOMPARE(cells(html), expected);
}

void tst_kvPrintRecords::alertRowCells_data()
{
    QTest::addColumn<RecordRow>("row");
    QTest::addColumn<bool>("miles");
    QTest::addColumn<QStringList>("expected");

    // The located alert row is the base for every case below.
    const RecordRow located = alertRow({{"date", "20120305"},
                                        {"number", 4},
                                        {"time", "143005"},
                                        {"type", 3},
                                        {"speed", 120},
                                        {"info", 24.125},
                                        {"street", "Ring"},
                                        {"location", "Utrecht"},
                                        {"country", "NL"},
                                        {"direction", 90},
                                        {"gps", "110940000:85420000"}});
    // The time "143005" prints as "14:30:05", type 3 as "Radar", the speed with one decimal and
    // the trap details with a GHz unit.
    QTest::newRow("located") << located << false
                             << QStringList{"5 mar 12",
                                            "4",
                                            "14:30:05",
                                            "Radar",
                                            "120.0",
                                            "24.125 GHz",
                                            "Ring, Utrecht (NL)",
                                            "90",
                                            "N 52 22.0000, E 4 54.0000"};
    // Only the speed changes with miles: 120 kph prints as 74.6.
    QTest::newRow("miles") << located << true
                           << QStringList{"5 mar 12",
                                          "4",
                                          "14:30:05",
                                          "Radar",
                                          "74.6",
                                          "24.125 GHz",
                                          "Ring, Utrecht (NL)",
                                          "90",
                                          "N 52 22.0000, E 4 54.0000"};
    // With the values at 11 and 8 emptied, the date, time, location, direction and position cells
    // print empty, while the number, type, speed and details remain.
    RecordRow unlocated = located;
    unlocated.insert(11, QString());
    unlocated.insert(8, QString());
    QTest::newRow("not located") << unlocated << false
                                 << QStringList{"",           "4", "", "Radar", "120.0",
                                                "24.125 GHz", "",  "", ""};
    // A position without a colon prints an empty coordinate cell. An unreadable time keeps only
    // its two colons, and the street is HTML escaped.
    RecordRow noColon = located;
    noColon.insert(11, "110940000");
    noColon.insert(3, "99xx99");
    noColon.insert(7, "<b>&");
    QTest::newRow("position without colon, unreadable time")
        << noColon << false << QStringList{"5 mar 12",
                                           "4",
                                           "::",
                                           "Radar",
                                           "120.0",
                                           "24.125 GHz",
                                           "&lt;b&gt;&amp;, Utrecht (NL)",
                                           "90",
                                           ""};
}

void tst_kvPrintRecords::alertRowCells()
{
    QFETCH(RecordRow, row);
    QFETCH(bool, miles);
    QFETCH(QStringList, expected);
    kvPrintRecords job;
    job.setMiles(miles);
    QCOMPARE(cells(job.alertRowHtml(row, "#FFFFFF")), expected);
}

void tst_kvPrintRecords::summaryExact()
{
    kvPrintRecords job;
    QCOMPARE(job.tripSummaryHtml(threePrivateTrips()), Summary);
}

// Expected are the six value cells: start, end, private, business, commute and total.
void tst_kvPrintRecords::summaryCells_data()
{
    QTest::addColumn<QList<RecordRow>>("rows");
    QTest::addColumn<bool>("miles");
    QTest::addColumn<QStringList>("expected");

    // With no rows every type reads "None", but the total is always written, here as "0.0 km over
    // 0 trips".
    QTest::newRow("no rows") << QList<RecordRow>{} << false
                             << QStringList{"0.0 km", "0.0 km", "None",
                                            "None",   "None",   "0.0 km over 0 trips"};
    // The rows run newest first, so input order and date order disagree.
    QList<RecordRow> newestFirst = threePrivateTrips();
    std::reverse(newestFirst.begin(), newestFirst.end());
    // Start and end come from the earliest and latest dated trips, not from the first and last
    // rows given.
    QTest::newRow("newest first: start and end by date")
        << newestFirst << false << QStringList{"0.0 km", "30.0 km", "30.0 km over 3 trips",
                                               "None",   "None",    "30.0 km over 3 trips"};
    // On one day the 09:00 trip starts the log at 40 and the 14:00 trip ends it at 60. The undated
    // 1 to 1 km row is left out of the start and end but counts as a third trip in the total.
    QTest::newRow("same day: by start time")
        << QList<RecordRow>{tripRow({{"date", "20120301"},
                                     {"starttime", "140000"},
                                     {"startkm", 50},
                                     {"finishkm", 60},
                                     {"type", 2}}),
                            tripRow({{"date", "20120301"},
                                     {"starttime", "090000"},
                                     {"startkm", 40},
                                     {"finishkm", 50},
                                     {"type", 2}}),
                            tripRow({{"startkm", 1}, {"finishkm", 1}})}
        << false << QStringList{"40.0 km", "60.0 km",
                                "None",    "20.0 km over 2 trips",
                                "None",    "20.0 km over 3 trips"};
    // Without dates, start comes from the first row and end from the last row as given, even
    // though 10 is below 20.
    QTest::newRow("undated: print order")
        << QList<RecordRow>{tripRow({{"startkm", 20}, {"finishkm", 30}, {"type", 3}}),
                            tripRow({{"startkm", 0}, {"finishkm", 10}, {"type", 3}})}
        << false << QStringList{"20.0 km",
                                "10.0 km",
                                "None",
                                "None",
                                "20.0 km over 2 trips",
                                "20.0 km over 2 trips"};
    // The zero distance private trip leaves Private at "None". Types 0 and 4 appear only in the
    // total: 0 + 10 + 5 = 15 km over 3 trips.
    QTest::newRow("zero distance and other types count in the total only")
        << QList<RecordRow>{tripRow({{"type", 1}, {"startkm", 5}, {"finishkm", 5}}),
                            tripRow({{"type", 0}, {"startkm", 5}, {"finishkm", 15}}),
                            tripRow({{"type", 4}, {"startkm", 15}, {"finishkm", 20}})}
        << false
        << QStringList{"5.0 km", "20.0 km", "None", "None", "None", "15.0 km over 3 trips"};
    // Values use the unit "mile", and the count keeps "trips" even for one trip.
    QTest::newRow("miles") << QList<RecordRow>{tripRow(
                                  {{"type", 1}, {"startkm", 150}, {"finishkm", 300}})}
                           << true
                           << QStringList{"93.2 mile", "186.4 mile", "93.2 mile over 1 trips",
                                          "None",      "None",       "93.2 mile over 1 trips"};
}

void tst_kvPrintRecords::summaryCells()
{
    QFETCH(QList<RecordRow>, rows);
    QFETCH(bool, miles);
    QFETCH(QStringList, expected);
    kvPrintRecords job;
    job.setMiles(miles);
    const QStringList all = cells(job.tripSummaryHtml(rows));
    // 13 cells: the "Summary" title, six column titles and six values.
    QCOMPARE(all.size(), 13);
    QCOMPARE(all.mid(7), expected);
    // Titles use the plural "miles", unlike the values above.
    const QString unit = miles ? "miles" : "kilometers";
    QCOMPARE(all.mid(0, 7), (QStringList{"Summary", "Start", "End", "Private " + unit,
                                         "Business " + unit, "Commute " + unit, "Total " + unit}));
}

void tst_kvPrintRecords::period_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("dates");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    // Empty dates are ignored, and the earliest and latest dates are found whatever the row order.
    QTest::newRow("any order") << 0 << QStringList{"20120307", "", "20120301", "20120305"}
                               << QDate(2012, 3, 1) << QDate(2012, 3, 7);
    // For alerts, 20000000 is left out of the period, as both expected dates are 5 March.
    QTest::newRow("alerts: 20000000 never starts")
        << 1 << QStringList{"20000000", "20120305"} << QDate(2012, 3, 5) << QDate(2012, 3, 5);
    QTest::newRow("alerts: only 20000000") << 1 << QStringList{"20000000"} << QDate() << QDate();
    // For trips, 20000000 makes the first date null, while the last date is still 5 March.
    QTest::newRow("trips: 20000000 counts")
        << 0 << QStringList{"20000000", "20120305"} << QDate() << QDate(2012, 3, 5);
    QTest::newRow("no dates") << 0 << QStringList{"", ""} << QDate() << QDate();
}

void tst_kvPrintRecords::period()
{
    QFETCH(int, type);
    QFETCH(QStringList, dates);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    kvPrintRecords job;
    // Type 0 builds trip rows and any other value builds alert rows, each with only its date set.
    job.setPrintType(type);
    QList<RecordRow> rows;
    for (const QString &date : dates)
        rows << (type == 0 ? tripRow({{"date", date}}) : alertRow({{"date", date}}));
    QDate a, b;
    job.printPeriod(rows, &a, &b);
    QCOMPARE(a, first);
    QCOMPARE(b, last);
}

void tst_kvPrintRecords::noRows_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("pages");
    QTest::newRow("mileage log") << 0 << 1;
    QTest::newRow("alerts") << 1 << 1;
    // A print type other than 0 and 1 gives no pages at all.
    QTest::newRow("unknown type") << 2 << 0;
}

void tst_kvPrintRecords::noRows()
{
    QFETCH(int, type);
    QFETCH(int, pages);
    kvPrintRecords job;
    job.setPrintType(type);
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    const QStringList layout = job.generatePrintLayout();
    QCOMPARE(layout.size(), pages);
    if (type == 0) {
        // An empty trip log is one page: the header for page 1 of 1 with null dates, the table
        // opening, the column titles, the closing tag and the summary of no rows.
        QCOMPARE(layout.first(), job.tripFirstPageHeader(QDate(), QDate(), 1, 1) +
                                     kvPrintRecords::TableOpening + job.tripColumnHeaderRow() +
                                     "</table>" + job.tripSummaryHtml({}));
    } else if (type == 1) {
        // The alert page is built the same way but has no summary.
        QCOMPARE(layout.first(), job.alertFirstPageHeader(QDate(), QDate(), 1, 1) +
                                     kvPrintRecords::TableOpening + job.alertColumnHeaderRow() +
                                     "</table>");
    }
}

void tst_kvPrintRecords::paginationEqualsReference_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<RecordRow>>("rows");

    // Rows of many heights: short rows, long notes, a long unbroken word, rows taller than a
    // page, one at the very start.
    QList<RecordRow> trips = kvtest::sampleTrips(300, 7);
    for (int i = 0; i < trips.size(); ++i) {
        // Every eleventh row, from row 3, gets a note of 20 to 179 words; row 3 gets 20 + (3 * 37)
        // % 160 = 131 words.
        if (i % 11 == 3)
            trips[i].insert(22, words(20 + (i * 37) % 160));
        // Every twenty-ninth row, from row 5, gets an unbroken run of 120 to 169 x characters at
        // column 12.
        if (i % 29 == 5)
            trips[i].insert(12, QString(120 + i % 50, QChar('x')));
        // 600 words are more than a page holds, and rows 150 and 151 put two such rows one after
        // the other.
        if (i == 0 || i == 150 || i == 151)
            trips[i].insert(22, words(600));
    }
    QTest::newRow("300 trips") << 0 << trips;
    QList<RecordRow> alerts = kvtest::sampleAlerts(120, 3);
    // Every thirteenth alert, from the first, gets 60 words at column 7.
    for (int i = 0; i < alerts.size(); i += 13)
        alerts[i].insert(7, words(60));
    QTest::newRow("120 alerts") << 1 << alerts;
}

void tst_kvPrintRecords::paginationEqualsReference()
{
    QFETCH(int, type);
    QFETCH(QList<RecordRow>, rows);
    kvPrintRecords job;
    job.setPrintType(type);
    job.setOwner(owner("Jan", "AB-12", "Volvo", "V70"));
    job.setRecords(rows);
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    const QStringList pages = job.generatePrintLayout();
    int referenceLayouts = 0;
    // The reference lays the same rows out by the plain method and reports through
    // referenceLayouts how many layouts it needed.
    const QStringList reference =
        kvtest::referencePrintLayout(job, rows, PageSize, PageRect, &referenceLayouts);
    // More than three pages are needed so that page breaks in the middle of the job are compared,
    // not only the first and last pages.
    QVERIFY(pages.size() > 3);
    QCOMPARE(pages.size(), reference.size());
    // Pages are compared one at a time so that a failure names the page. The bound below allows at
    // most four layouts per page plus eight, and fewer layouts than the reference needed.
    for (qsizetype i = 0; i < pages.size(); ++i)
        QVERIFY2(pages.at(i) == reference.at(i), qPrintable(QString("page %1").arg(i + 1)));
    // A few layouts a page, not one a row (the first page is searched from scratch).
    QVERIFY2(job.layoutCount() <= 4 * pages.size() + 8 && job.layoutCount() < referenceLayouts,
             qPrintable(QString("%1 layouts for %2 pages, the reference %3")
                            .arg(job.layoutCount())
                            .arg(pages.size())
                            .arg(referenceLayouts)));
}

void tst_kvPrintRecords::summaryOnAPageOfItsOwn()
{
    kvPrintRecords job;
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    // The smallest number of rows whose summary no longer fits under them.
    const QList<RecordRow> all = kvtest::sampleTrips(60, 5);
    job.setRecords(all);
    // Rows the first page holds; the summary needs the room of a few rows.
    const int firstPageRows = int(job.generatePrintLayout().first().count("page-break-before"));
    // The search starts up to eight rows below that count, but never below one row.
    for (int n = std::max(1, firstPageRows - 8); n <= firstPageRows; ++n) {
        const QList<RecordRow> rows = all.mid(0, n);
        job.setRecords(rows);
        const QStringList pages = job.generatePrintLayout();
        // This skips every case where the summary still shares the last page with rows, which show
        // as a column header table on that page.
        if (pages.size() < 2 ||
            pages.last().contains(kvPrintRecords::TableOpening + job.tripColumnHeaderRow()))
            continue;
        QCOMPARE(pages, kvtest::referencePrintLayout(job, rows, PageSize, PageRect));
        QDate first, last;
        job.printPeriod(rows, &first, &last);
        const int count = int(pages.size());
        // A summary alone on its page gets only the following page header, numbered as the last
        // page.
        QCOMPARE(pages.last(),
                 job.followingPageHeader(first, last, count, count) + job.tripSummaryHtml(rows));
        return;
    }
    // Reached only when every n in the range kept the summary beside rows.
    QFAIL("the summary always fitted");
}

void tst_kvPrintRecords::tallRowsAndColours()
{
    QList<RecordRow> rows = kvtest::sampleTrips(6, 2);
    // Rows 0 and 3 each get a note taller than a page.
    rows[0].insert(22, words(600));
    rows[3].insert(22, words(600));
    kvPrintRecords job;
    job.setRecords(rows);
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    const QStringList pages = job.generatePrintLayout();
    QCOMPARE(pages, kvtest::referencePrintLayout(job, rows, PageSize, PageRect));
    // Page 1: the column titles alone; page 2: the tall row alone; page 3: rows 1 and 2; page
    // 4: the second tall row (opening a page: white); page 5: rows 4 and 5 and the summary.
    QCOMPARE(pages.size(), 5);
    // The colour followed by " style" matches only trip rows, since the header rows carry a
    // bgcolor with no style after it.
    const QString white = R"(<tr bgcolor="#FFFFFF" style)";
    const QString grey = R"(<tr bgcolor="#E7E7E8" style)";
    QCOMPARE(pages.at(0).count(white) + pages.at(0).count(grey), 0);
    QCOMPARE(pages.at(1).count(white), 1);
    // Row 1 opened its page: white although the alternation made it grey; row 2 white too.
    QCOMPARE(pages.at(2).count(grey), 0);
    QCOMPARE(pages.at(2).count(white), 2);
    QCOMPARE(pages.at(3).count(white), 1);
    QCOMPARE(pages.at(3).count(grey), 0);
    // Row 4 is even: white anyway; row 5 grey.
    QVERIFY(pages.at(4).indexOf(white) < pages.at(4).indexOf(grey));
    QVERIFY(pages.at(4).contains("Summary"));
}

void tst_kvPrintRecords::progress_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("expected");
    QList<int> tens, sixes;
    for (int i = 1; i <= 9; ++i)
        tens << i * 10;
    for (int i = 1; i <= 16; ++i)
        sixes << i * 6;
    QTest::newRow("10 rows") << 10 << tens;
    QTest::newRow("100 rows") << 100 << sixes;
}

void tst_kvPrintRecords::progress()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, expected);
    kvPrintRecords job;
    job.setRecords(kvtest::sampleTrips(rows));
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    // generatePrintLayout() runs in the calling thread, so the spy records every report without
    // waiting.
    QSignalSpy spy(&job, &kvPrintRecords::actionProgress);
    job.generatePrintLayout();
    QList<int> values;
    for (const QList<QVariant> &call : spy) {
        values << call.at(0).toInt();
        QCOMPARE(call.at(1).toString(), QString("gen_print_layout"));
    }
    // The list does not include 100.
    QCOMPARE(values, expected);
}

void tst_kvPrintRecords::jobKeepsTheWindowResponsive()
{
    kvPrintRecords job;
    const QList<RecordRow> rows = kvtest::sampleTrips(60);
    job.setRecords(rows);
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    // The job waits at its first progress until the window's loop has handled a tick: a job
    // that ran in the window's thread would wait for nothing and find no tick.
    QThread *progressThread = nullptr;
    QSemaphore ticked;
    bool waited = false;
    // A direct connection runs the handler in the job's own thread. std::exchange lets only the
    // first report wait. The two-minute limit on tryAcquire keeps a missing tick from hanging the
    // test.
    connect(
        &job, &kvPrintRecords::actionProgress, &job,
        [&](int, const QString &) {
            progressThread = QThread::currentThread();
            if (!std::exchange(waited, true))
                ticked.tryAcquire(1, 120000);
        },
        Qt::DirectConnection);
    int ticksWhileRunning = 0;
    QTimer ticker;
    // An interval of zero fires the timer on every pass of the main loop.
    ticker.setInterval(0);
    connect(&ticker, &QTimer::timeout, this, [&] {
        QCOMPARE(QThread::currentThread(), qApp->thread());
        // The semaphore is released and the timer stopped only on the first tick that sees the job
        // running.
        if (job.isRunning() && ticksWhileRunning++ == 0) {
            ticked.release();
            ticker.stop();
        }
    });
    QSignalSpy finished(&job, &QThread::finished);
    ticker.start();
    QVERIFY(job.startPrint());
    // A second start while the job is still running is refused.
    QVERIFY(!job.startPrint());
    // The size check covers a finished signal that came before wait() began.
    QVERIFY(finished.wait(120000) || finished.size() == 1);
    ticker.stop();
    QVERIFY(waited);
    QVERIFY(ticksWhileRunning > 0);
    // The job is itself the thread whose run emits the progress.
    QCOMPARE(progressThread, static_cast<QThread *>(&job));
    QVERIFY(job.hasResult());
    // The threaded result must equal a plain synchronous layout of the same inputs.
    QCOMPARE(job.pages(), job.generatePrintLayout());
}

void tst_kvPrintRecords::ownerDataWithoutALibrary()
{
    // No default database connection is open, so the owner texts can come only from setOwner().
    QVERIFY(!QSqlDatabase::database(QSqlDatabase::defaultConnection, false).isOpen());
    kvPrintRecords job;
    job.setOwner(owner("Jan <b>", "AB-12", "Volvo", "V70"));
    job.setRecords(kvtest::sampleTrips(30));
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    QSignalSpy finished(&job, &QThread::finished);
    job.startPrint();
    QVERIFY(finished.wait(120000));
    const QStringList pages = job.pages();
    QVERIFY(pages.size() >= 2);
    // The driver is escaped and the brand and type are joined by a space in the first page header;
    // the license shows in the following page header.
    QVERIFY(pages.first().contains(">Jan &lt;b&gt;</td>"));
    QVERIFY(pages.first().contains(">Volvo V70</td>"));
    QVERIFY(pages.at(1).contains(">AB-12&nbsp;&nbsp;&nbsp;Period "));
}

void tst_kvPrintRecords::cancelledJobHasNoResult()
{
    kvPrintRecords job;
    job.setRecords(kvtest::sampleTrips(10));
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    QSignalSpy finished(&job, &QThread::finished);
    job.startPrint();
    QVERIFY(finished.wait(120000));
    // The pages of a completed run, kept to show that a cancelled run leaves them in place.
    const QStringList previous = job.pages();
    QVERIFY(!previous.isEmpty());

    int reports = 0;
    // The handler cancels at every report, so the job is asked to stop at its first progress
    // report.
    connect(
        &job, &kvPrintRecords::actionProgress, &job,
        [&](int, const QString &) {
            ++reports;
            job.cancel();
        },
        Qt::DirectConnection);
    job.setRecords(kvtest::sampleTrips(400));
    job.startPrint();
    QVERIFY(finished.wait(120000));
    QVERIFY(!job.hasResult());
    // A cancelled run reports no result, and pages() still returns the earlier completed run.
    QCOMPARE(job.pages(), previous);
    // It stopped with the page it was working on, long before the end.
    QVERIFY2(reports <= 3, qPrintable(QString::number(reports)));
}

void tst_kvPrintRecords::completedPagesKeepTheirInputs()
{
    kvPrintRecords job;
    job.setOwner(owner("Jan", "AB-12", "Volvo", "V70"));
    job.setRecords(kvtest::sampleTrips(90));
    job.setPageSize(PageSize);
    job.setPageRect(PageRect);
    const QStringList expected = job.generatePrintLayout();
    QVERIFY(expected.size() >= 3);
    QSignalSpy finished(&job, &QThread::finished);
    QVERIFY(job.startPrint());
    QVERIFY(finished.wait(120000));
    // The page set taken here is used only after every input below has changed.
    const kvPrintPages pages = job.printPages();

    // The pages are made as the printer asks for them, after the window may have handed the
    // job everything anew.
    job.setOwner(owner("Piet", "ZZ-99", "Saab", "900"));
    job.setMiles(true);
    job.setPrintType(kvPrintRecords::AlertBook);
    job.setRecords(kvtest::sampleAlerts(4));
    QCOMPARE(pages.count(), expected.size());
    for (int i = 0; i < pages.count(); ++i)
        QVERIFY2(pages.page(i) == expected.at(i), qPrintable(QString("page %1").arg(i + 1)));
    // Changing the inputs after the run leaves the finished pages as they were.
    QCOMPARE(job.pages(), expected);
}

void tst_kvPrintRecords::pdf()
{
    QTemporaryDir dir;
    QList<RecordRow> rows = threePrivateTrips();
    // An HTML-like note on row 0 checks that it is drawn as literal text, and a 600-word note on
    // row 1 spreads the three trips over three pages.
    rows[0].insert(22, "<b>&");
    rows[1].insert(22, words(600));
    kvPrintRecords job;
    job.setOwner(owner("Jan", "AB-12", "Volvo", "V70"));
    job.setRecords(rows);

    // The page rectangle in device pixels must match PageSize, so the PDF is laid out like the
    // text-only tests.
    QPrinter printer(QPrinter::ScreenResolution);
    kvSetUpReportPrinter(&printer);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString file = dir.filePath("trips.pdf");
    printer.setOutputFileName(file);
    const QRect rect = printer.pageRect(QPrinter::DevicePixel).toRect();
    QCOMPARE(rect.size(), QSize(802, 555));
    job.setPageSize(rect.size());
    job.setPageRect(rect);
    // The pages are built in the calling thread and then handed to the drawer.
    const kvPrintPages pages = job.generatePrintPages();
    QCOMPARE(pages.count(), 3);

    kvPageDrawer drawer(&printer, pages);
    QSignalSpy finished(&drawer, &kvPageDrawer::finished);
    QVERIFY(drawer.start());
    // finished carries a success flag, which must be true.
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.first().first().toBool(), true);
    const QString renderTo = qEnvironmentVariable("KV_RENDER_DIR");
    if (!renderTo.isEmpty())
        QFile::copy(file, renderTo + "/trips.pdf");

    const QString info = kvtest::pdfInfo(file);
    // The page count, page size and text checks need the pdfinfo tool; when it gives no output the
    // rest is skipped.
    if (info.isEmpty())
        QSKIP("pdfinfo is not available");
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+3\\n")), qPrintable(info));
    QVERIFY2(info.contains("842 x 595 pts"), qPrintable(info));
    const QString text = kvtest::pdfText(file);
    for (const char *expected :
         {"MileageLog data", "Page 1 / 3", "Summary", "30.0 km over 3 trips", "<b>&"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

KV_TEST_MAIN(tst_kvPrintRecords)
#include "tst_kvprintrecords.moc"
