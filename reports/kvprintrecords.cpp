/*
 * Turns trip or alert records into printable HTML pages. kvPrintOwner::read loads the driver and
 * vehicle settings. The setters fill a style, rows and page geometry, which startPrint or
 * generatePrintPages copy into a Job. layOut then measures growing page texts in a QTextDocument
 * to find where each page breaks. The result is a kvPrintPages that keeps only those breaks, with
 * the style and rows, and builds each page's HTML again on request through the same static header
 * and row builders. Instance overloads use style(); static ones take the style they are given.
 */
#include "reports/kvprintrecords.h"

#include "library/kvhelpers.h"
#include "library/kvunits.h"
#include "reports/kvreportformat.h"

#include <QDate>
#include <QLocale>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextDocument>
#include <QTime>

#include <algorithm>

using namespace kvreport;

// Opening of every record and summary table, used by the layout and by kvPrintPages alike, so
// measured and printed pages match.
const QString kvPrintRecords::TableOpening =
    QStringLiteral(R"(<table cellspacing="1" cellpadding="0" width="100%">)");
// Rows alternate between this and AlternateRowColour by index, and even rows take this one.
const QString kvPrintRecords::RowColour = QStringLiteral("#FFFFFF");
const QString kvPrintRecords::AlternateRowColour = QStringLiteral("#E7E7E8");

namespace {

// Tag sent with each actionProgress signal of the layout.
const QString ProgressTag = QStringLiteral("gen_print_layout");

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

QString fourDigits(int year)
{
    return QString::number(year).rightJustified(4, QLatin1Char('0'));
}

// Openings of the cells of a printed row.
QString firstCell(int width)
{
    return QStringLiteral(
               R"(<td width="%1" style="padding:3px;padding-left:10px;font-size:6px;font-family:Arial">)")
        .arg(width);
}
// Differs from firstCell only in lacking the extra left padding of a row's first cell; both leave
// the cell open for its text.
QString cell(int width)
{
    return QStringLiteral(R"(<td width="%1" style="padding:3px;font-size:6px;font-family:Arial">)")
        .arg(width);
}
const QString FreeCell =
    QStringLiteral(R"(<td style="padding:3px;font-size:6px;font-family:Arial">)");
const QString CellEnd = QStringLiteral("</td>");

// Cell openings built once; a row adds its text and CellEnd after one of them.
const QString First50 = firstCell(50);
const QString Cell50 = cell(50);
const QString Cell90 = cell(90);
const QString Cell120 = cell(120);
const QString Cell145 = cell(145);
const QString Cell210 = cell(210);

// Cells of a column-title row.
const QString TitleFirst = QStringLiteral(
    R"(<td width="50" style="padding:4px;padding-left:10px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">%1</td>)");
// The width is filled in here, leaving a %1 that the caller's arg() replaces with the title.
QString titleCell(int width)
{
    return QStringLiteral(
               R"(<td width="%1" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">)")
               .arg(width) +
           QStringLiteral("%1</td>");
}
const QString TitleFree = QStringLiteral(
    R"(<td style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">%1</td>)");
const QString TitleLast = QStringLiteral(
    R"(<td width="50"style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">%1</td>)");

// Every record row opens here, in the colour the caller's alternation rule picks.
QString rowOpening(const QString &colour)
{
    return QStringLiteral(R"(<tr bgcolor=")") + colour +
           QStringLiteral(R"(" style="page-break-before:auto;">)");
}

// "street, place (country)" of stored texts.
QString placeText(const QString &street, const QString &place, const QString &country)
{
    return escaped(street) + QLatin1String(", ") + escaped(place) + QLatin1String(" (") +
           escaped(country) + QLatin1Char(')');
}

// The route points of a trip: "street, city" each, joined by " > ".
QString routeText(const QString &routeVia)
{
    // Parts are split on ':'. A part with fewer than two fields is skipped; otherwise field 2,
    // when present, comes before field 1, each escaped.
    const QStringList parts = routeVia.split(QLatin1Char(':'), Qt::KeepEmptyParts);
    QString out;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringList fields = groupFields(parts.at(i));
        if (fields.size() < 2)
            continue;
        if (fields.size() >= 3)
            out += escaped(fields.at(2)) + QLatin1String(", ");
        out += escaped(fields.at(1));
        // The separator follows every part but the last in the list.
        if (i + 1 < parts.size())
            out += QLatin1String(" > ");
    }
    return out;
}

// Sort key of a dated trip: date, start time, sortid.
struct TripKey
{
    qint64 date;
    qint64 time;
    qint64 sortId;
    // The defaulted comparison goes member by member: date first, then start time, then sortId.
    auto operator<=>(const TripKey &) const = default;
};

} // namespace

