// The whole update as the host's Install runs it, over generated fleets of 1, 4 and 16 controllers
// with their processors: the engine discovers the machine and flashes every controller's Qev26
// processors on its worker, one controller after another. Every WRITE BUFFER costs a simulated
// latency, the controller's look-ups a smaller one, and the named waits are scaled down. The
// critical path of the devices' own time is what cannot overlap: every request to a controller,
// storage system or adapter (discovery and the flash's look-ups run one after another), each
// processor's activation, and per controller the slowest processor's downloads, plus the waits. The
// figures report it, the time measured end to end and their ratio, and beside them the identifies
// per processor, the process's CPU time, the simulator's summed wake-up lateness and the peak
// memory of the run.

#include "bench/BenchEngine.h"
#include "bench/GeneratedFleet.h"
#include "bench/support/FleetFile.h"
#include "bench/support/RunCost.h"
#include "bench/support/ScaledClock.h"
#include "bench/support/SimulatedCosts.h"

#include "module/DeviceFactory.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "src/Tessik/EngineStatus.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>

namespace {

using namespace std::chrono_literals;

using Bench::kTransferLatency;

bool isProcessor(const std::string &device)
{
    return device.find("/sep") != std::string::npos;
}

// The controller a device of the fleet sits behind: its name's first part.
std::string controllerOf(const std::string &device)
{
    return device.substr(0, device.find('/'));
}

// The processors that the run's requests reached.
double processorsOf(const std::vector<OstrelSim::LogEntry> &log)
{
    std::set<std::string> processors;
    for (const OstrelSim::LogEntry &entry : log) {
        if (isProcessor(entry.device))
            processors.insert(entry.device);
    }
    return processors.empty() ? 1 : static_cast<double>(processors.size());
}

std::chrono::microseconds criticalPath(std::chrono::microseconds waits)
{
    std::set<std::string> devices;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog())
        devices.insert(entry.device);
    std::chrono::microseconds total = waits;
    std::map<std::string, std::chrono::microseconds> slowestDownloads;
    for (const std::string &device : devices) {
        const std::chrono::microseconds busy = OstrelSim::busyTime(device);
        if (!isProcessor(device)) {
            total += busy;
            continue;
        }
        // The activation is sent from the caller's thread; the downloads before it overlap.
        const std::chrono::microseconds downloads = std::max(busy - kTransferLatency, 0us);
        total += busy - downloads;
        std::chrono::microseconds &slowest = slowestDownloads[controllerOf(device)];
        slowest = std::max(slowest, downloads);
    }
    for (const auto &[controller, slowest] : slowestDownloads)
        total += slowest;
    return total;
}

void engineFlash(benchmark::State &state)
{
    TessikFlash &engine = Bench::freshSession();
    const Bench::FleetFile empty("{}");
    const Bench::FleetFile fleet(Bench::generatedFleet(static_cast<unsigned>(state.range(0))));
    double measured = 0;
    double critical = 0;
    double identifies = 0;
    double cpu = 0;
    double lateness = 0;
    double peakMemory = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Every round flashes processors that run 2.10 again, from an empty tree.
        if (!empty.load(state))
            break;
        Core::DeviceFactory().GetRoot()->Reenumerate(Core::Device::ReenumeratePredicate());
        if (!fleet.load(state))
            break;
        OstrelSim::clearRequestLog();
        Bench::setFlashLatencies();
        Bench::freshSession();
        Bench::ScaledClock clock;
        Bench::resetPeakMemory();
        state.ResumeTiming();
        const auto cpuStart = Bench::processCpuTime();
        const auto start = std::chrono::steady_clock::now();
        engine.install();
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto cpuUsed = Bench::processCpuTime() - cpuStart;
        state.PauseTiming();
        std::vector<FlashTarget> targets;
        engine.getTargets(targets);
        if (engine.getStatus() != STATUS_NOTHING_FAILED || targets.size() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the update did not flash one target per controller");
            break;
        }
        measured += std::chrono::duration<double, std::milli>(elapsed).count();
        critical += std::chrono::duration<double, std::milli>(criticalPath(clock.slept())).count();
        identifies += static_cast<double>(Bench::identifiesLogged()) / processorsOf(OstrelSim::requestLog());
        cpu += cpuUsed.count();
        lateness += Bench::latenessMs();
        peakMemory = std::max(peakMemory, Bench::peakMemoryMiB());
        state.ResumeTiming();
    }
    OstrelSim::setLatency(0us, {});
    const double iterations = static_cast<double>(state.iterations());
    if (iterations == 0)
        return;
    state.counters["measured_ms"] = measured / iterations;
    state.counters["critical_ms"] = critical / iterations;
    state.counters["ratio"] = critical == 0 ? 0 : measured / critical;
    state.counters["identifies_per_sep"] = identifies / iterations;
    state.counters["cpu_ms"] = cpu / iterations;
    state.counters["lateness_ms"] = lateness / iterations;
    state.counters["peak_MiB"] = peakMemory;
}

} // namespace

BENCHMARK(engineFlash)->ArgName("controllers")->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();
