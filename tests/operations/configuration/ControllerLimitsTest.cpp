#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/support/DiscoveryScene.h"
#include "tests/support/FaultSweep.h"
#include "tests/support/LargeControllerScene.h"
#include "tests/support/WholeTree.h"

#include "operations/common/ArrayInfoVocabulary.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/common/LogicalDriveVocabulary.h"
#include "operations/configuration/WriteCreateArray.h"
#include "operations/configuration/WriteCreateLogicalDrive.h"
#include "operations/configuration/WriteExtendLogicalDrive.h"
#include "operations/settings/DeviceVocabulary.h"
#include "operations/settings/WriteDeviceBlink.h"

#include "core/Vocabulary.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/Vocabulary.h"
#include "transport/ConcreteBMICDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace DiscoveryScene;
using ConfigurationScene::perform;
using ConfigurationScene::text;

// Enough drives on the box for an array of 129, above the default limit of 128 per array; the
// writes on the local controller and the reads need only the box's logical drives.
constexpr int kLargeBox = 131;
constexpr int kSmallBox = 4;
constexpr uint8_t kIdentifyController = 0x11;

// One send of the first IDENTIFY CONTROLLER that discovery sends the device, refused: ctl0's is the
// one its controller is built with; box0's is the box's own, whose limits the box's controller is
// built with. The first send probes the reply's size, the second reads it.
struct Refusal {
    const char *name;
    const char *device;
    uint32_t send;
    sweep::FaultKind kind;
};

const Refusal kRefusals[] = {
    {"ctl0's size probe, refused by the library", "ctl0", 0, sweep::FaultKind::LibraryError},
    {"ctl0's size probe, in CHECK CONDITION", "ctl0", 0, sweep::FaultKind::CheckCondition},
    {"ctl0's read, refused by the library", "ctl0", 1, sweep::FaultKind::LibraryError},
    {"ctl0's read, in CHECK CONDITION", "ctl0", 1, sweep::FaultKind::CheckCondition},
    {"box0's size probe, refused by the library", "box0", 0, sweep::FaultKind::LibraryError},
    {"box0's size probe, in CHECK CONDITION", "box0", 0, sweep::FaultKind::CheckCondition},
    {"box0's read, refused by the library", "box0", 1, sweep::FaultKind::LibraryError},
    {"box0's read, in CHECK CONDITION", "box0", 1, sweep::FaultKind::CheckCondition},
};

Core::DevicePtr storageSystem()
{
    return deviceWith(ATTR_VALUE_TYPE_STORAGE_SYSTEM, ATTR_NAME_CHASSIS_SERIAL_NUMBER, "BOX1");
}

// The array controller of the device that the refusal reached: the local one, or the box's own.
Core::DevicePtr controllerOf(const Refusal &refusal)
{
    const bool local = std::string(refusal.device) == "ctl0";
    for (const Core::DevicePtr &controller : devicesOfType(ATTR_VALUE_TYPE_ARRAY_CONTROLLER)) {
        const bool remote = controller->HasAttributeValue(ATTR_NAME_LOCATION, ATTR_VALUE_LOCATION_REMOTE);
        if (remote != local)
            return controller;
    }
    return Core::DevicePtr();
}

std::string limitsOf(const Core::DevicePtr &device)
{
    auto *bmic = dynamic_cast<ConcreteBMICDevice *>(device.get());
    if (bmic == nullptr)
        return "(no controller)";
    return std::to_string(bmic->getMaxLogicalDrives()) + "/" + std::to_string(bmic->getMaxPhysicalDrives());
}

// The first discovery meets the refusal and builds the controller with the default limits; the
// next one is healthy.
void discoverAfter(const Refusal &refusal, int boxDrives)
{
    LargeControllerScene::discover(boxDrives, [&refusal] {
        sweep::injectAt({refusal.device, OSTREL_CONTROL_BMIC, kIdentifyController}, refusal.send, refusal.kind);
    });
    ASSERT_EQ(limitsOf(controllerOf(refusal)), "32/128") << "the refusal did not reach the controller's build";
    OstrelSim::clearFaults();
    reenumerate();
}

TEST(ControllerLimits, AControllerBuiltWithoutItsIdentificationIsReadWholeAtTheNextDiscovery)
{
    LargeControllerScene::discover(kSmallBox);
    const sweep::Snapshot fresh = sweep::wholeTree();
    ASSERT_EQ(limitsOf(firstController()), "64/256");
    for (const Refusal &refusal : kRefusals) {
        SCOPED_TRACE(refusal.name);
        discoverAfter(refusal, kSmallBox);
        EXPECT_EQ(sweep::differences(sweep::wholeTree(), fresh, {}), std::vector<std::string>{});
    }
}

Core::DevicePtr physicalDriveOf(const Core::DevicePtr &owner, int number)
{
    const std::string id = std::string(owner->GetUniqueId().c_str()) + ",PD:" + std::to_string(number);
    return deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_UNIQUE_ID, id);
}

Core::DevicePtr localDevice(const char *type, const char *name, const std::string &value)
{
    for (const Core::DevicePtr &device : devicesOfType(type)) {
        const std::string id = device->GetUniqueId().c_str();
        if (id.rfind("AC:", 0) == 0 && device->HasAttributeValue(name, value.c_str()))
            return device;
    }
    return Core::DevicePtr();
}

