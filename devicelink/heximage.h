#pragma once
// A memory image of fixed capacity filled from Intel HEX records. It remembers which bytes
// were written and groups them into segments: runs of consecutive bytes that are sent to
// the unit in one write each.
#include <QBitArray>
#include <QByteArray>
#include <QList>
#include <QtGlobal>
#include <memory>

class HexImage
{
public:
    struct Segment
    {
        quint32 length = 0;
        quint32 start = 0; // image position
        bool operator==(const Segment &) const = default;
    };

    // split > 1: no segment grows beyond capacity / split bytes.
    HexImage(quint32 capacity, quint16 split);
    ~HexImage();
    HexImage(const HexImage &) = delete;
    HexImage &operator=(const HexImage &) = delete;

    void clear();
    // Stores bytes at image position address + offset. Fails (changing nothing) when they
    // would end beyond the capacity or overlap bytes written before.
    bool addData(quint16 address, const QByteArray &bytes);
    bool addData(quint16 address, const char *bytes, qsizetype count);
    // Empty unless position + length lies within both the capacity and the data.
    QByteArray getData(quint32 position, quint32 length) const;
    QList<Segment> segments() const;

    quint32 capacity() const { return m_capacity; }
    quint32 entry() const { return m_entry; }
    quint32 base() const { return m_base; }
    quint32 offset() const { return m_offset; }
    quint16 split() const { return m_split; }
    const QByteArray &data() const { return m_data; }
    void setBase(quint32 value);
    void setEntry(quint32 value) { m_entry = value; }

    // Every extended address the records set since the last clear, lowest and highest;
    // hasBase() is false when none was set.
    bool hasBase() const { return m_baseCount > 0; }
    quint32 lowestBase() const { return m_lowestBase; }
    quint32 highestBase() const { return m_highestBase; }

private:
    void appendToSegment(Segment &segment, quint32 count);

    quint32 m_capacity;
    quint32 m_entry = 0;
    quint32 m_base = 0;
    quint32 m_offset = 0;
    quint16 m_split;
    QByteArray m_data;
    QBitArray m_written;
    QList<std::shared_ptr<Segment>> m_segments;
    quint32 m_mask;
    int m_baseCount = 0;
    quint32 m_lowestBase = 0;
    quint32 m_highestBase = 0;
};
