/*
 * Encodes bytes as Intel HEX text. hexRecord frames one record with its checksum. hexData cuts a
 * range into records of up to 16 bytes and announces each 64 KiB page with an address record.
 * hexFile appends the end record.
 */
#include "support/hexbuilder.h"

#include <algorithm>

namespace kvtest {

QByteArray hexRecord(int type, quint16 address, const QByteArray &bytes)
{
    QByteArray body;
    body.append(char(bytes.size()));
    body.append(char(address >> 8));
    body.append(char(address & 0xFF));
    body.append(char(type));
    body.append(bytes);
    // The checksum makes all record bytes sum to 0 modulo 256; a sum of 0 gives 0x100, which
    // quint8 wraps to 0.
    quint8 sum = 0;
    for (char c : body)
        sum = quint8(sum + quint8(c));
    body.append(char(quint8(0x100 - sum)));
    return ":" + body.toHex().toUpper();
}

QByteArray hexData(quint32 address, const QByteArray &data)
{
    QByteArray out;
    qint64 upper = -1;
    for (qsizetype i = 0; i < data.size(); i += 16) {
        const quint32 a = address + quint32(i);
        if (qint64(a >> 16) != upper) {
            upper = a >> 16;
            out += hexRecord(
                       4, 0,
                       QByteArray::fromHex(QByteArray::number(upper, 16).rightJustified(4, '0'))) +
                   "\r\n";
        }
        // A record never crosses a 64 KiB boundary.
        const qsizetype n =
            std::min({qsizetype(16), data.size() - i, qsizetype(0x10000 - (a & 0xFFFF))});
        out += hexRecord(0, quint16(a & 0xFFFF), data.mid(i, n)) + "\r\n";
        // At 0xFFF8 with 16 bytes, n is 8; i then advances by only 8, so the next pass starts at
        // 0x10000 and writes a new address record first.
        if (n < 16)
            i -= 16 - n;
    }
    return out;
}

QByteArray hexFile(quint32 address, const QByteArray &data)
{
    return hexData(address, data) + ":00000001FF\r\n";
}

QByteArray patternBytes(qsizetype size, quint32 seed)
{
    QByteArray out(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 12345u;
    for (qsizetype i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = char(x >> 16);
    }
    return out;
}

} // namespace kvtest
