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

// ---- LM ----------------------------------------------------------------------------------

constexpr double LmWireBytesPerSecond = 57600 / 10.0;

struct LmRig
{
    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    std::shared_ptr<SimulatedLmUnit> unit = std::make_shared<SimulatedLmUnit>();
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Device_Api> api;
    std::unique_ptr<Window> window;

    explicit LmRig(int filledBanks)
    {
        unit->setGeometry(0, 2, 16, 240);
        if (filledBanks > 0)
            unit->fillBanks(1, filledBanks);
        // Replies at the line rate, and every request takes its own wire time first.
        unit->setPacing(true, true);
        bridge = backend->plug(Device_Api::LmPortDescription, unit);
        api = std::make_unique<Device_Api>(nullptr, backend);
        window = std::make_unique<Window>(api.get());
        api->start();
    }
    ~LmRig() { api->shutdown(); }
    bool ready()
    {
        return window->runUntil([this] { return window->inits > 0; }, 60000);
    }
};

void BM_LmLogDownload(benchmark::State &state)
{
    for (auto _ : state) {
        LmRig rig(1);
        if (!rig.ready()) {
            state.SkipWithError("unit not found");
            return;
        }
        Measured m;
        if (!measureTransfer(
                state, *rig.window, *rig.bridge, [&] { return rig.api->readLmBanks(); }, &m))
            return;
        const qsizetype size = rig.api->lastReadData().size();
        state.counters["bytes"] = double(size);
        report(state, m, double(size) / LmWireBytesPerSecond, m.wallSeconds);
    }
}
BENCHMARK(BM_LmLogDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_LmUpdateWrite(benchmark::State &state)
{
    // A speed-trap list for the unit's memory.
    QByteArray file = "KTL" + QByteArray(32 * 1024 - 3, Qt::Uninitialized);
    for (qsizetype i = 3; i < file.size(); ++i)
        file[i] = char(i * 31 + 7);
    for (auto _ : state) {
        LmRig rig(0);
        if (!rig.ready()) {
            state.SkipWithError("unit not found");
            return;
        }
        Measured m;
        bool accepted = false;
        if (!measureTransfer(
                state, *rig.window, *rig.bridge,
                [&] { return rig.api->writeLmUpdate(file, QStringLiteral("list.ktl"), &accepted); },
                &m))
            return;
        if (rig.unit->bankData(1).left(file.size()) != file) {
            state.SkipWithError("written data differs");
            return;
        }
        state.counters["bytes"] = double(file.size());
        report(state, m, double(file.size()) / LmWireBytesPerSecond, m.wallSeconds);
    }
}
BENCHMARK(BM_LmUpdateWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// ---- Trelle ------------------------------------------------------------------------------

struct TrelleRig
{
    std::shared_ptr<SimBridgeBackend> backend = std::make_shared<SimBridgeBackend>();
    std::shared_ptr<SimulatedTrelleUnit> unit = std::make_shared<SimulatedTrelleUnit>();
    std::shared_ptr<SimBridge> bridge;
    std::unique_ptr<Device_Api> api;
    std::unique_ptr<Window> window;

    TrelleRig()
    {
        // The loader runs already: the bring-up is measured by bench_trelle.
        unit->setPaced(true);
        unit->startLoader();
    }
    void start()
    {
        bridge = backend->plug(Device_Api::TrellePortDescription, unit);
        api = std::make_unique<Device_Api>(nullptr, backend);
        window = std::make_unique<Window>(api.get());
        api->start();
    }
    ~TrelleRig()
    {
        if (api)
            api->shutdown();
    }
    bool ready()
    {
        return window->runUntil([this] { return window->inits > 0 && !api->isBusy(); }, 60000);
    }
};

// One full block of the log ring: 64 KiB in 2048 read requests.
void BM_TrelleLogDownload(benchmark::State &state)
{
    for (auto _ : state) {
        TrelleRig rig;
        QByteArray block(0x10000, Qt::Uninitialized);
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 13 + 1);
        rig.unit->setListBlock(10, block);
        rig.start();
        if (!rig.ready()) {
            state.SkipWithError("unit not found");
            return;
        }
        Measured m;
        rig.unit->resetTraffic();
        if (!measureTransfer(
                state, *rig.window, *rig.bridge, [&] { return rig.api->readTrelleLog(); }, &m))
            return;
        if (rig.api->lastReadData() != block) {
            state.SkipWithError("downloaded log differs");
            return;
        }
        const SimulatedTrelleUnit::Traffic t = rig.unit->traffic();
        state.counters["bytes"] = double(block.size());
        report(state, m, t.wireSeconds, t.elapsedSeconds);
    }
}
BENCHMARK(BM_TrelleLogDownload)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A TU module update of 48 KiB: erase, then UU-encoded lines of 25 bytes, each answered.
void BM_TrelleUpdateWrite(benchmark::State &state)
{
    const QByteArray head = "TU eerste regel\r\n";
    const QByteArray trailer(kvFirmwareTrailerLine, kvFirmwareTrailerLineSize);
    QByteArray file = head;
    for (qsizetype i = 0; file.size() < 48 * 1024 - trailer.size(); ++i)
        file.append(char('A' + i % 26));
    file += trailer;
    for (auto _ : state) {
        TrelleRig rig;
        rig.start();
        if (!rig.ready()) {
            state.SkipWithError("unit not found");
            return;
        }
        Measured m;
        rig.unit->resetTraffic();
        bool accepted = false;
        if (!measureTransfer(
                state, *rig.window, *rig.bridge,
                [&] {
                    return rig.api->writeTrelleUpdate(file, QStringLiteral("tu.bin"), &accepted);
                },
                &m))
            return;
        if (rig.unit->block(26).left(file.size()) != file) {
            state.SkipWithError("written module differs");
            return;
        }
        const SimulatedTrelleUnit::Traffic t = rig.unit->traffic();
        state.counters["bytes"] = double(file.size());
        report(state, m, t.wireSeconds, t.elapsedSeconds);
    }
}
BENCHMARK(BM_TrelleUpdateWrite)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

KV_BENCHMARK_MAIN()
