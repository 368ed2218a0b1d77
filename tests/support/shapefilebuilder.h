#pragma once
// Builds small polygon shapefiles (.shp, .shx) and their "isocodes" list for test maps.
// Rings are given in degrees (x = longitude, y = latitude); each record's box is computed
// from its rings unless given.
#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <optional>

namespace kvtest {

using Ring = QList<QPointF>;

// A closed rectangular ring from (west, south) to (east, north).
Ring rectangleRing(double west, double south, double east, double north);

class ShapefileBuilder
{
public:
    // box: minimum x, minimum y, maximum x, maximum y in degrees, when not the rings' own.
    ShapefileBuilder &addRecord(const QString &code, const QList<Ring> &rings,
                                std::optional<QRectF> box = std::nullopt);

    QByteArray shp() const;
    QByteArray shx() const;
    // The QDataStream list of codes; `count` overrides the number written first.
    QByteArray isoCodes(std::optional<qint32> count = std::nullopt) const;

    // Writes <folder>/<base>.shp, .shx and <folder>/isocodes; returns the .shp path.
    QString write(const QString &folder, const QString &base = QStringLiteral("map")) const;

private:
    struct Record
    {
        QString code;
        QList<Ring> rings;
        QRectF box; // x = min x, y = min y, width/height to the maxima
    };
    QList<QByteArray> recordContents() const;
    QList<Record> m_records;
};

} // namespace kvtest
