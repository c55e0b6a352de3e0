#include "tests/support/FaultSweep.h"
#include "tests/support/LargeControllerScene.h"
#include "tests/support/ModuleStateReset.h"
#include "tests/support/WholeTree.h"

#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const bool installed = ModuleStateReset::installBeforeEveryCase();

// Few drives on the box: its limits show in its maps and reply sizes without a drive above 128.
constexpr int kBoxDrives = 2;
// About this many indexes of each sweep with KIVA_SWEEP_SPREAD=1.
constexpr std::size_t kSample = 40;

// A first discovery meets the fault; a healthy discovery follows. What it leaves is what a new
// process reads of the same machine. The library is brought up once: each first discovery starts
// from a tree without the devices of the one before, and what else a failure left in the process
// shows as a difference too.
void expectReadWholeAfter(const std::function<void()> &fault, const sweep::Snapshot &fresh, const std::string &what)
{
    LargeControllerScene::discoverFleet(kBoxDrives, fault);
    OstrelSim::clearFaults();
    DiscoveryScene::reenumerate();
    EXPECT_EQ(sweep::differences(sweep::wholeTree(), fresh, {}), std::vector<std::string>{}) << what;
}

std::string describe(const sweep::RequestKey &request, std::size_t index, sweep::FaultKind kind)
{
    return std::string(sweep::kindName(kind)) + " at request " + std::to_string(index) + " (opcode " +
           std::to_string(std::get<2>(request)) + " to '" + std::get<0>(request) + "')";
}

std::string describe(const sweep::CallKey &call, std::size_t index)
{
    return "library failure at call " + std::to_string(index) + " (function " +
           std::to_string(static_cast<int>(std::get<0>(call))) + ", code " + std::to_string(std::get<2>(call)) +
           " of '" + std::get<1>(call) + "')";
}

TEST(RediscoverySweep, AfterOneFailureInAFirstDiscoveryTheNextReadsWhatANewProcessReads)
{
    LargeControllerScene::discover(kBoxDrives);
    const std::vector<sweep::RequestKey> requests = sweep::controlRequests();
    const std::vector<sweep::CallKey> calls = sweep::libraryCalls();
    const sweep::Snapshot fresh = sweep::wholeTree();
    ASSERT_FALSE(requests.empty());
    // Each request refused by the library or ended in CHECK CONDITION, by turns: a failed read leaves
    // the same tree either way, and the whole-tree comparison costs too much to make twice.
    const sweep::FaultKind kinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition};
    for (const std::size_t index : sweep::indexesToSweep(requests.size(), kSample)) {
        const sweep::RequestKey request = requests[index];
        const uint32_t occurrence = sweep::occurrenceOf(requests, index);
        const sweep::FaultKind kind = kinds[index % 2];
        expectReadWholeAfter([=] { sweep::injectAt(request, occurrence, kind); }, fresh, describe(request, index, kind));
    }
    for (const std::size_t index : sweep::indexesToSweep(calls.size(), kSample)) {
        const sweep::CallKey call = calls[index];
        const uint32_t occurrence = sweep::occurrenceOf(calls, index);
        expectReadWholeAfter([=] { sweep::failLibraryCallAt(call, occurrence); }, fresh, describe(call, index));
    }
}

} // namespace
