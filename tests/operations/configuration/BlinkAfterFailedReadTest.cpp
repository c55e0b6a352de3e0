// Blinking a controller lights every drive it has: after a discovery or reenumeration in which a
// read that decides which drives it has failed, it lights them all or sends nothing and names the
// read.
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"

#include "operations/settings/WriteDeviceBlink.h"

#include "core/Vocabulary.h"
#include "operations/configuration/AutoConfigurationVocabulary.h"
#include "operations/settings/DeviceVocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::perform;
using ConfigurationScene::text;

constexpr uint8_t kSetMaintenance = 0x16;

constexpr uint8_t kIdentifyController = 0x11;
constexpr uint8_t kSenseCache = 0xC1;
constexpr uint8_t kSenseMNPStatus = 0x72;

void healthyDiscovery()
{
    WholeLibraryScene::discover(WholeLibraryScene::enclosureFleet());
}

// Collects the opcode of each of ctl0's BMIC requests, in the order they are sent, until the tap is
// taken away.
void tapRequests(std::vector<uint8_t> &opcodes)
{
    OstrelSim::setRequestTap([&opcodes](const OstrelSim::LogEntry &entry) {
        if (entry.function == OstrelSim::Function::ControlObject && entry.device == "ctl0" &&
            entry.code == OSTREL_CONTROL_BMIC)
            opcodes.push_back(entry.opcode);
    });
}

// The positions of the controller's information read among the requests: from its identify to its
// MNP status read, around the cache read that no other read sends. Its subsystem information,
// parameters and surface-analysis reads lie between.
std::vector<std::size_t> informationRead(const std::vector<uint8_t> &opcodes)
{
    const auto cache = std::find(opcodes.begin(), opcodes.end(), kSenseCache);
    const auto identify = std::find(std::make_reverse_iterator(cache), opcodes.rend(), kIdentifyController);
    const auto mnp = std::find(cache, opcodes.end(), kSenseMNPStatus);
    if (cache == opcodes.end() || identify == opcodes.rend() || mnp == opcodes.end())
        return {};
    std::vector<std::size_t> positions;
    for (auto at = identify.base() - 1; at <= mnp; ++at)
        positions.push_back(static_cast<std::size_t>(at - opcodes.begin()));
    return positions;
}

void injectAt(const std::vector<uint8_t> &opcodes, std::size_t index, sweep::FaultKind kind)
{
    sweep::injectAt({"ctl0", OSTREL_CONTROL_BMIC, opcodes[index]}, sweep::occurrenceOf(opcodes, index), kind);
}

// After a fault at every other position of the information read, from the first turn on, the blink
// lights all eight drives, or sends nothing and names a read; the reads named are returned.
std::set<std::string> blinkAfterEachFault(const std::vector<uint8_t> &opcodes, std::size_t firstTurn,
                                          const std::function<void(std::size_t, sweep::FaultKind)> &discoverWith)
{
    const std::vector<std::size_t> positions = informationRead(opcodes);
    EXPECT_FALSE(positions.empty()) << "the discovery sends no information read";
    std::set<std::string> refused;
    for (std::size_t turn = firstTurn; turn < positions.size(); turn += 2) {
        const std::size_t index = positions[turn];
        const auto kind = static_cast<sweep::FaultKind>(turn / 2 % 3);
        SCOPED_TRACE("request " + std::to_string(index) + " (opcode " + std::to_string(opcodes[index]) + "), " +
                     sweep::kindName(kind));
        discoverWith(index, kind);
        OstrelSim::clearFaults();
        OstrelSim::clearRequestLog();
        const Core::OperationReturn result =
            perform(firstController(), new Operations::WriteDeviceBlink(), {{ATTR_NAME_BLINK_INTERVAL, "30"}});
        if (text(result, ATTR_NAME_STATUS) == ATTR_VALUE_STATUS_SUCCESS) {
            EXPECT_EQ(OstrelSim::controllerState("ctl0")->blinkingDrives,
                      (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}));
            continue;
        }
        EXPECT_FALSE(sentTo("ctl0", kSetMaintenance));
        EXPECT_NE(text(result, ATTR_NAME_REFUSED_READ), "(absent)");
        refused.insert(text(result, ATTR_NAME_REFUSED_READ));
    }
    return refused;
}

// The controller's enclosure holds drives 0, 2, 3 and 5 of eight. A controller whose information
// read failed is not OK, and its enclosure is not scanned: the blink would leave 2, 3 and 5 dark.
// Each request of that read fails once, at the first discovery or at a reenumeration after a
// healthy one by turns, the three ways a request fails taking turns at each.
TEST(BlinkAfterFailedRead, BlinkingAControllerLightsEveryDriveOrSendsNothingAndNamesTheRead)
{
    healthyDiscovery();
    perform(firstController(), new Operations::WriteDeviceBlink(), {{ATTR_NAME_BLINK_INTERVAL, "30"}});
    ASSERT_EQ(OstrelSim::controllerState("ctl0")->blinkingDrives, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7}))
        << "the scene does not show the blink";

    std::vector<uint8_t> first;
    afterNextLoad([&first] { tapRequests(first); });
    healthyDiscovery();
    OstrelSim::setRequestTap({});
    const std::set<std::string> refusedFirst =
        blinkAfterEachFault(first, 0, [&first](std::size_t index, sweep::FaultKind kind) {
            afterNextLoad([&first, index, kind] { injectAt(first, index, kind); });
            healthyDiscovery();
        });
    EXPECT_TRUE(refusedFirst.contains("controller: read failed")) << "no request fails the information read";

    std::vector<uint8_t> again;
    healthyDiscovery();
    tapRequests(again);
    reenumerate();
    OstrelSim::setRequestTap({});
    const std::set<std::string> refusedAgain =
        blinkAfterEachFault(again, 1, [&again](std::size_t index, sweep::FaultKind kind) {
            healthyDiscovery();
            injectAt(again, index, kind);
            reenumerate();
        });
    EXPECT_TRUE(refusedAgain.contains("controller: read failed")) << "no request fails the information read";
}

} // namespace
