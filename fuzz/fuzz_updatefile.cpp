// Arbitrary file contents and names through the update-file check: no read past the data.
#include "devicelink/validateupdatefile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)validateUpdateFile(bytes, QStringLiteral("update.bin"));
    (void)validateUpdateFile(bytes, QStringLiteral("update"));
    // The tail doubles as a file name, so the suffix test sees odd names too.
    const qsizetype cut = size ? qsizetype(data[0] % (size + 1)) : 0;
    (void)validateUpdateFile(bytes.left(cut), QString::fromLatin1(bytes.mid(cut)));
    return 0;
}
