#include "EngineScene.h"

#include "src/Tessik/EngineStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <cstdlib>
#include <map>
#include <tuple>

// One flash run per library request of a successful run and per kind of fault, the fault injected
// at that request: the run may fail, but it never reports a success that the processors do not
// show, never leaves a processor running a partly sent image, and never leaves a controller
// paused. CI runs an evenly spread sample of the requests; KIVA_FULL_SWEEP=1 runs every one.

namespace {

enum class FaultKind { LibraryError, CheckCondition, CommandStatus };

const char *kindName(FaultKind kind)
{
    switch (kind) {
    case FaultKind::LibraryError:
        return "library error";
    case FaultKind::CheckCondition:
        return "CHECK CONDITION";
    default:
        return "command status";
    }
}

struct Scenario {
    const char *name;
    std::string fleet; // empty: the default fleet
    std::vector<std::string> seps;
    std::vector<std::string> controllers;
};

Scenario singleDomain()
{
    return {"single domain", "", {"ctl0/enc0/sep0", "ctl0/enc1/sep0"}, {"ctl0"}};
}

Scenario dualDomain()
{
    std::vector<std::string> seps;
    for (int n = 0; n < 8; ++n)
        seps.push_back("ctl0/sep" + std::to_string(n));
    return {"dual domain", EngineScene::dualDomainFleet(), seps, {"ctl0"}};
}

// A control request as a fault's match names it: the device it reached, its control code and its
// opcode.
using RequestKey = std::tuple<std::string, uint32_t, uint8_t>;

struct FlashOutcome {
    int status = 0;
    std::map<std::string, OstrelSim::SepState> seps;
    std::map<std::string, OstrelSim::ControllerState> controllers;
    std::vector<RequestKey> requests;
};

std::vector<RequestKey> controlRequests()
{
    std::vector<RequestKey> keys;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function == OstrelSim::Function::ControlObject)
            keys.emplace_back(entry.device, entry.code, entry.opcode);
    }
    return keys;
}

// The fault hits the occurrence-th request of its key: as many requests of the key pass untouched
// first, through a fault that changes nothing.
void injectAt(const RequestKey &key, uint32_t occurrence, FaultKind kind)
{
    OstrelSim::Match match;
    match.device = std::get<0>(key);
    match.controlCode = std::get<1>(key);
    match.code = std::get<2>(key);
    if (occurrence > 0) {
        OstrelSim::Fault pass;
        pass.match = match;
        pass.times = occurrence;
        OstrelSim::injectFault(pass);
    }
    OstrelSim::Fault fault;
    fault.match = match;
    switch (kind) {
    case FaultKind::LibraryError:
        fault.libraryStatus = 0x80000004;
        break;
    case FaultKind::CheckCondition:
        fault.scsiStatus = 2;
        fault.sense = {4, 0x44, 0};
        break;
    case FaultKind::CommandStatus:
        fault.commandStatus = 2;
        break;
    }
    OstrelSim::injectFault(fault);
}

FlashOutcome flashOnce(const Scenario &scenario, const std::function<void()> &beforeInstall)
{
    EngineScene::Session session;
    session.loadFleet(scenario.fleet);
    TessikFlash &engine = session.startFlash();
    beforeInstall();
    engine.install();
    FlashOutcome run;
    run.status = engine.getStatus();
    run.requests = controlRequests();
    for (const std::string &sep : scenario.seps)
        run.seps[sep] = OstrelSim::sepState(sep).value_or(OstrelSim::SepState{});
    for (const std::string &controller : scenario.controllers)
        run.controllers[controller] = OstrelSim::controllerState(controller).value_or(OstrelSim::ControllerState{});
    OstrelSim::clearFaults();
    return run;
}

// The request indexes to sweep: all with KIVA_FULL_SWEEP=1, else about `sample` spread evenly.
std::vector<std::size_t> indexesToSweep(std::size_t count, std::size_t sample)
{
    const char *full = std::getenv("KIVA_FULL_SWEEP");
    const std::size_t step = (full != nullptr && std::string(full) == "1") || count <= sample ? 1 : count / sample;
    std::vector<std::size_t> indexes;
    for (std::size_t i = step / 2; i < count; i += step)
        indexes.push_back(i);
    return indexes;
}

class FlashFaultSweep : public testing::TestWithParam<std::tuple<int, FaultKind>> {};

TEST_P(FlashFaultSweep, NeverReportsASuccessThatTheProcessorsDoNotShow)
{
    const Scenario scenario = std::get<0>(GetParam()) == 0 ? singleDomain() : dualDomain();
    const FaultKind kind = std::get<1>(GetParam());
    const FlashOutcome baseline = flashOnce(scenario, [] {});
    ASSERT_EQ(baseline.status, STATUS_NOTHING_FAILED);
    for (const auto &[name, sep] : baseline.seps)
        ASSERT_EQ(sep.firmwareRevision, "2.14") << name;

    int runs = 0;
    int failures = 0;
    int falseSuccesses = 0;
    for (const std::size_t index : indexesToSweep(baseline.requests.size(), 24)) {
        const RequestKey key = baseline.requests[index];
        const uint32_t occurrence = static_cast<uint32_t>(
            std::count(baseline.requests.begin(), baseline.requests.begin() + static_cast<std::ptrdiff_t>(index), key));
        SCOPED_TRACE(testing::Message() << scenario.name << ", " << kindName(kind) << " at request " << index << " ("
                                        << std::get<0>(key) << " opcode " << int(std::get<2>(key)) << ")");
        const FlashOutcome run = flashOnce(scenario, [&] { injectAt(key, occurrence, kind); });
        ++runs;
        failures += run.status != STATUS_NOTHING_FAILED ? 1 : 0;
        bool allFlashed = true;
        for (const auto &[name, sep] : run.seps) {
            // A processor runs its old firmware or the whole new image, never part of one.
            EXPECT_TRUE(sep.firmwareRevision == "2.10" || sep.firmwareRevision == "2.14") << name;
            EXPECT_EQ(sep.refusedImages, 0u) << name;
            allFlashed = allFlashed && sep.firmwareRevision == "2.14";
        }
        if (run.status == STATUS_NOTHING_FAILED && !allFlashed)
            ++falseSuccesses;
        EXPECT_FALSE(run.status == STATUS_NOTHING_FAILED && !allFlashed) << "a success with processors left behind";
        for (const auto &[name, controller] : run.controllers)
            EXPECT_FALSE(controller.backgroundActivityPaused) << name << " left paused";
    }
    std::printf("sweep: %s, %s: %zu requests, %d runs, %d failed, %d false successes\n", scenario.name, kindName(kind),
                baseline.requests.size(), runs, failures, falseSuccesses);
}

INSTANTIATE_TEST_SUITE_P(, FlashFaultSweep,
                         testing::Combine(testing::Values(0, 1),
                                          testing::Values(FaultKind::LibraryError, FaultKind::CheckCondition,
                                                          FaultKind::CommandStatus)));

} // namespace
