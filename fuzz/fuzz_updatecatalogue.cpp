// Arbitrary INI text as a version catalogue, read the same way as a fetched one, resolved for a
// fixed list of components: no crash, no endless redirect chain.
#include "devicepanels/kvupdatecatalogue.h"
#include "devicepanels/kvupdateserver.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

ComponentRecord component(int type, int major, int minor, int build, int hwMajor, int hwMinor,
                          int byte10)
{
    return ComponentRecord(type, quint8(major), quint8(minor), quint8(build), quint8(hwMajor),
                           quint8(hwMinor), 0, quint8(byte10), ComponentId());
}

const QList<ComponentRecord> &components()
{
    static const QList<ComponentRecord> list{
        component(1, 2, 1, 12, 0, 0, 0x17), // kos_qx02, region variant 3
        component(1, 1, 0, 5, 6, 0, 0x70),  // kos_qx01, variant 0
        component(2, 1, 9, 3, 1, 0, 0),     // lm1
        component(2, 2, 0, 6, 2, 1, 0),     // lm3
        component(3, 1, 2, 3, 1, 5, 0),     // wen
        component(4, 0, 9, 0, 2, 0, 0),     // tu
        component(9, 0, 0, 152, 1, 0, 2),   // trelleos
        component(10, 3, 0, 0, 0, 4, 0),    // hzd
        component(11, 1, 0, 0, 1, 0, 0x20), // zrt
        component(200, 'A', 'B', 'C', 12, 3, 0), component(201, 1, 0, 0, 0, 0, 0),
    };
    return list;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::unique_ptr<kvTextIni> catalogue = catalogueFromBody(body);
    for (int mask : {0, 2, 7}) {
        kvUpdateCatalogue resolution(catalogue.get(), QStringLiteral("http://up.invalid/u/eu"),
                                     mask);
        resolution.evaluate(components());
        for (const ComponentRecord &record : components())
            (void)resolution.resolveUpdateSection(kvUpdateCatalogue::updateComponentKey(record),
                                                  record);
        if (resolution.licenseNames().size() != resolution.entries().size() ||
            resolution.releaseNotesUrls().size() != resolution.entries().size())
            __builtin_trap();
    }
    return 0;
}
