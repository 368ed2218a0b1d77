// CPU use of the application's own threads while a transfer runs over the simulated bridge,
// paced at the real line rates: an LM log download, a Trelle log download and update writes
// to both units. A user's laptop must not burn a core for a minute of serial traffic.
//
// Every thread's CPU time is read from /proc/self/task/<tid>/schedstat before and after the
// transfer and sorted by thread: the main thread (here running the event loop that gets the
// progress and completion signals, as the window does), the Device_Api thread, the serial
// workers and the receive monitors count as the product's. The simulation's threads (the
// bridge's delivery thread) and the CPU time the simulated unit spends inside the worker's
// write calls (it spins there to give the host's bytes their line time) are the simulation's.
//
// Counters: product_cpu_pct (% of one core over the transfer's wall time) and its parts
// gui_pct, api_pct, worker_pct, monitor_pct; how often the worker and the monitor went to
// sleep (voluntary context switches) per second; sim_cpu_pct; of_wire (wire time / achieved
// time, 1 = as fast as the line allows), achieved_s and wire_s.
#include "benchmain.h"
#include "devicelink/device_api.h"
#include "devicelink/validateupdatefile.h"
#include "support/simbridgebackend.h"
#include "support/simulatedlmunit.h"
#include "support/simulatedtrelleunit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <unistd.h>

using namespace kvtest;

namespace {

enum class Role { Gui, Api, Worker, Monitor, Other };

Role roleOf(qint64 tid, const QByteArray &name)
{
    if (tid == qint64(getpid()))
        return Role::Gui;
    if (name == "Device_Api")
        return Role::Api;
    if (name == "LM_Layer" || name == "Trelle_Layer")
        return Role::Worker;
    // Thread names are cut to 15 characters.
    if (name.startsWith("rx monitor"))
        return Role::Monitor;
    return Role::Other;
}

struct ThreadSample
{
    QByteArray name;
    qint64 cpuNs = 0;
    qint64 sleeps = 0; // voluntary context switches: each is one wait for work
};

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

QHash<qint64, ThreadSample> sampleThreads()
{
    QHash<qint64, ThreadSample> out;
    const QStringList tids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &tid : tids) {
        const QString base = QStringLiteral("/proc/self/task/") + tid;
        const QByteArray stat = readSmallFile(base + QStringLiteral("/schedstat"));
        if (stat.isEmpty())
            continue; // ended meanwhile
        ThreadSample sample;
        sample.name = readSmallFile(base + QStringLiteral("/comm"));
        sample.cpuNs = stat.split(' ').value(0).toLongLong();
        const QByteArray status = readSmallFile(base + QStringLiteral("/status"));
        const qsizetype at = status.indexOf("\nvoluntary_ctxt_switches:");
        if (at >= 0)
            sample.sleeps = status.mid(at + 26, 24).trimmed().split('\n').value(0).toLongLong();
        out.insert(tid.toLongLong(), sample);
    }
    return out;
}

// CPU time by role between two samples; the model's time inside host threads moves from those
// threads to the simulation.
struct CpuUse
{
    double ns[5] = {};
    double sleeps[5] = {};

    static CpuUse between(const QHash<qint64, ThreadSample> &before,
                          const QHash<qint64, ThreadSample> &after,
                          const QHash<qint64, qint64> &modelBefore,
                          const QHash<qint64, qint64> &modelAfter)
    {
        CpuUse use;
        for (auto it = after.begin(); it != after.end(); ++it) {
            const qint64 start = before.value(it.key()).cpuNs;
            qint64 spent = it->cpuNs - start;
            const qint64 model = modelAfter.value(it.key()) - modelBefore.value(it.key());
            spent -= model;
            const int role = int(roleOf(it.key(), it->name));
            use.ns[role] += double(spent);
            use.sleeps[role] += double(it->sleeps - before.value(it.key()).sleeps);
            use.ns[int(Role::Other)] += double(model);
        }
        return use;
    }
    double product() const
    {
        return ns[int(Role::Gui)] + ns[int(Role::Api)] + ns[int(Role::Worker)] +
               ns[int(Role::Monitor)];
    }
};

// The bench's main thread plays the window: it runs the event loop and takes the device
// thread's progress and completion signals there.
class Window : public QObject
{
public:
    explicit Window(Device_Api *api)
    {
        connect(api, &Device_Api::initDone, this, [this] {
            ++inits;
            m_loop.quit();
        });
        connect(api, &Device_Api::done, this, [this] {
            ++dones;
            m_loop.quit();
        });
        connect(api, &Device_Api::dataProgress, this, [this](int percent) {
            lastPercent = percent;
            ++progressSignals;
        });
    }

