#include "devicelink/hexreader.h"

#include "devicelink/heximage.h"

#include <QIODevice>

#include <cstring>

namespace {
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The value of count hexadecimal characters at pos, or -1 when one is not a hex digit.
qint64 hexValue(const char *line, qsizetype pos, int count)
{
    qint64 value = 0;
    for (int i = 0; i < count; ++i) {
        const int d = hexDigit(line[pos + i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
} // namespace

bool HexReader::readAll(QIODevice *device)
{
    if (!device)
        return false;
    // One read of the whole text, then line by line in place: a software image has some
    // 130000 lines. Trimming the ends is enough: white space inside a line fails its hex
    // fields, and after the checksum nothing is looked at.
    const QByteArray text = device->readAll();
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end) {
        const char *next = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *lineEnd = next ? next : end;
        const char *b = p;
        const char *e = lineEnd;
        while (b < e && isSpace(*b))
            ++b;
        while (e > b && isSpace(e[-1]))
            --e;
        if (!parse(b, e - b))
            return false;
        p = next ? next + 1 : end;
    }
    return true;
}

bool HexReader::parseLine(const QByteArray &line)
{
    return parse(line.constData(), line.size());
}

bool HexReader::parse(const char *line, qsizetype size)
{
    if (!m_image || size < 11 || line[0] != ':')
        return false;
    const qint64 n = hexValue(line, 1, 2);
    const qint64 address = hexValue(line, 3, 4);
    const qint64 type = hexValue(line, 7, 2);
    if (n < 0 || address < 0 || type < 0 || size < 2 * n + 11)
        return false;
    unsigned sum = unsigned(n) + unsigned(address >> 8) + unsigned(address & 0xFF) + unsigned(type);
    qsizetype checksumAt = 0;

    // A value of `bytes` bytes at character 9, its bytes added to the sum.
    auto readValue = [&](int bytes) -> qint64 {
        qint64 value = 0;
        for (int i = 0; i < bytes; ++i) {
            const qint64 b = hexValue(line, 9 + 2 * i, 2);
            if (b < 0)
                return -1;
            sum += unsigned(b);
            value = (value << 8) | b;
        }
        return value;
    };

    switch (type) {
    case 0: {
        char bytes[255];
        for (qint64 i = 0; i < n; ++i) {
            const qint64 b = hexValue(line, 9 + 2 * i, 2);
            if (b < 0)
                return false;
            sum += unsigned(b);
            bytes[i] = char(b);
        }
        // The checksum first, so a damaged line leaves the image as it was.
        const qint64 checksum = hexValue(line, 9 + 2 * n, 2);
        if (checksum < 0 || ((sum + unsigned(checksum)) & 0xFF) != 0)
            return false;
        return m_image->addData(quint16(address), bytes, qsizetype(n));
    }
    case 1:
        return true; // end of file: its checksum is not looked at
    case 2:
    case 4: {
        if (n != 2)
            return false;
        const qint64 value = readValue(2);
        if (value < 0)
            return false;
        m_image->setBase(type == 2 ? quint32(value) * 16 : quint32(value) << 16);
        checksumAt = 13;
        break;
    }
    case 5: {
        if (n != 4)
            return false;
        const qint64 value = readValue(4);
        if (value < 0)
            return false;
        m_image->setEntry(quint32(value));
        checksumAt = 17;
        break;
    }
    default:
        return false;
    }
    const qint64 checksum = hexValue(line, checksumAt, 2);
    return checksum >= 0 && ((sum + unsigned(checksum)) & 0xFF) == 0;
}