Core::OperationReturn createBoxArray()
{
    const Core::DevicePtr system = storageSystem();
    std::vector<std::pair<const char *, std::string>> drives;
    for (int number = 2; number < kLargeBox; ++number) {
        const Core::DevicePtr drive = physicalDriveOf(system, number);
        drives.emplace_back(ATTR_NAME_UNIQUE_ID, drive.get() == nullptr ? "(none)" : drive->GetUniqueId().c_str());
    }
    return perform(system, new Operations::WriteCreateArray(), drives);
}

// A new logical drive's signature and identifier, which the controller makes anew each time.
const std::set<std::string> kMadeAnew = {ATTR_NAME_SIGNATURE, ATTR_NAME_VOLUME_UNIQUE_IDENTIFIER};

// What a write asked of the library, request by request, and what the controllers then hold.
struct Outcome {
    std::string status;
    std::vector<std::string> requests;
    sweep::Snapshot after;
};

std::vector<std::string> requestsLogged()
{
    std::vector<std::string> requests;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.function != OstrelSim::Function::ControlObject)
            continue;
        requests.push_back(entry.device + " " + std::to_string(entry.code) + " " + std::to_string(entry.opcode) +
                           " index " + std::to_string(entry.bmicIndex) + " parameter " +
                           std::to_string(entry.parameter) + " direction " + std::to_string(entry.direction) +
                           " length " + std::to_string(entry.dataLength));
    }
    return requests;
}

Outcome write(const std::function<Core::OperationReturn()> &operation)
{
    OstrelSim::clearRequestLog();
    Outcome outcome;
    outcome.status = text(operation(), ATTR_NAME_STATUS);
    outcome.requests = requestsLogged();
    reenumerate();
    outcome.after = sweep::wholeTree();
    return outcome;
}

// A box above the default limits read whole once, then reenumerated while its identification
// fails: the twin that the reenumeration builds has only the default limits, and the box keeps
// those it read, so that a write across its drives past 128 does what it does on the whole tree.
TEST(ControllerLimits, ABoxKeepsTheLimitsItReadWhenItsIdentificationFailsAtAReenumeration)
{
    LargeControllerScene::discover(kLargeBox);
    const Outcome whole = write(createBoxArray);
    ASSERT_EQ(whole.status, ATTR_VALUE_STATUS_SUCCESS);
    for (const Refusal &refusal : {kRefusals[4], kRefusals[7]}) {
        SCOPED_TRACE(refusal.name);
        LargeControllerScene::discover(kLargeBox);
        sweep::injectAt({refusal.device, OSTREL_CONTROL_BMIC, kIdentifyController}, refusal.send, refusal.kind);
        reenumerate();
        OstrelSim::clearFaults();
        EXPECT_EQ(limitsOf(storageSystem()), "64/256");
        const Outcome after = write(createBoxArray);
        EXPECT_EQ(after.status, whole.status);
        EXPECT_EQ(after.requests, whole.requests);
        EXPECT_EQ(sweep::differences(after.after, whole.after, kMadeAnew), std::vector<std::string>{});
    }
}

TEST(ControllerLimits, AWriteAfterAControllerWasBuiltWithoutItsIdentificationDoesWhatItDoesOnTheWholeTree)
{
    struct Case {
        const char *name;
        // The device whose controller's build the refusals reach, and the drives of the box.
        const char *device;
        int boxDrives;
        std::function<Core::OperationReturn()> operation;
    };
    const Case cases[] = {
        {"create an array of the box's drives 2 to 130", "box0", kLargeBox, createBoxArray},
        {"extend ctl0's logical drive 0 to 16,320 blocks", "ctl0", kSmallBox,
         [] {
             return perform(localDevice(ATTR_VALUE_TYPE_LOGICAL_DRIVE, ATTR_NAME_DRIVE_NUMBER, "0"),
                            new Operations::WriteExtendLogicalDrive(), {{ATTR_NAME_USEABLE_BLOCKS, "16320"}});
         }},
        {"create a logical drive of 32,640 blocks in ctl0's array 0", "ctl0", kSmallBox,
         [] {
             return perform(localDevice(ATTR_VALUE_TYPE_ARRAY, ATTR_NAME_ARRAY_NUMBER, "0"),
                            new Operations::WriteCreateLogicalDrive(),
                            {{ATTR_NAME_RAID, ATTR_VALUE_RAID_1},
                             {ATTR_NAME_STRIPE_SIZE, "16"},
                             {ATTR_NAME_USEABLE_BLOCKS, "32640"}});
         }},
        {"blink ctl0's drives", "ctl0", kSmallBox,
         [] {
             return perform(firstController(), new Operations::WriteDeviceBlink(), {{ATTR_NAME_BLINK_INTERVAL, "60"}});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LargeControllerScene::discover(c.boxDrives);
        const Outcome whole = write(c.operation);
        // Each send of the device's build once, in each kind once: the reads above try them all.
        for (const Refusal &refusal : {kRefusals[0], kRefusals[3], kRefusals[4], kRefusals[7]}) {
            if (std::string(refusal.device) != c.device)
                continue;
            SCOPED_TRACE(refusal.name);
            discoverAfter(refusal, c.boxDrives);
            const Outcome after = write(c.operation);
            EXPECT_EQ(after.status, whole.status);
            EXPECT_EQ(after.requests, whole.requests);
            EXPECT_EQ(sweep::differences(after.after, whole.after, kMadeAnew), std::vector<std::string>{});
        }
    }
}

} // namespace
