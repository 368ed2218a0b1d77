/*
 * Builds and parses pieces of the loader's text protocol as independent functions: it uuencodes
 * data lines, scrambles and descrambles 8-byte directory entries, turns loader answers into serial
 * numbers, hardware and software versions and region codes, and maps unit table and directory
 * entries into component records. It also checks block read replies against their terminator and
 * orders the log ring blocks for download. Scrambling and descrambling carry a chain byte from
 * entry to entry, so a caller must pass the same starting position and chain value to both.
 */
#include "devicelink/trelleprotocol.h"

namespace trelle {

QByteArray uuEncodeLine(const QByteArray &bytes)
{
    // At most 45 bytes are encoded; the rest is ignored. A length character comes first, then four
    // characters for each group of three bytes, with a short last group padded by zeros. For 2
    // bytes: the length is 2+32, a '"', and one group makes 4 characters, 5 in all.
    const qsizetype n = qMin<qsizetype>(bytes.size(), 45);
    // A zero value becomes a backtick rather than a space.
    auto put = [](QByteArray &out, int value) { out.append(value == 0 ? '`' : char(value + 32)); };
    QByteArray out;
    out.reserve(1 + (n + 2) / 3 * 4);
    put(out, int(n));
    for (qsizetype i = 0; i < n; i += 3) {
        quint32 group = 0;
        for (int k = 0; k < 3; ++k)
            group = (group << 8) | (i + k < n ? quint8(bytes.at(i + k)) : 0u);
        for (int shift = 18; shift >= 0; shift -= 6)
            put(out, int((group >> shift) & 0x3F));
    }
    return out;
}

} // namespace trelle

namespace {
// The key byte of one directory byte: its position and the previous scrambled byte, so
// equal entries at different places never look alike.
quint8 keyByte(int position, quint8 chain)
{
    return quint8(0x5A ^ quint8(position * 29 + 7) ^ quint8((chain << 1) | (chain >> 7)));
}
} // namespace

void descrambleEntry(quint8 *entry, int position, quint8 &chain)
{
    for (int i = 0; i < 8; ++i) {
        const quint8 stored = entry[i];
        entry[i] = stored ^ keyByte(position + i, chain);
        // The chain takes the stored, still scrambled byte, and scrambleEntry chains on the byte
        // it produced, so both sides see the same chain and the round trip restores the entry.
        chain = stored;
    }
}

void scrambleEntry(quint8 *entry, int position, quint8 &chain)
{
    for (int i = 0; i < 8; ++i) {
        entry[i] ^= keyByte(position + i, chain);
        chain = entry[i];
    }
}

namespace trelle {

namespace {
bool allBlank(const QByteArray &bytes)
{
    for (char c : bytes) {
        if (quint8(c) != 0xFF)
            return false;
    }
    return true;
}
} // namespace

ComponentId serialNumberId(const QByteArray &answer)
{
    ComponentId id;
    const QList<QByteArray> parts = answer.trimmed().split('.');
    // Only the first eight dot-separated fields are used. An unparsable field gives 0, and values
    // above 255 are cut to their low byte.
    for (int i = 0; i < parts.size() && i < 8; ++i) {
        bool ok = false;
        const uint value = parts[i].trimmed().toUInt(&ok);
        id.setByte(ok ? quint8(value) : 0, i);
    }
    return id;
}

int hardwareVersion(const QByteArray &answer)
{
    bool ok = false;
    const int value = answer.trimmed().toInt(&ok);
    return ok ? value : 0;
}

quint8 regionCode(const QByteArray &answer, bool *unknown)
{
    // Only the first word counts, so any trailing text after a space is ignored. Any word not
    // listed returns 255.
    const QByteArray word = answer.trimmed().split(' ').value(0);
    if (unknown)
        *unknown = word == "UNKNOWN";
    if (word == "UK_FULL")
        return 0;
    if (word == "NL_ZRA")
        return 1;
    if (word == "EU_ZLA")
        return 2;
    return 255;
}

bool softwareVersion(const QByteArray &answer, VersionTriple *version)
{
    const QList<QByteArray> parts = answer.trimmed().split('.');
    if (parts.size() != 3)
        return false;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        // Negative numbers clamp to 0. On a bad field the function returns false and leaves
        // *version unchanged.
        numbers[i] = qMax(0, parts[i].trimmed().toInt(&ok));
        if (!ok)
            return false;
    }
    *version = VersionTriple(quint8(numbers[0]), quint8(numbers[1]), quint8(numbers[2]));
    return true;
}

