// LM frame encode and decode throughput: read replies of 240 bytes (a few zeros among them,
// as log data has) built into frames, and a 4 MiB stream of such frames fed to the receiver
// in 4 KiB pieces, as the worker does with what the port holds.
#include "devicelink/kv_deviceprotocolstack.h"

#include <benchmark/benchmark.h>

namespace {

QByteArray replyPayload(int seed)
{
    QByteArray p(240, '\0');
    for (int i = 0; i < p.size(); ++i)
        p[i] = char((i * 37 + seed) % 61 == 0 ? 0 : (i * 7 + seed) % 256 | 1);
    p[0] = 1;
    return p;
}

void BM_FrameEncode(benchmark::State &state)
{
    QList<QByteArray> payloads;
    for (int i = 0; i < 64; ++i)
        payloads << replyPayload(i);
    qint64 bytes = 0;
    int i = 0;
    for (auto _ : state) {
        const QByteArray f = Kv_DeviceProtocolStack::buildFrame(1, 0x66, 52, payloads[i++ & 63]);
        benchmark::DoNotOptimize(f.constData());
        bytes += f.size();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_FrameEncode);

void BM_FrameDecode(benchmark::State &state)
{
    QByteArray stream;
    for (int i = 0; stream.size() < 4 * 1024 * 1024; ++i)
        stream += Kv_DeviceProtocolStack::buildFrame(1, 0x66, 52, replyPayload(i));
    constexpr qsizetype Piece = 4096;
    qint64 frames = 0;
    for (auto _ : state) {
        Kv_DeviceProtocolStack stack(nullptr, Kv_DeviceProtocolStack::HostMode);
        Kv_Frame frame;
        for (qsizetype pos = 0; pos < stream.size(); pos += Piece) {
            bool got = stack.receiveFrame(
                QByteArray::fromRawData(stream.constData() + pos, qMin(Piece, stream.size() - pos)),
                &frame);
            while (got) {
                ++frames;
                benchmark::DoNotOptimize(frame.payload.constData());
                got = stack.receiveFrame({}, &frame);
            }
        }
    }
    state.SetBytesProcessed(qint64(state.iterations()) * stream.size());
    state.counters["frames"] = double(frames) / double(state.iterations());
}
BENCHMARK(BM_FrameDecode)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
