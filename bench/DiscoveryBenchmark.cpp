// The cost of one whole discovery (a reenumeration of the root after the library bring-up) over
// generated fleets of growing size: time, and library requests per device of the tree it builds.

#include "bench/GeneratedFleet.h"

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

// The simulator reads fleets from files only.
class FleetFile {
public:
    explicit FleetFile(const std::string &description)
        : path_(std::filesystem::temp_directory_path() /
                ("kiva-bench-fleet-" + std::to_string(getpid()) + "-" + std::to_string(serial_++) + ".json"))
    {
        std::ofstream(path_) << description;
    }
    ~FleetFile() { std::filesystem::remove(path_); }
    FleetFile(const FleetFile &) = delete;
    FleetFile &operator=(const FleetFile &) = delete;

    // False, with the simulator's message in the benchmark's error, when the fleet is refused.
    bool load(benchmark::State &state) const
    {
        const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path_.string());
        if (!loaded.ok)
            state.SkipWithError(loaded.message.c_str());
        return loaded.ok;
    }

private:
    static inline int serial_ = 0;
    std::filesystem::path path_;
};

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

void wholeDiscovery(benchmark::State &state)
{
    bringUpLibrary();
    const FleetFile empty("{}");
    const FleetFile fleet(Bench::generatedFleet(static_cast<unsigned>(state.range(0))));

    std::size_t requests = 0;
    std::size_t devices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepareRound(state, empty, fleet))
            break;
        state.ResumeTiming();
        const Core::DevicePtr root = reenumerateRoot();
        state.PauseTiming();
        const std::size_t logged = OstrelSim::requestLog().size();
        if (!checkRound(state, root, logged))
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

} // namespace

BENCHMARK(wholeDiscovery)->ArgName("controllers")->Arg(1)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