// Starts from an empty owner. A closed database is no error and returns true with every field
// empty. On failure the owner is emptied again, error (when given) gets the query's last error,
// and the result is false.
bool kvPrintOwner::read(QSqlDatabase db, kvPrintOwner *owner, QSqlError *error)
{
    *owner = kvPrintOwner();
    if (!db.isOpen())
        return true;
    // One statement, so that the four values come from one state of the file.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    bool read = query.prepare(QStringLiteral("SELECT name, value FROM settings WHERE name IN "
                                             "(?, ?, ?, ?)"));
    // Each setting name is paired with the owner field it fills.
    const QList<std::pair<const char *, QString *>> keys = {
        {kvdb::KeyOwnerName, &owner->driver},
        {kvdb::KeyOwnerLicense, &owner->license},
        {kvdb::KeyOwnerCarBrand, &owner->carBrand},
        {kvdb::KeyOwnerCarType, &owner->carType}};
    // Binding is skipped once prepare has failed; the four names fill the four placeholders by
    // position.
    for (int i = 0; read && i < keys.size(); ++i)
        query.bindValue(i, QString::fromLatin1(keys.at(i).first));
    // exec runs only when prepare succeeded.
    read = read && query.exec();
    QSet<QString> seen;
    while (read && query.next()) {
        const QString name = query.value(0).toString();
        // The first row of a key counts, as for any other read of a setting.
        if (seen.contains(name))
            continue;
        seen.insert(name);
        for (const auto &[key, value] : keys) {
            if (name == QLatin1String(key))
                *value = query.value(1).toString();
        }
    }
    // A step that met a lock ends the rows early: that is no owner without vehicle data.
    if (read && query.lastError().isValid())
        read = false;
    if (!read) {
        if (error)
            *error = query.lastError();
        *owner = kvPrintOwner();
    }
    return read;
}

kvPrintRecords::kvPrintRecords(QObject *parent)
    : kvReportJob(parent)
{}

void kvPrintRecords::setPrintType(int type)
{
    // Like the other setters, a change while the job runs is ignored, so the Job copied by
    // startPrint stays as it was.
    if (!isRunning())
        m_style.printType = type;
}

void kvPrintRecords::setPageSize(const QSizeF &size)
{
    if (!isRunning())
        m_pageSize = size;
}

void kvPrintRecords::setPageRect(const QRect &rect)
{
    if (!isRunning())
        m_pageRect = rect;
}

void kvPrintRecords::setRecords(const QList<RecordRow> &rows)
{
    if (!isRunning())
        m_rows = rows;
}

void kvPrintRecords::setOwner(const kvPrintOwner &owner)
{
    if (!isRunning())
        m_style.owner = owner;
}

void kvPrintRecords::setMiles(bool miles)
{
    if (!isRunning())
        m_style.miles = miles;
}

kvPrintRecords::Job kvPrintRecords::prepareJob()
{
    // Month names follow the language of this job.
    m_style.shortMonths = monthNames("kvPrintRecords", false);
    m_style.longMonths = monthNames("kvPrintRecords", true);
    // The Job is built from copies of the style, rows, page size and page rectangle as they are
    // now.
    return Job{m_style, m_rows, m_pageSize, m_pageRect};
}

// Fills in month names on first use when no job has been prepared yet, so the instance builders
// have them.
const kvPrintStyle &kvPrintRecords::style() const
{
    if (m_style.shortMonths.isEmpty())
        m_style.shortMonths = monthNames("kvPrintRecords", false);
    if (m_style.longMonths.isEmpty())
        m_style.longMonths = monthNames("kvPrintRecords", true);
    return m_style;
}

bool kvPrintRecords::startPrint()
{
    // A second start while one runs is refused with false; otherwise the current settings are
    // copied to m_job before startJob.
    if (isRunning())
        return false;
    m_job = prepareJob();
    return startJob();
}

kvPrintPages kvPrintRecords::generatePrintPages()
{
    // Lays out a fresh copy of the settings at once, without touching m_job, and returns the
    // pages.
    return layOut(prepareJob());
}

void kvPrintRecords::run()
{
    // Nothing is laid out when takeRequest fails.
    if (!takeRequest())
        return;
    kvPrintPages pages = layOut(m_job);
    // A cancelled layout keeps the previous m_result and reports no result.
    if (!cancelled())
        m_result = std::move(pages);
    setHasResult(!cancelled());
}

QString kvPrintRecords::title(const kvPrintStyle &style)
{
    return style.printType == AlertBook ? tr("AlertBook data") : tr("MileageLog data");
}

QString kvPrintRecords::dateText(const kvPrintStyle &style, const QDate &date)
{
    // An invalid date prints two spaces. Otherwise the day, long month name and four-digit year
    // are printed: month 3 takes longMonths[2], and year 812 prints as 0812. A missing month name
    // leaves that part empty.
    if (!date.isValid())
        return QStringLiteral("  ");
    return QString::number(date.day()) + QLatin1Char(' ') +
           style.longMonths.value(date.month() - 1) + QLatin1Char(' ') + fourDigits(date.year());
}

