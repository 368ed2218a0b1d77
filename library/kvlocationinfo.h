#pragma once
// Country of a position from the compiled-in world map: a point belongs to the first record,
// in record order, whose box contains it and whose rings contain it under the odd-even rule.
// load() builds an index (a grid over the map listing the rings that touch each cell, and per
// ring its edges sorted into thin latitude bands), so a lookup tests only a few short edge
// lists; countryAtByScan() is the plain scan over every record and gives the same answers.
#include <QObject>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <vector>

class KvShapeFile;
struct KvShapeRecord;

class KvLocationInfo : public QObject
{
    Q_OBJECT
public:
    explicit KvLocationInfo(QObject *parent = nullptr);
    // A map from other files than the compiled-in ones (small test maps).
    KvLocationInfo(const QString &shapePath, const QString &isoCodesPath,
                   QObject *parent = nullptr);

    bool load();
    QString countryAt(double longitude, double latitude) const;
    QString countryAtDevice(quint32 longitude, quint32 latitude) const;
    QString countryAtByScan(double longitude, double latitude) const;

    const QStringList &isoCodes() const { return m_codes; }

private:
    struct Ring
    {
        int record;
        double minX, minY, maxX, maxY;
        const QPointF *points; // the cached record's own; closed back to the first point
        qsizetype pointCount;
        int firstBand; // latitude band of minY
        int bandCount;
        qsizetype bandOffsets; // into m_bandOffsets: bandCount + 1 entries
    };

    void buildIndex();
    int bandOf(double y) const;
    bool ringCrossingsOdd(const Ring &ring, const QPointF &p) const;
    static bool recordContains(const KvShapeRecord &record, const QPointF &p);
    int cellX(double x) const;
    int cellY(double y) const;

    QStringList m_codes;
    KvShapeFile *m_shapeFile = nullptr;
    QString m_isoCodesPath;

    // Index, filled by load().
    std::vector<const KvShapeRecord *> m_records;
    std::vector<Ring> m_rings;
    std::vector<quint32> m_bandOffsets;
    std::vector<quint32> m_bandEdges; // edge k of a ring runs from point k to point k + 1
    double m_gridX0 = 0, m_gridY0 = 0, m_cellWidth = 1, m_cellHeight = 1;
    int m_gridWidth = 0, m_gridHeight = 0;
    std::vector<quint32> m_cellOffsets;
    std::vector<quint32> m_cellRings; // per cell the rings touching it, in record order
};
