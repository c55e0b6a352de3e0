// The flash of every processor of one product behind one controller, serially and in parallel
// batches, against the time the devices themselves need: each WRITE BUFFER costs a simulated
// latency, the controller's look-ups (identify, REPORT PHYSICAL LUNS) a smaller one, and every
// named wait of the flash is scaled down through the injectable clock. The critical path is, per
// batch, the slowest processor's downloads, then what the caller does one after another (the
// activations, the look-ups and the waits); the figures report it, the time measured and their
// ratio, and beside them the identifies per processor, the process's CPU time and the simulator's
// summed wake-up lateness.

#include "bench/support/LibraryBringUp.h"
#include "bench/support/RunCost.h"
#include "bench/support/ScaledClock.h"
#include "bench/support/SimulatedCosts.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "foundation/Clock.h"
#include "module/DeviceFactory.h"
#include "operations/flash/FlashVocabulary.h"
#include "operations/flash/WriteFlashSEPFirmware.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

using Bench::kTransferLatency;
using Bench::ScaledClock;

std::string fleetOf(int processors)
{
    std::string seps;
    for (int number = 1; number <= processors; ++number) {
        seps += std::string(number == 1 ? "" : ",") + R"({"name": "sep)" + std::to_string(number) + R"(", "number": )" +
                std::to_string(number) + R"(, "productId": "Qev26", "firmwareRevision": "1.20",
                "box": )" +
                std::to_string(number) + "}";
    }
    return R"({"controllers": [{"name": "ctl0", "board": "KOLVISH", "pci": {"bus": 3, "device": 0, "function": 0},
        "serialNumber": "SIMCTL001", "firmwareRevision": "2.50", "seps": [)" +
           seps + "]}]}";
}

bool loadFleet(benchmark::State &state, const std::string &description)
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kiva-bench-sep-fleet-" + std::to_string(getpid()) + ".json");
    std::ofstream(path) << description;
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleet(path.string());
    std::filesystem::remove(path);
    if (!loaded.ok)
        state.SkipWithError(loaded.message.c_str());
    return loaded.ok;
}

Core::DevicePtr discoveredController()
{
    Core::DevicePtr root = Core::DeviceFactory().GetRoot();
    root->Reenumerate(Core::Device::ReenumeratePredicate());
    Core::DeviceFinder finder(root);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_ARRAY_CONTROLLER));
    return finder.FindFirst(Core::DeviceFinder::SCOPE_DESCENDANTS);
}

// Per batch the slowest processor's downloads; then what the caller's thread does one after
// another: each activation, the controller's identifies and searches, and the waits.
std::chrono::microseconds criticalPath(int processors, int batch, std::chrono::microseconds waits)
{
    std::chrono::microseconds total = waits + OstrelSim::busyTime("ctl0") + processors * kTransferLatency;
    for (int first = 1; first <= processors; first += batch) {
        std::chrono::microseconds slowest{0};
        for (int number = first; number < first + batch && number <= processors; ++number)
            slowest = std::max(slowest, OstrelSim::busyTime("sep" + std::to_string(number)) - kTransferLatency);
        total += slowest;
    }
    return total;
}

// range(0): processors; range(1): batch bound (0 unbounded, -1 serial).
void sepFlash(benchmark::State &state)
{
    const int processors = static_cast<int>(state.range(0));
    const int bound = static_cast<int>(state.range(1));
    bringUpLibrary();
    // Devices of an earlier fleet would be matched by identity and keep handles that name nothing
    // in the new one: an empty machine drops them first.
    if (!loadFleet(state, "{}"))
        return;
    discoveredController();
    if (!loadFleet(state, fleetOf(processors)))
        return;
    const Core::DevicePtr controller = discoveredController();
    if (controller.get() == nullptr) {
        state.SkipWithError("no controller");
        return;
    }
    Core::DeviceFinder finder(controller);
    finder.AddAttribute(Core::Attribute(ATTR_NAME_TYPE, ATTR_VALUE_TYPE_SEP));
    Core::DeviceList seps;
    finder.FindAll(seps, Core::DeviceFinder::SCOPE_DESCENDANTS);
    if (static_cast<int>(seps.size()) != processors) {
        state.SkipWithError("the fleet's processors were not all discovered");
        return;
    }
    const std::vector<uint8_t> image = OstrelSim::firmwareImage("1.50", OstrelSim::ImageFormat::SRecord, 24 * 1024);
    double measured = 0;
    double critical = 0;
    double identifies = 0;
    double cpu = 0;
    double lateness = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Bench::setFlashLatencies();
        ScaledClock clock;
        Common::shared_ptr<Core::DeviceOperation> flash(new Operations::WriteFlashSEPFirmware());
        const auto add = [&flash](const char *name, const std::string &value) {
            flash->AddArgument(Core::DeviceOperation::ACTION_ABSOLUTE, name, Core::AttributeValue(value.c_str()));
        };
        add(ATTR_NAME_BUFFER_ADDRESS, std::to_string(reinterpret_cast<uintptr_t>(image.data())));
        add(ATTR_NAME_BUFFER_SIZE, std::to_string(image.size()));
        add(ATTR_NAME_PRODUCT_ID, "Qev26           ");
        if (bound < 0)
            add(ATTR_NAME_FLASH_TYPE, ATTR_VALUE_FLASH_TYPE_SERIAL);
        else
            add(ATTR_NAME_MAX_SEPS_PARALLEL_FLASHABLE, std::to_string(bound));
        OstrelSim::clearRequestLog();
        state.ResumeTiming();
        const auto cpuStart = Bench::processCpuTime();
        const auto start = std::chrono::steady_clock::now();
        const Core::OperationReturn result = controller->Perform(flash);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        const auto cpuUsed = Bench::processCpuTime() - cpuStart;
        state.PauseTiming();
        if (!result.IsSuccess()) {
            state.SkipWithError(result.GetAttribute(ATTR_NAME_STATUS).c_str());
            break;
        }
        measured += std::chrono::duration<double, std::milli>(elapsed).count();
        critical += std::chrono::duration<double, std::milli>(
                        criticalPath(processors, bound <= 0 ? (bound < 0 ? 1 : processors) : bound, clock.slept()))
                        .count();
        identifies += static_cast<double>(Bench::identifiesLogged()) / processors;
        cpu += cpuUsed.count();
        lateness += Bench::latenessMs();
        state.ResumeTiming();
    }
    OstrelSim::setLatency(0us, {});
    const double iterations = static_cast<double>(state.iterations());
    state.counters["measured_ms"] = measured / iterations;
    state.counters["critical_ms"] = critical / iterations;
    state.counters["ratio"] = critical == 0 ? 0 : measured / critical;
    state.counters["identifies_per_sep"] = identifies / iterations;
    state.counters["cpu_ms"] = cpu / iterations;
    state.counters["lateness_ms"] = lateness / iterations;
}

void flashShapes(benchmark::internal::Benchmark *benchmark)
{
    benchmark->ArgNames({"seps", "bound"});
    for (int processors : {1, 8, 32}) {
        for (int bound : {-1, 4, 0})
            benchmark->Args({processors, bound});
    }
}

} // namespace

BENCHMARK(sepFlash)->Apply(flashShapes)->Unit(benchmark::kMillisecond)->UseRealTime();
