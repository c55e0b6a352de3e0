// Writes on a controller above the default drive limits after a discovery in which the IDENTIFY
// CONTROLLER that builds it failed: at the first discovery its limits were never read, and the
// writes send nothing and name them; at a reenumeration after a healthy discovery it keeps the
// limits it read, and the writes do what they do on the whole tree.
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteRenumberLogicalDrive.h"
#include "operations/settings/WriteDeviceBlink.h"

#include "core/Vocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/settings/DeviceVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using namespace ControllerConfiguration;
using ConfigurationScene::perform;
using ConfigurationScene::text;

constexpr uint8_t kIdentifyController = 0x11;

// The building identify fails at the first discovery, or at a reenumeration after a healthy one.
enum class When { FirstDiscovery, Reenumeration };

// One send of the identify that builds ctl0, failed: the first send probes the reply's size, the
// second reads it.
struct Refusal {
    When when;
    uint32_t send;
    sweep::FaultKind kind;
};

void refuse(const Refusal &refusal)
{
    sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, kIdentifyController}, refusal.send, refusal.kind);
}

// A new process's discovery with the whole device model attached, as a host attaches it once.
void discover(const std::optional<Refusal> &refusal)
{
    if (refusal && refusal->when == When::FirstDiscovery)
        afterNextLoad([r = *refusal] { refuse(r); });
    WholeLibraryScene::discover(WholeLibraryScene::largeControllerFleet());
    if (refusal && refusal->when == When::Reenumeration) {
        refuse(*refusal);
        reenumerate();
    }
    OstrelSim::clearFaults();
    OstrelSim::clearRequestLog();
}

std::string blinkingDrives()
{
    const std::optional<OstrelSim::ControllerState> state = OstrelSim::controllerState("ctl0");
    std::string drives;
    for (uint16_t number : state->blinkingDrives)
        drives += (drives.empty() ? "" : " ") + std::to_string(number);
    return drives;
}

// What a write did: its answer, what it sent, the drives lit, and the configuration a healthy
// discovery reads after it.
struct Outcome {
    WriteOutcome write;
    std::string blinking;
    std::string blinkingAgain;
};

Outcome run(const std::function<Core::OperationReturn()> &write, const std::optional<Refusal> &refusal)
{
    discover(refusal);
    Outcome outcome;
    outcome.write.before = configuration();
    outcome.write.numbersBefore = logicalDriveNumbers();
    outcome.write.result = write();
    outcome.write.writes = writesSent();
    outcome.blinking = blinkingDrives();
    reenumerate();
    outcome.write.after = configuration();
    if (text(outcome.write.result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS)
        return outcome;
    write();
    outcome.blinkingAgain = blinkingDrives();
    reenumerate();
    outcome.write.afterAgain = configuration();
    return outcome;
}

Core::DevicePtr logicalDrive(int number)
{
    return deviceWith(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, std::to_string(number));
}

struct Case {
    const char *name;
    std::function<Core::OperationReturn()> write;
    // What the whole tree's run shows of drives 130 and 131 or of a number above 31.
    std::function<bool(const Outcome &)> shown;
};

bool configuresDrives130And131(const Outcome &outcome)
{
    return outcome.write.after.find("130 131") != std::string::npos;
}

TEST(UnreadControllerLimits, AWriteDoesWhatItDoesOnTheWholeTreeOrSendsNothingAndNamesTheLimits)
{
    const Case cases[] = {
        {"automatic configuration RAID 1",
         [] {
             return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
         },
         configuresDrives130And131},
        {"configure unassigned drives RAID 1",
         [] {
             return perform(firstController(), new Operations::WriteConfigureUnassignedPhysicalDrive(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
         },
         configuresDrives130And131},
        {"blink the controller",
         [] {
             return perform(firstController(), new Operations::WriteDeviceBlink(), {{ATTR_NAME_BLINK_INTERVAL, "30"}});
         },
         [](const Outcome &outcome) { return outcome.blinking.ends_with("130 131"); }},
        {"renumber logical drive 5 to 40",
         [] {
             return perform(logicalDrive(5), new Operations::WriteRenumberLogicalDrive(),
                            {{ATTR_NAME_DRIVE_NUMBER, "40"}});
         },
         [](const Outcome &outcome) { return outcome.write.after.find("ld 40 ") != std::string::npos; }},
    };
    // Each write meets the refusal once at the first discovery and once at a reenumeration; the
    // sends of the identify and the three ways a request fails take turns over the writes.
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const Case &c = cases[index];
        SCOPED_TRACE(c.name);
        const Outcome whole = run(c.write, std::nullopt);
        ASSERT_EQ(text(whole.write.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        ASSERT_TRUE(c.shown(whole)) << "the scene does not show the write:\n" << whole.write.after << whole.blinking;
        const auto turn = static_cast<uint32_t>(index);
        const Refusal first{When::FirstDiscovery, turn % 2, static_cast<sweep::FaultKind>(turn % 3)};
        const Refusal again{When::Reenumeration, (turn + 1) % 2, static_cast<sweep::FaultKind>((turn + 1) % 3)};
        {
            SCOPED_TRACE("the first discovery, send " + std::to_string(first.send) + ", " + sweep::kindName(first.kind));
            const Outcome partial = run(c.write, first);
            EXPECT_EQ(text(partial.write.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            EXPECT_EQ(text(partial.write.result, ATTR_NAME_REFUSED_READ), "controller limits: read failed");
            EXPECT_EQ(partial.blinking, "");
            expectNothingDoneThenTheWholeJob(partial.write, whole.write);
            EXPECT_EQ(partial.blinkingAgain, whole.blinking);
        }
        SCOPED_TRACE("a reenumeration, send " + std::to_string(again.send) + ", " + sweep::kindName(again.kind));
        // The controller keeps the limits that the healthy discovery read.
        const Outcome partial = run(c.write, again);
        EXPECT_EQ(text(partial.write.result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS);
        EXPECT_EQ(partial.write.writes, whole.write.writes);
        EXPECT_EQ(partial.blinking, whole.blinking);
        EXPECT_EQ(partial.write.after, whole.write.after);
    }
}

// What is offered from limits never read (the numbers of a renumbering end at the default 32, the
// drives above 127 are missing) names them, as the writes do; the limits read name nothing.
TEST(UnreadControllerLimits, AnOfferFromLimitsNeverReadNamesThem)
{
    struct Offer {
        const char *name;
        std::function<Core::DevicePtr()> device;
        std::function<Core::DeviceOperation *()> make;
    };
    const Offer offers[] = {
        {"renumber logical drive 5", [] { return logicalDrive(5); },
         [] { return new Operations::WriteRenumberLogicalDrive(); }},
        {"configure unassigned drives", firstController,
         [] { return new Operations::WriteConfigureUnassignedPhysicalDrive(); }},
    };
    for (const Offer &o : offers) {
        SCOPED_TRACE(o.name);
        discover(std::nullopt);
        const std::unique_ptr<Core::DeviceOperation> operation(o.make());
        EXPECT_EQ(text(*operation->GetCapability(o.device()), ATTR_NAME_REFUSED_READ), "(absent)");
        discover(Refusal{When::FirstDiscovery, 0, sweep::FaultKind::CheckCondition});
        const Core::CapabilityPtr offer = operation->GetCapability(o.device());
        EXPECT_EQ(text(*offer, ATTR_NAME_REFUSED_READ), "controller limits: read failed");
        EXPECT_NE(text(*offer, ATTR_NAME_REFUSED_DEVICE), "(absent)");
    }
}

} // namespace
