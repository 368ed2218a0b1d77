/*
 * Builds CSV text from trip rows in a full layout or a tax layout. run() picks the generator from
 * m_layoutType and keeps its text only when the job was not cancelled. Each generator writes a
 * header, one main line per row, and extra lines for further route points, plus further pit stops
 * in the full layout. Both check for cancellation before each row and emit progress under one tag.
 */
#include "reports/kvcsvexport.h"

#include "library/kvhelpers.h"
#include "library/kvunits.h"
#include "reports/kvcsvtable.h"
#include "reports/kvreportformat.h"

#include <QLocale>

using namespace kvreport;

namespace {

const QString ProgressTag = QStringLiteral("gen_csv_layout");

// Blank fields for the extra lines, which repeat only a few columns of their trip.
QStringList emptyFields(int count)
{
    return QStringList(count, QString());
}

} // namespace

kvCsvExport::kvCsvExport(QObject *parent)
    : kvReportJob(parent)
{}

void kvCsvExport::setRecords(const QList<RecordRow> &rows)
{
    // A running job reads these inputs from its own thread, so they stay fixed until it ends.
    if (isRunning())
        return;
    m_rows = rows;
}

void kvCsvExport::setLayoutType(int layout)
{
    if (isRunning())
        return;
    m_layoutType = layout;
}

void kvCsvExport::setMiles(bool miles)
{
    if (isRunning())
        return;
    m_miles = miles;
}

QString kvCsvExport::csvText() const
{
    return m_resultText;
}

void kvCsvExport::run()
{
    if (!takeRequest())
        return;
    QString text;
    bool produced = false;
    if (m_layoutType == FullReport) {
        text = generateFullReportCsv(m_rows);
        produced = true;
    } else if (m_layoutType == TaxReport) {
        text = generateTaxReportCsv(m_rows);
        produced = true;
    }
    // Any other layout leaves the text of the last job.
    if (produced && !cancelled())
        m_resultText = text;
    // For an unknown layout, or after a cancel, hasResult() is false, while csvText() still gives
    // the text of the last completed job.
    setHasResult(produced && !cancelled());
}

QString kvCsvExport::unitText() const
{
    return m_miles ? tr("mi") : tr("km");
}

QStringList kvCsvExport::tripTypeNames() const
{
    // Index 0 is empty so that types 1 to 3 index the list directly.
    return {QString(), tr("Private"), tr("Business"), tr("Commute")};
}

namespace {

// The name of a trip's type (1 to 3), empty for any other value.
QString tripTypeText(const RecordRow &row, const QStringList &names)
{
    const int type = row.value(TripType).toInt();
    // Type 2 gives the translated "Business"; type 0 or 4 gives an empty text.
    return type >= 1 && type <= 3 ? names.at(type) : QString();
}

} // namespace

namespace {

// Time, then the street (for an entry of exactly three fields) and the city.
QString fullRouteText(const QString &entry)
{
    const QStringList fields = groupFields(entry);
    // An entry with fewer than two fields gives an empty text, and addExtraRows() skips it.
    if (fields.size() < 2)
        return QString();
    // Field 0 is the time, field 1 the city and field 2 the street, so {time, city, street} reads
    // "time street, city".
    QString out = timeText(fields.at(0), false) + QLatin1Char(' ');
    if (fields.size() == 3)
        out += fields.at(2) + QLatin1String(", ");
    return out + fields.at(1);
}

// These two texts have always been written untranslated; readers of the files rely on them.
QString pitstopText(const QString &entry)
{
    const QStringList fields = groupFields(entry);
    // A pit stop needs at least three fields; fields.value(2) is then always present.
    if (fields.size() <= 2)
        return QString();
    if (fields.at(1).isEmpty())
        return QLatin1String("Pitstop ") + fields.at(0);
    return QLatin1String("Pitstop ") + fields.at(0) + QLatin1String(" om ") +
           timeText(fields.at(1), true) + QLatin1String(". Duur: ") +
           timeText(fields.value(2), true);
}

// The city, preceded by the street and ", " when the entry names one.
QString taxRouteText(const QString &entry, bool first)
{
    const QStringList fields = groupFields(entry);
    if (fields.size() < 2)
        return QString();
    // A first entry names its street only with exactly three fields, a later one with three or
    // more, so a four-field entry gives the city alone as the first entry but "street, city" after
    // it.
    const bool withStreet = first ? fields.size() == 3 : fields.size() >= 3;
    if (withStreet)
        return fields.at(2) + QLatin1String(", ") + fields.at(1);
    return fields.at(1);
}

} // namespace