    // Runs the event loop until the condition holds or the time is up.
    bool runUntil(const std::function<bool()> &condition, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            const qint64 left = timeoutMs - timer.elapsed();
            if (left <= 0)
                return false;
            QTimer::singleShot(int(qMin<qint64>(left, 200)), &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return true;
    }

    int inits = 0;
    int dones = 0;
    int lastPercent = 0;
    int progressSignals = 0;

private:
    QEventLoop m_loop;
};

struct Measured
{
    double wallSeconds = 0;
    CpuUse cpu;
};

// Measures one transfer: start() makes the request (false: refused), finished() tells when
// the window has seen its completion.
template<typename Start>
bool measureTransfer(benchmark::State &state, Window &window, SimBridge &bridge, Start start,
                     Measured *out)
{
    const int donesBefore = window.dones;
    const auto threadsBefore = sampleThreads();
    const auto modelBefore = bridge.modelCpuNsByThread();
    QElapsedTimer wall;
    wall.start();
    // A keep-alive poll may be running; the request is taken once it has ended.
    bool requested = false;
    for (int i = 0; i < 2000 && !(requested = start()); ++i)
        QThread::msleep(1);
    if (!requested) {
        state.SkipWithError("request refused");
        return false;
    }
    if (!window.runUntil([&] { return window.dones > donesBefore; }, 600000)) {
        state.SkipWithError("transfer did not end");
        return false;
    }
    out->wallSeconds = double(wall.nsecsElapsed()) / 1e9;
    out->cpu =
        CpuUse::between(threadsBefore, sampleThreads(), modelBefore, bridge.modelCpuNsByThread());
    return true;
}

void report(benchmark::State &state, const Measured &m, double wireSeconds, double achievedSeconds)
{
    const double wallNs = m.wallSeconds * 1e9;
    auto pct = [&](double ns) { return 100.0 * ns / wallNs; };
    state.SetIterationTime(m.wallSeconds);
    state.counters["product_cpu_pct"] = pct(m.cpu.product());
    state.counters["gui_pct"] = pct(m.cpu.ns[int(Role::Gui)]);
    state.counters["api_pct"] = pct(m.cpu.ns[int(Role::Api)]);
    state.counters["worker_pct"] = pct(m.cpu.ns[int(Role::Worker)]);
    state.counters["monitor_pct"] = pct(m.cpu.ns[int(Role::Monitor)]);
    state.counters["monitor_waits_per_s"] = m.cpu.sleeps[int(Role::Monitor)] / m.wallSeconds;
    state.counters["worker_waits_per_s"] = m.cpu.sleeps[int(Role::Worker)] / m.wallSeconds;
    state.counters["sim_cpu_pct"] = pct(m.cpu.ns[int(Role::Other)]);
    state.counters["achieved_s"] = achievedSeconds;
    state.counters["wire_s"] = wireSeconds;
    state.counters["of_wire"] = wireSeconds / achievedSeconds;
}

// A unit of either kind behind the simulated bridge, with the device thread and the window.
struct Rig
{
    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Device_Api> api;
    std::unique_ptr<Window> window;

    Rig(const QString &port, std::shared_ptr<SimDeviceModel> unit)
    {
        bridge = backend->plug(port, std::move(unit));
        api = std::make_unique<Device_Api>(nullptr, backend);
        window = std::make_unique<Window>(api.get());
        api->start();
    }
    virtual ~Rig() { api->shutdown(); }
    bool ready()
    {
        return window->runUntil([this] { return window->inits > 0 && !api->isBusy(); }, 60000);
    }
    virtual void resetTraffic() {}
    // The time the transfer's bytes need on the line and the time it took.
    virtual std::pair<double, double> wireAndAchieved(qsizetype bytes, double wallSeconds) = 0;

    // Runs one transfer once the unit is ready, checks what it did and reports it.
    void measure(benchmark::State &state, const std::function<bool()> &start,
                 const std::function<bool()> &outcomeRight, qsizetype bytes)
    {
        if (!ready()) {
            state.SkipWithError("unit not found");
            return;
        }
        Measured m;
        resetTraffic();
        if (!measureTransfer(state, *window, *bridge, start, &m))
            return;
        if (!outcomeRight()) {
            state.SkipWithError("transferred data differs");
            return;
        }
        state.counters["bytes"] = double(bytes);
        const auto [wire, achieved] = wireAndAchieved(bytes, m.wallSeconds);
        report(state, m, wire, achieved);
    }
};

// ---- LM ----------------------------------------------------------------------------------

struct LmRig : Rig
{
    static constexpr double WireBytesPerSecond = 57600 / 10.0;

