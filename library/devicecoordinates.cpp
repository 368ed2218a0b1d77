/*
 * Converts packed device positions to and from text such as "N 52 21.1234", and to signed degrees.
 * Latitude and longitude share the same helpers, which differ only in the offset and the two
 * hemisphere letters. The hemisphere comes from value / offset: a quotient of 1 means the positive
 * side.
 */
#include "devicecoordinates.h"

#include <QStringList>
#include <limits>

namespace {

// Appends the decimal digits of value.
char *appendNumber(char *out, quint32 value)
{
    // Ten digits hold any quint32 (at most 4294967295). The do-while writes "0" for zero. Digits
    // are collected least significant first, then copied out in reverse.
    char digits[10];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        *out++ = digits[--n];
    return out;
}

// "N 52 21.1234": hemisphere, degrees, minutes and four decimals of the minute. Written
// straight into a buffer: the reports turn every trip's two positions into text.
QString coordinateText(quint32 value, quint32 offset, char positive, char negative)
{
    char hemisphere;
    quint32 a;
    // Only values in [offset, 2*offset) count as positive. Everything else, including 0 and values
    // at or above twice the offset, takes the negative letter with a = offset - value % offset.
    // Example: latitude 85411234 gives a = 31411234, which is 52 degrees, 21 minutes and 1234, so
    // "N 52 21.1234".
    if (value / offset == 1) {
        hemisphere = positive;
        a = value - offset;
    } else {
        hemisphere = negative;
        a = offset - (value % offset);
    }
    // The longest text is 20 characters: letter, space, up to ten digits, space, two minute
    // digits, dot and four decimals.
    char buffer[32];
    char *out = buffer;
    *out++ = hemisphere;
    *out++ = ' ';
    out = appendNumber(out, a / kvcoord::UnitsPerDegree);
    *out++ = ' ';
    out = appendNumber(out, (a % kvcoord::UnitsPerDegree) / kvcoord::UnitsPerMinute);
    *out++ = '.';
    const quint32 fraction = a % kvcoord::UnitsPerMinute;
    *out++ = char('0' + fraction / 1000);
    *out++ = char('0' + fraction / 100 % 10);
    *out++ = char('0' + fraction / 10 % 10);
    *out++ = char('0' + fraction % 10);
    return QString::fromLatin1(buffer, out - buffer);
}

// Returns 0 unless the text has exactly three space-separated parts and a single dot in the last.
// Returns -1 for an unknown hemisphere letter or a result outside int. Example: latitude "S 10
// 30.0000" gives 54000000 - 6300000 = 47700000.
int parseCoordinate(const QString &text, qint64 offset, QStringView positive, QStringView negative)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return 0;
    const QStringList pieces = parts.at(2).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() != 2)
        return 0;
    // 64-bit: a large degree count would overflow int arithmetic.
    const qint64 a = qint64(parts.at(1).toInt()) * kvcoord::UnitsPerDegree +
                     qint64(pieces.at(0).toInt()) * kvcoord::UnitsPerMinute +
                     qint64(pieces.at(1).toInt());
    qint64 result;
    if (parts.at(0) == positive)
        result = offset + a;
    else if (parts.at(0) == negative)
        result = offset - a;
    else
        return -1;
    if (result < std::numeric_limits<int>::min() || result > std::numeric_limits<int>::max())
        return -1;
    return int(result);
}

// Uses the same sign rule as coordinateText, so 0 ("no position") maps to minus the full offset in
// degrees.
double coordinateDegrees(quint32 value, quint32 offset)
{
    if (value / offset == 1)
        return double(value - offset) / kvcoord::UnitsPerDegree;
    return -double(offset - (value % offset)) / kvcoord::UnitsPerDegree;
}

} // namespace

QString latitudeText(quint32 value)
{
    return coordinateText(value, kvcoord::LatitudeOffset, 'N', 'S');
}

QString longitudeText(quint32 value)
{
    return coordinateText(value, kvcoord::LongitudeOffset, 'E', 'W');
}

int parseLatitude(const QString &text)
{
    return parseCoordinate(text, kvcoord::LatitudeOffset, u"N", u"S");
}

int parseLongitude(const QString &text)
{
    return parseCoordinate(text, kvcoord::LongitudeOffset, u"E", u"W");
}

double latitudeDegrees(quint32 value)
{
    return coordinateDegrees(value, kvcoord::LatitudeOffset);
}

double longitudeDegrees(quint32 value)
{
    return coordinateDegrees(value, kvcoord::LongitudeOffset);
}
