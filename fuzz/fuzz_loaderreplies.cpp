// Arbitrary bytes as the Trelle loader's answers: information queries, unit table,
// directory entries, read replies and log ring probes. No crash, no read past the input.
#include "devicelink/trelleprotocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)trelle::serialNumberId(bytes).toString();
    (void)trelle::hardwareVersion(bytes);
    bool unknown = false;
    (void)trelle::regionCode(bytes, &unknown);
    VersionTriple version;
    (void)trelle::softwareVersion(bytes, &version);

    // Only the first 16 bytes reach unitTableCount. Whatever they hold, the count must land in 0
    // to 127.
    const int count = trelle::unitTableCount(bytes.left(16));
    if (count < 0 || count > 127)
        abort();
    // Unit records are 16-byte slices after that header. A trailing partial slice is skipped.
    for (qsizetype at = 16; at + 16 <= bytes.size(); at += 16)
        (void)trelle::unitTableRecord(bytes.mid(at, 16)).versionText();

    quint8 chain = 0;
    // Directory entries are 8 bytes each, taken from at most the first 512 bytes. The same chain
    // variable, starting at 0, goes to every entry in order along with its offset.
    for (qsizetype at = 0; at + 8 <= bytes.size() && at < 512; at += 8) {
        QByteArray entry = bytes.mid(at, 8);
        descrambleEntry(reinterpret_cast<quint8 *>(entry.data()), int(at), chain);
        ComponentRecord record;
        // The walk stops at the first entry that directoryRecord rejects.
        if (!trelle::directoryRecord(entry, &record))
            break;
        (void)record.versionText();
    }

    // The wanted length runs from 0 to 39. For example, data[0] = 85 asks for 5 bytes, and a
    // Complete reply must then give exactly 5.
    const qsizetype want = size > 0 ? data[0] % 40 : 0;
    QByteArray out;
    if (trelle::readReply(bytes, want, &out) == trelle::ReadReply::Complete && out.size() != want)
        abort();

    QList<bool> used, full;
    for (int k = 0; k < 6; ++k) {
        // Bits 0 and 1 of bytes 1 to 6 mark block k as used or full. A missing byte counts as 0.
        const quint8 b = size > size_t(k + 1) ? data[k + 1] : 0;
        used.append(b & 1);
        full.append(b & 2);
    }
    const QList<int> order = trelle::logRingOrder(used, full);
    for (int k = 0; k < 6; ++k) {
        if (order.count(k) != (used[k] ? 1 : 0))
            abort(); // every used block exactly once, no other
    }
    return 0;
}
