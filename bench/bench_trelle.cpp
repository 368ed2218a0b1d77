// Trelle unit figures: HEX parse of a full 2 MiB software image, and over the simulated
// bridge paced at the real line rates, the bring-up from the boot ROM and a full log-ring
// download, each reported as achieved time / wire time (the time the bytes need on the line).
#include "benchmain.h"
#include "devicelink/device_api.h"
#include "devicelink/heximage.h"
#include "devicelink/hexreader.h"
#include "support/simbridgebackend.h"
#include "support/simulatedtrelleunit.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

// Builds one Intel HEX record: byte count, 16-bit address high byte first, record type, data, then
// a checksum chosen so that all the record's bytes sum to zero modulo 256, all written as
// upper-case hex after a colon. Example: type 1, address 0, no data gives the body 00 00 00 01,
// which sums to 1, so the checksum is 0xFF and the record is ":00000001FF", the same end record
// softwareHex appends.
QByteArray hexRecord(int type, quint16 address, const QByteArray &bytes)
{
    QByteArray body;
    body.append(char(bytes.size())).append(char(address >> 8)).append(char(address & 0xFF));
    body.append(char(type)).append(bytes);
    quint8 sum = 0;
    for (char c : body)
        sum = quint8(sum + quint8(c));
    // quint8 wraps 0x100 to 0 when the sum is already 0, so the checksum always fits one byte.
    body.append(char(quint8(0x100 - sum)));
    return ":" + body.toHex().toUpper() + "\r\n";
}

// Covers size bytes with 16-byte data records whose low address wraps every 64 KiB.
QByteArray softwareHex(qsizetype size)
{
    QByteArray out;
    for (qsizetype at = 0; at < size; at += 16) {
        // At each 64 KiB boundary an extended linear address record (type 4) gives the upper
        // address half. Example: at 0x10000 the text "8001" becomes the bytes 0x80 0x01, so the
        // image sits from 0x80000000 up.
        if (at % 0x10000 == 0)
            out +=
                hexRecord(4, 0, QByteArray::fromHex(QByteArray::number(0x8000 + at / 0x10000, 16)));
        QByteArray bytes(16, Qt::Uninitialized);
        for (int i = 0; i < 16; ++i)
            bytes[i] = char((at + i) * 7);
        out += hexRecord(0, quint16(at & 0xFFFF), bytes);
    }
    return out + ":00000001FF\r\n";
}

void BM_HexParse2MiB(benchmark::State &state)
{
    // The text is built once outside the timed loop, so only the parse is measured.
    QByteArray text = softwareHex(0x200000);
    HexImage image(0x200000, 32);
    for (auto _ : state) {
        // Cleared each pass, so the image does not carry the previous pass's segments.
        image.clear();
        // A new buffer each pass starts reading at the text's first byte.
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        if (!HexReader(&image).readAll(&buffer))
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(image.segments().size());
    }
    state.counters["MiB"] = 2;
}
BENCHMARK(BM_HexParse2MiB)->Unit(benchmark::kMillisecond);

// Polls condition, letting Qt deliver queued events for up to 10 ms between checks, so signals
// such as initDone reach their slots on this thread. False once more than timeoutMs has passed
// with the condition still false.
bool waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// One simulated unit plugged into a simulated bridge, with a Device_Api over that backend. The
// signal lambdas capture this and count initDone and done, which the benchmarks poll through
// waitFor.
struct PacedRig
{
    std::shared_ptr<kvtest::SimBridgeBackend> backend =
        std::make_shared<kvtest::SimBridgeBackend>();
    std::shared_ptr<SimulatedTrelleUnit> unit = std::make_shared<SimulatedTrelleUnit>();
    std::unique_ptr<Device_Api> api;
    std::atomic<int> inits{0};
    std::atomic<int> dones{0};

    explicit PacedRig(bool loaderRunning)
    {
        // Pacing and the loader state are set before the unit is plugged, so the backend lists it
        // in that state.
        unit->setPaced(true);
        if (loaderRunning)
            unit->startLoader();
        backend->plug(Device_Api::TrellePortDescription, unit);
        api = std::make_unique<Device_Api>(nullptr, backend);
        QObject::connect(api.get(), &Device_Api::initDone, [this] { ++inits; });
        QObject::connect(api.get(), &Device_Api::done, [this] { ++dones; });
    }
    // The api is shut down before the rig's members are destroyed.
    ~PacedRig() { api->shutdown(); }
};

// The iteration time is the unit's own elapsed traffic time, not the loop's wall time, so building
// the rig and polling are not counted. The ratio is achieved over wire time: 1.5 means the
// exchange took half again as long as its bytes need on the line.
void BM_TrelleBringUp(benchmark::State &state)
{
    for (auto _ : state) {
        PacedRig rig(false);
        rig.api->start();
        // The return after SkipWithError leaves the loop, and the rig is destroyed on the way out.
        if (!waitFor([&] { return rig.inits > 0; }, 60000)) {
            state.SkipWithError("no bring-up");
            return;
        }
        const SimulatedTrelleUnit::Traffic t = rig.unit->traffic();
        state.SetIterationTime(t.elapsedSeconds);
        state.counters["achieved_s"] = t.elapsedSeconds;
        state.counters["wire_s"] = t.wireSeconds;
        state.counters["ratio"] = t.elapsedSeconds / t.wireSeconds;
    }
}
BENCHMARK(BM_TrelleBringUp)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Fills list blocks 10 to 15 with 64 KiB of pattern each (384 KiB), waits until the unit is up and
// the api idle, zeroes the traffic counters, then times only the log download.
void BM_TrelleLogRing(benchmark::State &state)
{
    for (auto _ : state) {
        PacedRig rig(true);
        for (int b = 10; b < 16; ++b) {
            QByteArray block(0x10000, Qt::Uninitialized);
            for (int i = 0; i < block.size(); ++i)
                block[i] = char(i * 13 + b);
            rig.unit->setListBlock(b, block);
        }
        rig.api->start();
        if (!waitFor([&] { return rig.inits > 0 && !rig.api->isBusy(); }, 60000)) {
            state.SkipWithError("no unit");
            return;
        }
        // Pause, then zero the traffic counters, so the bring-up traffic is left out of the
        // figures.
        QThread::msleep(50);
        rig.unit->resetTraffic();
        // A false return from readTrelleLog skips at once, without waiting; the download gets ten
        // times the bring-up's timeout.
        if (!rig.api->readTrelleLog() || !waitFor([&] { return rig.dones > 0; }, 600000)) {
            state.SkipWithError("no download");
            return;
        }
        const SimulatedTrelleUnit::Traffic t = rig.unit->traffic();
        state.SetIterationTime(t.elapsedSeconds);
        state.counters["bytes"] = double(rig.api->lastReadData().size());
        state.counters["achieved_s"] = t.elapsedSeconds;
        state.counters["wire_s"] = t.wireSeconds;
        state.counters["ratio"] = t.elapsedSeconds / t.wireSeconds;
    }
}
BENCHMARK(BM_TrelleLogRing)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

KV_BENCHMARK_MAIN()
