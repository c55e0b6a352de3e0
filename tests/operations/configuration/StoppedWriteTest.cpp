// Writes that plan arrays in the tree and stop at a read the controller refuses: they stop before
// their next step, and the tree is left as the controller holds it, with no planned array holding
// drives.
#include "tests/operations/configuration/ArrayCreationScene.h"
#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/ControllerConfiguration.h"
#include "tests/operations/configuration/ControllerDefaultStandIns.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/configuration/WriteAutoConfigureStorage.h"
#include "operations/configuration/WriteConfigureUnassignedPhysicalDrive.h"
#include "operations/configuration/WriteCreateArray.h"

#include "core/Vocabulary.h"
#include "operations/common/StorageVocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::perform;
using ConfigurationScene::text;

constexpr uint8_t kIdentifyController = 0x11;
constexpr uint8_t kSenseRedundantParameters = 0x82;
constexpr sweep::FaultKind kKinds[] = {sweep::FaultKind::LibraryError, sweep::FaultKind::CheckCondition,
                                       sweep::FaultKind::CommandStatus};

Core::OperationReturn configureUnassignedDrives()
{
    return perform(firstController(), new Operations::WriteConfigureUnassignedPhysicalDrive(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

Core::OperationReturn autoConfigure()
{
    return perform(firstController(), new Operations::WriteAutoConfigureStorage(),
                   {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1}});
}

// The writes that plan arrays of unassigned drives in the tree before they send anything.
struct PlanningWrite {
    const char *name;
    std::function<Core::OperationReturn()> write;
};

const PlanningWrite kPlanningWrites[] = {
    {"configure unassigned drives", configureUnassignedDrives},
    {"automatic configuration", autoConfigure},
};

// The types of drives 5 to 7, 130 and 131, unassigned before the write.
std::string unassignedBefore()
{
    std::string types;
    for (int number : {5, 6, 7, 130, 131})
        types += (types.empty() ? "" : " ") + attribute(ArrayResizeScene::physicalDrive(number), ATTR_NAME_DRIVE_TYPE);
    return types;
}

// The controller of 64/256 drives with drives 5 to 7, 130 and 131 unassigned: each write plans an
// array or more over them and is refused a read after that, in each of the three ways.
TEST(StoppedWrite, AWriteRefusedBeforeItSentAnythingLeavesNoArrayItPlanned)
{
    struct Case {
        const char *name;
        std::function<Core::OperationReturn()> write;
        uint8_t opcode;
        uint32_t occurrence;
    };
    const Case cases[] = {
        {"configure unassigned drives, its fifth identify", configureUnassignedDrives, kIdentifyController, 4},
        {"automatic configuration, its first redundancy read", autoConfigure, kSenseRedundantParameters, 0},
    };
    for (const Case &c : cases) {
        for (sweep::FaultKind kind : kKinds) {
            SCOPED_TRACE(std::string(c.name) + ", " + sweep::kindName(kind));
            WholeLibraryScene::discover(WholeLibraryScene::largeControllerFleet());
            const std::string before = ControllerConfiguration::configuration();
            const std::string drives = unassignedBefore();
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, c.opcode}, c.occurrence, kind);
            ControllerDefaultStandIns::performed().clear();

            const Core::OperationReturn result = c.write();

            OstrelSim::clearFaults();
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            char read[16];
            std::snprintf(read, sizeof read, "BMIC 0x%02X", c.opcode);
            EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind(read, 0), 0u) << text(result, ATTR_NAME_REFUSED_READ);
            EXPECT_EQ(ControllerConfiguration::writesSent(), std::vector<std::string>{});
            EXPECT_EQ(ControllerConfiguration::configuration(), before);
            EXPECT_EQ(unassignedBefore(), drives);
        }
    }
}

