/*
 * Assembles polygon shapefiles in memory. addRecord stores each record's code, rings and bounding
 * box and returns the builder for chaining. recordContents serialises every record's content, and
 * shp and shx each call it afresh to build the main file and its index, both behind the same
 * 100-byte header. isoCodes writes the record codes in record order, and write saves all three
 * files into one folder.
 */
#include "shapefilebuilder.h"

#include <QDataStream>
#include <QFile>
#include <QtEndian>
#include <cstring>

namespace kvtest {

namespace {

void putBig32(QByteArray &out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void putLittle32(QByteArray &out, qint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

// The double's bits go through an integer so they are stored little-endian whatever the host's
// byte order.
void putDouble(QByteArray &out, double v)
{
    quint64 bits;
    std::memcpy(&bits, &v, sizeof bits);
    char b[8];
    qToLittleEndian(bits, b);
    out.append(b, 8);
}

// 4 + 20 + 4 + 4 + 4 + 32 + 32 bytes make the 100-byte header. Lengths in it, like record lengths,
// count 16-bit words, hence lengthBytes / 2.
QByteArray header(qint64 lengthBytes, const QRectF &box)
{
    QByteArray h;
    putBig32(h, 9994);
    h.append(20, '\0');
    putBig32(h, quint32(lengthBytes / 2));
    putLittle32(h, 1000);
    putLittle32(h, 5);
    putDouble(h, box.left());
    putDouble(h, box.top());
    putDouble(h, box.right());
    putDouble(h, box.bottom());
    h.append(32, '\0');
    return h;
}

} // namespace

Ring rectangleRing(double west, double south, double east, double north)
{
    return {{west, south}, {west, north}, {east, north}, {east, south}, {west, south}};
}

ShapefileBuilder &ShapefileBuilder::addRecord(const QString &code, const QList<Ring> &rings,
                                              std::optional<QRectF> box)
{
    QRectF bounds;
    if (box) {
        bounds = *box;
    } else {
        // With no points the sentinels remain and the box runs from 1e300 to -1e300. For
        // rectangleRing(3, 50, 7, 54) it is left 3, top 50, right 7, bottom 54, later written as
        // min x, min y, max x, max y.
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        for (const Ring &ring : rings)
            for (const QPointF &p : ring) {
                x0 = std::min(x0, p.x());
                y0 = std::min(y0, p.y());
                x1 = std::max(x1, p.x());
                y1 = std::max(y1, p.y());
            }
        bounds = QRectF(QPointF(x0, y0), QPointF(x1, y1));
    }
    m_records.append({code, rings, bounds});
    return *this;
}

QList<QByteArray> ShapefileBuilder::recordContents() const
{
    QList<QByteArray> contents;
    for (const Record &r : m_records) {
        QByteArray c;
        putLittle32(c, 5);
        putDouble(c, r.box.left());
        putDouble(c, r.box.top());
        putDouble(c, r.box.right());
        putDouble(c, r.box.bottom());
        putLittle32(c, qint32(r.rings.size()));
        qint32 points = 0;
        for (const Ring &ring : r.rings)
            points += qint32(ring.size());
        putLittle32(c, points);
        // Each part index is the position of the ring's first point among all the record's points:
        // rings of 5 and 4 points give 0 and 5.
        qint32 start = 0;
        for (const Ring &ring : r.rings) {
            putLittle32(c, start);
            start += qint32(ring.size());
        }
        for (const Ring &ring : r.rings)
            for (const QPointF &p : ring) {
                putDouble(c, p.x());
                putDouble(c, p.y());
            }
        // One rectangle ring gives 4 + 32 + 4 + 4 + 4 + 5 * 16 = 128 bytes of content.
        contents.append(c);
    }
    return contents;
}

QByteArray ShapefileBuilder::shp() const
{
    QByteArray body;
    int number = 1;
    for (const QByteArray &c : recordContents()) {
        // Record numbers start at 1; the content length is in 16-bit words, so 128 bytes give 64.
        putBig32(body, quint32(number++));
        putBig32(body, quint32(c.size() / 2));
        body.append(c);
    }
    // The file header box spans the whole globe, not the union of the records' boxes.
    return header(100 + body.size(), QRectF(-180, -90, 360, 180)) + body;
}

QByteArray ShapefileBuilder::shx() const
{
    QByteArray body;
    qint64 offset = 100;
    for (const QByteArray &c : recordContents()) {
        // Entries hold each record header's offset in .shp, in words. The first record sits at
        // byte 100, so with 128-byte content its entry is (50, 64) and the next record starts at
        // byte 236, word 118.
        putBig32(body, quint32(offset / 2));
        putBig32(body, quint32(c.size() / 2));
        offset += 8 + c.size();
    }
    return header(100 + body.size(), QRectF(-180, -90, 360, 180)) + body;
}

QByteArray ShapefileBuilder::isoCodes(std::optional<qint32> count) const
{
    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // An explicit count can differ from the number of codes that follow it.
    out << (count ? *count : qint32(m_records.size()));
    for (const Record &r : m_records)
        out << r.code;
    return data;
}

QString ShapefileBuilder::write(const QString &folder, const QString &base) const
{
    auto save = [](const QString &path, const QByteArray &data) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    };
    const QString shpPath = folder + QLatin1Char('/') + base + QStringLiteral(".shp");
    save(shpPath, shp());
    save(folder + QLatin1Char('/') + base + QStringLiteral(".shx"), shx());
    save(folder + QStringLiteral("/isocodes"), isoCodes());
    return shpPath;
}

} // namespace kvtest