namespace {

// One table row: the title, a nested table holding the period and driver rows, another holding
// license and vehicle, then the page cell as given.
QString firstHeader(const QString &title, const QString &period, const QString &driver,
                    const QString &license, const QString &vehicle, const QString &page)
{
    QString out;
    out += QStringLiteral(
        R"(<table bgcolor="#E7E7E8" style="margin-left:1px;margin-right:1px;" cellspacing="0" cellpadding="0" height="32" width="100%">)");
    out += QStringLiteral("<tr>");
    out +=
        QStringLiteral(
            R"(<td style="padding:4px;padding-left:10px;font-size:9pt;font-weight:bold;font-family:Arial;">)") +
        title + QStringLiteral("</td>");
    out += QStringLiteral(R"(<td style="padding:4px;">)");
    out += QStringLiteral("<table>");
    out += period;
    out += driver;
    out += QStringLiteral("</table>");
    out += QStringLiteral("</td>");
    out += QStringLiteral(R"(<td style="padding:4px;">)");
    out += QStringLiteral("<table>");
    out += license;
    out += vehicle;
    out += QStringLiteral("</table>");
    out += QStringLiteral("</td>");
    out += page;
    out += QStringLiteral("</tr>");
    out += QStringLiteral("</table>");
    return out;
}

// One label row of the first-page header; value is the already escaped value text.
QString labelRow(const QString &label, const QString &value)
{
    return QStringLiteral(R"(<tr><td style="font-size:6px;font-family:Arial">)") + label +
           QStringLiteral(R"(:&nbsp;&nbsp;</td><td style="font-size:6px;font-family:Arial">)") +
           value + QStringLiteral("</td>");
}

} // namespace

QString kvPrintRecords::titledFirstPageHeader(const kvPrintStyle &style, const QString &title,
                                              const QDate &first, const QDate &last, int page,
                                              int count)
{
    // Values go in by concatenation: a "%2" in an owner's name stays as typed.
    const QString period =
        labelRow(tr("Period"), dateText(style, first) + QLatin1Char(' ') + tr("to") +
                                   QLatin1Char(' ') + dateText(style, last));
    const QString pageCell =
        QStringLiteral(
            R"(<td width="300" align="right" style="padding:4px;font-size:6px;font-family:Arial;padding-right:10px;">)") +
        tr("Page") + QLatin1Char(' ') + QString::number(page) + QLatin1String(" / ") +
        QString::number(count) + QStringLiteral("</td>");
    const kvPrintOwner &owner = style.owner;
    // Only the owner's texts are escaped; the translated labels go in as they are.
    return firstHeader(title, period, labelRow(tr("Driver"), escaped(owner.driver)),
                       labelRow(tr("License"), escaped(owner.license)),
                       labelRow(tr("Vehicle"), escaped(owner.carBrand) + QLatin1Char(' ') +
                                                   escaped(owner.carType)),
                       pageCell);
}

QString kvPrintRecords::tripFirstPageHeader(const QDate &first, const QDate &last, int page,
                                            int count) const
{
    // This one and alertFirstPageHeader fix the title whatever printType holds; firstPageHeader
    // picks by printType.
    return titledFirstPageHeader(style(), tr("MileageLog data"), first, last, page, count);
}

QString kvPrintRecords::alertFirstPageHeader(const QDate &first, const QDate &last, int page,
                                             int count) const
{
    return titledFirstPageHeader(style(), tr("AlertBook data"), first, last, page, count);
}

QString kvPrintRecords::followingPageHeader(const QDate &first, const QDate &last, int page,
                                            int count) const
{
    return followingPageHeader(style(), first, last, page, count);
}

QString kvPrintRecords::followingPageHeader(const kvPrintStyle &style, const QDate &first,
                                            const QDate &last, int page, int count)
{
    // Dates print as digits here, unlike the month names of the first page; an invalid date prints
    // empty.
    const QString dateFormat = QStringLiteral("dd-MM-yyyy");
    QString out;
    out += QStringLiteral(
        R"(<table style="margin-left:1px;margin-right:1px;" cellspacing="0" cellpadding="0" width="100%">)");
    out += QStringLiteral(R"(<tr bgcolor="#E7E7E8">)");
    // title() gives the MileageLog title for any printType other than AlertBook.
    out +=
        QStringLiteral(
            R"(<td style="padding:4px;padding-left:10px;font-size:6px;color:#000;font-weight:bold;font-family:Arial;">)") +
        title(style) + QStringLiteral("</td>");
    out +=
        QStringLiteral(
            R"(<td align="right" style="padding:4px;padding-right:10px;font-size:6px;color:#000;font-family:Arial;">)") +
        escaped(style.owner.license) + QStringLiteral("&nbsp;&nbsp;&nbsp;") + tr("Period") +
        QLatin1Char(' ') + first.toString(dateFormat) + QLatin1Char(' ') + tr("to") +
        QLatin1Char(' ') + last.toString(dateFormat) + QStringLiteral("&nbsp;&nbsp;&nbsp;") +
        tr("Page") + QLatin1Char(' ') + QString::number(page) + QLatin1String(" / ") +
        QString::number(count) + QStringLiteral("</td>");
    out += QStringLiteral("</tr>");
    out += QStringLiteral("</table>");
    return out;
}

QString kvPrintRecords::tripColumnHeaderRow()
{
    // Eleven titles, one for each cell tripRowHtml writes, in the same order.
    QString out = QStringLiteral(R"(<tr bgcolor="#6D6E71">)");
    out += TitleFirst.arg(tr("Date"));
    out += titleCell(30).arg(tr("Trip #"));
    out += titleCell(50).arg(tr("Start"));
    out += titleCell(50).arg(tr("End"));
    out += titleCell(40).arg(tr("Distance"));
    out += TitleFree.arg(tr("From"));
    out += TitleFree.arg(tr("To"));
    out += titleCell(160).arg(tr("Route"));
    out += titleCell(90).arg(tr("Destination"));
    out += titleCell(120).arg(tr("Notes"));
    out += TitleLast.arg(tr("Trip type"));
    out += QStringLiteral("</tr>");
    return out;
}

QString kvPrintRecords::alertColumnHeaderRow() const
{
    return alertColumnHeaderRow(style());
}

QString kvPrintRecords::alertColumnHeaderRow(const kvPrintStyle &style)
{
    // The speed title takes its unit from the miles flag, as the speed cells do.
    const QString speedUnit = style.miles ? tr("mph") : tr("kph");
    // Nine titles, one for each cell alertRowHtml writes, in the same order.
    QString out = QStringLiteral(R"(<tr bgcolor="#6D6E71">)");
    out += TitleFirst.arg(tr("Date"));
    out += titleCell(50).arg(tr("Trip #"));
    out += titleCell(50).arg(tr("Time"));
    out += titleCell(50).arg(tr("Trap type"));
    out += titleCell(50).arg(tr("Speed (%1)").arg(speedUnit));
    out += titleCell(120).arg(tr("Trap details"));
    out += TitleFree.arg(tr("Location"));
    out += titleCell(50).arg(tr("Direction (%1)").arg(QChar(0x00B0)));
    out += titleCell(120).arg(tr("GPS Coordinate"));
    out += QStringLiteral("</tr>");
    return out;
}

QString kvPrintRecords::tripRowHtml(const RecordRow &row, const QString &colour) const
{
    return tripRowHtml(style(), row, colour);
}

QString kvPrintRecords::tripRowHtml(const kvPrintStyle &style, const RecordRow &row,
                                    const QString &colour)
{
    const QLocale locale;
    const QString date = text(row, TripDate);
    // A trip counts as located when it has a date and a stop GPS text. Only then is the route
    // shown; places are shown either then or when both street and city are set.
    const bool located = !date.isEmpty() && !text(row, TripStopGps).isEmpty();
    const double startKm = number(row, TripStartKm);
    const double finishKm = number(row, TripFinishKm);
    // Readings go through kvUnits::toDisplay with the miles flag and show one decimal in the
    // default locale. The distance cell is finish minus start, so a start of 120.0 and a finish of
    // 135.5 give 15.5 before conversion.
    auto distance = [&](double km) {
        return formatNumber(kvUnits::toDisplay(km, style.miles), 1, locale);
    };
    // The country is escaped and added, but it does not decide whether the place shows.
    auto place = [&](int street, int city, int country) {
        const QString streetText = text(row, street);
        const QString cityText = text(row, city);
        if (!located && (streetText.isEmpty() || cityText.isEmpty()))
            return QString();
        return placeText(streetText, cityText, text(row, country));
    };
    const QString routeVia = text(row, TripRouteVia);

    QString out = rowOpening(colour);
    out += First50 + dayMonthYear(date, style.shortMonths) + CellEnd;
    out += Cell50 + QString::number(row.value(TripNumber).toInt()) + CellEnd;
    out += Cell50 + distance(startKm) + CellEnd;
    out += Cell50 + distance(finishKm) + CellEnd;
    out += Cell50 + distance(finishKm - startKm) + CellEnd;
    out += FreeCell + place(TripStreetFrom, TripLocationFrom, TripCountryFrom) + CellEnd;
    out += FreeCell + place(TripStreetTo, TripLocationTo, TripCountryTo) + CellEnd;
    out += Cell210 + (located && !routeVia.isEmpty() ? routeText(routeVia) : QString()) + CellEnd;
    out += Cell90 + escaped(text(row, TripVisitAddress)) + CellEnd;
    // A trip without a date prints No GPS in the notes cell instead of its remarks.
    out += Cell145 + (date.isEmpty() ? tr("No GPS") : escaped(text(row, TripRemarks))) + CellEnd;
    QString type;
    // Types 1 to 3 have names; any other value leaves the cell empty.
    switch (row.value(TripType).toInt()) {
    case 1:
        type = tr("Private");
        break;
    case 2:
        type = tr("Business");
        break;
    case 3:
        type = tr("Commute");
        break;
    default:
        break;
    }
    out += Cell50 + type + CellEnd;
    out += QStringLiteral("</tr>");
    return out;
}

QString kvPrintRecords::alertRowHtml(const RecordRow &row, const QString &colour) const
{
    return alertRowHtml(style(), row, colour);
}

QString kvPrintRecords::alertRowHtml(const kvPrintStyle &style, const RecordRow &row,
                                     const QString &colour)
{
    const QString date = text(row, AlertDate);
    const QString gps = text(row, AlertGps);
    // Located here means a date and a GPS text; without both, the date, time, direction and GPS
    // cells stay empty.
    const bool located = !date.isEmpty() && !gps.isEmpty();
    const QString time = text(row, AlertTime);
    QString timeCell;
    if (located && !time.isEmpty()) {
        // "hh:mm:ss"; an unreadable time leaves the two colons alone.
        timeCell = timeText(time, true);
        if (timeCell.isEmpty()) {
            // Fallback when timeText gives nothing: the text is read as six digits, hhmmss, and
            // each part is printed with two digits.
            const QTime parsed = QTime::fromString(time, QStringLiteral("hhmmss"));
            timeCell = parsed.toString(QStringLiteral("hh")) + QLatin1Char(':') +
                       parsed.toString(QStringLiteral("mm")) + QLatin1Char(':') +
                       parsed.toString(QStringLiteral("ss"));
        }
    }
    const QString street = text(row, AlertStreet);
    const QString location = text(row, AlertLocation);

    QString out = rowOpening(colour);
    out += First50 + (located ? dayMonthYear(date, style.shortMonths) : QString()) + CellEnd;
    out += Cell50 + QString::number(row.value(AlertNumber).toInt()) + CellEnd;
    out += Cell50 + timeCell + CellEnd;
    out += Cell50 + escaped(alertTypeName(row.value(AlertType))) + CellEnd;
    // Speed goes through the same unit conversion as trip distances, with one decimal.
    out += Cell50 +
           formatNumber(kvUnits::toDisplay(number(row, AlertSpeed), style.miles), 1, QLocale()) +
           CellEnd;
    out += Cell120 + escaped(alertDetailText(row.value(AlertType), row.value(AlertInfo))) + CellEnd;
    // The place shows when the alert is located, or when both street and location are set even
    // without a position.
    out += FreeCell +
           (located || (!street.isEmpty() && !location.isEmpty())
                ? placeText(street, location, text(row, AlertCountry))
                : QString()) +
           CellEnd;
    out += Cell50 + (located ? QString::number(row.value(AlertDirection).toInt()) : QString()) +
           CellEnd;
    out += Cell120 + (located ? positionText(gps) : QString()) + CellEnd;
    out += QStringLiteral("</tr>");
    return out;
}

QString kvPrintRecords::tripSummaryHtml(const QList<RecordRow> &rows) const
{
    return tripSummaryHtml(style(), rows);
}

QString kvPrintRecords::tripSummaryHtml(const kvPrintStyle &style, const QList<RecordRow> &rows)
{
    double total = 0.0;
    // Index 0 of these arrays is never used; types 1 to 3 index them directly, and other types
    // only add to the total.
    double typeDistance[4] = {0.0, 0.0, 0.0, 0.0};
    int typeCount[4] = {0, 0, 0, 0};
    double start = 0.0;
    double end = 0.0;
    // Start and End are the readings of the earliest and the latest dated trip, whatever the
    // print order; rows without a date leave them to the first and the last row.
    bool dated = false;
    TripKey earliest{}, latest{};
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const RecordRow &row = rows.at(i);
        const double startKm = number(row, TripStartKm);
        const double finishKm = number(row, TripFinishKm);
        const double distance = finishKm - startKm;
        total += distance;
        const int type = row.value(TripType).toInt();
        if (type >= 1 && type <= 3) {
            ++typeCount[type];
            typeDistance[type] += distance;
        }
        int y, m, d;
        if (parseDate(text(row, TripDate), &y, &m, &d)) {
            // The date key packs year, month and day as digits, so year 812, month 3, day 5 gives
            // 8120305 and keys order as dates do. A start time that is not a number reads as 0.
            const TripKey key{qint64(y) * 10000 + m * 100 + d,
                              text(row, TripStartTime).toLongLong(),
                              row.value(TripSortId).toLongLong()};
            // Strict < keeps the first of equal keys for Start, while >= lets the last of equal
            // keys set End.
            if (!dated || key < earliest) {
                earliest = key;
                start = startKm;
            }
            if (!dated || key >= latest) {
                latest = key;
                end = finishKm;
            }
            dated = true;
        }
    }
    // An empty list leaves Start and End at 0.
    if (!dated && !rows.isEmpty()) {
        start = number(rows.first(), TripStartKm);
        end = number(rows.last(), TripFinishKm);
    }

    const QLocale locale;
    // Summary figures use the same conversion and one-decimal format as the row cells.
    auto shown = [&](double km) {
        return formatNumber(kvUnits::toDisplay(km, style.miles), 1, locale);
    };
    const QString longUnit = style.miles ? tr("miles") : tr("kilometers");
    const QString shortUnit = style.miles ? tr("mile") : tr("km");
    const QString over = tr("over");
    const QString trips = tr("trips");
    const QString titleCellText = QStringLiteral(
        R"(<td width="120" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">)");
    const QString valueCell =
        QStringLiteral(R"(<td width="120" style="padding:3px;font-size:6px;font-family:Arial">)");
    auto typeCell = [&](int type) {
        // A type with zero distance shows None, even when trips of that type were counted.
        if (typeDistance[type] == 0.0)
            return valueCell + tr("None") + CellEnd;
        return valueCell + shown(typeDistance[type]) + QLatin1Char(' ') + shortUnit +
               QLatin1Char(' ') + over + QLatin1Char(' ') + QString::number(typeCount[type]) +
               QLatin1Char(' ') + trips + CellEnd;
    };

    QString out;
    // Three line breaks set the summary apart from the table above it.
    out += QStringLiteral("<br/><br/><br/>");
    out += QStringLiteral(
        R"(<table style="margin-left:1px;margin-right:1px;" cellspacing="0" width="100%">)");
    out += QStringLiteral(R"(<tr bgcolor="#E7E7E8">)");
    out +=
        QStringLiteral(
            R"(<td style="padding:2px;padding-left:10px;font-size:9px;font-weight:bold;font-family:Arial;">)") +
        tr("Summary") + CellEnd;
    out += QStringLiteral("</tr>");
    out += QStringLiteral("</table>");
    out += TableOpening;
    out += QStringLiteral(R"(<tr bgcolor="#6D6E71">)");
    out +=
        QStringLiteral(
            R"(<td width="60" style="padding:4px;padding-left:10px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">)") +
        tr("Start") + CellEnd;
    out +=
        QStringLiteral(
            R"(<td width="60" style="padding:4px;font-size:6px;color:#FFF;font-weight:bold;font-family:Arial">)") +
        tr("End") + CellEnd;
    out += titleCellText + tr("Private %1").arg(longUnit) + CellEnd;
    out += titleCellText + tr("Business %1").arg(longUnit) + CellEnd;
    out += titleCellText + tr("Commute %1").arg(longUnit) + CellEnd;
    out += TitleFree.arg(tr("Total %1").arg(longUnit));
    out += QStringLiteral("</tr>");
    out += QStringLiteral("<tr>");
    out +=
        QStringLiteral(
            R"(<td width="60" style="padding:3px;padding-left:10px;font-size:6px;font-family:Arial">)") +
        shown(start) + QLatin1Char(' ') + shortUnit + CellEnd;
    out +=
        QStringLiteral(R"(<td width="60" style="padding:3px;font-size:6px;font-family:Arial">)") +
        shown(end) + QLatin1Char(' ') + shortUnit + CellEnd;
    out += typeCell(1);
    out += typeCell(2);
    out += typeCell(3);
    // The total and its trip count take every row, including types outside 1 to 3.
    out += FreeCell + shown(total) + QLatin1Char(' ') + shortUnit + QLatin1Char(' ') + over +
           QLatin1Char(' ') + QString::number(rows.size()) + QLatin1Char(' ') + trips + CellEnd;
    out += QStringLiteral("</tr>");
    out += QStringLiteral("</table>");
    return out;
}

QString kvPrintRecords::firstPageHeader(const QDate &first, const QDate &last, int page,
                                        int count) const
{
    return firstPageHeader(style(), first, last, page, count);
}

QString kvPrintRecords::firstPageHeader(const kvPrintStyle &style, const QDate &first,
                                        const QDate &last, int page, int count)
{
    // A printType other than the two known ones gives an empty header; columnHeaderRow and rowHtml
    // do the same.
    switch (style.printType) {
    case MileageLog:
        return titledFirstPageHeader(style, tr("MileageLog data"), first, last, page, count);
    case AlertBook:
        return titledFirstPageHeader(style, tr("AlertBook data"), first, last, page, count);
    default:
        return QString();
    }
}

QString kvPrintRecords::columnHeaderRow() const
{
    return columnHeaderRow(style());
}

QString kvPrintRecords::columnHeaderRow(const kvPrintStyle &style)
{
    switch (style.printType) {
    case MileageLog:
        return tripColumnHeaderRow();
    case AlertBook:
        return alertColumnHeaderRow(style);
    default:
        return QString();
    }
}

QString kvPrintRecords::rowHtml(const RecordRow &row, const QString &colour) const
{
    return rowHtml(style(), row, colour);
}

QString kvPrintRecords::rowHtml(const kvPrintStyle &style, const RecordRow &row,
                                const QString &colour)
{
    switch (style.printType) {
    case MileageLog:
        return tripRowHtml(style, row, colour);
    case AlertBook:
        return alertRowHtml(style, row, colour);
    default:
        return QString();
    }
}

void kvPrintRecords::printPeriod(const QList<RecordRow> &rows, QDate *first, QDate *last) const
{
    printPeriod(m_style.printType, rows, first, last);
}

void kvPrintRecords::printPeriod(int printType, const QList<RecordRow> &rows, QDate *first,
                                 QDate *last)
{
    // Dates are compared as yyyyMMdd numbers. The starting values 99999999 and 0 stay when no row
    // has a date, and neither parses, so both dates come back invalid, as they do for an unknown
    // printType.
    int firstValue = 99999999;
    int lastValue = 0;
    const int column = printType == MileageLog ? int(TripDate) : int(AlertDate);
    if (printType == MileageLog || printType == AlertBook) {
        for (const RecordRow &row : rows) {
            const QString date = text(row, column);
            if (date.isEmpty())
                continue;
            const int v = date.toInt();
            // Alerts without a clock of their own carry 20000000: never the start.
            if (v < firstValue && !(printType == AlertBook && v == 20000000))
                firstValue = v;
            if (v > lastValue)
                lastValue = v;
        }
    }
    const QString format = QStringLiteral("yyyyMMdd");
    *first = QDate::fromString(QString::number(firstValue), format);
    *last = QDate::fromString(QString::number(lastValue), format);
}

// Works only on the given Job's style and rows; it returns an empty kvPrintPages when cancelled or
// for an unknown printType.
kvPrintPages kvPrintRecords::layOut(const Job &job)
{
    // m_layoutCount counts each measuring setHtml of this layout.
    m_layoutCount = 0;

    const kvPrintStyle &style = job.style;
    const QList<RecordRow> &rows = job.rows;
    const qsizetype n = rows.size();
    QDate first, last;
    printPeriod(style.printType, rows, &first, &last);
    const bool known = style.printType == MileageLog || style.printType == AlertBook;
    // Headers used for measuring carry page 0 of 0, since the page count is not known until the
    // breaks are.
    const QString measureFirstHeader = firstPageHeader(style, first, last, 0, 0);
    const QString measureHeader = known ? followingPageHeader(style, first, last, 0, 0) : QString();
    const QString columns = columnHeaderRow(style);
    // Every measured body is tableStart, the page's rows and tableEnd, the same table
    // kvPrintPages::page builds.
    const QString tableStart = TableOpening + columns;
    const QString tableEnd = QStringLiteral("</table>");

    QTextDocument document;
    document.setPageSize(job.pageSize);
    // The page rectangle's height is the limit a measured document must not exceed.
    const int pageHeight = job.pageRect.height();

    // Rows are rendered once, in the colour the alternation gives them; a row that opens a
    // page after an overflow is white. Only the rows of the page being laid out are kept.
    QStringList rendered;
    qsizetype renderedFrom = 0;
    // rendered holds the rows from index renderedFrom on, and asking for row i renders every
    // missing row up to it. The white copy for an odd opening row is made fresh each time and is
    // not cached.
    auto rowText = [&](qsizetype i, bool opensPage) {
        while (renderedFrom + rendered.size() <= i) {
            const qsizetype r = renderedFrom + rendered.size();
            rendered.append(
                rowHtml(style, rows.at(r), r % 2 == 0 ? RowColour : AlternateRowColour));
        }
        if (opensPage && i % 2 == 1)
            return rowHtml(style, rows.at(i), RowColour);
        return rendered.at(i - renderedFrom);
    };
    auto forgetRowsBefore = [&](qsizetype i) {
        // Clamped to the rows cached, so an index past them just empties the cache.
        const qsizetype drop = std::min<qsizetype>(i - renderedFrom, rendered.size());
        rendered.remove(0, drop);
        renderedFrom += drop;
    };
    auto pageText = [&](qsizetype start, qsizetype count, bool opened) {
        QString out;
        for (qsizetype i = start; i < start + count; ++i)
            out += rowText(i, opened && i == start);
        return out;
    };

    // Only where each page breaks is kept; the page texts are made again when printed.
    QList<kvPrintPages::Break> breaks;
    // Until a break exists, the page is measured under the first-page header, and after that under
    // the following header. Returns true when the height exceeds the page.
    auto overflows = [&](const QString &body) {
        document.setHtml((breaks.isEmpty() ? measureFirstHeader : measureHeader) + body);
        ++m_layoutCount;
        return document.size().toSize().height() > pageHeight;
    };

    kvreport::ProgressRule progress;
    qsizetype reported = 0; // rows whose progress has been reported
    auto reportUpTo = [&](qsizetype end) {
        for (; reported < end; ++reported) {
            // ProgressRule::step gets each row index with the total, and a negative result means
            // no signal is due.
            const int percent = progress.step(reported, n);
            if (percent >= 0)
                emit actionProgress(percent, ProgressTag);
        }
    };

    // A page is laid out with its rows added one at a time until one does not fit; that row
    // opens the next page. The first page of the job is tried from its first row on, a page
    // opened by an overflow from its second. Rather than laying a page out again for every
    // row, the search starts from the row count of the page before and closes in on the first
    // count that overflows; a page never gets shorter by adding a row, so the breaks are the
    // same.
    qsizetype start = 0;
    bool opened = false; // whether the current page was opened by an overflow
    qsizetype guess = 1;
    // Each pass finds one page: its row count is searched, then a break is recorded, and the next
    // page starts at the row that overflowed.
    while (start < n) {
        if (cancelled())
            return {};
        const qsizetype remaining = n - start;
        // Only the job's first page may hold a single row. A page opened by an overflow takes at
        // least two, and a lone remaining row falls to the last page below.
        const qsizetype minCount = breaks.isEmpty() && start == 0 && !opened ? 1 : 2;
        if (remaining < minCount)
            break;
        auto test = [&](qsizetype count) {
            return overflows(tableStart + pageText(start, count, opened) + tableEnd);
        };
        // fits: a count known to fit (minCount - 1 is never tried, so it counts as fitting);
        // over: the smallest count known to overflow, remaining + 1 when none is known.
        qsizetype fits = minCount - 1;
        qsizetype over = remaining + 1;
        // The guess is clamped into the rows there are. Trace with guess 40 when 35 is the first
        // count to overflow: 40, 39 and 37 overflow and 33 fits; halving then tries 35 (over) and
        // 34 (fits), so kept is 34.
        const qsizetype k = std::clamp<qsizetype>(guess, minCount, remaining);
        // A guess that overflows searches down from it, and one that fits searches up.
        if (test(k)) {
            over = k;
            // Going down, the step doubles each time a count still overflows, until one fits or
            // the next step would pass fits.
            for (qsizetype step = 1; over - step > fits; step *= 2) {
                if (cancelled())
                    return {};
                if (!test(over - step)) {
                    fits = over - step;
                    break;
                }
                over -= step;
            }
        } else {
            fits = k;
            // Going up, the step doubles while counts still fit, until one overflows or the next
            // step would reach over.
            for (qsizetype step = 1; fits + step < over; step *= 2) {
                if (cancelled())
                    return {};
                if (test(fits + step)) {
                    over = fits + step;
                    break;
                }
                fits += step;
            }
        }
        // Halving keeps fits fitting and over overflowing until the two are neighbours; over is
        // then the first count that overflows.
        while (over - fits > 1) {
            if (cancelled())
                return {};
            const qsizetype middle = fits + (over - fits) / 2;
            if (test(middle))
                over = middle;
            else
                fits = middle;
        }
        if (over > remaining) {
            // Every remaining row fits: this is the last page.
            break;
        }
        // The row at count over does not fit: the page closes with the rows before it.
        const qsizetype kept = over - 1;
        // The break records the page's first row, its kept row count, whether an overflow opened
        // it, and that it holds a table.
        breaks.append({start, kept, opened, true, false});
        // Progress counts through the row that overflowed, which opens the next page.
        reportUpTo(start + over);
        start += kept;
        forgetRowsBefore(start);
        opened = true;
        // The next page's search starts from this page's row count.
        guess = std::max<qsizetype>(kept, 1);
    }
    reportUpTo(n);
    if (cancelled())
        return {};

    // The remaining rows: either they all fit, or at most one row was left on a page opened by an
    // overflow.
    const kvPrintPages::Break lastRows{start, n - start, opened, true, false};
    QString summary;
    if (style.printType == MileageLog) {
        summary = tripSummaryHtml(style, rows);
        // The summary joins the last page when it fits beneath its rows; otherwise it gets a page
        // of its own, with a header and no table.
        if (overflows(tableStart + pageText(start, n - start, opened) + tableEnd + summary)) {
            breaks.append(lastRows);
            breaks.append({n, 0, false, false, true});
        } else {
            kvPrintPages::Break closing = lastRows;
            closing.summary = true;
            breaks.append(closing);
        }
    } else if (style.printType == AlertBook) {
        breaks.append(lastRows);
    } else {
        // An unknown printType lays out no pages.
        return {};
    }

    kvPrintPages pages;
    pages.m_style = style;
    pages.m_rows = rows;
    pages.m_breaks = std::move(breaks);
    pages.m_first = first;
    pages.m_last = last;
    pages.m_columns = columns;
    pages.m_summary = summary;
    return pages;
}

// --- kvPrintPages ---

QString kvPrintPages::page(int index) const
{
    // An index outside the breaks gives an empty page.
    if (index < 0 || index >= m_breaks.size())
        return QString();
    const Break &page = m_breaks.at(index);
    const int count = int(m_breaks.size());
    // Page numbers start at 1, and the count is the number of breaks, now known; the first page
    // takes the first-page header.
    QString out = index == 0 ? kvPrintRecords::firstPageHeader(m_style, m_first, m_last, 1, count)
                             : kvPrintRecords::followingPageHeader(m_style, m_first, m_last,
                                                                   index + 1, count);
    if (page.table) {
        out += kvPrintRecords::TableOpening + m_columns;
        for (qsizetype i = page.start; i < page.start + page.rows; ++i) {
            // A row that opens a page after an overflow is white.
            const bool white = i % 2 == 0 || (page.opened && i == page.start);
            out += kvPrintRecords::rowHtml(m_style, m_rows.at(i),
                                           white ? kvPrintRecords::RowColour
                                                 : kvPrintRecords::AlternateRowColour);
        }
        out += QStringLiteral("</table>");
    }
    if (page.summary)
        out += m_summary;
    return out;
}

QStringList kvPrintPages::toList() const
{
    // One page text per page, in order, built through page().
    QStringList out;
    out.reserve(m_breaks.size());
    for (int i = 0; i < count(); ++i)
        out.append(page(i));
    return out;
}