// A caller plans array {2, 3} of the twelve-drive controller (nothing is sent), then a write that
// plans around it is refused the controller's parameters (0x64) at the reading after its first
// step, in each of the three ways. The write sends nothing, and the caller's plan stays with its
// drives, also once the tree is read again.
TEST(StoppedWrite, AWriteRefusedBeforeItSentAnythingKeepsTheArrayACallerPlanned)
{
    constexpr uint8_t kSenseControllerParameters = 0x64;
    for (const PlanningWrite &c : kPlanningWrites) {
        for (sweep::FaultKind kind : kKinds) {
            SCOPED_TRACE(std::string(c.name) + ", " + sweep::kindName(kind));
            WholeLibraryScene::discover(WholeLibraryScene::twelveDriveFleet());
            ASSERT_EQ(text(perform(firstController(), new Operations::WriteCreateArray(),
                                   {{ATTR_NAME_UNIQUE_ID, ArrayCreationScene::driveId(2)},
                                    {ATTR_NAME_UNIQUE_ID, ArrayCreationScene::driveId(3)}}),
                           ATTR_NAME_STATUS),
                      ATTR_VALUE_STATUS_SUCCESS);
            const std::string planned = ControllerConfiguration::configuration();
            sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, kSenseControllerParameters}, 0, kind);
            ControllerDefaultStandIns::performed().clear();

            const Core::OperationReturn result = c.write();

            OstrelSim::clearFaults();
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x64", 0), 0u)
                << text(result, ATTR_NAME_REFUSED_READ);
            EXPECT_EQ(ControllerConfiguration::writesSent(), std::vector<std::string>{});
            EXPECT_EQ(ControllerConfiguration::configuration(), planned);
            EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "4 5 6 7 8 9 10 11");
            reenumerate();
            EXPECT_EQ(ControllerConfiguration::configuration(), planned);
            EXPECT_EQ(ArrayCreationScene::drivesOfType(ATTR_VALUE_DRIVE_TYPE_UNASSIGNED), "4 5 6 7 8 9 10 11");
        }
    }
}

// Where each reading of the controller starts among a write's control requests: at each request
// like the write's first, which reads the tree again after its first step.
std::vector<std::size_t> readingStarts(const std::vector<sweep::RequestKey> &requests)
{
    std::vector<std::size_t> starts;
    for (std::size_t index = 0; index < requests.size(); ++index)
        if (requests[index] == requests.front())
            starts.push_back(index);
    return starts;
}

// Each step of the cage's configuration reads the controller again. An identify of a drive refused
// at any of those readings, in the three ways by turns, stops the write before its next step: it
// answers FAILURE naming the read, sends no configuration after it, and reads the controller at
// most once more, as the refusal asks.
TEST(StoppedWrite, AReadRefusedAtAnyReadingStopsTheWriteBeforeItsNextStep)
{
    constexpr uint8_t kIdentifyPhysicalDrive = 0x15;
    for (const PlanningWrite &c : kPlanningWrites) {
        WholeLibraryScene::discover(WholeLibraryScene::cageFleet());
        ASSERT_EQ(text(c.write(), ATTR_NAME_STATUS), ATTR_VALUE_STATUS_SUCCESS) << c.name;
        const std::vector<sweep::RequestKey> requests = sweep::controlRequests();
        const std::vector<std::size_t> starts = readingStarts(requests);
        ASSERT_GE(starts.size(), 2u) << c.name << " reads the controller once";
        for (std::size_t reading = 0; reading < starts.size(); ++reading) {
            const auto refused = std::find_if(requests.begin() + starts[reading], requests.end(),
                                              [](const sweep::RequestKey &request) {
                                                  return std::get<2>(request) == kIdentifyPhysicalDrive;
                                              });
            ASSERT_NE(refused, requests.end());
            const auto index = static_cast<std::size_t>(refused - requests.begin());
            const sweep::FaultKind kind = kKinds[reading % std::size(kKinds)];
            SCOPED_TRACE(std::string(c.name) + ", reading " + std::to_string(reading) + ", " + sweep::kindName(kind));
            WholeLibraryScene::discover(WholeLibraryScene::cageFleet());
            sweep::injectAt(*refused, sweep::occurrenceOf(requests, index), kind);

            const Core::OperationReturn result = c.write();

            OstrelSim::clearFaults();
            EXPECT_EQ(text(result, ATTR_NAME_STATUS), ATTR_VALUE_STATUS_FAILURE);
            EXPECT_EQ(text(result, ATTR_NAME_REFUSED_READ).rfind("BMIC 0x15", 0), 0u)
                << text(result, ATTR_NAME_REFUSED_READ);
            const std::vector<sweep::RequestKey> sent = sweep::controlRequests();
            ASSERT_GT(sent.size(), index);
            const std::vector<sweep::RequestKey> after(sent.begin() + static_cast<std::ptrdiff_t>(index) + 1, sent.end());
            EXPECT_EQ(std::count_if(after.begin(), after.end(),
                                    [](const sweep::RequestKey &request) {
                                        return std::get<2>(request) == LogicalDriveFleet::kSetConfiguration;
                                    }),
                      0);
            EXPECT_LE(std::count(after.begin(), after.end(), requests.front()), 1);
        }
    }
}

} // namespace
