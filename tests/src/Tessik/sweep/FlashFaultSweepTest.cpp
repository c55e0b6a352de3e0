#include "EngineScene.h"

#include "src/Tessik/EngineStatus.h"

#include "tests/support/FaultSweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

// One flash run per library request of a successful run and per kind of fault, the fault injected
// at that request: the run may fail, but it never reports a success that the processors do not
// show, never leaves a processor running a partly sent image, and never leaves a controller
// paused. Every request is tried (KIVA_SWEEP_SPREAD=1 tries an evenly spread sample).

namespace {

using sweep::FaultKind;
using sweep::RequestKey;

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

struct FlashOutcome {
    int status = 0;
    std::map<std::string, OstrelSim::SepState> seps;
    std::map<std::string, OstrelSim::ControllerState> controllers;
    std::vector<RequestKey> requests;
};

FlashOutcome flashOnce(const Scenario &scenario, const std::function<void()> &beforeInstall)
{
    EngineScene::Session session;
    session.loadFleet(scenario.fleet);
    TessikFlash &engine = session.startFlash();
    beforeInstall();
    engine.install();
    FlashOutcome run;
    run.status = engine.getStatus();
    run.requests = sweep::controlRequests();
    for (const std::string &sep : scenario.seps)
        run.seps[sep] = OstrelSim::sepState(sep).value_or(OstrelSim::SepState{});
    for (const std::string &controller : scenario.controllers)
        run.controllers[controller] = OstrelSim::controllerState(controller).value_or(OstrelSim::ControllerState{});
    OstrelSim::clearFaults();
    return run;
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
    for (const std::size_t index : sweep::indexesToSweep(baseline.requests.size(), 24)) {
        const RequestKey key = baseline.requests[index];
        const uint32_t occurrence = sweep::occurrenceOf(baseline.requests, index);
        SCOPED_TRACE(testing::Message() << scenario.name << ", " << sweep::kindName(kind) << " at request " << index
                                        << " (" << std::get<0>(key) << " opcode " << int(std::get<2>(key)) << ")");
        const FlashOutcome run = flashOnce(scenario, [&] { sweep::injectAt(key, occurrence, kind); });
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
    std::printf("sweep: %s, %s: %zu requests, %d runs, %d failed, %d false successes\n", scenario.name,
                sweep::kindName(kind), baseline.requests.size(), runs, failures, falseSuccesses);
}

INSTANTIATE_TEST_SUITE_P(, FlashFaultSweep,
                         testing::Combine(testing::Values(0, 1),
                                          testing::Values(FaultKind::LibraryError, FaultKind::CheckCondition,
                                                          FaultKind::CommandStatus)));

} // namespace
