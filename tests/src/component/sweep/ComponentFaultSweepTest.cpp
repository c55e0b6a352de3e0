#include "ComponentHost.h"

#include "tests/support/FaultSweep.h"
#include "tests/support/source/SourceFolder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <numeric>

// The engine's single-fault sweep through the component, as the host calls it: the install status,
// then the install when the status allows it, then, in a new session, the status and the installed
// version that say whether the update took. For every fault, the host's exit 0 comes only when
// every targeted processor runs the new image, and no controller is left paused. Every request is
// tried (KIVA_SWEEP_SPREAD=1 tries an evenly spread sample).

namespace {

using componenttest::ComponentHost;
using sweep::FaultKind;
using sweep::RequestKey;

// The framework's install statuses that the host acts on.
constexpr std::int32_t installedSame = 1;
constexpr std::int32_t installedOlder = 2;
constexpr std::int32_t cannotInstall = 7;

struct Scenario {
    const char *name;
    const char *fleet; // a file of this folder; null: the default fleet
    std::vector<std::string> seps;
};

Scenario singleDomain()
{
    return {"single domain", nullptr, {"ctl0/enc0/sep0", "ctl0/enc1/sep0"}};
}

Scenario dualDomain()
{
    std::vector<std::string> seps;
    for (int n = 0; n < 8; ++n)
        seps.push_back("ctl0/sep" + std::to_string(n));
    return {"dual domain", "dual-domain-fleet.json", seps};
}

std::string readSource(const std::string &name)
{
    const std::string path = testsupport::sourceFolder() + "/tests/src/component/sweep/" + name;
    std::FILE *file = std::fopen(path.c_str(), "rb");
    std::string text;
    for (int c; file != nullptr && (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    if (file != nullptr)
        std::fclose(file);
    return text;
}

// The exit code that the host program gives for the answers of one run (as tools/KivaUpdate.cpp
// turns them): 0 updated or nothing to do, 1 failed, 2 not usable.
int hostExit(ComponentHost &host)
{
    const ComponentHost::Status before = host.installStatus();
    if (before.status == cannotInstall)
        return 2;
    if (before.answer != 1)
        return 1;
    if (before.status != installedOlder)
        return 0;
    std::array<char16_t, 64> message{};
    if (host.install(0, nullptr, message.data(), message.size(), u"en") != 1)
        return host.installStatus().status == cannotInstall ? 2 : 1;
    host.wrapUp();
    const ComponentHost::Status after = host.installStatus();
    if (host.textProperty(COMPONENT_PROPERTY_INSTALLED_VERSION) == "(0)")
        return 1;
    return after.answer == 1 && after.status == installedSame ? 0 : 1;
}

// Every processor back at 2.10 and a new session, the faults and the request log cleared.
void restore(ComponentHost &host, const Scenario &scenario)
{
    OstrelSim::clearFaults();
    std::string revisions;
    for (const std::string &sep : scenario.seps)
        revisions += std::string(revisions.empty() ? "" : ", ") + "\"" + sep + "\": \"2.10\"";
    const std::filesystem::path state = host.folder() + "/restore-state.json";
    std::FILE *file = std::fopen(state.c_str(), "w");
    std::fprintf(file, "{\"sepFirmware\": {%s}}\n", revisions.c_str());
    std::fclose(file);
    const OstrelSim::LoadResult loaded = OstrelSim::loadFleetState(state.string());
    ASSERT_TRUE(loaded.ok) << loaded.message;
    host.wrapUp();
    OstrelSim::clearRequestLog();
}

Scenario scenarioOf(int number)
{
    return number == 0 ? singleDomain() : dualDomain();
}

// The fault-free run that the sweep starts from: every processor flashed, the host exits 0.
void updateWithoutFault(ComponentHost &host, const Scenario &scenario)
{
    host.loadFleet(scenario.fleet != nullptr ? readSource(scenario.fleet) : "");
    host.loadForUpdate();
    restore(host, scenario);
    ASSERT_EQ(hostExit(host), 0);
    for (const std::string &sep : scenario.seps)
        ASSERT_EQ(OstrelSim::sepState(sep)->firmwareRevision, "2.14") << sep;
}

// Counts one faulted run: whether the host failed, and whether it would say it updated with
// processors left behind (each also a test failure), nor leaves ctl0 paused.
struct SweepTally {
    int runs = 0;
    int failures = 0;
    int falseSuccesses = 0;

    void add(const Scenario &scenario, int exitCode)
    {
        ++runs;
        failures += exitCode != 0 ? 1 : 0;
        bool allFlashed = true;
        for (const std::string &sep : scenario.seps) {
            const OstrelSim::SepState state = OstrelSim::sepState(sep).value_or(OstrelSim::SepState{});
            EXPECT_TRUE(state.firmwareRevision == "2.10" || state.firmwareRevision == "2.14") << sep;
            allFlashed = allFlashed && state.firmwareRevision == "2.14";
        }
        falseSuccesses += exitCode == 0 && !allFlashed ? 1 : 0;
        EXPECT_FALSE(exitCode == 0 && !allFlashed) << "the host would say it updated, with processors left behind";
        EXPECT_FALSE(OstrelSim::controllerState("ctl0")->backgroundActivityPaused) << "ctl0 left paused";
    }
};

class ComponentFaultSweep : public testing::TestWithParam<std::tuple<int, FaultKind>> {
protected:
    ComponentHost host;
};

TEST_P(ComponentFaultSweep, TheHostNeverExitsZeroUnlessTheProcessorsRunTheNewImage)
{
    const Scenario scenario = scenarioOf(std::get<0>(GetParam()));
    const FaultKind kind = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(updateWithoutFault(host, scenario));
    const std::vector<RequestKey> baseline = sweep::controlRequests();

    SweepTally tally;
    for (const std::size_t index : sweep::indexesToSweep(baseline.size(), 16)) {
        const RequestKey key = baseline[index];
        SCOPED_TRACE(testing::Message() << scenario.name << ", " << sweep::kindName(kind) << " at request " << index
                                        << " (" << std::get<0>(key) << " opcode " << int(std::get<2>(key)) << ")");
        restore(host, scenario);
        sweep::injectAt(key, sweep::occurrenceOf(baseline, index), kind);
        tally.add(scenario, hostExit(host));
    }
    std::printf("component sweep: %s, %s: %zu requests, %d runs, %d failed, %d false successes\n", scenario.name,
                sweep::kindName(kind), baseline.size(), tally.runs, tally.failures, tally.falseSuccesses);
}

INSTANTIATE_TEST_SUITE_P(, ComponentFaultSweep,
                         testing::Combine(testing::Values(0, 1),
                                          testing::Values(FaultKind::LibraryError, FaultKind::CheckCondition,
                                                          FaultKind::CommandStatus)));

// The library's own calls, which are not device requests: a readiness, enumeration or object
// information that fails hides devices from discovery, which must not read as fewer devices to
// update. Every call of the host's first discovery is swept, since it decides what the update
// takes, and every later one (a spread of them with KIVA_SWEEP_SPREAD=1).
class ComponentLibraryCallSweep : public testing::TestWithParam<int> {
protected:
    ComponentHost host;
};

TEST_P(ComponentLibraryCallSweep, TheHostNeverExitsZeroUnlessTheProcessorsRunTheNewImage)
{
    const Scenario scenario = scenarioOf(GetParam());
    ASSERT_NO_FATAL_FAILURE(updateWithoutFault(host, scenario));
    restore(host, scenario);
    host.installStatus();
    const std::size_t firstDiscovery = sweep::libraryCalls().size();
    restore(host, scenario);
    ASSERT_EQ(hostExit(host), 0);
    const std::vector<sweep::CallKey> baseline = sweep::libraryCalls();
    ASSERT_LE(firstDiscovery, baseline.size());

    std::vector<std::size_t> indexes(firstDiscovery);
    std::iota(indexes.begin(), indexes.end(), std::size_t{0});
    for (const std::size_t later : sweep::spreadOf(baseline.size() - firstDiscovery, 16))
        indexes.push_back(firstDiscovery + later);
    SweepTally tally;
    for (const std::size_t index : sweep::shareOf(indexes)) {
        const sweep::CallKey &key = baseline[index];
        SCOPED_TRACE(testing::Message() << scenario.name << ", library call " << index << " (function "
                                        << int(std::get<0>(key)) << " on '" << std::get<1>(key) << "' code "
                                        << std::get<2>(key) << " index " << std::get<3>(key) << ")");
        restore(host, scenario);
        sweep::failLibraryCallAt(key, sweep::occurrenceOf(baseline, index));
        tally.add(scenario, hostExit(host));
    }
    std::printf("component library-call sweep: %s: %zu calls (%zu in the first discovery), %d runs, %d failed, %d "
                "false successes\n",
                scenario.name, baseline.size(), firstDiscovery, tally.runs, tally.failures, tally.falseSuccesses);
}

INSTANTIATE_TEST_SUITE_P(, ComponentLibraryCallSweep, testing::Values(0, 1));

} // namespace
