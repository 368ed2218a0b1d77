// Overhead of the serial transport over the simulated bridge: the round trip of a 1-byte
// request through port, receive monitor and wake-up, and the throughput of a paced bulk
// transfer compared with the time the bytes need on the wire.
#include "benchmain.h"
#include "devicelink/kvftd_layer.h"
#include "support/simbridgebackend.h"

#include <QCoreApplication>
#include <QMutex>
#include <QWaitCondition>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

using namespace kvtest;
using Clock = std::chrono::steady_clock;

namespace {

const QString PortName = QStringLiteral("Korvane PC interface");

// Sleeps like a serial worker until the monitor announces bytes.
struct Waker
{
    QMutex mutex;
    QWaitCondition cond;
    bool pending = false;

    void wake()
    {
        QMutexLocker lock(&mutex);
        pending = true;
        cond.wakeAll();
    }
    bool waitForBytes()
    {
        QMutexLocker lock(&mutex);
        while (!pending)
            if (!cond.wait(&mutex, 5000))
                return false;
        pending = false;
        return true;
    }
};

// Answers the request byte 'B' with `size` bytes paced at the line rate, others echoed.
class BulkModel : public SimDeviceModel
{
public:
    explicit BulkModel(qint64 size)
        : m_size(size)
    {}
    void received(SimBridge &bridge, const QByteArray &bytes) override
    {
        if (bytes == "B")
            bridge.replyPaced(QByteArray(m_size, 'd'));
        else
            bridge.reply(bytes);
    }

private:
    qint64 m_size;
};

struct Link
{
    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    KvFTD_Layer port{backend, PortName};
    Waker waker;

    Link(std::shared_ptr<SimDeviceModel> model, SIOBaudRateType baud)
    {
        backend->plug(PortName, std::move(model));
        port.setBaudRate(baud);
        port.open(QIODevice::ReadWrite);
        QObject::connect(
            &port, &QIODevice::readyRead, &port, [this] { waker.wake(); }, Qt::DirectConnection);
    }
};

void BM_RoundTrip1Byte(benchmark::State &state)
{
    Link link(std::make_shared<EchoModel>(), 10);
    std::vector<double> samples;
    samples.reserve(100000);
    for (auto _ : state) {
        {
            QMutexLocker lock(&link.waker.mutex);
            link.waker.pending = false;
        }
        const auto start = Clock::now();
        char c = 'r';
        link.port.write(&c, 1);
        // Always through the monitor's wake-up, even when the reply is already queued.
        do {
            if (!link.waker.waitForBytes()) {
                state.SkipWithError("no reply");
                return;
            }
        } while (link.port.read(&c, 1) != 1);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
    state.counters["p99_us"] = samples[samples.size() * 99 / 100];
}
BENCHMARK(BM_RoundTrip1Byte)->Iterations(20000)->UseRealTime();

void BM_PacedBulk(benchmark::State &state)
{
    const qint64 size = state.range(0);
    constexpr int Rate = 115200;
    const double wireSeconds = double(size) * 10 / Rate;
    double ratio = 0;
    for (auto _ : state) {
        Link link(std::make_shared<BulkModel>(size), 10);
        QByteArray got;
        got.reserve(size);
        char buf[4096];
        const auto start = Clock::now();
        link.port.write("B", 1);
        while (got.size() < size) {
            const qint64 n = link.port.read(buf, sizeof buf);
            if (n > 0) {
                got.append(buf, n);
                continue;
            }
            if (!link.waker.waitForBytes()) {
                state.SkipWithError("stalled");
                return;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ratio = wireSeconds / seconds;
        state.SetIterationTime(seconds);
    }
    state.counters["wire_s"] = wireSeconds;
    state.counters["of_wire_speed"] = ratio;
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_PacedBulk)
    ->Arg(64 * 1024)
    ->Arg(1024 * 1024)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

KV_BENCHMARK_MAIN()
