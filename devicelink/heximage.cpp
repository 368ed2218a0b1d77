#include "devicelink/heximage.h"

#include <cstring>

namespace {
// capacity + capacity/2 + capacity/4 + ... + 1: for a power of two, 2 * capacity - 1, so an
// extended address keeps the bits that can still address the image.
quint32 maskFor(quint32 capacity)
{
    quint64 mask = 0;
    for (quint64 c = capacity; c > 0; c /= 2)
        mask += c;
    return quint32(qMin<quint64>(mask, 0xFFFFFFFFu));
}
} // namespace

HexImage::HexImage(quint32 capacity, quint16 split)
    : m_capacity(capacity)
    , m_split(split)
    , m_written(qsizetype(capacity), false)
    , m_mask(maskFor(capacity))
{}

HexImage::~HexImage() = default;

void HexImage::clear()
{
    m_entry = 0;
    m_base = 0;
    m_offset = 0;
    m_data.clear();
    m_written.fill(false);
    m_segments.clear();
    m_baseCount = 0;
    m_lowestBase = m_highestBase = 0;
}

void HexImage::setBase(quint32 value)
{
    m_base = value;
    m_offset = value & m_mask;
    if (m_baseCount == 0 || value < m_lowestBase)
        m_lowestBase = value;
    if (m_baseCount == 0 || value > m_highestBase)
        m_highestBase = value;
    ++m_baseCount;
}

void HexImage::appendToSegment(Segment &segment, quint32 count)
{
    segment.length += count;
    if (m_split <= 1)
        return;
    const quint32 limit = m_capacity / m_split;
    // The piece beyond the limit becomes a segment of its own that starts where the cut
    // is, so every byte keeps its own address.
    Segment *last = &segment;
    while (limit > 0 && last->length > limit) {
        auto next = std::make_shared<Segment>();
        next->start = last->start + limit;
        next->length = last->length - limit;
        last->length = limit;
        m_segments.append(next);
        last = next.get();
    }
}

bool HexImage::addData(quint16 address, const QByteArray &bytes)
{
    return addData(address, bytes.constData(), bytes.size());
}

bool HexImage::addData(quint16 address, const char *bytes, qsizetype size)
{
    const quint64 start = quint64(address) + m_offset;
    const quint64 count = quint64(size);
    if (start + count > m_capacity)
        return false;
    if (count == 0)
        return true;
    // Only bytes below the end of the data can have been written before.
    const quint64 checkEnd = qMin<quint64>(start + count, quint64(m_data.size()));
    for (quint64 p = start; p < checkEnd; ++p) {
        if (m_written.testBit(qsizetype(p)))
            return false; // overlapping records
    }
    m_written.fill(true, qsizetype(start), qsizetype(start + count));

    // A record below the current end (in a gap left earlier) is stored at its own position
    // over the 0xFF filler; records beyond the end are appended, with filler up to them.
    if (start + count > quint64(m_data.size())) {
        const qsizetype old = m_data.size();
        m_data.resize(qsizetype(start + count));
        if (qsizetype(start) > old)
            std::memset(m_data.data() + old, 0xFF, size_t(qsizetype(start) - old));
    }
    std::memcpy(m_data.data() + start, bytes, size_t(count));

    Segment *last = m_segments.isEmpty() ? nullptr : m_segments.last().get();
    if (last && last->length > 0 && quint64(last->start) + last->length == start) {
        appendToSegment(*last, quint32(count)); // the record continues the last segment
        return true;
    }
    if (!last || last->length > 0) {
        m_segments.append(std::make_shared<Segment>());
        last = m_segments.last().get();
    }
    last->start = quint32(start);
    last->length = 0;
    appendToSegment(*last, quint32(count));
    return true;
}

QByteArray HexImage::getData(quint32 position, quint32 length) const
{
    const quint64 end = quint64(position) + length;
    if (end > m_capacity || end > quint64(m_data.size()))
        return {};
    return m_data.mid(qsizetype(position), qsizetype(length));
}

QList<HexImage::Segment> HexImage::segments() const
{
    QList<Segment> out;
    out.reserve(m_segments.size());
    for (const auto &s : m_segments)
        out.append(*s);
    return out;
}
