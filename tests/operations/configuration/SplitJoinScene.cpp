/*
 * Builds the simulated fleets for the split and join tests and reads back what was sent to the
 * controller. Logical drives are written as JSON fragments, loaded as a fleet and discovered,
 * after which split support is written onto the array controller. That last step is repeated after
 * every reenumeration, using the n-way setting remembered from the last discovery. The other
 * helpers look devices up in the current tree, filter the request log or inject a refusal.
 */
#include "tests/operations/configuration/SplitJoinScene.h"

#include "tests/operations/configuration/ArrayResizeScene.h"
#include "tests/operations/configuration/ConfigurationScene.h"
#include "tests/operations/configuration/LogicalDriveFleet.h"
#include "tests/support/DiscoveryScene.h"

#include "core/DeviceOperationRegistry.h"
#include "core/Vocabulary.h"
#include "operations/common/OperationVocabulary.h"
#include "operations/discovery/SchemaHooks.h"
#include "schema/ArrayController.h"
#include "operations/common/ControllerVocabulary.h"
#include "operations/configuration/ConfigurationTree.h"
#include "platform/ostrel/include/ostrel.h"
#include "platform/ostrel/include/ostrel_sim.h"
#include "schema/FindController.h"

#include <algorithm>
#include <cstring>

namespace SplitJoinScene {

using namespace DiscoveryScene;

std::string freeNumber(int number)
{
    return R"({"number": )" + std::to_string(number) + R"(, "attached": false})";
}

std::string mirrorDrive(int number, const char *drives, int faultTolerance, uint64_t offset, uint32_t signature,
                        uint32_t otherSignature, int biosFlags, const std::string &extra)
{
    // `drives` and `extra` are pasted in as JSON text, so `extra` must start with a comma, as in
    // `, "label": "two"`. The geometry matches the size: 255 heads x 32 sectors x 1 cylinder =
    // 8160 blocks.
    return R"({"number": )" + std::to_string(number) + R"(, "blocks": 8160, "faultTolerance": )" +
           std::to_string(faultTolerance) + R"(, "drives": )" + drives + extra + R"(, "layout": {"signature": )" +
           std::to_string(signature) + R"(, "otherSignature": )" + std::to_string(otherSignature) +
           R"(, "biosFlags": )" + std::to_string(biosFlags) + R"(, "stripeSize": 16, "dataOffset": )" +
           std::to_string(offset) + R"(, "heads": 255, "sectors": 32, "cylinders": 1}})";
}

namespace {

void supportSplitMirrors(bool nWay)
{
    // Writes onto the device in the current tree, so it has to run after enumeration and reading.
    const Core::DevicePtr controller = Operations::FirstArrayControllerBelow(firstController());
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_SPLIT_MIRROR_SUPPORTED,
                                       ATTR_VALUE_SPLIT_MIRROR_SUPPORTED_TRUE);
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_ONLINE_SPLIT_MIRROR_SUPPORTED,
                                       ATTR_VALUE_ONLINE_SPLIT_MIRROR_SUPPORTED_TRUE);
    ConfigurationScene::setPrivateText(controller, ATTR_NAME_NWAY_MIRRORING_SUPPORTED,
                                       nWay ? ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_TRUE
                                            : ATTR_VALUE_NWAY_MIRRORING_SUPPORTED_FALSE);
}

// Kept from discover() so that rediscover() can restore the same n-way setting.
bool nWayReported = false;

// Arrays, logical drives and physical drives are discovered, attached once a case: attaching again
// would run each discovery once more.
void attachOnce()
{
    // The physical-drive discovery stands as the mark that all the attaching below has been done.
    if (holdsOperation(*DeviceOperationRegistry<Schema::ArrayController>::GetOperationList(),
                       OPERATION_DISCOVER_PHYSICAL_DRIVES))
        return;
    Operations::InstallSchemaHooks();
    attachArraysAndLogicalDrives();
    ArrayResizeScene::attachPhysicalDrives();
}

} // namespace

