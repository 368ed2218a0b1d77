#pragma once
// Device positions: unsigned integers in 1/10000 minute of arc (600000 per degree),
// latitude offset by 90 degrees, longitude by 180 degrees. 0 means "no position".
#include <QString>
#include <QtGlobal>

namespace kvcoord {
constexpr quint32 LatitudeOffset = 54000000u;
constexpr quint32 LongitudeOffset = 108000000u;
constexpr quint32 UnitsPerDegree = 600000u;
constexpr quint32 UnitsPerMinute = 10000u;
} // namespace kvcoord

QString latitudeText(quint32 value);
QString longitudeText(quint32 value);
int parseLatitude(const QString &text);
int parseLongitude(const QString &text);
double latitudeDegrees(quint32 value);
double longitudeDegrees(quint32 value);
