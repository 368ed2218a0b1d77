// Arbitrary byte streams through the LM frame receiver, cut into chunks at the places the
// first byte chooses: no read past the data, no crash, every delivered frame well formed.
#include "devicelink/kv_deviceprotocolstack.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t step = size_t(data[0]) + 1;
    Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
    Kv_Frame frame;
    for (size_t pos = 1; pos < size; pos += step) {
        const size_t n = pos + step <= size ? step : size - pos;
        QByteArray chunk(reinterpret_cast<const char *>(data + pos), qsizetype(n));
        bool got = stack.receiveFrame(chunk, &frame);
        while (got) {
            if (frame.dst != Kv_DeviceProtocolStack::HostAddress)
                std::abort();
            // A payload decodes from at most 248 wire bytes, each a run of at most 255 zeros.
            if (frame.payload.size() > Kv_DeviceProtocolStack::MaxWirePayload * 255)
                std::abort();
            got = stack.receiveFrame({}, &frame);
        }
    }
    // Whatever encodes must decode to the same payload.
    const QByteArray payload(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QByteArray wire = Kv_DeviceProtocolStack::buildFrame(1, 0x66, data[0], payload);
    if (!wire.isEmpty()) {
        Kv_DeviceProtocolStack fresh(nullptr, Kv_DeviceProtocolStack::HostMode);
        if (!fresh.receiveFrame(wire, &frame) || frame.payload != payload || frame.cmd != data[0])
            std::abort();
    }
    return 0;
}
