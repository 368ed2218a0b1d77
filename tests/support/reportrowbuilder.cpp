/*
 * Builds rows for the trip and alert record tables used as test data. tripRow and alertRow turn
 * column names into indices through fixed name lists and fill only the cells given. sampleTrips
 * and sampleAlerts fill cells by index in the same column order. They draw places, times and
 * amounts from a generator seeded by the caller, so one seed always yields the same rows. The
 * Cities and Streets lists and the position and time helpers feed both generators.
 */
#include "reportrowbuilder.h"

#include <QDate>
#include <QRandomGenerator>
#include <QStringList>

namespace kvtest {

namespace {

// The order is the column order: a name's index here is the cell tripRow writes, and sampleTrips
// writes the same indices directly, so the list and those indices must change together.
const QStringList TripColumns = {
    "id",         "sortid",       "date",        "number",       "type",     "starttime",
    "endtime",    "duration",     "startkm",     "finishkm",     "distance", "zipfrom",
    "streetfrom", "locationfrom", "countryfrom", "zipto",        "streetto", "locationto",
    "countryto",  "visitaddress", "pitstopinfo", "routevia",     "remarks",  "startgps",
    "stopgps",    "direction",    "speed",       "tz_correction"};

const QStringList AlertColumns = {
    "id",       "date",    "number",    "time", "type",      "speed",  "info",  "street",
    "location", "country", "direction", "gps",  "amplitude", "sortid", "refid", "tz_correction"};

RecordRow build(const QStringList &columns, Cells cells)
{
    RecordRow row;
    for (const auto &[name, value] : cells) {
        // Names are matched exactly and case-sensitively; a name missing from the list trips the
        // assertion in builds that keep Q_ASSERT.
        const int column = int(columns.indexOf(QString::fromLatin1(name)));
        Q_ASSERT_X(column >= 0, "kvtest::build", name);
        row.insert(column, value);
    }
    return row;
}

const QStringList Cities = {"Amsterdam", "Utrecht",   "Den Haag", "Rotterdam", "Eindhoven",
                            "Zwolle",    "Groningen", "Arnhem",   "Breda",     "Maastricht"};
const QStringList Streets = {"Damrak",       "Oudegracht",   "Lange Voorhout", "Coolsingel",
                             "Stratumseind", "Diezerstraat", "Grote Markt",    "Rijnkade",
                             "Havermarkt",   "Vrijthof"};

QString position(QRandomGenerator &random)
{
    // Around the Netherlands, in device units.
    const quint32 longitude = 108000000u + 2400000u + random.bounded(2400000u);
    const quint32 latitude = 54000000u + 30600000u + random.bounded(1800000u);
    // Longitude falls in 110400000..112799999 and latitude in 84600000..86399999; the text is the
    // two integers joined by a colon.
    return QStringLiteral("%1:%2").arg(longitude).arg(latitude);
}

QString time(int seconds)
{
    // Wraps past midnight: 90000 s becomes 3600 s and then "010000". The result is always six
    // digits, hours, minutes, seconds.
    seconds %= 24 * 3600;
    return QStringLiteral("%1%2%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

RecordRow tripRow(Cells cells)
{
    return build(TripColumns, cells);
}

RecordRow alertRow(Cells cells)
{
    return build(AlertColumns, cells);
}

QList<RecordRow> sampleTrips(int count, quint32 seed)
{
    // Every draw below comes from this one generator in a fixed order, so adding or reordering a
    // bounded() call shifts all later values for every seed.
    QRandomGenerator random(seed);
    QList<RecordRow> rows;
    rows.reserve(count);
    double km = 12000.0;
    QDate day(2011, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Three trips per day, with the day advancing before the first, so number (column 3) runs
        // 1, 2, 3 within each day.
        if (i % 3 == 0)
            day = day.addDays(1);
        // Starts fall between 06:00:00 and 19:59:59, durations are 600 to 5999 s, and distances
        // are 2 to under 122 km.
        const int start = 6 * 3600 + int(random.bounded(14 * 3600));
        const int duration = 600 + int(random.bounded(5400));
        const double distance = 2.0 + random.bounded(120.0);
        const QString from = Cities.at(random.bounded(int(Cities.size())));
        const QString to = Cities.at(random.bounded(int(Cities.size())));
        const QString fromStreet = Streets.at(random.bounded(int(Streets.size())));
        const QString toStreet = Streets.at(random.bounded(int(Streets.size())));
        // Two route points, 5 and 15 minutes after the start; the pit stop below sits at 10
        // minutes.
        const QString route =
            QStringLiteral("(%1,%2,%3,85000000,111000000,NL):(%4,%5,%6,85100000,"
                           "111100000,NL)")
                .arg(time(start + 300), from, fromStreet, time(start + 900), to, toStreet);
        const QString pitstop = QStringLiteral("(1,%1,000500,%2,%3,85000000,111000000,NL)")
                                    .arg(time(start + 600), to, toStreet);
        RecordRow row;
        row.insert(0, i + 1);
        row.insert(1, i + 1);
        row.insert(2, day.toString(QStringLiteral("yyyyMMdd")));
        row.insert(3, i % 3 + 1);
        row.insert(4, int(random.bounded(3)) + 1);
        row.insert(5, time(start));
        row.insert(6, time(start + duration));
        row.insert(7, time(duration));
        // km carries over, so each trip's start reading equals the previous trip's finish reading.
        row.insert(8, km);
        row.insert(9, km + distance);
        row.insert(10, distance);
        row.insert(11, QStringLiteral("1%1 AB").arg(random.bounded(1000), 3, 10, QLatin1Char('0')));
        row.insert(12, fromStreet);
        row.insert(13, from);
        row.insert(14, QStringLiteral("NL"));
        row.insert(15, QStringLiteral("3%1 CD").arg(random.bounded(1000), 3, 10, QLatin1Char('0')));
        row.insert(16, toStreet);
        row.insert(17, to);
        row.insert(18, QStringLiteral("NL"));
        // Visit address on every 4th row, pit stop on every 5th and remarks on every 7th, the rest
        // empty; row 0 gets all three.
        row.insert(19, i % 4 == 0 ? QStringLiteral("Customer visit") : QString());
        row.insert(20, i % 5 == 0 ? pitstop : QString());
        row.insert(21, route);
        // The remark holds a comma and double quotes, which a CSV writer has to quote and escape.
        row.insert(22, i % 7 == 0 ? QStringLiteral("Project meeting, \"north\"") : QString());
        row.insert(23, position(random));
        row.insert(24, position(random));
        // Columns 25 to 27 stay unset.
        rows.append(row);
        km += distance;
    }
    return rows;
}

QList<RecordRow> sampleAlerts(int count, quint32 seed)
{
    QRandomGenerator random(seed);
    QList<RecordRow> rows;
    rows.reserve(count);
    QDate day(2011, 1, 1);
    for (int i = 0; i < count; ++i) {
        // Four alerts per day, numbered 1 to 4 within the day; their times fall between 07:00:00
        // and 18:59:59.
        if (i % 4 == 0)
            day = day.addDays(1);
        // The coin flip picks type 3 or 9 and, with it, what info holds: the fixed double 24.125
        // or an integer from 1 to 8.
        const bool radar = random.bounded(2) == 0;
        RecordRow row;
        row.insert(0, i + 1);
        row.insert(1, day.toString(QStringLiteral("yyyyMMdd")));
        row.insert(2, i % 4 + 1);
        row.insert(3, time(7 * 3600 + int(random.bounded(12 * 3600))));
        row.insert(4, radar ? 3 : 9);
        row.insert(5, 30 + int(random.bounded(100)));
        // Speeds range 30 to 129, directions 0 to 359.
        row.insert(6, radar ? QVariant(24.125) : QVariant(int(random.bounded(8)) + 1));
        row.insert(7, Streets.at(random.bounded(int(Streets.size()))));
        row.insert(8, Cities.at(random.bounded(int(Cities.size()))));
        row.insert(9, QStringLiteral("NL"));
        row.insert(10, int(random.bounded(360)));
        row.insert(11, position(random));
        // Columns 12 to 15 stay unset.
        rows.append(row);
    }
    return rows;
}

} // namespace kvtest