QString kvCsvExport::generateFullReportCsv(const QList<RecordRow> &rows)
{
    const QString unit = unitText();
    const QString noGps = tr("No GPS");
    const QStringList typeNames = tripTypeNames();
    const QLocale locale;
    // Kilometres converted to the chosen unit, with one decimal, in the user's locale.
    auto distance = [&](double km) {
        return formatNumber(kvUnits::toDisplay(km, m_miles), 1, locale);
    };

    kvCsvTable table;
    // About 370 characters a trip with its route and pit-stop lines.
    table.reserve(rows.size() * 400 + 512);
    table.setHeader({tr("Date"),
                     tr("Trip #"),
                     tr("Trip type"),
                     tr("Start time"),
                     tr("End time"),
                     tr("Duration"),
                     tr("Start (%1)").arg(unit),
                     tr("End (%1)").arg(unit),
                     tr("Distance (%1)").arg(unit),
                     tr("From postal"),
                     tr("From street"),
                     tr("From city"),
                     tr("From country"),
                     tr("To postal"),
                     tr("To street"),
                     tr("To city"),
                     tr("To country"),
                     tr("Destination"),
                     tr("Pitstop"),
                     tr("Route"),
                     tr("Notes"),
                     tr("From GPS location"),
                     tr("To GPS location")});

    ProgressRule progress;
    const qsizetype n = rows.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (cancelled())
            return QString();
        const RecordRow &row = rows.at(i);
        const QString date = text(row, TripDate);
        QString dateText = slashDate(date);
        // An empty date, or one slashDate() cannot turn into text, shows "No GPS" in the date
        // column.
        if (dateText.isEmpty())
            dateText = noGps;
        const QString numberText = text(row, TripNumber);
        const QString typeText = tripTypeText(row, typeNames);
        const double startKm = number(row, TripStartKm);
        const double finishKm = number(row, TripFinishKm);
        const QStringList routes = groupEntries(text(row, TripRouteVia));
        const QStringList pitstops = groupEntries(text(row, TripPitstopInfo));

        auto gpsField = [&](int column) {
            const QString position = text(row, column);
            // "No GPS" when the trip has no date, no position, or a position that positionText()
            // cannot render.
            if (date.isEmpty() || position.isEmpty())
                return noGps;
            const QString located = positionText(position);
            return located.isEmpty() ? noGps : located;
        };

        QStringList fields;
        fields.reserve(23);
        fields << dateText << numberText << typeText << timeText(text(row, TripStartTime), true)
               << timeText(text(row, TripEndTime), true) << timeText(text(row, TripDuration), true)
               << distance(startKm) << distance(finishKm) << distance(finishKm - startKm);
        // These columns must give the nine header fields from "From postal" to "Destination", so
        // that 9 + 9 + 5 fields match the 23 headers.
        for (int column = TripZipFrom; column <= TripVisitAddress; ++column)
            fields << text(row, column);
        // Only the first pit stop and first route point go on the trip's own line.
        fields << (pitstops.isEmpty() ? QString() : pitstopText(pitstops.first()))
               << (routes.isEmpty() ? QString() : fullRouteText(routes.first()))
               << text(row, TripRemarks) << gpsField(TripStartGps) << gpsField(TripStopGps);
        table.addRow(fields);

        // Further route points, then further pit stops, each get a line of their own.
        auto addExtraRows = [&](const QStringList &entries, QString (*entryText)(const QString &),
                                int field) {
            for (qsizetype e = 1; e < entries.size(); ++e) {
                const QString entry = entryText(entries.at(e));
                if (entry.isEmpty())
                    continue;
                // The 23 columns match the header; field 19 is "Route" and field 18 is "Pitstop".
                QStringList extra = emptyFields(23);
                extra[0] = dateText;
                extra[1] = numberText;
                extra[2] = typeText;
                extra[field] = entry;
                table.addRow(extra);
            }
        };
        // All route lines of a trip come before its pit-stop lines.
        addExtraRows(routes, fullRouteText, 19);
        addExtraRows(pitstops, pitstopText, 18);

        const int percent = progress.step(i, n);
        // Only a non-negative value from progress.step() is emitted.
        if (percent >= 0)
            emit actionProgress(percent, ProgressTag);
    }
    return table.toString();
}

