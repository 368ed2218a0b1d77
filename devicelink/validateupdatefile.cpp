/*
 * Decides whether bytes are an update file the devices take, mainly by their leading tag. Text
 * firmware must end with the trailer line. The QRI, QRX and KVU kinds must match a size recorded
 * in their own bytes. Six other tags pass on the tag alone, and anything untagged passes only by a
 * ".bin" name.
 */
#include "devicelink/validateupdatefile.h"

#include <QtEndian>

namespace {

bool startsWithTag(const QByteArray &data, const char *tag)
{
    return data.startsWith(QByteArrayView(tag));
}

// Reads size characters at offset as an unsigned decimal number; false unless all are digits.
bool decimalAt(const QByteArray &data, qsizetype offset, qsizetype size, quint64 *value)
{
    if (data.size() < offset + size)
        return false;
    quint64 v = 0;
    for (qsizetype i = offset; i < offset + size; ++i) {
        const char c = data.at(i);
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + quint64(c - '0');
    }
    *value = v;
    return true;
}

} // namespace

bool endsWithFirmwareTrailer(const QByteArray &data)
{
    return data.endsWith(QByteArrayView(kvFirmwareTrailerLine, kvFirmwareTrailerLineSize));
}

bool validateUpdateFile(const QByteArray &data, const QString &fileName)
{
    if (data.isEmpty())
        return false;

    if (startsWithTag(data, "TU eerste regel") || startsWithTag(data, "RK eerste regel"))
        return endsWithFirmwareTrailer(data);

    const auto size = quint64(data.size());
    if (startsWithTag(data, "QRI")) {
        quint64 n = 0;
        // The digit at offset 5 counts 32768-byte units: with a 3 there the file must be exactly
        // 98304 bytes; a non-digit fails.
        return decimalAt(data, 5, 1, &n) && size == n * 32768;
    }
    if (startsWithTag(data, "QRX")) {
        quint64 n = 0;
        // Ten digits from offset 46 give a number the file size must exceed by exactly 64.
        return decimalAt(data, 46, 10, &n) && size == n + 64;
    }
    for (const char *tag : {"KTL", "TL2", "CAU", "MP3", "TLX", "BLT"}) {
        if (startsWithTag(data, tag))
            return true;
    }
    if (startsWithTag(data, "KVU")) {
        quint64 n = 0;
        // The count is a big-endian 32-bit value at bytes 27 to 30; a file shorter than 31 bytes
        // keeps n at 0, and so fails because it would need 64 bytes.
        if (data.size() >= 31)
            n = qFromBigEndian<quint32>(data.constData() + 27);
        return size == n + 64;
    }
    // Only the part after the last dot counts, compared case-sensitively: "a.BIN" and a name
    // without a dot both fail.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && QStringView(fileName).mid(dot + 1) == QLatin1String("bin");
}
