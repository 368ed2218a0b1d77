/*
 * Reads stored dates and times digit by digit, with a Qt parser only as a fallback, and splits
 * route, pit-stop and position texts. parseDate feeds slashDate and dayMonthYear, while digits and
 * appendTwo do the fixed-width reading and writing. Month names come from the system locale and
 * pass through the translation. A ProgressRule keeps the last reported percentage between the
 * calls of one job, so each job needs its own instance.
 */
#include "reports/kvreportformat.h"

#include "library/devicecoordinates.h"
#include "library/kvhelpers.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>

namespace kvreport {

namespace {

// The month names an English system gives, listed for the translators: the names are looked
// up in the translation as the system writes them.
[[maybe_unused]] const char *const EnglishMonthNames[] = {
    QT_TRANSLATE_NOOP("kvCsvExport", "Jan"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Feb"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Mar"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Apr"),
    QT_TRANSLATE_NOOP("kvCsvExport", "May"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Jun"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Jul"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Aug"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Sep"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Oct"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Nov"),
    QT_TRANSLATE_NOOP("kvCsvExport", "Dec"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Jan"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Feb"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Mar"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Apr"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "May"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Jun"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Jul"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Aug"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Sep"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Oct"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Nov"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "Dec"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "January"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "February"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "March"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "April"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "June"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "July"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "August"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "September"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "October"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "November"),
    QT_TRANSLATE_NOOP("kvPrintRecords", "December"),
};

// Value of a run of ASCII digits; -1 when a character is no digit.
int digits(const QString &text, qsizetype from, qsizetype count)
{
    // Has no bounds check: the caller makes sure text holds from + count characters, as parseDate
    // and timeText do by checking the length first. A count of 0 gives 0.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

void appendTwo(QString &out, int value)
{
    // Valid for 0 to 99 only: callers pass a day, month, hour, minute, second or a year reduced to
    // two digits.
    out += QChar(u'0' + value / 10);
    out += QChar(u'0' + value % 10);
}

} // namespace

bool parseDate(const QString &text, int *year, int *month, int *day)
{
    *year = *month = *day = 0;
    if (text.isEmpty())
        return false;
    int y = -1, m = -1, d = -1;
    // The fast path is taken only for exactly eight characters; any other length goes straight to
    // QDate::fromString.
    if (text.size() == 8) {
        y = digits(text, 0, 4);
        m = digits(text, 4, 2);
        d = digits(text, 6, 2);
    }
    if (y < 0 || m < 0 || d < 0) {
        // Not the plain digit form: leave it to the date parser, which accepts a few more.
        const QDate date = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
        if (!date.isValid())
            return false;
        y = date.year();
        m = date.month();
        d = date.day();
    }
    // The fast path accepts any digits, so an impossible month or day (month 13, or day 31 of a
    // 30-day month) is rejected here.
    if (!QDate::isValid(y, m, d))
        return false;
    *year = y;
    *month = m;
    *day = d;
    return true;
}

QString slashDate(const QString &stored)
{
    int y, m, d;
    if (!parseDate(stored, &y, &m, &d))
        return QString();
    QString out;
    out.reserve(10);
    appendTwo(out, d);
    out += QLatin1Char('/');
    appendTwo(out, m);
    out += QLatin1Char('/');
    // Pads short years, so year 5 is written as "0005".
    out += QString::number(y).rightJustified(4, QLatin1Char('0'));
    return out;
}

QString dayMonthYear(const QString &stored, const QStringList &monthNames)
{
    int y, m, d;
    if (!parseDate(stored, &y, &m, &d))
        return QStringLiteral("  ");
    QString out = QString::number(d);
    out += QLatin1Char(' ');
    // The month is 1 to 12 after a successful parse, so the index is always inside a full table of
    // 12 names; a shorter table gives an empty name.
    out += monthNames.value(m - 1);
    out += QLatin1Char(' ');
    // Keeps the two digits in 0 to 99 even for a negative year: -5 gives (-5 + 100) % 100 = 95.
    appendTwo(out, ((y % 100) + 100) % 100);
    return out;
}

QString timeText(const QString &stored, bool withSeconds)
{
    if (stored.size() == 6) {
        const int h = digits(stored, 0, 2);
        const int m = digits(stored, 2, 2);
        const int s = digits(stored, 4, 2);
        if (h >= 0 && m >= 0 && s >= 0) {
            // A midnight of "000000" means no time is stored, not 00:00.
            if (h == 0 && m == 0 && s == 0)
                return QString();
            if (h > 23 || m > 59 || s > 59)
                return QString();
            QString out;
            out.reserve(8);
            appendTwo(out, h);
            out += QLatin1Char(':');
            appendTwo(out, m);
            if (withSeconds) {
                out += QLatin1Char(':');
                appendTwo(out, s);
            }
            return out;
        }
    }
    // Any text that is not six digits goes to formatTimeText with the same patterns.
    return formatTimeText(stored, QStringLiteral("hhmmss"),
                          withSeconds ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
}

QStringList groupEntries(const QString &list)
{
    if (list.isEmpty())
        return {};
    // Empty parts are kept, so entry indices stay aligned: "a::b" gives three entries with an
    // empty middle one.
    return list.split(QLatin1Char(':'), Qt::KeepEmptyParts);
}

QStringList groupFields(const QString &entry)
{
    if (entry.size() < 2)
        return {QString()};
    // Drops the first and last character without checking that they are parentheses: "(a,b)" gives
    // "a" and "b", and "()" gives one empty field.
    return entry.mid(1, entry.size() - 2).split(QLatin1Char(','), Qt::KeepEmptyParts);
}

bool splitPosition(const QString &stored, QString *longitude, QString *latitude)
{
    const qsizetype colon = stored.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return false;
    // Latitude ends at a second colon, and anything after it is dropped: "1:2:3" gives longitude
    // "1" and latitude "2".
    const qsizetype next = stored.indexOf(QLatin1Char(':'), colon + 1);
    *longitude = stored.left(colon);
    *latitude = stored.mid(colon + 1, next < 0 ? -1 : next - colon - 1);
    return true;
}

QString positionText(const QString &stored)
{
    QString longitude, latitude;
    if (!splitPosition(stored, &longitude, &latitude))
        return QString();
    // Latitude comes first in the output. A part that is not a number reads as 0 through toUInt.
    return latitudeText(latitude.toUInt()) + QLatin1String(", ") +
           longitudeText(longitude.toUInt());
}

QStringList monthNames(const char *context, bool longNames)
{
    const QLocale system = QLocale::system();
    QStringList names;
    names.reserve(12);
    for (int m = 1; m <= 12; ++m) {
        const QString name =
            system.monthName(m, longNames ? QLocale::LongFormat : QLocale::ShortFormat);
        // The system's own name is the source text looked up in the translation context. A name
        // without a translation stays as the system writes it; both cases are then lower-cased.
        names.append(QCoreApplication::translate(context, name.toUtf8().constData()).toLower());
    }
    return names;
}

int ProgressRule::step(qsizetype i, qsizetype n)
{
    // With no rows, nothing is ever reported.
    if (n <= 0)
        return -1;
    const double percent = double(i) / double(n) * 100.0;
    // The report needs strictly more than 5 points over the last one, and m_last is truncated. For
    // n = 200, i = 11 (5.5%) reports 5, and the next report is at i = 21 (10.5%), which reports
    // 10.
    if (m_last + 5 < percent) {
        m_last = int(percent);
        return m_last;
    }
    return -1;
}

} // namespace kvreport
