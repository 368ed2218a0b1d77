#pragma once
// Minimal reader of ESRI polygon shapefiles (.shp with its .shx index). Records are read on
// first use and cached; points are kept in map coordinates: x = longitude + 180,
// y = 90 - latitude.
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPolygonF>

struct KvShapeRecord
{
    double minX = 0;
    double maxX = 0;
    double minY = 0;
    double maxY = 0;
    QList<QPolygonF> parts;

    // The record's box in map coordinates, edges included.
    bool boxContains(const QPointF &p) const
    {
        return p.x() >= minX + 180 && p.x() <= maxX + 180 && p.y() >= 90 - maxY &&
               p.y() <= 90 - minY;
    }
};

class KvShapeFile : public QObject
{
    Q_OBJECT
public:
    explicit KvShapeFile(const QString &path, QObject *parent = nullptr);
    ~KvShapeFile() override;

    bool open();
    int recordCount() const { return m_recordCount; }
    // Null for an index out of range or a record that cannot be read.
    KvShapeRecord *record(int index);

private:
    KvShapeRecord *readRecord(int index);
    QByteArray bytes(qint64 offset, qint64 size);
    void reset();

    QFileInfo m_info;
    QFile m_shp;
    int m_recordCount = 0;
    QList<qint64> m_offsets;
    QList<KvShapeRecord *> m_cache;
    const uchar *m_mapped = nullptr; // the whole .shp when it can be mapped
};
