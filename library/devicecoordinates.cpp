#include "devicecoordinates.h"

#include <QStringList>
#include <limits>

namespace {

QString coordinateText(quint32 value, quint32 offset, const char *positive, const char *negative)
{
    QString text;
    quint32 a;
    if (value / offset == 1) {
        text = QLatin1String(positive);
        a = value - offset;
    } else {
        text = QLatin1String(negative);
        a = offset - (value % offset);
    }
    return text + QStringLiteral("%1 %2.%3")
                      .arg(a / kvcoord::UnitsPerDegree)
                      .arg((a % kvcoord::UnitsPerDegree) / kvcoord::UnitsPerMinute)
                      .arg(a % kvcoord::UnitsPerMinute, 4, 10, QLatin1Char('0'));
}

int parseCoordinate(const QString &text, qint64 offset, QStringView positive, QStringView negative)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return 0;
    const QStringList pieces = parts.at(2).split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (pieces.size() != 2)
        return 0;
    // 64-bit: a large degree count would overflow int arithmetic.
    const qint64 a = qint64(parts.at(1).toInt()) * kvcoord::UnitsPerDegree
                     + qint64(pieces.at(0).toInt()) * kvcoord::UnitsPerMinute
                     + qint64(pieces.at(1).toInt());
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

double coordinateDegrees(quint32 value, quint32 offset)
{
    if (value / offset == 1)
        return double(value - offset) / kvcoord::UnitsPerDegree;
    return -double(offset - (value % offset)) / kvcoord::UnitsPerDegree;
}

} // namespace

QString latitudeText(quint32 value)
{
    return coordinateText(value, kvcoord::LatitudeOffset, "N ", "S ");
}

QString longitudeText(quint32 value)
{
    return coordinateText(value, kvcoord::LongitudeOffset, "E ", "W ");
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
