/*
 * Finds the country at a position from a shape map and a code list whose i-th entry names record
 * i. load() opens the shape file, reads the codes and calls buildIndex(), which lays a grid over
 * all rings' boxes and sorts each ring's edges into latitude bands. countryAt() turns the position
 * into map coordinates, takes the one grid cell it falls in, walks that cell's rings in record
 * order and tests only the edges of the band holding the point. countryAtByScan() tests every edge
 * of every record. Both share crosses(), RingBox and mayHold(), so they reach the same parity.
 */
#include "kvlocationinfo.h"

#include "devicecoordinates.h"
#include "kvshapefile.h"

#include <QDataStream>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace {

// A ring 2.5 degrees tall wants ceil(2.5 * 60) = 150 bands, before the cap in buildIndex().
constexpr double BandsPerDegree = 60; // one-minute latitude bands
// A world map spanning 360 by 180 units gets 360 by 180 cells of about one unit each, well under
// this cap.
constexpr int MaxGridCells = 720;     // per axis

// Whether the ray from p towards +x crosses the edge a-b: half-open in y, so a ray through
// a vertex counts it once. Both lookups use this one test, so they give the same answers.
inline bool crosses(const QPointF &a, const QPointF &b, double px, double py)
{
    // The right side is the x where the edge meets height py. The first clause puts a and b on
    // opposite sides of py, so the division never divides by zero. Example: a = (0,0), b = (2,2),
    // p = (0.5,1): the edge meets y = 1 at x = 1, and 0.5 < 1, so it crosses.
    return ((a.y() > py) != (b.y() > py)) &&
           (px < (b.x() - a.x()) * (py - a.y()) / (b.y() - a.y()) + a.x());
}

// A ring's bounding box; both lookups compute it this one way.
struct RingBox
{
    // Each bound starts at the opposite infinity, so the first point sets all four. A part with no
    // points keeps min above max, and mayHold() then rejects every point.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;

    explicit RingBox(const QPolygonF &part)
    {
        for (const QPointF &pt : part) {
            minX = std::min(minX, pt.x());
            maxX = std::max(maxX, pt.x());
            minY = std::min(minY, pt.y());
            maxY = std::max(maxY, pt.y());
        }
    }
};

// Whether the ray from p can cross the ring an odd number of times: only when p lies in the
// ring's box (a ray from outside it crosses a closed ring an even number of times). Rounding
// in the crossing test on damaged maps (coordinates near the limits of a double) can count
// such a ring odd; both lookups skip it, so they agree.
inline bool mayHold(double minX, double maxX, double minY, double maxY, const QPointF &p)
{
    // The upper y bound is strict to match crosses(): at py == maxY no end lies above py, so no
    // edge can cross.
    return p.x() >= minX && p.x() <= maxX && p.y() >= minY && p.y() < maxY;
}

// floor((v - origin) * scale), clamped to 0..count-1; monotonic in v, NaN-safe.
inline int bucket(double v, double origin, double scale, int count)
{
    // For t >= 0, int() truncation equals floor. A NaN or negative t fails this test and maps to
    // 0. Example: v = 2.7, origin 1, scale 1, count 4 gives t = 1.7 and cell 1; t = 10 gives cell
    // 3.
    const double t = (v - origin) * scale;
    if (!(t >= 0))
        return 0;
    if (t >= count)
        return count - 1;
    return int(t);
}

} // namespace

KvLocationInfo::KvLocationInfo(QObject *parent)
    : KvLocationInfo(QStringLiteral(":/resources/10m-admin-0-countries.shp"),
                     QStringLiteral(":/resources/isocodes"), parent)
{}

// Nothing is read here; lookups have no data until load() succeeds.
KvLocationInfo::KvLocationInfo(const QString &shapePath, const QString &isoCodesPath,
                               QObject *parent)
    : QObject(parent)
    , m_shapeFile(new KvShapeFile(shapePath, this))
    , m_isoCodesPath(isoCodesPath)
{}

