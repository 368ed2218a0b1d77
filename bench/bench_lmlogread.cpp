// Reading the log of a full LM unit (every bank in use) through Device_Api over the simulated
// bridge, with the unit's replies paced at 57600 baud (10 bits a byte). Reported as the
// achieved data rate over the wire's byte rate. A second run also lets each request take its
// own wire time before the unit answers.
#include "benchmain.h"
#include "devicelink/device_api.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSemaphore>
#include <QThread>

using namespace kvtest;

namespace {

constexpr int Baud = 57600;
constexpr double WireBytesPerSecond = Baud / 10.0;
constexpr int Banks = 3;

void BM_LmLogRead(benchmark::State &state)
{
    const bool requestTime = state.range(0) != 0;
    for (auto _ : state) {
        auto backend = std::make_shared<SimBridgeBackend>();
        auto unit = std::make_shared<SimulatedLmUnit>();
        unit->setGeometry(0, Banks, 16, 240);
        unit->fillBanks(1, Banks);
        unit->setPacing(true, requestTime);
        backend->plug(Device_Api::LmPortDescription, unit);
        Device_Api api(nullptr, backend);
        QSemaphore initDone, done;
        QObject::connect(&api, &Device_Api::initDone, [&] { initDone.release(); });
        QObject::connect(&api, &Device_Api::done, [&] { done.release(); });
        api.start();
        if (!initDone.tryAcquire(1, 60000)) {
            state.SkipWithError("unit not found");
            break;
        }
        // A keep-alive ping may be in flight; the request is taken once it has ended.
        bool requested = false;
        for (int i = 0; i < 1000 && !(requested = api.readLmBanks()); ++i)
            QThread::msleep(1);
        QElapsedTimer timer;
        timer.start();
        if (!requested || !done.tryAcquire(1, 600000)) {
            state.SkipWithError("log read failed");
            break;
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        const qsizetype size = api.lastReadData().size();
        state.SetIterationTime(seconds);
        state.counters["bytes"] = double(size);
        state.counters["bytes_per_s"] = double(size) / seconds;
        state.counters["of_wire"] = double(size) / seconds / WireBytesPerSecond;
        api.shutdown();
    }
}
BENCHMARK(BM_LmLogRead)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("request_time")
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

KV_BENCHMARK_MAIN()
