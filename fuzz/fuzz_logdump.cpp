// Arbitrary bytes through both log parsers: no read past the data, no crash.
#include "library/logrecord.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    for (bool utc : {false, true}) {
        const QList<LogRecord> records = parseLogDump(bytes, utc);
        for (const LogRecord &r : records)
            (void)r.frequencyGHz();
    }
    QByteArray mil = bytes;
    if (!mil.startsWith("MIL"))
        mil.prepend("MIL"); // make most inputs reach the record decoder
    (void)parseMileageLogFile(QByteArray::fromRawData(mil.constData(), mil.size()));
    (void)parseMileageLogFile(bytes);
    return 0;
}
