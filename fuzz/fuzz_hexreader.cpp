// Arbitrary text through the Intel HEX reader into both image shapes: no crash, no write
// outside the image, and the segments always describe bytes the image holds.
#include "devicelink/heximage.h"
#include "devicelink/hexreader.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    static HexImage loader(0x10000, 1);
    static HexImage software(0x200000, 32);
    for (HexImage *image : {&loader, &software}) {
        image->clear();
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        (void)HexReader(image).readAll(&buffer);
        quint64 total = 0;
        for (const HexImage::Segment &s : image->segments()) {
            if (image->getData(s.start, s.length).size() != qsizetype(s.length))
                abort();
            if (image->split() > 1 && s.length > image->capacity() / image->split())
                abort();
            total += s.length;
        }
        if (total > quint64(image->data().size()))
            abort();
    }
    return 0;
}