void discover(const std::string &logicalDrives, int driveCount, bool nWay, const std::string &controllerKeys)
{
    nWayReported = nWay;
    attachOnce();
    // The operations must be attached before the reenumeration that runs them. The log is cleared
    // last, so that sent() shows only what a test itself causes.
    loadFleet(LogicalDriveFleet::fleetOf(logicalDrives, driveCount, controllerKeys));
    reenumerate();
    LogicalDriveFleet::readEverything();
    supportSplitMirrors(nWay);
    OstrelSim::clearRequestLog();
}

void rediscover()
{
    // The fleet is not loaded again, so what an operation changed on the simulated controller is
    // what gets read. The request log is kept too.
    reenumerate();
    LogicalDriveFleet::readEverything();
    supportSplitMirrors(nWayReported);
}

Core::DevicePtr arrayHolding(int logicalDrive)
{
    const Core::DevicePtr drive = LogicalDriveFleet::logicalDriveDevice(logicalDrive);
    // A missing logical drive gives a null array.
    return drive.get() == nullptr ? drive : drive->GetParent();
}

std::string idOf(const Core::DevicePtr &device)
{
    // A null device reads "(none)", so callers can compare ids without checking for null first.
    return device.get() == nullptr ? "(none)" : attribute(device, ATTR_NAME_UNIQUE_ID);
}

std::string physicalDriveId(unsigned short number)
{
    return idOf(deviceWith(ATTR_VALUE_TYPE_PHYSICAL_DRIVE, ATTR_NAME_DEVICE_NUMBER, std::to_string(number)));
}

std::string logicalDriveId(int number)
{
    return idOf(LogicalDriveFleet::logicalDriveDevice(number));
}

std::vector<std::string> sent(std::initializer_list<uint8_t> opcodes)
{
    std::vector<std::string> requests;
    for (const OstrelSim::LogEntry &entry : OstrelSim::requestLog()) {
        if (entry.device != "ctl0" || entry.function != OstrelSim::Function::ControlObject ||
            entry.code != OSTREL_CONTROL_BMIC)
            continue;
        for (uint8_t opcode : opcodes) {
            // Pause and resume address the controller and not one logical drive, so their
            // parameter is the telling value.
            const bool controllerWide = opcode == kPause || opcode == kResume;
            if (entry.opcode == opcode)
                requests.push_back(
                    request(opcode, controllerWide ? static_cast<int>(entry.parameter) : entry.bmicIndex));
        }
    }
    return requests;
}

std::string request(uint8_t opcode, int driveOrParameter)
{
    // Both numbers are decimal: a JoinSplit (0x5E) for logical drive 1 reads "94:1".
    return std::to_string(opcode) + ":" + std::to_string(driveOrParameter);
}

void refuseJoinSplit(int logicalDrive)
{
    OstrelSim::Fault refused;
    refused.match.device = "ctl0";
    refused.match.controlCode = OSTREL_CONTROL_BMIC;
    refused.match.code = kJoinSplit;
    // Matching on the index lets splits of other logical drives through.
    refused.match.index = static_cast<uint32_t>(logicalDrive);
    refused.scsiStatus = 2;
    refused.sense = {5, 0x26, 0};
    OstrelSim::injectFault(refused);
}

_LOGICAL_DRIVE_CONFIG lastRecord(uint8_t opcode)
{
    // Starts zeroed: with no such request every field reads 0, and data shorter than the record
    // leaves the remaining fields 0. Longer data is cut to the record's size.
    _LOGICAL_DRIVE_CONFIG record{};
    const std::vector<uint8_t> data = ConfigurationScene::lastDataOut("ctl0", opcode);
    if (!data.empty())
        std::memcpy(&record, data.data(), std::min(data.size(), sizeof record));
    return record;
}

} // namespace SplitJoinScene
