#include "devicelink/trelleprotocol.h"

namespace trelle {

QByteArray uuEncodeLine(const QByteArray &bytes)
{
    const qsizetype n = qMin<qsizetype>(bytes.size(), 45);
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