    static std::shared_ptr<SimulatedLmUnit> makeUnit(int filledBanks)
    {
        auto unit = std::make_shared<SimulatedLmUnit>();
        unit->setGeometry(0, 2, 16, 240);
        if (filledBanks > 0)
            unit->fillBanks(1, filledBanks);
        // Replies at the line rate, and every request takes its own wire time first.
        unit->setPacing(true, true);
        return unit;
    }

    explicit LmRig(int filledBanks)
        : Rig(Device_Api::LmPortDescription, makeUnit(filledBanks))
        , unit(static_cast<SimulatedLmUnit *>(bridge->model()))
    {}
    // As bench_lmlogread: the data bytes over the line's byte rate.
    std::pair<double, double> wireAndAchieved(qsizetype bytes, double wallSeconds) override
    {
        return {double(bytes) / WireBytesPerSecond, wallSeconds};
    }

    SimulatedLmUnit *const unit; // kept by the bridge
};

// One bank of log: 64 KiB, each 1 KiB block in reads of up to 240 bytes.
void BM_LmLogDownload(benchmark::State &state)
{
    for (auto _ : state) {
        LmRig rig(1);
        const QByteArray bank = rig.unit->bankData(1);
        rig.measure(
            state, [&] { return rig.api->readLmBanks(); },
            [&] { return rig.api->lastReadData() == bank; }, bank.size());
    }
}
BENCHMARK(BM_LmLogDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A speed-trap list of 32 KiB into an empty unit, in writes of 80 bytes.
void BM_LmUpdateWrite(benchmark::State &state)
{
    QByteArray file = "KTL" + QByteArray(32 * 1024 - 3, Qt::Uninitialized);
    for (qsizetype i = 3; i < file.size(); ++i)
        file[i] = char(i * 31 + 7);
    for (auto _ : state) {
        LmRig rig(0);
        bool accepted = false;
        rig.measure(
            state,
            [&] { return rig.api->writeLmUpdate(file, QStringLiteral("list.ktl"), &accepted); },
            [&] { return rig.unit->bankData(1).left(file.size()) == file; }, file.size());
    }
}
BENCHMARK(BM_LmUpdateWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- Trelle ------------------------------------------------------------------------------

struct TrelleRig : Rig
{
    // The loader runs already: the bring-up is measured by bench_trelle.
    static std::shared_ptr<SimulatedTrelleUnit> makeUnit(const QByteArray &logBlock)
    {
        auto unit = std::make_shared<SimulatedTrelleUnit>();
        unit->setPaced(true);
        unit->startLoader();
        if (!logBlock.isEmpty())
            unit->setListBlock(10, logBlock);
        return unit;
    }

    explicit TrelleRig(const QByteArray &logBlock = {})
        : Rig(Device_Api::TrellePortDescription, makeUnit(logBlock))
        , unit(static_cast<SimulatedTrelleUnit *>(bridge->model()))
    {}
    void resetTraffic() override { unit->resetTraffic(); }
    // As bench_trelle: the unit counts both directions' line time.
    std::pair<double, double> wireAndAchieved(qsizetype, double) override
    {
        const SimulatedTrelleUnit::Traffic t = unit->traffic();
        return {t.wireSeconds, t.elapsedSeconds};
    }

    SimulatedTrelleUnit *const unit; // kept by the bridge
};

// One full block of the log ring: 64 KiB in 2048 read requests.
void BM_TrelleLogDownload(benchmark::State &state)
{
    QByteArray block(0x10000, Qt::Uninitialized);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 13 + 1);
    for (auto _ : state) {
        TrelleRig rig(block);
        rig.measure(
            state, [&] { return rig.api->readTrelleLog(); },
            [&] { return rig.api->lastReadData() == block; }, block.size());
    }
}
BENCHMARK(BM_TrelleLogDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A TU module update of 48 KiB: erase, then UU-encoded lines of 25 bytes, each answered.
void BM_TrelleUpdateWrite(benchmark::State &state)
{
    const QByteArray trailer(kvFirmwareTrailerLine, kvFirmwareTrailerLineSize);
    QByteArray file = "TU eerste regel\r\n";
    for (qsizetype i = 0; file.size() < 48 * 1024 - trailer.size(); ++i)
        file.append(char('A' + i % 26));
    file += trailer;
    for (auto _ : state) {
        TrelleRig rig;
        bool accepted = false;
        rig.measure(
            state,
            [&] { return rig.api->writeTrelleUpdate(file, QStringLiteral("tu.bin"), &accepted); },
            [&] { return rig.unit->block(26).left(file.size()) == file; }, file.size());
    }
}
BENCHMARK(BM_TrelleUpdateWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

KV_BENCHMARK_MAIN()