// The code file holds a qint32 count and then that many QDataStream strings. The count must equal
// the shape file's record count, so code i belongs to record i.
bool KvLocationInfo::load()
{
    if (!m_shapeFile->open())
        return false;
    QFile file(m_isoCodesPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    m_codes.clear();
    QDataStream in(&file);
    qint32 count = 0;
    in >> count;
    if (count != m_shapeFile->recordCount())
        return false;
    QStringList codes;
    codes.reserve(count);
    for (qint32 i = 0; i < count; ++i) {
        QString code;
        in >> code;
        codes.append(code);
    }
    // A read past the end sets the stream status, so one check after the loop catches a short
    // file.
    if (in.status() != QDataStream::Ok)
        return false;
    // The codes are replaced only once every one has been read, and the index is rebuilt from
    // them.
    m_codes = codes;
    buildIndex();
    return true;
}

QString KvLocationInfo::countryAtDevice(quint32 longitude, quint32 latitude) const
{
    // Converts device units to degrees first; the lookup itself is countryAt().
    return countryAt(longitudeDegrees(longitude), latitudeDegrees(latitude));
}

// Parity runs over all parts of the record together. A point inside an outer ring and also inside
// a hole crosses both an odd number of times, ends even, and counts as outside.
bool KvLocationInfo::recordContains(const KvShapeRecord &record, const QPointF &p)
{
    bool odd = false;
    for (const QPolygonF &part : record.parts) {
        const RingBox box(part);
        if (!mayHold(box.minX, box.maxX, box.minY, box.maxY, p))
            continue;
        const qsizetype n = part.size();
        for (qsizetype k = 0; k < n; ++k) {
            // The last edge runs from the last point back to the first, closing the ring.
            if (crosses(part.at(k), part.at(k + 1 == n ? 0 : k + 1), p.x(), p.y()))
                odd = !odd;
        }
    }
    return odd;
}

QString KvLocationInfo::countryAtByScan(double longitude, double latitude) const
{
    // Map frame: x = longitude + 180, y = 90 - latitude. For example, longitude 5, latitude 52
    // becomes (185, 38).
    const QPointF p(longitude + 180, 90 - latitude);
    // Records without a code, or codes without a record, are never tested.
    const int count = std::min<int>(m_shapeFile->recordCount(), m_codes.size());
    for (int i = 0; i < count; ++i) {
        const KvShapeRecord *record = m_shapeFile->record(i);
        // The first record in record order that holds the point wins.
        if (record && record->boxContains(p) && recordContains(*record, p))
            return m_codes.at(i);
    }
    return QString();
}

int KvLocationInfo::cellX(double x) const
{
    // When the grid has no width, m_cellWidth is HUGE_VAL, the scale is 0, and every x falls into
    // cell 0.
    return bucket(x, m_gridX0, 1 / m_cellWidth, m_gridWidth);
}

int KvLocationInfo::cellY(double y) const
{
    return bucket(y, m_gridY0, 1 / m_cellHeight, m_gridHeight);
}

bool KvLocationInfo::ringCrossingsOdd(const Ring &ring, const QPointF &p) const
{
    // A flat ring gives an infinite scale, which is replaced by 0 so its one band takes every y.
    // An edge that can cross at p.y has min(ya, yb) <= p.y < max(ya, yb). Because bucket() is
    // monotonic, p.y's band lies inside that edge's listed band range, so no crossing edge is
    // missed.
    const double scale = ring.bandCount / (ring.maxY - ring.minY);
    const int band = bucket(p.y(), ring.minY, std::isfinite(scale) ? scale : 0, ring.bandCount);
    // This ring's bandCount + 1 offsets start here. They are absolute indices into m_bandEdges,
    // and band b's edges lie in [offsets[b], offsets[b + 1]).
    const quint32 *offsets = m_bandOffsets.data() + ring.bandOffsets;
    const QPointF *points = ring.points;
    const qsizetype n = ring.pointCount;
    bool odd = false;
    for (quint32 e = offsets[band]; e < offsets[band + 1]; ++e) {
        const quint32 k = m_bandEdges[e];
        if (crosses(points[k], points[k + 1 == n ? 0 : k + 1], p.x(), p.y()))
            odd = !odd;
    }
    return odd;
}

QString KvLocationInfo::countryAt(double longitude, double latitude) const
{
    // With no index (no successful load, or a map without rings) no country is found.
    if (m_cellOffsets.empty())
        return QString();
    const QPointF p(longitude + 180, 90 - latitude);
    // A point outside the grid clamps into an edge cell, whose rings then fail mayHold(). A ring
    // missing from this cell has a box that does not touch it, so the scan would also skip that
    // ring for this point.
    const size_t cell = size_t(cellY(p.y())) * m_gridWidth + cellX(p.x());
    // Each cell lists its rings in record order, so a record's rings arrive together. When the
    // record changes, an odd parity means the previous record holds the point, and since it came
    // first it wins as in the scan.
    int current = -1;
    bool inBox = false;
    bool odd = false;
    for (quint32 e = m_cellOffsets[cell]; e < m_cellOffsets[cell + 1]; ++e) {
        const Ring &ring = m_rings[m_cellRings[e]];
        if (ring.record != current) {
            if (odd)
                return m_codes.at(current);
            current = ring.record;
            // If the record's own box misses the point, all its rings are skipped, as the scan's
            // boxContains() test does.
            inBox = m_records[current]->boxContains(p);
            odd = false;
        }
        if (inBox && mayHold(ring.minX, ring.maxX, ring.minY, ring.maxY, p) &&
            ringCrossingsOdd(ring, p))
            odd = !odd;
    }
    // Settles the last record in the cell's list.
    return odd ? m_codes.at(current) : QString();
}

void KvLocationInfo::buildIndex()
{
    m_records.clear();
    m_rings.clear();
    m_bandOffsets.clear();
    m_bandEdges.clear();
    m_cellOffsets.clear();
    m_cellRings.clear();

    const int count = m_codes.size();
    double x0 = HUGE_VAL, y0 = HUGE_VAL, x1 = -HUGE_VAL, y1 = -HUGE_VAL;
    // Null records get no rings, matching the scan, which skips them.
    m_records.assign(count, nullptr);
    for (int i = 0; i < count; ++i) {
        const KvShapeRecord *record = m_shapeFile->record(i);
        m_records[i] = record;
        if (!record)
            continue;
        for (const QPolygonF &part : record->parts) {
            if (part.isEmpty())
                continue;
            Ring ring{};
            ring.record = i;
            ring.points = part.constData();
            ring.pointCount = part.size();
            const RingBox box(part);
            ring.minX = box.minX;
            ring.maxX = box.maxX;
            ring.minY = box.minY;
            ring.maxY = box.maxY;
            // Bands proportional to the ring's height, but never more than its points.
            const double wanted = std::ceil((ring.maxY - ring.minY) * BandsPerDegree);
            // A non-finite height yields one band. Otherwise the count is 1 up to max(16, points).
            // Example: a 10-point ring 2 units tall wants 120 bands and gets 16; a 1000-point ring
            // of the same height gets 120.
            ring.bandCount = int(std::clamp(std::isfinite(wanted) ? wanted : 1.0, 1.0,
                                            double(std::max<qsizetype>(16, ring.pointCount))));
            ring.firstBand = 0;
            ring.bandOffsets = qsizetype(m_bandOffsets.size());
            const double scale = ring.bandCount / (ring.maxY - ring.minY);
            const double s = std::isfinite(scale) ? scale : 0;
            // Counting sort of the edges into every band their y-range touches.
            std::vector<quint32> sizes(ring.bandCount + 1, 0);
            const QPointF *pts = ring.points;
            const qsizetype n = ring.pointCount;
            auto bandRange = [&](qsizetype k) {
                // For the last point k + 1 wraps to 0, which is the closing edge.
                const double ya = pts[k].y(), yb = pts[k + 1 == n ? 0 : k + 1].y();
                return std::pair(bucket(std::min(ya, yb), ring.minY, s, ring.bandCount),
                                 bucket(std::max(ya, yb), ring.minY, s, ring.bandCount));
            };
            for (qsizetype k = 0; k < n; ++k) {
                const auto [lo, hi] = bandRange(k);
                for (int b = lo; b <= hi; ++b)
                    ++sizes[b + 1];
            }
            const size_t edgeBase = m_bandEdges.size();
            for (int b = 0; b < ring.bandCount; ++b)
                sizes[b + 1] += sizes[b];
            for (int b = 0; b <= ring.bandCount; ++b)
                m_bandOffsets.push_back(quint32(edgeBase + sizes[b]));
            m_bandEdges.resize(edgeBase + sizes[ring.bandCount]);
            for (qsizetype k = 0; k < n; ++k) {
                const auto [lo, hi] = bandRange(k);
                for (int b = lo; b <= hi; ++b)
                    m_bandEdges[edgeBase + sizes[b]++] = quint32(k);
            }
            x0 = std::min(x0, ring.minX);
            y0 = std::min(y0, ring.minY);
            x1 = std::max(x1, ring.maxX);
            y1 = std::max(y1, ring.maxY);
            m_rings.push_back(ring);
        }
    }
    // With no rings, m_cellOffsets stays empty and countryAt() returns no country.
    if (m_rings.empty())
        return;

    // Grid of about one-degree cells over all rings; each cell lists the rings whose box
    // touches it, in ring (and so record) order.
    auto cells = [](double extent) {
        // Example: an extent of 359.98 gives 360 cells; zero, infinite or NaN extents give 1.
        const double wanted = std::ceil(extent);
        return int(std::clamp(std::isfinite(wanted) ? wanted : 1.0, 1.0, double(MaxGridCells)));
    };
    m_gridX0 = x0;
    m_gridY0 = y0;
    m_gridWidth = cells(x1 - x0);
    m_gridHeight = cells(y1 - y0);
    // With no finite, positive extent the width is HUGE_VAL, so cellX() puts everything in the
    // single column.
    m_cellWidth = std::isfinite(x1 - x0) && x1 > x0 ? (x1 - x0) / m_gridWidth : HUGE_VAL;
    m_cellHeight = std::isfinite(y1 - y0) && y1 > y0 ? (y1 - y0) / m_gridHeight : HUGE_VAL;
    const size_t cellCount = size_t(m_gridWidth) * m_gridHeight;
    std::vector<quint32> sizes(cellCount + 1, 0);
    // The same counting sort as the bands, now per cell over each ring's box. Filling rings in
    // index order keeps every cell's list in record order, which countryAt() relies on.
    for (const Ring &ring : m_rings) {
        for (int cy = cellY(ring.minY); cy <= cellY(ring.maxY); ++cy)
            for (int cx = cellX(ring.minX); cx <= cellX(ring.maxX); ++cx)
                ++sizes[size_t(cy) * m_gridWidth + cx + 1];
    }
    for (size_t c = 0; c < cellCount; ++c)
        sizes[c + 1] += sizes[c];
    m_cellOffsets = sizes;
    m_cellRings.resize(sizes[cellCount]);
    for (size_t r = 0; r < m_rings.size(); ++r) {
        const Ring &ring = m_rings[r];
        for (int cy = cellY(ring.minY); cy <= cellY(ring.maxY); ++cy)
            for (int cx = cellX(ring.minX); cx <= cellX(ring.maxX); ++cx)
                m_cellRings[sizes[size_t(cy) * m_gridWidth + cx]++] = quint32(r);
    }
}
