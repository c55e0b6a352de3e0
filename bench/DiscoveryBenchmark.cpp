// The cost of one whole discovery (a reenumeration of the root after the library bring-up) over
// generated fleets of growing size: time, and library requests per device of the tree it builds;
// and the same for the flash engine's discovery, which also brings the library up, writes its
// debug log and walks the controllers to record one target each.

#include "bench/BenchEngine.h"
#include "bench/GeneratedFleet.h"

#include "bench/support/FleetFile.h"
#include "bench/support/LibraryBringUp.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "operations/common/ControllerVocabulary.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The request log keeps this many calls; a discovery that fills it cannot be counted.
constexpr std::size_t requestLogCapacity = 200000;

using Bench::FleetFile;

Core::DevicePtr reenumerateRoot()
{
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    return root;
}

// Every device below the root.
std::size_t treeSize(const Core::DevicePtr &root)
{
    Core::DeviceList found;
    Core::DeviceFinder(root).FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found.size() - 1;
}

std::size_t devicesWith(const Core::DevicePtr &root, std::initializer_list<Core::Attribute> criteria)
{
    Core::DeviceFinder finder(root);
    for (const Core::Attribute &criterion : criteria)
        finder.AddAttribute(criterion);
    Core::DeviceList found;
    finder.FindAll(found, Core::DeviceFinder::SCOPE_DESCENDANTS);
    return found.size();
}

// A figure is worth nothing unless discovery found every controller and storage system of the
// fleet and the log holds every request it sent.
bool checkRound(benchmark::State &state, const Core::DevicePtr &root, std::size_t logged)
{
    if (logged >= requestLogCapacity) {
        state.SkipWithError("the request log overflowed");
        return false;
    }
    const std::size_t controllers =
        devicesWith(root, {Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER),
                           Core::Attribute(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_LOCAL)});
    const std::size_t systems = devicesWith(root, {Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_STORAGE_SYSTEM)});
    const auto expected = static_cast<std::size_t>(state.range(0));
    if (controllers != expected || systems != expected) {
        const std::string message = "discovery found " + std::to_string(controllers) + " controllers and " +
                                    std::to_string(systems) + " storage systems";
        state.SkipWithError(message.c_str());
        return false;
    }
    return true;
}

// Each discovery starts from an empty tree, as the first one of a session does: devices of the
// previous round would otherwise be matched and merely refreshed.
bool prepareRound(benchmark::State &state, const FleetFile &empty, const FleetFile &fleet)
{
    if (!empty.load(state))
        return false;
    reenumerateRoot();
    if (!fleet.load(state))
        return false;
    OstrelSim::clearRequestLog();
    return true;
}

// Runs the discovery once per round over the fleet of range(0) controllers, each from an empty
// tree, and reports the requests and devices per round. `discover` is timed; `check` is not, and
// false ends the benchmark with its error.
template <class Discover, class Check>
void measureDiscovery(benchmark::State &state, Discover discover, Check check)
{
    const FleetFile empty("{}");
    const FleetFile fleet(Bench::generatedFleet(static_cast<unsigned>(state.range(0))));
    std::size_t requests = 0;
    std::size_t devices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepareRound(state, empty, fleet))
            break;
        state.ResumeTiming();
        discover();
        state.PauseTiming();
        const Core::DevicePtr root = Core::DeviceFactory().GetRoot();
        const std::size_t logged = OstrelSim::requestLog().size();
        if (!checkRound(state, root, logged) || !check())
            break;
        requests += logged;
        devices = treeSize(root);
        state.ResumeTiming();
    }
    if (devices == 0 || state.iterations() == 0)
        return;
    const double rounds = static_cast<double>(state.iterations());
    state.counters["devices"] = static_cast<double>(devices);
    state.counters["requests"] = static_cast<double>(requests) / rounds;
    state.counters["requests/device"] = static_cast<double>(requests) / rounds / static_cast<double>(devices);
    state.counters["time/device"] = benchmark::Counter(
        static_cast<double>(devices), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void wholeDiscovery(benchmark::State &state)
{
    bringUpLibrary();
    measureDiscovery(
        state, [] { reenumerateRoot(); }, [] { return true; });
}

// The engine's discovery as a host's first query runs it (after WrapUp, each round): it brings the
// library up and writes its debug log too, and finds one target per controller of the fleet.
void engineDiscovery(benchmark::State &state)
{
    TessikFlash &engine = Bench::freshSession();
    const auto discover = [&engine] {
        Bench::freshSession();
        engine.discover();
    };
    const auto check = [&] {
        std::vector<FlashTarget> targets;
        engine.getTargets(targets);
        if (!engine.discoveryFailed() && targets.size() == static_cast<std::size_t>(state.range(0)))
            return true;
        state.SkipWithError("the engine did not find one target per controller");
        return false;
    };
    measureDiscovery(state, discover, check);
}

} // namespace

BENCHMARK(wholeDiscovery)->ArgName("controllers")->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(engineDiscovery)->ArgName("controllers")->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