int unitTableCount(const QByteArray &header)
{
    if (header.size() < 6 || !header.startsWith(QByteArray("DEV\x01\x01", 5)))
        return 0;
    // Byte 5 is read as signed, so a count of 0x80 or more gives 0.
    return qMax(0, int(qint8(header.at(5))));
}

ComponentRecord unitTableRecord(const QByteArray &entry)
{
    // Pads a short entry with zeros and cuts a long one to 16 bytes, so every index below is in
    // range.
    const QByteArray e = entry.leftJustified(16, char(0), true);
    auto b = [&](int i) { return quint8(e.at(i)); };
    ComponentId id;
    for (int i = 0; i < 8; ++i)
        id.setByte(b(8 + i), i);
    return ComponentRecord(b(0), b(3), b(4), b(5), b(1), b(2), b(6), b(7), id);
}

bool directoryRecord(const QByteArray &entry, ComponentRecord *record)
{
    // Bytes 3 to 7 all 0xFF mark an empty slot. A 0xFF in byte 3 alone gives a record with blank
    // letters.
    if (entry.size() < 8 || allBlank(entry.mid(3, 5)))
        return false;
    auto b = [&](int i) { return quint8(entry.at(i)); };
    if (b(3) == 0xFF)
        *record = ComponentRecord(ComponentSpeedTrapList, ' ', ' ', ' ', 0xFF, 0xFF, 0, 0, {});
    else
        *record = ComponentRecord(ComponentSpeedTrapList, b(5), b(6), b(7), b(3), b(4), 0, 0, {});
    return true;
}

namespace {
const QByteArray ReadTerminator("ROK\n");
} // namespace

qsizetype readReplySize(qsizetype length)
{
    return length + ReadTerminator.size();
}

ReadReply readReply(const QByteArray &received, qsizetype length, QByteArray *data)
{
    const QByteArray &terminator = ReadTerminator;
    const qsizetype want = readReplySize(length);
    // A reply one byte short is Incomplete, not Invalid, because the data cannot be scanned for
    // the terminator. A reply longer than the exact size is Invalid.
    if (received.size() < want)
        return ReadReply::Incomplete; // the data may itself hold the terminator's bytes
    if (received.size() != want || !received.endsWith(terminator))
        return ReadReply::Invalid;
    if (data)
        *data = received.left(length);
    return ReadReply::Complete;
}

QList<int> logRingOrder(const QList<bool> &used, const QList<bool> &full)
{
    constexpr int n = LogRingBlocks;
    auto isUsed = [&](int k) { return used.value(k); };
    auto isFull = [&](int k) { return isUsed(k) && full.value(k); };
    int newest = -1;
    // The newest block is the first used block that is not full. For used {0,1} with only 0 full,
    // it is 1. The order then starts after it, skips unused blocks 2 to 5 and gives {0,1}, oldest
    // first.
    for (int k = 0; k < n && newest < 0; ++k) {
        if (isUsed(k) && !isFull(k))
            newest = k;
    }
    if (newest < 0) {
        // All used blocks are full: the newest is the used block followed by a blank one.
        for (int k = 0; k < n && newest < 0; ++k) {
            if (isUsed(k) && !isUsed((k + 1) % n))
                newest = k;
        }
    }
    if (newest < 0) {
        bool any = false;
        for (int k = 0; k < n; ++k)
            any = any || isUsed(k);
        if (!any)
            return {};
        // With every block full, block 0 is taken as the newest, so the order is 1 to 5, then 0.
        newest = 0; // all six full
    }
    QList<int> order;
    for (int step = 1; step <= n; ++step) {
        const int k = (newest + step) % n;
        if (isUsed(k))
            order.append(k);
    }
    return order;
}

} // namespace trelle