QString kvCsvExport::generateTaxReportCsv(const QList<RecordRow> &rows)
{
    const QString unit = unitText();
    const QString noGps = tr("No GPS");
    const QStringList typeNames = tripTypeNames();
    const QStringList months = monthNames("kvCsvExport", false);
    const QLocale locale;
    auto distance = [&](double km) {
        return formatNumber(kvUnits::toDisplay(km, m_miles), 1, locale);
    };

    kvCsvTable table;
    // About 240 characters a trip with its route line.
    table.reserve(rows.size() * 260 + 256);
    table.setHeader({tr("Date"), tr("Trip #"), tr("Start"), tr("End"),
                     tr("Distance (%1)").arg(unit), tr("From"), tr("To"), tr("Route"),
                     tr("Destination"), tr("Notes"), tr("Trip type")});

    ProgressRule progress;
    const qsizetype n = rows.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (cancelled())
            return QString();
        const RecordRow &row = rows.at(i);
        const QString date = text(row, TripDate);
        // located decides whether route points are written and whether an incomplete place is
        // blanked.
        const bool located = !date.isEmpty() && !text(row, TripStopGps).isEmpty();
        const QString dateText = dayMonthYear(date, months);
        const QString typeText = tripTypeText(row, typeNames);
        const double startKm = number(row, TripStartKm);
        const double finishKm = number(row, TripFinishKm);

        auto place = [&](int street, int city, int country) {
            const QString streetText = text(row, street);
            const QString cityText = text(row, city);
            // An unlocated trip missing its street or city gets an empty place; otherwise the
            // place reads "street, city (country)".
            if (!located && (streetText.isEmpty() || cityText.isEmpty()))
                return QString();
            return streetText + QLatin1String(", ") + cityText + QLatin1String(" (") +
                   text(row, country) + QLatin1Char(')');
        };

        QStringList routes;
        QString routeText;
        const QString routeVia = text(row, TripRouteVia);
        if (located && !routeVia.isEmpty()) {
            routes = groupEntries(routeVia);
            routeText = taxRouteText(routes.first(), true);
        }

        QStringList destination;
        // Only the non-empty parts are joined, in this order.
        for (const int column : {TripVisitAddress, TripStreetTo, TripZipTo, TripLocationTo}) {
            const QString part = text(row, column);
            if (!part.isEmpty())
                destination << part;
        }

        table.addRow({dateText, text(row, TripNumber), distance(startKm), distance(finishKm),
                      distance(finishKm - startKm),
                      place(TripStreetFrom, TripLocationFrom, TripCountryFrom),
                      place(TripStreetTo, TripLocationTo, TripCountryTo), routeText,
                      destination.join(QLatin1String(", ")),
                      date.isEmpty() ? noGps : text(row, TripRemarks), typeText});

        // Further route lines follow only when the first route point gave a text.
        if (!routeText.isEmpty()) {
            for (qsizetype r = 1; r < routes.size(); ++r) {
                const QString route = taxRouteText(routes.at(r), false);
                if (route.isEmpty())
                    continue;
                // The 11 columns match the header: date at 0, route at 7, trip type at 10.
                QStringList extra = emptyFields(11);
                extra[0] = dateText;
                extra[7] = route;
                extra[10] = typeText;
                table.addRow(extra);
            }
        }

        const int percent = progress.step(i, n);
        if (percent >= 0)
            emit actionProgress(percent, ProgressTag);
    }
    return table.toString();
}
