// A controller or storage system whose IDENTIFY CONTROLLER fails at a discovery, through the whole
// library as a host has it discovered: what the identify decides (the controller's features, which
// address its drives; the limits, which bound the logical and physical drives read) is kept from an
// earlier answer or the device is marked as read in part, so that no write plans from defaults.
// Each identify of the device fails in turn, in the three ways a request fails.
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/operations/configuration/WholeLibraryScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/ModuleStateReset.h"
#include "tests/support/WriteFaultSweep.h"

#include "core/DeviceFinder.h"
#include "core/Vocabulary.h"
#include "module/DeviceFactory.h"
#include "operations/common/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using LogicalDriveFleet::logicalDrive;

constexpr uint8_t kIdentifyController = 0x11;

// A physical drive above the limit a device is given before its identify answers (128): only the
// limits read show it. (A logical drive above 32 would also show in the walk of logical drives,
// which marks a walk that stops short of the controller's count.)
const std::string kAboveTheFirstLimits = R"("maxLogicalDrives": 64, "maxPhysicalDrives": 256, "logicalDrives": [)" +
                                         logicalDrive(0, "[0, 1]", 2, 0) + ", " + logicalDrive(5, "[2, 3]", 2, 0) +
                                         R"(], "physicalDrives": [)" + LogicalDriveFleet::physicalDrives(4) +
                                         R"(, {"number": 130, "blocks": 1000000}])";

// ctl0 with the SAS features (it addresses its drives by their own numbers) and drive groups.
std::string controllerFleet()
{
    return simctl001With(R"(, "raid": {"driveGroups": true}, )" + kAboveTheFirstLimits);
}

// Storage system BOX1 behind hba0.
std::string boxFleet()
{
    return R"({"hostBusAdapters": [{"name": "hba0", "remoteDevices": [{"name": "box0", "serialNumber": "CTL1",
        "productId": "QEV2410s", "chassisSerialNumber": "BOX1", )" +
           kAboveTheFirstLimits + "}]}]}";
}

// Whether some device of the tree carries the mark of a read that failed.
bool anyMark()
{
    Core::DeviceList all;
    Core::DeviceFinder(Core::DeviceFactory().GetRoot()).FindAll(all, Core::DeviceFinder::SCOPE_DESCENDANTS);
    for (const Core::DevicePtr &device : all)
        if (device->HasPrivateAttribute(ATTR_NAME_UNREAD_VALUE))
            return true;
    return false;
}

// The physical drives of the tree with their attributes: which the controller has, and how each
// reads, follow from its limits and features.
sweep::Snapshot physicalDrives()
{
    sweep::Snapshot kept;
    for (const auto &[key, value] : sweep::snapshot())
        if (key.find(",PD:") != std::string::npos)
            kept.emplace(key, value);
    return kept;
}

enum class When { FirstDiscovery, Reenumeration };

struct Case {
    const char *name;
    std::function<std::string()> fleet;
    const char *device;
};

// A new process's discovery of the case's fleet in which the action meets the requests: at the
// first discovery, or at a reenumeration after a healthy one.
void discoverWith(const Case &c, const std::function<void()> &action, When when)
{
    ModuleStateReset::restore();
    if (when == When::FirstDiscovery) {
        afterNextLoad(action);
        WholeLibraryScene::discoverOnce(c.fleet());
        return;
    }
    WholeLibraryScene::discoverOnce(c.fleet());
    action();
    reenumerate();
}

// The identifies of the device that such a discovery sends.
uint32_t identifiesSent(const Case &c, When when)
{
    uint32_t sent = 0;
    const auto tap = [&sent, &c] {
        OstrelSim::setRequestTap([&sent, &c](const OstrelSim::LogEntry &entry) {
            if (entry.function == OstrelSim::Function::ControlObject && entry.device == c.device &&
                entry.code == OSTREL_CONTROL_BMIC && entry.opcode == kIdentifyController)
                ++sent;
        });
    };
    discoverWith(c, tap, when);
    OstrelSim::setRequestTap({});
    return sent;
}

// Each identify of the device failed in turn: the physical drives read as a healthy discovery
// reads them, or a mark says which read failed.
TEST(FailedIdentify, LeavesWhatAnEarlierAnswerDecidedOrAMark)
{
    const Case cases[] = {
        {"a controller of 256 physical drives with drive groups", controllerFleet, "ctl0"},
        {"a storage system of 256 physical drives", boxFleet, "box0"},
    };
    std::size_t turn = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ModuleStateReset::restore();
        WholeLibraryScene::discoverOnce(c.fleet());
        const sweep::Snapshot healthy = physicalDrives();
        ASSERT_NE(healthy.size(), 0u);
        ASSERT_FALSE(anyMark()) << "the scene marks a read without a fault";
        for (const When when : {When::FirstDiscovery, When::Reenumeration}) {
            const uint32_t identifies = identifiesSent(c, when);
            ASSERT_GT(identifies, 0u);
            for (uint32_t occurrence = 0; occurrence < identifies; ++occurrence) {
                const sweep::FaultKind kind = sweep::kindByTurns(turn++);
                SCOPED_TRACE(std::string(when == When::FirstDiscovery ? "at the first discovery"
                                                                      : "at a reenumeration after a healthy one") +
                             ", identify " + std::to_string(occurrence) + ", " + sweep::kindName(kind));
                const auto fault = [&] {
                    sweep::injectAt({c.device, OSTREL_CONTROL_BMIC, kIdentifyController}, occurrence, kind);
                };
                discoverWith(c, fault, when);
                OstrelSim::clearFaults();
                if (!anyMark())
                    EXPECT_EQ(sweep::differences(physicalDrives(), healthy, {}), std::vector<std::string>{});
            }
        }
    }
}

} // namespace
